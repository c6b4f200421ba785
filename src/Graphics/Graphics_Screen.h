// What has been drawn, as data: one pixel of the current frame, and a
// rectangle of it as a new 32-bit TBitmap.  Both read the current
// framebuffer after flushing the vertex batch (positions in room pixels).
#pragma once

#include <cstdint>

class TBitmap;

// The colour of pixel (x, y) of the current frame as 0xBBGGRR; 0 when
// nothing could be read.
int32_t GR_Draw_Get_Pixel(int x, int y);
// The colour (0xBBGGRR) at a room position of what has been drawn: of the
// surface being drawn into, else of the screen target at the pixel the
// room's views show the position at; 0 when nothing could be read.
int32_t GR_Draw_Get_Room_Pixel(float x, float y);
// The rectangle (x, y, width, height) of the frame in a new TBitmap the
// caller owns; the origin moves into the screen (the size stays), the
// rectangle is cut at the screen target's edges; null when nothing is left.
TBitmap* GR_Screen_Grab_Bitmap(int x, int y, int width, int height);
