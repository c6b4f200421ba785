// The texture table and the registry of texture page entries.
#include "Graphics_API/Graphics_Texture.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_Bitmap32.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Platform/Console.h"
#include "Support/Runner_GameImage.h"

int32_t g_TextureScale = 1;

namespace {

// Entries are never removed while the system runs: a freed one is marked
// unused and the next creation takes the first unused entry.
std::vector<TextureEntry> s_Textures;

int AllocateSlot() {
  for (size_t i = 0; i < s_Textures.size(); i++)
    if (!s_Textures[i].used) return static_cast<int>(i);
  s_Textures.emplace_back();
  return static_cast<int>(s_Textures.size() - 1);
}

float Reciprocal(int size) { return size > 0 ? 1.0f / float(size) : 0.0f; }

// Fills a slot for a texture that draws an image of width x height; the
// texture holds it reduced by `reduction` (1 when held at full size).
int Register(GLTexture* texture, int width, int height, double xReduction = 1, double yReduction = 1) {
  int id = AllocateSlot();
  TextureEntry& e = s_Textures[size_t(id)];
  e.texture = texture;
  e.width = width;
  e.height = height;
  e.uScale = float(xReduction * Reciprocal(texture ? texture->Width() : 0));
  e.vScale = float(yReduction * Reciprocal(texture ? texture->Height() : 0));
  e.used = true;
  return id;
}

// An image larger than a pixel texture can hold is scaled down to fit,
// keeping its proportions (nearest pixel at each destination pixel's
// centre); *w and *h become the reduced size.
std::vector<uint32_t> ScaleToFit(const uint32_t* pixels, int width, int height, int* w, int* h) {
  const int64_t limit = kMaxPixelTextureSide;
  *w = width >= height ? int(limit) : std::max(1, int(width * limit / height));
  *h = height >= width ? int(limit) : std::max(1, int(height * limit / width));
  std::vector<uint32_t> out(size_t(*w) * size_t(*h));
  for (int y = 0; y < *h; y++) {
    int sy = std::min(height - 1, int((y + 0.5) * height / *h));
    for (int x = 0; x < *w; x++) {
      int sx = std::min(width - 1, int((x + 0.5) * width / *w));
      out[size_t(y) * *w + x] = pixels[size_t(sy) * width + sx];
    }
  }
  return out;
}

// A texture of power-of-two size made from 32-bit pixels, scaled down first
// when a side is above the limit.
int FromPixels(const uint32_t* pixels, int width, int height) {
  int w = width, h = height;
  std::vector<uint32_t> scaled;
  if (pixels != nullptr && (width > kMaxPixelTextureSide || height > kMaxPixelTextureSide)) {
    scaled = ScaleToFit(pixels, width, height, &w, &h);
    pixels = scaled.data();
  }
  GLTexture* texture = Graphics::CreateTextureFromPixels(pixels, w, h, nullptr);
  return Register(texture, width, height, width > 0 ? double(w) / width : 1, height > 0 ? double(h) / height : 1);
}

bool Valid(int id) { return id >= 0 && size_t(id) < s_Textures.size() && s_Textures[size_t(id)].used; }

// ---- page entries

// Registry slot i is handle 65537 + i; the game file's entries take the
// first slots in TPAG order, entries made at run time the slots after.
std::vector<std::unique_ptr<TPageEntry>> s_Pages;
int s_FileCount = 0;
std::unordered_map<const TPageEntry*, int32_t> s_SlotOf;
std::unordered_map<uint32_t, int32_t> s_SlotOfOffset;

}  // namespace

// ---------------------------------------------------------------------------
// Texture table

int GR_Texture_Create_From_Data(const void* data, int size, int /*unused*/, bool scalable) {
  GLTexture* texture = Graphics::CreateTextureFromImage(data, size, nullptr, 6, scalable);
  return Register(texture, texture->Width(), texture->Height());
}

int GR_Texture_Create_From_Pixels(int width, int height, const void* data, int size) {
  const int64_t pixelBytes = int64_t(width) * int64_t(height) * 4;
  if (width >= 0 && height >= 0 && pixelBytes == size)
    return FromPixels(static_cast<const uint32_t*>(data), width, height);
  GLTexture* texture = Graphics::CreateTextureFromImage(data, size, nullptr, 6, false);
  return Register(texture, width, height);
}

int GR_Texture_Create_From_Bitmap32(const CBitmap32* bitmap) {
  if (bitmap == nullptr || !bitmap->Exists()) return -1;
  return GR_Texture_Create_From_Pixels(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->Pixels(),
                                       bitmap->GetData().byteSize);
}

int GR_Texture_Create_From_Alpha(int width, int height, const uint8_t* alpha) {
  if (width <= 0 || height <= 0 || alpha == nullptr || int64_t(width) * height > INT32_MAX / 4) return -1;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFFu;
  return FromPixels(pixels.data(), width, height);
}

int GR_Texture_Create_Render_Target(int width, int height, int flags) {
  GLTexture* texture = Graphics::CreateTexture(width, height, 1, flags, 6);
  return Register(texture, width, height);
}

int GR_Texture_Add(GLTexture* texture, int width, int height) {
  int id = AllocateSlot();
  TextureEntry& e = s_Textures[size_t(id)];
  e.texture = texture;
  e.width = width;
  e.height = height;
  e.uScale = Reciprocal(width);
  e.vScale = Reciprocal(height);
  e.used = true;
  return id;
}

bool GR_Texture_Exists(int id) { return Valid(id); }

