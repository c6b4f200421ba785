// The phy_* built-in variables: an instance's body as game code reads and
// steers it, in pixels and degrees, and the contact being reported to a
// collision event.  Unlike the other built-in variables they can fail: an
// instance without a body, or (for the variables that convert with the
// world's scale) a current room without a world, makes the access fail and
// the interpreter reports it.  The library's values are single precision:
// they are converted in single precision and then widened.
#include <box2d/box2d.h>

#include "Code/VM.h"
#include "Object/Object_Instance.h"
#include "Physics/Physics_Services.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceWorld.h"
#include "Variable/Variable_Main.h"

namespace {

// Frees whatever the value held before making it a real, and always returns true so that each
// getter can return its result directly as success.
bool Give(CValue* out, double v) {
  out->Free();
  out->kind = VALUE_REAL;
  out->val = v;
  return true;
}

// Narrows the game value to single precision before it meets the library's float values, so
// products such as the value times the scale are computed in float.
float F32(const CValue* v) { return static_cast<float>(v->val); }

// Null when there is no current room or the room has no world; the variables that need the scale
// fail on null.
CPhysicsWorld* RoomWorld() { return g_CurrentRoom != nullptr ? g_CurrentRoom->physicsWorld : nullptr; }

// Null for a null instance, an instance without a physics object, or an object without a body;
// every phy_* accessor but the contact ones fails on null.
b2Body* BodyOf(CInstance* self) {
  if (self == nullptr || self->i_physicsobject == nullptr) return nullptr;
  return self->i_physicsobject->body;
}

float RoomSpeed() { return static_cast<float>(g_CurrentRoom->speed); }

}  // namespace

// A variable of the body alone, and one that also needs the room's world
// (s is its scale).
#define PHY_GETTER(Name, expr)                                       \
  bool GV_##Name(CInstance* self, int32_t, CValue* out) {           \
    b2Body* body = BodyOf(self);                                    \
    if (body == nullptr) return false;                              \
    return Give(out, static_cast<double>(expr));                    \
  }
// The expression can use body and s, the metres per pixel, so metres divided by s give pixels:
// with s = 0.1, an x of 5 metres reads as 50.
#define PHY_WORLD_GETTER(Name, expr)                                 \
  bool GV_##Name(CInstance* self, int32_t, CValue* out) {           \
    b2Body* body = BodyOf(self);                                    \
    CPhysicsWorld* world = RoomWorld();                             \
    if (body == nullptr || world == nullptr) return false;          \
    const float s = world->pixelToMetre;                            \
    return Give(out, static_cast<double>(expr));                    \
  }
// The object is handed to the statement; the void cast keeps statements that use only the body,
// such as phy_bullet and phy_active, free of an unused-variable warning.
#define PHY_SETTER(Name, statement)                                          \
  bool SV_##Name(CInstance* self, int32_t, const CValue* value) {           \
    b2Body* body = BodyOf(self);                                            \
    if (body == nullptr) return false;                                      \
    CPhysicsObject* object = self->i_physicsobject;                         \
    (void)object;                                                           \
    statement;                                                              \
    return true;                                                            \
  }
// The setters built from this keep the body's current value on the other axis, so setting
// phy_position_x to 50 with s = 0.1 moves x to 5 metres and leaves y where it was.
#define PHY_WORLD_SETTER(Name, statement)                                    \
  bool SV_##Name(CInstance* self, int32_t, const CValue* value) {           \
    b2Body* body = BodyOf(self);                                            \
    CPhysicsWorld* world = RoomWorld();                                     \
    if (body == nullptr || world == nullptr) return false;                  \
    CPhysicsObject* object = self->i_physicsobject;                         \
    const float s = world->pixelToMetre;                                    \
    statement;                                                              \
    return true;                                                            \
  }

