// The twelve built-in effects: ready-made recipes that configure particle
// types of their own and make particles in one of two systems kept here,
// one behind everything (depth 100000) and one in front (depth -100000).
// The systems and the 35 effect types are made with the first effect and
// kept for the run; a room start removes their particles.  Speeds,
// increments and lives are scaled so that an effect looks the same when the
// game runs faster than 30 steps per second.
#pragma once

#include <cstdint>

// The values of the ef_ constants.
enum {
  EF_EXPLOSION, EF_RING, EF_ELLIPSE, EF_FIREWORK, EF_SMOKE, EF_SMOKEUP, EF_STAR, EF_SPARK, EF_FLARE, EF_CLOUD,
  EF_RAIN, EF_SNOW, EF_COUNT
};

constexpr float kEffectBelowDepth = 100000;
constexpr float kEffectAboveDepth = -100000;

// Makes one effect of a kind (outside 0..11: nothing, though the systems and
// types are still made) at (x, y); size 0 small, 2 large, else medium.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour);
// Removes every particle of both effect systems.
void Effect_Clear();
void Effect_CreateTypes();
// The speed scale of the current room and the measured frame rate.
float Effect_SpeedScale();
// The two systems (-1 before the first effect).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
// Forgets the systems and types (the particle tables were emptied).
void Effect_Forget();
