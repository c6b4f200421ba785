// Joint records: the process-wide map from the ids game code holds to the
// library's joints, and the joint properties of physics_joint_get_value and
// physics_joint_set_value.
#pragma once

#include <cstdint>

class b2Joint;
struct b2JointDef;
class CPhysicsWorld;

// The property ids (the phy_joint_* constants).
enum PhysicsJointProperty : int32_t {
  ePhyJointAnchor1X = 0,
  ePhyJointAnchor1Y = 1,
  ePhyJointAnchor2X = 2,
  ePhyJointAnchor2Y = 3,
  ePhyJointReactionForceX = 4,
  ePhyJointReactionForceY = 5,
  ePhyJointReactionTorque = 6,
  ePhyJointMotorSpeed = 7,
  ePhyJointAngle = 8,
  ePhyJointMotorTorque = 9,
  ePhyJointMaxMotorTorque = 10,
  ePhyJointTranslation = 11,
  ePhyJointSpeed = 12,
  ePhyJointMotorForce = 13,
  ePhyJointMaxMotorForce = 14,
  ePhyJointLength1 = 15,
  ePhyJointLength2 = 16,
  ePhyJointDampingRatio = 17,
  ePhyJointFrequency = 18,
};

class CPhysicsJoint {
 public:
  // Switches a revolute or prismatic joint's motor, waking both bodies.
  void EnableMotor(bool flag);
  // Values pass unconverted (metres, radians, the library's units); a
  // property that does not apply to the joint's type reads 0 and ignores
  // writes.
  double GetValue(int32_t property);
  void SetValue(int32_t property, double value);

  b2Joint* joint = nullptr;
  int32_t id = 0;
  CPhysicsWorld* world = nullptr;  // the world that holds the joint
  // A distance joint's spring as game code gives it; the library keeps
  // stiffness and damping, worked out from these and the bodies' masses.
  float frequency = 0.0f;
  float dampingRatio = 0.0f;
  // A pulley joint's two length limits: distance joints from the world's
  // ground body to each body, which the library's pulley no longer has.
  b2Joint* limitA = nullptr;
  b2Joint* limitB = nullptr;
};

// Makes the library joint in the world and its record with the next id
// (the first of the run is 1; ids are never reused).
CPhysicsJoint* Physics_CreateJoint(CPhysicsWorld* world, const b2JointDef* def);
// Destroys the joint in the world that holds it (first the gear joints
// built on it) and frees its record; false when no record has the id.
bool Physics_DestroyJoint(int32_t id);
CPhysicsJoint* Physics_FindJoint(int32_t id);
CPhysicsJoint* Physics_FindJointByB2Joint(const b2Joint* joint);
