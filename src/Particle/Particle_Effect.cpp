// The built-in effects: their two systems, their 35 types and the twelve
// recipes.
#include "Particle/Particle_Effect.h"

#include "Base/Random.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Numbers.h"
#include "Support/Support_RunState.h"

namespace {

// Index of the system for effects drawn behind, or -1. EnsureSystem replaces it whenever the index
// no longer names an existing system, so a destroyed system is remade on the next effect.
int32_t s_Below = -1;
int32_t s_Above = -1;
// Set once Effect_CreateTypes has run, so the 35 types are made only once. Effect_Forget clears it
// when the type table has been emptied, and the next effect then makes fresh types.
bool s_TypesMade = false;

// The effect types in the order of their creation.
struct EffectTypes {
  // One type per size index 0..2 for each three-entry array. Nine three-type kinds, explosion plus
  // puff, and rain plus snow give 6 + 27 + 2 = 35 types.
  int32_t explosion[3];  // main type per size
  int32_t puff[3];
  int32_t ring[3], ellipse[3], firework[3], smoke[3], smokeUp[3], star[3], spark[3], flare[3], cloud[3];
  int32_t rain, snow;
};
EffectTypes s_Types;

// Only 0 and 2 are kept as they are. Every other size, for example 1, -3 or 7, falls to the medium
// index 1.
int SizeIndex(int32_t size) { return size == 0 ? 0 : size == 2 ? 2 : 1; }

// A life of k steps at the speed scale s, rounded to whole steps.
int32_t Life(float k, float s) { return Num::RoundToInt32(k / s); }

// The lives are divided by the speed scale, which is at most 1, so faster steps give longer lives.
// For example, min 10 at s = 0.5 gives 20 steps.
void SetLife(int32_t type, float min, float max, float s) { ParticleType_SetLife(type, Life(min, s), Life(max, s)); }

// The colour's bits are passed unchanged as unsigned. The explosion's puff passes 0 here.
void Make(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t number) {
  ParticleSystem_CreateParticlesColor(system, x, y, type, static_cast<uint32_t>(colour), number);
}

// ---------------------------------------------------------------------------
// The recipes: (system, x, y, size index 0..2, colour) at speed scale s.

void Explosion(int32_t system, float x, float y, int n, int32_t colour, float s) {
  // These tables are indexed by the size index n. For n = 1 at s = 1: size 0.3 growing 0.1 per
  // step, speed 4 slowing by 0.18 per step, alpha 0.6 fading to 0, and a life of 12 to 17 steps.
  static const float kSize[3] = {0.1f, 0.3f, 0.4f}, kIncr[3] = {0.05f, 0.1f, 0.2f}, kSpeed[3] = {2, 4, 7},
                     kAccel[3] = {-0.1f, -0.18f, -0.2f}, kLife1[3] = {10, 12, 15}, kLife2[3] = {15, 17, 20},
                     kPuffLife[3] = {15, 17, 20};
  // Each call reconfigures both types before making particles, so the effect uses the settings of
  // this call's size and speed scale.
  const int32_t main = s_Types.explosion[n], puff = s_Types.puff[n];
  ParticleType_SetShape(main, PT_SHAPE_EXPLOSION);
  ParticleType_SetSize(main, kSize[n], kSize[n], kIncr[n] * s, 0);
  ParticleType_SetOrientation(main, 0, 360, 0, 0, false);
  ParticleType_SetDirection(main, 0, 360, 0, 0);
  ParticleType_SetSpeed(main, kSpeed[n] * s, kSpeed[n] * s, kAccel[n] * s, 0);
  ParticleType_SetAlpha2(main, 0.6f, 0);
  SetLife(main, kLife1[n], kLife2[n], s);
  ParticleType_SetShape(puff, PT_SHAPE_EXPLOSION);
  // The puff is set no speed or direction here and grows at twice the main type's rate.
  ParticleType_SetSize(puff, kSize[n], kSize[n], 2 * kIncr[n] * s, 0);
  ParticleType_SetOrientation(puff, 0, 360, 0, 0, false);
  ParticleType_SetAlpha2(puff, 0.8f, 0);
  SetLife(puff, kPuffLife[n], kPuffLife[n], s);
  // Twenty main particles spread in every direction, then one puff at the centre made with colour
  // 0.
  Make(system, x, y, main, colour, 20);
  Make(system, x, y, puff, 0, 1);
}

// A ring growing from nothing; the ellipse is a ring squashed to half height.
void RingOf(int32_t type, const float incr[3], bool squashed, int32_t system, float x, float y, int n, int32_t colour,
            float s) {
  // Shared by the ring and the ellipse. At s = 1 and n = 2 the life is 18 to 20 steps.
  static const float kLife1[3] = {10, 13, 18}, kLife2[3] = {12, 15, 20};
  ParticleType_SetShape(type, PT_SHAPE_RING);
  ParticleType_SetAlpha2(type, 1, 0);
  // The size starts at 0, so the ring grows out of a point by incr[n]*s per step.
  ParticleType_SetSize(type, 0, 0, incr[n] * s, 0);
  // The plain ring never calls SetScale. Its type keeps whatever scale it had, which is not
  // altered by this recipe.
  if (squashed) ParticleType_SetScale(type, 1, 0.5f);
  SetLife(type, kLife1[n], kLife2[n], s);
  Make(system, x, y, type, colour, 1);
}

void Ring(int32_t system, float x, float y, int n, int32_t colour, float s) {
  static const float kIncr[3] = {0.15f, 0.25f, 0.4f};
  RingOf(s_Types.ring[n], kIncr, false, system, x, y, n, colour, s);
}

void Ellipse(int32_t system, float x, float y, int n, int32_t colour, float s) {
  static const float kIncr[3] = {0.2f, 0.35f, 0.6f};
  RingOf(s_Types.ellipse[n], kIncr, true, system, x, y, n, colour, s);
}

void Firework(int32_t system, float x, float y, int n, int32_t colour, float s) {
  // Particle counts grow with size: 75, 150 and 250. Speeds run from 0.5*s up to kSpeed[n]*s.
  static const float kSpeed[3] = {3, 6, 8}, kLife1[3] = {15, 20, 30}, kLife2[3] = {25, 30, 40},
                     kGravity[3] = {0.1f, 0.15f, 0.17f};
  static const int32_t kCount[3] = {75, 150, 250};
  // All three sizes reconfigure the same type with their own values before making particles.
  const int32_t type = s_Types.firework[1];  // one type for every size
  ParticleType_SetShape(type, PT_SHAPE_FLARE);
  ParticleType_SetSize(type, 0.1f, 0.2f, 0, 0);
  ParticleType_SetSpeed(type, 0.5f * s, kSpeed[n] * s, 0, 0);
  ParticleType_SetDirection(type, 0, 360, 0, 0);
  ParticleType_SetAlpha2(type, 1, 0.4f);
  SetLife(type, kLife1[n], kLife2[n], s);
  // Gravity points at 270 degrees, so the particles fall as they fade.
  ParticleType_SetGravity(type, kGravity[n] * s, 270);
  Make(system, x, y, type, colour, kCount[n]);
}

// Smoke puffs at random points around (x, y); rising smoke also moves up.
void SmokeOf(int32_t type, bool rising, int32_t system, float x, float y, int n, int32_t colour, float s) {
  static const float kSizeMin[3] = {0.2f, 0.4f, 0.4f}, kSizeMax[3] = {0.4f, 0.7f, 1}, kLife[3] = {25, 30, 50},
                     kSpeedMin[3] = {3, 5, 6}, kSpeedMax[3] = {4, 6, 7};
  static const int32_t kRadius[3] = {5, 15, 30}, kCount[3] = {6, 11, 16};
  ParticleType_SetShape(type, PT_SHAPE_EXPLOSION);
  // The negative increment shrinks each puff by 0.01*s per step.
  ParticleType_SetSize(type, kSizeMin[n], kSizeMax[n], -0.01f * s, 0);
  ParticleType_SetAlpha2(type, 0.4f, 0);
  SetLife(type, kLife[n], kLife[n], s);
  // Only rising smoke gets a speed and a straight-up direction. Plain smoke is given no speed
  // here.
  if (rising) {
    ParticleType_SetSpeed(type, kSpeedMin[n] * s, kSpeedMax[n] * s, 0, 0);
    ParticleType_SetDirection(type, 90, 90, 0, 0);
  }
  // Offsets from Random_Int(2*r) are shifted by -r so that the puffs centre on (x, y). For n = 1,
  // eleven puffs fall within about 15 pixels of the point.
  const int32_t r = kRadius[n];
  for (int32_t i = 0; i < kCount[n]; ++i) {
    // Separate statements fix the order of the two random draws. Evaluation order of function
    // arguments is unspecified in C++, so inlining them into the call would not.
    const int32_t dy = Random_Int(2 * r);  // the vertical offset is drawn first
    const int32_t dx = Random_Int(2 * r);
    Make(system, x - r + dx, y - r + dy, type, colour, 1);
  }
}

void Smoke(int32_t system, float x, float y, int n, int32_t colour, float s) {
  SmokeOf(s_Types.smoke[n], false, system, x, y, n, colour, s);
}

void SmokeUp(int32_t system, float x, float y, int n, int32_t colour, float s) {
  SmokeOf(s_Types.smokeUp[n], true, system, x, y, n, colour, s);
}

// One shrinking, turned particle: star, spark and flare.  The small star's
// size range runs from 0.4 down to 0.3, so it always starts at 0.4.
void Shrinking(int32_t type, int32_t shape, bool star, int32_t system, float x, float y, int n, int32_t colour,
               float s) {
  // kIncr is negative, so every shrinking particle loses size each step until its life ends.
  static const float kSize[3] = {0.4f, 0.75f, 1.2f}, kIncr[3] = {-0.02f, -0.03f, -0.04f}, kLife[3] = {20, 25, 30};
  ParticleType_SetShape(type, shape);
  ParticleType_SetSize(type, kSize[n], star && n == 0 ? 0.3f : kSize[n], kIncr[n] * s, 0);
  ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
  SetLife(type, kLife[n], kLife[n], s);
  Make(system, x, y, type, colour, 1);
}

void Star(int32_t system, float x, float y, int n, int32_t colour, float s) {
  Shrinking(s_Types.star[n], PT_SHAPE_STAR, true, system, x, y, n, colour, s);
}

void Spark(int32_t system, float x, float y, int n, int32_t colour, float s) {
  Shrinking(s_Types.spark[n], PT_SHAPE_SPARK, false, system, x, y, n, colour, s);
}

void Flare(int32_t system, float x, float y, int n, int32_t colour, float s) {
  Shrinking(s_Types.flare[n], PT_SHAPE_FLARE, false, system, x, y, n, colour, s);
}

void Cloud(int32_t system, float x, float y, int n, int32_t colour, float s) {
  // Sizes 2, 4 and 8 with half-height scale give flat clouds. Alpha rises from 0 to 0.3 and back
  // to 0 over a life of 100/s steps.
  static const float kSize[3] = {2, 4, 8};
  const int32_t type = s_Types.cloud[n];
  ParticleType_SetShape(type, PT_SHAPE_EXPLOSION);
  ParticleType_SetSize(type, kSize[n], kSize[n], 0, 0);
  ParticleType_SetScale(type, 1, 0.5f);
  ParticleType_SetAlpha3(type, 0, 0.3f, 0);
  SetLife(type, 100, 100, s);
  Make(system, x, y, type, colour, 1);
}

// The running room, false without one.
bool RunningRoom(WindowRoom* room) { return g_WindowCurrentRoom != nullptr && g_WindowCurrentRoom(room); }

// Without a running room both sizes are 0. Rain and snow then get a life of 0 and x positions of 0
// for rain and -60 for snow.
void RoomSize(float* w, float* h) {
  WindowRoom room;
  const bool running = RunningRoom(&room);
  *w = running ? static_cast<float>(room.width) : 0;
  *h = running ? static_cast<float>(room.height) : 0;
}

// Rain and snow start in a band above the top of the room, wherever (x, y).
void Rain(int32_t system, float, float, int n, int32_t colour, float s) {
  // Drops made per call for each size. Rain is meant to be called every step, so these counts set
  // its density.
  static const int32_t kCount[3] = {2, 5, 9};
  float w, h;
  RoomSize(&w, &h);
  const int32_t type = s_Types.rain;
  ParticleType_SetShape(type, PT_SHAPE_LINE);
  ParticleType_SetSize(type, 0.2f, 0.3f, 0, 0);
  ParticleType_SetOrientation(type, 0, 0, 0, 0, true);
  ParticleType_SetSpeed(type, 7 * s, 7 * s, 0, 0);
  // 260 degrees is just off straight down, so the drops slant slightly to the left as they fall.
  ParticleType_SetDirection(type, 260, 260, 0, 0);
  ParticleType_SetAlpha1(type, 0.4f);
  // The life is a fifth of the room height in steps. For a room 480 high at s = 1 that is 96
  // steps.
  SetLife(type, h * 0.2f, h * 0.2f, s);
  for (int32_t i = 0; i < kCount[n]; ++i) {
    // Random_Real(20) - 30 puts each drop between 30 and 10 pixels above the top edge. x spans 0
    // to 1.2 times the width, feeding the leftward slant from past the right edge.
    const float py = static_cast<float>(Random_Real(20) - 30);  // the vertical value is drawn first
    const float px = static_cast<float>(Random_Real(1) * 1.2 * w);
    Make(system, px, py, type, colour, 1);
  }
}

void Snow(int32_t system, float, float, int n, int32_t colour, float s) {
  static const int32_t kCount[3] = {1, 3, 7};
  float w, h;
  RoomSize(&w, &h);
  const int32_t type = s_Types.snow;
  ParticleType_SetShape(type, PT_SHAPE_SNOW);
  ParticleType_SetSize(type, 0.1f, 0.25f, 0, 0);
  ParticleType_SetAlpha1(type, 0.6f);
  ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
  ParticleType_SetSpeed(type, 2.5f * s, 3 * s, 0, 0);
  // Directions range over 240..300, centred on straight down, with a wiggle of 20.
  ParticleType_SetDirection(type, 240, 300, 0, 20);
  SetLife(type, h * 0.5f, h * 0.5f, s);
  for (int32_t i = 0; i < kCount[n]; ++i) {
    const float py = static_cast<float>(Random_Real(20) - 30);
    // The -60 shift widens the start band to the left as well as the right, since flakes drift
    // both ways.
    const float px = static_cast<float>(Random_Real(1) * 1.2 * w - 60);
    Make(system, px, py, type, colour, 1);
  }
}

// Rain and Snow ignore x and y, so every recipe shares this one signature.
typedef void (*Recipe)(int32_t system, float x, float y, int n, int32_t colour, float s);
// The entries follow the EF_ enum order, so kRecipes[kind] is the recipe for that ef_ value.
const Recipe kRecipes[EF_COUNT] = {Explosion, Ring, Ellipse, Firework, Smoke, SmokeUp,
                                   Star,      Spark, Flare,  Cloud,    Rain,  Snow};

// Before the first effect the index is -1, so a system is created and given its depth. An existing
// system keeps the depth it has.
int32_t EnsureSystem(int32_t system, float depth) {
  if (ParticleSystem_Exists(system)) return system;
  const int32_t made = ParticleSystem_Create();
  ParticleSystem_SetDepth(made, depth);
  return made;
}

}  // namespace

