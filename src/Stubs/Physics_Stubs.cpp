// Stand-ins for the physics layer until it is built: worlds keep their
// settings and fixtures their definition, but no body is ever made, so there
// are no contacts.
#include "Physics/Physics_Services.h"
#include "Stubs/Stubs_Log.h"

// Stand-in until the physics layer is built: records the call.
void Physics_InstallAssertHandler() { Stubs_Record("Physics_InstallAssertHandler()"); }
void InitPhysicsFunctions() {}  // stand-in until the physics layer is built

CPhysicsFixture::CPhysicsFixture() = default;   // stand-in: keeps the definition only
CPhysicsFixture::~CPhysicsFixture() = default;  // stand-in: keeps the definition only

// Stand-in: keeps the circle's radius.
void CPhysicsFixture::SetCircleShape(float r) {
  shapeKind = eShapeCircle;
  radius = r;
  pointCount = 0;
}

// Stand-in: starts an empty polygon.
void CPhysicsFixture::SetPolygonShape() {
  shapeKind = eShapePolygon;
  radius = 0.0f;
  pointCount = 0;
}

// Stand-in: keeps the point; convexity and winding are not checked.
void CPhysicsFixture::AddPoint(float x, float y) {
  if (shapeKind != eShapePolygon || pointCount >= kMaxPolygonPoints) return;
  pointsX[pointCount] = x;
  pointsY[pointCount] = y;
  pointCount++;
}

void CPhysicsObject::SetPosition(float, float) {}     // stand-in until the physics layer is built
void CPhysicsObject::SetRotation(float) {}            // stand-in until the physics layer is built
void CPhysicsObject::SetLinearVelocity(float, float) {}  // stand-in until the physics layer is built
void CPhysicsObject::SetAngularVelocity(float) {}     // stand-in until the physics layer is built

void Physics_DestroyObject(CPhysicsObject*) {}        // stand-in until the physics layer is built

// Stand-in: keeps the settings only.
CPhysicsWorld::CPhysicsWorld(float scale, int32_t speed) : pixelToMetre(scale), updateSpeed(speed) {}
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& source) = default;  // stand-in: copies the settings
CPhysicsWorld::~CPhysicsWorld() = default;                              // stand-in: nothing to delete

// Stand-in: keeps the gravity.
void CPhysicsWorld::SetGravity(double x, double y) {
  gravityX = x;
  gravityY = y;
}

void CPhysicsWorld::Step(int32_t, bool) {}                       // stand-in until the physics layer is built
void CPhysicsWorld::CreateBody(CPhysicsFixture*, CInstance*) {}  // stand-in until the physics layer is built
int32_t CPhysicsWorld::GetCollisionPointCount(CInstance*) { return 0; }  // stand-in: no contacts
bool CPhysicsWorld::GetCollisionPoint(CInstance*, int32_t, double*, double*) { return false; }   // stand-in: no contacts
bool CPhysicsWorld::GetCollisionNormal(CInstance*, int32_t, double*, double*) { return false; }  // stand-in: no contacts
