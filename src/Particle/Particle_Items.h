// The five kinds of items a particle system owns besides its particles:
// emitters make particles in a region (a burst on demand, a stream every
// step), attractors pull particles towards a point, destroyers kill the
// particles in a region, deflectors bounce them, changers turn particles of
// one type into another.
//
// Every operation checks the system first (a bad or free system: nothing,
// create answers -1, exists false), then the item index against its list
// and the item's in-use flag.  Nothing is reported.  A destroyed item keeps
// its record until a create takes its slot again; the changers behave like
// every other kind here.
#pragma once

#include <cstdint>

struct ParticleSystem;

int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t item);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t item);
void ParticleEmitter_Clear(int32_t system, int32_t item);
void ParticleEmitter_SetRegion(int32_t system, int32_t item, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t item, int32_t type, int32_t number);
// Makes number particles of the type at random points of the emitter's
// region, whatever its own stream.
void ParticleEmitter_Burst(int32_t system, int32_t item, int32_t type, int32_t number);

int32_t ParticleAttractor_Create(int32_t system);
void ParticleAttractor_Destroy(int32_t system, int32_t item);
void ParticleAttractor_DestroyAll(int32_t system);
bool ParticleAttractor_Exists(int32_t system, int32_t item);
void ParticleAttractor_Clear(int32_t system, int32_t item);
void ParticleAttractor_SetPosition(int32_t system, int32_t item, float x, float y);
void ParticleAttractor_SetForce(int32_t system, int32_t item, float force, float distance, int32_t kind,
                                bool additive);

int32_t ParticleDestroyer_Create(int32_t system);
void ParticleDestroyer_Destroy(int32_t system, int32_t item);
void ParticleDestroyer_DestroyAll(int32_t system);
bool ParticleDestroyer_Exists(int32_t system, int32_t item);
void ParticleDestroyer_Clear(int32_t system, int32_t item);
void ParticleDestroyer_SetRegion(int32_t system, int32_t item, float xMin, float xMax, float yMin, float yMax,
                                 int32_t shape);

int32_t ParticleDeflector_Create(int32_t system);
void ParticleDeflector_Destroy(int32_t system, int32_t item);
void ParticleDeflector_DestroyAll(int32_t system);
bool ParticleDeflector_Exists(int32_t system, int32_t item);
void ParticleDeflector_Clear(int32_t system, int32_t item);
void ParticleDeflector_SetRegion(int32_t system, int32_t item, float xMin, float xMax, float yMin, float yMax);
void ParticleDeflector_SetKind(int32_t system, int32_t item, int32_t kind);
void ParticleDeflector_SetFriction(int32_t system, int32_t item, float friction);

int32_t ParticleChanger_Create(int32_t system);
void ParticleChanger_Destroy(int32_t system, int32_t item);
void ParticleChanger_DestroyAll(int32_t system);
bool ParticleChanger_Exists(int32_t system, int32_t item);
void ParticleChanger_Clear(int32_t system, int32_t item);
void ParticleChanger_SetRegion(int32_t system, int32_t item, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape);
void ParticleChanger_SetTypes(int32_t system, int32_t item, int32_t type1, int32_t type2);
void ParticleChanger_SetKind(int32_t system, int32_t item, int32_t kind);

// The passes of the update (the system's own lists, by index).
void ParticleDeflector_Apply(ParticleSystem& system);
void ParticleChanger_Apply(ParticleSystem& system);
// Marks the particles that a destroyer kills; the caller removes them.
void ParticleDestroyer_Apply(ParticleSystem& system);
