// The texture-page packer: images are cut to their visible pixels, placed on
// pages by a skyline packer (tallest first, each with a one-pixel border
// copied from its own edge, so that filtering never reaches a neighbour),
// and every page is stored as a PNG image in TXTR with a TPAG record per
// image saying where it lies and where it belongs in its untrimmed image.
#include <algorithm>
#include <numeric>

#include "Brickpack.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Runner/Runner_FormWriter.h"

namespace {

constexpr int kBorder = 1;

// The bottom edge of the space used so far on a page, as runs of columns.
class Skyline {
 public:
  Skyline(int width, int height) : m_Width(width), m_Height(height) { m_Runs.push_back({0, 0, width}); }

  // Finds the lowest place for a w x h box; false when the page is full.
  bool Place(int w, int h, int* outX, int* outY) {
    int bestIndex = -1, bestX = 0, bestY = 0, bestTop = INT32_MAX;
    for (size_t i = 0; i < m_Runs.size(); i++) {
      int y = 0;
      if (!Fits(i, w, h, &y)) continue;
      if (y + h < bestTop || (y + h == bestTop && m_Runs[i].x < bestX)) {
        bestIndex = int(i);
        bestX = m_Runs[i].x;
        bestY = y;
        bestTop = y + h;
      }
    }
    if (bestIndex < 0) return false;
    Raise(size_t(bestIndex), w, bestY + h);
    *outX = bestX;
    *outY = bestY;
    return true;
  }

  // The size the used part needs, each side a power of two.
  void UsedSize(int* w, int* h) const {
    int right = 0, bottom = 0;
    for (const Run& r : m_Runs) {
      if (r.y > 0) right = std::max(right, r.x + r.width);
      bottom = std::max(bottom, r.y);
    }
    *w = PowerOfTwo(right, m_Width);
    *h = PowerOfTwo(bottom, m_Height);
  }

 private:
  struct Run {
    int x, y, width;
  };

  static int PowerOfTwo(int used, int limit) {
    int side = 1;
    while (side < used) side *= 2;
    return std::min(side, limit);
  }

  // Whether a box whose left edge is run i's fits; its bottom then rests on
  // the highest run it spans.
  bool Fits(size_t i, int w, int h, int* y) const {
    if (m_Runs[i].x + w > m_Width) return false;
    int top = 0, left = w;
    for (size_t k = i; left > 0; k++) {
      if (k == m_Runs.size()) return false;
      top = std::max(top, m_Runs[k].y);
      if (top + h > m_Height) return false;
      left -= m_Runs[k].width;
    }
    *y = top;
    return true;
  }

  // The runs under the box [x, x + w) rise to `top`.
  void Raise(size_t i, int w, int top) {
    const int x = m_Runs[i].x, end = x + w;
    std::vector<Run> runs(m_Runs.begin(), m_Runs.begin() + long(i));
    runs.push_back({x, top, w});
    for (size_t k = i; k < m_Runs.size(); k++) {
      const Run& r = m_Runs[k];
      if (r.x + r.width <= end) continue;
      if (r.x < end) runs.push_back({end, r.y, r.x + r.width - end});
      else runs.push_back(r);
    }
    // Neighbours at the same height become one run.
    m_Runs.clear();
    for (const Run& r : runs) {
      if (!m_Runs.empty() && m_Runs.back().y == r.y) m_Runs.back().width += r.width;
      else m_Runs.push_back(r);
    }
  }

  int m_Width, m_Height;
  std::vector<Run> m_Runs;
};

// The smallest rectangle holding every pixel whose alpha is not 0; false
// for an image without any.
bool VisibleBox(const PackImage& image, int* left, int* top, int* right, int* bottom) {
  *left = image.width;
  *top = image.height;
  *right = -1;
  *bottom = -1;
  for (int y = 0; y < image.height; y++) {
    for (int x = 0; x < image.width; x++) {
      if ((image.pixels[size_t(y) * size_t(image.width) + size_t(x)] >> 24) == 0) continue;
      *left = std::min(*left, x);
      *right = std::max(*right, x);
      *top = std::min(*top, y);
      *bottom = std::max(*bottom, y);
    }
  }
  return *right >= 0;
}

}  // namespace

int32_t TexturePages::Add(const PackImage& image, bool trim, bool ownPage) {
  Entry e;
  e.ownPage = ownPage;
  if (ownPage) trim = false;
  e.originalWidth = image.width;
  e.originalHeight = image.height;
  int left = 0, top = 0, right = image.width - 1, bottom = image.height - 1;
  if (trim && !VisibleBox(image, &left, &top, &right, &bottom)) {
    // Nothing visible: one transparent pixel stands for the image.
    left = top = right = bottom = 0;
    e.image.width = e.image.height = 1;
    e.image.pixels.assign(1, 0);
  } else if (image.width < 1 || image.height < 1) {
    e.image.width = e.image.height = 1;
    e.image.pixels.assign(1, 0);
  } else {
    e.image.width = right - left + 1;
    e.image.height = bottom - top + 1;
    e.image.pixels.resize(size_t(e.image.width) * size_t(e.image.height));
    for (int y = 0; y < e.image.height; y++)
      std::copy_n(image.pixels.begin() + long(size_t(top + y) * size_t(image.width) + size_t(left)), e.image.width,
                  e.image.pixels.begin() + long(size_t(y) * size_t(e.image.width)));
  }
  e.xOffset = left;
  e.yOffset = top;
  m_Entries.push_back(std::move(e));
  return Count() - 1;
}

