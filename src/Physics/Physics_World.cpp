// The physics world of a room: its life, gravity, the binding of fixtures
// to instances with the collision categories, and the library's sub-steps
// of a game step (the run moves the instances and raises their collision
// events, Run/Run_Physics.cpp).
#include <cmath>

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Internal.h"
#include "Physics/Physics_Joint.h"

CPhysicsWorld* (*g_PhysicsCurrentWorld)() = nullptr;

namespace {

// The library shape a fixture definition becomes.
struct ShapeHolder {
  b2CircleShape circle;
  b2PolygonShape polygon;
  const b2Shape* shape = nullptr;
};

// The area of a convex polygon as the library works it out when it builds
// the polygon's centroid (triangles from the first vertex) and its mass
// (triangles from the vertices' mean); the library asserts both are above
// b2_epsilon.
bool PolygonHasArea(const b2Vec2* vs, int32_t count) {
  b2Vec2 mean(0.0f, 0.0f);
  for (int32_t i = 0; i < count; ++i) mean += vs[i];
  mean *= 1.0f / static_cast<float>(count);
  for (const b2Vec2& s : {vs[0], mean}) {
    float area = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
      const b2Vec2 e1 = vs[i] - s;
      const b2Vec2 e2 = (i + 1 < count ? vs[i + 1] : vs[0]) - s;
      area += 0.5f * b2Cross(e1, e2);
    }
    if (!(area > b2_epsilon)) return false;
  }
  return true;
}

// The convex hull the library's polygon constructor would build from the
// points (the same welding and gift wrapping, so the same result); false
// when it would be degenerate (fewer than 3 distinct points, all in a line,
// no area), where the library asserts.
bool PolygonHull(const float* xs, const float* ys, int32_t count, b2Vec2* hullOut, int32_t* hullCount) {
  b2Vec2 ps[b2_maxPolygonVertices];
  int32_t n = 0;
  const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
  for (int32_t i = 0; i < count && i < b2_maxPolygonVertices; ++i) {
    const b2Vec2 v(xs[i], ys[i]);
    if (!v.IsValid()) return false;
    bool unique = true;
    for (int32_t j = 0; j < n && unique; ++j) unique = b2DistanceSquared(v, ps[j]) >= weld;
    if (unique) ps[n++] = v;
  }
  if (n < 3) return false;
  int32_t i0 = 0;
  float x0 = ps[0].x;
  for (int32_t i = 1; i < n; ++i) {
    if (ps[i].x > x0 || (ps[i].x == x0 && ps[i].y < ps[i0].y)) {
      i0 = i;
      x0 = ps[i].x;
    }
  }
  int32_t hull[b2_maxPolygonVertices];
  int32_t m = 0;
  int32_t ih = i0;
  for (;;) {
    if (m >= n) return false;  // rounding kept the wrap from closing
    hull[m] = ih;
    int32_t ie = 0;
    for (int32_t j = 1; j < n; ++j) {
      if (ie == ih) {
        ie = j;
        continue;
      }
      const b2Vec2 r = ps[ie] - ps[hull[m]];
      const b2Vec2 v = ps[j] - ps[hull[m]];
      const float c = b2Cross(r, v);
      if (c < 0.0f) ie = j;
      if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
    }
    ++m;
    ih = ie;
    if (ie == i0) break;
  }
  if (m < 3) return false;
  for (int32_t i = 0; i < m; ++i) hullOut[i] = ps[hull[i]];
  *hullCount = m;
  return PolygonHasArea(hullOut, m);
}

