// PNG decoding into the single decoded-image cache slot.
#pragma once

// Decodes a PNG image held in memory into 32-bit RGBA pixels (rows top-down,
// bytes red, green, blue, alpha).  The pixels belong to the cache until
// PNG_FreeImage; on failure returns null with width = height = -1.
unsigned char* PNG_LoadImage(const void* data, int size, int* width, int* height, bool scalable);
void PNG_FreeImage();
