// The particle and effect built-ins: thin adapters that convert their
// arguments and call one operation of the particle types, systems, items
// and effects, which do all the checking.  Indices, kinds, shapes,
// distributions, numbers, lives and colours are rounded (ties to even),
// flags are set at 0.5 or more, and every other value goes on as a float.
// Only the handlers that answer something (an index, an exists flag, a
// count) touch their result.
#include "Code/Code_Function.h"
#include "Function/Function_Args.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Items.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

namespace {

// Gives every handler the same signature. self and other are left unnamed because no particle or
// effect handler uses them.
#define PART_ARGS CValue &result, CInstance *, CInstance *, int argc, CValue *args
// All four macros pass argc along with args, so each argument is read through the Function_Args
// helpers rather than by indexing args directly, as the motion handlers do.
#define I(n) ArgInt(argc, args, n)
// ArgReal's double is narrowed to float here, so large or very precise values lose digits before
// they reach the particle code.
#define F(n) static_cast<float>(ArgReal(argc, args, n))
// The 0.5 threshold is written out here rather than taken from a shared helper: 0.49 is false and
// 0.5 is true.
#define B(n) (ArgReal(argc, args, n) >= 0.5)

// The new type's index comes back as a real; this is one of the few handlers that writes its
// result.
void F_PartTypeCreate(PART_ARGS) { result.SetReal(ParticleType_Create()); }
// Destroy, clear and every setter leave the result as the caller passed it.
void F_PartTypeDestroy(PART_ARGS) { ParticleType_Destroy(I(0)); }
void F_PartTypeExists(PART_ARGS) { result.SetReal(ParticleType_Exists(I(0))); }
void F_PartTypeClear(PART_ARGS) { ParticleType_Clear(I(0)); }
void F_PartTypeShape(PART_ARGS) { ParticleType_SetShape(I(0), I(1)); }
// The sprite index is rounded, and its three following arguments are flags.
void F_PartTypeSprite(PART_ARGS) { ParticleType_SetSprite(I(0), I(1), B(2), B(3), B(4)); }
// The type index is rounded, and the four size values stay floats.
void F_PartTypeSize(PART_ARGS) { ParticleType_SetSize(I(0), F(1), F(2), F(3), F(4)); }
void F_PartTypeScale(PART_ARGS) { ParticleType_SetScale(I(0), F(1), F(2)); }
// Both life values are rounded ties to even: 30.5 gives 30 and 31.5 gives 32.
void F_PartTypeLife(PART_ARGS) { ParticleType_SetLife(I(0), I(1), I(2)); }
void F_PartTypeStep(PART_ARGS) { ParticleType_SetStep(I(0), I(1), I(2)); }
void F_PartTypeDeath(PART_ARGS) { ParticleType_SetDeath(I(0), I(1), I(2)); }
void F_PartTypeSpeed(PART_ARGS) { ParticleType_SetSpeed(I(0), F(1), F(2), F(3), F(4)); }
void F_PartTypeDirection(PART_ARGS) { ParticleType_SetDirection(I(0), F(1), F(2), F(3), F(4)); }
// Four float values are followed by one flag in argument 5.
void F_PartTypeOrientation(PART_ARGS) { ParticleType_SetOrientation(I(0), F(1), F(2), F(3), F(4), B(5)); }
void F_PartTypeGravity(PART_ARGS) { ParticleType_SetGravity(I(0), F(1), F(2)); }
// Both colours are rounded to integers before they are passed on.
void F_PartTypeColorMix(PART_ARGS) { ParticleType_SetColorMix(I(0), I(1), I(2)); }
// Seven rounded integers: the type index and then six colour components. The HSV form below takes
// the same layout.
void F_PartTypeColorRgb(PART_ARGS) { ParticleType_SetColorRGB(I(0), I(1), I(2), I(3), I(4), I(5), I(6)); }
void F_PartTypeColorHsv(PART_ARGS) { ParticleType_SetColorHSV(I(0), I(1), I(2), I(3), I(4), I(5), I(6)); }
void F_PartTypeColor1(PART_ARGS) { ParticleType_SetColor1(I(0), I(1)); }
void F_PartTypeColor2(PART_ARGS) { ParticleType_SetColor2(I(0), I(1), I(2)); }
void F_PartTypeColor3(PART_ARGS) { ParticleType_SetColor3(I(0), I(1), I(2), I(3)); }
// Alpha values stay floats, unlike colours, so fractions such as 0.25 reach the type unchanged.
void F_PartTypeAlpha1(PART_ARGS) { ParticleType_SetAlpha1(I(0), F(1)); }
void F_PartTypeAlpha2(PART_ARGS) { ParticleType_SetAlpha2(I(0), F(1), F(2)); }
void F_PartTypeAlpha3(PART_ARGS) { ParticleType_SetAlpha3(I(0), F(1), F(2), F(3)); }
// The blend setting is a flag, read with the 0.5 threshold.
void F_PartTypeBlend(PART_ARGS) { ParticleType_SetBlend(I(0), B(1)); }
void F_PartSystemCreate(PART_ARGS) { result.SetReal(ParticleSystem_Create()); }
void F_PartSystemDestroy(PART_ARGS) { ParticleSystem_Destroy(I(0)); }
void F_PartSystemExists(PART_ARGS) { result.SetReal(ParticleSystem_Exists(I(0))); }
void F_PartSystemClear(PART_ARGS) { ParticleSystem_Clear(I(0)); }
// The draw order is a flag, while the depth below is passed as a float.
void F_PartSystemDrawOrder(PART_ARGS) { ParticleSystem_SetDrawOrder(I(0), B(1)); }
void F_PartSystemDepth(PART_ARGS) { ParticleSystem_SetDepth(I(0), F(1)); }
void F_PartSystemPosition(PART_ARGS) { ParticleSystem_SetPosition(I(0), F(1), F(2)); }
void F_PartSystemAutomaticUpdate(PART_ARGS) { ParticleSystem_SetAutomaticUpdate(I(0), B(1)); }
void F_PartSystemAutomaticDraw(PART_ARGS) { ParticleSystem_SetAutomaticDraw(I(0), B(1)); }
void F_PartSystemUpdate(PART_ARGS) { ParticleSystem_Update(I(0)); }
void F_PartSystemDrawit(PART_ARGS) { ParticleSystem_Draw(I(0)); }
// Takes the system index, float x and y, and then the type and the count, both rounded.
void F_PartParticlesCreate(PART_ARGS) { ParticleSystem_CreateParticles(I(0), F(1), F(2), I(3), I(4)); }
void F_PartParticlesCreateColor(PART_ARGS) {
  // The rounded colour is converted to uint32_t, so a negative integer wraps modulo 2^32; for
  // example, -1 becomes 0xFFFFFFFF.
  ParticleSystem_CreateParticlesColor(I(0), F(1), F(2), I(3), static_cast<uint32_t>(I(4)), I(5));
}
void F_PartParticlesClear(PART_ARGS) { ParticleSystem_ClearParticles(I(0)); }
// The particle count is returned as a real.
void F_PartParticlesCount(PART_ARGS) { result.SetReal(ParticleSystem_ParticleCount(I(0))); }
// Create takes only the system index. Every other emitter call takes the system and then the
// emitter index.
void F_PartEmitterCreate(PART_ARGS) { result.SetReal(ParticleEmitter_Create(I(0))); }
void F_PartEmitterDestroy(PART_ARGS) { ParticleEmitter_Destroy(I(0), I(1)); }
void F_PartEmitterDestroyAll(PART_ARGS) { ParticleEmitter_DestroyAll(I(0)); }
void F_PartEmitterExists(PART_ARGS) { result.SetReal(ParticleEmitter_Exists(I(0), I(1))); }
void F_PartEmitterClear(PART_ARGS) { ParticleEmitter_Clear(I(0), I(1)); }
// After the system and emitter indices come four float bounds, then two rounded values in
// arguments 6 and 7.
void F_PartEmitterRegion(PART_ARGS) { ParticleEmitter_SetRegion(I(0), I(1), F(2), F(3), F(4), F(5), I(6), I(7)); }
// Burst and stream both take four rounded values: the system, the emitter and two more integers.
void F_PartEmitterBurst(PART_ARGS) { ParticleEmitter_Burst(I(0), I(1), I(2), I(3)); }
void F_PartEmitterStream(PART_ARGS) { ParticleEmitter_SetStream(I(0), I(1), I(2), I(3)); }
void F_PartAttractorCreate(PART_ARGS) { result.SetReal(ParticleAttractor_Create(I(0))); }
void F_PartAttractorDestroy(PART_ARGS) { ParticleAttractor_Destroy(I(0), I(1)); }
void F_PartAttractorDestroyAll(PART_ARGS) { ParticleAttractor_DestroyAll(I(0)); }
void F_PartAttractorExists(PART_ARGS) { result.SetReal(ParticleAttractor_Exists(I(0), I(1))); }
void F_PartAttractorClear(PART_ARGS) { ParticleAttractor_Clear(I(0), I(1)); }
void F_PartAttractorPosition(PART_ARGS) { ParticleAttractor_SetPosition(I(0), I(1), F(2), F(3)); }
// Force mixes two floats, a rounded integer in argument 4 and a flag in argument 5.
void F_PartAttractorForce(PART_ARGS) { ParticleAttractor_SetForce(I(0), I(1), F(2), F(3), I(4), B(5)); }
void F_PartDestroyerCreate(PART_ARGS) { result.SetReal(ParticleDestroyer_Create(I(0))); }
void F_PartDestroyerDestroy(PART_ARGS) { ParticleDestroyer_Destroy(I(0), I(1)); }
void F_PartDestroyerDestroyAll(PART_ARGS) { ParticleDestroyer_DestroyAll(I(0)); }
void F_PartDestroyerExists(PART_ARGS) { result.SetReal(ParticleDestroyer_Exists(I(0), I(1))); }
void F_PartDestroyerClear(PART_ARGS) { ParticleDestroyer_Clear(I(0), I(1)); }
// This region takes one rounded value after its four floats; the deflector region below takes
// none.
void F_PartDestroyerRegion(PART_ARGS) { ParticleDestroyer_SetRegion(I(0), I(1), F(2), F(3), F(4), F(5), I(6)); }
void F_PartDeflectorCreate(PART_ARGS) { result.SetReal(ParticleDeflector_Create(I(0))); }
void F_PartDeflectorDestroy(PART_ARGS) { ParticleDeflector_Destroy(I(0), I(1)); }
void F_PartDeflectorDestroyAll(PART_ARGS) { ParticleDeflector_DestroyAll(I(0)); }
void F_PartDeflectorExists(PART_ARGS) { result.SetReal(ParticleDeflector_Exists(I(0), I(1))); }
void F_PartDeflectorClear(PART_ARGS) { ParticleDeflector_Clear(I(0), I(1)); }
void F_PartDeflectorRegion(PART_ARGS) { ParticleDeflector_SetRegion(I(0), I(1), F(2), F(3), F(4), F(5)); }
// The deflector kind is rounded, and friction in the next handler stays a float.
void F_PartDeflectorKind(PART_ARGS) { ParticleDeflector_SetKind(I(0), I(1), I(2)); }
void F_PartDeflectorFriction(PART_ARGS) { ParticleDeflector_SetFriction(I(0), I(1), F(2)); }
void F_PartChangerCreate(PART_ARGS) { result.SetReal(ParticleChanger_Create(I(0))); }
void F_PartChangerDestroy(PART_ARGS) { ParticleChanger_Destroy(I(0), I(1)); }
void F_PartChangerDestroyAll(PART_ARGS) { ParticleChanger_DestroyAll(I(0)); }
void F_PartChangerExists(PART_ARGS) { result.SetReal(ParticleChanger_Exists(I(0), I(1))); }
void F_PartChangerClear(PART_ARGS) { ParticleChanger_Clear(I(0), I(1)); }
void F_PartChangerRegion(PART_ARGS) { ParticleChanger_SetRegion(I(0), I(1), F(2), F(3), F(4), F(5), I(6)); }
void F_PartChangerKind(PART_ARGS) { ParticleChanger_SetKind(I(0), I(1), I(2)); }
// The changer types call takes four rounded values: the system, the changer and two type indices.
void F_PartChangerTypes(PART_ARGS) { ParticleChanger_SetTypes(I(0), I(1), I(2), I(3)); }
// The two effect handlers differ only in the leading flag, true for below and false for above; the
// five script arguments are passed the same way.
void F_EffectCreateBelow(PART_ARGS) { Effect_Create(true, I(0), F(1), F(2), I(3), I(4)); }
void F_EffectCreateAbove(PART_ARGS) { Effect_Create(false, I(0), F(1), F(2), I(3), I(4)); }
// Takes no arguments and clears through Effect_Clear.
void F_EffectClear(PART_ARGS) { Effect_Clear(); }
#undef PART_ARGS
#undef I
#undef F
#undef B

}  // namespace