// Builds the fixture's shape for a binding to the instance; false when
// there is none to make: no shape yet, or a box or polygon the library
// cannot hold.  A polygon with fewer than 3 usable points is reported.
bool BuildShape(const CPhysicsFixture& f, const CInstance* instance, ShapeHolder* out) {
  switch (f.shapeKind) {
    case CPhysicsFixture::eShapeCircle:
      // The library's time of impact asserts on a radius that is not a
      // number.
      if (!Physics_Check(std::isfinite(f.radius), L"circle radius is finite")) return false;
      out->circle.m_radius = f.radius;
      out->shape = &out->circle;
      return true;
    case CPhysicsFixture::eShapeBox: {
      const float hx = f.halfWidth, hy = f.halfHeight;
      const b2Vec2 box[4] = {b2Vec2(-hx, -hy), b2Vec2(hx, -hy), b2Vec2(hx, hy), b2Vec2(-hx, hy)};
      const bool usable = hx > 0.0f && hy > 0.0f && std::isfinite(hx) && std::isfinite(hy) && PolygonHasArea(box, 4);
      if (!Physics_Check(usable, L"box half extents > 0 and area > b2_epsilon")) return false;
      out->polygon.SetAsBox(hx, hy);
      out->shape = &out->polygon;
      return true;
    }
    case CPhysicsFixture::eShapePolygon: {
      b2Vec2 hull[b2_maxPolygonVertices];
      int32_t count = 0;
      if (f.pointCount < 3 || !PolygonHull(f.pointsX, f.pointsY, f.pointCount, hull, &count)) {
        Error_ReportRunTimeF(false, "Too few vertices in polygon shape fixture for %s",
                             Object_GetName(instance->i_objindex));
        return false;
      }
      b2Vec2 points[b2_maxPolygonVertices];
      for (int32_t i = 0; i < f.pointCount; ++i) points[i].Set(f.pointsX[i], f.pointsY[i]);
      out->polygon.Set(points, f.pointCount);
      out->shape = &out->polygon;
      return true;
    }
    default:
      Physics_Check(false, L"fixture has a shape");
      return false;
  }
}

// The partners of an object in the collision pair list, in list order (a
// partner may come more than once).
int32_t CollisionPartners(int32_t object, std::vector<int32_t>* out) {
  int32_t count = 0;
  for (int32_t i = 0; i < g_CollisionPairCount; ++i) {
    const CollisionPair& pair = g_CollisionPairs[i];
    int32_t other;
    if (pair.first == object)
      other = pair.second;
    else if (pair.second == object)
      other = pair.first;
    else
      continue;
    if (other == -1) continue;
    if (out != nullptr) out->push_back(other);
    ++count;
  }
  return count;
}

}  // namespace

// --- Life ---------------------------------------------------------------------

CPhysicsWorld::CPhysicsWorld(float scale, int32_t speed) : pixelToMetre(scale), updateSpeed(speed) {
  Init(0.0f, 10.0f);
}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& source)
    : pixelToMetre(source.pixelToMetre), updateSpeed(source.updateSpeed), iterations(source.iterations) {
  float gx = 0.0f, gy = 0.0f;
  source.GetGravity(&gx, &gy);
  Init(gx, gy);
}

void CPhysicsWorld::Init(float gravityX, float gravityY) {
  world = new b2World(b2Vec2(gravityX, gravityY));
  world->SetAllowSleeping(true);
  // Forces act for the whole game step: they are cleared after its last
  // library step, not after each.
  world->SetAutoClearForces(false);
  m_Contacts = std::make_unique<PhysicsContactStore>();
  m_Listener = std::make_unique<CRunnerContactListener>(this);
  m_Filter = std::make_unique<CPhysicsContactFilter>();
  m_DebugRender = std::make_unique<CPhysicsDebugRender>(this);
  world->SetContactListener(m_Listener.get());
  world->SetContactFilter(m_Filter.get());
  world->SetDebugDraw(m_DebugRender.get());
}

