// The five collision tests of an instance: a point, a rectangle, an
// ellipse, a line segment and another instance.  Each compares the bounding
// box first and only then, when precision is asked for and the collision
// sprite is precise, hands the question to the sprite's masks.
#include "Run/Run_InstanceCollision.h"

#include <algorithm>
#include <utility>

#include "Object/Object_Instance.h"
#include "Platform/Numbers.h"
#include "Run/Run_InstanceWorld.h"

using namespace Num;

const SpriteCollisionSeam kSpriteCollisionDefault = {Sprite_CollisionPoint, Sprite_CollisionRectangle,
                                                     Sprite_CollisionEllipse, Sprite_CollisionLine,
                                                     Sprite_CollisionSprite};
SpriteCollisionSeam g_SpriteCollision = kSpriteCollisionDefault;

namespace {

// The collision sprite when it exists and has frames.
bool UsableSprite(const CInstance* instance, InstanceSpriteInfo* info) {
  return g_InstanceSpriteInfo(instance->CollisionSprite(), info) && info->frames > 0;
}

SpritePlacement PlacementOf(const CInstance* instance) {
  SpritePlacement at;
  at.frame = TruncToInt32(instance->i_imageindex);
  at.bbox = instance->i_bbox;
  at.x = RoundToInt32(instance->i_x);
  at.y = RoundToInt32(instance->i_y);
  at.xscale = instance->i_imagescalex;
  at.yscale = instance->i_imagescaley;
  at.angle = instance->i_imageangle;
  return at;
}

// The box is up to date and the instance still takes part.
bool Ready(CInstance* instance) {
  if (instance->i_bboxdirty) instance->ComputeBoundingBox();
  return !instance->i_marked;
}

// The box test of a rectangle: [left, right + 1) x [top, bottom + 1).
bool BoxMeetsRectangle(const int32_t* b, float x1, float y1, float x2, float y2) {
  return std::min(x1, x2) < static_cast<float>(b[BBOX_RIGHT]) + 1.0f &&
         std::max(x1, x2) >= static_cast<float>(b[BBOX_LEFT]) &&
         std::min(y1, y2) < static_cast<float>(b[BBOX_BOTTOM]) + 1.0f &&
         std::max(y1, y2) >= static_cast<float>(b[BBOX_TOP]);
}

}  // namespace

bool CInstance::CollisionPoint(float x, float y, bool precise) {
  if (!Ready(this)) return false;
  if (!(x >= i_bbox[BBOX_LEFT] && x < static_cast<float>(i_bbox[BBOX_RIGHT]) + 1.0f && y >= i_bbox[BBOX_TOP] &&
        y < static_cast<float>(i_bbox[BBOX_BOTTOM]) + 1.0f))
    return false;
  InstanceSpriteInfo info;
  if (!UsableSprite(this, &info)) return false;
  if (!precise || !info.precise) return true;
  return g_SpriteCollision.point(CollisionSprite(), PlacementOf(this), RoundToInt32(x), RoundToInt32(y));
}

bool CInstance::CollisionRectangle(float x1, float y1, float x2, float y2, bool precise) {
  if (!Ready(this)) return false;
  if (!BoxMeetsRectangle(i_bbox, x1, y1, x2, y2)) return false;
  if (!precise || !i_precise) return true;
  InstanceSpriteInfo info;
  if (!UsableSprite(this, &info)) return false;
  return g_SpriteCollision.rectangle(CollisionSprite(), PlacementOf(this), RoundToInt32(std::min(x1, x2)),
                                     RoundToInt32(std::min(y1, y2)), RoundToInt32(std::max(x1, x2)),
                                     RoundToInt32(std::max(y1, y2)));
}

