// The font table and the FONT chunk (see Font_Main.h).
#include "Font/Font_Main.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Base/UTF8.h"
#include "Code/Code_Constant.h"
#include "Font/Font_Sprites.h"
#include "Graphics/Graphics_Services.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

namespace {

// Owns each font through its slot; a null slot is an empty one, which Font_Exists, Font_Find and
// the texture loops skip but InTable still counts.
std::vector<std::unique_ptr<CFontBL>> g_Fonts;
// Font_Append fills a slot's name, Font_Load copies it from the record, and Font_Delete clears it.
std::vector<std::string> g_FontNames;  // parallel to g_Fonts; empty for an empty slot

// The code page of the loaded FONT chunk.  Before a chunk was read (or in a
// game without fonts) an 8-bit code stands for itself.
std::array<uint16_t, 256> g_FontCodePage;
// Font_DeleteAll and Font_Shutdown leave this set, so codes keep mapping by the last code page
// read even after the table is emptied.
bool g_FontCodePageLoaded = false;

// 256 entries of 2 bytes each, read from the end of the chunk.
constexpr uint32_t kCodePageBytes = 512;

// Sprite fonts reach the sprite table through its services.
class CSpriteTableFrames : public IFontSprites {
 public:
  bool Exists(int sprite) override { return Sprite_Exists(sprite); }
  int FrameCount(int sprite) override { return Sprite_GetFrameCount(sprite); }
  int Width(int sprite) override { return Sprite_GetWidth(sprite); }
  int Height(int sprite) override { return Sprite_GetHeight(sprite); }
  void FrameBox(int sprite, int frame, int32_t box[4]) override { Sprite_GetFrameGlyphBox(sprite, frame, box); }
  void DrawExt(int sprite, int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
               float alpha) override {
    Sprite_DrawFrameExt(sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
  }
  void DrawGeneral(int sprite, int frame, float left, float top, float width, float height, float x, float y,
                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                   float alpha) override {
    Sprite_DrawFrameGeneral(sprite, frame, left, top, width, height, x, y, xscale, yscale, angle, c1, c2, c3, c4,
                            alpha);
  }
};
// The adapter that g_FontSprites points to by default and that Font_SetSprites falls back to; each
// method forwards its arguments unchanged to the sprite table service of the same role.
CSpriteTableFrames g_SpriteTableFrames;

// Empty slots count as in the table, so the replace operations can refill a slot that Font_Delete
// emptied.
bool InTable(int index) { return index >= 0 && static_cast<size_t>(index) < g_Fonts.size(); }

// The characters of a sprite font whose frame i has the code code(i),
// encoded one after the other.  A code 0 ends the text, as in any text.
template <typename CodeOf>
std::string FrameCharacters(int sprite, CodeOf code) {
  int frames = g_FontSprites->FrameCount(sprite);
  // Any 16-bit code takes at most 3 bytes in UTF-8, plus one byte for the terminator; for example,
  // 10 frames reserve 31 bytes, and a negative frame count gives a one-byte buffer with no
  // characters.
  std::string text(static_cast<size_t>(std::max(frames, 0)) * 3 + 1, '\0');
  char* at = text.data();
  for (int i = 0; i < frames; ++i) UTF8_Encode(&at, code(i));
  *at = '\0';
  // Trims the string to the bytes actually encoded, ending at the first code 0 if one was encoded,
  // so size() agrees with what c_str() readers see.
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::unique_ptr<CFontBL> SpriteFont(int sprite, const char* characters, bool proportional, int separation) {
  auto font = std::make_unique<CFontBL>();
  font->CreateFromSprite(sprite, characters, proportional, separation);
  return font;
}

std::unique_ptr<CFontBL> SystemFont(const char* family, int size, bool bold, bool italic, int first, int last) {
  auto font = std::make_unique<CFontBL>();
  font->CreateFromSystemFont(family, size, bold, italic, first, last);
  return font;
}

// Assigning the unique_ptr destroys the slot's previous font, if any, and leaves the name in
// g_FontNames untouched; callers check InTable first, and the result is always true.
bool ReplaceWith(int index, std::unique_ptr<CFontBL> font) {
  g_Fonts[static_cast<size_t>(index)] = std::move(font);
  return true;
}

}  // namespace

IFontSprites* g_FontSprites = &g_SpriteTableFrames;

IFontSprites* Font_SetSprites(IFontSprites* sprites) {
  IFontSprites* previous = g_FontSprites;
  // A null argument restores the adapter, so fonts always keep a frame source; returning the
  // previous source lets a caller put it back.
  g_FontSprites = sprites != nullptr ? sprites : &g_SpriteTableFrames;
  return previous;
}

uint16_t Font_CodePage(int64_t index) {
  // Only the table's 256 entries are read; a code beyond them (a sprite font
  // with more frames than the table has codes after its first) stands for
  // itself, as it does with no table at all.
  if (index < 0 || index > 255 || !g_FontCodePageLoaded) return static_cast<uint16_t>(index);
  return g_FontCodePage[static_cast<size_t>(index)];
}

// --- Loading -------------------------------------------------------------------------

bool Font_Load(uint32_t body, uint32_t size, const GameImage& image) {
  std::vector<uint32_t> list;
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the FONT offset list is malformed");
    return false;
  }
  // The sum is widened to 64 bits so a large count cannot wrap it; for example, 3 records need at
  // least 4 + 12 + 512 = 528 bytes.
  if (size < 4 + 4 * static_cast<uint64_t>(list.size()) + kCodePageBytes) {
    Loader_Error("the FONT chunk has no room for its code page");
    return false;
  }
  // The old table is dropped only after the chunk passes both checks, so a malformed offset list
  // or a short chunk leaves the previous fonts in place.
  Font_DeleteAll();
  const uint32_t codePage = body + size - kCodePageBytes;
  for (uint32_t c = 0; c < 256; ++c) {
    int16_t code = 0;
    image.ReadI16(codePage + 2 * c, &code);
    // Entries are read as signed 16-bit values and kept as their unsigned bits, so -1 becomes
    // 65535.
    g_FontCodePage[c] = static_cast<uint16_t>(code);
  }
  g_FontCodePageLoaded = true;

