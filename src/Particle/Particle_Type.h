// Particle types: the templates particles are made from.  One global table
// addressed by index; every particle system can use every type, and the
// built-in effects keep their own types in the same table.
//
// A particle draws its speed, direction, orientation, life, size, colour and
// frame from its type when it is made; everything else (increments, gravity,
// colour and alpha progression, wiggles, sprite, shape, scale, blending) is
// read from the type at every update and every draw, so changing a type
// changes the particles that already live.
//
// Every operation takes the type index first and does nothing (queries
// answer false) for an index outside the table or a free slot.  Setters
// store what they are given: nothing is checked, clamped or sorted.
#pragma once

#include <cstdint>

// Built-in shapes (the pt_shape_ constants); each has a shape texture.
enum {
  PT_SHAPE_PIXEL, PT_SHAPE_DISK, PT_SHAPE_SQUARE, PT_SHAPE_LINE, PT_SHAPE_STAR, PT_SHAPE_CIRCLE, PT_SHAPE_RING,
  PT_SHAPE_SPHERE, PT_SHAPE_FLARE, PT_SHAPE_SPARK, PT_SHAPE_EXPLOSION, PT_SHAPE_CLOUD, PT_SHAPE_SMOKE,
  PT_SHAPE_SNOW, PT_SHAPE_COUNT
};

// How a particle is coloured (see Particle_UpdateColor).
enum {
  PT_COLOUR_ONE,    // word 1 all life long
  PT_COLOUR_TWO,    // word 1 to word 2 over the life
  PT_COLOUR_THREE,  // word 1 to 2 over the first half, 2 to 3 over the second
  PT_COLOUR_RGB,    // random channels from ranges (words 1..6), fixed at birth
  PT_COLOUR_HSV,    // random hue, saturation, value from ranges, fixed at birth
  PT_COLOUR_MIX,    // a random mix of words 1 and 2, fixed at birth
};

struct ParticleType {
  uint8_t inUse;
  int32_t sprite;  // drawn with the shape when it names no sprite
  uint8_t animate;
  uint8_t stretch;
  uint8_t randomFrame;
  int32_t shape;
  float sizeMin, sizeMax, sizeIncr, sizeWiggle;
  float xScale, yScale;
  int32_t lifeMin, lifeMax;
  int32_t deathType, deathNumber;  // a number -k: one particle with a chance of 1 in k
  int32_t stepType, stepNumber;
  float speedMin, speedMax, speedIncr, speedWiggle;
  float dirMin, dirMax, dirIncr, dirWiggle;
  float gravity, gravityDir;
  float orientMin, orientMax, orientIncr, orientWiggle;
  uint8_t orientRelative;
  int32_t colourMode;
  int32_t colour[6];  // 0xBBGGRR words, or channel ranges in the RGB and HSV modes
  float alpha1, alpha2, alpha3;  // at birth, half life, death
  uint8_t additive;
};

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t index);
bool ParticleType_Exists(int32_t index);
void ParticleType_Clear(int32_t index);
// The defaults; leaves the in-use flag, the additive flag and colour words
// 4 to 6 as they were.
void ParticleType_Reset(int32_t index);
void ParticleType_FreeAll();

// The record of a type in use, null otherwise.
ParticleType* ParticleType_Get(int32_t index);
// The record of any slot of the table, in use or not (particles of a
// destroyed type read its reset record); a record of defaults for an index
// outside the table.  Never null.
const ParticleType& ParticleType_Record(int32_t index);
// The number of slots in the table.
int32_t ParticleType_Count();

void ParticleType_SetShape(int32_t index, int32_t shape);
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool randomFrame);
void ParticleType_SetSize(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetScale(int32_t index, float xScale, float yScale);
void ParticleType_SetLife(int32_t index, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetDirection(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetOrientation(int32_t index, float min, float max, float incr, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t index, float amount, float direction);
void ParticleType_SetColor1(int32_t index, int32_t colour);
void ParticleType_SetColor2(int32_t index, int32_t colour1, int32_t colour2);
void ParticleType_SetColor3(int32_t index, int32_t colour1, int32_t colour2, int32_t colour3);
void ParticleType_SetColorRGB(int32_t index, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                              int32_t bmax);
void ParticleType_SetColorHSV(int32_t index, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                              int32_t vmax);
void ParticleType_SetColorMix(int32_t index, int32_t colour1, int32_t colour2);
void ParticleType_SetAlpha1(int32_t index, float alpha);
void ParticleType_SetAlpha2(int32_t index, float start, float end);
void ParticleType_SetAlpha3(int32_t index, float alpha1, float alpha2, float alpha3);
void ParticleType_SetBlend(int32_t index, bool additive);
