// Stand-ins for the particle systems until they are built: there are no
// systems, so the depth queries answer "none".
#include "Particle/Particle_Services.h"

void Particle_Init() {}               // stand-in until the particle systems are built
void Particle_InitShapeTextures() {}  // stand-in until the particle systems are built
void InitParticleFunctions() {}       // stand-in until the particle systems are built
void Particle_Shutdown() {}           // stand-in until the particle systems are built
void ParticleSystem_UpdateAll() {}    // stand-in until the particle systems are built
void Effect_Clear() {}                // stand-in until the particle systems are built
double ParticleSystem_HighestDepth() { return -1e9; }           // stand-in: no systems
double ParticleSystem_HighestDepthBelow(double) { return -1e9; }  // stand-in: no systems
void ParticleSystem_DrawAtDepth(double) {}  // stand-in until the particle systems are built
