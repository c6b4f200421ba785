// Sprite building: frames made at run time from images, bitmaps and other
// sprites.  Every operation that makes frames ends in the frame set-up:
// textures, own page entries, bounding box and masks made again.
#include <cstring>

#include "Code/Code_Error.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_Bitmap32.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Linux/LoadSave.h"
#include "Support/TBitmap.h"

namespace {

std::unique_ptr<CBitmap32> FrameFrom(const IBitmap* bitmap, bool transparent, bool smooth, bool keepAlpha) {
  return std::make_unique<CBitmap32>(bitmap, transparent, smooth, keepAlpha);
}

// The bytes of a file of the save area, else of the bundle; null when it is
// in neither.  Memory-manager block.
void* ReadGameFile(const char* name, int* size) {
  if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, size);
  if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, size);
  return nullptr;
}

}  // namespace

bool Image_FitsTexture(int width, int height) {
  if (width <= kMaxPixelTextureSide && height <= kMaxPixelTextureSide) return true;
  g_DebugConsole->Output("Image of %d x %d pixels refused: a texture holds at most %d x %d\n", width, height,
                         kMaxPixelTextureSide, kMaxPixelTextureSide);
  return false;
}

void* Image_ReadGameFile(const char* name, int* size) { return ReadGameFile(name, size); }

// Clear runs first, so a null bitmap leaves an empty sprite at the start values. The steps below
// are the frame set-up written out: textures come before the own page entries because each entry
// records its frame's texture id, and bboxMode 0 makes ComputeBoundingBox measure the frame.
void CSprite::CreateFromBitmap(const TBitmap* bitmap, bool precise_, bool transparent_, bool smooth_, bool preload_,
                               int32_t xorig, int32_t yorig, bool keepAlpha) {
  Clear();
  if (bitmap == nullptr) return;
  width = bitmap->GetWidth();
  height = bitmap->GetHeight();
  bboxMode = 0;
  precise = precise_;
  transparent = transparent_;
  smooth = smooth_;
  preload = preload_;
  xorigin = xorig;
  yorigin = yorig;
  frameCount = 1;
  bitmaps.push_back(FrameFrom(bitmap, transparent_, smooth_, keepAlpha));
  g_DebugConsole->Output("Init Texture\n");
  FreeTexture();
  InitTexture();
  g_DebugConsole->Output("Init local TPE\n");
  RebuildLocalTPE();
  g_DebugConsole->Output("Compute Bounding Box\n");
  ComputeBoundingBox();
  g_DebugConsole->Output("Create Mask\n");
  UpdateMask();
}

// The first frame sets the sprite's size (frameCount is 0 then); every later frame is resized to
// it. A null bitmap changes nothing.
void CSprite::AddFrameFromBitmap(const TBitmap* bitmap, bool transparent_, bool smooth_, bool keepAlpha) {
  if (bitmap == nullptr) return;
  // Earlier frames drawn from borrowed page entries have no bitmaps to make
  // textures from: they are read back first, and nothing is added when that
  // fails.
  if (frameCount > 0 && !OwnsPixels() && !CreateLocalBitmaps()) return;
  if (frameCount == 0) {
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
  }
  std::unique_ptr<CBitmap32> frame = FrameFrom(bitmap, transparent_, smooth_, keepAlpha);
  frame->Resize(width, height);
  // Own entries are freed and borrowed ones forgotten, so OwnsPixels is true and FrameSetup makes
  // textures and fresh own entries for every frame.
  DropPageEntries();
  // Trims or pads the bitmap list to frameCount, so the new frame lands at index frameCount.
  bitmaps.resize(size_t(frameCount));
  bitmaps.push_back(std::move(frame));
  frameCount++;
  FrameSetup();
}

// The image is made before Clear, which does not touch the loader. Only the frames, size and two
// flags are set here; the caller runs FrameSetup (LoadFromMemory does).
void CSprite::LoadStrip(const IBitmapLoader* loader, bool transparent_, bool smooth_, int32_t frames,
                        bool keepAlpha) {
  g_DebugConsole->Output("calling pLoader->Create\n");
  std::unique_ptr<TBitmap> image(loader != nullptr ? loader->CreateBitmap(0) : nullptr);
  g_DebugConsole->Output("calling Clear()\n");
  Clear();
  transparent = transparent_;
  smooth = smooth_;
  if (frames < 1) frames = 1;
  // A strip of more frames than the image has columns would make frames no
  // pixel wide: no such sprite is made.
  if (image == nullptr || frames > image->GetWidth()) {
    g_DebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
    return;
  }
  g_DebugConsole->Output("About to get widths and heights\n");
  // Equal-width frames side by side; the remainder of the integer division is dropped. Example:
  // 100 columns in 3 frames gives width 33, frames at x 0, 33 and 66, and column 99 unused.
  width = image->GetWidth() / frames;
  height = image->GetHeight();
  g_DebugConsole->Output("TBitmap has w=%d, h=%d\n", image->GetWidth(), image->GetHeight());
  // With keepAlpha the whole image is converted with transparent and smooth off and alpha kept;
  // otherwise the flags apply and alpha is not kept.
  const std::unique_ptr<CBitmap32> whole =
      keepAlpha ? FrameFrom(image.get(), false, false, true) : FrameFrom(image.get(), transparent_, smooth_, false);
  for (int32_t i = 0; i < frames; i++)
    bitmaps.push_back(std::make_unique<CBitmap32>(whole.get(), i * width, 0, width, height));
  frameCount = frames;
}

