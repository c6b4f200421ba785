// The dialog window's layouts, drawing and event handling on a recording
// surface, with events handed through the main loop's handler.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "Platform/Clock.h"
#include "TestSupport.h"

namespace {

// Starts at -2 so a test can tell that Done never ran, since the codes a box reports in these
// tests are 0 and 1; SetUp puts it back for each test.
int g_Closed = -2;
// Counts Done's calls, so a test can check that a box reports its close only once.
int g_CloseCount = 0;
// The callback every Show call here is given: it keeps the last code reported and counts the
// reports.
void Done(int code) {
  g_Closed = code;
  ++g_CloseCount;
}

// Each test opens boxes through the global dialog window on the harness's recording surface; edit
// and password are the buffers a box types into, zeroed for each test.
class DialogWindowTest : public ::testing::Test {
 protected:
  DialogHarness dialog;
  // Holds more than the 1022 characters the typing test fills it to.
  char edit[2050] = {};
  char password[2050] = {};

  // The two globals are file-scope and outlive a test, so each test starts them afresh.
  void SetUp() override {
    g_Closed = -2;
    g_CloseCount = 0;
  }
  // Widgets are indexed in the order the layout adds them: in the message box, 0 is the label and
  // 1 the button.
  static const DialogWidget& W(int i) { return g_DialogWindow->box.widgets[i]; }
  // Queues an event with only its type and the dialog's window set, then pumps it to the handler
  // at once.
  void Send(int type) {
    XEvent e = {};
    e.type = type;
    e.xany.window = DialogHarness::kWindow;
    dialog.events.queue.push_back(e);
    dialog.Pump();
  }
  // The text a full redraw of the box draws.
  std::vector<std::string> Drawn() {
    // Clears the recorded calls first, so only the Expose redraw's calls remain, then keeps the
    // lines starting with "text ".
    dialog.surface->calls.clear();
    Send(Expose);
    return dialog.surface->Lines("text ");
  }
};

// Each case opens a new box over the last one and checks the window size and every widget's kind
// and rectangle.
TEST_F(DialogWindowTest, LayoutsPlaceTheirWidgets) {
  struct Widget {
    int kind, x, y, width, height, code;
  };
  struct Case {
    const char* name;
    void (*show)(char* edit, char* password);
    int windowWidth, windowHeight;
    std::vector<Widget> widgets;
  };
  // Short names that keep the expected widget rows readable.
  const int L = DIALOG_LABEL, B = DIALOG_BUTTON, T = DIALOG_TEXTBOX;
  const Case cases[] = {
      {"input", [](char* e, char*) { g_DialogWindow->ShowInput("Title", "Prompt", e, Done, false); }, 480, 240,
       {{L, 20, 60, 54, 12, 0}, {T, 20, 83, 440, 30, 0}, {B, 70, 180, 100, 40, 1}, {B, 310, 180, 100, 40, 0}}},
      {"question", [](char*, char*) { g_DialogWindow->ShowQuestion("Title", "Sure?", Done, false); }, 480, 240,
       {{L, 240, 40, 45, 12, 0}, {B, 70, 180, 100, 40, 1}, {B, 310, 180, 100, 40, 0}}},
      {"message", [](char*, char*) { g_DialogWindow->ShowMessage("Title", "Hi", Done, false); }, 480, 240,
       {{L, 20, 40, 18, 12, 0}, {B, 190, 190, 100, 40, 1}}},
      {"login", [](char* e, char* p) { g_DialogWindow->ShowLogin(e, p, Done); }, 480, 240,
       {{L, 20, 60, 72, 12, 0},
        {L, 20, 100, 72, 12, 0},
        {T, 110, 40, 350, 30, 0},
        {T, 110, 80, 350, 30, 0},
        {B, 70, 180, 100, 40, 1},
        {B, 310, 180, 100, 40, 0}}},
      {"error", [](char*, char*) { g_DialogWindow->ShowError("x", Done, true); }, 800, 640,
       {{L, 20, 0, 9, 12, 0}, {B, 30, 590, 100, 40, 1}, {B, 150, 590, 100, 40, 0}}},
  };
  for (const Case& c : cases) {
    // With g_Running at 0 the modal error box returns at once; it is set back to 1 before the
    // checks.
    g_Running = 0;  // the error box is modal: do not wait for it
    c.show(edit, password);
    g_Running = 1;
    EXPECT_EQ(g_DialogWindow->width, c.windowWidth) << c.name;
    EXPECT_EQ(g_DialogWindow->height, c.windowHeight) << c.name;
    ASSERT_EQ(g_DialogWindow->box.widgetCount, static_cast<int>(c.widgets.size())) << c.name;
    for (size_t i = 0; i < c.widgets.size(); ++i) {
      const Widget& want = c.widgets[i];
      const DialogWidget& got = W(static_cast<int>(i));
      EXPECT_EQ(got.kind, want.kind) << c.name << " " << i;
      EXPECT_EQ(got.x, want.x) << c.name << " " << i;
      EXPECT_EQ(got.y, want.y) << c.name << " " << i;
      EXPECT_EQ(got.width, want.width) << c.name << " " << i;
      EXPECT_EQ(got.height, want.height) << c.name << " " << i;
      // Only buttons carry a code; it is what Done receives when that button closes the box (1 for
      // the first button, 0 for the second).
      if (want.kind == B) {
        EXPECT_EQ(got.code, want.code) << c.name << " " << i;
      }
    }
  }
  // Opening a box over another closed nothing, so Done never ran.
  EXPECT_EQ(g_CloseCount, 0);
  // The last case, the error box, left the surface sized 800 by 640.
  EXPECT_EQ(dialog.surface->Lines("size ").back(), "size 800 640");
}

// The caret starts at the end of the given text: 2 for "ab".
TEST_F(DialogWindowTest, TypingBackspaceAndTheLengthLimit) {
  strcpy(edit, "ab");
  g_DialogWindow->ShowInput("T", "P", edit, Done, false);
  EXPECT_EQ(g_DialogWindow->box.caret, 2);
  // Traced from "ab": c gives "abc", BackSpace gives "ab", Delete also removes the character
  // before the caret, giving "a", and the keypad 5 types '5', giving "a5".
  for (unsigned long key : {XK_c, XK_BackSpace, XK_Delete, XK_KP_5, XK_Return, XK_Escape, XK_Left}) dialog.Key(key);
  dialog.Pump();
  // Return and Escape do not close the box; arrows do not move the caret.
  EXPECT_STREQ(edit, "a5");
  EXPECT_EQ(g_DialogWindow->box.caret, 2);
  EXPECT_TRUE(g_DialogWindow->visible);
  EXPECT_EQ(g_CloseCount, 0);

  // 2 + 1020 = 1022 characters.
  dialog.Type(std::string(1020, 'x'));
  dialog.Pump();
  EXPECT_EQ(strlen(edit), 1022u);
  // 1022 - 48 = 974 characters are scrolled off the left, so the last 48 show.
  EXPECT_EQ(W(1).scroll, 1022 - 48);  // 48 characters show in the box
  // At 1022 characters another key is refused and the length stays the same.
  dialog.Key(XK_y);
  dialog.Pump();
  EXPECT_EQ(strlen(edit), 1022u);
  // BackSpace drops to 1021, then z brings it back to 1022, so z ends up last.
  dialog.Key(XK_BackSpace);
  dialog.Key(XK_z);
  dialog.Pump();
  EXPECT_EQ(strlen(edit), 1022u);
  EXPECT_EQ(edit[1021], 'z');
  // The box shows its last 48 characters.
  EXPECT_EQ(Drawn()[1], "text 24,104 " + std::string(edit + 974, 48));
}

TEST_F(DialogWindowTest, PasswordBoxShowsStarsAndAClickMovesTheFocus) {
  strcpy(edit, "bob");
  strcpy(password, "pw");
  g_DialogWindow->ShowLogin(edit, password, Done);
  // Focus starts on widget 2, the username box; widgets 0 and 1 are the labels.
  EXPECT_EQ(g_DialogWindow->box.focused, 2);
  // The password "pw" draws as "**"; each box's text starts 4 pixels right of and 1 pixel below
  // the box's corner, e.g. 110,40 gives 114,41 plus the baseline offset.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"text 20,60 Username", "text 20,100 Password", "text 114,61 bob",
                                               "text 114,101 **", "text 111,206 OK", "text 333,206 Cancel"}));
  // (200, 90) lies inside widget 3, the password box at x 110 to 460 and y 80 to 110, so the press
  // moves the focus there and q goes into the password.
  dialog.Press(200, 90, ButtonPress);
  dialog.Key(XK_q);
  dialog.Pump();
  EXPECT_EQ(g_DialogWindow->box.focused, 3);
  EXPECT_STREQ(password, "pwq");
  EXPECT_STREQ(edit, "bob");
  // The highlight follows the focus from one box to the other.
  EXPECT_FALSE(W(2).highlighted);
  EXPECT_TRUE(W(3).highlighted);
}

