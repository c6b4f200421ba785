// Helpers for font and text tests: a source of sprite frames that records
// how sprite fonts draw them, and fonts with glyph advances of a given size.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Font/Font_Sprites.h"
#include "Font/Graphics_Text.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Support/Runner_GameImage.h"

// Sprite 0 exists with the given frames; every frame's glyph box is the one
// set for it (default: the whole frame).  Draws are kept in order.
class CFakeFontSprites : public IFontSprites {
 public:
  struct Drawn {
    int frame;
    float x, y, xscale, yscale, angle;
    uint32_t c1, c2, c3, c4;
    float alpha;
  };
  int frames = 3, width = 10, height = 12;
  std::vector<std::vector<int32_t>> boxes;  // per frame {left, top, right, bottom}
  std::vector<Drawn> drawn;
  bool exists = true;

  bool Exists(int sprite) override { return exists && sprite == 0; }
  int FrameCount(int) override { return frames; }
  int Width(int) override { return width; }
  int Height(int) override { return height; }
  void FrameBox(int, int frame, int32_t box[4]) override {
    if (frame >= 0 && static_cast<size_t>(frame) < boxes.size()) {
      for (int i = 0; i < 4; ++i) box[i] = boxes[static_cast<size_t>(frame)][static_cast<size_t>(i)];
    } else {
      box[0] = box[1] = 0;
      box[2] = width;
      box[3] = height;
    }
  }
  void DrawExt(int, int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
               float alpha) override {
    drawn.push_back({frame, x, y, xscale, yscale, angle, colour, colour, colour, colour, alpha});
  }
  void DrawGeneral(int, int frame, float, float, float, float, float x, float y, float xscale, float yscale,
                   float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) override {
    drawn.push_back({frame, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha});
  }
};

extern GLTexture* g_OverlayFont;

// Leaves no trace of a text test: the built-in font, its texture and every
// other texture and page entry are gone, so the next test meets empty
// tables.
inline void ForgetTextAndTextures() {
  GR_Text_Set_Font(-1);
  GR_Text_Free_Default_Font();
  GR_Texture_Free_All();  // frees the built-in font's texture object too
  g_OverlayFont = nullptr;
  TPage_Clear();
}

// A font whose glyphs for the codes first..last all advance by `advance`
// and are `height` high, laid out as the built-in font is (no texture).
inline std::unique_ptr<CFontBL> FixedAdvanceFont(int advance, int height = 15, int first = 1, int last = 255) {
  std::vector<uint8_t> boxes;
  for (int c = first; c <= last; ++c) {
    boxes.insert(boxes.end(), {0, 0, static_cast<uint8_t>(advance), static_cast<uint8_t>(height)});
  }
  auto font = std::make_unique<CFontBL>();
  font->CreateDefault(boxes.data(), first, last, -1);
  return font;
}

// The units of a 16-bit line as a UTF-8-free string of bytes (tests use
// codes below 256).
inline std::string Narrow(const uint16_t* line) {
  std::string s;
  for (; *line != 0; ++line) s.push_back(static_cast<char>(*line));
  return s;
}

// Builds a FONT chunk body in a byte image: little-endian words appended at
// the end, patched in place where an offset is known only later.
class ChunkBuilder {
 public:
  std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0);  // nothing lies at offset 0
  uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
  uint32_t U32(uint32_t v) {
    uint32_t at = Here();
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return at;
  }
  uint32_t I16(int16_t v) {
    uint32_t at = Here();
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    return at;
  }
  uint32_t Str(const std::string& s) {
    uint32_t at = Here();
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    return at;
  }
  void Patch(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  }
};

struct ChunkGlyph {
  int16_t code, x, y, w, h, shift, offset;
};

// A FONT chunk of the given slots (a null slot is an empty one), each font
// with the given glyphs; the code page maps code c to c + 0x100.
struct FontChunk {
  ChunkBuilder b;
  uint32_t body = 0, size = 0;
  std::vector<uint32_t> records;
  std::vector<uint32_t> pages;  // file offset of each font's page entry {4, 8, 64, 32, ...}
  FontChunk(const std::vector<const char*>& names, const std::vector<ChunkGlyph>& glyphs, uint32_t range = 0x03020020) {
    body = b.U32(static_cast<uint32_t>(names.size()));
    std::vector<uint32_t> slots;
    for (size_t i = 0; i < names.size(); ++i) slots.push_back(b.U32(0));
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == nullptr) {
        records.push_back(0);
        continue;
      }
      uint32_t rec = b.Here();
      records.push_back(rec);
      b.Patch(slots[i], rec);
      uint32_t nameField = b.U32(0), familyField = b.U32(0);
      b.U32(14);     // size
      b.U32(1);      // bold
      b.U32(0);      // italic
      b.U32(range);  // range word
      b.U32(127);    // last
      uint32_t pageField = b.U32(0);
      b.U32(std::bit_cast<uint32_t>(2.0f));
      b.U32(std::bit_cast<uint32_t>(1.5f));
      b.U32(static_cast<uint32_t>(glyphs.size()));
      std::vector<uint32_t> glyphFields;
      for (size_t g = 0; g < glyphs.size(); ++g) glyphFields.push_back(b.U32(0));
      for (size_t g = 0; g < glyphs.size(); ++g) {
        b.Patch(glyphFields[g], b.Here());
        const ChunkGlyph& gl = glyphs[g];
        for (int16_t v : {gl.code, gl.x, gl.y, gl.w, gl.h, gl.shift, gl.offset, int16_t(0)}) b.I16(v);
      }
      pages.push_back(b.Here());
      b.Patch(pageField, b.Here());
      for (int16_t v : {4, 8, 64, 32, 0, 0, 64, 32, 64, 32, 0}) b.I16(v);
      b.Patch(nameField, b.Str(names[i]));
      b.Patch(familyField, b.Str("Sans"));
    }
    for (int c = 0; c < 256; ++c) b.I16(static_cast<int16_t>(c + 0x100));
    size = b.Here() - body;
  }
  bool Load() {
    image.Assign(b.bytes);
    return Font_Load(body, size, image);
  }
  GameImage image;
};
