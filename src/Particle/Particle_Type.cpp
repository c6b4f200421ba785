// The particle type table and its setters.
#include "Particle/Particle_Type.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The table grows by one slot at a time; a record never moves and stays in
// its slot when its type is destroyed, so a free slot is reused by the next
// create.
std::vector<std::unique_ptr<ParticleType>> s_Types;

// Starts from a zero-filled record, so every field not set here is 0: colour mode PT_COLOUR_ONE,
// shape PT_SHAPE_PIXEL, no increments, wiggles, gravity, step or death particles, not additive,
// and colour words 4 to 6 cleared. A sprite of -1 names no sprite, so the type draws with its
// shape.
ParticleType ResetRecord() {
  ParticleType t{};
  t.sprite = -1;
  t.animate = 1;
  t.sizeMin = t.sizeMax = 1;
  t.xScale = t.yScale = 1;
  t.lifeMin = t.lifeMax = 100;
  t.gravityDir = 270;
  t.colour[0] = t.colour[1] = t.colour[2] = 0xFFFFFF;
  t.alpha1 = t.alpha2 = t.alpha3 = 1;
  return t;
}

// Built once, before any type is made. It serves as the template for every reset and as the record
// read for an index outside the table; its in-use flag is 0.
const ParticleType s_Defaults = ResetRecord();

}  // namespace

int32_t ParticleType_Count() { return static_cast<int32_t>(s_Types.size()); }

// The record is heap-held through a unique_ptr, so the pointer stays valid while later creates
// grow the vector.
ParticleType* ParticleType_Get(int32_t index) {
  if (index < 0 || index >= ParticleType_Count()) return nullptr;
  ParticleType* t = s_Types[static_cast<size_t>(index)].get();
  return t->inUse ? t : nullptr;
}

// Unlike ParticleType_Get, this skips the in-use check, so particles of a destroyed type still
// find a record in their old slot.
const ParticleType& ParticleType_Record(int32_t index) {
  if (index < 0 || index >= ParticleType_Count()) return s_Defaults;
  return *s_Types[static_cast<size_t>(index)];
}

// Takes no in-use check, so ParticleType_Destroy can reset a slot before freeing it.
void ParticleType_Reset(int32_t index) {
  if (index < 0 || index >= ParticleType_Count()) return;
  ParticleType& t = *s_Types[static_cast<size_t>(index)];
  ParticleType fresh = s_Defaults;
  fresh.inUse = t.inUse;
  fresh.additive = t.additive;
  for (int w = 3; w < 6; ++w) fresh.colour[w] = t.colour[w];
  t = fresh;
}

// Takes the lowest free slot. For example, with slots 0 to 2 where 1 was destroyed, the answer is
// 1. A reused slot keeps the additive flag and colour words 4 to 6 that its last reset left. A new
// slot is value-initialized by make_unique, so those start at 0.
int32_t ParticleType_Create() {
  int32_t index = 0;
  while (index < ParticleType_Count() && s_Types[static_cast<size_t>(index)]->inUse) ++index;
  if (index == ParticleType_Count()) s_Types.push_back(std::make_unique<ParticleType>());
  s_Types[static_cast<size_t>(index)]->inUse = 1;
  ParticleType_Reset(index);
  return index;
}

// Resets before clearing the flag, so particles that still carry this index read defaults rather
// than the old settings.
void ParticleType_Destroy(int32_t index) {
  ParticleType* t = ParticleType_Get(index);
  if (t == nullptr) return;
  ParticleType_Reset(index);
  t->inUse = 0;
}

bool ParticleType_Exists(int32_t index) { return ParticleType_Get(index) != nullptr; }

void ParticleType_Clear(int32_t index) {
  if (ParticleType_Get(index) != nullptr) ParticleType_Reset(index);
}

// Drops every record and slot, so the count returns to 0 and the next create answers 0 again.
// shrink_to_fit also gives back the table's storage.
void ParticleType_FreeAll() {
  s_Types.clear();
  s_Types.shrink_to_fit();
}

// Clears the sprite so the new shape is what gets drawn.
void ParticleType_SetShape(int32_t index, int32_t shape) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->shape = shape;
    t->sprite = -1;
  }
}