TEST_F(DialogWindowTest, OnlyAButtonPressedAndReleasedOverItCloses) {
  g_DialogWindow->ShowMessage("T", "m", Done, false);
  // Only queues the motion event; everything queued here is handed on in one Pump.
  auto move = [&](int x, int y) {
    XEvent e = {};
    e.xmotion.type = MotionNotify;
    e.xmotion.window = DialogHarness::kWindow;
    e.xmotion.x = x;
    e.xmotion.y = y;
    dialog.events.queue.push_back(e);
  };
  // Press over the button at 190..290 by 190..230, move off and release outside it: no close; the
  // later release over it has no press of its own.
  dialog.Press(200, 200, ButtonPress);
  move(10, 10);
  dialog.Press(10, 10, ButtonRelease);
  move(200, 200);
  dialog.Press(200, 200, ButtonRelease);  // back over it, but it was let go
  dialog.Pump();
  EXPECT_EQ(g_CloseCount, 0);
  EXPECT_TRUE(g_DialogWindow->visible);
  EXPECT_TRUE(W(1).highlighted);
  // (190, 230) is the button's left edge and bottom edge (190 + 40), so both edges count as
  // inside.
  dialog.Click(190, 230);  // edges count
  dialog.Pump();
  EXPECT_EQ(g_Closed, 1);
  EXPECT_FALSE(g_DialogWindow->visible);
  // Closing unmaps the window as the surface's last call.
  EXPECT_EQ(dialog.surface->calls.back(), "unmap");
  // A late close request finds the box gone: nothing is reported twice.
  ConsoleCapture console;
  // Sent after the box has closed; the console line below still appears, but Done does not run
  // again.
  dialog.CloseRequest();
  dialog.Pump();
  EXPECT_EQ(g_CloseCount, 1);
  EXPECT_EQ(console.Text(), "Dialog Window closed\n");
}

