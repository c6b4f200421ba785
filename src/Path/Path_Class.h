// Paths: a list of control points (x, y, speed) followed point to point
// (straight) or smoothed into a curve, open or closed.  Every edit rebuilds
// the polyline of curve points with their distances from the start, and
// every query (position, speed and length at a fraction) reads it.  The
// table keeps the paths of the game data file and those made at run time by
// index, with their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GameImage;

// A control point; speed is a percentage of the follower's speed.
struct PathPoint {
  float x = 0.0f;
  float y = 0.0f;
  float speed = 0.0f;
};

// A point of the built polyline; distance is the length from its start.
struct PathCurvePoint {
  float x = 0.0f;
  float y = 0.0f;
  float speed = 0.0f;
  float distance = 0.0f;
};

class CPath {
 public:
  // Empties both point lists; kind, closedness, precision and the length
  // stay (the length until the next rebuild).
  void Clear();
  // Copies kind, closedness, precision and the control points.
  void Assign(const CPath& other);
  // Fills the path from its record at a file offset.  False when the record
  // or its points lie outside the file.
  bool LoadFromChunk(uint32_t record, const GameImage& image);

  void SetKind(int32_t kind);
  void SetClosed(bool closed);
  void SetPrecision(int32_t precision);
  int32_t GetKind() const { return m_Kind; }
  bool GetClosed() const { return m_Closed; }
  int32_t GetPrecision() const { return m_Precision; }
  int32_t GetNumber() const { return static_cast<int32_t>(m_Points.size()); }
  float GetLength() const { return m_Length; }

  int32_t AddPoint(float x, float y, float speed);
  void InsertPoint(int32_t index, float x, float y, float speed);
  void ChangePoint(int32_t index, float x, float y, float speed);
  void DeletePoint(int32_t index);
  // Makes the path straight and open with these control points (one
  // rebuild, where adding them one by one would rebuild after each).
  void SetStraightOpen(std::vector<PathPoint> points);
  // The control point, or a shared point (0, 0, speed 1) out of range.
  const PathPoint* GetPoint(int32_t index) const;

  // Position and speed at a fraction of the length: (0, 0, 100) for an
  // empty curve, the first curve point for one point or length 0.
  void GetPositionAt(float fraction, float* x, float* y, float* speed) const;
  float GetX(float fraction) const;
  float GetY(float fraction) const;
  float GetSpeed(float fraction) const;
  // The interpolated polyline point; needs at least one curve point.
  void GetPointAtFraction(float fraction, float* x, float* y, float* speed) const;

  // Transforms of the control points about the centre of their box.
  void GetCentre(float* x, float* y) const;
  void Shift(float dx, float dy);
  void Rotate(float degrees);
  void Rescale(float xscale, float yscale);
  void Mirror();
  void Flip();
  void Reverse();
  void Append(const CPath* other);

  // A line strip through points 4 pixels apart along the path, placed so
  // that its start is at (x, y), or at its own place when absolute.
  void Draw(float x, float y, bool absolute) const;

  void Rebuild();
  int32_t CurveCount() const { return static_cast<int32_t>(m_Curve.size()); }
  const PathCurvePoint& CurvePoint(int32_t index) const { return m_Curve[static_cast<size_t>(index)]; }

 private:
  void BuildStraight();
  void BuildSmooth();
  void Subdivide(PathCurvePoint s, PathCurvePoint c, PathCurvePoint e, int32_t depth);
  void ComputeLength();
  void AddCurvePoint(float x, float y, float speed);

  std::vector<PathPoint> m_Points;
  std::vector<PathCurvePoint> m_Curve;
  int32_t m_Kind = 0;  // 0 straight, 1 smooth
  bool m_Closed = true;
  int32_t m_Precision = 4;
  float m_Length = 0.0f;
};

// --- The path table -------------------------------------------------------------

void Path_Reset();
void Path_FreeAll();
bool Path_Load(uint32_t body, uint32_t size, const GameImage& image);
int32_t Path_Count();
bool Path_Exists(int32_t index);
CPath* Path_Get(int32_t index);
// The name, or "<undefined>" for an index without a path or a name.
const char* Path_GetName(int32_t index);
int32_t Path_Find(const char* name);
// A new empty path (straight, closed, precision 4) named "__newpath" and its
// index; the index.
int32_t Path_Add();
// Frees the path and its name; instances following it leave it, through
// g_PathLeaveAll, which the world installs when its code starts.
bool Path_Delete(int32_t index);
extern void (*g_PathLeaveAll)(int32_t index);
int32_t Path_Duplicate(int32_t index);
bool Path_Assign(int32_t target, int32_t source);
