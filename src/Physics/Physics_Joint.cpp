// Joint records, the creation of each kind of joint, and the joint
// properties.
//
// A record always knows the world that holds its joint, and a joint is
// always destroyed there.  A gear joint holds two other joints, which the
// library must never destroy before it: destroying a joint first destroys
// the gear joints built on it.
#include "Physics/Physics_Joint.h"

#include <cfloat>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Physics/Physics_Internal.h"

namespace {

// Records by id; the order of a map of ids is never seen by game code.
std::unordered_map<int32_t, std::unique_ptr<CPhysicsJoint>> g_Joints;
// Ids come from a pre-increment, so the first is 1, and the counter is never lowered, so an id is
// never reused.
int32_t g_LastJointId = 0;

// Motor changes go through this so that bodies which have fallen asleep start moving under the new
// setting.
void WakeBoth(b2Joint* joint) {
  joint->GetBodyA()->SetAwake(true);
  joint->GetBodyB()->SetAwake(true);
}

// The gear joints of the world that use the joint.
std::vector<int32_t> GearsOn(const b2Joint* joint) {
  std::vector<int32_t> ids;
  // The joint's world is reached through body A. The cast is needed only because the library's
  // GetBodyA is not const.
  b2World* world = const_cast<b2Joint*>(joint)->GetBodyA()->GetWorld();
  // Walks every joint of the world, so the cost grows with the world's joint count, not with the
  // number of gears.
  for (b2Joint* j = world->GetJointList(); j != nullptr; j = j->GetNext()) {
    if (j->GetType() != e_gearJoint) continue;
    b2GearJoint* gear = static_cast<b2GearJoint*>(j);
    if (gear->GetJoint1() != joint && gear->GetJoint2() != joint) continue;
    // Only ids are collected, not pointers. The caller destroys the gears after this walk has
    // finished, so the list is never changed while it is being walked. Gears without a record are
    // skipped.
    if (CPhysicsJoint* record = Physics_FindJointByB2Joint(j)) ids.push_back(record->id);
  }
  return ids;
}

// A distance joint is rigid without a spring (frequency 0), else a spring
// with the stiffness and damping the frequency and ratio give for its
// bodies' masses.
void ApplyDistanceSpring(CPhysicsJoint* record) {
  // The cast assumes a distance joint. CreateDistanceJoint and the type-checked cases of SetValue
  // are the only callers.
  b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(record->joint);
  // The rest length is read before any limit changes because the rigid branch reuses it as both
  // limits.
  const float length = joint->GetLength();
  if (record->frequency > 0.0f) {
    float stiffness = 0.0f, damping = 0.0f;
    b2LinearStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                      joint->GetBodyB());
    // Limits of 0 and FLT_MAX leave the spring as the only constraint on the length.
    joint->SetMaxLength(FLT_MAX);
    joint->SetMinLength(0.0f);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
  } else {
    // The maximum is lifted first so that the minimum, then the maximum, can be set to the rest
    // length whatever the previous limits were. For example, a length of 2 gives minimum 2,
    // maximum 2 and stiffness 0: a rigid rod.
    joint->SetMaxLength(FLT_MAX);
    joint->SetMinLength(length);
    joint->SetMaxLength(length);
    joint->SetStiffness(0.0f);
    joint->SetDamping(0.0f);
  }
}

// The limit of one side of a pulley: a rope from the world's ground at the
// ground anchor to the body's anchor, at most maxLength long.
b2Joint* PulleyLimit(b2World* world, b2Body* ground, b2Body* body, const b2Vec2& groundAnchor,
                     const b2Vec2& worldAnchor, float maxLength) {
  b2DistanceJointDef def;
  def.bodyA = ground;
  def.bodyB = body;
  // The anchors are fixed into each body's frame at creation, so the rope follows the body as it
  // moves.
  def.localAnchorA = ground->GetLocalPoint(groundAnchor);
  def.localAnchorB = body->GetLocalPoint(worldAnchor);
  def.minLength = 0.0f;
  def.maxLength = maxLength;
  // The start length is the anchors' distance kept within the limit. Anchors 5 apart with a
  // maxLength of 3 start at 3.
  def.length = b2Clamp(b2Distance(groundAnchor, worldAnchor), 0.0f, maxLength);
  def.collideConnected = true;
  return world->CreateJoint(&def);
}

// A joint holds two bodies; the library asserts that they differ.
bool TwoBodies(const CPhysicsObject* a, const CPhysicsObject* b) {
  // Physics_Check reports a failed condition through the assertion handler and returns it. Every
  // creator returns -1 on false.
  return Physics_Check(a->body != b->body, L"def->bodyA != def->bodyB");
}

}  // namespace

// --- Records --------------------------------------------------------------------

