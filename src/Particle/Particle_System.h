// Particle systems: containers of live particles with the emitters,
// attractors, destroyers, deflectors and changers that act on them, a depth
// among the instances and a drawing offset.  One global table addressed by
// index; the step updates every automatically updated system once
// (ParticleSystem_UpdateAll) and the room drawing draws them by depth.
//
// Every operation that takes a system index does nothing (queries answer 0
// or false) for an index outside the table or a free slot; only the two
// particle-creating operations say so on the console.
//
// Bounds of our own, which no request from game code can pass:
// - a system holds at most kParticleSystemMaxParticles live particles; a
//   request that would go beyond makes what fits and writes one console
//   line, and the same system says so again only once it has had room again
//   at the end of an update, or after it was cleared;
// - within one ageing pass, step and death particles are made only by
//   particles fewer than ParticleType_Count() generations away from a
//   particle that lived before the pass.  A type whose step or death
//   particles never lead back to its own type spawns chains shorter than
//   that, so the bound only ever cuts the chains of types that (directly or
//   through other types) spawn their own kind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Particle/Particle_Math.h"

constexpr int32_t kParticleSystemMaxParticles = 200000;

// The values of the ps_ constants.
enum { PS_DISTR_LINEAR, PS_DISTR_GAUSSIAN, PS_DISTR_INVGAUSSIAN };
enum { PS_SHAPE_RECTANGLE, PS_SHAPE_ELLIPSE, PS_SHAPE_DIAMOND, PS_SHAPE_LINE };
enum { PS_FORCE_CONSTANT, PS_FORCE_LINEAR, PS_FORCE_QUADRATIC };
enum { PS_DEFLECT_VERTICAL, PS_DEFLECT_HORIZONTAL };
enum { PS_CHANGE_ALL, PS_CHANGE_SHAPE, PS_CHANGE_MOTION };

struct Particle {
  uint8_t alive;
  int32_t type;
  int32_t age;
  int32_t life;
  float x, y;
  float xPrevious, yPrevious;  // before the last move; the birth position at first
  float speed;                 // pixels per step
  float direction;             // degrees counter-clockwise, 0 right, 270 down
  float orientation;           // degrees, the rotation of its image
  uint32_t colour;             // 0xBBGGRR
  float alpha;
  float size;
  int32_t frame;  // starting sprite frame
  int32_t seed;   // 0..99999, the phase of the wiggles
  uint32_t generation;  // during an ageing pass: spawns between it and a particle older than the pass
  // The sine and cosine of the direction they were taken of: a direction
  // that has not changed since is not taken again.  A new particle has a
  // direction of NaN here, which equals no direction.
  float trigDirection;
  double trigSine, trigCosine;
};

// The live particles of a system, oldest first.  Particles die mostly in
// the order they were made, so the dead at the front are dropped by moving
// the start forward; the rest is moved down only when the array is full.
class ParticleArray {
 public:
  size_t size() const { return data_.size() - head_; }
  bool empty() const { return size() == 0; }
  Particle& operator[](size_t i) { return data_[head_ + i]; }
  const Particle& operator[](size_t i) const { return data_[head_ + i]; }
  const Particle& at(size_t i) const { return data_.at(head_ + i); }
  Particle* begin() { return data_.data() + head_; }
  Particle* end() { return data_.data() + data_.size(); }
  const Particle* begin() const { return data_.data() + head_; }
  const Particle* end() const { return data_.data() + data_.size(); }
  Particle& back() { return data_.back(); }
  const Particle& back() const { return data_.back(); }
  // A new zero-filled particle at the end.
  Particle& emplace_back() {
    if (data_.size() == data_.capacity()) MakeRoom(size() + 1);
    return data_.emplace_back(Particle{});
  }
  // Room for n particles in all.
  void reserve(size_t n) {
    if (head_ + n <= data_.capacity()) return;
    MakeRoom(n);
  }
  // Frees every particle and the array.
  void clear() {
    std::vector<Particle>().swap(data_);
    head_ = 0;
  }
  // Removes the particles whose alive flag is clear, keeping the order of
  // the others.  dead: how many there are, when the caller counted them
  // (the common case, all of them at the front, then needs no walk).
  void RemoveDead(size_t dead = SIZE_MAX);

 private:
  void MoveDown();
  // Moves the live particles down and keeps room for at least twice n, so
  // that a system that streams as many particles as die moves its array
  // only after a whole array's worth of steps.
  void MakeRoom(size_t n);
  std::vector<Particle> data_;
  size_t head_ = 0;  // the first live slot
};

