// Key presses with and without Shift, made as X events of a real display
// and handed to the main loop through a fake event source: the typed text,
// the last character and the key the game sees.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "IO/IO_Main.h"
#include "IO/Linux/InputM.h"
#include "Linux/XEventLoopM.h"

namespace {

class ListEvents : public IXEventSource {
 public:
  std::deque<XEvent> queue;
  int Pending() override { return int(queue.size()); }
  int EventsQueued() override { return int(queue.size()); }
  void Next(XEvent* e) override {
    *e = queue.front();
    queue.pop_front();
  }
  void Peek(XEvent* e) override { *e = queue.front(); }
  bool QueryPointer(int*, int*) override { return false; }
};

class TypedTextX11 : public ::testing::Test {
 protected:
  Display* dpy = nullptr;
  Window win = 0;
  ListEvents events;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || (dpy = XOpenDisplay(nullptr)) == nullptr)
      GTEST_SKIP() << "no X display";
    win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 64, 64, 0, 0, 0);
    Main_SetEventSource(&events);
    IO_Clear();
    Platform_ResetInput();
    IO_PollPlatform();
  }
  void TearDown() override {
    if (dpy == nullptr) return;
    Main_SetEventSource(nullptr);
    Main_CloseTextInput();
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
  }

  // Presses and releases the key of the symbol with the modifier state.
  void Tap(KeySym symbol, unsigned state) {
    for (int type : {KeyPress, KeyRelease}) {
      XEvent e = {};
      e.xkey.type = type;
      e.xkey.display = dpy;
      e.xkey.window = win;
      e.xkey.root = DefaultRootWindow(dpy);
      e.xkey.keycode = XKeysymToKeycode(dpy, symbol);
      e.xkey.state = state;
      e.xkey.time = type == KeyPress ? 10 : 20;
      e.xkey.same_screen = True;
      events.queue.push_back(e);
    }
  }
};

TEST_F(TypedTextX11, KeyPressesWithAndWithoutShift) {
  struct Case {
    KeySym symbol;
    bool shift;
    const char* text;  // the typed text after the press (it starts as "x")
    int lastChar;      // -1: unchanged ('x')
    int key;           // the key pressed
  } cases[] = {
      {XK_a, false, "xa", 'a', 'A'},       {XK_a, true, "xA", 'A', 'A'},
      {XK_1, false, "x1", '1', '1'},       {XK_1, true, "x!", '!', '!'},
      {XK_space, false, "x ", ' ', 32},    {XK_space, true, "x ", ' ', 32},
      {XK_Left, false, "x", -1, 37},       {XK_Left, true, "x", -1, 37},
      {XK_Shift_L, false, "x", -1, 160},   {XK_F1, false, "x", -1, 112},
      {XK_Return, false, "x", 13, 13},     {XK_BackSpace, false, "", 8, 8},
      {XK_BackSpace, true, "", 8, 8},      {XK_semicolon, true, "x:", ':', ':'},
  };
  for (bool withInputContext : {true, false}) {
    if (withInputContext)
      ASSERT_TRUE(Main_OpenTextInput(dpy, win));
    else
      Main_CloseTextInput();  // the Latin-1 translation alone
    for (const Case& c : cases) {
      const std::string what = XKeysymToString(c.symbol) + std::string(c.shift ? " with Shift" : "") +
                               (withInputContext ? "" : " without an input context");
      IO_Clear();
      IO_SetKeyboardString("x");
      IO_SetLastChar('x');
      Tap(c.symbol, c.shift ? ShiftMask : 0);
      Main_DrainXEvents(nullptr);
      IO_ClearStepFlags();
      IO_PollPlatform();
      EXPECT_STREQ(IO_GetKeyboardString(), c.text) << what;
      EXPECT_EQ(IO_GetLastChar(), c.lastChar < 0 ? 'x' : c.lastChar) << what;
      EXPECT_EQ(IO_GetLastKey(), c.key) << what;
      EXPECT_TRUE(IO_KeyPressed(c.key) && IO_KeyReleased(c.key)) << what;
    }
  }
}

}  // namespace