bool CInstance::CollisionEllipse(float x1, float y1, float x2, float y2, bool precise) {
  if (!Ready(this)) return false;
  if (!BoxMeetsRectangle(i_bbox, x1, y1, x2, y2)) return false;
  if (RoundToInt32(x1) == RoundToInt32(x2) || RoundToInt32(y1) == RoundToInt32(y2))
    return CollisionRectangle(x1, y1, x2, y2, precise);
  const int32_t left = i_bbox[BBOX_LEFT], top = i_bbox[BBOX_TOP];
  const int32_t right = i_bbox[BBOX_RIGHT], bottom = i_bbox[BBOX_BOTTOM];
  const int32_t minx = RoundToInt32(std::min(x1, x2)), maxx = RoundToInt32(std::max(x1, x2));
  const int32_t miny = RoundToInt32(std::min(y1, y2)), maxy = RoundToInt32(std::max(y1, y2));
  const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
  // With the centre beside the box both ways, the box can only meet the
  // ellipse through a corner.
  if ((cx < left || cx > right) && (cy < top || cy > bottom)) {
    const double ex = Div32(Add32(minx, maxx), 2), ey = Div32(Add32(miny, maxy), 2);
    const double rx = Div32(Sub32(maxx, minx), 2), ry = Div32(Sub32(maxy, miny), 2);
    bool anyInside = false;
    for (const auto& corner : {std::pair{left, top}, std::pair{left, bottom}, std::pair{right, top},
                               std::pair{right, bottom}}) {
      const double dx = (corner.first - ex) / rx, dy = (corner.second - ey) / ry;
      if (!(dx * dx + dy * dy > 1.0)) anyInside = true;
    }
    if (!anyInside) return false;
  }
  if (!precise || !i_precise) return true;
  InstanceSpriteInfo info;
  if (!UsableSprite(this, &info)) return false;
  return g_SpriteCollision.ellipse(CollisionSprite(), PlacementOf(this), minx, miny, maxx, maxy);
}

bool CInstance::CollisionLine(float x1, float y1, float x2, float y2, bool precise) {
  if (!Ready(this)) return false;
  if (!BoxMeetsRectangle(i_bbox, x1, y1, x2, y2)) return false;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const float left = static_cast<float>(i_bbox[BBOX_LEFT]);
  const float right1 = static_cast<float>(i_bbox[BBOX_RIGHT]) + 1.0f;
  // Clip the segment to the box's columns (x1 < left implies x2 > x1, and
  // x2 > right + 1 implies x2 > the clipped x1: no division by zero).
  if (x1 < left) {
    y1 += (y2 - y1) * (left - x1) / (x2 - x1);
    x1 = left;
  }
  if (x2 > right1) {
    y2 += (y2 - y1) * (right1 - x2) / (x2 - x1);
    x2 = right1;
  }
  const float top = static_cast<float>(i_bbox[BBOX_TOP]);
  const float bottom1 = static_cast<float>(i_bbox[BBOX_BOTTOM]) + 1.0f;
  if ((y1 < top && y2 < top) || (y1 >= bottom1 && y2 >= bottom1)) return false;
  if (!precise || !i_precise) return true;
  InstanceSpriteInfo info;
  if (!UsableSprite(this, &info)) return false;
  return g_SpriteCollision.line(CollisionSprite(), PlacementOf(this), RoundToInt32(x1), RoundToInt32(y1),
                                RoundToInt32(x2), RoundToInt32(y2));
}

bool CInstance::CollidesWith(CInstance* other, bool precise) {
  if (other == this || other == nullptr || i_marked || other->i_marked) return false;
  Ready(this);
  Ready(other);
  const int32_t* a = i_bbox;
  const int32_t* b = other->i_bbox;
  if (a[BBOX_RIGHT] < b[BBOX_LEFT] || b[BBOX_RIGHT] < a[BBOX_LEFT] || a[BBOX_BOTTOM] < b[BBOX_TOP] ||
      b[BBOX_BOTTOM] < a[BBOX_TOP])
    return false;
  InstanceSpriteInfo mine, theirs;
  if (!UsableSprite(this, &mine) || !UsableSprite(other, &theirs)) return false;
  if (!precise || !(mine.precise || theirs.precise)) return true;
  return g_SpriteCollision.sprite(CollisionSprite(), PlacementOf(this), other->CollisionSprite(),
                                  PlacementOf(other));
}
