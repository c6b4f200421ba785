// The program's built-in images: the particle shapes are drawn here, in the
// alpha of a white 64 x 64 image, and the font image is unpacked from the
// alpha plane that tools/fontimage/make_font_image made.
#include "Graphics/Graphics_EmbeddedImages.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Graphics/Graphics_BuiltInFont.h"
#include "Graphics_API/CommonOpenGL.h"

namespace {

#include "Graphics/Graphics_BuiltInFontAlpha.inc"

constexpr int kShapeSide = 64;
constexpr double kPi = 3.14159265358979323846;

const uint8_t* s_Table = nullptr;

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// An edge one pixel wide: 1 inside (d > 0), 0 outside, d in shape units
// (the image spans -1 .. 1).
double Edge(double d) { return Clamp01(d * kShapeSide / 2 + 0.5); }

// Smooth value noise over the plane, from a hash of the lattice points.
double Hash(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Noise(double x, double y, int seed) {
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Distance from (u, v) to the segment from the centre to radius `length`
// at angle a.
double RayDistance(double u, double v, double a, double from, double length) {
  const double dx = std::cos(a), dy = std::sin(a);
  const double t = std::clamp(u * dx + v * dy, from, length);
  return std::hypot(u - t * dx, v - t * dy);
}

// A five-pointed star, point up: inside when the point lies within the
// polygon of alternating outer and inner corners.
bool InStar(double u, double v) {
  constexpr double kSector = 2 * kPi / 10, kOuter = 0.95, kInner = 0.38;
  static const double ix = kInner * std::sin(kSector), iy = kInner * std::cos(kSector);
  const double r = std::hypot(u, v);
  if (r == 0) return true;
  double a = std::fmod(std::atan2(u, -v) + 2 * kPi, 2 * kSector);  // 0 at a point, clockwise
  // Folded into the half sector between an outer corner (angle 0, at
  // (0, outer)) and an inner one; inside when on the centre's side of the
  // edge between them.
  const double t = a <= kSector ? a : 2 * kSector - a;
  const double px = r * std::sin(t), py = r * std::cos(t);
  return ix * (py - kOuter) - (iy - kOuter) * px <= 0;
}

// The alpha (0 .. 1) of shape n at (u, v), the image spanning -1 .. 1.
double Shape(int n, double u, double v) {
  const double r = std::hypot(u, v);
  switch (n) {
    case 0:  // opaque
      return 1;
    case 1:  // pixel: a small dot in the middle
      return Edge(2.0 / kShapeSide - std::max(std::fabs(u), std::fabs(v)));
    case 2:  // disk
      return Edge(0.95 - r);
    case 3:  // square
      return Edge(0.9 - std::max(std::fabs(u), std::fabs(v)));
    case 4:  // line: a thin horizontal bar fading at its ends
      return Edge(0.08 - std::fabs(v)) * Clamp01((1 - std::fabs(u)) * 5);
    case 5:  // star
      return InStar(u, v) ? 1 : 0;
    case 6:  // circle: an outline
      return Edge(0.06 - std::fabs(r - 0.87));
    case 7:  // ring: a soft thick ring
      return std::exp(-std::pow((r - 0.65) / 0.18, 2));
    case 8:  // sphere: bright in the middle, fading to the edge
      return Clamp01(1 - r * r);
    case 9: {  // flare: a glowing core with a cross of rays
      double rays = std::max(Clamp01(1 - std::fabs(v) * 14) * Clamp01(1 - std::fabs(u)),
                             Clamp01(1 - std::fabs(u) * 14) * Clamp01(1 - std::fabs(v)));
      return Clamp01(std::exp(-r * 5) + rays * 0.8);
    }
    case 10: {  // spark: eight thin rays, the straight ones longer
      double a = 0;
      for (int k = 0; k < 8; k++) {
        const double length = k % 2 == 0 ? 0.95 : 0.6;
        const double d = RayDistance(u, v, k * kPi / 4, 0, length);
        a = std::max(a, Edge(0.03 - d) * Clamp01(1 - r / length));
      }
      return Clamp01(a + std::exp(-r * 12));
    }
    case 11: {  // explosion: a ragged blob, denser in the middle
      const double angle = std::atan2(v, u);
      const double edge = 0.82 + 0.3 * (Noise(std::cos(angle) * 2 + 5, std::sin(angle) * 2 + 5, 11) - 0.5);
      return Clamp01((edge - r) * 5) * (0.6 + 0.4 * Noise(u * 4 + 10, v * 4 + 10, 12));
    }
    case 12: {  // cloud: overlapping soft puffs
      static const double puffs[6][3] = {{-0.35, 0.1, 0.4},  {0.3, 0.15, 0.45}, {0, -0.2, 0.45},
                                         {-0.05, 0.35, 0.35}, {0.55, -0.1, 0.3}, {-0.6, -0.1, 0.3}};
      double a = 0;
      for (const auto& p : puffs) a += std::exp(-(std::pow(u - p[0], 2) + std::pow(v - p[1], 2)) / (p[2] * p[2]));
      return Clamp01(a * 0.6) * Edge(0.98 - r);
    }
    case 13:  // smoke: a soft, uneven haze
      return Clamp01((1 - r) * 1.5) * (0.35 + 0.45 * Noise(u * 3 + 20, v * 3 + 20, 13)) * Edge(0.98 - r);
    case 14: {  // snow: a flake of six arms with side branches
      double a = 0;
      for (int k = 0; k < 6; k++) {
        const double angle = k * kPi / 3 + kPi / 2;
        a = std::max(a, Edge(0.045 - RayDistance(u, v, angle, 0, 0.92)));
        for (int side : {-1, 1}) {
          // A branch from 0.5 along the arm, turned 45 degrees outwards.
          const double bx = 0.5 * std::cos(angle), by = 0.5 * std::sin(angle);
          a = std::max(a, Edge(0.04 - RayDistance(u - bx, v - by, angle + side * kPi / 4, 0, 0.3)));
        }
      }
      return a;
    }
    default:
      return 0;
  }
}

void PutInt(std::vector<uint8_t>& out, size_t at, int32_t v) { memcpy(out.data() + at, &v, 4); }

// A "RAW " image: the tag, width, height, pixel kind 0, then white pixels
// with the given alpha.
std::vector<uint8_t> RawImage(int width, int height, const std::vector<uint8_t>& alpha) {
  std::vector<uint8_t> out(16 + size_t(width) * height * 4);
  memcpy(out.data(), "RAW ", 4);
  PutInt(out, 4, width);
  PutInt(out, 8, height);
  PutInt(out, 12, 0);
  for (size_t i = 0; i < alpha.size(); i++) {
    const uint32_t pixel = 0x00FFFFFFu | uint32_t(alpha[i]) << 24;
    memcpy(out.data() + 16 + i * 4, &pixel, 4);
  }
  return out;
}

// Shape n sampled at each pixel's centre; the star, whose edge is hard,
// with 4 x 4 samples a pixel (the other shapes soften their own edges).
std::vector<uint8_t> ShapeAlpha(int n) {
  const int samples = n == 5 ? 4 : 1;
  std::vector<uint8_t> alpha(size_t(kShapeSide) * kShapeSide);
  for (int y = 0; y < kShapeSide; y++) {
    for (int x = 0; x < kShapeSide; x++) {
      double sum = 0;
      for (int sy = 0; sy < samples; sy++)
        for (int sx = 0; sx < samples; sx++)
          sum += Shape(n, (x + (sx + 0.5) / samples) * 2 / kShapeSide - 1,
                       (y + (sy + 0.5) / samples) * 2 / kShapeSide - 1);
      alpha[size_t(y) * kShapeSide + x] = uint8_t(std::lround(Clamp01(sum / (samples * samples)) * 255));
    }
  }
  return alpha;
}

std::vector<uint8_t> FontAlpha() {
  std::vector<uint8_t> alpha(size_t(kBuiltInFontImageWidth) * kBuiltInFontImageHeight);
  uLongf size = uLongf(alpha.size());
  if (uncompress(alpha.data(), &size, kBuiltInFontAlpha, sizeof kBuiltInFontAlpha) != Z_OK || size != alpha.size())
    std::fill(alpha.begin(), alpha.end(), 0);
  return alpha;
}

std::vector<uint8_t> BuildTable() {
  std::vector<std::vector<uint8_t>> images;
  for (int n = 0; n < kEmbeddedImageFont; n++) images.push_back(RawImage(kShapeSide, kShapeSide, ShapeAlpha(n)));
  images.push_back(RawImage(kBuiltInFontImageWidth, kBuiltInFontImageHeight, FontAlpha()));
  std::vector<uint8_t> table(4 + 8 * images.size());
  PutInt(table, 0, int32_t(images.size()));
  for (size_t i = 0; i < images.size(); i++) {
    PutInt(table, 4 + 8 * i, int32_t(images[i].size()));
    PutInt(table, 8 + 8 * i, int32_t(table.size()));
    table.insert(table.end(), images[i].begin(), images[i].end());
  }
  return table;
}

int32_t GetInt(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}

}  // namespace

const void* EmbeddedImage_BuiltInTable() {
  static const std::vector<uint8_t> table = BuildTable();
  return table.data();
}

void EmbeddedImage_SetTable(const void* table) { s_Table = static_cast<const uint8_t*>(table); }

GLTexture* EmbeddedImage_CreateTexture(int n) {
  if (s_Table != nullptr && n >= 0 && n < GetInt(s_Table)) {
    const uint8_t* entry = s_Table + 4 + 8 * n;
    return Graphics::CreateTextureFromImage(s_Table + GetInt(entry + 4), GetInt(entry), nullptr, 0, true);
  }
  return Graphics::CreateTextureFromImage(nullptr, 0, nullptr, 0, true);
}