// Angles and angular velocity read in degrees (radians times 180 over pi) and need no world, since
// no scale is involved. The flags read as 1 or 0 and are set true by any value above 0.5, and
// phy_sleeping reads 1 when the body is not awake.
PHY_WORLD_GETTER(PhyPositionX, body->GetPosition().x / s)
PHY_WORLD_SETTER(PhyPositionX, object->SetPosition(F32(value) * s, body->GetPosition().y))
PHY_WORLD_GETTER(PhyPositionY, body->GetPosition().y / s)
PHY_WORLD_SETTER(PhyPositionY, object->SetPosition(body->GetPosition().x, F32(value) * s))
PHY_GETTER(PhyRotation, body->GetAngle() * 180.0f / kPhysicsPi)
PHY_SETTER(PhyRotation, object->SetRotation(F32(value)))
PHY_GETTER(PhyAngularVelocity, body->GetAngularVelocity() * 180.0f / kPhysicsPi)
PHY_SETTER(PhyAngularVelocity, object->SetAngularVelocity(F32(value)))
PHY_WORLD_GETTER(PhyLinearVelocityX, body->GetLinearVelocity().x / s)
PHY_WORLD_SETTER(PhyLinearVelocityX, object->SetLinearVelocity(F32(value) * s, body->GetLinearVelocity().y))
PHY_WORLD_GETTER(PhyLinearVelocityY, body->GetLinearVelocity().y / s)
PHY_WORLD_SETTER(PhyLinearVelocityY, object->SetLinearVelocity(body->GetLinearVelocity().x, F32(value) * s))
PHY_WORLD_GETTER(PhySpeedX, body->GetLinearVelocity().x / s / RoomSpeed())
PHY_WORLD_SETTER(PhySpeedX,
                 object->SetLinearVelocity(F32(value) * s * RoomSpeed(), body->GetLinearVelocity().y))
PHY_WORLD_GETTER(PhySpeedY, body->GetLinearVelocity().y / s / RoomSpeed())
PHY_WORLD_SETTER(PhySpeedY,
                 object->SetLinearVelocity(body->GetLinearVelocity().x, F32(value) * s * RoomSpeed()))
PHY_GETTER(PhyBullet, body->IsBullet() ? 1 : 0)
PHY_SETTER(PhyBullet, body->SetBullet(value->val > 0.5))
PHY_GETTER(PhyFixedRotation, body->IsFixedRotation() ? 1 : 0)
PHY_SETTER(PhyFixedRotation, object->SetFixedRotation(value->val > 0.5))
PHY_GETTER(PhyActive, body->IsEnabled() ? 1 : 0)
PHY_SETTER(PhyActive, body->SetEnabled(value->val > 0.5))
PHY_GETTER(PhyMass, body->GetMass())
PHY_GETTER(PhyInertia, body->GetInertia())
PHY_WORLD_GETTER(PhyComX, body->GetWorldCenter().x / s)
PHY_WORLD_GETTER(PhyComY, body->GetWorldCenter().y / s)
PHY_GETTER(PhyDynamic, body->GetType() == b2_dynamicBody ? 1 : 0)
PHY_GETTER(PhyKinematic, body->GetType() == b2_kinematicBody ? 1 : 0)
PHY_GETTER(PhySleeping, body->IsAwake() ? 0 : 1)

// The contact variables need the world but no body of the instance; the
// array index is the contact point's number.
bool GV_PhyCollisionPoints(CInstance* self, int32_t, CValue* out) {
  // Needs the world but not a body; the instance is passed to the world, which counts that
  // instance's contact points.
  CPhysicsWorld* world = RoomWorld();
  if (world == nullptr) return false;
  return Give(out, world->GetCollisionPointCount(self));
}