CPhysicsWorld::~CPhysicsWorld() {
  world->SetContactListener(nullptr);
  // Every instance with a body here loses its physics object, whichever
  // room it belongs to and whether it is active or not: nothing may keep
  // pointing into the world.
  for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    CInstance* instance = Physics_BodyInstance(body);
    if (instance == nullptr || instance->i_physicsobject == nullptr || instance->i_physicsobject->body != body)
      continue;
    delete instance->i_physicsobject;
    instance->i_physicsobject = nullptr;
  }
  Physics_ForgetWorldJoints(this);
  delete world;
  world = nullptr;
}

void CPhysicsWorld::SetGravity(double x, double y) {
  world->SetGravity(b2Vec2(static_cast<float>(x), static_cast<float>(y)));
  if (x == 0.0 && y == 0.0) return;
  for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

void CPhysicsWorld::GetGravity(float* x, float* y) const {
  const b2Vec2 g = world->GetGravity();
  *x = g.x;
  *y = g.y;
}

b2Body* CPhysicsWorld::Ground() {
  if (ground == nullptr) {
    b2BodyDef def;
    ground = world->CreateBody(&def);
  }
  return ground;
}

// --- Collision categories ---------------------------------------------------------

int32_t CPhysicsWorld::SetupCollisionCategory(int32_t objectIndex) {
  std::vector<int32_t> partners;
  const int32_t count = CollisionPartners(objectIndex, &partners);
  if (count == 0) return -1;
  const int32_t slot = AssignCategory(ResolveCategoryOwner(objectIndex, count));
  if (slot < 0) return -1;
  for (int32_t partner : partners) {
    for (PhysicsCategory& other : categories) {
      if (other.object != partner) continue;
      categories[slot].mask |= other.category;
      other.mask |= categories[slot].category;
    }
  }
  return slot;
}

int32_t CPhysicsWorld::ResolveCategoryOwner(int32_t objectIndex, int32_t partnerCount) {
  int32_t current = objectIndex;
  // Bounded by the object count, so that a parent cycle cannot loop.
  for (int32_t guard = 0; guard <= g_ObjectCount; ++guard) {
    CObject* object = Object_Get(current);
    if (object == nullptr || Object_Get(object->parentIndex) == nullptr) break;
    if (CollisionPartners(object->parentIndex, nullptr) != partnerCount) break;
    current = object->parentIndex;
  }
  return current;
}

int32_t CPhysicsWorld::AssignCategory(int32_t owner) {
  for (int32_t slot = 0; slot < kPhysicsCategories; ++slot)
    if (categories[slot].object == owner) return slot;
  for (int32_t slot = 0; slot < kPhysicsCategories; ++slot) {
    if (categories[slot].object != -1) continue;
    categories[slot].object = owner;
    categories[slot].category = 1u << slot;
    categories[slot].mask = 0;
    return slot;
  }
  Error_ReportRunTimeF(false,
                       "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                       "collision overheads where possible.",
                       Object_GetName(owner));
  return -1;
}

void CPhysicsWorld::RefilterBodies() {
  for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    CInstance* instance = Physics_BodyInstance(body);
    if (instance == nullptr || instance->i_physicsobject == nullptr || instance->i_physicsobject->body != body)
      continue;
    const int32_t slot = instance->i_physicsobject->slot;
    if (slot < 0 || slot >= kPhysicsCategories) continue;
    const uintptr_t word = Physics_FilterWord(categories[slot].category, categories[slot].mask);
    // Only fixtures whose bits change are refiltered: refiltering makes the
    // library look for new pairs of the fixture at its next step.
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (f->GetUserData().pointer == word) continue;
      f->GetUserData().pointer = word;
      f->Refilter();
    }
  }
}

// --- Bodies -------------------------------------------------------------------------

