// The precise collision tests of a sprite's per-frame masks, as the instance
// collision tests call them.  The sprite table answers them (Sprite_Main.cpp);
// a test against a sprite without precise masks answers as its bounding box
// did: true.
#pragma once

#include <cstdint>

// Where one instance's frame of a sprite lies: the frame (any integer, taken
// modulo the sprite's mask count), the instance's bounding box (inclusive
// left, top, right, bottom), its position rounded to integers, its scales and
// its angle in degrees.
struct SpritePlacement {
  int32_t frame = 0;
  const int32_t* bbox = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  float xscale = 1.0f;
  float yscale = 1.0f;
  float angle = 0.0f;
};

bool Sprite_CollisionPoint(int32_t sprite, const SpritePlacement& at, int32_t px, int32_t py);
bool Sprite_CollisionRectangle(int32_t sprite, const SpritePlacement& at, int32_t left, int32_t top, int32_t right,
                               int32_t bottom);
// The ellipse inscribed in the rectangle.
bool Sprite_CollisionEllipse(int32_t sprite, const SpritePlacement& at, int32_t left, int32_t top, int32_t right,
                             int32_t bottom);
bool Sprite_CollisionLine(int32_t sprite, const SpritePlacement& at, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool Sprite_CollisionSprite(int32_t sprite, const SpritePlacement& at, int32_t other, const SpritePlacement& otherAt);

// What an instance needs of a sprite.  The sprite table fills it; a sprite
// that does not exist gives false.
struct InstanceSpriteInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t xorigin = 0;
  int32_t yorigin = 0;
  int32_t frames = 0;
  int32_t left = 0;  // collision box, inclusive
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool precise = false;
};
// The sprite table's answer; false for a sprite that does not exist.
bool Sprite_GetInstanceInfo(int32_t sprite, InstanceSpriteInfo* out);
