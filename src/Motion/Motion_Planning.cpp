// Linear and potential-field motion planning: single steps of an instance
// towards a goal, and the paths that record simulated steps.
#include <cmath>

#include "Motion/Motion_Main.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"
#include "Run/Run_CollisionCommands.h"

namespace {

constexpr float kPi = 3.1415927f;

// Defaults for the potential-field step; Motion_PotentialSettings replaces them and keeps each
// number at 1 or more.
float g_PotentialMaxRot = 30.0f;
float g_PotentialRotStep = 10.0f;
float g_PotentialAhead = 3.0f;
bool g_PotentialOnSpot = true;

// Reduces an angle into 0 <= a < 360 (not a number stays so).
double Reduce(double a) {
  // fmod keeps the sign of a, so a negative remainder is lifted by 360: -30 becomes 330, and 720
  // becomes 0.
  a = std::fmod(a, 360.0);
  return a < 0.0 ? a + 360.0 : a;
}

// What a path form remembers of the instance and puts back.
struct Saved {
  // Saves the position and direction at construction; Restore puts them back through the setters.
  explicit Saved(CInstance* instance)
      : instance(instance), x(instance->i_x), y(instance->i_y), direction(instance->i_direction) {}
  void Restore() const {
    instance->SetPosition(x, y);
    instance->SetDirection(direction);
  }
  CInstance* instance;
  float x, y, direction;
};

// The points a path form records, with the length of the straight open
// path through them, summed as the path itself sums it.
struct Route {
  std::vector<PathPoint> points;
  float length = 0.0f;
  void Add(float x, float y) {
    if (!points.empty()) {
      const float dx = x - points.back().x, dy = y - points.back().y;
      // The length is summed in float between consecutive points, as the path sums it.
      length += std::sqrt(dx * dx + dy * dy);
    }
    points.push_back(PathPoint{x, y, 100.0f});
  }
};

// One step of `distance` in direction `dir`, when both the look-ahead point
// and the step's point are free.
bool TryDirection(CInstance* instance, int32_t obj, bool checkall, float dir, float distance) {
  // Degrees become radians, and y is subtracted because room y grows downward. With dir 90,
  // distance 4 and ahead 3, the look-ahead point is 12 pixels above and the step lands 4 above.
  const float a = dir * kPi / 180.0f;
  const float r = distance * g_PotentialAhead;
  if (!Motion_IsFree(instance, instance->i_x + r * std::cos(a), instance->i_y - r * std::sin(a), obj, checkall))
    return false;
  const double ad = static_cast<double>(a);
  const float x = static_cast<float>(instance->i_x + static_cast<double>(distance) * std::cos(ad));
  const float y = static_cast<float>(instance->i_y - static_cast<double>(distance) * std::sin(ad));
  // The instance moves and turns only when both points are free.
  if (!Motion_IsFree(instance, x, y, obj, checkall)) return false;
  instance->SetDirection(dir);
  instance->SetPosition(x, y);
  return true;
}

bool TryDirectionAhead(float dir, CInstance* instance, float distance, int32_t obj, bool checkall) {
  // A heading more than maxrot degrees from the current direction is refused, so a step turns by
  // at most maxrot.
  if (Motion_AngleDifference(dir, instance->i_direction) > g_PotentialMaxRot) return false;
  return TryDirection(instance, obj, checkall, dir, distance);
}

}  // namespace

bool Motion_IsFree(CInstance* instance, float x, float y, int32_t obj, bool checkall) {
  if (obj != -3) return !Command_PlaceMeeting(instance, obj, x, y);
  return checkall ? Command_PlaceEmpty(instance, x, y) : Command_PlaceFree(instance, x, y);
}

float Motion_PointDirection(float x1, float y1, float x2, float y2) {
  // A vertical line is handled alone; the same point answers 0.
  if (x2 == x1) return y2 > y1 ? 270.0f : y2 < y1 ? 90.0f : 0.0f;
  const float d = std::atan2(y2 - y1, x2 - x1) * 180.0f / kPi;
  // The angle is negated because room y points down. (0,0) to (1,-1) gives atan2 -45, hence 45;
  // (0,0) to (1,1) gives 45, hence 315.
  return d <= 0.0f ? -d : 360.0f - d;
}

float Motion_AngleDifference(float a, float b) {
  // Both angles are reduced, then the shorter way round is taken: 350 and 10 differ by 340, hence
  // 20.
  double d = std::fabs(Reduce(a) - Reduce(b));
  if (d > 180.0) d = 360.0 - d;
  return static_cast<float>(d);
}

// --- Linear ----------------------------------------------------------------------

bool Motion_LinearStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t obj, bool checkall) {
  const float x = instance->i_x, y = instance->i_y;
  if (x == xgoal && y == ygoal) return true;
  const float dx = xgoal - x, dy = ygoal - y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // A step that covers the whole distance lands exactly on the goal, with no rounding.
  const bool reaches = stepsize >= distance;
  const float tx = reaches ? xgoal : x + dx * stepsize / distance;
  const float ty = reaches ? ygoal : y + dy * stepsize / distance;
  // When the target is not free, the instance does not move, but the answer is still whether the
  // step would have reached the goal.
  if (!Motion_IsFree(instance, tx, ty, obj, checkall)) return reaches;
  instance->SetDirection(Motion_PointDirection(x, y, tx, ty));
  instance->SetPosition(tx, ty);
  return reaches;
}

