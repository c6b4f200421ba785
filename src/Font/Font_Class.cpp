// The font class: glyph lookup and advances, the four ways a font is made,
// the FONT record reader and the font's own texture (see Font_Class.h).
#include "Font/Font_Class.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Base/UTF8.h"
#include "Font/Font_Sprites.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Numbers.h"
#include "Support/Runner_GameImage.h"

namespace {

// The parts of a FONT record.
constexpr uint32_t kRecordFixedSize = 44;
constexpr uint32_t kGlyphRecordSize = 14;  // the seven int16 values read of a glyph
constexpr uint32_t kPageRecordSize = 22;

}  // namespace

// A null text counts as empty and gives 0.
int StrLen16(const uint16_t* text) {
  int n = 0;
  if (text != nullptr)
    while (text[n] != 0) ++n;
  return n;
}

CFontBL::~CFontBL() { Clear(); }

// Puts every setting back to its start value but leaves the texture and the own page alone; Clear
// frees those first, so Reset is only called after them.
void CFontBL::Reset() {
  m_Name.clear();
  m_HasName = false;
  m_Size = 12;
  m_Bold = m_Italic = false;
  m_Charset = 0;
  m_Antialias = 0;
  m_First = 32;
  m_Last = 128;
  m_Sprite = -1;
  m_BitmapWidth = m_BitmapHeight = 0;
  m_LineHeight = 0;
  m_Bitmap.clear();
  m_PageRecord = 0;
  m_Glyphs.clear();
  m_XScale = m_YScale = 1.0f;
}

// A null name is kept apart from an empty one: GetName answers null only after a null name, and
// the empty string otherwise.
void CFontBL::SetName(const char* name) {
  m_HasName = name != nullptr;
  m_Name = name != nullptr ? name : "";
}

void CFontBL::Clear() {
  FreeTexture();
  FreeOwnPage();
  Reset();
}

void CFontBL::FreeOwnPage() {
  if (m_OwnPage != nullptr) TPage_Free(m_OwnPage);
  m_OwnPage = nullptr;
}

void CFontBL::FreeTexture() {
  if (m_Texture >= 0) GR_Texture_Free(m_Texture);
  m_Texture = -1;
}

// Only a named font without a sprite and with an alpha bitmap gets its own texture; any previous
// texture is freed first, so a second call replaces it.
void CFontBL::InitTexture() {
  FreeTexture();
  if (m_Sprite < 0 && m_HasName && !m_Name.empty() && !m_Bitmap.empty())
    m_Texture = GR_Texture_Create_From_Alpha(m_BitmapWidth, m_BitmapHeight, m_Bitmap.data());
}

// --- Glyphs and advances ----------------------------------------------------------

const CFontGlyph* CFontBL::FindGlyph(uint16_t code) const {
  // Binary search over the glyphs sorted by unsigned code. With codes {32, 65, 97}, looking up 66:
  // mid 1 (65), lo becomes 2, mid 2 (97), hi becomes 1, hi < lo, so null.
  int hi = static_cast<int>(m_Glyphs.size()) - 1;
  int lo = 0;
  if (hi < 0) return nullptr;
  int mid = hi / 2;
  for (;;) {
    uint16_t at = m_Glyphs[static_cast<size_t>(mid)].code;
    if (code == at) return &m_Glyphs[static_cast<size_t>(mid)];
    if (code < at) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
    if (hi < lo) return nullptr;
    mid = lo + (hi - lo) / 2;
  }
}

int CFontBL::GetCharShift(uint16_t code) const {
  if (m_Glyphs.empty()) return 0;
  const CFontGlyph* g = FindGlyph(code);
  // The glyphs are sorted, so m_Glyphs[0] is the one with the lowest code.
  return g != nullptr ? g->shift : m_Glyphs[0].shift;
}

int CFontBL::TextWidth(const uint16_t* text) const {
  int width = 0;
  if (text != nullptr)
    for (; *text != 0; ++text) width = Num::Add32(width, GetCharShift(*text));
  return width;
}

// --- Making fonts ------------------------------------------------------------------

void CFontBL::CreateFromSystemFont(const char* name, int size, bool bold, bool italic, int first, int last) {
  Clear();
  SetName(name);
  m_Bold = bold;
  m_Italic = italic;
  m_Size = size;
  m_Charset = 0;
  m_Antialias = 3;
  // The range is clamped to 0..255; the glyphs, if any, come from RasterizeSystemFont.
  m_First = std::max(first, 0);
  m_Last = std::min(last, 255);
  RasterizeSystemFont();
  InitTexture();
}

