// With-loops over instances that the body itself destroys or deactivates:
// the tree interpreter skips an instance whose turn comes after it was
// destroyed or deactivated, while the virtual machine visits every instance
// it collected when the loop began.
#include "WorldFixture.h"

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

}  // namespace