// Without a running room the speed is taken as 30, so the scale is 1. With speed 60 and 58 fps,
// the ratio 1.03 is below 1.2 and the scale is 30/60 = 0.5. With speed 60 and 40 fps the ratio is
// 1.5 and the scale is 30/40 = 0.75.
float Effect_SpeedScale() {
  WindowRoom room;
  const int32_t speed = RunningRoom(&room) ? room.speed : 30;
  if (speed <= 30 || g_Fps <= 30) return 1;
  if (static_cast<float>(speed) / static_cast<float>(g_Fps) < 1.2f) return 30.0f / static_cast<float>(speed);
  return 30.0f / static_cast<float>(g_Fps);
}

void Effect_CreateTypes() {
  auto three = [](int32_t (&types)[3]) {
    for (int32_t& t : types) t = ParticleType_Create();
  };
  // Explosion and puff types are created alternately per size, before all the other kinds.
  for (int n = 0; n < 3; ++n) {
    s_Types.explosion[n] = ParticleType_Create();
    s_Types.puff[n] = ParticleType_Create();
  }
  three(s_Types.ring);
  three(s_Types.ellipse);
  three(s_Types.firework);
  three(s_Types.smoke);
  three(s_Types.smokeUp);
  three(s_Types.star);
  three(s_Types.spark);
  three(s_Types.flare);
  three(s_Types.cloud);
  s_Types.rain = ParticleType_Create();
  s_Types.snow = ParticleType_Create();
  s_TypesMade = true;
}

// Both systems are ensured before the kind is checked, so a bad kind still leaves both systems and
// all the types made.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour) {
  s_Below = EnsureSystem(s_Below, kEffectBelowDepth);
  s_Above = EnsureSystem(s_Above, kEffectAboveDepth);
  if (!s_TypesMade) Effect_CreateTypes();
  if (kind < 0 || kind >= EF_COUNT) return;
  // The scale is computed afresh for each effect from the current room speed and g_Fps.
  kRecipes[kind](below ? s_Below : s_Above, x, y, SizeIndex(size), colour, Effect_SpeedScale());
}

// Only particles are removed. Both systems and all 35 types stay for the next effect.
void Effect_Clear() {
  ParticleSystem_ClearParticles(s_Below);
  ParticleSystem_ClearParticles(s_Above);
}

int32_t Effect_BelowSystem() { return s_Below; }
int32_t Effect_AboveSystem() { return s_Above; }

// Nothing is destroyed here; the indices and the flag are only reset. The next Effect_Create then
// makes new systems and types.
void Effect_Forget() {
  s_Below = s_Above = -1;
  s_TypesMade = false;
}