// One frame per image the loader gives. Null images are skipped, so frameCount can be below
// GetCount. The first kept image sets the size. With no loader or no images the sprite stays
// cleared. The caller runs FrameSetup.
void CSprite::LoadFromLoader(const IBitmapLoader* loader, bool transparent_, bool smooth_) {
  Clear();
  transparent = transparent_;
  smooth = smooth_;
  const int32_t count = loader != nullptr ? loader->GetCount() : 0;
  for (int32_t i = 0; i < count; i++) {
    std::unique_ptr<TBitmap> image(loader->CreateBitmap(i));
    if (image == nullptr) continue;
    std::unique_ptr<CBitmap32> frame = FrameFrom(image.get(), transparent_, smooth_, false);
    if (bitmaps.empty()) {
      width = frame->GetWidth();
      height = frame->GetHeight();
    }
    frame->Resize(width, height);  // every frame has the size of the first
    bitmaps.push_back(std::move(frame));
  }
  frameCount = int32_t(bitmaps.size());
}

bool CSprite::LoadFromMemory(const void* data, int32_t size, int32_t frames, bool precise_, bool transparent_,
                             bool smooth_, int32_t xorig, int32_t yorig, bool keepAlpha) {
  int w = 0, h = 0;
  unsigned char* pixels = PNG_LoadImage(data, size, &w, &h, false);
  if (pixels == nullptr) return false;
  // The frames become textures: an image whose frames a texture cannot hold
  // is refused before any is made.
  if (!Image_FitsTexture(w / (frames < 1 ? 1 : frames), h)) {
    // The decoded pixels are released by PNG_FreeImage on each path after a successful decode.
    PNG_FreeImage();
    return false;
  }
  {
    BitmapLoader loader(reinterpret_cast<const uint32_t*>(pixels), w, h);
    // A loader holding several images gives one frame per image, and frames is then not used; a
    // single image is cut into a strip.
    if (loader.GetCount() > 1) {
      LoadFromLoader(&loader, transparent_, smooth_);
    } else {
      LoadStrip(&loader, transparent_, smooth_, frames, keepAlpha);
    }
  }
  // Set after the loaders because both begin with Clear, which resets these fields.
  precise = precise_;
  bboxMode = 0;
  preload = true;
  xorigin = xorig;
  yorigin = yorig;
  FrameSetup();
  PNG_FreeImage();
  return true;
}

// The buffer is freed whether or not decoding succeeds; preload is always set by LoadFromMemory.
bool CSprite::LoadFromFile(const char* name, int32_t frames, bool precise_, bool transparent_, bool smooth_,
                           bool /*preload: loaded sprites always preload*/, int32_t xorig, int32_t yorig,
                           bool keepAlpha) {
  int size = 0;
  void* data = ReadGameFile(name, &size);
  if (data == nullptr) return false;
  const bool ok = LoadFromMemory(data, size, frames, precise_, transparent_, smooth_, xorig, yorig, keepAlpha);
  MemoryManager::Free(data);
  return ok;
}

void CSprite::Assign(const CSprite* other) {
  // Checked before Clear, which would otherwise empty the source. A null source leaves this sprite
  // cleared.
  if (other == this) return;
  Clear();
  if (other == nullptr) return;
  width = other->width;
  height = other->height;
  bboxLeft = other->bboxLeft;
  bboxTop = other->bboxTop;
  bboxRight = other->bboxRight;
  bboxBottom = other->bboxBottom;
  transparent = other->transparent;
  smooth = other->smooth;
  preload = other->preload;
  bboxMode = other->bboxMode;
  precise = other->precise;
  xorigin = other->xorigin;
  yorigin = other->yorigin;
  frameCount = other->frameCount;
  radius = other->radius;
  // The same borrowed entry pointers are shared, and ownPageEntries stays false after Clear, so
  // dropping them later only forgets them. Own entries are not shared: InitLocalTPE makes new ones
  // for the copied bitmaps.
  if (!other->OwnsPixels()) pageEntries = other->pageEntries;  // borrowed from the same page table
  for (const auto& b : other->bitmaps) bitmaps.push_back(b != nullptr ? std::make_unique<CBitmap32>(*b) : nullptr);
  // Makes textures only when the copy owns its pixels. The bounding box is copied, not measured;
  // UpdateMask builds masks only for a sprite that owns pixels.
  InitTexture();
  if (other->OwnsPixels()) InitLocalTPE();
  UpdateMask();
}

