// The Linux keyboard and mouse layer and the main loop's event handling,
// driven by X events built in memory.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <deque>
#include <string>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "IO/Linux/InputM.h"
#include "Linux/XEventLoopM.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"

namespace {

TEST(KeyMap, KeySymsBecomeVirtualKeys) {
  struct Case {
    unsigned long keysym;
    int typed, code;
  } cases[] = {
      {XK_a, 'a', 65},        {XK_A, 'A', 65},          {XK_Left, 0, 37},     {XK_F1, 0, 112},
      {XK_F10, 0, 121},       {XK_F11, 0, 128},         {XK_F12, 0, 129},     {XK_KP_Home, 0, 103},
      {XK_KP_7, '7', 103},    {XK_Shift_R, 0, 161},     {XK_Delete, 0, 46},   {XK_Caps_Lock, 0, 0},
      {XK_eacute, 0xE9, -23}, {XK_semicolon, ';', ';'}, {XK_Return, 13, 13},  {XK_KP_Decimal, '.', 110},
  };
  for (const Case& c : cases) EXPECT_EQ(KeySymToVirtualKey(c.keysym, c.typed), c.code) << std::hex << c.keysym;
}

class TypedText : public ::testing::Test {
 protected:
  void SetUp() override {
    IO_Clear();
    Platform_ResetInput();
    IO_PollPlatform();  // the first poll takes the game's state over
  }
  // The text the game sees after the next poll.
  static std::u16string Polled() {
    IO_PollPlatform();
    return std::u16string(reinterpret_cast<const char16_t*>(g_InputState.keyboardString),
                          size_t(keyboardStringLength));
  }
};

// Each key adds the text it typed; keys that type nothing add nothing and
// leave the last character alone.
TEST_F(TypedText, KeysAddTheTextTheyTyped) {
  Platform_KeyTyped(XK_a, "a");
  Platform_KeyTyped(XK_Left, "");
  Platform_KeyTyped(XK_Shift_L, nullptr);
  Platform_KeyTyped(XK_F1, "");
  Platform_KeyTyped(XK_A, "A");
  Platform_KeyTyped(XK_eacute, "\xC3\xA9");
  Platform_KeyTyped(0x10020AC, "\xE2\x82\xAC");          // the euro sign: three bytes, one unit
  Platform_KeyTyped(0x101F600, "\xF0\x9F\x98\x80");      // beyond 16 bits: not stored
  EXPECT_EQ(Polled(), u"aA\u00E9\u20AC");
  EXPECT_EQ(IO_GetLastChar(), 0x20AC);
  EXPECT_STREQ(IO_GetKeyboardString(), "aA\xC3\xA9\xE2\x82\xAC");
  // Return types a carriage return: the last character, but not text.
  Platform_KeyTyped(XK_Return, "\r");
  Platform_KeyTyped(XK_Delete, "\x7F");
  Platform_KeyTyped(XK_a, "\x01");  // Control+A
  EXPECT_EQ(Polled(), u"aA\u00E9\u20AC");
  EXPECT_EQ(IO_GetLastChar(), 1);
  Platform_KeyTyped(XK_Return, "\r");
  EXPECT_EQ(Polled(), u"aA\u00E9\u20AC");
  EXPECT_EQ(IO_GetLastChar(), 13);
}

TEST_F(TypedText, BackspaceAndOverflow) {
  Platform_KeyTyped(XK_BackSpace, "\b");
  EXPECT_EQ(Polled(), u"");
  EXPECT_EQ(IO_GetLastChar(), 8);
  Platform_KeyTyped(XK_a, "a");
  Platform_KeyTyped(0x100, "\xC4\x80");  // a character whose low byte is 0 is deleted too
  Platform_KeyTyped(XK_b, "b");
  Platform_KeyTyped(XK_BackSpace, "\b");
  Platform_KeyTyped(XK_BackSpace, "\b");
  EXPECT_EQ(Polled(), u"a");
  for (int i = 0; i < 1022; ++i) Platform_KeyTyped(XK_c, "c");
  EXPECT_EQ(Polled().size(), 1023u);
  Platform_KeyTyped(XK_d, "d");  // a full text restarts with its last character
  EXPECT_EQ(Polled(), u"cd");
}

// What game code writes into the typed text, the last character and the
// last and current key, and what io_clear empties, stays over the polls
// until the player types or presses again; held keys follow the keyboard.
TEST_F(TypedText, GameWritesStayUntilThePlayerTypesOrPresses) {
  Platform_KeyDown(XK_a, 0, 'a');
  Platform_KeyTyped(XK_a, "a");
  Platform_KeyTyped(XK_b, "b");
  EXPECT_EQ(Polled(), u"ab");
  IO_SetKeyboardString("");
  IO_SetLastChar('q');
  IO_SetLastKey(70);
  IO_SetKey(71);
  for (int step = 0; step < 3; ++step) {
    EXPECT_EQ(Polled(), u"");
    EXPECT_EQ(IO_GetLastChar(), 'q');
    EXPECT_EQ(IO_GetLastKey(), 70);
    EXPECT_EQ(IO_GetKey(), 71);
    EXPECT_TRUE(IO_KeyDown('A'));
  }
  Platform_KeyTyped(XK_c, "c");  // typing continues the game's text
  EXPECT_EQ(Polled(), u"c");
  EXPECT_EQ(IO_GetLastChar(), 'c');
  EXPECT_EQ(IO_GetLastKey(), 70);  // no key went down
  IO_SetKeyboardString("xy");
  Platform_KeyTyped(XK_z, "z");
  EXPECT_EQ(Polled(), u"xyz");

  IO_Clear();
  for (int step = 0; step < 2; ++step) {
    EXPECT_EQ(Polled(), u"");
    EXPECT_EQ(IO_GetLastChar(), 0);
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(IO_GetKey(), 0);
    EXPECT_TRUE(IO_KeyDown('A'));  // still held
  }
  Platform_KeyUp(XK_a, 0, 'a');  // the current key was A: now none
  Platform_KeyDown(XK_b, 0, 'b');
  Polled();
  EXPECT_EQ(IO_GetLastKey(), 'B');
  EXPECT_EQ(IO_GetKey(), 'B');
  EXPECT_FALSE(IO_KeyDown('A'));
  // Typed before the game's write but not polled yet: the write wins.
  Platform_KeyTyped(XK_x, "x");
  IO_SetKeyboardString("");
  EXPECT_EQ(Polled(), u"");
}

// What the game sees of key A in each step after the presses (+) and
// releases (-) that came before that step's poll: "held,pressed,released".
TEST_F(TypedText, ATapBetweenTwoPollsReportsItsPressAndRelease) {
  struct Case {
    const char* between;  // per poll, separated by '|'
    const char* seen;     // per step, separated by '|'
  } cases[] = {
      {"+-|", "0,1,1|0,0,0"},          // a tap: pressed and released in one step, then nothing
      {"+|-|", "1,1,0|0,0,1|0,0,0"},   // a press held over a poll
      {"+-+|-", "1,1,1|0,0,1"},        // a tap and a new press: held again
      {"+|-+|-", "1,1,0|1,1,1|0,0,1"},  // released and pressed again between two polls
  };
  for (const Case& c : cases) {
    IO_Clear();
    Platform_ResetInput();
    IO_PollPlatform();
    std::string seen;
    for (const char* p = c.between;; ++p) {
      if (*p == '+') Platform_KeyDown(XK_a, 0, 'a');
      if (*p == '-') Platform_KeyUp(XK_a, 0, 'a');
      if (*p == '|' || *p == '\0') {
        IO_ClearStepFlags();
        IO_PollPlatform();
        if (!seen.empty()) seen += '|';
        seen += std::to_string(IO_KeyDown('A')) + "," + std::to_string(IO_KeyPressed('A')) + "," +
                std::to_string(IO_KeyReleased('A'));
      }
      if (*p == '\0') break;
    }
    EXPECT_EQ(seen, c.seen) << c.between;
  }
  Platform_KeyDown(XK_eacute, 0, 0xE9);  // negative code: no key goes down
  IO_PollPlatform();
  for (int k = 0; k < 256; ++k) EXPECT_FALSE(IO_KeyDown(k)) << k;
}

// An event source fed from a list.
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

class EventLoop : public ::testing::Test {
 protected:
  ListEvents events;
  void SetUp() override {
    Main_SetEventSource(&events);
    IO_Clear();
    Platform_ResetInput();
  }
  void TearDown() override {
    Main_SetEventSource(nullptr);
    g_GameOptionFlags = 0;
  }
  void Button(int type, unsigned button, int x, int y) {
    XEvent e = {};
    e.xbutton.type = type;
    e.xbutton.button = button;
    e.xbutton.x = x;
    e.xbutton.y = y;
    events.queue.push_back(e);
  }
};

TEST_F(EventLoop, MiddleAndRightButtonsAreSwapped) {
  Button(ButtonPress, 2, 5, 6);
  Button(ButtonPress, 3, 7, 8);
  Button(ButtonPress, 4, 9, 10);  // wheel: only moves the mouse
  Main_DrainXEvents(nullptr);
  EXPECT_TRUE(PlatformInput.buttonHeld[3]);  // X middle
  EXPECT_TRUE(PlatformInput.buttonHeld[2]);  // X right
  EXPECT_EQ(PlatformInput.currentButton, 2);
  EXPECT_EQ(PlatformInput.pointerX, 9);
  EXPECT_EQ(PlatformInput.pointerY, 10);
}

// A click whose press and release both arrive before one poll: that step
// sees the button pressed and released and not held; the next sees nothing.
TEST_F(EventLoop, AClickBetweenTwoPollsReportsItsPressAndRelease) {
  IO_PollPlatform();
  Button(ButtonPress, 1, 5, 6);
  Button(ButtonRelease, 1, 5, 6);
  Button(ButtonPress, 3, 5, 6);  // X right: still held at the poll
  Main_DrainXEvents(nullptr);
  auto seen = [](int button) {
    return std::to_string(IO_MouseButtonDown(button, 0)) + std::to_string(IO_MouseButtonPressed(button, 0)) +
           std::to_string(IO_MouseButtonReleased(button, 0));
  };
  IO_ClearStepFlags();
  IO_PollPlatform();
  EXPECT_EQ(seen(1), "011");
  EXPECT_EQ(seen(2), "110");
  EXPECT_EQ(IO_GetMouseLastButton(0), 2);
  IO_ClearStepFlags();
  IO_PollPlatform();
  EXPECT_EQ(seen(1), "000");
  EXPECT_EQ(seen(2), "100");
}

TEST_F(EventLoop, ConfigureOfTheGameWindowStoresSizeAndEndsAFullscreenSwitch) {
  unsigned long oldWindow = g_XWindow;
  g_XWindow = 77;
  g_FullscreenSwitchPending = true;
  XEvent e = {};
  e.xconfigure.type = ConfigureNotify;
  e.xconfigure.window = 78;  // another window: ignored
  e.xconfigure.width = 999;
  e.xconfigure.height = 555;
  events.queue.push_back(e);
  e.xconfigure.window = 77;
  events.queue.push_back(e);
  Main_DrainXEvents(nullptr);
  EXPECT_EQ(g_WindowDrawableWidth, 999);
  EXPECT_EQ(g_WindowDrawableHeight, 555);
  EXPECT_FALSE(g_FullscreenSwitchPending);
  g_XWindow = oldWindow;
}

TEST(Fullscreen, RequestWithoutAWindowLeavesNothingPending) {
  std::string log;
  Console_SetCapture(&log);
  Window_SetFullscreen(true);
  Window_SetFullscreen(true);
  Console_SetCapture(nullptr);
  EXPECT_TRUE(Window_GetFullscreen());
  EXPECT_FALSE(g_FullscreenSwitchPending);
  EXPECT_EQ(log, "Set Fullscreen 1\n");
  Window_SetFullscreen(false);
}

TEST(VSync, OnlyAdvertisedSwapControlIsCalled) {
  struct Case {
    const char* extensions;
    bool flag;
    const char* call;  // null: no swap-interval call at all
    const char* line;
  } cases[] = {
      {"GLX_ARB_create_context", true, nullptr, "Sync to vblank: Unable to switch on\n"},
      {"GLX_SGI_swap_control", false, nullptr, "Vsync: GLX_SGI\n"},
      {"GLX_SGI_swap_control", true, "SwapIntervalSGI 1", "Vsync: GLX_SGI\n"},
      {"GLX_MESA_swap_control GLX_EXT_swap_control", false, "SwapIntervalEXT 0", "Vsync: GLX_EXT\n"},
      {"GLX_MESA_swap_control", true, "SwapIntervalMESA 1", "Vsync: GLX_MESA\n"},
  };
  Display* oldDisplay = g_XDisplay;
  unsigned long oldWindow = g_XWindow;
  g_XDisplay = reinterpret_cast<Display*>(0x1000);  // never dereferenced on this path
  g_XWindow = 5;
  for (const Case& c : cases) {
    CGLRecorder gl;
    gl.glxExtensions = c.extensions;
    GL_SetApi(&gl);
    std::string log;
    Console_SetCapture(&log);
    Window_SetVSync(c.flag);
    Console_SetCapture(nullptr);
    GL_SetApi(nullptr);
    int swapCalls = gl.Count("SwapIntervalEXT") + gl.Count("SwapIntervalSGI") + gl.Count("SwapIntervalMESA");
    EXPECT_EQ(swapCalls, c.call ? 1 : 0) << c.extensions;
    if (c.call) {
      EXPECT_TRUE(gl.Has(c.call)) << c.extensions;
    }
    EXPECT_NE(log.find(c.line), std::string::npos) << c.extensions;
  }
  g_XDisplay = oldDisplay;
  g_XWindow = oldWindow;
}

// mouse_x and the mouse dispatch read the running room's own views; without
// a room the device position is used as it is.
TEST(MouseMapping, RunningRoomViewsMapTheMouse) {
  g_MouseDeviceX[0] = g_MouseWindowX = 160;
  g_MouseDeviceY[0] = g_MouseWindowY = 120;
  CRoom room;
  room.views[0].visible = true;
  room.views[0].wport = 320;
  room.views[0].hport = 240;  // view 640 x 480 shown at half size
  room.views[1].xview = 1000;  // invisible: only the one-view query maps through it
  room.views[1].wport = 320;
  room.views[1].hport = 240;
  g_CurrentRoom = &room;
  EXPECT_EQ(Window_ViewsMouseX(0), 320);
  EXPECT_EQ(Window_ViewsMouseY(0), 240);
  EXPECT_EQ(Window_ViewMouseX(1), 1320);
  room.views[0].visible = false;  // no visible view: the window position
  EXPECT_EQ(Window_ViewsMouseX(0), 160);
  g_CurrentRoom = nullptr;
  EXPECT_EQ(Window_ViewsMouseX(0), 160);
  EXPECT_EQ(Window_ViewMouseX(1), 160);
  g_MouseDeviceX[0] = g_MouseDeviceY[0] = g_MouseWindowX = g_MouseWindowY = 0;
}

// Angles below 0.01 degrees (0.01 as stored in a float among them) leave the
// mapping unrotated; a point far from the view centre shows any turn.
TEST(MouseMapping, SmallViewAnglesAreNotRotated) {
  struct Case {
    float angle;
    int y;
  } cases[] = {{0.0f, 10000}, {0.005f, 10000}, {-0.01f, 10000}, {0.01f, 10000}, {0.02f, 10003}, {0.5f, 10087}};
  for (const Case& c : cases) {
    WindowView view = {true, true, 0, 0, 20000, 20000, 0, 0, 20000, 20000, c.angle};
    int x = 0, y = 0;
    View_WindowToRoom(view, 19999, 10000, &x, &y);
    EXPECT_EQ(y, c.y) << c.angle;
  }
}

}  // namespace