struct ParticleEmitter {
  uint8_t inUse;
  int32_t number;  // per step; -k: one particle with a chance of 1 in k
  float xMin, xMax, yMin, yMax;
  int32_t distribution;
  int32_t shape;
  int32_t type;
};

struct ParticleAttractor {
  uint8_t inUse;
  float x, y;
  float force;     // pixels per step before the fall-off; negative pushes away
  float distance;  // reach
  int32_t kind;
  uint8_t additive;  // 1: changes the motion; 0: displaces for one step
};

struct ParticleDestroyer {
  uint8_t inUse;
  float xMin, xMax, yMin, yMax;
  int32_t shape;
};

struct ParticleDeflector {
  uint8_t inUse;
  float xMin, xMax, yMin, yMax;
  int32_t kind;
  float friction;  // speed lost at each deflection
};

struct ParticleChanger {
  uint8_t inUse;
  float xMin, xMax, yMin, yMax;
  int32_t shape;
  int32_t type1;  // the type that is changed
  int32_t type2;  // the type it becomes
  int32_t kind;
};

struct ParticleSystem {
  uint8_t inUse = 0;
  ParticleArray particles;
  std::vector<ParticleEmitter> emitters;
  std::vector<ParticleAttractor> attractors;
  std::vector<ParticleDestroyer> destroyers;
  std::vector<ParticleDeflector> deflectors;
  std::vector<ParticleChanger> changers;
  uint8_t drawOrder = 1;  // 1: oldest drawn first
  float depth = 0;
  float x = 0, y = 0;  // added to every particle position when drawing
  uint8_t automaticUpdate = 1;
  uint8_t automaticDraw = 1;
  bool fullReported = false;  // the cap line was written and the system has not had room since
};

// Table and settings.
int32_t ParticleSystem_Create();
void ParticleSystem_Reset(int32_t index);
void ParticleSystem_Clear(int32_t index);
void ParticleSystem_Destroy(int32_t index);
bool ParticleSystem_Exists(int32_t index);
void ParticleSystem_DestroyAll();
void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew);
void ParticleSystem_SetDepth(int32_t index, float depth);
void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetAutomaticUpdate(int32_t index, bool flag);
void ParticleSystem_SetAutomaticDraw(int32_t index, bool flag);
// The system in use at that index, null otherwise.
ParticleSystem* ParticleSystem_Get(int32_t index);
// The number of slots in the table.
int32_t ParticleSystem_Count();

// Particles.
void ParticleSystem_CreateParticles(int32_t index, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColor(int32_t index, float x, float y, int32_t type, uint32_t colour,
                                         int32_t number);
void ParticleSystem_ClearParticles(int32_t index);
int32_t ParticleSystem_ParticleCount(int32_t index);

// Update.
void ParticleSystem_Update(int32_t index);
void ParticleSystem_UpdateAll();

// Helpers shared with the items and the drawing.
float Particle_RandomRange(float min, float max, int32_t distribution);
void Particle_InitFromType(int32_t type, Particle& p, float x, float y);
void Particle_UpdateColor(Particle& p);
// The sine and cosine of the particle's direction, from its cache when the
// direction is still the one they were taken of.
inline void Particle_DirectionSinCos(Particle& p, double* sine, double* cosine) {
  if (!(p.direction == p.trigDirection)) {
    Particle_SinCos(p.direction, &p.trigSine, &p.trigCosine);
    p.trigDirection = p.direction;
  }
  *sine = p.trigSine;
  *cosine = p.trigCosine;
}
// The triangle wave of the wiggles: 0 up to 2 and back to 0 over 0..4.
inline double Particle_Triangle(double v) { return v <= 2 ? v : 4 - v; }

// Makes up to number particles of the type in the system, each spawned at
// the given generation (see above); answers how many it made.  Writes the
// type message when the type is bad and the cap line when the system is
// full.  The system must be one of the table's.
int32_t ParticleSystem_MakeParticles(ParticleSystem& system, int32_t index, float x, float y, int32_t type,
                                     int32_t number, uint32_t generation);
// Room left below the cap; writes the cap line (once, see above) when a
// request of wanted particles does not fit whole.
int32_t ParticleSystem_Room(ParticleSystem& system, int32_t index, int64_t wanted);

// Start-up and shutdown.
void Particle_Init();
void Particle_Shutdown();
