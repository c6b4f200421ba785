// Fixture definitions and their process-wide list.  Ids are given out in
// order from 1 and never reused, so the list is a vector indexed by id - 1
// whose deleted entries stay empty.
#include <memory>
#include <vector>

#include "Code/Code_Error.h"
#include "Physics/Physics_Services.h"

namespace {

std::vector<std::unique_ptr<CPhysicsFixture>> g_Fixtures;
// Ids only go up, and each new fixture is pushed at the back, so fixture k sits at index k - 1.
int32_t g_LastFixtureId = 0;

}  // namespace

CPhysicsFixture::CPhysicsFixture(int32_t fixtureId) : id(fixtureId) {}

void CPhysicsFixture::SetCircleShape(float r) {
  shapeKind = eShapeCircle;
  radius = r;
  // Changing the shape discards any polygon points.
  pointCount = 0;
}

void CPhysicsFixture::SetBoxShape(float hw, float hh) {
  shapeKind = eShapeBox;
  halfWidth = hw;
  halfHeight = hh;
  pointCount = 0;
}

void CPhysicsFixture::SetPolygonShape() {
  shapeKind = eShapePolygon;
  pointCount = 0;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
  // Points go only to polygons, and at most kMaxPoints of them.
  if (shapeKind != eShapePolygon || pointCount >= kMaxPoints) return false;
  pointsX[pointCount] = x;
  pointsY[pointCount] = y;
  ++pointCount;
  // The point is kept even when the check fails; only the result reports the failure.
  return CheckPolygon();
}

bool CPhysicsFixture::CheckPolygon() {
  const int32_t n = pointCount;
  // With two points or fewer there is no edge to test against, so the shape passes.
  if (n <= 2) return true;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t next = i + 1 < n ? i + 1 : 0;
    const float ex = pointsX[next] - pointsX[i];
    const float ey = pointsY[next] - pointsY[i];
    for (int32_t j = 0; j < n; ++j) {
      if (j == i || j == next) continue;
      // Every other vertex must lie strictly left of each edge, with a positive cross product. For
      // (0,0), (1,0), (0,1), the first edge gives 1·1 − 0·0 = 1, which passes; a collinear vertex
      // fails.
      if (ex * (pointsY[j] - pointsY[i]) - ey * (pointsX[j] - pointsX[i]) <= 0.0f) {
        Error_ReportRunTimeF(false, "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                             id);
        return false;
      }
    }
  }
  return true;
}

CPhysicsFixture* Physics_CreateFixture() {
  ++g_LastFixtureId;
  g_Fixtures.push_back(std::make_unique<CPhysicsFixture>(g_LastFixtureId));
  return g_Fixtures.back().get();
}

CPhysicsFixture* Physics_FindFixture(int32_t id) {
  // Ids below 1, ids past the end and deleted ids all give null.
  if (id < 1 || static_cast<size_t>(id) > g_Fixtures.size()) return nullptr;
  return g_Fixtures[static_cast<size_t>(id) - 1].get();
}

bool Physics_DeleteFixture(int32_t id) {
  if (Physics_FindFixture(id) == nullptr) return false;
  // The slot stays in place, so the ids after it keep their indices.
  g_Fixtures[static_cast<size_t>(id) - 1].reset();
  return true;
}

void Physics_FreeFixtures() {
  g_Fixtures.clear();
  g_Fixtures.shrink_to_fit();
}