void CPhysicsWorld::CreateBody(CPhysicsFixture* fixture, CInstance* instance) {
  if (fixture == nullptr || instance == nullptr) return;
  ShapeHolder shape;
  const bool hasShape = BuildShape(*fixture, instance, &shape);
  const int32_t slot = SetupCollisionCategory(instance->i_objindex);

  b2FixtureDef def;
  def.shape = shape.shape;
  def.friction = fixture->friction;
  def.restitution = fixture->restitution;
  def.density = fixture->density;
  def.isSensor = fixture->isSensor;
  def.filter.groupIndex = fixture->collisionGroup;
  def.userData.pointer =
      slot >= 0 ? Physics_FilterWord(categories[slot].category, categories[slot].mask) : Physics_FilterWord(0, 0);

  if (instance->i_physicsobject != nullptr) {
    b2Body* body = instance->i_physicsobject->body;
    if (hasShape && Physics_Check(Physics_MassDataUsable(body, def.shape, def.density, body->IsFixedRotation()),
                                  L"m_I > 0.0f"))
      body->CreateFixture(&def);
    return;
  }

  b2BodyDef bd;
  bd.type = fixture->density > 0.0f ? b2_dynamicBody : (fixture->kinematic ? b2_kinematicBody : b2_staticBody);
  bd.position.Set(instance->i_x * pixelToMetre, instance->i_y * pixelToMetre);
  bd.angle = -instance->i_imageangle * kPhysicsPi / 180.0f;
  bd.linearDamping = fixture->linearDamping;
  bd.angularDamping = fixture->angularDamping;
  bd.allowSleep = true;
  bd.awake = fixture->awake;
  bd.userData.pointer = reinterpret_cast<uintptr_t>(instance);
  b2Body* body = world->CreateBody(&bd);
  if (hasShape && Physics_Check(Physics_MassDataUsable(body, def.shape, def.density, false), L"m_I > 0.0f"))
    body->CreateFixture(&def);
  CPhysicsObject* object = new CPhysicsObject();
  object->body = body;
  object->slot = slot;
  object->world = this;
  instance->i_physicsobject = object;
  RefilterBodies();
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
  if (object == nullptr || object->body == nullptr) return;
  m_Contacts->Forget(object->body);
  world->DestroyBody(object->body);
  object->body = nullptr;
}

void Physics_DestroyObject(CPhysicsObject* object) {
  if (object == nullptr || object->body == nullptr || object->world == nullptr) return;
  Physics_DestroyBodyJoints(object->body);
  object->world->DestroyBody(object);
}

// --- The library's sub-steps ------------------------------------------------------------

void CPhysicsWorld::Simulate(int32_t roomSpeed) {
  m_Contacts->Begin();
  // Contact records serve collision events only.  While no object of the
  // game has one (the collision pair list is empty) none is gathered: the
  // listener is left off, so the library skips its per-contact reports.
  // Game code cannot add an event while the library steps, so the records
  // of a step are gathered whenever its events could use them.
  world->SetContactListener(g_CollisionPairCount > 0 ? m_Listener.get() : nullptr);
  if (updateSpeed > 0 && roomSpeed > 0) {
    const float dt = 1.0f / static_cast<float>(updateSpeed);
    for (double n = static_cast<double>(updateSpeed) / roomSpeed; n > 0.0; n -= 1.0)
      world->Step(n > 1.0 ? dt : static_cast<float>(n) * dt, iterations, iterations);
  }
  world->ClearForces();
}

int32_t CPhysicsWorld::ContactCount() const { return m_Contacts->count; }

// --- Overlap test -----------------------------------------------------------------------

bool CPhysicsWorld::TestOverlap(CPhysicsObject* object, float x, float y, float angle, CInstance* target) {
  if (object == nullptr || object->body == nullptr || target == nullptr) return false;
  const CPhysicsObject* other = target->i_physicsobject;
  if (other == nullptr || other->body == nullptr) return false;
  const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
  const b2Transform& at = other->body->GetTransform();
  for (b2Fixture* fa = object->body->GetFixtureList(); fa != nullptr; fa = fa->GetNext())
    for (b2Fixture* fb = other->body->GetFixtureList(); fb != nullptr; fb = fb->GetNext())
      if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, placed, at)) return true;
  return false;
}
