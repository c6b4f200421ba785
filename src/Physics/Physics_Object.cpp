// An instance's body as game code steers it, and the layer's assertions.
#include "Code/Code_Error.h"
#include "Physics/Physics_Internal.h"

// --- Assertions ------------------------------------------------------------------

namespace {

void IgnoreAssertion(bool, const wchar_t*) {}

// The context text of a report (empty in this system).
const char* g_AssertContext = "";

void Physics_AssertHandler(bool condition, const wchar_t* text) {
  if (condition) return;
  Error_ReportRunTimeF(false, "%ls %s", text != nullptr ? text : L"", g_AssertContext);
}

}  // namespace

PhysicsAssertHandler g_PhysicsAssertHandler = IgnoreAssertion;

bool Physics_Check(bool condition, const wchar_t* text) {
  if (!condition) g_PhysicsAssertHandler(false, text);
  return condition;
}

void Physics_InstallAssertHandler() {
  g_PhysicsAssertHandler = Physics_AssertHandler;
  g_AssertContext = "";
}

bool Physics_MassDataUsable(b2Body* body, const b2Shape* extra, float extraDensity, bool fixedRotation) {
  if (body->GetType() != b2_dynamicBody || fixedRotation) return true;
  // The body's own work, in its order (the newest fixture first, single
  // precision): the inertia left about the centre of mass must be
  // positive, or not a positive number to begin with.
  float mass = 0.0f, inertia = 0.0f;
  b2Vec2 centre(0.0f, 0.0f);
  auto add = [&](const b2MassData& data) {
    mass += data.mass;
    centre += data.mass * data.center;
    inertia += data.I;
  };
  b2MassData data;
  if (extra != nullptr && extraDensity != 0.0f) {
    extra->ComputeMass(&data, extraDensity);
    add(data);
  }
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    if (f->GetDensity() == 0.0f) continue;
    f->GetMassData(&data);
    add(data);
  }
  if (!(inertia > 0.0f)) return true;
  // The centre divided by the mass when that is positive (taken as 1 when
  // it is not, as some versions of the library do): both must leave a
  // positive inertia.
  const b2Vec2 divided = mass > 0.0f ? (1.0f / mass) * centre : centre;
  const float dividedMass = mass > 0.0f ? mass : 1.0f;
  return inertia - mass * b2Dot(divided, divided) > 0.0f && inertia - dividedMass * b2Dot(divided, divided) > 0.0f;
}

void Physics_Shutdown() {
  Physics_FreeJoints();
  Physics_FreeFixtures();
}

// --- Physics objects -------------------------------------------------------------------

void CPhysicsObject::SetPosition(float x, float y) {
  body->SetTransform(b2Vec2(x, y), body->GetAngle());
  body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees) {
  body->SetTransform(body->GetPosition(), degrees * kPhysicsPi / 180.0f);
  body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
  if ((vx != 0.0f || vy != 0.0f) && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
  body->SetLinearVelocity(b2Vec2(vx, vy));
  body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
  body->SetAngularVelocity(degreesPerSecond * kPhysicsPi / 180.0f);
  body->SetAwake(true);
}

void CPhysicsObject::ApplyForce(float x, float y, float fx, float fy) {
  body->ApplyForce(b2Vec2(fx, fy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyImpulse(float x, float y, float ix, float iy) {
  body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyLocalForce(float lx, float ly, float fx, float fy) {
  body->ApplyForce(body->GetWorldVector(b2Vec2(fx, fy)), body->GetWorldPoint(b2Vec2(lx, ly)), true);
}

void CPhysicsObject::ApplyLocalImpulse(float lx, float ly, float ix, float iy) {
  body->ApplyLinearImpulse(body->GetWorldVector(b2Vec2(ix, iy)), body->GetWorldPoint(b2Vec2(lx, ly)), true);
}

void CPhysicsObject::ApplyTorque(float torque) { body->ApplyTorque(torque, true); }

void CPhysicsObject::SetMassData(float mass, float cx, float cy, float inertia) {
  b2MassData data;
  data.mass = mass;
  data.center.Set(cx, cy);
  data.I = inertia;
  // The library takes the inertia about the body origin and asserts that
  // what is left about the centre of mass is positive.
  const float massUsed = mass <= 0.0f ? 1.0f : mass;
  const bool usable = body->GetType() != b2_dynamicBody || !(inertia > 0.0f) || body->IsFixedRotation() ||
                      inertia - massUsed * (cx * cx + cy * cy) > 0.0f;
  if (!Physics_Check(usable, L"m_I > 0.0f")) return;
  body->SetMassData(&data);
}

void CPhysicsObject::SetFixedRotation(bool flag) {
  // Freeing the rotation works the mass data out again, which the library
  // cannot do for every body.
  if (!flag && body->IsFixedRotation() &&
      !Physics_Check(Physics_MassDataUsable(body, nullptr, 0.0f, false), L"m_I > 0.0f"))
    return;
  body->SetFixedRotation(flag);
}
