// Entry points of the particle systems and effects that start-up, the step,
// room start and room drawing call.
#pragma once

// Frees all particle types and destroys all systems (start-up).
void Particle_Init();
// Creates the built-in particle shape textures.
void Particle_InitShapeTextures();
// Registers the particle built-ins.
void InitParticleFunctions();
// Frees particle types, systems and shape textures.
void Particle_Shutdown();
// Updates every automatically updated system (once per step, after end step).
void ParticleSystem_UpdateAll();
// Removes all particles of the two effect systems (room start).
void Effect_Clear();
// The highest depth among in-use, automatically drawn systems; -1e9 when none.
double ParticleSystem_HighestDepth();
// The highest such depth strictly below the given one; -1e9 when none.
double ParticleSystem_HighestDepthBelow(double depth);
// Draws every in-use, automatically drawn system within 0.01 of the depth.
void ParticleSystem_DrawAtDepth(double depth);
