// With-loops over instances that the body itself destroys or deactivates:
// the tree interpreter skips an instance whose turn comes after it was
// destroyed or deactivated, while the virtual machine visits every instance
// it collected when the loop began.  An instance whose change into an
// object waits for the end of the phase is found through that object by the
// virtual machine alone.
#include "WorldFixture.h"
#include "Run/Run_InstanceWorld.h"

using namespace world_test;

namespace {

class WithLoopTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    controller = room->AddInstance(0, 0, AddObject("controller"));
    ball = AddObject("ball");
    // 100002 .. 100005, one depth: list order is arrival order.
    for (int i = 0; i < 4; ++i) room->AddInstance(0, 0, ball);
  }

  void TearDown() override {
    g_UseVM = 1;
    WorldTest::TearDown();
  }

  CInstance* controller = nullptr;
  int32_t ball = 0;
};

TEST_F(WithLoopTest, AnInstanceTheBodyTakesOutBeforeItsTurnIsSkippedOnlyByTheTreeInterpreter) {
  struct Case {
    const char* selector;
    const char* takeOut;  // run once, by the first instance visited
    bool vm;
    const char* expected;
  };
  // The tree interpreter visits 100002 first; the virtual machine, with
  // more than two instances, visits the last collected first.
  const Case cases[] = {
      {"ball", "with (100003) instance_destroy()", false, "100002;100004;100005;"},
      {"ball", "instance_deactivate_object(100003)", false, "100002;100004;100005;"},
      {"all", "with (100003) instance_destroy()", false, "100001;100002;100004;100005;"},
      {"ball", "with (100003) instance_destroy()", true, "100005;100004;100003;100002;"},
      {"ball", "instance_deactivate_object(100003)", true, "100005;100004;100003;100002;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.selector) + " / " + c.takeOut + (c.vm ? " / vm" : " / tree"));
    for (CInstance* i = room->activeHead; i != nullptr; i = i->i_next) i->i_marked = i->i_deactivated = i->i_destroyfired = 0;
    Log().clear();
    g_UseVM = c.vm ? 1 : 0;
    Run(std::string("global.done = false; with (") + c.selector + ") { log(id); if (!global.done) { global.done = true; " +
            c.takeOut + "; } }",
        controller);
    EXPECT_EQ(Log(), c.expected);
  }
}

TEST_F(WithLoopTest, TheTreeInterpreterStillSkipsNothingElseAndDestroyingTheCurrentInstanceIsSafe) {
  g_UseVM = 0;
  // Each body destroys its own instance: every one still runs once, and the
  // loop goes on past each.
  Run("with (ball) { instance_destroy(); log(id); }", controller);
  EXPECT_EQ(Log(), "100002;100003;100004;100005;");
  Log().clear();
  // Nothing live is left to visit.
  Run("with (ball) log(id); log(instance_number(ball));", controller);
  EXPECT_EQ(Log(), "0;");
}

TEST_F(WithLoopTest, AnInstanceWaitingToChangeIntoTheObjectIsVisitedOnlyByTheVirtualMachine) {
  const int32_t target = AddObject("target");
  struct Case {
    bool vm;
    const char* expected;
  };
  // 100003 changes from ball into target; until the end of the phase it is
  // still in ball's lists and only waits to join target's.  Both engines
  // visit it through ball; only the virtual machine also finds it through
  // target.  instance_number counts it either way.  The first case changes
  // 100003 back into ball at its end, which puts it last in ball's list.
  const Case cases[] = {
      {false, "1;100002;100003;100004;100005;"},
      {true, "100003;1;100003;100005;100004;100002;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vm ? "vm" : "tree");
    Run_ClearPendingLists();
    g_UseVM = c.vm ? 1 : 0;
    Log().clear();
    Run("with (100003) instance_change(target, false); with (target) log(id); log(instance_number(target)); "
        "with (ball) log(id);",
        controller);
    EXPECT_EQ(Log(), c.expected);
    // Once the change is applied the instance belongs to target alone.
    Run_FlushPendingChanges();
    Log().clear();
    Run("with (target) log(id); with (ball) log(id);", controller);
    EXPECT_EQ(Log(), c.vm ? "100003;100005;100004;100002;" : "100003;100002;100004;100005;");
    // Back into ball for the next case.
    Run("with (100003) instance_change(ball, false);", controller);
    Run_FlushPendingChanges();
  }
  EXPECT_EQ(ObjectIds(target), std::vector<int32_t>{});
}

}  // namespace
