// A path's control points, its built polyline and the queries on it.
#include "Path/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Graphics/Graphics_Services.h"
#include "Platform/Numbers.h"
#include "Support/Runner_GameImage.h"

namespace {

constexpr float kPi = 3.1415927f;
// The deepest smoothing SetPrecision allows.  A record may hold a larger
// precision; smoothing stops at this depth all the same, so that no record
// can ask for an unbounded number of curve points.
constexpr int32_t kMaxSmoothDepth = 8;

const PathPoint kNoPoint = {0.0f, 0.0f, 1.0f};

PathCurvePoint Mid(const PathCurvePoint& a, const PathCurvePoint& b) {
  return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f, 0.0f};
}

PathCurvePoint FromControl(const PathPoint& p) { return {p.x, p.y, p.speed, 0.0f}; }

float Distance2(const PathCurvePoint& a, const PathCurvePoint& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

void CPath::Clear() {
  m_Points.clear();
  m_Points.shrink_to_fit();
  m_Curve.clear();
  m_Curve.shrink_to_fit();
}

void CPath::Assign(const CPath& other) {
  m_Kind = other.m_Kind;
  m_Closed = other.m_Closed;
  m_Precision = other.m_Precision;
  m_Points = other.m_Points;
  Rebuild();
}

// Record layout: a 20-byte header whose 32-bit ints at offsets 4, 8, 12 and 16 give kind, closed,
// precision and count, followed by count points of 12 bytes each holding x, y and speed as raw
// float bits. When the header or the point array does not fit, it returns false before any member
// is changed.
bool CPath::LoadFromChunk(uint32_t record, const GameImage& image) {
  int32_t kind = 0, closed = 0, precision = 0, count = 0;
  if (!image.Has(record, 20) || !image.ReadI32(record + 4, &kind) || !image.ReadI32(record + 8, &closed) ||
      !image.ReadI32(record + 12, &precision) || !image.ReadI32(record + 16, &count))
    return false;
  // The array size is computed in 64 bits and capped at UINT32_MAX so that 12 * count cannot wrap
  // to a small size; for example, count 400000000 needs 4800000000 bytes and is checked as
  // 4294967295.
  if (count < 0 || !image.Has(record + 20, static_cast<uint32_t>(std::min<uint64_t>(
                                                   uint64_t{12} * static_cast<uint32_t>(count), UINT32_MAX))))
    return false;
  // Any kind other than 1 is stored as 0 (straight). Precision is kept as read, unlike in
  // SetPrecision; BuildSmooth applies the depth cap instead.
  m_Kind = kind == 1 ? 1 : 0;
  m_Closed = closed != 0;
  m_Precision = precision;
  m_Points.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    uint32_t words[3];
    for (int k = 0; k < 3; ++k) image.ReadU32(record + 20 + static_cast<uint32_t>(i) * 12 + k * 4, &words[k]);
    PathPoint& p = m_Points[static_cast<size_t>(i)];
    // memcpy reinterprets each stored word's bits as a float without breaking aliasing rules.
    std::memcpy(&p.x, &words[0], sizeof(float));
    std::memcpy(&p.y, &words[1], sizeof(float));
    std::memcpy(&p.speed, &words[2], sizeof(float));
  }
  Rebuild();
  return true;
}

void CPath::SetKind(int32_t kind) {
  m_Kind = kind == 1 ? 1 : 0;
  Rebuild();
}

void CPath::SetClosed(bool closed) {
  m_Closed = closed;
  Rebuild();
}

void CPath::SetPrecision(int32_t precision) {
  // Precision is limited to the range 0 to 8, so a negative value means no smoothing points.
  m_Precision = std::clamp(precision, 0, kMaxSmoothDepth);
  Rebuild();
}

// --- Control points -------------------------------------------------------------

int32_t CPath::AddPoint(float x, float y, float speed) {
  // Inserting at the current count appends the point; the returned index is where the new point
  // now sits.
  const int32_t index = GetNumber();
  InsertPoint(index, x, y, speed);
  return index;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
  // An index equal to the count is allowed and appends. Any index outside 0 to count is ignored,
  // and no rebuild happens.
  if (index < 0 || index > GetNumber()) return;
  m_Points.insert(m_Points.begin() + index, PathPoint{x, y, speed});
  Rebuild();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
  if (index < 0 || index >= GetNumber()) return;
  m_Points[static_cast<size_t>(index)] = PathPoint{x, y, speed};
  Rebuild();
}

