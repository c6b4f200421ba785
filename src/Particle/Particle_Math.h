// The trigonometry of particle motion and drawing, in degrees: sine and
// cosine, and a velocity vector turned into a direction and a speed.
// Each comes one value at a time and as a batch over arrays; a batch gives
// every element exactly the bits the single form gives it, several elements
// at a time in vector registers.
#pragma once

#include <cstddef>

// The sine and cosine of an angle in degrees.  The angle is split exactly
// into whole steps of 1.40625 degrees, whose values come from a table, and
// a small rest taken by short series, so right angles give exact results;
// elsewhere the results lie within two units of the last place of the true
// values.  The motion and drawing of every particle take these.
void Particle_SinCos(double degrees, double* sine, double* cosine);
// Particle_SinCos of degrees[i] into sine[i] and cosine[i] for i < n.
void Particle_SinCosBatch(const double* degrees, double* sine, double* cosine, size_t n);

// The direction (degrees counter-clockwise, 0 .. 360) and the speed of the
// vector (vx, vy) with y downwards.  A vector of length 0 leaves the
// direction as it was.
void Particle_VectorToDirection(float vx, float vy, float* direction, float* speed);
// Particle_VectorToDirection of (vx[i], vy[i]) for i < n, into
// direction[i] (unchanged where the vector is 0) and speed[i].
void Particle_VectorToDirectionBatch(const float* vx, const float* vy, float* direction, float* speed, size_t n);

// Whether the batches (and the update's inner loops) take four lanes at a
// time (processors with AVX2) rather than two; the answer does not change
// the results.  Particle_SetWideLanes turns them off (or back on, where the
// processor has AVX2) and answers the previous setting, for tests.
bool Particle_WideLanes();
bool Particle_SetWideLanes(bool wide);
