// Packed colour helpers.  An engine colour is 0xBBGGRR (red in the low
// byte); the top byte is ignored.  Hue, saturation and value are bytes on a
// 0 to 255 scale, hue 255 standing for 360 degrees.
#pragma once

#include <cstdint>

struct HSVTriple {
  uint8_t hue;
  uint8_t saturation;
  uint8_t value;
};

// Three channel bytes in the order blue, green, red.
struct BGRTriple {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
};

int32_t MakeColorRGB(int32_t r, int32_t g, int32_t b);             // r + 256 g + 65536 b
int32_t MakeColorBGR(int32_t first, int32_t second, int32_t third);  // third + 256 second + 65536 first
int32_t ColorToRGBBytes(uint8_t b0, uint8_t b1, uint8_t b2);         // 65536 b0 + 256 b1 + b2

// rgb has red in the third byte (0xRRGGBB).
HSVTriple RGBToHSV(int32_t rgb);
HSVTriple ColorToHSV(int32_t color);
BGRTriple HSVToRGB(HSVTriple hsv);
int32_t HSVToColor(HSVTriple hsv);

// Mixes the three low bytes: (1 - amount) x colour1 + amount x colour2 per
// channel, rounded half to even.  The result has no top byte.
int32_t MergeColor(int32_t color1, int32_t color2, float amount);