void CFontBL::CreateDefault(const uint8_t* boxes, int first, int last, int texture) {
  Clear();
  SetName("debug");
  m_Size = 10;
  m_Antialias = 3;
  m_First = first;
  m_Last = last;
  // boxes must hold 4 bytes for each code first..last; first > last makes no glyphs. Each advance
  // is the box width and the line height is the tallest box.
  for (int c = first; c <= last; ++c, boxes += 4) {
    CFontGlyph g;
    g.code = static_cast<uint16_t>(c);
    g.x = boxes[0];
    g.y = boxes[1];
    g.w = boxes[2];
    g.h = boxes[3];
    g.shift = g.w;
    m_Glyphs.push_back(g);
    m_LineHeight = std::max<int32_t>(m_LineHeight, g.h);
  }
  m_OwnPage = TPage_Create();
  // The own page spans the whole built-in 256 x 128 image on the given texture; if TPage_Create
  // gives null, the glyphs stay but there is no page.
  if (m_OwnPage != nullptr) *m_OwnPage = {0, 0, 256, 128, 0, 0, 256, 128, 256, 128, static_cast<int16_t>(texture)};
}

void CFontBL::CreateFromSprite(int sprite, const char* characters, bool proportional, int separation) {
  Clear();
  // An unknown sprite leaves the font cleared, with no glyphs and m_Sprite at -1.
  if (!g_FontSprites->Exists(sprite)) return;
  m_Sprite = sprite;

  std::vector<uint16_t> codes;
  bool hasSpace = false;
  for (const char* p = characters != nullptr ? characters : ""; *p != '\0';) {
    // A decoded 0 ends the characters early.
    uint16_t c = UTF8_Decode(&p);
    if (c == 0) break;
    codes.push_back(c);
    hasSpace |= c == ' ';
  }
  const int frames = g_FontSprites->FrameCount(sprite);
  const int width = g_FontSprites->Width(sprite);
  const int height = g_FontSprites->Height(sprite);
  // Characters beyond the frame count are dropped: "ABC" with 2 frames keeps A and B, and the
  // space added below makes count 3.
  int count = codes.empty() ? 0 : std::min(static_cast<int>(codes.size()), frames);
  codes.resize(static_cast<size_t>(std::max(count, 0)));
  count = static_cast<int>(codes.size());
  const bool spaceAdded = !hasSpace;
  if (spaceAdded) {
    codes.push_back(' ');
    ++count;
  }

  int widest = -999;
  int space = -1;
  m_Glyphs.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    int32_t box[4] = {0, 0, width, height};
    // Box is read as left, top, right, bottom. Proportional frame box {3, 0, 11, h} with
    // separation 1 gives shift 9 and offset -3; otherwise the full width plus separation and
    // offset 0.
    if (i < frames && proportional) g_FontSprites->FrameBox(sprite, i, box);
    CFontGlyph g;
    g.code = codes[static_cast<size_t>(i)];
    // w carries the frame index, not a width.
    g.w = static_cast<int16_t>(i);
    g.h = static_cast<int16_t>(height);
    // The advance is kept in 16 bits; any separation a game passes wraps
    // there as it would in 32-bit arithmetic.
    g.shift = static_cast<int16_t>(Num::Add32(Num::Sub32(box[2], box[0]), separation));
    g.offset = static_cast<int16_t>(Num::Neg32(box[0]));
    m_Glyphs.push_back(g);
    if (g.code != ' ') {
      widest = std::max<int>(widest, g.shift);
    } else {
      space = i;
    }
  }
  m_LineHeight = height;
  // A space added here advances by the widest other glyph, separation included.
  if (spaceAdded && space >= 0) m_Glyphs[static_cast<size_t>(space)].shift = static_cast<int16_t>(widest);
  // Sorted by code for FindGlyph; the stable sort keeps glyphs of equal code in their input order.
  std::stable_sort(m_Glyphs.begin(), m_Glyphs.end(),
                   [](const CFontGlyph& a, const CFontGlyph& b) { return a.code < b.code; });
  m_First = m_Glyphs.front().code;
  // m_Last is the lowest code plus the glyph count: ' ', 'A', 'B' give 32 and 35.
  m_Last = m_First + count;
}