TextureEntry* GR_Texture_Get_Entry(int id) { return Valid(id) ? &s_Textures[size_t(id)] : nullptr; }

GLTexture* GR_Texture_Get_Object(int id) { return Valid(id) ? s_Textures[size_t(id)].texture : nullptr; }

double GR_Texture_Get_Width(int id) {
  if (!Valid(id)) return 1;
  const TextureEntry& e = s_Textures[size_t(id)];
  return double(e.width) * double(e.uScale);
}

double GR_Texture_Get_Height(int id) {
  if (!Valid(id)) return 1;
  const TextureEntry& e = s_Textures[size_t(id)];
  return double(e.height) * double(e.vScale);
}

void GR_Texture_Set(int id) { Graphics::SetTexture(0, GR_Texture_Get_Object(id)); }

// Preloading and priorities do nothing on this platform; both accept any id.
void GR_Texture_Preload(int /*id*/) {}
void GR_Texture_Set_Priority(int /*id*/, double /*priority*/) {}

void GR_Texture_Free(int id) {
  if (!Valid(id)) return;
  TextureEntry& e = s_Textures[size_t(id)];
  Graphics::FreeTexture(e.texture);
  e.texture = nullptr;
  e.used = false;
}

void GR_Texture_Flush() {
  // Drawing leaves a surface first, so no deleted framebuffer stays bound;
  // the screen target keeps the frame drawn so far.
  GR_Surface_Reset_Target();
  for (GLTexture* t = g_TextureList; t != nullptr; t = t->next)
    if (t != Graphics::ScreenTarget()) Graphics::FlushTexture(t);
  GR_Surface_Lose_All();
}

void GR_Texture_Clear_Table() { s_Textures.clear(); }

void GR_Texture_Free_All() {
  for (TextureEntry& e : s_Textures)
    if (e.used) Graphics::FreeTexture(e.texture);
  s_Textures.clear();
}

int GR_Texture_Count() { return static_cast<int>(s_Textures.size()); }

// ---------------------------------------------------------------------------
// Texture page entries

void TPage_Clear() {
  s_Pages.clear();
  s_FileCount = 0;
  s_SlotOf.clear();
  s_SlotOfOffset.clear();
}

bool TPage_Load(const GameImage& image, const uint32_t* offsets, int count) {
  TPage_Clear();
  for (int i = 0; i < count; i++) {
    std::unique_ptr<TPageEntry> entry;
    if (offsets[i] != 0) {
      int16_t f[11];
      for (int k = 0; k < 11; k++) {
        if (!image.ReadI16(offsets[i] + 2 * uint32_t(k), &f[k])) {
          g_DebugConsole->Output("texture page entry %d lies outside the file\n", i);
          TPage_Clear();
          return false;
        }
      }
      entry.reset(new TPageEntry{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]});
      s_SlotOf[entry.get()] = i;
      s_SlotOfOffset.emplace(offsets[i], i);
    }
    s_Pages.push_back(std::move(entry));
  }
  s_FileCount = count;
  return true;
}

void TPage_SetTextures(const int32_t* textureIds, int count) {
  for (int i = 0; i < s_FileCount; i++) {
    TPageEntry* e = s_Pages[size_t(i)].get();
    if (e == nullptr) continue;
    if (e->texture >= 0 && e->texture < count) {
      e->texture = static_cast<int16_t>(textureIds[e->texture]);
    } else {
      g_DebugConsole->Output("what!!!!\n");
    }
  }
}

TPageEntry* TPage_FromFileOffset(uint32_t offset) {
  auto it = s_SlotOfOffset.find(offset);
  return it == s_SlotOfOffset.end() ? nullptr : s_Pages[size_t(it->second)].get();
}

TPageEntry* TPage_Get(int index) { return index >= 0 && index < s_FileCount ? s_Pages[size_t(index)].get() : nullptr; }

int TPage_FileCount() { return s_FileCount; }

TPageEntry* TPage_Create() {
  size_t slot = size_t(s_FileCount);
  while (slot < s_Pages.size() && s_Pages[slot] != nullptr) slot++;
  if (slot == s_Pages.size()) s_Pages.emplace_back();
  s_Pages[slot].reset(new TPageEntry{});
  s_SlotOf[s_Pages[slot].get()] = int32_t(slot);
  return s_Pages[slot].get();
}

void TPage_Free(TPageEntry* entry) {
  auto it = s_SlotOf.find(entry);
  if (it == s_SlotOf.end() || it->second < s_FileCount) return;  // the file's entries stay
  size_t slot = size_t(it->second);
  s_SlotOf.erase(it);
  s_Pages[slot].reset();
}

int32_t TPage_Handle(const TPageEntry* entry) {
  auto it = s_SlotOf.find(entry);
  return it == s_SlotOf.end() ? -1 : kTPageHandleBase + it->second;
}

TPageEntry* TPage_FromHandle(int64_t handle) {
  if (handle < kTPageHandleBase || handle - kTPageHandleBase >= int64_t(s_Pages.size())) return nullptr;
  return s_Pages[size_t(handle - kTPageHandleBase)].get();
}

int GR_Texture_From_Argument(int64_t argument, TPageEntry** page) {
  if (page != nullptr) *page = nullptr;
  if (argument < kTPageHandleBase) return argument >= 0 && Valid(int(argument)) ? int(argument) : -1;
  TPageEntry* e = TPage_FromHandle(argument);
  if (e == nullptr) return -1;
  if (page != nullptr) *page = e;
  return Valid(e->texture) ? e->texture : -1;
}
