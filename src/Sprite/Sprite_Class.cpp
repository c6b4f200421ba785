// The sprite record, its SPRT record, masks, bounding box, radius, frame
// textures and own page entries (see Sprite_Class.h).
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>

#include "Graphics_API/Graphics_Bitmap32.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Numbers.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"
#include "Support/TBitmap.h"

namespace {

// Byte offsets of the SPRT record's fields.
enum : uint32_t {
  // After the fixed fields come frameCount 32-bit page-entry offsets, then a 32-bit mask count,
  // then the packed masks. Note the box order: left, right, bottom, top.
  kName = 0, kWidth = 4, kHeight = 8, kLeft = 12, kRight = 16, kBottom = 20, kTop = 24, kTransparent = 28,
  kSmooth = 32, kPreload = 36, kBBoxMode = 40, kPrecise = 44, kXOrigin = 48, kYOrigin = 52, kFrameCount = 56,
  kPageOffsets = 60
};

// The read's outcome is not checked, so callers first confirm with Has that the field lies in the
// image.
int32_t I32(const GameImage& image, uint32_t offset) {
  int32_t v = 0;
  image.ReadI32(offset, &v);
  return v;
}

// Unpacks one mask: height rows of (width + 7) / 8 bytes, most significant
// bit first; the bits past the width in a row's last byte carry nothing.
// A mask of zero width or height holds no bits, whatever the other side
// says: its rows are not walked, so the work stays within the bytes read.
void UnpackMask(const uint8_t* packed, int32_t width, int32_t height, CollisionMask* mask) {
  // Example: width 10 gives 2 bytes a row, bit x = 9 is bit 6 of byte 1, and bits 10 to 15 are
  // ignored.
  const int64_t rowBytes = (int64_t(width) + 7) / 8;
  // The caller keeps width * height within INT32_MAX before calling.
  mask->size = width * height;
  mask->bytes.assign(size_t(mask->size), 0);
  if (mask->size == 0) return;
  for (int32_t y = 0; y < height; y++) {
    const uint8_t* row = packed + size_t(y) * size_t(rowBytes);
    uint8_t* out = mask->bytes.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; x++) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

}  // namespace

// Distances are taken in 64 bits so large sizes or origins cannot overflow. Example: 10 x 6 with
// origin 2, 3 gives squares 13, 73, 13, 73; the square root of 73 is 8.54, rounded up to 9.
int32_t Sprite_Radius(int32_t width, int32_t height, int32_t xorig, int32_t yorig) {
  const int64_t ox = xorig, oy = yorig, rx = int64_t(width) - xorig, by = int64_t(height) - yorig;
  const int64_t squares[4] = {ox * ox + oy * oy, rx * rx + oy * oy, ox * ox + by * by, rx * rx + by * by};
  int32_t radius = 0;
  for (int64_t sq : squares) {
    const float rooted = static_cast<float>(std::ceil(std::sqrt(static_cast<double>(sq))));
    radius = std::max(radius, Num::TruncToInt32(rooted));
  }
  return radius;
}

// Clear sets the start values but not radius, so radius is set here.
CSprite::CSprite() {
  Clear();
  radius = 0;
}

CSprite::~CSprite() { Clear(); }

void CSprite::DropPageEntries() {
  // Only own entries go back to the page registry; borrowed ones belong to the file's page table.
  if (ownPageEntries)
    for (TPageEntry* e : pageEntries) TPage_Free(e);
  pageEntries.clear();
  ownPageEntries = false;
}

void CSprite::Clear() {
  DropPageEntries();
  bitmaps.clear();
  // Textures are freed before the id list is cleared, so no id is lost unfreed. Clear leaves
  // radius unchanged.
  FreeTexture();
  textures.clear();
  FreeMasks();
  frameCount = 0;
  width = 1;
  height = 1;
  bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
  bboxMode = 0;
  xorigin = yorigin = 0;
  precise = true;
  transparent = true;
  smooth = false;
  preload = true;
}

bool CSprite::LoadFromChunk(uint32_t record, const GameImage& image) {
  Clear();
  // Everything up to the page-entry offsets must lie in the image before any field is read.
  if (!image.Has(record, kPageOffsets)) {
    Loader_Error("a sprite record lies outside the file");
    return false;
  }
  const int32_t w = I32(image, record + kWidth), h = I32(image, record + kHeight);
  const int32_t frames = I32(image, record + kFrameCount);
  if (w < 0 || h < 0 || frames < 0) {
    Loader_Error("a sprite has a negative size or frame count");
    return false;
  }
  const uint32_t offsetsAt = record + kPageOffsets;
  const uint32_t maskCountAt = offsetsAt + 4 * uint32_t(frames);  // frames < size / 4 once the check passes
  // The frame count is checked in 64 bits first. The Has test also covers the 4-byte mask count
  // that follows the offsets.
  if (uint64_t(frames) * 4 > image.Size() || !image.Has(offsetsAt, 4 * uint32_t(frames) + 4)) {
    Loader_Error("a sprite's %d page-entry offsets lie outside the file", frames);
    return false;
  }
  std::vector<TPageEntry*> entries(size_t(frames), nullptr);
  for (int32_t f = 0; f < frames; f++) {
    uint32_t offset = 0;
    image.ReadU32(offsetsAt + 4 * uint32_t(f), &offset);
    // An offset of 0, or one the page table does not know, fails the whole load.
    entries[size_t(f)] = offset != 0 ? TPage_FromFileOffset(offset) : nullptr;
    if (entries[size_t(f)] == nullptr) {
      Loader_Error("frame %d of a sprite names no texture page entry (offset %u)", f, offset);
      return false;
    }
  }
  const int32_t maskCount = I32(image, maskCountAt);
  // Each mask holds h rows of ceil(w / 8) bytes. Example: w 33, h 10 gives 5 bytes a row and 50 a
  // mask, so 3 masks need 150 bytes after the mask count.
  const uint64_t maskBytes = uint64_t(h) * uint64_t((int64_t(w) + 7) / 8);
  const uint64_t available = image.Size() - (maskCountAt + 4);
  // There is one mask per frame or one shared mask, with at most 1 when there are no frames. w * h
  // must fit the int32 mask size.
  if (maskCount < 0 || maskCount > std::max(frames, 1) ||
      (maskCount > 0 && (int64_t(w) * h > INT32_MAX || maskBytes > available ||
                         uint64_t(maskCount) * maskBytes > available))) {
    Loader_Error("a sprite's %d collision masks do not fit its record", maskCount);
    return false;
  }

  // Fields are written only after every check, so a failed load leaves the cleared sprite.
  width = w;
  height = h;
  bboxLeft = I32(image, record + kLeft);
  bboxRight = I32(image, record + kRight);
  bboxBottom = I32(image, record + kBottom);
  bboxTop = I32(image, record + kTop);
  transparent = I32(image, record + kTransparent) != 0;
  smooth = I32(image, record + kSmooth) != 0;
  preload = I32(image, record + kPreload) != 0;
  bboxMode = I32(image, record + kBBoxMode);
  precise = I32(image, record + kPrecise) != 0;
  xorigin = I32(image, record + kXOrigin);
  yorigin = I32(image, record + kYOrigin);
  frameCount = frames;
  pageEntries = std::move(entries);
  // Borrowed: DropPageEntries will forget these entries, not free them.
  ownPageEntries = false;

  if (maskCount > 0) {
    masks.resize(size_t(maskCount));
    // The masks follow the mask count word back to back, each maskBytes long.
    const uint8_t* packed = image.Data() + maskCountAt + 4;
    for (int32_t m = 0; m < maskCount; m++) UnpackMask(packed + size_t(m) * maskBytes, w, h, &masks[size_t(m)]);
    masksBuilt = true;
  }
  radius = Sprite_Radius(width, height, xorigin, yorigin);
  return true;
}

void CSprite::FreeMasks() {
  masks.clear();
  masksBuilt = false;
}

// One mask per frame, all width x height zeros. A frame without a bitmap keeps an empty mask.
void CSprite::CreateMask() {
  masks.assign(size_t(frameCount), CollisionMask());
  for (int32_t f = 0; f < frameCount; f++) {
    CollisionMask& mask = masks[size_t(f)];
    mask.size = width * height;
    mask.bytes.assign(size_t(std::max(mask.size, 0)), 0);
    const CBitmap32* b = size_t(f) < bitmaps.size() ? bitmaps[size_t(f)].get() : nullptr;
    if (b == nullptr || !b->Exists()) continue;
    // Frames have the sprite's size; anything else is read where both have
    // pixels.
    const int32_t w = std::min(width, b->GetWidth()), h = std::min(height, b->GetHeight());
    for (int32_t y = 0; y < h; y++) {
      const uint32_t* row = b->Pixels() + size_t(y) * size_t(b->GetWidth());
      uint8_t* out = mask.bytes.data() + size_t(y) * size_t(width);
      // A pixel is solid when its top byte is nonzero. Example: 0x01000000 is solid, 0x00FFFFFF is
      // empty.
      for (int32_t x = 0; x < w; x++) out[x] = row[x] > 0x00FFFFFFu ? 1 : 0;
    }
  }
  masksBuilt = true;
}

// Masks are rebuilt only for precise, transparent sprites with frames that own their pixels. Any
// other sprite ends with none, including masks read from the file for a sprite on borrowed
// entries.
void CSprite::UpdateMask() {
  FreeMasks();
  if (precise && transparent && frameCount > 0 && OwnsPixels()) CreateMask();
}

void CSprite::SetPrecise(bool flag) {
  if (precise == flag) return;
  precise = flag;
  UpdateMask();
}

void CSprite::SetBoundingBoxMode(uint32_t mode) {
  // Modes above 2 and the current mode do nothing.
  if (mode > 2 || int32_t(mode) == bboxMode) return;
  bboxMode = int32_t(mode);
  ComputeBoundingBox();
}

void CSprite::SetBoundingBox(const SpriteRect& box) {
  // Only manual mode 2 accepts a box; in other modes the call is ignored.
  if (bboxMode != 2) return;
  bboxLeft = box.left;
  bboxTop = box.top;
  bboxRight = box.right;
  bboxBottom = box.bottom;
}

void CSprite::ComputeRadius() { radius = Sprite_Radius(width, height, xorigin, yorigin); }

void CSprite::ComputeBoundingBox() {
  // The radius is recomputed even when the box is kept.
  ComputeRadius();
  if (bboxMode == 2) return;
  // A sprite that draws from borrowed page entries has no frame bitmaps to
  // measure: its box from the game data stands.
  if (frameCount > 0 && !OwnsPixels()) return;
  // Starts inverted so that min and max fold in each frame's box. With no frames the result is
  // {width - 1, height - 1, 0, 0}. A frame with no bitmap adds {0, 0, 0, 0}.
  int32_t left = width - 1, top = height - 1, right = 0, bottom = 0;
  for (int32_t f = 0; f < frameCount; f++) {
    const CBitmap32* b = size_t(f) < bitmaps.size() ? bitmaps[size_t(f)].get() : nullptr;
    CBitmap32::Box box = b != nullptr ? b->BoundingBox() : CBitmap32::Box{0, 0, 0, 0};
    left = std::min(left, box.left);
    top = std::min(top, box.top);
    right = std::max(right, box.right);
    bottom = std::max(bottom, box.bottom);
  }
  bboxLeft = left;
  bboxTop = top;
  bboxRight = right;
  bboxBottom = bottom;
}

void CSprite::FreeTexture() {
  // Slots stay in the list as -1, so frame indexes keep their places.
  for (int32_t& t : textures) {
    GR_Texture_Free(t);
    t = -1;
  }
}

void CSprite::InitTexture() {
  FreeTexture();
  if (!OwnsPixels()) return;
  // One slot per frame; frames without a bitmap keep -1. Each texture is preloaded when preload is
  // set.
  textures.assign(size_t(frameCount), -1);
  for (int32_t f = 0; f < frameCount && size_t(f) < bitmaps.size(); f++) {
    textures[size_t(f)] = GR_Texture_Create_From_Bitmap32(bitmaps[size_t(f)].get());
    if (preload) GR_Texture_Preload(textures[size_t(f)]);
  }
}

void CSprite::InitLocalTPE() {
  // Forgets, does not free, the old entries, so callers drop own ones first (RebuildLocalTPE) or
  // start from a clear sprite (Assign). Must follow InitTexture, since each entry takes its
  // frame's texture id.
  pageEntries.clear();
  for (size_t f = 0; f < bitmaps.size(); f++) {
    TPageEntry* e = TPage_Create();
    const CBitmap32* b = bitmaps[f].get();
    const int16_t w = int16_t(b != nullptr ? b->GetWidth() : 0), h = int16_t(b != nullptr ? b->GetHeight() : 0);
    *e = TPageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(f < textures.size() ? textures[f] : -1)};
    pageEntries.push_back(e);
  }
  ownPageEntries = true;
}