void CPath::DeletePoint(int32_t index) {
  if (index < 0 || index >= GetNumber()) return;
  m_Points.erase(m_Points.begin() + index);
  Rebuild();
}

// Forces a straight, open path and keeps the current precision; the vector is moved in, not
// copied.
void CPath::SetStraightOpen(std::vector<PathPoint> points) {
  m_Kind = 0;
  m_Closed = false;
  m_Points = std::move(points);
  Rebuild();
}

const PathPoint* CPath::GetPoint(int32_t index) const {
  // Out-of-range indices get a shared fallback point at the origin with speed 1, never a null
  // pointer.
  if (index < 0 || index >= GetNumber()) return &kNoPoint;
  return &m_Points[static_cast<size_t>(index)];
}

// --- Building the polyline ------------------------------------------------------

void CPath::Rebuild() {
  // Every mutator ends here, so m_Curve and m_Length always match the current points and settings.
  // The curve must be built before ComputeLength because the length is summed over m_Curve.
  if (m_Kind == 1) {
    BuildSmooth();
  } else {
    BuildStraight();
  }
  ComputeLength();
}

void CPath::AddCurvePoint(float x, float y, float speed) { m_Curve.push_back(PathCurvePoint{x, y, speed, 0.0f}); }

void CPath::BuildStraight() {
  m_Curve.clear();
  if (m_Points.empty()) return;
  for (const PathPoint& p : m_Points) AddCurvePoint(p.x, p.y, p.speed);
  // A closed path repeats its first point so that the last segment returns to the start; three
  // points give four curve points.
  if (m_Closed) AddCurvePoint(m_Points[0].x, m_Points[0].y, m_Points[0].speed);
}

// Each segment runs from the midpoint of points i and i+1 to the midpoint of points i+1 and i+2,
// with i+1 as the control. Open paths use n-2 segments between the first and last control points;
// closed paths wrap indices modulo n and use n segments. With one or two open points no segment
// runs, and the curve holds just the two endpoints.
void CPath::BuildSmooth() {
  m_Curve.clear();
  const int32_t n = GetNumber();
  if (n == 0) return;
  // Caps precision that was loaded unclamped from a record.
  const int32_t depth = std::min(m_Precision, kMaxSmoothDepth);
  int32_t segments;
  if (m_Closed) {
    segments = n;
  } else {
    AddCurvePoint(m_Points[0].x, m_Points[0].y, m_Points[0].speed);
    segments = n - 2;
  }
  for (int32_t i = 0; i < segments; ++i) {
    const PathCurvePoint a = FromControl(m_Points[static_cast<size_t>(i % n)]);
    const PathCurvePoint c = FromControl(m_Points[static_cast<size_t>((i + 1) % n)]);
    const PathCurvePoint b = FromControl(m_Points[static_cast<size_t>((i + 2) % n)]);
    // Only points inside a segment are emitted. The segment's end midpoints are not emitted, so
    // with depth 1 each segment contributes a single point.
    Subdivide(Mid(a, c), c, Mid(c, b), depth);
  }
  if (m_Closed) {
    // Without any segment point (precision 0) there is no first point to
    // repeat: the curve stays empty.
    if (!m_Curve.empty()) m_Curve.push_back(m_Curve[0]);
  } else {
    AddCurvePoint(m_Points[static_cast<size_t>(n - 1)].x, m_Points[static_cast<size_t>(n - 1)].y,
                  m_Points[static_cast<size_t>(n - 1)].speed);
  }
}