  // Both vectors first get the chunk's count, so a zero offset leaves a null font and an empty
  // name at that index.
  g_Fonts.resize(list.size());
  g_FontNames.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == 0) continue;
    const char* name = nullptr;
    auto font = std::make_unique<CFontBL>();
    // A record whose name or body cannot be read empties the whole table, not just that slot,
    // while the code page just read stays loaded.
    if (!image.StringField(list[i], &name) || !font->LoadFromChunk(list[i], image)) {
      Loader_Error("font %zu: the record or one of its glyphs lies outside the file", i);
      Font_DeleteAll();
      return false;
    }
    g_Fonts[i] = std::move(font);
    // A null name is stored as an empty string so the two vectors stay parallel.
    g_FontNames[i] = name != nullptr ? name : "";
  }
  return true;
}

void Font_DeleteAll() {
  g_Fonts.clear();
  g_FontNames.clear();
}

// --- Lookups -------------------------------------------------------------------------

int Font_GetCount() { return static_cast<int>(g_Fonts.size()); }

bool Font_Exists(int index) { return InTable(index) && g_Fonts[static_cast<size_t>(index)] != nullptr; }

CFontBL* Font_Get(int index) { return InTable(index) ? g_Fonts[static_cast<size_t>(index)].get() : nullptr; }

const char* Font_GetName(int index) {
  return Font_Exists(index) ? g_FontNames[static_cast<size_t>(index)].c_str() : "<undefined>";
}

int Font_Find(const char* name) {
  if (name == nullptr) return -1;
  // Empty slots are skipped, so a deleted font's cleared name never matches; when names repeat,
  // the lowest index wins.
  for (size_t i = 0; i < g_Fonts.size(); ++i)
    if (g_Fonts[i] != nullptr && g_FontNames[i] == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Code finds fonts by name as constants through the constant table's
// finders, installed when this code starts.
struct ConstantFinderInstaller {
  // Runs as a static object's constructor, registering Font_Find as the finder for the font kind.
  ConstantFinderInstaller() { g_ConstantResourceFinders[eCRK_Font] = Font_Find; }
} s_Font_FindConstantInstaller;

}  // namespace

// --- Adding, replacing and deleting --------------------------------------------------

int Font_Append(std::unique_ptr<CFontBL> font) {
  // The index is taken before the push, so it is the new slot's position; with 3 slots, the font
  // lands at 3 and is named "__newfont3".
  int index = static_cast<int>(g_Fonts.size());
  g_Fonts.push_back(std::move(font));
  g_FontNames.push_back("__newfont" + std::to_string(index));
  return index;
}

int Font_Add(const char* family, int size, bool bold, bool italic, int first, int last) {
  return Font_Append(SystemFont(family, size, bold, italic, first, last));
}

int Font_AddSprite(int sprite, int first, bool proportional, int separation) {
  std::string characters =
      FrameCharacters(sprite, [first](int i) { return Font_CodePage(static_cast<int64_t>(first) + i); });
  return Font_AddSpriteExt(sprite, characters.c_str(), proportional, separation);
}

int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation) {
  return Font_Append(SpriteFont(sprite, characters, proportional, separation));
}

bool Font_Replace(int index, const char* family, int size, bool bold, bool italic, int first, int last) {
  if (!InTable(index)) return false;
  return ReplaceWith(index, SystemFont(family, size, bold, italic, first, last));
}

bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation) {
  if (!InTable(index)) return false;
  // Unlike Font_AddSprite, this does not consult the code page; the sum is cut to 16 bits, so
  // first 65535 with frame 1 gives 0, which ends the characters at that frame.
  std::string characters = FrameCharacters(sprite, [first](int i) { return static_cast<uint16_t>(static_cast<uint32_t>(first) + static_cast<uint32_t>(i)); });
  return ReplaceWith(index, SpriteFont(sprite, characters.c_str(), proportional, separation));
}

bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation) {
  if (!InTable(index)) return false;
  return ReplaceWith(index, SpriteFont(sprite, characters, proportional, separation));
}

bool Font_Delete(int index) {
  if (!Font_Exists(index)) return false;
  // The slot is reset rather than erased, so later fonts keep their indices; a second delete of
  // the same index returns false.
  g_Fonts[static_cast<size_t>(index)].reset();
  g_FontNames[static_cast<size_t>(index)].clear();
  return true;
}

void Font_InitTextures() {
  for (auto& font : g_Fonts)
    if (font != nullptr) font->InitTexture();
}

void Font_FreeTextures() {
  for (auto& font : g_Fonts)
    if (font != nullptr) font->FreeTexture();
}

void Font_Shutdown() {
  // Textures are freed while the fonts still exist, since clearing the table first would leave no
  // font to free them through.
  Font_FreeTextures();
  Font_DeleteAll();
}
