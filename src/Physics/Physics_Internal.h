// What the files of the physics layer share: the library, the contact
// records and their store, the contact listener and filter, the debug
// renderer and the layer's assertions.  The run's part of the physics step
// (Run/Run_Physics.cpp) reads the bodies and contact records through it.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "Physics/Physics_Services.h"

// --- Assertions -----------------------------------------------------------------

// The layer's assertion handler: the condition's result and its text.  It
// starts as one that ignores everything; Physics_InstallAssertHandler
// installs the reporter.
typedef void (*PhysicsAssertHandler)(bool condition, const wchar_t* text);
extern PhysicsAssertHandler g_PhysicsAssertHandler;
// Reports a failed condition through the handler and answers the condition.
// The layer checks what the library would assert on before it calls the
// library: a request that fails is reported and not made, since the
// library's own assertions stop the program.
bool Physics_Check(bool condition, const wchar_t* text);
// Whether the library can work out the body's mass data with one more
// shape of that density (none: as the body is), with rotation fixed or
// free; where it cannot, it asserts (the inertia about the centre of mass
// must come out positive), which shapes of infinite or absurd sizes and
// far-off centres bring about.
bool Physics_MassDataUsable(b2Body* body, const b2Shape* extra, float extraDensity, bool fixedRotation);

// --- Collision filter -----------------------------------------------------------

// A fixture's 32-bit category and mask bits, kept in its user data (the
// library's own filter bits have 16); the group index stays in the library's
// filter.
inline uintptr_t Physics_FilterWord(uint32_t category, uint32_t mask) {
  static_assert(sizeof(uintptr_t) >= 8, "the category and mask words share the fixture's user data");
  return (static_cast<uintptr_t>(mask) << 32) | category;
}
inline uint32_t Physics_FixtureCategory(const b2Fixture* f) {
  return static_cast<uint32_t>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
inline uint32_t Physics_FixtureMask(const b2Fixture* f) {
  return static_cast<uint32_t>(const_cast<b2Fixture*>(f)->GetUserData().pointer >> 32);
}

// Two fixtures of the same non-zero group collide when the group is
// positive and never when it is negative; otherwise each one's mask must
// have a bit of the other's category.
class CPhysicsContactFilter : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

inline CInstance* Physics_BodyInstance(const b2Body* body) {
  return reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// --- Contact records --------------------------------------------------------------

constexpr int32_t kMaxContactManifolds = 8;

// One report of a touching pair: a copy of the contact's manifold and the
// world manifold (normal and points in metres) worked out at that moment.
struct PhysicsContactReport {
  b2Manifold manifold;
  b2WorldManifold world;
  int32_t next;  // the pair's next report, -1 after the last
};

// One touching fixture pair of a step, with its reports (at most 8) in
// report order: the first fixture is the one the library reported first.
struct PhysicsContactRecord {
  b2Fixture* fixtureA;
  b2Fixture* fixtureB;
  int32_t manifoldCount;
  int32_t first;  // its first report
  int32_t last;   // its last report
};

// The records of one step, found by their fixture pair through a hash
// (reports come once per pair and library sub-step: thousands a step), and
// taken back last gathered first.  Records and reports lie in two arrays
// that fill from their start each step.
class PhysicsContactStore {
 public:
  // Forgets every record (the start of a step).
  void Begin();
  // Adds a report to its pair's record, or starts the pair's record.
  void Add(b2Contact* contact);
  // The last record in use, now out of use; null when none is left.
  PhysicsContactRecord* Pop();
  // Drops the records still waiting that involve the body, and clears the
  // current record's fixtures when it does (its body is being destroyed).
  void Forget(const b2Body* body);
  const PhysicsContactReport& Report(int32_t index) const { return m_Reports[static_cast<size_t>(index)]; }

  int32_t count = 0;
  PhysicsContactRecord* current = nullptr;

 private:
  struct Slot {
    const b2Fixture* low;
    const b2Fixture* high;
    int32_t record;
    uint32_t stamp;  // a slot of another stamp is empty
  };
  Slot* Find(const b2Fixture* low, const b2Fixture* high);
  void Grow();
  // A new report of the contact; its index.
  int32_t NewReport(b2Contact* contact);

  std::vector<PhysicsContactRecord> m_Records;
  std::vector<PhysicsContactReport> m_Reports;
  int32_t m_ReportCount = 0;
  std::vector<Slot> m_Slots;
  uint32_t m_Stamp = 1;
  uint32_t m_Shift = 64;
};

class CRunnerContactListener : public b2ContactListener {
 public:
  explicit CRunnerContactListener(CPhysicsWorld* owner) : m_Owner(owner) {}
  // Records the contact when either fixture is a sensor (sensor contacts
  // are never solved, so PostSolve does not see them).
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact*) override {}
  void PreSolve(b2Contact*, const b2Manifold*) override {}
  // Records every solved contact, once per library step.
  void PostSolve(b2Contact* contact, const b2ContactImpulse*) override;

 private:
  CPhysicsWorld* m_Owner;
};

// --- Debug drawing --------------------------------------------------------------------

// The library's debug drawing on the game's 2D drawing: coordinates are
// divided by the world's scale, colours become the draw colour.
class CPhysicsDebugRender : public b2Draw {
 public:
  explicit CPhysicsDebugRender(CPhysicsWorld* owner) : m_Owner(owner) {}
  void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
  void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
  void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

  // The draw colour from a library colour: each component's integer part
  // of component * 256, low 8 bits, red in the low byte.
  static uint32_t Colour(const b2Color& colour);

 private:
  float S(float metres) const { return metres / m_Owner->pixelToMetre; }
  CPhysicsWorld* m_Owner;
};

// --- Joints ----------------------------------------------------------------------------

// Destroys every joint that has a record and is attached to the body (with
// the gear joints that use them).
void Physics_DestroyBodyJoints(b2Body* body);
// Forgets the records of every joint of the world (the world is going).
void Physics_ForgetWorldJoints(const CPhysicsWorld* world);
void Physics_FreeJoints();
void Physics_FreeFixtures();