// Each count given here is one more than the highest argument index its handler reads. For
// example, part_emitter_region reads up to I(7) and is registered with 8.
void InitParticleFunctions() {
  Code_Function_Add("part_type_create", F_PartTypeCreate, 0);
  Code_Function_Add("part_type_destroy", F_PartTypeDestroy, 1);
  Code_Function_Add("part_type_exists", F_PartTypeExists, 1);
  Code_Function_Add("part_type_clear", F_PartTypeClear, 1);
  Code_Function_Add("part_type_shape", F_PartTypeShape, 2);
  Code_Function_Add("part_type_sprite", F_PartTypeSprite, 5);
  Code_Function_Add("part_type_size", F_PartTypeSize, 5);
  Code_Function_Add("part_type_scale", F_PartTypeScale, 3);
  Code_Function_Add("part_type_life", F_PartTypeLife, 3);
  Code_Function_Add("part_type_step", F_PartTypeStep, 3);
  Code_Function_Add("part_type_death", F_PartTypeDeath, 3);
  Code_Function_Add("part_type_speed", F_PartTypeSpeed, 5);
  Code_Function_Add("part_type_direction", F_PartTypeDirection, 5);
  Code_Function_Add("part_type_orientation", F_PartTypeOrientation, 6);
  Code_Function_Add("part_type_gravity", F_PartTypeGravity, 3);
  Code_Function_Add("part_type_color_mix", F_PartTypeColorMix, 3);
  Code_Function_Add("part_type_color_rgb", F_PartTypeColorRgb, 7);
  Code_Function_Add("part_type_color_hsv", F_PartTypeColorHsv, 7);
  Code_Function_Add("part_type_color1", F_PartTypeColor1, 2);
  Code_Function_Add("part_type_color2", F_PartTypeColor2, 3);
  Code_Function_Add("part_type_color3", F_PartTypeColor3, 4);
  // part_type_color is a second name for the three-colour handler and takes the same four
  // arguments.
  Code_Function_Add("part_type_color", F_PartTypeColor3, 4);
  Code_Function_Add("part_type_alpha1", F_PartTypeAlpha1, 2);
  Code_Function_Add("part_type_alpha2", F_PartTypeAlpha2, 3);
  Code_Function_Add("part_type_alpha3", F_PartTypeAlpha3, 4);
  // part_type_alpha is a second name for the three-alpha handler.
  Code_Function_Add("part_type_alpha", F_PartTypeAlpha3, 4);
  Code_Function_Add("part_type_blend", F_PartTypeBlend, 2);
  Code_Function_Add("part_system_create", F_PartSystemCreate, 0);
  Code_Function_Add("part_system_destroy", F_PartSystemDestroy, 1);
  Code_Function_Add("part_system_exists", F_PartSystemExists, 1);
  Code_Function_Add("part_system_clear", F_PartSystemClear, 1);
  Code_Function_Add("part_system_draw_order", F_PartSystemDrawOrder, 2);
  Code_Function_Add("part_system_depth", F_PartSystemDepth, 2);
  Code_Function_Add("part_system_position", F_PartSystemPosition, 3);
  Code_Function_Add("part_system_automatic_update", F_PartSystemAutomaticUpdate, 2);
  Code_Function_Add("part_system_automatic_draw", F_PartSystemAutomaticDraw, 2);
  Code_Function_Add("part_system_update", F_PartSystemUpdate, 1);
  Code_Function_Add("part_system_drawit", F_PartSystemDrawit, 1);
  Code_Function_Add("part_particles_create", F_PartParticlesCreate, 5);
  // Registered with 6 to match the I(5) read in F_PartParticlesCreateColor.
  Code_Function_Add("part_particles_create_color", F_PartParticlesCreateColor, 6);
  Code_Function_Add("part_particles_clear", F_PartParticlesClear, 1);
  Code_Function_Add("part_particles_count", F_PartParticlesCount, 1);
  Code_Function_Add("part_emitter_create", F_PartEmitterCreate, 1);
  Code_Function_Add("part_emitter_destroy", F_PartEmitterDestroy, 2);
  Code_Function_Add("part_emitter_destroy_all", F_PartEmitterDestroyAll, 1);
  Code_Function_Add("part_emitter_exists", F_PartEmitterExists, 2);
  Code_Function_Add("part_emitter_clear", F_PartEmitterClear, 2);
  Code_Function_Add("part_emitter_region", F_PartEmitterRegion, 8);
  Code_Function_Add("part_emitter_burst", F_PartEmitterBurst, 4);
  Code_Function_Add("part_emitter_stream", F_PartEmitterStream, 4);
  Code_Function_Add("part_attractor_create", F_PartAttractorCreate, 1);
  Code_Function_Add("part_attractor_destroy", F_PartAttractorDestroy, 2);
  Code_Function_Add("part_attractor_destroy_all", F_PartAttractorDestroyAll, 1);
  Code_Function_Add("part_attractor_exists", F_PartAttractorExists, 2);
  Code_Function_Add("part_attractor_clear", F_PartAttractorClear, 2);
  Code_Function_Add("part_attractor_position", F_PartAttractorPosition, 4);
  Code_Function_Add("part_attractor_force", F_PartAttractorForce, 6);
  Code_Function_Add("part_destroyer_create", F_PartDestroyerCreate, 1);
  Code_Function_Add("part_destroyer_destroy", F_PartDestroyerDestroy, 2);
  Code_Function_Add("part_destroyer_destroy_all", F_PartDestroyerDestroyAll, 1);
  Code_Function_Add("part_destroyer_exists", F_PartDestroyerExists, 2);
  Code_Function_Add("part_destroyer_clear", F_PartDestroyerClear, 2);
  Code_Function_Add("part_destroyer_region", F_PartDestroyerRegion, 7);
  Code_Function_Add("part_deflector_create", F_PartDeflectorCreate, 1);
  Code_Function_Add("part_deflector_destroy", F_PartDeflectorDestroy, 2);
  Code_Function_Add("part_deflector_destroy_all", F_PartDeflectorDestroyAll, 1);
  Code_Function_Add("part_deflector_exists", F_PartDeflectorExists, 2);
  Code_Function_Add("part_deflector_clear", F_PartDeflectorClear, 2);
  Code_Function_Add("part_deflector_region", F_PartDeflectorRegion, 6);
  Code_Function_Add("part_deflector_kind", F_PartDeflectorKind, 3);
  Code_Function_Add("part_deflector_friction", F_PartDeflectorFriction, 3);
  Code_Function_Add("part_changer_create", F_PartChangerCreate, 1);
  Code_Function_Add("part_changer_destroy", F_PartChangerDestroy, 2);
  Code_Function_Add("part_changer_destroy_all", F_PartChangerDestroyAll, 1);
  Code_Function_Add("part_changer_exists", F_PartChangerExists, 2);
  Code_Function_Add("part_changer_clear", F_PartChangerClear, 2);
  Code_Function_Add("part_changer_region", F_PartChangerRegion, 7);
  Code_Function_Add("part_changer_kind", F_PartChangerKind, 3);
  Code_Function_Add("part_changer_types", F_PartChangerTypes, 4);
  Code_Function_Add("effect_create_below", F_EffectCreateBelow, 5);
  Code_Function_Add("effect_create_above", F_EffectCreateAbove, 5);
  // Both effect creators take five arguments, matching I(0) to I(4); effect_clear takes none.
  Code_Function_Add("effect_clear", F_EffectClear, 0);}
