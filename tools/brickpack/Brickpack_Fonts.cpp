// Fonts in the game description and the FONT chunk.  A font's glyphs come
// either from a TrueType (or any FreeType-readable) font file, rasterised
// here at the font's size, or from a glyph sheet: a PNG image with a table
// that says where each character lies on it.  Either way the glyphs end up
// in one white image whose alpha is the glyph coverage, packed onto a
// texture page; the FONT record names that page entry and lists the glyph
// boxes on it.  Font names are constants in all code.
#include <json-c/json.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "Base/UTF8.h"
#include "Brickpack.h"
#include "Code/Code_Constant.h"
#include "Runner/Runner_FormWriter.h"

namespace {

const PackGame* g_FontNamingGame = nullptr;
int32_t FindFontByName(const char* name) {
  if (g_FontNamingGame == nullptr || name == nullptr) return -1;
  for (size_t i = 0; i < g_FontNamingGame->fonts.size(); i++)
    if (g_FontNamingGame->fonts[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// Member readers: a missing member keeps the default, a member of the wrong
// type is an error naming the font.
struct FontReader {
  const std::string& font;
  std::string* error;
  bool Fail(const char* key, const char* what) {
    return Pack_Fail(error, "font \"" + font + "\": \"" + key + "\" must be " + what);
  }
  json_object* Get(json_object* obj, const char* key) {
    json_object* member = nullptr;
    return json_object_object_get_ex(obj, key, &member) ? member : nullptr;
  }
  bool Int(json_object* obj, const char* key, int32_t* out, int32_t low, int32_t high) {
    json_object* m = Get(obj, key);
    if (m == nullptr) return true;
    if (!json_object_is_type(m, json_type_int)) return Fail(key, "an integer");
    int64_t v = json_object_get_int64(m);
    if (v < low || v > high)
      return Fail(key, ("from " + std::to_string(low) + " to " + std::to_string(high)).c_str());
    *out = static_cast<int32_t>(v);
    return true;
  }
  bool Bool(json_object* obj, const char* key, bool* out) {
    json_object* m = Get(obj, key);
    if (m == nullptr) return true;
    if (!json_object_is_type(m, json_type_boolean)) return Fail(key, "true or false");
    *out = json_object_get_boolean(m) != 0;
    return true;
  }
  bool Text(json_object* obj, const char* key, std::string* out) {
    json_object* m = Get(obj, key);
    if (m == nullptr) return true;
    if (!json_object_is_type(m, json_type_string)) return Fail(key, "a text");
    *out = json_object_get_string(m);
    return true;
  }
};

// A glyph of a sheet's table: the character as a one-character text or as a
// code, its box on the sheet, and optionally its advance and offset.
bool ReadSheetGlyph(json_object* entry, FontReader& r, PackGlyph* g) {
  if (!json_object_is_type(entry, json_type_object))
    return Pack_Fail(r.error, "font \"" + r.font + "\": a glyph must be an object");
  std::string character;
  int32_t code = -1;
  if (!r.Text(entry, "char", &character) || !r.Int(entry, "code", &code, 1, 0xFFFF)) return false;
  if (!character.empty()) {
    const char* p = character.c_str();
    code = UTF8_Decode(&p);
    if (*p != '\0' || code == 0) return Pack_Fail(r.error, "font \"" + r.font + "\": \"char\" must be one character");
  }
  if (code <= 0) return Pack_Fail(r.error, "font \"" + r.font + "\": a glyph needs \"char\" or \"code\"");
  int32_t x = 0, y = 0, w = 0, h = 0, shift = INT32_MIN, offset = 0;
  if (!r.Int(entry, "x", &x, 0, 32767) || !r.Int(entry, "y", &y, 0, 32767) || !r.Int(entry, "w", &w, 0, 32767) ||
      !r.Int(entry, "h", &h, 0, 32767) || !r.Int(entry, "shift", &shift, -32768, 32767) ||
      !r.Int(entry, "offset", &offset, -32768, 32767))
    return false;
  g->code = static_cast<uint16_t>(code);
  g->x = static_cast<int16_t>(x);
  g->y = static_cast<int16_t>(y);
  g->w = static_cast<int16_t>(w);
  g->h = static_cast<int16_t>(h);
  g->shift = static_cast<int16_t>(shift == INT32_MIN ? w : shift);  // the box's width unless given
  g->offset = static_cast<int16_t>(offset);
  return true;
}

bool ReadFont(json_object* entry, const std::string& folder, PackFont* font, std::string* error) {
  FontReader r{font->name, error};
  std::string file;
  json_object* image = r.Get(entry, "image");
  if (!r.Text(entry, "file", &file) || !r.Text(entry, "family", &font->family) ||
      !r.Int(entry, "size", &font->size, 1, 1000) || !r.Bool(entry, "bold", &font->bold) ||
      !r.Bool(entry, "italic", &font->italic) || !r.Int(entry, "first", &font->first, 0, 0xFFFF) ||
      !r.Int(entry, "last", &font->last, 0, 0xFFFF) || !r.Int(entry, "antialias", &font->antialias, 0, 3) ||
      !r.Int(entry, "charset", &font->charset, 0, 255))
    return false;
  if (file.empty() == (image == nullptr))
    return Pack_Fail(error, "font \"" + font->name + "\" needs either a \"file\" (a font file) or an \"image\"");
  if (!file.empty()) {
    if (font->last < font->first) return Pack_Fail(error, "font \"" + font->name + "\": \"last\" is below \"first\"");
    // Fonts installed on the system are named by their absolute paths.
    font->file = file[0] == '/' ? file : folder + file;
    return true;
  }
  font->sheet = true;
  if (!Pack_ReadImage(image, folder, &font->image, error))
    return Pack_Fail(error, "font \"" + font->name + "\": " + *error);
  json_object* glyphs = r.Get(entry, "glyphs");
  if (glyphs == nullptr || !json_object_is_type(glyphs, json_type_array) || json_object_array_length(glyphs) == 0)
    return Pack_Fail(error, "font \"" + font->name + "\": an \"image\" needs a \"glyphs\" array");
  for (size_t i = 0; i < json_object_array_length(glyphs); i++) {
    PackGlyph g;
    if (!ReadSheetGlyph(json_object_array_get_idx(glyphs, i), r, &g)) return false;
    if (g.x + g.w > font->image.width || g.y + g.h > font->image.height)
      return Pack_Fail(error, "font \"" + font->name + "\": glyph " + std::to_string(g.code) + " lies outside the image");
    font->glyphs.push_back(g);
  }
  // The runtime looks glyphs up by code in a sorted table.
  std::sort(font->glyphs.begin(), font->glyphs.end(),
            [](const PackGlyph& a, const PackGlyph& b) { return a.code < b.code; });
  for (size_t i = 1; i < font->glyphs.size(); i++)
    if (font->glyphs[i].code == font->glyphs[i - 1].code)
      return Pack_Fail(error, "font \"" + font->name + "\" has two glyphs for character " +
                                  std::to_string(font->glyphs[i].code));
  if (r.Get(entry, "first") == nullptr) font->first = font->glyphs.front().code;
  if (r.Get(entry, "last") == nullptr) font->last = font->glyphs.back().code;
  return true;
}

// --- Rasterising a font file ---------------------------------------------------------

// One rasterised glyph before packing: its coverage rows and metrics.
struct Cell {
  uint16_t code = 0;
  int width = 0, rows = 0;
  int left = 0, top = 0;  // bitmap offset from the pen and from the baseline (up)
  int advance = 0;
  std::vector<uint8_t> coverage;
};

// Copies FreeType's bitmap (8-bit grey or 1-bit mono) into 8-bit coverage.
void CopyCoverage(const FT_Bitmap& bitmap, Cell* cell) {
  cell->width = static_cast<int>(bitmap.width);
  cell->rows = static_cast<int>(bitmap.rows);
  cell->coverage.assign(static_cast<size_t>(cell->width) * static_cast<size_t>(cell->rows), 0);
  for (int y = 0; y < cell->rows; ++y) {
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < cell->width; ++x) {
      uint8_t v = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
      cell->coverage[static_cast<size_t>(y * cell->width + x)] = v;
    }
  }
}

// Places cells of the given sizes on an image no wider than maxWidth, row
// by row with a pixel between neighbours; answers the image height.
int ShelfPack(const std::vector<std::pair<int, int>>& sizes, int maxWidth, std::vector<std::pair<int, int>>* at) {
  int x = 1, y = 1, shelf = 0;
  at->clear();
  for (auto [w, h] : sizes) {
    if (x + w + 1 > maxWidth && x > 1) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    at->push_back({x, y});
    x += w + 1;
    shelf = std::max(shelf, h);
  }
  return y + shelf + 1;
}

}  // namespace

bool Pack_ReadFonts(json_object* fonts, const std::string& folder, PackGame* game, std::string* error) {
  if (!json_object_is_type(fonts, json_type_array)) return Pack_Fail(error, "\"fonts\" must be an array");
  for (size_t i = 0; i < json_object_array_length(fonts); i++) {
    json_object* entry = json_object_array_get_idx(fonts, i);
    json_object* member = nullptr;
    PackFont font;
    if (!json_object_is_type(entry, json_type_object) || !json_object_object_get_ex(entry, "name", &member) ||
        !json_object_is_type(member, json_type_string))
      return Pack_Fail(error, "a font must be an object with \"name\"");
    font.name = json_object_get_string(member);
    if (!ReadFont(entry, folder, &font, error)) return false;
    game->fonts.push_back(font);
  }
  return true;
}

void Pack_InstallFontNames(const PackGame& game) {
  g_FontNamingGame = &game;
  g_ConstantResourceFinders[eCRK_Font] = FindFontByName;
}

bool Pack_RasterizeFont(const PackFont& font, PackFontSheet* sheet, std::string* error) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return Pack_Fail(error, "the font rasteriser cannot start");
  auto done = [&](bool ok) {
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
  };
  if (FT_New_Face(library, font.file.c_str(), 0, &face) != 0) {
    Pack_Fail(error, "font \"" + font.name + "\": cannot read the font file " + font.file);
    return done(false);
  }
  // Sizes are points at 96 dots per inch.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(font.size) * 64, 96, 96) != 0) {
    Pack_Fail(error, "font \"" + font.name + "\": the font file has no size " + std::to_string(font.size));
    return done(false);
  }
  sheet->family = !font.family.empty() ? font.family : face->family_name != nullptr ? face->family_name : "";

