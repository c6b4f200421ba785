/*
 * Converts colours between packed integers and byte-valued HSV triples, and blends two colours.
 * Packed colours keep red in the low byte (0xBBGGRR, as MakeColorRGB builds them), while RGBToHSV
 * expects red in the high byte; ColorToHSV swaps the two outer bytes before calling it, and
 * HSVToColor packs the result back as 0xBBGGRR. Hue is a byte too, with 0–255 covering a full
 * turn.
 */
#include "Base/Color.h"

#include <algorithm>

#include "Platform/Numbers.h"

namespace {

// A scaled channel truncated toward zero and kept as a byte.
uint8_t TruncByte(double v) { return static_cast<uint8_t>(Num::TruncToInt32(v) & 0xFF); }

}  // namespace

int32_t MakeColorRGB(int32_t r, int32_t g, int32_t b) {
  // Example: (255, 0, 0) gives 255, and (0, 0, 255) gives 0xFF0000.
  return Num::Add32(Num::Add32(r, Num::Mul32(g, 256)), Num::Mul32(b, 65536));
}

int32_t MakeColorBGR(int32_t first, int32_t second, int32_t third) {
  return MakeColorRGB(third, second, first);
}

int32_t ColorToRGBBytes(uint8_t b0, uint8_t b1, uint8_t b2) { return (b0 << 16) | (b1 << 8) | b2; }

HSVTriple RGBToHSV(int32_t rgb) {
  double r = ((rgb >> 16) & 0xFF) / 255.0;
  double g = ((rgb >> 8) & 0xFF) / 255.0;
  double b = (rgb & 0xFF) / 255.0;
  double max = std::max({r, g, b});
  double min = std::min({r, g, b});

  // Value is the largest channel. Black returns with hue and saturation 0.
  HSVTriple out{0, 0, TruncByte(max * 255.0)};
  if (max == 0.0) return out;
  double s = (max - min) / max;
  double hue = 0.0;
  if (s != 0.0) {
    double d = max - min;
    if (r == max)
      hue = 60.0 * (g - b) / d;
    else if (g == max)
      hue = 120.0 + 60.0 * (b - r) / d;
    else
      hue = 240.0 + 60.0 * (r - g) / d;
    if (hue < 0.0) hue += 360.0;
  }
  // Saturation and hue pass through float before they are scaled and truncated. Example: pure
  // green gives hue 120, and 120×255/360 gives 85.
  float sNarrow = static_cast<float>(s);
  float hueNarrow = static_cast<float>(hue);
  out.saturation = TruncByte(static_cast<double>(sNarrow) * 255.0);
  out.hue = TruncByte(static_cast<double>(hueNarrow) * 255.0 / 360.0);
  return out;
}

HSVTriple ColorToHSV(int32_t color) {
  int32_t rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  return RGBToHSV(rgb);
}

BGRTriple HSVToRGB(HSVTriple hsv) {
  double s = hsv.saturation / 255.0;
  double v = hsv.value / 255.0;
  if (s == 0.0) {
    uint8_t grey = TruncByte(v * 255.0);
    return BGRTriple{grey, grey, grey};
  }
  double hue = hsv.hue * 360.0 / 255.0;
  // A hue byte of 255 maps to exactly 360, which wraps to 0, so sector stays between 0 and 5.
  if (hue == 360.0) hue = 0.0;
  int sector = Num::TruncToInt32(hue / 60.0);
  float f = static_cast<float>(hue / 60.0 - sector);
  double p = v * (1.0 - s);
  double q = v * (1.0 - f * s);
  double t = v * (1.0 - s * (1.0 - f));
  double red, green, blue;
  switch (sector) {
    case 0: red = v; green = t; blue = p; break;
    case 1: red = q; green = v; blue = p; break;
    case 2: red = p; green = v; blue = t; break;
    case 3: red = p; green = q; blue = v; break;
    case 4: red = t; green = p; blue = v; break;
    default: red = v; green = p; blue = q; break;
  }
  return BGRTriple{TruncByte(blue * 255.0), TruncByte(green * 255.0), TruncByte(red * 255.0)};
}

int32_t HSVToColor(HSVTriple hsv) {
  BGRTriple c = HSVToRGB(hsv);
  return ColorToRGBBytes(c.blue, c.green, c.red);
}

int32_t MergeColor(int32_t color1, int32_t color2, float amount) {
  int32_t result = 0;
  // Only the three low bytes are mixed, each on its own; the top byte of the result is always 0.
  // Amount 0 gives color1 and amount 1 gives color2. Channels 0 and 255 at amount 0.5 mix to
  // 127.5, which RoundToInt32 then rounds.
  for (int shift = 0; shift <= 16; shift += 8) {
    double a = (color1 >> shift) & 0xFF;
    double b = (color2 >> shift) & 0xFF;
    double mixed = (1.0 - static_cast<double>(amount)) * a + static_cast<double>(amount) * b;
    result |= (Num::RoundToInt32(mixed) & 0xFF) << shift;
  }
  return result;
}
