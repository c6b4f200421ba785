// Drawing particle systems: each particle as a frame of its type's sprite or
// as a textured square of one of the fourteen shape textures, scaled,
// rotated, tinted and faded, with normal or additive blending; the depth
// queries through which the room drawing interleaves systems with instances
// and tiles; and the shape textures.
#pragma once

#include <cstdint>

struct GLTexture;

// No further system (the room drawing treats -1e8 or less as none).
constexpr double kParticleNoDepth = -1e9;

// Draws one system (a bad or free index: nothing), oldest particle first
// with draw order 1, newest first with 0.
void ParticleSystem_Draw(int32_t index);
// The walk of ParticleSystem_Draw: from the first index by step (+1 or -1),
// stopping before the end index.
void ParticleSystem_DrawParticles(int32_t index, int32_t first, int32_t end, int32_t step);
double ParticleSystem_HighestDepth();
double ParticleSystem_HighestDepthBelow(double depth);
void ParticleSystem_DrawAtDepth(double depth);

// The fourteen shape textures, made from built-in images 1 to 14.
void Particle_InitShapeTextures();
void Particle_FreeShapeTextures();
// The texture of shape code 0..13 (null before the textures are made).
GLTexture* Particle_ShapeTexture(int32_t shape);
