// Precise collision: questions about a placed sprite answered pixel by pixel
// against the frame's collision mask.
//
// A room pixel (px, py) maps to the frame pixel (u, v) of a sprite with
// origin (ox, oy) drawn at (x, y) scaled and then turned counter-clockwise:
//   u' = ox + (C (px - x) - S (py - y)) / xscale
//   v' = oy + (S (px - x) + C (py - y)) / yscale
// with C and S the cosine and sine of the angle, all in single precision.
// The sprite-against-sprite test truncates u' and v' toward zero, the other
// tests take their floor.  A pixel outside the frame is never solid.  A
// scale of 0 has no inverse: such a placement is solid nowhere.
#include <algorithm>
#include <cmath>

#include "Sprite/Sprite_Class.h"

namespace {

constexpr float kNoTurn = 0.0001f;  // below this an angle does not turn the point and rectangle tests

enum class Rounding { Floor, Trunc };

// One placement of one frame, ready to answer whether room pixels are solid.
class FrameMap {
 public:
  // turn: the angle turns the mapping (else C = 1, S = 0); plain: the
  // caller's condition for the plain shift.
  FrameMap(const CSprite& s, int32_t frame, int32_t x, int32_t y, float xscale, float yscale, float angle, bool turn,
           bool plain)
      : m_W(s.width), m_H(s.height), m_XOrigin(s.xorigin), m_YOrigin(s.yorigin), m_OX(float(s.xorigin)),
        m_OY(float(s.yorigin)), m_X(x), m_Y(y),
        m_XScale(xscale), m_YScale(yscale), m_Plain(plain) {
    if (s.masksBuilt && !s.masks.empty()) {
      const CollisionMask& mask = s.masks[size_t(CSprite::Wrap(frame, int32_t(s.masks.size())))];
      // A mask always holds width x height bytes; one that does not is read
      // as empty rather than past its end.
      m_Mask = mask.bytes.size() >= size_t(std::max(m_W, 0)) * size_t(std::max(m_H, 0)) ? mask.bytes.data() : nullptr;
      m_Empty = m_Mask == nullptr;
    }
    m_Nowhere = !(xscale != 0.0f) || !(yscale != 0.0f) || m_W <= 0 || m_H <= 0;
    if (turn) {
      const float a = angle * 3.1415927f / 180.0f;
      m_C = std::cos(a);
      m_S = std::sin(a);
    }
  }

  bool Nowhere() const { return m_Nowhere; }
  bool Plain() const { return m_Plain; }

  // The plain shift (scales 1, no turn): integer arithmetic only.
  bool SolidShifted(int32_t px, int32_t py) const {
    const int64_t u = int64_t(px) - m_X + m_XOrigin, v = int64_t(py) - m_Y + m_YOrigin;
    return u >= 0 && u < m_W && v >= 0 && v < m_H && Solid(int32_t(u), int32_t(v));
  }

  // The full mapping of an offset from the placement point.
  bool SolidAt(float dx, float dy, Rounding rounding) const {
    if (m_Nowhere) return false;
    const float u = m_OX + (m_C * dx - m_S * dy) / m_XScale;
    const float v = m_OY + (m_S * dx + m_C * dy) / m_YScale;
    // floor(u) lies in [0, w) exactly when u does; trunc(u) when u lies in
    // (-1, w).  NaN lies in neither.
    const float low = rounding == Rounding::Floor ? 0.0f : -1.0f;
    const bool inside = rounding == Rounding::Floor ? (u >= low && v >= low) : (u > low && v > low);
    if (!inside || !(u < float(m_W)) || !(v < float(m_H))) return false;
    return Solid(int32_t(u), int32_t(v));
  }

  bool SolidPixel(int32_t px, int32_t py, Rounding rounding) const {
    if (m_Plain) return !m_Nowhere && SolidShifted(px, py);
    return SolidAt(float(int64_t(px) - m_X), float(int64_t(py) - m_Y), rounding);
  }

