// The physics layer as the rest of the engine sees it: fixture definitions,
// an instance's physics object, and the physics world of a room with its
// collision categories, its step and the contact being reported.  The
// physics library itself stays out of this header.
//
// Units: the world works in metres, the room in pixels; a world's scale is
// metres per pixel.  A game angle (image_angle, degrees counter-clockwise on
// a screen whose y grows downwards) and a body angle (radians) convert as
// body angle = -image_angle * pi / 180, pi being the single-precision
// 3.1415927.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;
class CInstance;
class CPhysicsWorld;

constexpr float kPhysicsPi = 3.1415927f;

// Installs the system's reporter as the handler of the physics layer's
// assertions ("-debug" and the "Debug" key of options.ini); until then they
// are ignored.
void Physics_InstallAssertHandler();
// Registers the physics_* built-ins (Function_Physics.cpp).
void InitPhysicsFunctions();
// Empties the fixture list and the joint records (program end).
void Physics_Shutdown();

// --- Fixtures ---------------------------------------------------------------

// A fixture definition: a shape with its material, made by
// physics_fixture_create or by an instance whose object uses physics, and
// bound to instances by CPhysicsWorld::CreateBody.  Binding copies what it
// holds into the physics library, so later changes do not reach bodies
// already made.  Lengths are metres.
class CPhysicsFixture {
 public:
  enum ShapeKind : int32_t { eShapeNone = 0, eShapeCircle = 1, eShapeBox = 2, eShapePolygon = 3 };
  static constexpr int32_t kMaxPoints = 8;

  explicit CPhysicsFixture(int32_t id);
  CPhysicsFixture(const CPhysicsFixture&) = delete;
  CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

  // Each shape operation replaces the shape and leaves the point count 0.
  void SetCircleShape(float radius);
  void SetBoxShape(float halfWidth, float halfHeight);
  // An empty polygon with a point list of room for 8 points.
  void SetPolygonShape();
  // Refused (false, nothing changes) unless the shape has a point list
  // with fewer than 8 points; otherwise the point is appended (it stays
  // even when the check fails) and the answer is CheckPolygon's.
  bool AddPoint(float x, float y);
  // Every point strictly to the right of every edge (clockwise as the
  // player sees it, convex, no three in a line); reports the fixture as
  // concave or anti-clockwise when not.
  bool CheckPolygon();

  int32_t id;
  float linearDamping = 0.0f;
  float angularDamping = 0.0f;
  bool awake = true;
  bool kinematic = false;
  // What the library's fixture definition holds.
  float friction = 0.2f;
  float restitution = 0.0f;
  float density = 0.0f;
  bool isSensor = false;
  int16_t collisionGroup = 0;
  // The shape: a circle's radius, a box's half extents, or the point list.
  ShapeKind shapeKind = eShapeNone;
  float radius = 0.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  int32_t pointCount = 0;
  float pointsX[kMaxPoints] = {};
  float pointsY[kMaxPoints] = {};
};

// A new fixture with the next id (the first is 1; ids are never reused),
// kept in the process-wide list.
CPhysicsFixture* Physics_CreateFixture();
CPhysicsFixture* Physics_FindFixture(int32_t id);
// False when no fixture has the id.
bool Physics_DeleteFixture(int32_t id);

// --- Physics objects ----------------------------------------------------------

// An instance's body.  The body's user data is the instance; the object is
// owned by the instance and always refers to the world that holds its body.
class CPhysicsObject {
 public:
  // Metres; keeps the angle, wakes.
  void SetPosition(float x, float y);
  // Body angle = degrees * pi / 180, keeping the position; wakes.
  void SetRotation(float degrees);
  // Metres per second: a non-zero velocity first makes a static body
  // kinematic; a non-static body takes it; wakes.
  void SetLinearVelocity(float vx, float vy);
  // Degrees per second, taken by a non-static body; wakes.
  void SetAngularVelocity(float degreesPerSecond);
  // Forces and impulses at a world point (metres), or with point and vector
  // in the body's frame, and a torque: dynamic bodies only, which wake.
  void ApplyForce(float x, float y, float fx, float fy);
  void ApplyImpulse(float x, float y, float ix, float iy);
  void ApplyLocalForce(float lx, float ly, float fx, float fy);
  void ApplyLocalImpulse(float lx, float ly, float ix, float iy);
  void ApplyTorque(float torque);
  // Mass, centre (metres, body frame) and rotational inertia about the
  // body origin.
  void SetMassData(float mass, float cx, float cy, float inertia);
  // Fixes or frees the rotation; the mass data is worked out again.
  void SetFixedRotation(bool flag);
  // The body's fixtures and joints in the draw colour; f is pixels per metre.
  void DrawDebug(float f);

  b2Body* body = nullptr;
  int32_t slot = -1;  // collision category slot, -1 for none
  CPhysicsWorld* world = nullptr;
};

// Deletes the joints on the object's body and destroys the body in the
// world that holds it; the caller frees the object.
void Physics_DestroyObject(CPhysicsObject* object);

