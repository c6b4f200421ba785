/*
 * Tests the event built-ins against FakeWorld, reached through the dispatcher seam that SetUp
 * installs with Function_SetEventSeam. The seam's plain functions find the world through the
 * static FakeWorld::current, so SetUp must set it before any call, and TearDown clears both the
 * seam and the pointer. Perform climbs from an object through its parents and runs only the
 * nearest defining object's code. Around that call it swaps the g_Event globals, which
 * event_inherited reads to continue the climb. Self and Other are made-up instance pointers that
 * are only compared and used as keys.
 */
#include <functional>
#include <map>
#include <tuple>

#include "BuiltinTest.h"
#include "Function/Function_Event.h"
#include "Function/Function_Services.h"

namespace {

// A small game world for the dispatcher seam: objects with parents, event
// code as callbacks, and a dispatcher that walks the parent chain, keeps the
// running event's globals.
struct FakeWorld {
  using Code = std::function<void(CInstance* self, CInstance* other)>;
  std::map<int32_t, int32_t> parents;                       // object -> parent (-1 none)
  std::map<std::tuple<int32_t, int32_t, int32_t>, Code> events;  // (object, type, number)
  // PerformInstance looks up the instance with at(), so an instance missing from this map throws.
  std::map<CInstance*, int32_t> objectOf;
  std::vector<std::string> log;

  // The member is static because the seam's function pointers carry no context of their own.
  static FakeWorld* current;

  static bool Exists(int32_t object) { return current->parents.count(object) != 0; }
  static int32_t Parent(int32_t object) { return current->parents.at(object); }
  static void Perform(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number) {
    FakeWorld& w = *current;
    // The walk stops at a parent that is not in parents, such as -1 or 77. The guard ends it after
    // 100 steps, so a parent cycle cannot loop forever.
    for (int32_t o = object, guard = 0; Exists(o) && guard < 100; o = Parent(o), ++guard) {
      auto found = w.events.find({o, type, number});
      if (found == w.events.end()) continue;
      // The globals are restored after the code runs, so a nested event_inherited leaves the
      // caller's event intact; the inherited test checks this through g_EventObject.
      int32_t savedObject = g_EventObject, savedType = g_EventType, savedNumber = g_EventNumber;
      g_EventObject = o;
      g_EventType = type;
      g_EventNumber = number;
      found->second(self, other);
      g_EventObject = savedObject;
      g_EventType = savedType;
      g_EventNumber = savedNumber;
      // Ancestors further up run only when this code itself calls event_inherited.
      return;
    }
  }
  static void PerformInstance(CInstance* self, CInstance* other, int32_t type, int32_t number) {
    if (self == nullptr) return;
    Perform(self, other, current->objectOf.at(self), type, number);
  }
};
FakeWorld* FakeWorld::current = nullptr;

// The initializer order follows EventDispatchSeam's members: exists, parent, perform, then
// perform-on-instance.
const EventDispatchSeam kFakeSeam = {FakeWorld::Exists, FakeWorld::Parent, FakeWorld::Perform,
                                     FakeWorld::PerformInstance};

class EventBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMiscFunctions();
    FakeWorld::current = &world_;
    Function_SetEventSeam(&kFakeSeam);
    // C (2) -> B (1) -> A (0); object 5's parent names nothing.
    world_.parents = {{0, -1}, {1, 0}, {2, 1}, {5, 77}};
    // Self is an instance of C and Other an instance of A, so calls made on Self start their walk
    // at object 2.
    world_.objectOf[Self()] = 2;
    world_.objectOf[Other()] = 0;
    // Setting -1 marks that no event is running when a test starts.
    g_EventObject = -1;
    g_EventType = 0;
    g_EventNumber = 0;
  }
  void TearDown() override {
    Function_SetEventSeam(nullptr);
    FakeWorld::current = nullptr;
    BuiltinTest::TearDown();
  }
  // Records which object's code ran, on which self.
  FakeWorld::Code Logger(const std::string& what) {
    return [this, what](CInstance* self, CInstance* other) {
      world_.log.push_back(what + (self == Self() ? " self" : " ?") + (other == Other() ? " other" : " ?"));
    };
  }
  // The tags only supply two distinct addresses; the fake never dereferences these pointers.
  CInstance* Self() { return reinterpret_cast<CInstance*>(&selfTag_); }
  CInstance* Other() { return reinterpret_cast<CInstance*>(&otherTag_); }
  CValue Run(const char* name, std::initializer_list<CValue> args) { return Call(name, args, Self(), Other()); }

  FakeWorld world_;
  int selfTag_ = 0;
  int otherTag_ = 0;
};

