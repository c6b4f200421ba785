// The physics records and operations that rooms, instances, the step, the
// phy_* variables and the debugger state writer use: the world of a room,
// fixture definitions, an instance's physics object.
#pragma once

#include <cstdint>

class b2Body;
class CInstance;

// Installs the system's reporter as the physics library's assertion handler
// ("-debug" and the "Debug" key of options.ini).
void Physics_InstallAssertHandler();
// Registers the physics_* built-ins.
void InitPhysicsFunctions();

// A fixture definition.  Instance code fills it and hands it to
// CPhysicsWorld::CreateBody.
class CPhysicsFixture {
 public:
  enum ShapeKind : int32_t { eShapeNone = 0, eShapeCircle = 1, eShapePolygon = 2 };
  static constexpr int kMaxPolygonPoints = 8;

  CPhysicsFixture();
  ~CPhysicsFixture();
  CPhysicsFixture(const CPhysicsFixture&) = delete;
  CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

  // Replaces the shape by a circle of that radius centred on the body.
  void SetCircleShape(float radius);
  // Replaces the shape by an empty polygon that takes up to 8 points.
  void SetPolygonShape();
  // Appends a polygon point (polygon shapes only, at most 8), then checks
  // convexity and winding.
  void AddPoint(float x, float y);

  float linearDamping = 0.0f;
  float angularDamping = 0.0f;
  bool awake = true;
  bool kinematic = false;

  // The shape definition.
  float friction = 0.0f;
  float restitution = 0.0f;
  float density = 0.0f;
  bool isSensor = false;
  int16_t collisionGroup = 0;

  ShapeKind shapeKind = eShapeNone;
  float radius = 0.0f;
  int32_t pointCount = 0;
  float pointsX[kMaxPolygonPoints] = {};
  float pointsY[kMaxPolygonPoints] = {};
};

// An instance's physics record.  Its first field is its body, through which
// the phy_* variables and the debugger read the body's state.
class CPhysicsObject {
 public:
  // Moves the body there (metres) keeping its angle, and wakes it.
  void SetPosition(float x, float y);
  // Sets the body angle to degrees * 3.1415927 / 180 keeping its position,
  // and wakes it.
  void SetRotation(float degrees);
  // Metres per second; a non-zero velocity first makes a static body
  // kinematic.  A non-static body takes the velocity and is woken.
  void SetLinearVelocity(float vx, float vy);
  // Degrees per second; a non-static body takes it (in radians) and is woken.
  void SetAngularVelocity(float degreesPerSecond);

  b2Body* body = nullptr;
};

// Deletes every joint attached to the object's body and destroys the body
// in the current room's world; the caller frees the record.
void Physics_DestroyObject(CPhysicsObject* object);

// The physics world of a room, owned by the room.
class CPhysicsWorld {
 public:
  // pixelToMetre as stored in the room record; updateSpeed is the room speed.
  CPhysicsWorld(float pixelToMetre, int32_t updateSpeed);
  // A new world with the source's settings (a running room copied from its
  // definition).
  CPhysicsWorld(const CPhysicsWorld& source);
  CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
  // Deletes the world and, when it is the current room's world, the physics
  // objects of the room's instances and all joints.
  ~CPhysicsWorld();

  void SetGravity(double x, double y);
  // Advances the world by one step and moves its instances (replaces the
  // motion and collision phases of a room with a world).
  void Step(int32_t roomSpeed, bool anyOnPath);
  // Creates the instance's body with the fixture, or adds the fixture to its
  // existing body; stores it as the instance's physics object and refilters
  // all bodies.
  void CreateBody(CPhysicsFixture* fixture, CInstance* instance);

  // The contact being reported to a collision event: its point count when
  // the instance is one of its two instances, else 0.
  int32_t GetCollisionPointCount(CInstance* instance);
  // A point of that contact in pixels; false when the instance is not part
  // of it or the index is past its points.
  bool GetCollisionPoint(CInstance* instance, int32_t index, double* x, double* y);
  // The normal of the manifold holding that point; false as above.
  bool GetCollisionNormal(CInstance* instance, int32_t index, double* x, double* y);

  float pixelToMetre;  // metres per pixel
  int32_t updateSpeed;
  double gravityX = 0.0;
  double gravityY = 0.0;
};
