// The Action group: its rows in their order with the obsolete names, the
// message and question actions in the dialog window, and the names the
// game builder asks about.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BuiltinTest.h"
#include "DialogTestSupport.h"
#include "Function/Function_Action.h"
#include "Function/Function_Services.h"
#include "IO/IO_Main.h"
#include "IO/Linux/InputM.h"

namespace {

// Fixture for the Action group: the base SetUp empties the function table before the group is
// registered, so the group's rows start at index 0 and no other group's rows are counted.
class ActionTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // Must come after BuiltinTest::SetUp, which calls Code_Function_Free; registering first would
    // have the rows wiped before the test runs.
    InitActionFunctions();
  }
};

// Checks each name and argument count in registration order, then checks that the six obsolete
// names all share F_NoAction while every other row has a handler of its own.
TEST_F(ActionTest, TheGroupRegistersEveryRowInOrderAndTheObsoleteNamesDoNothing) {
  // ExpectRows asserts the total count first, so an added or dropped row fails there rather than
  // as a long run of shifted name mismatches.
  ExpectRows({
      {"action_path_old", 3},
      {"action_set_sprite", 2},
      {"action_draw_font", 1},
      {"action_draw_font_old", 6},
      {"action_fill_color", 1},
      {"action_line_color", 1},
      {"action_highscore", 0},
      {"action_set_relative", 1},
      {"action_move", 2},
      {"action_set_motion", 2},
      {"action_set_hspeed", 1},
      {"action_set_vspeed", 1},
      {"action_set_gravity", 2},
      {"action_set_friction", 1},
      {"action_move_point", 3},
      {"action_move_to", 2},
      {"action_move_start", 0},
      {"action_move_random", 2},
      {"action_snap", 2},
      {"action_wrap", 1},
      {"action_reverse_xdir", 0},
      {"action_reverse_ydir", 0},
      {"action_move_contact", 3},
      {"action_bounce", 2},
      {"action_path", 4},
      {"action_path_end", 0},
      {"action_path_position", 1},
      {"action_path_speed", 1},
      {"action_linear_step", 4},
      {"action_potential_step", 4},
      {"action_kill_object", 0},
      {"action_create_object", 3},
      {"action_create_object_motion", 5},
      {"action_create_object_random", 6},
      {"action_change_object", 2},
      {"action_kill_position", 2},
      {"action_sprite_set", 3},
      {"action_sprite_transform", 4},
      {"action_sprite_color", 2},
      {"action_sound", 2},
      {"action_end_sound", 1},
      {"action_if_sound", 1},
      {"action_another_room", 2},
      {"action_current_room", 1},
      {"action_previous_room", 1},
      {"action_next_room", 1},
      {"action_if_previous_room", 0},
      {"action_if_next_room", 0},
      {"action_set_alarm", 2},
      {"action_sleep", 2},
      {"action_set_timeline", 2},
      {"action_set_timeline_position", 1},
      {"action_set_timeline_speed", 1},
      {"action_timeline_set", 4},
      {"action_timeline_start", 0},
      {"action_timeline_pause", 0},
      {"action_timeline_stop", 0},
      {"action_message", 1},
      {"action_show_info", 0},
      {"action_show_video", 3},
      {"action_end_game", 0},
      {"action_restart_game", 0},
      {"action_save_game", 1},
      {"action_load_game", 1},
      {"action_replace_sprite", 3},
      {"action_replace_sound", 2},
      {"action_replace_background", 2},
      {"action_if_empty", 3},
      {"action_if_collision", 3},
      {"action_if", 1},
      {"action_if_number", 3},
      {"action_if_object", 3},
      {"action_if_question", 1},
      {"action_if_dice", 1},
      {"action_if_mouse", 1},
      {"action_if_aligned", 2},
      {"action_execute_script", 6},
      {"action_inherited", 0},
      {"action_if_variable", 3},
      {"action_draw_variable", 3},
      {"action_set_score", 1},
      {"action_if_score", 2},
      {"action_draw_score", 3},
      {"action_highscore_show", 11},
      {"action_highscore_clear", 0},
      {"action_set_life", 1},
      {"action_if_life", 2},
      {"action_draw_life", 3},
      {"action_draw_life_images", 3},
      {"action_set_health", 1},
      {"action_if_health", 2},
      {"action_draw_health", 6},
      {"action_set_caption", 6},
      {"action_partsyst_create", 1},
      {"action_partsyst_destroy", 0},
      {"action_partsyst_clear", 0},
      {"action_parttype_create_old", 6},
      {"action_parttype_create", 6},
      {"action_parttype_color", 6},
      {"action_parttype_life", 3},
      {"action_parttype_speed", 6},
      {"action_parttype_gravity", 3},
      {"action_parttype_secondary", 5},
      {"action_partemit_create", 6},
      {"action_partemit_destroy", 1},
      {"action_partemit_burst", 3},
      {"action_partemit_stream", 3},
      {"action_cd_play", 2},
      {"action_cd_stop", 0},
      {"action_cd_pause", 0},
      {"action_cd_resume", 0},
      {"action_cd_present", 0},
      {"action_cd_playing", 0},
      {"action_set_cursor", 2},
      {"action_webpage", 1},
      {"action_draw_sprite", 4},
      {"action_draw_background", 4},
      {"action_draw_text", 3},
      {"action_draw_text_transformed", 6},
      {"action_draw_rectangle", 5},
      {"action_draw_gradient_hor", 6},
      {"action_draw_gradient_vert", 6},
      {"action_draw_ellipse", 5},
      {"action_draw_ellipse_gradient", 6},
      {"action_draw_line", 4},
      {"action_draw_arrow", 5},
      {"action_color", 1},
      {"action_font", 2},
      {"action_fullscreen", 1},
      {"action_snapshot", 1},
      {"action_effect", 6},
  });
  const std::set<std::string> obsolete = {"action_path_old",  "action_draw_font",  "action_draw_font_old",
                                          "action_fill_color", "action_line_color", "action_highscore"};
  // Collects the handlers of the live rows; std::set::insert answers false in .second when the
  // same handler is already present, which flags two names sharing one handler.
  std::set<FunctionHandler> handlers;
  // Only the name and handler are wanted, so the argument-count pointer is passed as nullptr.
  for (int32_t id = 0; id < g_FunctionCount; ++id) {
    const char* name = nullptr;
    FunctionHandler handler = nullptr;
    Code_Function_Get(id, &name, &handler, nullptr);
    // Comparing against std::set<std::string> builds a temporary string from name, so name must be
    // non-null for every id below g_FunctionCount.
    if (obsolete.count(name) != 0) {
      EXPECT_EQ(handler, F_NoAction) << name;
    } else {
      EXPECT_TRUE(handlers.insert(handler).second) << name << " shares its handler";
    }
  }
  // The empty handler was kept out of the set above, so this holds only when no live row was
  // registered with F_NoAction.
  EXPECT_EQ(handlers.count(F_NoAction), 0u);
  // The empty handler leaves the result as the caller handed it over.
  EXPECT_EQ(Real("action_draw_font", {R(3)}), 0.0);
  // Six arguments match the count registered for action_draw_font_old, so the call reaches the
  // handler rather than failing on its argument count.
  EXPECT_EQ(Real("action_draw_font_old", {R(1), R(2), R(3), R(4), R(5), R(6)}), 0.0);
}