  std::vector<Cell> cells;
  int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  for (int code = font.first; code <= font.last; ++code) {
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (index == 0 && code != ' ') continue;  // the font has no such character
    if (FT_Load_Glyph(face, index, font.antialias > 0 ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO) != 0) continue;
    if (font.bold) FT_GlyphSlot_Embolden(face->glyph);
    if (font.italic) FT_GlyphSlot_Oblique(face->glyph);
    if (FT_Render_Glyph(face->glyph, font.antialias > 0 ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) continue;
    Cell cell;
    cell.code = static_cast<uint16_t>(code);
    CopyCoverage(face->glyph->bitmap, &cell);
    cell.left = face->glyph->bitmap_left;
    cell.top = face->glyph->bitmap_top;
    cell.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    ascent = std::max(ascent, cell.top);
    descent = std::max(descent, cell.rows - cell.top);
    cells.push_back(std::move(cell));
  }
  if (cells.empty()) {
    Pack_Fail(error, "font \"" + font.name + "\": the font file has none of the characters " +
                         std::to_string(font.first) + " to " + std::to_string(font.last));
    return done(false);
  }

  // Every glyph box spans the whole line (ascent above the baseline and
  // descent below), so glyphs drawn at the line's top sit on one baseline.
  const int lineHeight = ascent + descent;
  // The sheet is about square: a power-of-two width that holds the cells'
  // area, and never narrower than the widest cell.
  std::vector<std::pair<int, int>> sizes, at;
  double area = 0;
  int widest = 0;
  for (const Cell& c : cells) {
    sizes.push_back({c.width, lineHeight});
    area += double(c.width + 1) * double(lineHeight + 1);
    widest = std::max(widest, c.width + 2);
  }
  int width = 64;
  while (double(width) * double(width) < area * 1.2) width *= 2;
  PackImage& image = sheet->image;
  image.width = std::max(width, widest);
  image.height = ShelfPack(sizes, image.width, &at);
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0x00FFFFFFu);
  sheet->glyphs.clear();
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    const int top = at[i].second + ascent - c.top;
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.width; ++x) {
        uint32_t alpha = c.coverage[static_cast<size_t>(y * c.width + x)];
        image.pixels[static_cast<size_t>(top + y) * static_cast<size_t>(image.width) +
                      static_cast<size_t>(at[i].first + x)] = 0x00FFFFFFu | alpha << 24;
      }
    PackGlyph g;
    g.code = c.code;
    g.x = static_cast<int16_t>(at[i].first);
    g.y = static_cast<int16_t>(at[i].second);
    g.w = static_cast<int16_t>(c.width);
    g.h = static_cast<int16_t>(lineHeight);
    g.shift = static_cast<int16_t>(c.advance);
    g.offset = static_cast<int16_t>(c.left);
    sheet->glyphs.push_back(g);
  }
  return done(true);
}