// Reads every frame's pixels back from its page entry's texture. New frames are gathered locally
// and moved in only at the end, so a frame with no entry, texture object or read-back returns
// false and leaves the bitmaps as they were. The page entries are kept.
bool CSprite::CreateLocalBitmaps() {
  std::vector<std::unique_ptr<CBitmap32>> frames;
  for (int32_t f = 0; f < frameCount; f++) {
    const TPageEntry* e = size_t(f) < pageEntries.size() ? pageEntries[size_t(f)] : nullptr;
    GLTexture* texture = e != nullptr ? GR_Texture_Get_Object(e->texture) : nullptr;
    uint32_t* rows = texture != nullptr ? Graphics::GetTextureImage(texture, e->x, e->y, e->width, e->height) : nullptr;
    if (rows == nullptr) return false;
    // The stored image goes back to its place in the untrimmed frame.
    TBitmap image;
    image.SetPixelFormat(BITMAP_32BIT);
    image.SetWidth(e->originalWidth);
    image.SetHeight(e->originalHeight);
    uint8_t* pixels = nullptr;
    int stride = 0;
    // When Lock gives no pointer, the frame is added without the copied pixels.
    if (image.Lock(0, &pixels, &stride) != nullptr) {
      for (int32_t y = 0; y < e->height; y++) {
        const int32_t ty = e->yOffset + y;
        if (ty < 0 || ty >= e->originalHeight) continue;
        const int32_t x0 = std::max<int32_t>(0, e->xOffset), x1 = std::min<int32_t>(e->originalWidth, e->xOffset + e->width);
        if (x1 <= x0) continue;
        // Offsets are computed in 64 bits so large frames do not overflow the int products.
        memcpy(pixels + int64_t(ty) * stride + int64_t(x0) * 4, rows + size_t(y) * size_t(e->width) + (x0 - e->xOffset),
               size_t(x1 - x0) * 4);
      }
    }
    MemoryManager::Free(rows);
    // keepAlpha is true, so the read-back alpha stays as stored.
    frames.push_back(FrameFrom(&image, false, false, true));
  }
  bitmaps = std::move(frames);
  return true;
}

void CSprite::Merge(const CSprite* other) {
  if (other == nullptr) return;
  // An empty destination takes the source's size, so the added frames are resized to it.
  if (frameCount == 0) {
    width = other->width;
    height = other->height;
  }
  bool refused = false;
  if (bitmaps.empty()) {
    Error_ReportRunTime("sprite_merge() requires the destination sprite to have been duplicated", false);
    refused = true;
  }
  if (other->bitmaps.empty()) {
    Error_ReportRunTime("sprite_merge() requires the source sprite to have been duplicated", false);
    refused = true;
  }
  // Both errors are reported before returning, and nothing is merged.
  if (refused) return;
  // Copied first: the other sprite may be this one.
  std::vector<std::unique_ptr<CBitmap32>> added;
  for (int32_t f = 0; f < other->frameCount; f++) {
    const CBitmap32* b = size_t(f) < other->bitmaps.size() ? other->bitmaps[size_t(f)].get() : nullptr;
    // A source frame without a bitmap becomes a new frame of the destination's size.
    auto copy = b != nullptr ? std::make_unique<CBitmap32>(*b) : std::make_unique<CBitmap32>(width, height, 0u);
    copy->Resize(width, height);
    added.push_back(std::move(copy));
  }
  bitmaps.resize(size_t(frameCount));
  for (auto& b : added) bitmaps.push_back(std::move(b));
  frameCount += int32_t(added.size());
  FrameSetup();
}

void CSprite::SetAlphaFromSprite(const CSprite* other) {
  // Both sprites must own their pixels, and the source needs frames.
  if (other == nullptr || other->frameCount <= 0 || !OwnsPixels() || !other->OwnsPixels()) return;
  for (int32_t f = 0; f < frameCount && size_t(f) < bitmaps.size(); f++) {
    // Source frames wrap. Example: 5 frames taking alpha from 2 use sources 0, 1, 0, 1, 0.
    const size_t source = size_t(f % other->frameCount);
    if (bitmaps[size_t(f)] != nullptr && source < other->bitmaps.size() && other->bitmaps[source] != nullptr)
      bitmaps[size_t(f)]->SetAlphaFrom(other->bitmaps[source].get());
  }
  // Only the textures and own entries are rebuilt; the bounding box and masks stay as they were.
  FreeTexture();
  InitTexture();
  RebuildLocalTPE();
}
