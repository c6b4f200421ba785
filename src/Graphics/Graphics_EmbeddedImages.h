// The images the program carries: sixteen "RAW " images, white with the
// shape in the alpha.  Image 0 is a fully opaque 64 x 64 square, images 1 to
// 14 are the 64 x 64 particle shapes (pixel, disk, square, line, star,
// circle, ring, sphere, flare, spark, explosion, cloud, smoke, snow), and
// image 15 is the 256 x 128 built-in font (glyphs as Graphics_BuiltInFont.h
// lays them out).
//
// The table: int32 count, then per image int32 size and int32 offset from
// the table's start, then the images.
#pragma once

#include <cstdint>

struct GLTexture;

constexpr int kEmbeddedImageCount = 16;
constexpr int kEmbeddedImageFont = 15;

// The program's own table, drawn on first use and kept for the run.
const void* EmbeddedImage_BuiltInTable();
// Remembers the table the textures below are made from (start-up).
void EmbeddedImage_SetTable(const void* table);
// A new texture over image n, uploaded at its first bind; for n outside the
// table (or before a table is set) a texture without an image.  Never null;
// the caller owns it.
GLTexture* EmbeddedImage_CreateTexture(int n);