CPhysicsJoint* Physics_CreateJoint(CPhysicsWorld* world, const b2JointDef* def) {
  auto record = std::make_unique<CPhysicsJoint>();
  // The library joint exists before the id is taken, so the id counter advances only once the
  // joint has been made.
  record->joint = world->world->CreateJoint(def);
  record->id = ++g_LastJointId;
  record->world = world;
  // The user data points back at the record, which Physics_FindJointByB2Joint reads. Moving the
  // unique_ptr into the map keeps the object at the same address, so this pointer stays valid.
  record->joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(record.get());
  CPhysicsJoint* made = record.get();
  g_Joints[made->id] = std::move(record);
  return made;
}

CPhysicsJoint* Physics_FindJoint(int32_t id) {
  auto it = g_Joints.find(id);
  return it != g_Joints.end() ? it->second.get() : nullptr;
}

// A joint made straight in the world, such as a pulley limit, has no record and comes back null.
CPhysicsJoint* Physics_FindJointByB2Joint(const b2Joint* joint) {
  if (joint == nullptr) return nullptr;
  return reinterpret_cast<CPhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

bool Physics_DestroyJoint(int32_t id) {
  auto it = g_Joints.find(id);
  if (it == g_Joints.end()) return false;
  CPhysicsJoint* record = it->second.get();
  // Only revolute and prismatic joints can be geared, as CreateGearJoint enforces, so only they
  // need the search. A gear is neither of these, so the recursion goes one level deep.
  if (record->joint->GetType() == e_revoluteJoint || record->joint->GetType() == e_prismaticJoint)
    for (int32_t gear : GearsOn(record->joint)) Physics_DestroyJoint(gear);
  b2World* world = record->world->world;
  // A pulley's limit joints have no records of their own and go with their pulley, before it.
  if (record->limitA != nullptr) world->DestroyJoint(record->limitA);
  if (record->limitB != nullptr) world->DestroyJoint(record->limitB);
  world->DestroyJoint(record->joint);
  // Erasing frees the record, so `record` must not be used after this line.
  g_Joints.erase(id);
  return true;
}

// The ids are gathered first because destroying a joint changes the body's joint list while it is
// walked.
void Physics_DestroyBodyJoints(b2Body* body) {
  std::vector<int32_t> ids;
  for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
    if (CPhysicsJoint* record = Physics_FindJointByB2Joint(edge->joint)) ids.push_back(record->id);
  // A gear already destroyed along with an earlier joint is no longer found. Physics_DestroyJoint
  // then returns false and nothing else happens.
  for (int32_t id : ids) Physics_DestroyJoint(id);
}

// Only the records are erased here; no library joint is destroyed.
void Physics_ForgetWorldJoints(const CPhysicsWorld* world) {
  for (auto it = g_Joints.begin(); it != g_Joints.end();) {
    if (it->second->world == world)
      it = g_Joints.erase(it);
    else
      ++it;
  }
}

// Drops every record of every world; the library is not called.
void Physics_FreeJoints() { g_Joints.clear(); }

// --- Creation ------------------------------------------------------------------------

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx,
                                           float by, bool collideConnected) {
  // The bodies are woken before the checks, so they are woken even when creation fails.
  a->body->SetAwake(true);
  b->body->SetAwake(true);
  if (!TwoBodies(a, b)) return -1;
  b2DistanceJointDef def;
  // Initialize takes world anchors and sets the rest length to their distance.
  def.Initialize(a->body, b->body, b2Vec2(ax, ay), b2Vec2(bx, by));
  def.collideConnected = collideConnected;
  CPhysicsJoint* record = Physics_CreateJoint(this, &def);
  // A new record has frequency 0, so the joint starts as a rigid rod at that rest length.
  ApplyDistanceSpring(record);
  return record->id;
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lowerAngle,
                                           float upperAngle, bool enableLimit, float maxMotorTorque,
                                           float motorSpeed, bool enableMotor, bool collideConnected) {
  a->body->SetAwake(true);
  b->body->SetAwake(true);
  if (!TwoBodies(a, b)) return -1;
  b2RevoluteJointDef def;
  // The anchor is a world point; the angle limits are measured from the bodies' relative angle at
  // this moment.
  def.Initialize(a->body, b->body, b2Vec2(x, y));
  def.enableLimit = enableLimit;
  def.lowerAngle = lowerAngle;
  def.upperAngle = upperAngle;
  def.enableMotor = enableMotor;
  def.motorSpeed = motorSpeed;
  def.maxMotorTorque = maxMotorTorque;
  def.collideConnected = collideConnected;
  return Physics_CreateJoint(this, &def)->id;
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                            float axisY, float lowerTranslation, float upperTranslation,
                                            bool enableLimit, float maxMotorForce, float motorSpeed,
                                            bool enableMotor, bool collideConnected) {
  a->body->SetAwake(true);
  b->body->SetAwake(true);
  if (!TwoBodies(a, b)) return -1;
  // The library asserts that its limits are in order, even when they are
  // not used: unused limits are left at 0, used ones must be in order.
  if (!enableLimit) lowerTranslation = upperTranslation = 0.0f;
  // For example, a limit enabled with lower 2 and upper 1 fails here and gives -1, and no joint is
  // made.
  if (!Physics_Check(lowerTranslation <= upperTranslation, L"m_lowerTranslation <= m_upperTranslation")) return -1;
  b2PrismaticJointDef def;
  def.Initialize(a->body, b->body, b2Vec2(x, y), b2Vec2(axisX, axisY));
  def.enableLimit = enableLimit;
  def.lowerTranslation = lowerTranslation;
  def.upperTranslation = upperTranslation;
  def.enableMotor = enableMotor;
  def.maxMotorForce = maxMotorForce;
  def.motorSpeed = motorSpeed;
  def.collideConnected = collideConnected;
  return Physics_CreateJoint(this, &def)->id;
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundAx, float groundAy,
                                         float groundBx, float groundBy, float localAx, float localAy,
                                         float localBx, float localBy, float ratio, float maxLengthA,
                                         float maxLengthB, bool collideConnected) {
  a->body->SetAwake(true);
  b->body->SetAwake(true);
  if (!TwoBodies(a, b)) return -1;
  // The library's pulley divides by its ratio.
  if (!Physics_Check(ratio > b2_epsilon, L"ratio > b2_epsilon")) return -1;
  const b2Vec2 groundA(groundAx, groundAy), groundB(groundBx, groundBy);
  // Initialize needs world anchors, so the body-frame anchors are converted using each body's
  // current pose.
  const b2Vec2 anchorA = a->body->GetWorldPoint(b2Vec2(localAx, localAy));
  const b2Vec2 anchorB = b->body->GetWorldPoint(b2Vec2(localBx, localBy));
  b2PulleyJointDef def;
  def.Initialize(a->body, b->body, groundA, groundB, anchorA, anchorB, ratio);
  def.collideConnected = collideConnected;
  CPhysicsJoint* record = Physics_CreateJoint(this, &def);
  // Both limits hang from the world's ground body, which Ground makes on first need. They are kept
  // only in the record.
  record->limitA = PulleyLimit(world, Ground(), a->body, groundA, anchorA, maxLengthA);
  record->limitB = PulleyLimit(world, Ground(), b->body, groundB, anchorB, maxLengthB);
  return record->id;
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2,
                                       float ratio) {
  a->body->SetAwake(true);
  b->body->SetAwake(true);
  if (!TwoBodies(a, b)) return -1;
  CPhysicsJoint* first = Physics_FindJoint(joint1);
  CPhysicsJoint* second = Physics_FindJoint(joint2);
  // An unknown id, including a destroyed one, refuses the gear.
  if (first == nullptr || second == nullptr) return -1;
  auto geared = [](const b2Joint* j) { return j->GetType() == e_revoluteJoint || j->GetType() == e_prismaticJoint; };
  if (!geared(first->joint) || !geared(second->joint)) return -1;
  // Joints of another world cannot be geared here.
  if (first->world != this || second->world != this) return -1;
  b2GearJointDef def;
  def.bodyA = a->body;
  def.bodyB = b->body;
  def.joint1 = first->joint;
  def.joint2 = second->joint;
  def.ratio = ratio;
  // Collision between the geared bodies is always off, whatever the other joints allow.
  def.collideConnected = false;
  return Physics_CreateJoint(this, &def)->id;
}

