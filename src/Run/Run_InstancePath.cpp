// An instance on a path: starting it, and the step along it that the motion
// phase takes once per step (and the collision phase again after putting
// colliding instances back).  The path's point at fraction 0 is placed at
// the instance's path origin, turned by the path orientation and scaled by
// the path scale.
#include <cmath>

#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"

namespace {

constexpr double kPi = 3.1415927f;

// The path an instance can follow: one that exists and has a length.
CPath* FollowablePath(int32_t index) {
  CPath* path = Path_Get(index);
  return path != nullptr && path->GetLength() > 0.0f ? path : nullptr;
}

}  // namespace

void CInstance::StartPath(int32_t path, float speed, float scale, float orientation, bool relative,
                          int32_t endAction) {
  i_pathindex = path;
  if (path < 0) return;
  CPath* p = FollowablePath(path);
  if (p == nullptr) {
    i_pathindex = -1;
    return;
  }
  i_pathspeed = speed;
  i_pathscale = scale;
  i_pathposition = i_pathpositionprevious = speed >= 0.0f ? 0.0f : 1.0f;
  if (scale < 0.0f) {
    i_pathindex = -1;
    return;
  }
  i_pathorientation = orientation;
  i_pathend = endAction;
  if (relative) {
    i_pathxstart = i_x;
    i_pathystart = i_y;
    return;
  }
  float x, y, s;
  p->GetPositionAt(i_pathposition, &x, &y, &s);
  SetPosition(x, y);
  i_pathxstart = x;
  i_pathystart = y;
}

bool CInstance::StepPath() {
  CPath* path = FollowablePath(i_pathindex);
  if (path == nullptr) return false;
  const double a = static_cast<double>(i_pathorientation) * kPi / 180.0;
  const float c = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
  const float length = path->GetLength();
  float px, py, speed;
  path->GetPositionAt(i_pathposition, &px, &py, &speed);
  i_pathposition += (speed / (i_pathscale * 100.0f)) * i_pathspeed / length;

  bool ended = false;
  if (i_pathposition >= 1.0f || i_pathposition <= 0.0f) {
    ended = i_pathspeed != 0.0f;
    const bool forwards = i_pathposition >= 0.0f;
    switch (i_pathend) {
      case 1:  // restart
        i_pathposition += forwards ? -1.0f : 1.0f;
        break;
      case 2: {  // continue: the origin moves on by the path's own offset
        const float dx = path->GetX(1.0f) - path->GetX(0.0f), dy = path->GetY(1.0f) - path->GetY(0.0f);
        const float ox = (dx * c + dy * sn) * i_pathscale, oy = (dy * c - dx * sn) * i_pathscale;
        if (forwards) {
          i_pathxstart += ox;
          i_pathystart += oy;
          i_pathposition -= 1.0f;
        } else {
          i_pathxstart -= ox;
          i_pathystart -= oy;
          i_pathposition += 1.0f;
        }
        break;
      }
      case 3:  // reverse
        if (forwards) {
          i_pathposition = 2.0f - i_pathposition;
          i_pathspeed = -std::fabs(i_pathspeed);
        } else {
          i_pathposition = -i_pathposition;
          i_pathspeed = std::fabs(i_pathspeed);
        }
        break;
      default:  // stop, and any other value
        if (i_pathend == 0 && i_pathspeed == 0.0f) break;
        i_pathposition = 1.0f;
        i_pathindex = -1;
        break;
    }
  }

  path->GetPositionAt(i_pathposition, &px, &py, &speed);
  const float dx = px - path->GetX(0.0f), dy = py - path->GetY(0.0f);
  const float nx = (dx * c + dy * sn) * i_pathscale + i_pathxstart;
  const float ny = (dy * c - dx * sn) * i_pathscale + i_pathystart;
  // Direction shows this step's travel; the speeds are cleared so that the
  // motion phase adds nothing more.
  if (nx - i_x != i_hspeed) {
    i_hspeed = nx - i_x;
    UpdateDirectionSpeed();
  }
  if (ny - i_y != i_vspeed) {
    i_vspeed = ny - i_y;
    UpdateDirectionSpeed();
  }
  if (i_speed != 0.0f) {
    i_speed = 0.0f;
    UpdateHVSpeed();
  }
  SetPosition(nx, ny);
  return ended;
}