void TexturePages::Offset(GameFileWriter& w, int32_t index) {
  Entry& e = m_Entries.at(size_t(index));
  if (e.label < 0) e.label = w.NewLabel();
  w.Offset(e.label);
}

bool TexturePages::Write(GameFileWriter& w, std::string* error) {
  if (m_Entries.empty()) return true;
  // Tallest first, then widest: the skyline stays flat.
  std::vector<size_t> order(m_Entries.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const PackImage &ia = m_Entries[a].image, &ib = m_Entries[b].image;
    return ia.height != ib.height ? ia.height > ib.height : ia.width > ib.width;
  });
  std::vector<Skyline> pages;
  std::vector<std::pair<int, int>> sizes;  // of pages that hold one large image each
  for (size_t index : order) {
    Entry& e = m_Entries[index];
    const int w = e.image.width + 2 * kBorder, h = e.image.height + 2 * kBorder;
    if (e.originalWidth > kMaxPNGSide || e.originalHeight > kMaxPNGSide)
      return Pack_Fail(error, "an image of " + std::to_string(e.originalWidth) + " x " +
                                  std::to_string(e.originalHeight) + " is larger than " +
                                  std::to_string(kMaxPNGSide) + " pixels on a side");
    if (e.ownPage) {
      // The page is the image: exactly its size, nothing else on it.
      pages.emplace_back(e.image.width, e.image.height);
      pages.back().Place(e.image.width, e.image.height, &e.x, &e.y);
      e.page = int32_t(pages.size() - 1);
      continue;
    }
    // An image larger than a page gets a page of its own size.
    const int pw = std::max(m_PageSize, std::min(w, kMaxPNGSide)), ph = std::max(m_PageSize, std::min(h, kMaxPNGSide));
    bool placed = false;
    for (size_t p = 0; p < pages.size() && !placed; p++) {
      if (pages[p].Place(w, h, &e.x, &e.y)) {
        e.page = int32_t(p);
        placed = true;
      }
    }
    if (!placed) {
      pages.emplace_back(pw, ph);
      if (!pages.back().Place(w, h, &e.x, &e.y)) {
        // Too large even with the border: the image fills its page.
        pages.back() = Skyline(e.image.width, e.image.height);
        pages.back().Place(e.image.width, e.image.height, &e.x, &e.y);
        e.x -= kBorder;
        e.y -= kBorder;
      }
      e.page = int32_t(pages.size() - 1);
    }
    e.x += kBorder;
    e.y += kBorder;
  }

  // The pages' pixels: every image with its border copied from its edge.
  std::vector<PackImage> images(pages.size());
  for (size_t p = 0; p < pages.size(); p++) {
    pages[p].UsedSize(&images[p].width, &images[p].height);
    images[p].pixels.assign(size_t(images[p].width) * size_t(images[p].height), 0);
  }
  for (const Entry& e : m_Entries) {
    PackImage& page = images[size_t(e.page)];
    for (int y = -kBorder; y < e.image.height + kBorder; y++) {
      for (int x = -kBorder; x < e.image.width + kBorder; x++) {
        const int px = e.x + x, py = e.y + y;
        if (px < 0 || py < 0 || px >= page.width || py >= page.height) continue;
        const int sx = std::clamp(x, 0, e.image.width - 1), sy = std::clamp(y, 0, e.image.height - 1);
        page.pixels[size_t(py) * size_t(page.width) + size_t(px)] =
            e.image.pixels[size_t(sy) * size_t(e.image.width) + size_t(sx)];
      }
    }
  }

  w.BeginChunk("TPAG");
  const std::vector<int> records = w.OffsetList(m_Entries.size());
  for (size_t i = 0; i < m_Entries.size(); i++) {
    Entry& e = m_Entries[i];
    w.Place(records[i]);
    if (e.label < 0) e.label = w.NewLabel();
    w.Place(e.label);
    for (int32_t field : {e.x, e.y, e.image.width, e.image.height, e.xOffset, e.yOffset, e.image.width,
                          e.image.height, e.originalWidth, e.originalHeight, e.page})
      w.I16(static_cast<int16_t>(field));
    w.Align4();
  }
  w.EndChunk();

  w.BeginChunk("TXTR");
  const std::vector<int> textures = w.OffsetList(images.size());
  std::vector<int> data;
  for (size_t p = 0; p < images.size(); p++) {
    w.Place(textures[p]);
    w.U32(0);  // flags
    data.push_back(w.NewLabel());
    w.Offset(data.back());
  }
  for (size_t p = 0; p < images.size(); p++) {
    std::vector<uint8_t> png;
    if (!PNG_Encode(images[p].pixels.data(), images[p].width, images[p].height, &png))
      return Pack_Fail(error, "texture page " + std::to_string(p) + " could not be written");
    w.Place(data[p]);
    w.Bytes(png.data(), png.size());
    w.Align4();
  }
  w.EndChunk();
  return true;
}