namespace {

// normal picks the contact normal over the contact point, and second picks y over x; the access
// fails when there is no world or the world finds no entry for that instance and index.
bool ContactValue(CInstance* self, int32_t index, CValue* out, bool normal, bool second) {
  CPhysicsWorld* world = RoomWorld();
  if (world == nullptr) return false;
  double x = 0.0, y = 0.0;
  const bool found =
      normal ? world->GetCollisionNormal(self, index, &x, &y) : world->GetCollisionPoint(self, index, &x, &y);
  if (!found) return false;
  return Give(out, second ? y : x);
}

// The debugger's view of an instance's body.
bool PhysicsDebugState(CInstance* instance, VMPhysicsDebugState* out) {
  // Fills the view only when the instance has a body; otherwise out is left as it was and false is
  // returned.
  b2Body* body = BodyOf(instance);
  if (body == nullptr) return false;
  out->active = body->IsEnabled();
  out->fixedRotation = body->IsFixedRotation();
  out->bullet = body->IsBullet();
  out->dynamic = body->GetType() == b2_dynamicBody;
  out->kinematic = body->GetType() == b2_kinematicBody;
  out->asleep = !body->IsAwake();
  out->angularVelocityDegrees = body->GetAngularVelocity() * 180.0f / kPhysicsPi;
  out->angleDegrees = body->GetAngle() * 180.0f / kPhysicsPi;
  out->inertia = body->GetInertia();
  out->mass = body->GetMass();
  return true;
}

}  // namespace

// The four contact variables differ only in the two flags: point x, point y, normal x, normal y.
bool GV_PhyCollisionX(CInstance* self, int32_t i, CValue* out) { return ContactValue(self, i, out, false, false); }
bool GV_PhyCollisionY(CInstance* self, int32_t i, CValue* out) { return ContactValue(self, i, out, false, true); }
bool GV_PhyColNormalX(CInstance* self, int32_t i, CValue* out) { return ContactValue(self, i, out, true, false); }
bool GV_PhyColNormalY(CInstance* self, int32_t i, CValue* out) { return ContactValue(self, i, out, true, true); }

// Registers every phy_* name with its accessors; a null setter marks the variable as read-only.
void Instance_ProvidePhysicsVariables() {
  struct Row {
    const char* name;
    VariableGetter getter;
    VariableSetter setter;
  };
  // Static, so the table is built once; the names are what game code writes, and each row pairs
  // one with its getter and setter.
  static const Row kRows[] = {
      {"phy_rotation", GV_PhyRotation, SV_PhyRotation},
      {"phy_position_x", GV_PhyPositionX, SV_PhyPositionX},
      {"phy_position_y", GV_PhyPositionY, SV_PhyPositionY},
      {"phy_angular_velocity", GV_PhyAngularVelocity, SV_PhyAngularVelocity},
      {"phy_linear_velocity_x", GV_PhyLinearVelocityX, SV_PhyLinearVelocityX},
      {"phy_linear_velocity_y", GV_PhyLinearVelocityY, SV_PhyLinearVelocityY},
      {"phy_speed_x", GV_PhySpeedX, SV_PhySpeedX},
      {"phy_speed_y", GV_PhySpeedY, SV_PhySpeedY},
      {"phy_bullet", GV_PhyBullet, SV_PhyBullet},
      {"phy_fixed_rotation", GV_PhyFixedRotation, SV_PhyFixedRotation},
      {"phy_active", GV_PhyActive, SV_PhyActive},
      {"phy_mass", GV_PhyMass, nullptr},
      {"phy_inertia", GV_PhyInertia, nullptr},
      {"phy_com_x", GV_PhyComX, nullptr},
      {"phy_com_y", GV_PhyComY, nullptr},
      {"phy_dynamic", GV_PhyDynamic, nullptr},
      {"phy_kinematic", GV_PhyKinematic, nullptr},
      {"phy_sleeping", GV_PhySleeping, nullptr},
      {"phy_collision_points", GV_PhyCollisionPoints, nullptr},
      {"phy_collision_x", GV_PhyCollisionX, nullptr},
      {"phy_collision_y", GV_PhyCollisionY, nullptr},
      {"phy_col_normal_x", GV_PhyColNormalX, nullptr},
      {"phy_col_normal_y", GV_PhyColNormalY, nullptr},
  };
  // Each row is handed over as it stands, in table order.
  for (const Row& row : kRows) Variable_BuiltIn_Provide(row.name, row.getter, row.setter);
  // Installs the debugger's hook, so the debugger can show a body's state through
  // PhysicsDebugState.
  g_VMPhysicsDebugState = PhysicsDebugState;
}