 private:
  // Inside the frame: the mask byte, or solid everywhere without masks.
  bool Solid(int32_t u, int32_t v) const {
    if (m_Empty) return false;
    return m_Mask == nullptr || m_Mask[size_t(v) * size_t(m_W) + size_t(u)] != 0;
  }

  int32_t m_W, m_H;
  int32_t m_XOrigin, m_YOrigin;
  float m_OX, m_OY;
  int32_t m_X, m_Y;
  float m_XScale, m_YScale;
  bool m_Plain;
  float m_C = 1.0f, m_S = 0.0f;
  const uint8_t* m_Mask = nullptr;  // null: no masks, every in-frame pixel solid
  bool m_Empty = false;
  bool m_Nowhere = false;
};

// The mapping of the point, rectangle, ellipse and line tests.  Only the
// point test leaves out a turn below the threshold; the others take the
// plain shift under it when both scales are 1.
FrameMap Mapping(const CSprite& s, int32_t frame, int32_t x, int32_t y, float xscale, float yscale, float angle,
                 bool pointTest) {
  const bool small = std::fabs(angle) < kNoTurn;
  return FrameMap(s, frame, x, y, xscale, yscale, angle, !(pointTest && small),
                  xscale == 1.0f && yscale == 1.0f && small);
}

// The common start of the point, rectangle, ellipse and line tests: true
// without masks, false without frames; otherwise the test goes on (-1).
int Start(const CSprite& s) {
  if (!s.masksBuilt) return 1;
  if (s.frameCount <= 0) return 0;
  return -1;
}

// The inclusive span both ranges cover; false when empty.
bool Overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1, int32_t* lo, int32_t* hi) {
  *lo = std::max(a0, b0);
  *hi = std::min(a1, b1);
  return *lo <= *hi;
}

// Any solid pixel in the inclusive rectangle, those outside the ellipse
// test (when given) skipped.
template <typename Skip>
bool AnySolid(const FrameMap& map, int32_t left, int32_t top, int32_t right, int32_t bottom, Skip skip) {
  for (int64_t py = top; py <= bottom; py++)
    for (int64_t px = left; px <= right; px++)
      if (!skip(int32_t(px), int32_t(py)) && map.SolidPixel(int32_t(px), int32_t(py), Rounding::Floor)) return true;
  return false;
}

// The rectangle and ellipse tests: any solid pixel where the rectangle and
// the instance box overlap, those the skip test names left out.
template <typename Skip>
bool AreaTest(const CSprite& s, int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale, float yscale,
              float angle, const int32_t* rect, Skip skip) {
  if (int r = Start(s); r >= 0) return r != 0;
  int32_t l, t, rr, b;
  if (!Overlap(rect[0], rect[2], box[0], box[2], &l, &rr) || !Overlap(rect[1], rect[3], box[1], box[3], &t, &b))
    return false;
  const FrameMap map = Mapping(s, frame, x, y, xscale, yscale, angle, false);
  return !map.Nowhere() && AnySolid(map, l, t, rr, b, skip);
}

}  // namespace

bool CSprite::CollisionPoint(int32_t frame, const int32_t* /*box*/, int32_t x, int32_t y, float xscale,
                             float yscale, float angle, int32_t px, int32_t py) const {
  if (int r = Start(*this); r >= 0) return r != 0;
  const FrameMap map = Mapping(*this, frame, x, y, xscale, yscale, angle, true);
  return map.SolidAt(float(int64_t(px) - x), float(int64_t(py) - y), Rounding::Floor);
}

bool CSprite::CollisionRectangle(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, const int32_t* rect) const {
  return AreaTest(*this, frame, box, x, y, xscale, yscale, angle, rect, [](int32_t, int32_t) { return false; });
}