// Action_ArgumentCount answers the registered count, including 0, and -2 for an unknown action
// name, a name outside the group such as draw_text, and nullptr; Action_IsQuestion is true for the
// listed conditional actions.
TEST_F(ActionTest, TheGameBuilderFindsTheCountsAndTheTests) {
  EXPECT_EQ(Action_ArgumentCount("action_highscore_show"), 11);
  EXPECT_EQ(Action_ArgumentCount("action_end_game"), 0);
  EXPECT_EQ(Action_ArgumentCount("action_nothing"), -2);
  EXPECT_EQ(Action_ArgumentCount("draw_text"), -2);
  EXPECT_EQ(Action_ArgumentCount(nullptr), -2);
  for (const char* name : {"action_if", "action_if_variable", "action_if_dice", "action_if_sound",
                           "action_if_question", "action_if_next_room", "action_if_mouse"})
    EXPECT_TRUE(Action_IsQuestion(name)) << name;
  // Ordinary actions, including ones with arguments, and an unknown name must all answer false.
  for (const char* name : {"action_inherited", "action_execute_script", "action_set_relative", "action_move",
                           "action_nothing"})
    EXPECT_FALSE(Action_IsQuestion(name)) << name;
}

// Adds a dialog harness: dialog.boxes records each shown box as a caption|text|modal string, and
// dialog.answer chooses the button the harness reports.
class ActionDialogTest : public ActionTest {
 protected:
  DialogHarness dialog;