// Emits the points of the quadratic curve from s to e with control c,
// halving it up to `depth` times: each step emits the midpoint, the first
// half (recursively, while it is longer than 4 pixels) before it, and goes
// on with the second half while that is.
void CPath::Subdivide(PathCurvePoint s, PathCurvePoint c, PathCurvePoint e, int32_t depth) {
  for (int32_t j = 0; j < depth; ++j) {
    // m is the quadratic curve's point at its parameter midpoint. The second half continues from
    // m, with the control point halfway between c and e.
    const PathCurvePoint m = {(s.x + 2.0f * c.x + e.x) / 4.0f, (s.y + 2.0f * c.y + e.y) / 4.0f,
                              (s.speed + 2.0f * c.speed + e.speed) / 4.0f, 0.0f};
    // The recursion gets only the depth left at this step, so every point stays within the overall
    // depth budget. With depth 0 the loop never runs and nothing is emitted.
    if (Distance2(c, s) > 16.0f) Subdivide(s, Mid(s, c), m, depth - j - 1);
    m_Curve.push_back(m);
    if (Distance2(c, e) <= 16.0f) return;
    s = m;
    c = Mid(c, e);
  }
}

// Each curve point's distance is the arc length from the first point. For example, (0,0), (3,4),
// (3,10) give 0, 5 and 11, and m_Length becomes 11.
void CPath::ComputeLength() {
  m_Length = 0.0f;
  if (m_Curve.empty()) return;
  m_Curve[0].distance = 0.0f;
  for (size_t i = 1; i < m_Curve.size(); ++i) {
    const float dx = m_Curve[i].x - m_Curve[i - 1].x, dy = m_Curve[i].y - m_Curve[i - 1].y;
    m_Curve[i].distance = m_Curve[i - 1].distance + std::sqrt(dx * dx + dy * dy);
  }
  m_Length = m_Curve.back().distance;
}

// --- Queries ---------------------------------------------------------------------

void CPath::GetPointAtFraction(float fraction, float* x, float* y, float* speed) const {
  const int32_t count = CurveCount();
  auto give = [&](const PathCurvePoint& p) {
    *x = p.x;
    *y = p.y;
    *speed = p.speed;
  };
  // An empty curve reports the origin with speed 100.
  if (count == 0) {
    *x = *y = 0.0f;
    *speed = 100.0f;
    return;
  }
  // Fractions are clamped at both ends. A single-point curve always answers with that point.
  if (fraction <= 0.0f || count == 1) return give(m_Curve[0]);
  if (fraction >= 1.0f) return give(m_Curve[static_cast<size_t>(count - 1)]);
  const float t = fraction * m_Length;
  // The last point at or before t among 0 .. count - 2; point 0 below the
  // second point's distance or with fewer than three points.
  int32_t k = 0;
  if (count >= 3 && !(t < m_Curve[1].distance)) {
    // Non-finite coordinates can leave the distances unsorted, which breaks binary search. In that
    // case a linear scan finds the last qualifying point instead.
    if (std::isfinite(m_Length)) {
      // Distances never decrease along a curve of finite length.
      const auto last = m_Curve.begin() + (count - 1);
      // The search excludes the last point, so k+1 is always a valid index. For distances 0, 5, 11
      // and t=7, upper_bound stops at index 2, so k=1 and u=(7-5)/(11-5).
      const auto after = std::upper_bound(m_Curve.begin(), last, t, [](float v, const PathCurvePoint& p) {
        return v < p.distance;
      });
      k = std::max<int32_t>(0, static_cast<int32_t>(after - m_Curve.begin()) - 1);
    } else {
      for (int32_t i = 0; i <= count - 2; ++i)
        if (m_Curve[static_cast<size_t>(i)].distance <= t) k = i;
    }
  }
  const PathCurvePoint& a = m_Curve[static_cast<size_t>(k)];
  const PathCurvePoint& b = m_Curve[static_cast<size_t>(k + 1)];
  // Coincident neighbours would make the division zero by zero, so the first of them is returned.
  if (a.distance == b.distance) return give(a);
  const float u = (t - a.distance) / (b.distance - a.distance);
  *x = a.x + (b.x - a.x) * u;
  *y = a.y + (b.y - a.y) * u;
  *speed = a.speed + (b.speed - a.speed) * u;
}

void CPath::GetPositionAt(float fraction, float* x, float* y, float* speed) const {
  if (m_Curve.empty()) {
    *x = *y = 0.0f;
    *speed = 100.0f;
    return;
  }
  // A zero length means all curve points coincide, so the first point is returned without a
  // search.
  if (m_Curve.size() == 1 || m_Length == 0.0f) {
    *x = m_Curve[0].x;
    *y = m_Curve[0].y;
    *speed = m_Curve[0].speed;
    return;
  }
  GetPointAtFraction(fraction, x, y, speed);
}

