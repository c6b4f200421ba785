// make_font_image FONT.ttf PIXELS BASELINE OUTPUT.inc [PREVIEW.pgm]
//
// Draws the built-in font image (256 x 128, the glyphs in the alpha) with
// FreeType: every printable ASCII character centred in its cell of the
// built-in glyph table, its baseline BASELINE pixels below the cell's top;
// codes 128 to 136 get an outlined box.  Writes the alpha plane, compressed
// with zlib, as a C++ array for the program's built-in images, and
// optionally the plane as a PGM image to look at.  The program's build does
// not run it: its output is committed.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Graphics/Graphics_BuiltInFont.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_font_image FONT.ttf PIXELS BASELINE OUTPUT.inc [PREVIEW.pgm]\n");
    return 2;
  }
  const int pixels = std::atoi(argv[2]), baseline = std::atoi(argv[3]);
  const int W = kBuiltInFontImageWidth, H = kBuiltInFontImageHeight;
  std::vector<unsigned char> alpha(size_t(W) * H, 0);
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
    std::fprintf(stderr, "make_font_image: cannot use %s\n", argv[1]);
    return 1;
  }
  for (int i = 0; i < kBuiltInFontGlyphCount; i++) {
    const int code = kBuiltInFontFirstCode + i;
    const int cx = kBuiltInFontGlyphs[i][0], cy = kBuiltInFontGlyphs[i][1];
    const int cw = kBuiltInFontGlyphs[i][2], ch = kBuiltInFontGlyphs[i][3];
    auto plot = [&](int x, int y, unsigned char a) {
      if (x < cx || x >= cx + cw || y < cy || y >= cy + ch || x >= W || y >= H) return;
      unsigned char& p = alpha[size_t(y) * W + x];
      p = std::max(p, a);
    };
    if (code >= 128 && code <= 136) {
      for (int x = cx + 1; x < cx + cw - 1; x++) {
        plot(x, cy + 2, 255);
        plot(x, cy + ch - 2, 255);
      }
      for (int y = cy + 2; y <= cy + ch - 2; y++) {
        plot(cx + 1, y, 255);
        plot(cx + cw - 2, y, 255);
      }
      continue;
    }
    if (code <= 32 || code > 126 || FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const int advance = int(g->advance.x >> 6);
    const int left = cx + (cw - advance) / 2 + g->bitmap_left, top = cy + baseline - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; r++)
      for (unsigned c = 0; c < g->bitmap.width; c++)
        plot(left + int(c), top + int(r), g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + c]);
  }
  uLongf packedSize = compressBound(uLong(alpha.size()));
  std::vector<unsigned char> packed(packedSize);
  compress2(packed.data(), &packedSize, alpha.data(), uLong(alpha.size()), 9);
  FILE* out = std::fopen(argv[4], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "// The alpha plane of the built-in font image, %d x %d, compressed with zlib.\n", W, H);
  std::fprintf(out, "// Made by tools/fontimage/make_font_image (%d pixels, baseline %d); do not edit.\n", pixels,
               baseline);
  std::fprintf(out, "static const unsigned char kBuiltInFontAlpha[%lu] = {", packedSize);
  for (uLongf i = 0; i < packedSize; i++) std::fprintf(out, "%s%u,", i % 20 == 0 ? "\n    " : " ", packed[i]);
  std::fprintf(out, "\n};\n");
  std::fclose(out);
  if (argc > 5) {
    FILE* pgm = std::fopen(argv[5], "wb");
    if (pgm == nullptr) return 1;
    std::fprintf(pgm, "P5 %d %d 255\n", W, H);
    std::fwrite(alpha.data(), 1, alpha.size(), pgm);
    std::fclose(pgm);
  }
  return 0;
}