// A window close request reports 0, the same code as the second button.
TEST_F(DialogWindowTest, CloseRequestReportsCodeZero) {
  g_DialogWindow->ShowQuestion("T", "q", Done, false);
  ConsoleCapture console;
  dialog.CloseRequest();
  dialog.Pump();
  EXPECT_EQ(g_Closed, 0);
  EXPECT_FALSE(g_DialogWindow->visible);
  EXPECT_EQ(console.Text(), "Dialog Window closed\n");
}

TEST_F(DialogWindowTest, LabelsBreakAtLineEndsAndWrapPoints) {
  // 20 + 1 + 27 = 48 characters, exactly what fits on one line.
  const std::string s48 = std::string(20, 'a') + "\n" + std::string(27, 'b');
  const std::string w60(60, 'w');
  struct Case {
    std::string text;
    bool centred;
    std::vector<std::string> lines;
  } cases[] = {
      // 48 characters fit: one piece, the line feed drawn with the rest.
      {s48, false, {"text 20,40 " + s48}},
      {"hello world, this is a long message that goes on. and on and on", false,
       {"text 20,40 hello world, this is a long message that goes ", "text 20,55 on. and on and on"}},
      {w60, false, {"text 20,40 " + std::string(48, 'w'), "text 20,55 " + std::string(12, 'w')}},
      {std::string(50, 'x') + "\n\ny", false,
       {"text 20,40 " + std::string(48, 'x'), "text 20,55 xx", "text 20,70 y"}},
      {w60, true, {"text 24,40 " + std::string(48, 'w'), "text 186,55 " + std::string(12, 'w')}},
  };
  // The question box centres its label and the message box does not, so the case's flag picks the
  // Show call.
  for (const Case& c : cases) {
    if (c.centred)
      g_DialogWindow->ShowQuestion("T", c.text.c_str(), Done, false);
    else
      g_DialogWindow->ShowMessage("T", c.text.c_str(), Done, false);
    std::vector<std::string> drawn = Drawn();
    // Drops the button captions drawn after the label: one for the message box, two for the
    // question box.
    drawn.resize(drawn.size() - (c.centred ? 2 : 1));  // the buttons' captions
    EXPECT_EQ(drawn, c.lines) << c.text;
  }
}

TEST_F(DialogWindowTest, CaretBlinksEvery15UpdatesWhileTheWindowHasTheFocus) {
  strcpy(edit, "ab");
  g_DialogWindow->ShowInput("T", "P", edit, Done, false);
  // Clears the opening draws so only caret changes from the focus on are collected.
  dialog.surface->calls.clear();
  Send(FocusIn);
  std::vector<std::string> changes;
  // Tags each line draw with the update number it came after, then clears the recording.
  auto collect = [&](int step) {
    for (const std::string& line : dialog.surface->Lines("line "))
      changes.push_back(std::to_string(step) + " " + line);
    dialog.surface->calls.clear();
  };
  collect(0);
  for (int i = 1; i <= 60; ++i) {
    g_DialogWindow->Update();
    collect(i);
  }
  // The caret sits at x 24 + 2*9 = 42, after "ab"; it is drawn black when shown and white when
  // hidden.
  const std::string on = "line 42,85 42,110 000000", off = "line 42,85 42,110 ffffff";
  // Drawn when the focus comes, then toggled at updates 15, 30, 45 and 60.
  EXPECT_EQ(changes, (std::vector<std::string>{"0 " + on, "15 " + off, "30 " + on, "45 " + off, "60 " + on}));
  // Losing the focus hides the caret at once, and 40 more updates draw nothing.
  Send(FocusOut);
  collect(61);
  for (int i = 0; i < 40; ++i) g_DialogWindow->Update();
  collect(62);
  EXPECT_EQ(changes.back(), "61 " + off);
  EXPECT_FALSE(g_DialogWindow->caretShown);
}