// --- Worlds -------------------------------------------------------------------

// A collision category: its owner object (-1 free), its bit and the bits of
// the categories it collides with.
struct PhysicsCategory {
  int32_t object = -1;
  uint32_t category = 0;
  uint32_t mask = 0;
};
constexpr int32_t kPhysicsCategories = 32;

struct PhysicsContactRecord;
class PhysicsContactStore;
class CRunnerContactListener;
class CPhysicsContactFilter;
class CPhysicsDebugRender;

// The physics world of a room, owned by the room.
class CPhysicsWorld {
 public:
  // pixelToMetre as stored in the room record; updateSpeed is the room speed.
  CPhysicsWorld(float pixelToMetre, int32_t updateSpeed);
  // A new world with the source's gravity, update speed, iterations and
  // scale, and nothing in it.
  CPhysicsWorld(const CPhysicsWorld& source);
  CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
  // Deletes the physics objects of every instance with a body in this world
  // (clearing the instances' pointers) and the records of its joints, then
  // the world.
  ~CPhysicsWorld();

  // Metres per second squared; unless both are 0 every sleeping dynamic
  // body wakes.
  void SetGravity(double x, double y);
  void GetGravity(float* x, float* y) const;
  // One game step: paths of instances, the library's sub-steps, the
  // write-back to instances and the collision events.  The motion and
  // collision phases of a room with a world.  Step, UpdatePaths, WriteBack
  // and PerformCollisionEvents act on instances and belong to the run
  // (Run/Run_Physics.cpp); only the run and what lies above it call them.
  void Step(int32_t roomSpeed, bool anyOnPath);
  // The three parts of a step once the paths have moved: the library's
  // sub-steps (gathering the contact records while any object has a
  // collision event), the write-back of bodies to
  // their instances, and the collision events of the records.  Public so
  // that the physics benchmark times each.
  void Simulate(int32_t roomSpeed);
  void WriteBack();
  void PerformCollisionEvents();
  // Binds a fixture to an instance: a new body, or one more fixture on the
  // instance's body.
  void CreateBody(CPhysicsFixture* fixture, CInstance* instance);
  // Destroys the object's body (its pending contact records go with it).
  void DestroyBody(CPhysicsObject* object);

  // Collision categories.
  int32_t SetupCollisionCategory(int32_t objectIndex);
  int32_t ResolveCategoryOwner(int32_t objectIndex, int32_t partnerCount);
  int32_t AssignCategory(int32_t owner);
  void RefilterBodies();

  // Contact records, gathered during the library's step.
  void AddContact(b2Contact* contact);
  PhysicsContactRecord* PopContact();
  int32_t ContactCount() const;
  // The contact being reported to a collision event.
  int32_t GetCollisionPointCount(CInstance* instance);
  bool GetCollisionPoint(CInstance* instance, int32_t index, double* x, double* y);
  bool GetCollisionNormal(CInstance* instance, int32_t index, double* x, double* y);

  // The whole world through the library's debug drawing; game flags.
  void DrawDebug(int32_t flags);
  // Whether the object's fixtures placed at (x, y) metres with that body
  // angle overlap the target's fixtures.
  bool TestOverlap(CPhysicsObject* object, float x, float y, float angle, CInstance* target);

  // Joints (lengths metres, angles radians); the new joint's id, or -1.
  int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                              bool collideConnected);
  int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lowerAngle,
                              float upperAngle, bool enableLimit, float maxMotorTorque, float motorSpeed,
                              bool enableMotor, bool collideConnected);
  int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                               float lowerTranslation, float upperTranslation, bool enableLimit,
                               float maxMotorForce, float motorSpeed, bool enableMotor, bool collideConnected);
  int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundAx, float groundAy, float groundBx,
                            float groundBy, float localAx, float localAy, float localBx, float localBy, float ratio,
                            float maxLengthA, float maxLengthB, bool collideConnected);
  int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2, float ratio);
  void DeleteJoint(int32_t id);

  float pixelToMetre;  // metres per pixel
  int32_t updateSpeed;
  int32_t iterations = 10;
  bool paused = false;
  PhysicsCategory categories[kPhysicsCategories];

  b2World* world = nullptr;
  // A static body without fixtures at the origin, made on first need: what
  // the limits of pulley joints hang from.
  b2Body* ground = nullptr;

 private:
  friend class CRunnerContactListener;
  void Init(float gravityX, float gravityY);
  void UpdatePaths(uint64_t before);
  const PhysicsContactRecord* CurrentFor(CInstance* instance) const;
  b2Body* Ground();

  std::unique_ptr<PhysicsContactStore> m_Contacts;
  std::unique_ptr<CRunnerContactListener> m_Listener;
  std::unique_ptr<CPhysicsContactFilter> m_Filter;
  std::unique_ptr<CPhysicsDebugRender> m_DebugRender;
};

// The current room's world, null without a room or without a world there;
// installed by the rooms when their code starts.
extern CPhysicsWorld* (*g_PhysicsCurrentWorld)();