  void SetUp() override {
    ActionTest::SetUp();
    Dialog_SetCaption("Game");
    // Starts each test with no key or button held, so only HoldKeyAndButton decides what reads as
    // down.
    IO_Clear();
  }
  void TearDown() override {
    IO_Clear();
    // Resets the caption to nullptr so that "Game" does not carry over into later tests.
    Dialog_SetCaption(nullptr);
    ActionTest::TearDown();
  }
  // Writes straight into g_InputState so that a test can tell whether an action cleared the input
  // after its dialog closed.
  static void HoldKeyAndButton() {
    g_InputState.keyDown['A'] = 1;
    g_InputState.mouseDown[0] = 1;
  }
  // True only when both the held key and the held button read as up through the IO queries.
  static bool InputCleared() { return !IO_KeyDown('A') && !IO_MouseButtonDown(1, 0); }
};

// '#' becomes a carriage-return line break, "\#" keeps a literal '#', and a real is shown in %e
// form (3.5 as 3.500000e+00). An empty string shows no box and leaves the input held, and every
// case answers 1.
TEST_F(ActionDialogTest, MessagesShowTheirTextOrTheRealAndAnswerOne) {
  struct Case {
    CValue argument;
    std::string box;  // empty: none shown
  } cases[] = {
      {S("a#b"), "Game|a\rb|modal"}, {S("a\\#b"), "Game|a#b|modal"}, {R(3.5), "Game|3.500000e+00|modal"},
      {R(-2), "Game|-2.000000e+00|modal"}, {S(""), ""},
  };
  for (Case& c : cases) {
    // Each case starts with no recorded boxes and the input held again, because the previous
    // case's dialog cleared it.
    dialog.boxes.clear();
    HoldKeyAndButton();
    EXPECT_EQ(Real("action_message", {c.argument}), 1.0);
    if (c.box.empty()) {
      EXPECT_TRUE(dialog.boxes.empty());
      EXPECT_FALSE(InputCleared());
    } else {
      // ASSERT stops this case before boxes[0] is read from an empty vector.
      ASSERT_EQ(dialog.boxes.size(), 1u);
      EXPECT_EQ(dialog.boxes[0], c.box);
      EXPECT_TRUE(InputCleared());
    }
  }
}

// Questions show an empty caption even though "Game" is set. They answer 1 only for button 1;
// button 0 and a window closed by the window manager (-1) both answer 0.
TEST_F(ActionDialogTest, QuestionsAskWithoutACaptionAndAnswerTheButton) {
  struct Case {
    CValue argument;
    int button;  // -1: closed by the window manager
    std::string box;
    double result;
  } cases[] = {
      {S("Go on?#Sure"), 1, "|Go on?\rSure|modal", 1.0},
      {S("Go on?"), 0, "|Go on?|modal", 0.0},
      {S("Go on?"), -1, "|Go on?|modal", 0.0},
  };
  for (Case& c : cases) {
    dialog.boxes.clear();
    // Set before the call so that the harness reports this button when the box is shown.
    dialog.answer = c.button;
    HoldKeyAndButton();
    EXPECT_EQ(Real("action_if_question", {c.argument}), c.result);
    ASSERT_EQ(dialog.boxes.size(), 1u);
    EXPECT_EQ(dialog.boxes[0], c.box);
    // The input is cleared after every question, including one whose window was closed without a
    // button.
    EXPECT_TRUE(InputCleared());
  }
}

}  // namespace