// An unknown id is ignored.
void CPhysicsWorld::DeleteJoint(int32_t id) { Physics_DestroyJoint(id); }

// --- Motor and properties ----------------------------------------------------------------

void CPhysicsJoint::EnableMotor(bool flag) {
  // Joints of other types ignore the call and wake nothing.
  switch (joint->GetType()) {
    case e_revoluteJoint:
      WakeBoth(joint);
      static_cast<b2RevoluteJoint*>(joint)->EnableMotor(flag);
      break;
    case e_prismaticJoint:
      WakeBoth(joint);
      static_cast<b2PrismaticJoint*>(joint)->EnableMotor(flag);
      break;
    default:
      break;
  }
}

double CPhysicsJoint::GetValue(int32_t property) {
  const b2JointType type = joint->GetType();
  // The reaction values are those of a library step of the current room's
  // world; 0 without one.
  auto inverseStep = [] {
    // The current world's update speed serves as the inverse step. An impulse of 0.5 at speed 60
    // reads 30. This is the current room's world, which may not be the world that holds the joint.
    const CPhysicsWorld* w = g_PhysicsCurrentWorld != nullptr ? g_PhysicsCurrentWorld() : nullptr;
    return w != nullptr ? static_cast<float>(w->updateSpeed) : 0.0f;
  };
  // g_PhysicsCurrentWorld may be unset or may return null; either case reads every reaction as 0.
  const bool hasWorld = g_PhysicsCurrentWorld != nullptr && g_PhysicsCurrentWorld() != nullptr;
  switch (property) {
    case ePhyJointAnchor1X: return joint->GetAnchorA().x;
    case ePhyJointAnchor1Y: return joint->GetAnchorA().y;
    case ePhyJointAnchor2X: return joint->GetAnchorB().x;
    case ePhyJointAnchor2Y: return joint->GetAnchorB().y;
    case ePhyJointReactionForceX: return hasWorld ? joint->GetReactionForce(inverseStep()).x : 0.0;
    case ePhyJointReactionForceY: return hasWorld ? joint->GetReactionForce(inverseStep()).y : 0.0;
    case ePhyJointReactionTorque: return hasWorld ? joint->GetReactionTorque(inverseStep()) : 0.0;
    case ePhyJointMotorSpeed:
      if (type == e_revoluteJoint) return static_cast<b2RevoluteJoint*>(joint)->GetMotorSpeed();
      if (type == e_prismaticJoint) return static_cast<b2PrismaticJoint*>(joint)->GetMotorSpeed();
      return 0.0;
    case ePhyJointAngle:
      return type == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(joint)->GetJointAngle() : 0.0;
    case ePhyJointMotorTorque:
      // The accumulated motor impulse: the torque at an inverse step of 1.
      return type == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(joint)->GetMotorTorque(1.0f) : 0.0;
    case ePhyJointTranslation:
      return type == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(joint)->GetJointTranslation() : 0.0;
    case ePhyJointSpeed:
      return type == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(joint)->GetJointSpeed() : 0.0;
    case ePhyJointMotorForce:
      // Like the torque, this is the accumulated impulse: the force at an inverse step of 1.
      return type == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(joint)->GetMotorForce(1.0f) : 0.0;
    case ePhyJointLength1:
      if (type == e_distanceJoint) return static_cast<b2DistanceJoint*>(joint)->GetLength();
      // For a pulley, the first length is the current length of side A, not a setting.
      if (type == e_pulleyJoint) return static_cast<b2PulleyJoint*>(joint)->GetCurrentLengthA();
      return 0.0;
    case ePhyJointLength2:
      return type == e_pulleyJoint ? static_cast<b2PulleyJoint*>(joint)->GetCurrentLengthB() : 0.0;
    // These come from the record, not the library, which holds only stiffness and damping.
    case ePhyJointDampingRatio: return type == e_distanceJoint ? dampingRatio : 0.0f;
    case ePhyJointFrequency: return type == e_distanceJoint ? frequency : 0.0f;
    default: return 0.0;  // no reader: the maximum motor torque and force among them
  }
}

