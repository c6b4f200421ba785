// The Interaction group: key and button checks, message boxes, questions
// and input boxes (modal and asynchronous) answered in the dialog window,
// and the built-ins this platform answers with defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinTest.h"
#include "DialogTestSupport.h"
#include "Function/Function_DialogRequest.h"
#include "Function/Function_Interaction.h"
#include "Function/Function_Services.h"
#include "Function/Linux/InputQueryM.h"
#include "IO/IO_Main.h"
#include "IO/Linux/InputM.h"
#include "Run/Run_Async.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Data_Structures.h"

namespace {

// Lines recorded by RecordEvent during one Completions call; cleared at the start of each call.
std::vector<std::string> g_Events;
// Receives, through hooks.asyncLoad, the index of the map each fired event carries; RecordEvent
// reads that map.
int32_t g_Map = -1;

// "63 key=value ..." for the map of each asynchronous event fired.
void RecordEvent(int32_t event) {
  std::string line = std::to_string(event);
  const CDS_Map* map = g_DsMaps.Get(g_Map);
  // Only these keys are printed, in this fixed order, and absent ones are skipped. Each expected
  // line therefore lists the present keys in this order, whatever order the map holds them in.
  for (const char* key : {"id", "result", "value", "status", "username", "password"}) {
    CValue k;
    k.SetString(key);
    const CDS_MapElement* e = map != nullptr ? map->Find(&k) : nullptr;
    if (e == nullptr) continue;
    line += std::string(" ") + key + "=";
    if (e->valueKind == VALUE_STRING) {
      line += e->valueText != nullptr ? e->valueText : "";
    } else {
      char number[32];
      // %g prints whole numbers without decimals, so a value of 12 appears as 12.
      snprintf(number, sizeof number, "%g", e->valueNumber);
      line += number;
    }
  }
  g_Events.push_back(line);
}
// Handed to HttpRequest_RunCompletions as the hook that destroys event maps.
void DestroyMap(int32_t index) { g_DsMaps.Destroy(index); }

// Drives the dialog window through DialogHarness. Tests read dialog.boxes as "caption|text|modal
// or modeless" strings. They preset dialog.type and dialog.answer before a modal call, or call
// Answer to finish the asynchronous box on screen.
class InteractionTest : public BuiltinTest {
 protected:
  DialogHarness dialog;

