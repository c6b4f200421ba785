// The physics built-ins: the world of the current room, fixtures and their
// binding, forces on the calling instance's body, the overlap test, joints
// and the debug drawing.  Each handler checks its arguments against the
// current room, its world, the fixture list, the joint records and the
// caller's body, converts pixels to metres and degrees to radians, and
// reports misuse as a non-fatal run-time error, after which it does
// nothing more.  Ids, indexes and instance arguments are rounded (ties to
// even); flags of the world and fixture functions are set above 0.5, those
// of the joint functions when the rounded value is above 0.5.  Only the
// handlers that answer something touch their result.
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Args.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Services.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceWorld.h"

namespace {

// The room owns each world through ownedPhysicsWorld, and physicsWorld points at it, so
// physics_world_create must run in a room before the shape, bind, force, overlap and joint
// handlers can do anything. Fixtures are records looked up by id. They get their shape and
// properties first and become bodies only when bound, one body per target instance, through
// CreateBody. The joint handlers resolve two instances, then check their bodies, then check the
// world, and answer a joint id from the world or -1. ForTargets and JointInstance turn the same
// instance-argument codes into instances, except that -2 and -3 mean different things in each.
const char kNoRoom[] = "No room is available to create a physics world for";
const char kNoWorld[] = "The current room does not have a physics world representation";
const char kNoFixture[] = "The physics fixture does not exist";
const char kNoBody[] = "The instance does not have an associated physics representation";
const char kBindNoWorld[] = "Cannot bind a fixture if no physics world exists for the current room";
const char kNoJoint[] = "A joint does not exist";
const char kBadPoint[] = "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";

void Report(const char* message) { Error_ReportRunTime(message, false); }

// Unlike RoomWorld, this gives null without a message, so each caller reports on its own and picks
// its wording.
CPhysicsWorld* World() { return g_CurrentRoom != nullptr ? g_CurrentRoom->physicsWorld : nullptr; }

#define PHY_ARGS CValue &result, CInstance *self, CInstance *other, int argc, CValue *args
#define I(n) ArgInt(argc, args, n)
#define F(n) ArgFloat(argc, args, n)
// Flags of the world and fixture functions, and of the joint functions.
#define FLAG(n) ArgStrictFlag(argc, args, n)
// The rounded value must be 1 or more: 0.7 rounds to 1 and counts as set, while 0.5 rounds to 0
// and does not.
#define JFLAG(n) (ArgInt(argc, args, n) > 0.5)

// Only the -3 and object-index paths of ForTargets use this test. An instance named by id, or the
// caller itself, is visited even when marked or deactivated.
bool Live(const CInstance* instance) { return !instance->i_marked && !instance->i_deactivated; }

// Calls visit for every instance a bind or overlap target names: -1 the
// caller, -3 every live instance of the room's active list, an object index
// every live instance of the object or its descendants, an id that
// instance.  False when an id names no instance.
template <typename Visit>
bool ForTargets(CInstance* self, int32_t target, Visit visit) {
  // Here visit's answer is ignored. A null caller visits nothing but still counts as found.
  if (target == -1) {
    if (self != nullptr) visit(self);
    return true;
  }
  if (target == -3) {
    if (g_CurrentRoom == nullptr) return true;
    for (CInstance* i = g_CurrentRoom->activeHead; i != nullptr; i = i->i_next)
      if (Live(i) && visit(i)) return true;
    return true;
  }
  // An unknown object index visits nothing and still answers true. Any negative value other than
  // -1 and -3 falls through every test to true without a visit.
  if (target >= 0 && target < 100000) {
    CObject* object = Object_Get(target);
    if (object == nullptr) return true;
    for (InstanceListNode* n = object->descendantInstances.head; n != nullptr; n = n->next)
      if (Live(n->instance) && visit(n->instance)) return true;
    return true;
  }
  if (target >= 100000) {
    // This is the only failing case. An id that is found is visited without the Live test.
    CInstance* instance = g_InstanceIdHash.Find(target);
    if (instance == nullptr) return false;
    visit(instance);
  }
  return true;
}

// The instance a joint argument names: -1 the caller, -2 the other
// instance, an object index the first instance of the object or its
// descendants, an id that instance; null when it names none.
CInstance* JointInstance(CInstance* self, CInstance* other, int32_t value) {
  if (value == -1) return self;
  if (value == -2) return other;
  // The object-index case takes the head of the descendant list, with no Live test. -3 and every
  // other negative value name nothing here.
  if (value >= 0 && value < 100000) {
    CObject* object = Object_Get(value);
    return object != nullptr && object->descendantInstances.head != nullptr ? object->descendantInstances.head->instance
                                                                            : nullptr;
  }
  if (value >= 100000) return g_InstanceIdHash.Find(value);
  return nullptr;
}

// Resolves the two instances of a joint creation and checks their bodies
// and the world; false after the message.
bool JointBodies(const char* name, CInstance* self, CInstance* other, int argc, CValue* args, CPhysicsObject** a,
                 CPhysicsObject** b) {
  CInstance* first = JointInstance(self, other, I(0));
  if (first == nullptr) {
    Error_ReportRunTimeF(false, "Unable to find instance: %d", I(0));
    return false;
  }
  CInstance* second = JointInstance(self, other, I(1));
  if (second == nullptr) {
    Error_ReportRunTimeF(false, "Unable to find instance: %d", I(1));
    return false;
  }
  *a = first->i_physicsobject;
  *b = second->i_physicsobject;
  // The wording depends on whether the room has a world: with one, the handler's name is put in
  // the message, and without one, the generic no-world text is used.
  if (*a == nullptr || *b == nullptr) {
    if (World() != nullptr)
      Error_ReportRunTimeF(false, "%s: An instance does not have an associated physics representation", name);
    else
      Report(kNoWorld);
    return false;
  }
  return true;
}

// Both bodies must lie in the current room's world.
bool InWorld(CPhysicsWorld* world, const CPhysicsObject* a, const CPhysicsObject* b) {
  // When this is false, each joint handler returns its preset -1 without a message.
  return a->world == world && b->world == world && a->body != nullptr && b->body != nullptr;
}

// --- World -----------------------------------------------------------------------------

void F_PhysicsWorldCreate(PHY_ARGS) {
  CRoom* room = g_CurrentRoom;
  if (room == nullptr) return Report(kNoRoom);
  // A second call keeps the existing world object and only refreshes its scale from the argument
  // and its update speed from the room.
  if (room->physicsWorld != nullptr) {
    room->physicsWorld->pixelToMetre = F(0);
    room->physicsWorld->updateSpeed = room->speed;
    return;
  }
  // reset releases any earlier owned world before the raw pointer is taken from the new one, so
  // physicsWorld always aliases the owned object.
  room->ownedPhysicsWorld.reset(new CPhysicsWorld(F(0), room->speed));
  room->physicsWorld = room->ownedPhysicsWorld.get();
}

// The world of a function that needs the current room and its world.
CPhysicsWorld* RoomWorld() {
  // The two failures report different texts, but both give null, so the handlers that use this
  // need only one test.
  if (g_CurrentRoom == nullptr) {
    Report(kNoRoom);
    return nullptr;
  }
  if (g_CurrentRoom->physicsWorld == nullptr) Report(kNoWorld);
  return g_CurrentRoom->physicsWorld;
}

void F_PhysicsWorldGravity(PHY_ARGS) {
  if (CPhysicsWorld* world = RoomWorld()) world->SetGravity(ArgReal(argc, args, 0), ArgReal(argc, args, 1));
}

void F_PhysicsWorldUpdateSpeed(PHY_ARGS) {
  if (CPhysicsWorld* world = RoomWorld()) world->updateSpeed = I(0);
}

void F_PhysicsWorldUpdateIterations(PHY_ARGS) {
  if (CPhysicsWorld* world = RoomWorld()) world->iterations = I(0);
}

void F_PhysicsWorldDrawDebug(PHY_ARGS) {
  CPhysicsWorld* world = World();
  if (world == nullptr) return Report(kNoWorld);
  world->DrawDebug(ArgTrunc(argc, args, 0));
}

void F_PhysicsPauseEnable(PHY_ARGS) {
  CPhysicsWorld* world = World();
  if (world == nullptr)
    return Report("physics_pause_enable() The current room does not have a physics world representation");
  // The flag is set only for values above 0.5: 0.5 leaves it false, 0.51 sets it.
  world->paused = FLAG(0);
}

// --- Fixtures ----------------------------------------------------------------------------

// The fixture the first argument names; null after the message.
CPhysicsFixture* Fixture(int argc, CValue* args) {
  // The rounded first argument is the fixture id in every fixture handler, and a missing record is
  // reported here once.
  CPhysicsFixture* fixture = Physics_FindFixture(I(0));
  if (fixture == nullptr) Report(kNoFixture);
  return fixture;
}

void F_PhysicsFixtureCreate(PHY_ARGS) { result.SetReal(Physics_CreateFixture()->id); }

void F_PhysicsFixtureSetKinematic(PHY_ARGS) {
  // The flag is always set to true; no second argument is read.
  if (CPhysicsFixture* f = Fixture(argc, args)) f->kinematic = true;
}
void F_PhysicsFixtureSetAwake(PHY_ARGS) {
  if (CPhysicsFixture* f = Fixture(argc, args)) f->awake = FLAG(1);
}
void F_PhysicsFixtureSetDensity(PHY_ARGS) {
  if (CPhysicsFixture* f = Fixture(argc, args)) f->density = F(1);
}
void F_PhysicsFixtureSetRestitution(PHY_ARGS) {
  if (CPhysicsFixture* f = Fixture(argc, args)) f->restitution = F(1);
}
void F_PhysicsFixtureSetFriction(PHY_ARGS) {
  if (CPhysicsFixture* f = Fixture(argc, args)) f->friction = F(1);
}
// For example, 65535 and -1 both end up as -1, and 40000 becomes -25536.
void F_PhysicsFixtureSetCollisionGroup(PHY_ARGS) {
  // Kept to its low 16 bits, as a signed group index.
  if (CPhysicsFixture* f = Fixture(argc, args)) f->collisionGroup = static_cast<int16_t>(static_cast<uint16_t>(I(1)));
}
void F_PhysicsFixtureSetSensor(PHY_ARGS) {
  if (CPhysicsFixture* f = Fixture(argc, args)) f->isSensor = FLAG(1);
}
void F_PhysicsFixtureSetLinearDamping(PHY_ARGS) {
  if (CPhysicsFixture* f = Fixture(argc, args)) f->linearDamping = F(1);
}
void F_PhysicsFixtureSetAngularDamping(PHY_ARGS) {
  if (CPhysicsFixture* f = Fixture(argc, args)) f->angularDamping = F(1);
}

void F_PhysicsFixtureSetCircleShape(PHY_ARGS) {
  // The fixture is checked before the world, so an unknown id reports kNoFixture even in a room
  // without a world.
  CPhysicsFixture* f = Fixture(argc, args);
  if (f == nullptr) return;
  CPhysicsWorld* world = World();
  if (world == nullptr) return Report(kNoWorld);
  // The radius is scaled to metres: 32 pixels with a pixelToMetre of 0.1 becomes 3.2.
  f->SetCircleShape(F(1) * world->pixelToMetre);
}

void F_PhysicsFixtureSetBoxShape(PHY_ARGS) {
  CPhysicsFixture* f = Fixture(argc, args);
  if (f == nullptr) return;
  CPhysicsWorld* world = World();
  if (world == nullptr) return Report(kNoWorld);
  // Both sizes are scaled the same way as the circle radius.
  f->SetBoxShape(F(1) * world->pixelToMetre, F(2) * world->pixelToMetre);
}

void F_PhysicsFixtureSetPolygonShape(PHY_ARGS) {
  if (CPhysicsFixture* f = Fixture(argc, args)) f->SetPolygonShape();
}

void F_PhysicsFixtureAddPoint(PHY_ARGS) {
  CPhysicsFixture* f = Fixture(argc, args);
  if (f == nullptr) return;
  CPhysicsWorld* world = World();
  if (world == nullptr) return Report(kNoWorld);
  // The point is scaled before AddPoint tests it. A rejected point reports the polygon rules and
  // changes nothing here.
  if (!f->AddPoint(F(1) * world->pixelToMetre, F(2) * world->pixelToMetre)) Report(kBadPoint);
}

void F_PhysicsFixtureBind(PHY_ARGS) {
  CPhysicsFixture* f = Fixture(argc, args);
  if (f == nullptr) return;
  CPhysicsWorld* world = World();
  if (world == nullptr) return Report(kBindNoWorld);
  // Each target gets its own body made from the same fixture.
  const bool found = ForTargets(self, I(1), [&](CInstance* instance) {
    world->CreateBody(f, instance);
    return false;
  });
  // This is reached only for an id of 100000 or more that names no instance, and the targets bound
  // before it are not undone.
  if (!found) Report("  is not valid.");
}

// Nothing is looked up here, so an unknown id gives no message from this handler.
void F_PhysicsFixtureDelete(PHY_ARGS) { Physics_DeleteFixture(I(0)); }

// --- The caller's body ----------------------------------------------------------------------

// The caller's body; null after the message.
CPhysicsObject* Body(CInstance* self) {
  // A null caller, a caller without a physics object, and an object without a body all give the
  // same message.
  CPhysicsObject* object = self != nullptr ? self->i_physicsobject : nullptr;
  if (object == nullptr || object->body == nullptr) {
    Report(kNoBody);
    return nullptr;
  }
  return object;
}

// The caller's body and the current room's world; null after the message.
CPhysicsObject* BodyInWorld(CInstance* self, CPhysicsWorld** world) {
  // The body is checked before the world, so a caller without a body reports kNoBody even when the
  // room has no world.
  CPhysicsObject* object = Body(self);
  if (object == nullptr) return nullptr;
  *world = World();
  if (*world == nullptr) {
    Report(kNoWorld);
    return nullptr;
  }
  return object;
}

void F_PhysicsApplyForce(PHY_ARGS) {
  CPhysicsWorld* w = nullptr;
  // Only the first two arguments are scaled to metres; the other two are passed as given. The
  // three handlers below follow the same pattern.
  if (CPhysicsObject* o = BodyInWorld(self, &w))
    o->ApplyForce(F(0) * w->pixelToMetre, F(1) * w->pixelToMetre, F(2), F(3));
}
void F_PhysicsApplyImpulse(PHY_ARGS) {
  CPhysicsWorld* w = nullptr;
  if (CPhysicsObject* o = BodyInWorld(self, &w))
    o->ApplyImpulse(F(0) * w->pixelToMetre, F(1) * w->pixelToMetre, F(2), F(3));
}
void F_PhysicsApplyLocalForce(PHY_ARGS) {
  CPhysicsWorld* w = nullptr;
  if (CPhysicsObject* o = BodyInWorld(self, &w))
    o->ApplyLocalForce(F(0) * w->pixelToMetre, F(1) * w->pixelToMetre, F(2), F(3));
}
void F_PhysicsApplyLocalImpulse(PHY_ARGS) {
  CPhysicsWorld* w = nullptr;
  if (CPhysicsObject* o = BodyInWorld(self, &w))
    o->ApplyLocalImpulse(F(0) * w->pixelToMetre, F(1) * w->pixelToMetre, F(2), F(3));
}
void F_PhysicsApplyTorque(PHY_ARGS) {
  // Nothing is scaled, so unlike the other force handlers this needs no world.
  if (CPhysicsObject* o = Body(self)) o->ApplyTorque(F(0));
}
void F_PhysicsMassProperties(PHY_ARGS) {
  CPhysicsWorld* w = nullptr;
  // Only the middle two arguments are scaled; the first and last are passed as given.
  if (CPhysicsObject* o = BodyInWorld(self, &w))
    o->SetMassData(F(0), F(1) * w->pixelToMetre, F(2) * w->pixelToMetre, F(3));
}

void F_PhysicsDrawDebug(PHY_ARGS) {
  CPhysicsWorld* world = World();
  if (world == nullptr) return Report(kNoWorld);
  CPhysicsObject* object = self != nullptr ? self->i_physicsobject : nullptr;
  // The factor turns metres back into pixels: a pixelToMetre of 0.1 gives 10. A caller without a
  // body is skipped without a message.
  if (object != nullptr) object->DrawDebug(1.0f / world->pixelToMetre);
}

void F_PhysicsTestOverlap(PHY_ARGS) {
  // Preset so that every early return answers 0.
  result.SetReal(0.0);
  CPhysicsWorld* world = nullptr;
  CPhysicsObject* object = BodyInWorld(self, &world);
  if (object == nullptr) return;
  const float x = F(0) * world->pixelToMetre, y = F(1) * world->pixelToMetre;
  // Degrees become radians: 90 gives kPhysicsPi / 2.
  const float angle = F(2) * kPhysicsPi / 180.0f;
  bool overlap = false;
  const bool found = ForTargets(self, I(3), [&](CInstance* target) {
    // The test runs on the body's own world, while the scale above comes from the current room's
    // world.
    overlap = object->world->TestOverlap(object, x, y, angle, target);
    return overlap;
  });
  // found is false only for an unknown instance id. The answer then stays 0.
  if (!found) return Report("physics_test_overlap:   is not valid.");
  if (overlap) result.SetReal(1.0);
}

// --- Joints -------------------------------------------------------------------------------

void F_PhysicsJointDistanceCreate(PHY_ARGS) {
  // Preset so that every early return answers -1.
  result.SetReal(-1.0);
  CPhysicsObject *a, *b;
  if (!JointBodies("physics_joint_distance_create", self, other, argc, args, &a, &b)) return;
  CPhysicsWorld* w = World();
  if (w == nullptr) return Report(kNoWorld);
  if (!InWorld(w, a, b)) return;
  const float s = w->pixelToMetre;
  // The four values after the instances are all scaled to metres, and the last argument is a joint
  // flag.
  result.SetReal(w->CreateDistanceJoint(a, b, F(2) * s, F(3) * s, F(4) * s, F(5) * s, JFLAG(6)));
}

void F_PhysicsJointRevoluteCreate(PHY_ARGS) {
  result.SetReal(-1.0);
  CPhysicsObject *a, *b;
  if (!JointBodies("physics_joint_revolute_create", self, other, argc, args, &a, &b)) return;
  CPhysicsWorld* w = World();
  if (w == nullptr) return Report(kNoWorld);
  if (!InWorld(w, a, b)) return;
  const float s = w->pixelToMetre;
  const float toRadians = kPhysicsPi / 180.0f;
  // Two values are scaled, two are turned into radians, arguments 7 and 8 are passed as given, and
  // arguments 6, 9 and 10 are joint flags.
  result.SetReal(w->CreateRevoluteJoint(a, b, F(2) * s, F(3) * s, F(4) * toRadians, F(5) * toRadians, JFLAG(6),
                                        F(7), F(8), JFLAG(9), JFLAG(10)));
}

void F_PhysicsJointPrismaticCreate(PHY_ARGS) {
  result.SetReal(-1.0);
  CPhysicsObject *a, *b;
  if (!JointBodies("physics_joint_prismatic_create", self, other, argc, args, &a, &b)) return;
  CPhysicsWorld* w = World();
  if (w == nullptr) return Report(kNoWorld);
  if (!InWorld(w, a, b)) return;
  const float s = w->pixelToMetre;
  // Arguments 4, 5, 9 and 10 are passed as given, 2, 3, 6 and 7 are scaled, and 8, 11 and 12 are
  // joint flags.
  result.SetReal(w->CreatePrismaticJoint(a, b, F(2) * s, F(3) * s, F(4), F(5), F(6) * s, F(7) * s, JFLAG(8), F(9),
                                         F(10), JFLAG(11), JFLAG(12)));
}

void F_PhysicsJointPulleyCreate(PHY_ARGS) {
  result.SetReal(-1.0);
  CPhysicsObject *a, *b;
  if (!JointBodies("physics_joint_pulley_create", self, other, argc, args, &a, &b)) return;
  CPhysicsWorld* w = World();
  if (w == nullptr) return Report(kNoWorld);
  if (!InWorld(w, a, b)) return;
  const float s = w->pixelToMetre;
  // Every length argument is scaled, argument 10 is passed as given, and argument 13 is a joint
  // flag.
  result.SetReal(w->CreatePulleyJoint(a, b, F(2) * s, F(3) * s, F(4) * s, F(5) * s, F(6) * s, F(7) * s, F(8) * s,
                                      F(9) * s, F(10), F(11) * s, F(12) * s, JFLAG(13)));
}

void F_PhysicsJointGearCreate(PHY_ARGS) {
  result.SetReal(-1.0);
  CPhysicsObject *a, *b;
  if (!JointBodies("physics_joint_gear_create", self, other, argc, args, &a, &b)) return;
  // Both joint ids are checked before the world, so a missing joint reports kNoJoint even when the
  // room has no world.
  if (Physics_FindJoint(I(2)) == nullptr || Physics_FindJoint(I(3)) == nullptr) return Report(kNoJoint);
  CPhysicsWorld* w = World();
  if (w == nullptr) return Report(kNoWorld);
  if (!InWorld(w, a, b)) return;
  // The joint ids are passed on rather than the looked-up records, and the last value is not
  // scaled.
  result.SetReal(w->CreateGearJoint(a, b, I(2), I(3), F(4)));
}

void F_PhysicsJointEnableMotor(PHY_ARGS) {
  CPhysicsJoint* joint = Physics_FindJoint(I(0));
  if (joint == nullptr) return Report(kNoJoint);
  joint->EnableMotor(JFLAG(1));
}

void F_PhysicsJointGetValue(PHY_ARGS) {
  // Preset so that an unknown joint answers 0.
  result.SetReal(0.0);
  CPhysicsJoint* joint = Physics_FindJoint(I(0));
  if (joint == nullptr) return Report(kNoJoint);
  // The second argument, rounded, selects which value GetValue answers.
  result.SetReal(joint->GetValue(I(1)));
}

void F_PhysicsJointSetValue(PHY_ARGS) {
  CPhysicsJoint* joint = Physics_FindJoint(I(0));
  if (joint == nullptr) return Report(kNoJoint);
  joint->SetValue(I(1), ArgReal(argc, args, 2));
}

void F_PhysicsJointDelete(PHY_ARGS) {
  CPhysicsWorld* world = World();
  if (world == nullptr) return Report(kNoWorld);
  // The id goes straight to the world with no lookup, so the only message is for a missing world.
  world->DeleteJoint(I(0));
}

#undef PHY_ARGS
#undef I
#undef F
#undef FLAG
#undef JFLAG

}  // namespace

