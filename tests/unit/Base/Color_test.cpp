#include "Base/Color.h"

#include <gtest/gtest.h>

namespace {

TEST(Color, PackingOrders) {
  EXPECT_EQ(MakeColorRGB(1, 2, 3), 0x030201);
  EXPECT_EQ(MakeColorBGR(1, 2, 3), 0x010203);
  EXPECT_EQ(ColorToRGBBytes(1, 2, 3), 0x010203);
}

TEST(Color, ColorToHSV) {
  struct Case {
    int32_t color;
    int hue, saturation, value;
  };
  const Case cases[] = {
      {255, 0, 255, 255},        // red
      {65280, 85, 255, 255},     // green
      {16711680, 170, 255, 255}, // blue
      {0, 0, 0, 0},
      {0x808080, 0, 0, 128},
      {0x00FFFF, 42, 255, 255},   // yellow: red wins the tie for the maximum
      {0xFFFF00, 127, 255, 255},  // cyan: green wins over blue
      {0xFF00FF, 212, 255, 255},  // magenta: negative hue wraps to 300 degrees
      {0x000080, 0, 255, 128},
      {0x7F000000 | 255, 0, 255, 255},  // the top byte is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    HSVTriple hsv = ColorToHSV(c.color);
    EXPECT_EQ(hsv.hue, c.hue);
    EXPECT_EQ(hsv.saturation, c.saturation);
    EXPECT_EQ(hsv.value, c.value);
  }
  // RGBToHSV takes red in the third byte.
  HSVTriple blue = RGBToHSV(0x0000FF);
  EXPECT_EQ(blue.hue, 170);
}

TEST(Color, HSVToColor) {
  struct Case {
    HSVTriple hsv;
    int32_t color;
  };
  const Case cases[] = {
      {{0, 255, 255}, 255},
      {{85, 255, 255}, 65280},
      {{170, 255, 255}, 16711680},
      {{255, 255, 255}, 255},  // hue 255 is 360 degrees, the same as 0
      {{17, 0, 200}, 0xC8C8C8},
      {{0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(HSVToColor(c.hsv), c.color);
  }
  BGRTriple red = HSVToRGB({0, 255, 255});
  EXPECT_EQ(red.blue, 0);
  EXPECT_EQ(red.green, 0);
  EXPECT_EQ(red.red, 255);
}

TEST(Color, MergeColor) {
  EXPECT_EQ(MergeColor(0, 0xFFFFFF, 0.5f), 0x808080);  // 127.5 rounds to even 128
  EXPECT_EQ(MergeColor(0, 0x030303, 0.5f), 0x020202);  // 1.5 rounds to 2
  EXPECT_EQ(MergeColor(0, 0x050505, 0.5f), 0x020202);  // 2.5 rounds to 2
  EXPECT_EQ(MergeColor(0x102030, 0x405060, 0.0f), 0x102030);
  EXPECT_EQ(MergeColor(0x102030, 0x405060, 1.0f), 0x405060);
  EXPECT_EQ(MergeColor(0x0000FF, 0xFF0000, 0.25f), 0x4000BF);  // 191.25, 63.75
  EXPECT_EQ(MergeColor(static_cast<int32_t>(0xFF123456), 0x7F000000, 0.0f), 0x123456);
}

}  // namespace