void CSprite::RebuildLocalTPE() {
  // Borrowed entries are never replaced here.
  if (!OwnsPixels()) return;
  DropPageEntries();
  InitLocalTPE();
}

void CSprite::FrameSetup() {
  FreeTexture();
  InitTexture();
  RebuildLocalTPE();
  ComputeBoundingBox();
  UpdateMask();
}

TPageEntry* CSprite::GetPageEntry(int32_t frame) const {
  if (frameCount <= 0 || pageEntries.empty()) return nullptr;
  // Example: frame -1 of 4 gives entry 3.
  const size_t f = size_t(Wrap(frame, frameCount));
  return f < pageEntries.size() ? pageEntries[f] : nullptr;
}

int32_t CSprite::GetTexture(int32_t frame) const {
  if (frameCount <= 0) return -1;
  if (HasPageEntries()) return TPage_Handle(GetPageEntry(frame));
  const size_t f = size_t(Wrap(frame, frameCount));
  return f < textures.size() ? textures[f] : -1;
}

TBitmap* CSprite::GetFrameBitmap(int32_t frame) const {
  // The index is not wrapped here; one out of range gives null.
  if (frame < 0 || frame >= frameCount || size_t(frame) >= bitmaps.size() || bitmaps[size_t(frame)] == nullptr)
    return nullptr;
  return bitmaps[size_t(frame)]->ToTBitmap();
}

SpriteRect CSprite::GetFrameBoundingBox(int32_t frame) const {
  if (frame < 0 || frame >= frameCount) return {};
  if (HasPageEntries()) {
    const TPageEntry* e = size_t(frame) < pageEntries.size() ? pageEntries[size_t(frame)] : nullptr;
    if (e == nullptr) return {};
    // Example: xOffset 3 and width 10 give left 3 and right 13.
    return {e->xOffset, e->yOffset, e->xOffset + e->width, e->yOffset + e->height};
  }
  const CBitmap32* b = size_t(frame) < bitmaps.size() ? bitmaps[size_t(frame)].get() : nullptr;
  if (b == nullptr) return {};
  const CBitmap32::Box box = b->BoundingBox();
  return {box.left, box.top, box.right, box.bottom};
}
