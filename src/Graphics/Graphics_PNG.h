// PNG decoding into the single decoded-image cache slot.
#pragma once

#include <cstdint>

// Decodes a PNG image held in memory into 32-bit RGBA pixels (rows top-down,
// bytes red, green, blue, alpha).  The pixels belong to the cache until
// PNG_FreeImage; on failure returns null with width = height = -1.
unsigned char* PNG_LoadImage(const void* data, int size, int* width, int* height, bool scalable);
void PNG_FreeImage();

// Writes width x height 32-bit pixels (bytes red, green, blue, alpha, rows
// top first) as an 8-bit RGBA PNG file in the save area; 1 when the whole
// file was written, else 0.
bool write_png_file(const char* name, const uint32_t* pixels, int width, int height);