bool CFontBL::LoadFromChunk(uint32_t record, const GameImage& image) {
  // Cleared first, so a failure before the glyphs leaves the start values.
  Clear();
  const char* family = nullptr;
  int32_t size = 0, bold = 0, italic = 0, range = 0, last = 0, count = 0;
  uint32_t page = 0, xscale = 0, yscale = 0;
  // Record layout: family string at 4, size 8, bold 12, italic 16, packed range 20, last 24, page
  // offset 28, float scales 32 and 36, glyph count 40, then one 32-bit glyph offset per glyph from
  // 44.
  if (!image.Has(record, kRecordFixedSize) || !image.StringField(record + 4, &family)) return false;
  image.ReadI32(record + 8, &size);
  image.ReadI32(record + 12, &bold);
  image.ReadI32(record + 16, &italic);
  image.ReadI32(record + 20, &range);
  image.ReadI32(record + 24, &last);
  image.ReadU32(record + 28, &page);
  image.ReadU32(record + 32, &xscale);
  image.ReadU32(record + 36, &yscale);
  image.ReadI32(record + 40, &count);
  // count * 4 is checked in 64 bits against the file size before the 32-bit product is used, so it
  // cannot wrap.
  if (count < 0 || static_cast<uint64_t>(count) * 4u > image.Size() ||
      !image.Has(record + kRecordFixedSize, static_cast<uint32_t>(count) * 4u))
    return false;
  if (page != 0 && !image.Has(page, kPageRecordSize)) return false;

  m_Size = size;
  m_Bold = bold != 0;
  m_Italic = italic != 0;
  // The first code is in the low 16 bits, the charset in bits 16-23, antialias + 1 in bits 24-31;
  // a zero byte keeps the start value. 0x03010020 gives first 32, charset 1, antialias 2.
  m_First = range & 0xFFFF;
  if (((range >> 16) & 0xFF) != 0) m_Charset = (range >> 16) & 0xFF;
  if (((range >> 24) & 0xFF) != 0) m_Antialias = ((range >> 24) & 0xFF) - 1;
  m_Last = last;
  m_PageRecord = page;
  if (page != 0) {
    int16_t w = 0, h = 0;
    // The bitmap size comes from the page record's int16 values at 4 and 6.
    image.ReadI16(page + 4, &w);
    image.ReadI16(page + 6, &h);
    m_BitmapWidth = w;
    m_BitmapHeight = h;
  }
  // Both scales are stored as raw float bits.
  m_XScale = std::bit_cast<float>(xscale);
  m_YScale = std::bit_cast<float>(yscale);

  m_Glyphs.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    uint32_t at = 0;
    image.ReadU32(record + kRecordFixedSize + 4 * static_cast<uint32_t>(i), &at);
    // A zero or out-of-file glyph offset fails the load with no glyphs, while the settings read so
    // far stay.
    if (at == 0 || !image.Has(at, kGlyphRecordSize)) {
      m_Glyphs.clear();
      return false;
    }
    int16_t v[7];
    // Glyph record: code, x, y, w, h, shift, offset; the code is then taken as unsigned.
    for (uint32_t k = 0; k < 7; ++k) image.ReadI16(at + 2 * k, &v[k]);
    CFontGlyph g;
    g.code = static_cast<uint16_t>(v[0]);
    g.x = v[1];
    g.y = v[2];
    g.w = v[3];
    g.h = v[4];
    g.shift = v[5];
    g.offset = v[6];
    m_Glyphs.push_back(g);
    m_LineHeight = std::max<int32_t>(m_LineHeight, g.h);
  }
  // The name is set only once every glyph has been read.
  SetName(family);
  return true;
}

// --- Free getters -------------------------------------------------------------------

const char* Font_GetFontName(const CFontBL* font) { return font != nullptr ? font->GetName() : nullptr; }
// A null font answers 0 or false.
int Font_GetSize(const CFontBL* font) { return font != nullptr ? font->GetSize() : 0; }
bool Font_GetBold(const CFontBL* font) { return font != nullptr && font->GetBold(); }
bool Font_GetItalic(const CFontBL* font) { return font != nullptr && font->GetItalic(); }
int Font_GetFirst(const CFontBL* font) { return font != nullptr ? font->GetFirst() : 0; }
int Font_GetLast(const CFontBL* font) { return font != nullptr ? font->GetLast() : 0; }