bool Pack_MakeFontSheet(const PackFont& font, PackFontSheet* sheet, std::string* error) {
  if (!font.sheet) return Pack_RasterizeFont(font, sheet, error);
  sheet->family = font.family;
  sheet->image = font.image;
  sheet->glyphs = font.glyphs;
  return true;
}

bool Pack_WriteFonts(const PackGame& game, TexturePages& pages, GameFileWriter& w, std::string* error) {
  // Every glyph image first, so that no chunk is left half written.
  std::vector<PackFontSheet> sheets(game.fonts.size());
  std::vector<int32_t> entries;
  for (size_t i = 0; i < game.fonts.size(); i++) {
    if (!Pack_MakeFontSheet(game.fonts[i], &sheets[i], error)) return false;
    // Untrimmed: glyph boxes count from the image's own top-left corner.
    entries.push_back(pages.Add(sheets[i].image, false));
  }

  w.BeginChunk("FONT");
  const std::vector<int> records = w.OffsetList(game.fonts.size());
  for (size_t i = 0; i < game.fonts.size(); i++) {
    const PackFont& font = game.fonts[i];
    const PackFontSheet& sheet = sheets[i];
    w.Place(records[i]);
    w.Name(font.name);
    w.Name(sheet.family);
    w.I32(font.size);
    w.I32(font.bold ? 1 : 0);
    w.I32(font.italic ? 1 : 0);
    // The range word: first, the charset, and the antialiasing level + 1.
    w.U32(static_cast<uint32_t>(font.first & 0xFFFF) | static_cast<uint32_t>(font.charset & 0xFF) << 16 |
          static_cast<uint32_t>(font.antialias + 1) << 24);
    w.I32(font.last);
    pages.Offset(w, entries[i]);
    w.U32(std::bit_cast<uint32_t>(1.0f));  // x and y scale
    w.U32(std::bit_cast<uint32_t>(1.0f));
    w.I32(static_cast<int32_t>(sheet.glyphs.size()));
    std::vector<int> glyphs;
    for (size_t g = 0; g < sheet.glyphs.size(); g++) {
      glyphs.push_back(w.NewLabel());
      w.Offset(glyphs.back());
    }
    for (size_t g = 0; g < sheet.glyphs.size(); g++) {
      const PackGlyph& glyph = sheet.glyphs[g];
      w.Place(glyphs[g]);
      for (int16_t v : {static_cast<int16_t>(glyph.code), glyph.x, glyph.y, glyph.w, glyph.h, glyph.shift,
                        glyph.offset, int16_t{0}})
        w.I16(v);
    }
  }
  // The code page: each 8-bit character code stands for the same Unicode
  // character.
  for (int c = 0; c < 256; c++) w.I16(static_cast<int16_t>(c));
  w.EndChunk();
  return true;
}