// The count in each row equals the number of arguments its handler reads; for example,
// physics_joint_revolute_create reads indexes 0 to 10 and has 11.
void InitPhysicsFunctions() {
  Code_Function_Add("physics_world_create", F_PhysicsWorldCreate, 1);
  Code_Function_Add("physics_world_gravity", F_PhysicsWorldGravity, 2);
  Code_Function_Add("physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1);
  Code_Function_Add("physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1);
  Code_Function_Add("physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1);
  Code_Function_Add("physics_pause_enable", F_PhysicsPauseEnable, 1);
  Code_Function_Add("physics_fixture_create", F_PhysicsFixtureCreate, 0);
  Code_Function_Add("physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1);
  Code_Function_Add("physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2);
  Code_Function_Add("physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2);
  Code_Function_Add("physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2);
  Code_Function_Add("physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2);
  Code_Function_Add("physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2);
  Code_Function_Add("physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2);
  Code_Function_Add("physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2);
  Code_Function_Add("physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2);
  Code_Function_Add("physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2);
  Code_Function_Add("physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3);
  Code_Function_Add("physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1);
  Code_Function_Add("physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3);
  Code_Function_Add("physics_fixture_bind", F_PhysicsFixtureBind, 2);
  Code_Function_Add("physics_fixture_delete", F_PhysicsFixtureDelete, 1);
  Code_Function_Add("physics_apply_force", F_PhysicsApplyForce, 4);
  Code_Function_Add("physics_apply_impulse", F_PhysicsApplyImpulse, 4);
  Code_Function_Add("physics_apply_local_force", F_PhysicsApplyLocalForce, 4);
  Code_Function_Add("physics_apply_local_impulse", F_PhysicsApplyLocalImpulse, 4);
  Code_Function_Add("physics_apply_torque", F_PhysicsApplyTorque, 1);
  Code_Function_Add("physics_mass_properties", F_PhysicsMassProperties, 4);
  Code_Function_Add("physics_draw_debug", F_PhysicsDrawDebug, 0);
  Code_Function_Add("physics_test_overlap", F_PhysicsTestOverlap, 4);
  Code_Function_Add("physics_joint_distance_create", F_PhysicsJointDistanceCreate, 7);
  Code_Function_Add("physics_joint_revolute_create", F_PhysicsJointRevoluteCreate, 11);
  Code_Function_Add("physics_joint_prismatic_create", F_PhysicsJointPrismaticCreate, 13);
  Code_Function_Add("physics_joint_pulley_create", F_PhysicsJointPulleyCreate, 14);
  Code_Function_Add("physics_joint_gear_create", F_PhysicsJointGearCreate, 5);
  Code_Function_Add("physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2);
  Code_Function_Add("physics_joint_get_value", F_PhysicsJointGetValue, 2);
  Code_Function_Add("physics_joint_set_value", F_PhysicsJointSetValue, 3);
  Code_Function_Add("physics_joint_delete", F_PhysicsJointDelete, 1);
}