bool Motion_LinearPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepsize, int32_t obj,
                       bool checkall) {
  // Written as !(stepsize > 0) so that NaN is refused too.
  if (path == nullptr || !(stepsize > 0.0f)) return false;
  const Saved saved(instance);
  Route route;
  route.Add(instance->i_x, instance->i_y);
  for (int32_t steps = 0;; ++steps) {
    const float x = instance->i_x, y = instance->i_y;
    if (Motion_LinearStep(instance, xgoal, ygoal, stepsize, obj, checkall)) break;
    // No movement means every later step would be the same, so the route ends. The partial route
    // is still written, with false.
    if ((instance->i_x == x && instance->i_y == y) || steps >= kMaxPlanningSteps) {
      saved.Restore();
      path->SetStraightOpen(std::move(route.points));
      return false;
    }
    route.Add(instance->i_x, instance->i_y);
  }
  // The goal is appended after the last recorded position.
  route.Add(xgoal, ygoal);
  saved.Restore();
  path->SetStraightOpen(std::move(route.points));
  return true;
}

// --- Potential field ---------------------------------------------------------------

void Motion_PotentialSettings(float maxrot, float rotstep, float ahead, bool onspot) {
  g_PotentialMaxRot = maxrot >= 1.0f ? maxrot : 1.0f;
  g_PotentialRotStep = rotstep >= 1.0f ? rotstep : 1.0f;
  g_PotentialAhead = ahead >= 1.0f ? ahead : 1.0f;
  g_PotentialOnSpot = onspot;
}

bool Motion_PotentialStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t obj, bool checkall) {
  const float x = instance->i_x, y = instance->i_y;
  if (x == xgoal && y == ygoal) return true;
  const float dx = xgoal - x, dy = ygoal - y;
  // Within one step, the instance jumps to the goal when it is free; the answer is true either
  // way.
  if (std::sqrt(dx * dx + dy * dy) <= stepsize) {
    if (Motion_IsFree(instance, xgoal, ygoal, obj, checkall)) {
      instance->SetDirection(Motion_PointDirection(x, y, xgoal, ygoal));
      instance->SetPosition(xgoal, ygoal);
    }
    return true;
  }
  const float goal = Motion_PointDirection(x, y, xgoal, ygoal);
  // Headings alternate right and left of the goal at growing offsets: goal, goal, goal - 10, goal
  // + 10 and so on at rotstep 10. The first one within maxrot whose points are free is taken.
  for (float k = 0.0f; k < 180.0f; k += g_PotentialRotStep) {
    if (TryDirectionAhead(goal - k, instance, stepsize, obj, checkall)) return false;
    if (TryDirectionAhead(goal + k, instance, stepsize, obj, checkall)) return false;
  }
  // Turning on the spot brings new headings within maxrot for the next step.
  if (g_PotentialOnSpot) instance->SetDirection(instance->i_direction + g_PotentialMaxRot);
  return false;
}

bool Motion_PotentialPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepsize, float factor,
                          int32_t obj, bool checkall) {
  // A factor below 1 or NaN is refused, since no route is shorter than the straight line.
  if (path == nullptr || !(factor >= 1.0f) || !(stepsize > 0.0f)) return false;
  const float dx = xgoal - instance->i_x, dy = ygoal - instance->i_y;
  const float straight = std::sqrt(dx * dx + dy * dy);
  const Saved saved(instance);
  Route route;
  route.Add(instance->i_x, instance->i_y);
  // An instance that cannot move turns on the spot (or not at all); once
  // every heading has been tried without a step it never will move, and
  // the search gives up as if the route had grown too long.
  const int32_t stillLimit =
      g_PotentialOnSpot ? static_cast<int32_t>(std::ceil(360.0f / g_PotentialMaxRot)) + 1 : 1;
  // Counts consecutive steps without movement. With maxrot 30, the limit is 12 + 1 = 13, enough
  // turns to cover the full circle.
  int32_t still = 0;
  for (int32_t steps = 1;; ++steps) {
    const float x = instance->i_x, y = instance->i_y;
    if (Motion_PotentialStep(instance, xgoal, ygoal, stepsize, obj, checkall)) {
      route.Add(xgoal, ygoal);
      saved.Restore();
      path->SetStraightOpen(std::move(route.points));
      return true;
    }
    // A position is added even when the instance did not move, so a turn on the spot records a
    // repeated point.
    route.Add(instance->i_x, instance->i_y);
    still = instance->i_x == x && instance->i_y == y ? still + 1 : 0;
    // The negated comparison also ends the search when the length or the straight distance is NaN.
    if (!(route.length <= factor * straight) || still >= stillLimit || steps >= kMaxPlanningSteps) break;
  }
  saved.Restore();
  // A failed search still writes its partial route before answering false.
  path->SetStraightOpen(std::move(route.points));
  return false;
}