TEST_F(EventBuiltins, PerformAndUserEventsRunTheCallersObjectOrItsAncestors) {
  world_.events[{0, 7, 13}] = Logger("A user3");
  world_.events[{2, 3, 0}] = Logger("C step");
  world_.events[{1, 3, 2}] = Logger("B end step");

  // event_user(3) reaches the entry for type 7, number 13, which A defines and C inherits, and the
  // call returns 0.
  EXPECT_EQ(Run("event_user", {R(3)}).val, 0.0);
  Run("event_perform", {R(3), R(0)});
  // 2.4 reaches number 2, which B defines and C inherits.
  Run("event_perform", {R(3), R(2.4)});
  Run("event_perform", {R(3), R(1)});  // no begin-step anywhere: nothing
  EXPECT_EQ(world_.log, (std::vector<std::string>{"A user3 self other", "C step self other", "B end step self other"}));
}

TEST_F(EventBuiltins, PerformObjectRunsAnotherObjectsCodeOnTheCaller) {
  world_.events[{5, 8, 0}] = Logger("E draw");
  world_.events[{1, 8, 0}] = Logger("B draw");
  // Object 5's own code runs even though its parent 77 is unknown. The code runs with the caller's
  // self and other.
  Run("event_perform_object", {R(5), R(8), R(0)});
  Run("event_perform_object", {R(1), R(8), R(0)});
  Run("event_perform_object", {R(123), R(8), R(0)});  // unknown object: nothing
  EXPECT_EQ(world_.log, (std::vector<std::string>{"E draw self other", "B draw self other"}));
}

TEST_F(EventBuiltins, InheritedClimbsOneDefiningAncestorAtATime) {
  // Only C and A define the step event; each calls event_inherited.
  world_.events[{2, 3, 0}] = [this](CInstance* self, CInstance* other) {
    world_.log.push_back("C");
    Call("event_inherited", {}, self, other);
    // After the nested call, g_EventObject is back at 2 because Perform restored it.
    world_.log.push_back("C after " + std::to_string(g_EventObject));
  };
  world_.events[{0, 3, 0}] = [this](CInstance* self, CInstance* other) {
    world_.log.push_back("A");
    Call("event_inherited", {}, self, other);  // A has no parent: nothing
  };
  Run("event_perform", {R(3), R(0)});
  EXPECT_EQ(world_.log, (std::vector<std::string>{"C", "A", "C after 2"}));
  EXPECT_EQ(g_EventObject, -1);
}

TEST_F(EventBuiltins, InheritedWithoutAnExistingParentDoesNothing) {
  world_.events[{77, 3, 0}] = Logger("never");
  g_EventType = 3;
  g_EventNumber = 0;
  const int32_t running[] = {0, 5, -1, 42};  // no parent, missing parent, no object, unknown object
  for (int32_t object : running) {
    g_EventObject = object;
    // Each case returns 0 and runs nothing. This includes object 5, whose parent 77 has step code
    // but is not in parents.
    EXPECT_EQ(Run("event_inherited", {}).val, 0.0);
  }
  EXPECT_TRUE(world_.log.empty());
}

TEST_F(EventBuiltins, AnEmptyDispatcherRunsNothing) {
  // With every seam pointer null, each built-in must do nothing instead of calling through one of
  // them.
  const EventDispatchSeam empty = {nullptr, nullptr, nullptr, nullptr};
  Function_SetEventSeam(&empty);
  world_.events[{2, 3, 0}] = Logger("C step");
  g_EventObject = 2;
  Run("event_perform", {R(3), R(0)});
  Run("event_inherited", {});
  Run("event_perform_object", {R(2), R(3), R(0)});
  EXPECT_TRUE(world_.log.empty());
}

}  // namespace
