// The event built-ins over the game world's own dispatcher, with event code
// compiled from text.
#include "../World/WorldFixture.h"
#include "Function/Function_Services.h"

namespace {

// The world fixture supplies real objects, instances and text-compiled event code, and
// InitMiscFunctions adds the event built-ins on top of it.
class EventBuiltinsInTheWorld : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    InitMiscFunctions();
  }
};

TEST_F(EventBuiltinsInTheWorld, InheritedAndUserEventsFollowTheParentChain) {
  int32_t a = AddObject("A");
  int32_t b = AddObject("B", a);
  int32_t c = AddObject("C", b);
  SetEvent(c, ev_step, 0, "log(\"C\"); event_inherited(); log(\"C done\");");
  SetEvent(a, ev_step, 0, "log(\"A\"); event_inherited();");
  SetEvent(a, ev_other, 13, "log(\"user 3 of A\");");
  SetEvent(b, ev_draw, 0, "log(\"B draw\");");
  CInstance* self = room->AddInstance(0, 0, c);
  CInstance* stranger = room->AddInstance(0, 0, a);

  // Only one of the two step calls matches the step code set with number 0, so the log shows a
  // single pass. In that pass, C's event_inherited skips B, which has no step code, and runs A.
  Run("event_perform(ev_step, ev_step_normal); event_perform(ev_step, ev_step_begin);", self);
  EXPECT_EQ(world_test::Log(), "C;A;C done;");
  world_test::Log().clear();
  // The stranger is an A instance. event_user(3) reaches A's other-event 13, and
  // event_perform_object runs B's draw code even though the stranger is not a B.
  Run("event_user(3); event_perform_object(" + std::to_string(b) + ", ev_draw, 0);", stranger);
  EXPECT_EQ(world_test::Log(), "user 3 of A;B draw;");
}

}  // namespace