// Each of these three getters runs a full lookup.
float CPath::GetX(float fraction) const {
  float x, y, s;
  GetPositionAt(fraction, &x, &y, &s);
  return x;
}

float CPath::GetY(float fraction) const {
  float x, y, s;
  GetPositionAt(fraction, &x, &y, &s);
  return y;
}

float CPath::GetSpeed(float fraction) const {
  float x, y, s;
  GetPositionAt(fraction, &x, &y, &s);
  return s;
}

// --- Transforms ------------------------------------------------------------------

void CPath::GetCentre(float* x, float* y) const {
  // The centre is that of the bounding box of the control points, not of the built curve. An empty
  // path gives the origin.
  if (m_Points.empty()) {
    *x = *y = 0.0f;
    return;
  }
  float minx = 1.0e8f, miny = 1.0e8f, maxx = -1.0e8f, maxy = -1.0e8f;
  for (const PathPoint& p : m_Points) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  *x = (minx + maxx) / 2.0f;
  *y = (miny + maxy) / 2.0f;
}

void CPath::Shift(float dx, float dy) {
  for (PathPoint& p : m_Points) {
    p.x += dx;
    p.y += dy;
  }
  Rebuild();
}

// The rotation is about the bounding-box centre. For 90 degrees, a point one unit right of the
// centre moves to one unit lower in y.
void CPath::Rotate(float degrees) {
  float cx, cy;
  GetCentre(&cx, &cy);
  const float a = degrees * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  for (PathPoint& p : m_Points) {
    const float x = p.x - cx, y = p.y - cy;
    p.x = c * x + s * y + cx;
    p.y = c * y - s * x + cy;
  }
  Rebuild();
}

// Scaling is about the centre; a negative factor also mirrors along that axis.
void CPath::Rescale(float xscale, float yscale) {
  float cx, cy;
  GetCentre(&cx, &cy);
  for (PathPoint& p : m_Points) {
    p.x = xscale * (p.x - cx) + cx;
    p.y = yscale * (p.y - cy) + cy;
  }
  Rebuild();
}

void CPath::Mirror() {
  float cx, cy;
  GetCentre(&cx, &cy);
  // Reflects across the vertical line through the centre. The bounding box keeps its centre, so
  // mirroring twice restores the points up to rounding.
  for (PathPoint& p : m_Points) p.x = 2.0f * cx - p.x;
  Rebuild();
}

void CPath::Flip() {
  float cx, cy;
  GetCentre(&cx, &cy);
  for (PathPoint& p : m_Points) p.y = 2.0f * cy - p.y;
  Rebuild();
}

void CPath::Reverse() {
  // With fewer than two points the order cannot change, so no rebuild is done.
  if (m_Points.size() < 2) return;
  std::reverse(m_Points.begin(), m_Points.end());
  Rebuild();
}

void CPath::Append(const CPath* other) {
  if (other == nullptr || other->m_Points.empty()) return;
  const std::vector<PathPoint> copy = other->m_Points;  // other may be this path
  // Appended points take this path's kind, closedness and precision.
  m_Points.insert(m_Points.end(), copy.begin(), copy.end());
  Rebuild();
}

// With absolute set, the path is drawn at its own coordinates shifted by (x, y); otherwise it is
// translated so that its start point lands on (x, y).
void CPath::Draw(float x, float y, bool absolute) const {
  float x0, y0, s;
  GetPositionAt(0.0f, &x0, &y0, &s);
  const float ox = absolute ? x : x - x0;
  const float oy = absolute ? y : y - y0;
  // One vertex is drawn about every 4 units of length, including both ends. For example, length
  // 100 gives 25 segments and 26 vertices, and a length whose quarter rounds to zero draws
  // nothing.
  const int32_t n = Num::RoundToInt32(m_Length / 4.0f);
  if (n <= 0) return;
  GR_Draw_Primitive_Begin(3, -1);
  for (int32_t i = 0; i <= n; ++i) {
    float px, py;
    GetPositionAt(static_cast<float>(i) / static_cast<float>(n), &px, &py, &s);
    GR_Draw_Vertex(px + ox, py + oy);
  }
  GR_Draw_Primitive_End();
}