void CPhysicsJoint::SetValue(int32_t property, double value) {
  const b2JointType type = joint->GetType();
  // Values are narrowed to float, the library's precision.
  const float v = static_cast<float>(value);
  switch (property) {
    case ePhyJointMotorSpeed:
      if (type == e_revoluteJoint) {
        WakeBoth(joint);
        static_cast<b2RevoluteJoint*>(joint)->SetMotorSpeed(v);
      } else if (type == e_prismaticJoint) {
        WakeBoth(joint);
        static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(v);
      }
      break;
    // Unlike a speed change, the maximums wake no body.
    case ePhyJointMaxMotorTorque:
      if (type == e_revoluteJoint) static_cast<b2RevoluteJoint*>(joint)->SetMaxMotorTorque(v);
      break;
    case ePhyJointMaxMotorForce:
      if (type == e_prismaticJoint) static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(v);
      break;
    case ePhyJointLength1:
      if (type == e_distanceJoint) {
        // The spring is worked out again so that a rigid joint's limits move to the new length.
        static_cast<b2DistanceJoint*>(joint)->SetLength(v);
        ApplyDistanceSpring(this);
      }
      break;
    case ePhyJointDampingRatio:
      if (type == e_distanceJoint) {
        dampingRatio = v;
        ApplyDistanceSpring(this);
      }
      break;
    case ePhyJointFrequency:
      if (type == e_distanceJoint) {
        // A frequency of 0 makes the joint rigid at its rest length, not at the current distance
        // of its anchors. Any positive frequency turns it back into a spring.
        frequency = v;
        ApplyDistanceSpring(this);
      }
      break;
    default:
      break;
  }
}
