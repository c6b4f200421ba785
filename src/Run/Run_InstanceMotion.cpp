// Instance motion: direction/speed and hspeed/vspeed describe one vector;
// every setter updates one pair and recomputes the other.  Friction and
// gravity as the motion phase applies them, and the path position setters.
#include <cmath>

#include "Object/Object_Instance.h"
#include "Platform/Numbers.h"

using namespace Num;

namespace {

constexpr double kPi = 3.1415927f;

// Values within 0.0001 of an integer become that integer (a tiny negative
// residue becomes 0, not -0).
double Snap(double v) {
  const double r = std::nearbyint(v);
  return std::fabs(v - r) < 0.0001 ? r + 0.0 : v;
}

// Reduces an angle into 0 <= d < 360.  Ordinary values step by 360 as the
// setter always did; huge values are reduced with fmod, and infinities and
// NaN give 0, so no value can make the reduction loop forever.
double WrapDegrees(double d) {
  if (!std::isfinite(d)) return 0.0;
  if (std::fabs(d) > 36000.0) d = std::fmod(d, 360.0);
  while (d < 0.0) d = static_cast<float>(d + 360.0);
  while (d > 360.0) d = static_cast<float>(d - 360.0);
  d = std::fmod(d, 360.0);
  return d == 0.0 ? 0.0 : d;
}

}  // namespace

void CInstance::UpdateDirectionSpeed() {
  const double h = i_hspeed, v = i_vspeed;
  double direction;
  if (h != 0.0) {
    const double d = std::atan2(v, h) * 180.0 / kPi;
    direction = d <= 0.0 ? -d : 360.0 - d;
  } else {
    direction = v > 0.0 ? 270.0 : v < 0.0 ? 90.0 : 0.0;
  }
  direction = std::fmod(Snap(direction), 360.0);
  i_direction = static_cast<float>(direction);
  i_speed = static_cast<float>(Snap(std::sqrt(h * h + v * v)));
  i_bboxdirty = 1;
}

void CInstance::UpdateHVSpeed() {
  const double a = static_cast<double>(i_direction) * kPi / 180.0;
  i_hspeed = static_cast<float>(Snap(i_speed * std::cos(a)));
  i_vspeed = static_cast<float>(Snap(-i_speed * std::sin(a)));
  i_bboxdirty = 1;
}

void CInstance::SetDirection(float d) {
  i_direction = static_cast<float>(WrapDegrees(d));
  UpdateHVSpeed();
}

void CInstance::SetSpeed(float v) {
  if (v == i_speed) return;
  i_speed = v;
  UpdateHVSpeed();
}

void CInstance::SetHSpeed(float v) {
  if (v == i_hspeed) return;
  i_hspeed = v;
  UpdateDirectionSpeed();
}

void CInstance::SetVSpeed(float v) {
  if (v == i_vspeed) return;
  i_vspeed = v;
  UpdateDirectionSpeed();
}

void CInstance::AddMotion(float direction, float speed) {
  const double a = static_cast<double>(direction) * kPi / 180.0;
  i_hspeed = static_cast<float>(i_hspeed + speed * std::cos(a));
  i_vspeed = static_cast<float>(i_vspeed - speed * std::sin(a));
  UpdateDirectionSpeed();
}

void CInstance::ApplyFrictionGravity() {
  if (i_friction != 0.0f && i_speed != 0.0f) {
    float speed = i_speed;
    if (speed > 0.0f) {
      speed -= i_friction;
      if (speed < 0.0f) speed = 0.0f;
    } else {
      speed += i_friction;
      if (speed > 0.0f) speed = 0.0f;
    }
    if (speed != i_speed) {
      i_speed = speed;
      UpdateHVSpeed();
    }
  }
  if (i_gravity != 0.0f) {
    const double a = static_cast<double>(i_gravitydir) * kPi / 180.0;
    i_hspeed = static_cast<float>(i_hspeed + i_gravity * std::cos(a));
    i_vspeed = static_cast<float>(i_vspeed - i_gravity * std::sin(a));
    UpdateDirectionSpeed();
  }
}

void CInstance::SetPathPosition(float v) { i_pathposition = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void CInstance::SetPathPositionPrevious(float v) {
  i_pathpositionprevious = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

void CInstance::SetPathSpeed(float v) { i_pathspeed = v; }
