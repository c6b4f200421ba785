/*
 * Keeps a CBitmap32's pixels in one block from the memory manager and carries out its constructors
 * and image operations. Every constructor starts empty and goes through Allocate. Allocate frees
 * any earlier block and sets the size and the existence flag only once the new block is in hand.
 * Free undoes all of it, and the destructor calls Free. The TBitmap constructor unpacks rows into
 * pixels and can then chain RemoveBackground and Smooth, which work only on the alpha byte. The
 * helpers in the unnamed namespace serve the gradient constructor and the alpha-based operations.
 */
#include "Graphics_API/Graphics_Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/MemoryManager.h"
#include "Support/TBitmap.h"

namespace {

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// One channel of a, b blended at t, rounded to nearest (ties to even).
uint32_t MixChannel(uint32_t a, uint32_t b, int shift, double t) {
  double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
  // Rounding example: channels 0 and 255 at t = 0.5 give 127.5, which rounds to the even 128.
  double v = std::nearbyint((1.0 - t) * ca + t * cb);
  // Whatever t is, the result stays inside one byte, so the shift never spills into the next
  // channel.
  v = std::clamp(v, 0.0, 255.0);
  return uint32_t(v) << shift;
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  // The inputs' alpha bytes are ignored, so every gradient pixel is opaque.
  return 0xFF000000u | MixChannel(a, b, 0, t) | MixChannel(a, b, 8, t) | MixChannel(a, b, 16, t);
}

// Whether pixel (x, y) lies in ellipse v of the nested-ellipse gradient.
bool InEllipse(int x, int y, int w, int h, int v) {
  // Ellipse v is inset v pixels from each edge. The box test also returns before the division
  // whenever w - 2v or h - 2v is zero or less, because no x or y can pass it then.
  if (y < v || y >= h - v || x < v || x >= w - v) return false;
  double ry = (h - 2.0 * v) / 2.0, rx = (w - 2.0 * v) / 2.0;
  // Example with w = h = 4 and v = 0: rx = ry = 2 and the centre is (2, 2). Pixel (0, 0) sums to 2
  // and lies outside. Pixel (1, 1) sums to 0.5 and lies inside.
  double dy = y - h / 2.0, dx = x - w / 2.0;
  return (dy * dy) / (ry * ry) + (dx * dx) / (rx * rx) <= 1.0;
}

}  // namespace

bool CBitmap32::Allocate(int width, int height) {
  Free();
  // The product is taken in 64 bits before the check. For example, 30000 x 30000 x 4 = 3.6e9
  // exceeds INT32_MAX and is refused instead of wrapping.
  int64_t bytes = int64_t(width) * int64_t(height) * 4;
  // Free has already run, so a refused size or a failed allocation leaves the bitmap empty.
  if (width < 1 || height < 1 || bytes > INT32_MAX) return false;
  m_Data.pixels = static_cast<uint32_t*>(MEM_ALLOC(static_cast<int>(bytes), true));
  if (m_Data.pixels == nullptr) return false;
  m_Data.byteSize = static_cast<int32_t>(bytes);
  m_Width = width;
  m_Height = height;
  m_Exists = true;
  return true;
}

void CBitmap32::Free() {
  if (m_Data.pixels != nullptr) MemoryManager::Free(m_Data.pixels);
  m_Data = PixelBuffer();
  m_Width = 0;
  m_Height = 0;
  m_Exists = false;
}

CBitmap32::~CBitmap32() { Free(); }

CBitmap32::CBitmap32(int width, int height, uint32_t colour) {
  if (!Allocate(std::max(width, 1), std::max(height, 1))) return;
  std::fill_n(m_Data.pixels, size_t(m_Width) * size_t(m_Height), Bitmap32_Opaque(colour));
}

CBitmap32::CBitmap32(const CBitmap32& other) {
  // Both bitmaps end up the same size, so the source's byteSize bytes fill the copy exactly.
  if (!other.m_Exists || !Allocate(other.m_Width, other.m_Height)) return;
  memcpy(m_Data.pixels, other.m_Data.pixels, size_t(m_Data.byteSize));
}