bool CSprite::CollisionEllipse(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale,
                               float yscale, float angle, const int32_t* rect) const {
  const float cx = float((int64_t(rect[0]) + rect[2]) / 2), cy = float((int64_t(rect[1]) + rect[3]) / 2);
  const float rx = float((int64_t(rect[2]) - rect[0]) / 2), ry = float((int64_t(rect[3]) - rect[1]) / 2);
  return AreaTest(*this, frame, box, x, y, xscale, yscale, angle, rect, [&](int32_t px, int32_t py) {
    const float ex = (float(px) - cx) / rx, ey = (float(py) - cy) / ry;
    return ex * ex + ey * ey > 1.0f;  // 0 / 0 on a centre line compares false: not skipped
  });
}

bool CSprite::CollisionLine(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale, float yscale,
                            float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  if (int r = Start(*this); r >= 0) return r != 0;
  const FrameMap map = Mapping(*this, frame, x, y, xscale, yscale, angle, false);
  if (map.Nowhere()) return false;
  if (y1 == y2 || x1 == x2) {
    int32_t l, t, rr, b;
    if (!Overlap(std::min(x1, x2), std::max(x1, x2), box[0], box[2], &l, &rr) ||
        !Overlap(std::min(y1, y2), std::max(y1, y2), box[1], box[3], &t, &b))
      return false;
    return AnySolid(map, l, t, rr, b, [](int32_t, int32_t) { return false; });
  }
  // A sloped segment is sampled once per whole step along its longer axis;
  // the other coordinate keeps its fraction.
  const bool alongX = std::llabs(int64_t(x2) - x1) >= std::llabs(int64_t(y2) - y1);
  if (alongX ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int32_t lo, hi;
  if (alongX) {
    if (!Overlap(x1, x2, box[0], box[2], &lo, &hi)) return false;
    const float slope = float(int64_t(y2) - y1) / float(int64_t(x2) - x1);
    for (int64_t px = lo; px <= hi; px++) {
      const float sy = float(y1) + float(px - x1) * slope;
      if (map.SolidAt(float(px - x), sy - float(y), Rounding::Floor)) return true;
    }
  } else {
    if (!Overlap(y1, y2, box[1], box[3], &lo, &hi)) return false;
    const float slope = float(int64_t(x2) - x1) / float(int64_t(y2) - y1);
    for (int64_t py = lo; py <= hi; py++) {
      const float sx = float(x1) + float(py - y1) * slope;
      if (map.SolidAt(sx - float(x), float(py - y), Rounding::Floor)) return true;
    }
  }
  return false;
}

bool CSprite::CollisionSprite(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale, float yscale,
                              float angle, const CSprite* other, int32_t otherFrame, const int32_t* otherBox,
                              int32_t otherX, int32_t otherY, float otherXScale, float otherYScale,
                              float otherAngle) const {
  if (other == nullptr || frameCount <= 0 || other->frameCount <= 0) return false;
  int32_t l, t, r, b;
  if (!Overlap(box[0], box[2], otherBox[0], otherBox[2], &l, &r) ||
      !Overlap(box[1], box[3], otherBox[1], otherBox[3], &t, &b))
    return false;
  // Both angles exactly 0 skip the trigonometry (cos 0 = 1, sin 0 = 0, the
  // same results); the plain shift needs all four scales exactly 1 too.
  const FrameMap first(*this, frame, x, y, xscale, yscale, angle, angle != 0.0f,
                       xscale == 1.0f && yscale == 1.0f && angle == 0.0f);
  const FrameMap second(*other, otherFrame, otherX, otherY, otherXScale, otherYScale, otherAngle, otherAngle != 0.0f,
                        otherXScale == 1.0f && otherYScale == 1.0f && otherAngle == 0.0f);
  if (first.Nowhere() || second.Nowhere()) return false;
  for (int64_t px = l; px <= r; px++)
    for (int64_t py = t; py <= b; py++)
      if (first.SolidPixel(int32_t(px), int32_t(py), Rounding::Trunc) &&
          second.SolidPixel(int32_t(px), int32_t(py), Rounding::Trunc))
        return true;
  return false;
}
