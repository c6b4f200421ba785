// The game, system, keyboard and mouse variables as game code sees them.
#include "Function/Function_GameRoom.h"
#include "RunFixture.h"

namespace run_test {
namespace {

// Fixture with one "watcher" instance as self, whose other events 6 and 9 log, so a case can see
// whether setting lives or health ran them.
class VariablesTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    object = AddObject("watcher");
    SetEvent(object, ev_other, 6, "log('no more lives')");
    SetEvent(object, ev_other, 9, "log('no more health')");
    Object_BuildEventLists();
    self = Add(object, 0, 0);
  }
  // Returns only what the given code logs, since the log is cleared before each run.
  std::string Eval(const std::string& code) {
    log.clear();
    Run(code, self);
    return log;
  }
  int32_t object = -1;
  CInstance* self = nullptr;
};

TEST_F(VariablesTest, LivesAndHealthFireTheirEventsWhenTheyRunOut) {
  struct Case {
    const char* code;
    const char* log;
  };
  // The cases show the event runs when the value goes from above zero to zero or below; a value
  // that is already at or under zero, or stays above zero, logs nothing.
  const Case cases[] = {
      {"lives = 1; lives = 0", "no more lives;"},
      {"lives = 0; lives = -1", ""},
      {"lives = 3; lives = -2", "no more lives;"},
      {"health = 10; health = 0.5", ""},
      {"health = 0.5; health = 0", "no more health;"},
  };
  for (const Case& k : cases) EXPECT_EQ(Eval(k.code), k.log) << k.code;
}

TEST_F(VariablesTest, GameValuesAndTheirConversions) {
  struct Case {
    const char* code;
    const char* log;
  };
  // Expected readings: show_score and score drop the fraction while error_occurred turns 0.5 into
  // 1, health keeps it, a number put in a caption reads as empty, transition_kind is forced to 0,
  // transition_steps of 0 reads 1, and instance_id outside the one instance gives -4.
  const Case cases[] = {
      {"show_score = 0.5; log(show_score)", "0;"},
      {"show_lives = 1.5; log(show_lives)", "1;"},
      {"error_occurred = 0.5; log(error_occurred)", "1;"},
      {"score = 2.5; log(score)", "2;"},
      {"health = 2.5; log(health)", "2.5;"},
      {"caption_lives = 'L'; log(caption_lives)", "L;"},
      {"caption_score = 3; log(caption_score)", ";"},
      {"error_last = 'bad'; log(error_last)", "bad;"},
      {"transition_kind = 5; log(transition_kind)", "0;"},
      {"transition_steps = 0; log(transition_steps); transition_steps = 30; log(transition_steps)", "1;30;"},
      {"log(instance_count, instance_id[0], instance_id[1], instance_id[-1])", "1,100001,-4,-4;"},
      {"log(async_load, webgl_enabled, display_aa, secure_mode, event_action)", "-1,1,0,0,0;"},
  };
  for (const Case& k : cases) EXPECT_EQ(Eval(k.code), k.log) << k.code;
  // The directory is more than one character long and is read without a trailing slash.
  const std::string program = Eval("log(program_directory)");
  EXPECT_GT(program.size(), 2u);
  EXPECT_NE(program.substr(program.size() - 2), "/;");
  EXPECT_NE(console.Text().find(
                "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n"),
            std::string::npos);
}

TEST_F(VariablesTest, ArgumentIndicesOutsideTheSlotsMeanArgumentZero) {
  // Indices 16, -1 and 20 fall outside the slots, so they read and write argument0, which is why
  // 'z' ends up there.
  EXPECT_EQ(Eval("argument0 = 'a'; argument3 = 3; log(argument[3], argument[16], argument[-1]); argument[20] = 'z'; "
                 "log(argument0)"),
            "3,a,a;z;");
}

TEST_F(VariablesTest, KeyboardAndMouseVariablesWriteTheInputState) {
  struct Case {
    const char* code;
    const char* log;
  };
  // Only the first character of a string is kept, an empty string leaves the last one, a key code
  // of 300 reads 0, and setting mouse_button to 0 after 2 leaves it at 2.
  const Case cases[] = {
      {"keyboard_lastchar = 'AB'; log(keyboard_lastchar)", "A;"},
      {"keyboard_lastchar = ''; log(keyboard_lastchar)", "A;"},
      {"keyboard_key = 300; log(keyboard_key)", "0;"},
      {"keyboard_key = 65; keyboard_lastkey = 66; log(keyboard_key, keyboard_lastkey)", "65,66;"},
      {"keyboard_string = 'hé'; log(keyboard_string)", "hé;"},
      {"keyboard_string = 5; log(keyboard_string)", ";"},
      {"mouse_button = 2; mouse_button = 0; log(mouse_button)", "2;"},
      {"mouse_lastbutton = 3; log(mouse_lastbutton)", "3;"},
  };
  for (const Case& k : cases) EXPECT_EQ(Eval(k.code), k.log) << k.code;
  // Both the input layer and the input state get the character, which reads back as its two UTF-8
  // bytes.
  IO_SetLastChar(0xE9);
  g_InputState.lastChar = 0xE9;
  EXPECT_EQ(Eval("log(keyboard_lastchar)"), "\xC3\xA9;");
}

TEST_F(VariablesTest, TransitionBuiltIns) {
  // Kinds 1 to 21 exist while 0 and 22 do not; a definition for an unknown script fails.
  EXPECT_EQ(Eval("log(transition_exists(0), transition_exists(1), transition_exists(21), transition_exists(22))"),
            "0,1,1,0;");
  EXPECT_EQ(Eval("log(transition_define(1500, 'log'), transition_define(1000000, 'log'), transition_define(3, 'nope'))"),
            "1,1,0;");
  EXPECT_EQ(GR_Transition_Capacity(), 2500);
  EXPECT_EQ(GR_Transition_UserId(1499), -1);
  EXPECT_GE(GR_Transition_UserId(1500), 0);
  // A defined id holds a user slot yet still reads as not existing.
  EXPECT_EQ(Eval("log(transition_exists(1500))"), "0;");
  GR_Transition_FreeAll();
}

}  // namespace
}  // namespace run_test