CBitmap32::CBitmap32(const CBitmap32* source, int x, int y, int width, int height) {
  if (source == nullptr || !source->m_Exists || x < 0 || y < 0 || width < 1 || height < 1) return;
  // The sums are taken in 64 bits. Example: a 10-wide source with x = 8 and width 3 gives 11 > 10,
  // which is refused.
  if (int64_t(x) + width > source->m_Width || int64_t(y) + height > source->m_Height) return;
  if (!Allocate(width, height)) return;
  // Copied row by row because a destination row is width pixels long while a source row is the
  // source's full width.
  for (int r = 0; r < height; r++)
    memcpy(m_Data.pixels + size_t(r) * width, source->m_Data.pixels + size_t(y + r) * source->m_Width + x,
           size_t(width) * 4);
}

CBitmap32::CBitmap32(const IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha) {
  if (bitmap == nullptr) return;
  // Only a TBitmap is read; any other IBitmap gives an empty bitmap.
  const auto* source = dynamic_cast<const TBitmap*>(bitmap);
  if (source == nullptr || source->Block() == nullptr) return;
  const int format = source->GetPixelFormat();
  // Accepted cases are a 32-bit source, or a 24-bit source when keepAlpha is false.
  if (format != BITMAP_32BIT && (keepAlpha || format != BITMAP_24BIT)) return;
  if (!Allocate(source->GetWidth(), source->GetHeight())) return;
  uint8_t* rows = const_cast<TBitmap*>(source)->Lock(0, nullptr, nullptr);
  const int stride = source->GetStride(), step = format == BITMAP_32BIT ? 4 : 3;
  for (int y = 0; y < m_Height; y++) {
    const uint8_t* in = rows + int64_t(y) * stride;
    uint32_t* out = m_Data.pixels + size_t(y) * m_Width;
    for (int x = 0; x < m_Width; x++, in += step) {
      uint32_t a = keepAlpha ? in[3] : 0xFF;
      // The first three source bytes land in bits 0-7, 8-15 and 16-23 in the same order.
      out[x] = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | a << 24;
    }
  }
  if (removeBackground) {
    RemoveBackground();
    if (smooth) Smooth();
  }
}

CBitmap32::CBitmap32(int width, int height, uint32_t a, uint32_t b, int kind) {
  const int w = std::max(width, 1), h = std::max(height, 1);
  if (!Allocate(w, h)) return;
  uint32_t* p = m_Data.pixels;
  // Gradient kinds 2 and 3 measure distance against half of the shorter side.
  const double half = std::min(w, h) / 2.0;
  auto at = [&](int x, int y) -> uint32_t& { return p[size_t(y) * w + x]; };
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
      for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
          double t = 0;
          // Example with w = 4: t runs 0, 0.25, 0.5 and 0.75, so the last column never reaches b.
          if (kind == 0) t = double(x) / w;
          if (kind == 1) t = double(y) / h;
          // Example with w = h = 5: half = 2.5, and the centre pixel is 2 from every border, so t
          // = 0.8.
          if (kind == 2) t = std::min({x, w - 1 - x, y, h - 1 - y}) / half;
          if (kind == 4) t = std::min(x, w - 1 - x) / (w / 2.0);
          if (kind == 5) t = std::min(y, h - 1 - y) / (h / 2.0);
          at(x, y) = Mix(a, b, t);
        }
      }
      break;
    case 3: {
      // Ellipse v lies inside ellipse v - 1, so the colour of a pixel is
      // that of the innermost ellipse holding it, found by bisection.
      const int last = int(std::ceil(half)) - 1;
      for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
          // Pixels outside the outermost ellipse, such as the corners, take colour a.
          if (last < 0 || !InEllipse(x, y, w, h, 0)) {
            at(x, y) = Mix(a, b, 0);
            continue;
          }
          int lo = 0, hi = last;
          while (lo < hi) {
            // mid rounds up so that lo = mid always moves. The search relies on each ellipse lying
            // inside the previous one.
            int mid = lo + (hi - lo + 1) / 2;
            if (InEllipse(x, y, w, h, mid)) lo = mid; else hi = mid - 1;
          }
          at(x, y) = Mix(a, b, lo / half);
        }
      }
      break;
    }
    default:
      std::fill_n(p, size_t(w) * h, 0xFF000000u);
      break;
  }
}