  // Clearing the requests and g_HttpRequestNextId makes asynchronous ids start at 0 in every test.
  // The caption Game is the first part of every expected box.
  void SetUp() override {
    BuiltinTest::SetUp();
    HttpRequest_FreeAll();
    g_HttpRequestNextId = 0;
    g_Events.clear();
    InitInteractionFunctions();
    Dialog_SetCaption("Game");
    IO_Clear();
  }
  // HttpRequest_FreeAll drops requests a test left waiting, so none carries over into the next
  // test.
  void TearDown() override {
    HttpRequest_FreeAll();
    IO_Clear();
    Dialog_SetCaption(nullptr);
    BuiltinTest::TearDown();
  }
  // The asynchronous phase of a step: the events it fired.
  std::vector<std::string> Completions() {
    g_Events.clear();
    HttpCompletionHooks hooks;
    hooks.asyncLoad = &g_Map;
    hooks.fireEvent = RecordEvent;
    hooks.destroyMap = DestroyMap;
    // Each call handles only the answers already given, so a second call with nothing new answered
    // returns no events.
    HttpRequest_RunCompletions(hooks);
    return g_Events;
  }
  // Types into the open box, then clicks the given button or, for a negative button, closes the
  // box as the window manager would. Pump lets the window handle those events before the test
  // looks at completions.
  void Answer(const std::string& typed, int button) {
    dialog.Type(typed);
    if (button < 0)
      dialog.CloseRequest();
    else
      dialog.ClickButton(button);
    dialog.Pump();
  }
  // Holds key A and mouse slot 0, so a test can tell whether a call released the input;
  // InputCleared is true only when both are up again.
  static void HoldKeyAndButton() {
    g_InputState.keyDown['A'] = 1;
    g_InputState.mouseDown[0] = 1;
  }
  static bool InputCleared() { return !IO_KeyDown('A') && !IO_MouseButtonDown(1, 0); }
};

TEST_F(InteractionTest, GroupsRegisterTheirNamesInOrder) {
  // InitInteractionFunctions registers 102 built-ins, and the checks of names at fixed offsets pin
  // the order the groups register them in.
  ASSERT_EQ(g_FunctionCount, 102);
  auto name = [](int32_t id) {
    const char* n = nullptr;
    Code_Function_Get(id, &n, nullptr, nullptr);
    return std::string(n);
  };
  int32_t id = -1;
  ASSERT_TRUE(Code_Function_Find("load_info", &id));
  EXPECT_EQ(name(id + 1), "highscore_show");
  EXPECT_EQ(name(id + 13), "draw_highscore");
  EXPECT_EQ(name(id + 14), "show_message_ext");
  EXPECT_EQ(name(0), "splash_set_caption");
  EXPECT_EQ(name(101), "mouse_wait");
  ASSERT_TRUE(Code_Function_Find("device_mouse_dbclick_enable", &id));
  EXPECT_EQ(Code_Function_GetArgCount(id), 0);

  // InitWin8Functions appends 24 more at ids 102 to 125. win8_share_url answers 0 and prints the
  // unsupported line.
  InitWin8Functions();
  ASSERT_EQ(g_FunctionCount, 126);
  EXPECT_EQ(name(102), "win8_livetile_tile_notification");
  EXPECT_EQ(name(125), "win8_secondarytile_badge_notification");
  EXPECT_EQ(Code_Function_GetArgCount(122), 8);  // win8_secondarytile_pin
  EXPECT_EQ(Real("win8_share_url", {S("a"), S("b"), S("c")}), 0.0);
  EXPECT_EQ(Console(), "Windows8 functionality not supported\n");
}

// With nothing held, code 0 answers 1 and code 1 answers 0 for the keyboard checks, and mouse code
// -1 answers 0. Once something is held, the busy cases show these answers swap.
TEST_F(InteractionTest, KeyAndButtonChecks) {
  struct Case {
    const char* function;
    double argument;
    double expected;
  };
  const Case idle[] = {
      {"keyboard_check", 0, 1},          {"keyboard_check", 1, 0},          {"keyboard_check_pressed", 0, 1},
      {"mouse_check_button", 0, 1},      {"mouse_check_button", -1, 0},     {"mouse_check_button_released", 0, 1},
  };
  for (const Case& c : idle) EXPECT_EQ(Real(c.function, {R(c.argument)}), c.expected) << c.function << c.argument;

  g_InputState.keyDown['A'] = g_InputState.keyPressed['A'] = 1;
  g_InputState.keyReleased[0] = 1;  // a key that types nothing is key 0
  g_InputState.mouseDown[0] = g_InputState.mousePressed[0] = 1;
  g_InputState.mouseReleased[2] = 1;  // middle
  g_InputState.wheelUp[0] = 1;
  // 65.4 reads as key 65, while 256 and -1 answer 0. Button 1 reads mouseDown[0], so button 2 is
  // up, and button 3 reads the middle slot set in mouseReleased[2]. keyboard_check_direct ignores
  // the held state set here.
  const Case busy[] = {
      {"keyboard_check", 0, 0},
      {"keyboard_check", 1, 1},
      {"keyboard_check", 65, 1},
      {"keyboard_check", 65.4, 1},
      {"keyboard_check", 66, 0},
      {"keyboard_check", 256, 0},
      {"keyboard_check", -1, 0},
      {"keyboard_check_pressed", 1, 1},
      {"keyboard_check_released", 1, 1},
      {"keyboard_check_released", 65, 0},
      {"keyboard_check_direct", 65, 0},
      {"mouse_check_button", 0, 0},
      {"mouse_check_button", -1, 1},
      {"mouse_check_button", 1, 1},
      {"mouse_check_button", 2, 0},
      {"mouse_check_button", 4, 0},
      {"mouse_check_button_pressed", 1, 1},
      {"mouse_check_button_released", 3, 1},
      {"mouse_check_button_released", -1, 1},
      {"mouse_wheel_up", 0, 1},
      {"mouse_wheel_down", 0, 0},
  };
  for (const Case& c : busy) EXPECT_EQ(Real(c.function, {R(c.argument)}), c.expected) << c.function << c.argument;
  // Another device holds nothing.
  CValue result;
  Mouse_CheckButton(result, 0, 1);
  EXPECT_EQ(result.val, 1.0);

  // keyboard_clear and mouse_clear release one code each. io_clear also drops released keys and
  // wheel state.
  Call("keyboard_clear", {R(65)});
  EXPECT_EQ(Real("keyboard_check", {R(65)}), 0.0);
  Call("mouse_clear", {R(1)});
  EXPECT_EQ(Real("mouse_check_button", {R(1)}), 0.0);
  Call("io_clear", {});
  EXPECT_EQ(Real("keyboard_check_released", {R(1)}), 0.0);
  EXPECT_EQ(Real("mouse_wheel_up", {}), 0.0);
}

// An unmapped key, even one as high as 300, maps to itself; keyboard_unset_map removes the mapping
// set for 65.
TEST_F(InteractionTest, KeyMaps) {
  Call("keyboard_set_map", {R(65), R(66)});
  EXPECT_EQ(Real("keyboard_get_map", {R(65)}), 66.0);
  EXPECT_EQ(Real("keyboard_get_map", {R(300)}), 300.0);
  Call("keyboard_unset_map", {});
  EXPECT_EQ(Real("keyboard_get_map", {R(65)}), 65.0);
}

// show_message returns 1 in every case here. A # becomes a carriage return unless escaped with a
// backslash. Whole reals show without decimals and others with two. The -1e300 case is too long to
// compare and is checked only by its length below.
TEST_F(InteractionTest, ShowMessageTextsAndResult) {
  struct Case {
    CValue argument;
    std::string shown;
  } cases[] = {{S("a#b"), "a\rb"}, {S("a\\#b"), "a#b"}, {R(3), "3"}, {R(2.5), "2.50"}, {R(-1e300), ""}};
  for (Case& c : cases) {
    dialog.boxes.clear();
    // Each box opened must release the key and button held before it opened.
    HoldKeyAndButton();
    EXPECT_EQ(Real("show_message", {c.argument}), 1.0);
    ASSERT_EQ(dialog.boxes.size(), 1u);
    if (!c.shown.empty()) {
      EXPECT_EQ(dialog.boxes[0], "Game|" + c.shown + "|modal");
    }
    EXPECT_TRUE(InputCleared());
  }
  EXPECT_EQ(dialog.boxes[0].size(), std::string("Game||modal").size() + 63);  // cut at 63 characters
  // A string without text shows nothing and leaves the input alone.
  dialog.boxes.clear();
  HoldKeyAndButton();
  EXPECT_EQ(Real("show_message", {S("")}), 1.0);
  EXPECT_TRUE(dialog.boxes.empty());
  EXPECT_FALSE(InputCleared());
}

// get_integer and get_string answer with the box's text, which is the default plus what was typed,
// with \b erasing one character, whichever button is pressed. get_integer reads the leading
// digits, so "\b12abc" over 7 gives 12. show_question answers 1 only for button 1.
TEST_F(InteractionTest, ModalQuestionsAndInputBoxes) {
  struct Case {
    const char* function;
    std::vector<CValue> arguments;
    std::string typed;
    int button;  // -1: closed by the window manager
    std::string box;
    CValue result;
  } cases[] = {
      {"show_question", {S("a#b")}, "", 1, "Game|a#b|modal", R(1)},
      {"show_question", {S("q")}, "", 0, "Game|q|modal", R(0)},
      {"show_question", {S("q")}, "", -1, "Game|q|modal", R(0)},
      {"get_integer", {S("n?"), R(7)}, "\b12abc", 1, "Game|n?|modal", R(12)},
      {"get_integer", {S("n?"), R(7)}, "9", 0, "Game|n?|modal", R(79)},  // the box's text, whichever button
      {"get_integer", {R(4), S("8x")}, "", 1, "Game|4|modal", R(8)},
      {"get_string", {S("s?"), R(5)}, "", 0, "Game|s?|modal", S("5.00")},
      {"get_string", {S("s?"), S("hi")}, "!", 1, "Game|s?|modal", S("hi!")},
  };
  for (Case& c : cases) {
    dialog.boxes.clear();
    dialog.type = c.typed;
    dialog.answer = c.button;
    HoldKeyAndButton();
    CValue result = CallWith(c.function, c.arguments);
    ASSERT_EQ(dialog.boxes.size(), 1u) << c.function;
    EXPECT_EQ(dialog.boxes[0], c.box) << c.function;
    EXPECT_EQ(result.kind, c.result.kind) << c.function;
    EXPECT_EQ(result.val, c.result.val) << c.function;
    EXPECT_STREQ(result.Text(), c.result.Text()) << c.function;
    EXPECT_TRUE(InputCleared()) << c.function;
  }
  // A default string without text opens nothing.
  dialog.boxes.clear();
  // get_integer_async with an empty default also queues no request, so g_HttpRequests stays null.
  EXPECT_EQ(Text("get_string", {S("s?"), S("")}), "");
  EXPECT_EQ(Real("get_integer_async", {S("s?"), S("")}), 0.0);
  EXPECT_TRUE(dialog.boxes.empty());
  EXPECT_EQ(g_HttpRequests, nullptr);
}

// The box takes the keyboard: a key held when it opens is released into the
// box, so the game must not keep it held, and its next press counts.
TEST_F(InteractionTest, AKeyHeldWhenAModalBoxOpensIsNotLeftHeld) {
  Platform_ResetInput();
  IO_Update();  // the platform takes the game's state at its first poll
  Platform_KeyDown('a', 0, 'a');
  IO_Update();
  ASSERT_TRUE(IO_KeyDown('A'));
  dialog.answer = 1;
  // The question opens while A is held and closes on button 1.
  CallWith("show_question", {S("q")});
  IO_Update();
  EXPECT_FALSE(IO_KeyDown('A'));
  Platform_KeyDown('a', 0, 'a');
  IO_Update();
  EXPECT_TRUE(IO_KeyPressed('A'));
  // Resets the platform input again so the pressed key does not reach the next test.
  Platform_ResetInput();
}

// With g_DialogWindow freed, modal boxes return their defaults, and show_question returns
// g_InputQueryResult, set to 1 here.
TEST_F(InteractionTest, WithoutADisplayModalBoxesAnswerTheirDefaults) {
  g_DialogWindow->Free();
  EXPECT_EQ(Text("get_string", {S("s?"), S("dflt")}), "dflt");
  EXPECT_EQ(Real("get_integer", {S("n?"), R(9)}), 9.0);
  g_InputQueryResult = 1;
  EXPECT_EQ(Real("show_question", {S("q")}), 1.0);
  // Requests are made but wait: nothing can answer them.
  EXPECT_EQ(Real("show_message_async", {S("m")}), 0.0);
  EXPECT_TRUE(Completions().empty());
}

// Asynchronous dialogs draw their ids from the same counter as HTTP requests. The context made
// between them takes id 2, so the question gets 3 and the login 4.
TEST_F(InteractionTest, AsynchronousAnswersArriveAsEventMaps) {
  const double first = Real("get_integer_async", {S("n?"), R(7)});
  const double second = Real("get_string_async", {S("s?"), R(5)});
  HTTP_REQ_CONTEXT* http = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
  const double third = Real("show_question_async", {S("q")});
  const double fourth = Real("get_login_async", {S("ann"), S("pw")});
  EXPECT_EQ(first, 0.0);
  EXPECT_EQ(second, 1.0);
  EXPECT_EQ(http->id, 2);
  EXPECT_EQ(third, 3.0);
  EXPECT_EQ(fourth, 4.0);
  // Only the oldest is on screen; the rest wait.
  EXPECT_EQ(dialog.boxes, std::vector<std::string>{"Game|n?|modeless"});
  // g_InputQueryAnswer holds the text the box on screen starts with.
  EXPECT_STREQ(g_InputQueryAnswer, "7");

  Answer("\b12abc", 1);
  // result carries the raw text and value its leading number, 12; answering the first box brings
  // up the next.
  EXPECT_EQ(Completions(), std::vector<std::string>{"63 id=0 result=12abc value=12 status=1"});
  EXPECT_EQ(dialog.boxes.back(), "Game|s?|modeless");
  EXPECT_STREQ(g_InputQueryAnswer, "5");  // no decimals for the asynchronous box
  Answer("x", 0);
  // Button 0 reports status 0, an empty result and value 0, whatever was typed.
  EXPECT_EQ(Completions(), std::vector<std::string>{"63 id=1 result= value=0 status=0"});
  Answer("", 1);
  // The question, id 3, answers 1 for button 1. The HTTP context with id 2 adds no event here.
  EXPECT_EQ(Completions(), std::vector<std::string>{"63 id=3 result=1 value=1 status=1"});
  EXPECT_EQ(dialog.boxes.back(), "Login|Username|modeless");
  // Typing "ie" after the default "ann" gives the username annie, and the password is reported as
  // given.
  Answer("ie", 1);
  EXPECT_EQ(Completions(), std::vector<std::string>{"63 id=4 status=1 username=annie password=pw"});
  EXPECT_TRUE(Completions().empty());
  // Once every dialog is answered, g_PendingDialogs is null.
  EXPECT_EQ(g_PendingDialogs, nullptr);

  // Ids go on from 5 after the first batch.
  Real("show_question_async", {S("again?")});
  Real("get_login_async", {S("bob"), S("secret")});
  Answer("", 0);
  EXPECT_EQ(Completions(), (std::vector<std::string>{"63 id=5 result= value=0 status=0"}));
  Answer("", -1);  // the login box closed by the window manager
  EXPECT_EQ(Completions(), (std::vector<std::string>{"63 id=6 status=0 username= password="}));
}

// With a real password, get_login_async returns 0, queues nothing and opens no box.
TEST_F(InteractionTest, LoginWithRealsDoesNothing) {
  CValue result = Call("get_login_async", {S("a"), R(1)});
  EXPECT_EQ(result.kind, VALUE_REAL);
  EXPECT_EQ(result.val, 0.0);
  EXPECT_EQ(g_HttpRequests, nullptr);
  EXPECT_TRUE(dialog.boxes.empty());
}

// Two messages in one step: the second shows in the asynchronous phase that
// reports the first.
TEST_F(InteractionTest, QueuedMessagesShowOneAfterAnother) {
  Real("show_message_async", {S("one")});
  Real("show_message_async", {R(2)});
  EXPECT_EQ(dialog.boxes, std::vector<std::string>{"Game|one|modeless"});
  Answer("", 1);
  // A message reports only its id and status.
  EXPECT_EQ(Completions(), std::vector<std::string>{"63 id=0 status=1"});
  EXPECT_EQ(dialog.boxes.back(), "Game|2|modeless");
  // Closing a message through the window manager completes it too, so the
  // queue goes on.
  Real("show_message_async", {S("three")});
  Answer("", -1);
  EXPECT_EQ(Completions(), std::vector<std::string>{"63 id=1 status=1"});
  EXPECT_EQ(dialog.boxes.back(), "Game|three|modeless");
}

// A modal box opened while an asynchronous dialog is up does not lose it:
// the dialog comes back, keeps what was typed, and its answer is reported.
TEST_F(InteractionTest, ModalBoxOverAnAsynchronousDialog) {
  Real("get_string_async", {S("name?"), S("abc")});
  Real("show_message_async", {S("after")});
  dialog.Type("xy");
  dialog.Pump();
  // dialog.type is what the modal box receives, so the modal answer is m plus zz, while the
  // asynchronous box keeps its own typed xy.
  dialog.type = "zz";
  EXPECT_EQ(Text("get_string", {S("modal?"), S("m")}), "mzz");
  EXPECT_EQ(dialog.boxes.back(), "Game|name?|modeless");
  EXPECT_STREQ(g_InputQueryAnswer, "abcxy");
  Answer("", 1);
  EXPECT_EQ(Completions(), std::vector<std::string>{"63 id=0 result=abcxy value=0 status=1"});
  EXPECT_EQ(dialog.boxes.back(), "Game|after|modeless");
}

// Each unsupported built-in here prints its fixed console line, which is empty for some, and
// returns its fixed result without reporting an error. The clears column says whether the call
// releases held input.
TEST_F(InteractionTest, FeaturesThisPlatformLacks) {
  struct Case {
    const char* function;
    std::vector<CValue> arguments;
    const char* line;
    CValue result;
    bool clears;
  } cases[] = {
      {"show_info", {}, "show_info(str) not supported\n", R(0), true},
      {"load_info", {S("f")}, "load_info(str) not supported\n", R(0), false},
      {"show_message_ext", {S("m"), S("a"), S("b"), S("c")}, "show_message_ext(str,but1,but2,but3) not impleneted\n",
       R(1), true},
      {"message_size", {R(1), R(2)}, "message_size(w,h)not impleneted\n", R(0), false},
      {"message_caption", {R(1), S("c")}, "message_caption(show,str) not impleneted\n", R(0), false},
      {"show_menu", {S("a|b"), R(0)}, "show_menu(str,default) not implemented.\n", R(0), true},
      {"get_color", {R(0)}, "get_color(def) is not implemented\n", R(0), true},
      {"get_directory", {S("d")}, "get_directory(dname) not implemented.\n", S(""), true},
      {"get_open_filename", {S("*.txt"), S("a")}, "", S(""), true},
      {"get_save_filename_ext", {S("a"), R(1), S("c"), S("d")}, "", S(""), true},
      {"joystick_exists", {R(0)}, "", R(0), false},
      {"splash_show_video", {S("v.ogv"), R(0)}, "", R(0), true},
  };
  for (Case& c : cases) {
    // Only the console text added by this call is compared.
    const size_t before = Console().size();
    HoldKeyAndButton();
    CValue result = CallWith(c.function, c.arguments);
    EXPECT_EQ(Console().substr(before), c.line) << c.function;
    EXPECT_EQ(result.kind, c.result.kind) << c.function;
    EXPECT_EQ(result.val, c.result.val) << c.function;
    EXPECT_EQ(InputCleared(), c.clears) << c.function;
    EXPECT_EQ(Reported(), "") << c.function;
  }
  EXPECT_TRUE(dialog.boxes.empty());
}

}  // namespace