void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool randomFrame) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->sprite = sprite;
    t->animate = animate;
    t->stretch = stretch;
    t->randomFrame = randomFrame;
  }
}

void ParticleType_SetSize(int32_t index, float min, float max, float incr, float wiggle) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->sizeMin = min;
    t->sizeMax = max;
    t->sizeIncr = incr;
    t->sizeWiggle = wiggle;
  }
}

void ParticleType_SetScale(int32_t index, float xScale, float yScale) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->xScale = xScale;
    t->yScale = yScale;
  }
}

void ParticleType_SetLife(int32_t index, int32_t min, int32_t max) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->lifeMin = min;
    t->lifeMax = max;
  }
}

void ParticleType_SetStep(int32_t index, int32_t number, int32_t type) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->stepNumber = number;
    t->stepType = type;
  }
}

void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->deathNumber = number;
    t->deathType = type;
  }
}

void ParticleType_SetSpeed(int32_t index, float min, float max, float incr, float wiggle) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->speedMin = min;
    t->speedMax = max;
    t->speedIncr = incr;
    t->speedWiggle = wiggle;
  }
}

void ParticleType_SetDirection(int32_t index, float min, float max, float incr, float wiggle) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->dirMin = min;
    t->dirMax = max;
    t->dirIncr = incr;
    t->dirWiggle = wiggle;
  }
}

void ParticleType_SetOrientation(int32_t index, float min, float max, float incr, float wiggle, bool relative) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->orientMin = min;
    t->orientMax = max;
    t->orientIncr = incr;
    t->orientWiggle = wiggle;
    t->orientRelative = relative;
  }
}

void ParticleType_SetGravity(int32_t index, float amount, float direction) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->gravity = amount;
    t->gravityDir = direction;
  }
}

namespace {

// Sets the colour mode and the first n words, leaving the others.
void SetColours(int32_t index, int32_t mode, std::initializer_list<int32_t> words) {
  ParticleType* t = ParticleType_Get(index);
  if (t == nullptr) return;
  t->colourMode = mode;
  int w = 0;
  for (int32_t c : words) t->colour[w++] = c;
}

}  // namespace

void ParticleType_SetColor1(int32_t index, int32_t colour) { SetColours(index, PT_COLOUR_ONE, {colour}); }

void ParticleType_SetColor2(int32_t index, int32_t colour1, int32_t colour2) {
  SetColours(index, PT_COLOUR_TWO, {colour1, colour2});
}

void ParticleType_SetColor3(int32_t index, int32_t colour1, int32_t colour2, int32_t colour3) {
  SetColours(index, PT_COLOUR_THREE, {colour1, colour2, colour3});
}

void ParticleType_SetColorRGB(int32_t index, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                              int32_t bmax) {
  SetColours(index, PT_COLOUR_RGB, {rmin, rmax, gmin, gmax, bmin, bmax});
}

void ParticleType_SetColorHSV(int32_t index, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                              int32_t vmax) {
  SetColours(index, PT_COLOUR_HSV, {hmin, hmax, smin, smax, vmin, vmax});
}

void ParticleType_SetColorMix(int32_t index, int32_t colour1, int32_t colour2) {
  SetColours(index, PT_COLOUR_MIX, {colour1, colour2});
}

// The same alpha at birth, half life and death.
void ParticleType_SetAlpha1(int32_t index, float alpha) { ParticleType_SetAlpha3(index, alpha, alpha, alpha); }

// The middle alpha is the average of the two ends. For example, 1 and 0 give 1, 0.5 and 0, so the
// two halves of the life fade at one rate, as a single straight line would.
void ParticleType_SetAlpha2(int32_t index, float start, float end) {
  ParticleType_SetAlpha3(index, start, (start + end) * 0.5f, end);
}

void ParticleType_SetAlpha3(int32_t index, float alpha1, float alpha2, float alpha3) {
  if (ParticleType* t = ParticleType_Get(index)) {
    t->alpha1 = alpha1;
    t->alpha2 = alpha2;
    t->alpha3 = alpha3;
  }
}

// The bool is stored as 0 or 1 in the byte flag.
void ParticleType_SetBlend(int32_t index, bool additive) {
  if (ParticleType* t = ParticleType_Get(index)) t->additive = additive;
}