void CBitmap32::RemoveBackground() {
  if (!m_Exists || m_Width < 1 || m_Height < 1) return;
  const int w = m_Width, h = m_Height;
  uint32_t* p = m_Data.pixels;
  // The colour key is the bottom-left pixel without its alpha.
  const uint32_t key = p[size_t(h - 1) * w] & 0xFFFFFF;
  const size_t n = size_t(w) * h;
  for (size_t i = 0; i < n; i++)
    if ((p[i] & 0xFFFFFF) == key) p[i] = key;
  // A single forward sweep. A filled pixel keeps alpha 0, so it never feeds a later pixel.
  // Transparent pixels with no visible neighbour keep the key colour.
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint32_t& px = p[size_t(y) * w + x];
      if (Alpha(px) != 0) continue;
      const int nx[4] = {x - 1, x + 1, x, x};
      const int ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; k++) {
        if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h) continue;
        uint32_t other = p[size_t(ny[k]) * w + nx[k]];
        if (Alpha(other) != 0) {
          px = other & 0xFFFFFF;
          break;
        }
      }
    }
  }
}

void CBitmap32::Smooth() {
  if (!m_Exists) return;
  const int w = m_Width, h = m_Height;
  uint32_t* p = m_Data.pixels;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      // Each transparent pixel lowers its whole 3 x 3 block, so the losses add up. A 255 pixel
      // beside three transparent pixels ends at 159.
      if (Alpha(p[size_t(y) * w + x]) != 0) continue;
      for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, h - 1); yy++) {
        for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, w - 1); xx++) {
          uint32_t& q = p[size_t(yy) * w + xx];
          // The test stops the subtraction from borrowing out of the alpha byte.
          if (Alpha(q) >= 32) q -= 32u << 24;
        }
      }
    }
  }
}

void CBitmap32::SetAlphaFrom(const CBitmap32* other) {
  if (!m_Exists || other == nullptr || !other->m_Exists) return;
  const int w = std::min(m_Width, other->m_Width), h = std::min(m_Height, other->m_Height);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint32_t& px = m_Data.pixels[size_t(y) * m_Width + x];
      uint32_t o = other->m_Data.pixels[size_t(y) * other->m_Width + x];
      // Integer mean. For example, red 255, green 0 and blue 0 give 85.
      uint32_t mean = ((o & 0xFF) + ((o >> 8) & 0xFF) + ((o >> 16) & 0xFF)) / 3;
      uint32_t a = std::min(Alpha(px), mean);
      px = (px & 0xFFFFFF) | a << 24;
    }
  }
}

void CBitmap32::Resize(int width, int height) {
  if (!m_Exists || width < 1 || height < 1 || (width == m_Width && height == m_Height)) return;
  // The copy is needed because Allocate frees the current block. If the new allocation fails, the
  // bitmap ends empty.
  CBitmap32 old(*this);
  if (!old.m_Exists || !Allocate(width, height)) return;
  for (int y = 0; y < height; y++) {
    // Floor mapping: old height 4 to new height 2 reads source rows 0 and 2. Old height 3 to new
    // height 2 reads rows 0 and 1.
    const int sy = int(int64_t(y) * old.m_Height / height);
    for (int x = 0; x < width; x++) {
      const int sx = int(int64_t(x) * old.m_Width / width);
      m_Data.pixels[size_t(y) * width + x] = old.m_Data.pixels[size_t(sy) * old.m_Width + sx];
    }
  }
}

CBitmap32::Box CBitmap32::BoundingBox() const {
  if (!m_Exists) return {0, 0, 0, 0};
  // The box starts inverted, so the first visible pixel sets all four edges. With no visible pixel
  // it stays as it is.
  Box box = {m_Width - 1, m_Height - 1, 0, 0};
  for (int y = 0; y < m_Height; y++) {
    for (int x = 0; x < m_Width; x++) {
      if (Alpha(m_Data.pixels[size_t(y) * m_Width + x]) == 0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TBitmap* CBitmap32::ToTBitmap() const {
  if (!m_Exists) return nullptr;
  TBitmap* bitmap = TBitmap_FromPixels(m_Data.pixels, m_Width, m_Height);
  // A TBitmap without a pixel block is deleted, and null is returned.
  if (bitmap->Block() == nullptr) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}
