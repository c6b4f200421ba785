// The sprite's mask tests as the instance collision tests reach them.  They
// default to the sprite table's answers; tests point them at their own
// masks.
#pragma once

#include "Sprite/Run_SpriteCollision.h"

struct SpriteCollisionSeam {
  bool (*point)(int32_t sprite, const SpritePlacement& at, int32_t px, int32_t py);
  bool (*rectangle)(int32_t sprite, const SpritePlacement& at, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
  bool (*ellipse)(int32_t sprite, const SpritePlacement& at, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);
  bool (*line)(int32_t sprite, const SpritePlacement& at, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool (*sprite)(int32_t sprite, const SpritePlacement& at, int32_t other, const SpritePlacement& otherAt);
};
extern SpriteCollisionSeam g_SpriteCollision;
// The sprite table's own tests.
extern const SpriteCollisionSeam kSpriteCollisionDefault;