// Free leaves no display, so the Show calls that follow open nothing, even the modal one, and
// never call Done.
TEST_F(DialogWindowTest, WithoutADisplayNothingOpens) {
  g_DialogWindow->Free();
  g_DialogWindow->ShowMessage("T", "m", Done, true);
  g_DialogWindow->ShowInput("T", "P", edit, Done, false);
  EXPECT_FALSE(g_DialogWindow->visible);
  EXPECT_EQ(g_CloseCount, 0);
  EXPECT_TRUE(dialog.boxes.empty());
}

// A modal box over a box that does not wait puts it aside: it comes back
// with what was typed in it once the modal box has closed.
TEST_F(DialogWindowTest, ModalBoxOverAnotherBringsItBackAfterwards) {
  // The box waits for nothing, so the typed "abc" reaches the edit buffer while it is open.
  g_DialogWindow->ShowInput("Async", "name?", edit, Done, false);
  dialog.Type("abc");
  dialog.Pump();
  // The harness answers the modal box when it maps, so this call returns; it has no callback.
  g_DialogWindow->ShowMessage("Modal", "stop", nullptr, true);
  // Each entry is title|prompt|mode; the third is the input box shown again after the modal one
  // closed.
  EXPECT_EQ(dialog.boxes,
            (std::vector<std::string>{"Async|name?|modeless", "Modal|stop|modal", "Async|name?|modeless"}));
  EXPECT_TRUE(g_DialogWindow->visible);
  EXPECT_EQ(dialog.surface->Lines("title ").back(), "title Async");
  EXPECT_STREQ(edit, "abc");
  EXPECT_EQ(g_CloseCount, 0);
  // The restored box still works: its OK button reports 1.
  dialog.ClickButton(1);
  dialog.Pump();
  EXPECT_EQ(g_Closed, 1);
  EXPECT_STREQ(edit, "abc");
}

// The modal loop waits on the events between its passes, which come a
// frame (33 ms) apart: an open box costs no processor time, and its caret
// blinks at the pace of the game's frames.
TEST_F(DialogWindowTest, TheModalLoopWaitsForEventsBetweenItsPasses) {
  // Clock_SetSource returns the clock it replaces; it is put back right after the modal Show
  // returns.
  TFakeClock clock{0, 1};
  IClock* oldClock = Clock_SetSource(&clock);
  // With no answer on map, the modal loop keeps running until the click at the 30th wait.
  dialog.surface->onMap = nullptr;  // nothing answers the box when it opens
  int64_t waited = 0;
  // Each wait moves the fake clock on by its whole time-out; the first wait delivers the focus and
  // the 30th clicks OK, which ends the loop.
  dialog.events.onWait = [&](int64_t timeout) {
    clock.Advance(timeout);  // nothing came: the whole time-out passed
    waited += timeout;
    if (dialog.events.waits.size() == 1) {
      XEvent e = {};
      e.type = FocusIn;
      e.xany.window = DialogHarness::kWindow;
      dialog.events.queue.push_back(e);
    }
    if (dialog.events.waits.size() == 30) dialog.ClickButton(1);
  };
  g_DialogWindow->ShowInput("T", "P", edit, Done, true);
  Clock_SetSource(oldClock);
  EXPECT_EQ(g_Closed, 1);
  // Exactly 30 waits: the loop ends on the pass that handles the click.
  ASSERT_EQ(dialog.events.waits.size(), 30u);
  // Each wait is positive and never longer than one pass.
  for (int64_t timeout : dialog.events.waits) {
    EXPECT_GT(timeout, 0);
    EXPECT_LE(timeout, kModalPassMicroseconds);
  }
  // The first 29 waits each used their whole time-out before the click came.
  EXPECT_GE(waited, 29 * kModalPassMicroseconds);
  // About 30 passes with the focus: the caret was drawn when the focus came
  // and changed every 15 passes after it.
  const size_t caretChanges = dialog.surface->Lines("line 24,85 24,110").size();
  // With the text empty the caret stands at x 24; it is drawn when the focus comes, then changes
  // after 15 passes and perhaps after 30, so 2 or 3 draws.
  EXPECT_GE(caretChanges, 2u);
  EXPECT_LE(caretChanges, 3u);
}

}  // namespace
