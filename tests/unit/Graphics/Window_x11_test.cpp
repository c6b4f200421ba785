// The real window under an X server with Mesa: frames, letterboxing, the
// close request and key auto-repeat.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "IO/Linux/InputM.h"
#include "Linux/XEventLoopM.h"
#include "Platform/Console.h"
#include "Runner/Runner_Load.h"
#include "TestSupport.h"

namespace {

class X11Window : public ::testing::Test {
 protected:
  static inline bool ready = false;
  static inline std::string startLog;

  static void SetUpTestSuite() {
    if (!getenv("DISPLAY")) return;
    g_GameOptionFlags = 0x40 | 16;  // free window size, keep aspect
    Console_SetCapture(&startLog);
    Window_Create(320, 240);
    ready = g_XDisplay && g_XWindow && Window_WaitMapped(kTestPatienceSeconds * 1000);
    if (ready) ready = GR_D3D_Init(nullptr, 320, 240, 16);
    Console_SetCapture(nullptr);
  }

  void SetUp() override {
    if (!ready) GTEST_SKIP() << "no X display with GLX";
  }

  // Runs one frame cleared to a colour, as the room drawing does.
  static void Frame(uint32_t colour) {
    g_NewRoom = -1;
    ASSERT_TRUE(GR_D3D_Start_Frame());
    Graphics::Clear(colour, 1.0f, 0, 7);
    ASSERT_TRUE(GR_D3D_Finish_Frame(true));
  }

  // The window's pixel at (x, y) counted from the top-left corner.
  static uint32_t WindowPixel(int x, int y) {
    uint32_t px = 0;
    g_GL->Finish();
    g_GL->ReadPixels(x, g_WindowDrawableHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    return px & 0x00FFFFFF;
  }

  static void SendToWindow(XEvent& e) {
    e.xany.window = g_XWindow;
    e.xany.display = g_XDisplay;
    XSendEvent(g_XDisplay, g_XWindow, False, NoEventMask, &e);
  }

  static void SyncAndDrain() {
    XSync(g_XDisplay, False);
    Main_DrainXEvents(nullptr);
  }
};

TEST_F(X11Window, StartupReportsAndFrameIsPresentedInRoomColour) {
  // The creation steps report in order, whatever extensions the server has.
  const char* lines[] = {"Display Size(Pixels): ", "GameDisplayName=", "XF86VidModeExtension-Version ",
                         "Got Doublebuffered Visual!\n", "glX-Version ", "WindowCentre: ",
                         "Direct Rendering", "sync = ", "Checking for GLX_EXT_swap_control\n",
                         "DOUBLE BUFFERED\n"};
  size_t at = 0;
  for (const char* line : lines) {
    size_t found = startLog.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " after offset " << at;
    if (found != std::string::npos) at = found;
  }
  // Centred on the real display.
  const int screen = DefaultScreen(g_XDisplay);
  char centre[64];
  snprintf(centre, sizeof centre, "WindowCentre: %d,%d\n", (DisplayWidth(g_XDisplay, screen) - 320) / 2,
           (DisplayHeight(g_XDisplay, screen) - 240) / 2);
  EXPECT_NE(startLog.find(centre), std::string::npos) << centre;
  // The server advertises no swap control: nothing unadvertised is called.
  if (startLog.find("Vsync:") == std::string::npos) {
    EXPECT_NE(startLog.find("Sync to vblank: Unable to switch on\n"), std::string::npos);
  }
  Frame(0xFF2080C0);  // 0xAABBGGRR
  EXPECT_EQ(WindowPixel(160, 120), 0x2080C0u);
  EXPECT_EQ(g_FramePresented, true);
}

// A screen target of the window's size reaches the window one pixel for
// one, the right way up: single-pixel lines keep their place and colour
// and leave their neighbours alone, whichever way the window is filled.
TEST_F(X11Window, FrameOfTheWindowsSizeIsPresentedPixelForPixel) {
  ASSERT_EQ(g_WindowDrawableWidth, 320);
  ASSERT_EQ(g_WindowDrawableHeight, 240);
  g_NewRoom = -1;
  ASSERT_TRUE(GR_D3D_Start_Frame());
  Graphics::Clear(0xFF203040, 1.0f, 0, 7);
  // Scissored clears in the screen target's own rows: its row 0 is the
  // top of the picture.
  struct Mark {
    int x, y, w, h;
    uint32_t colour;  // 0xAABBGGRR
  };
  const Mark marks[] = {{0, 0, 320, 1, 0xFF00FF00},   {100, 0, 1, 240, 0xFFFFFFFF},
                        {0, 50, 320, 1, 0xFF0000FF},  {319, 239, 1, 1, 0xFFFF0000},
                        {0, 239, 1, 1, 0xFF00FFFF}};
  g_GL->Enable(GL_SCISSOR_TEST);
  for (const Mark& m : marks) {
    g_GL->Scissor(m.x, m.y, m.w, m.h);
    Graphics::Clear(m.colour, 1.0f, 0, 1);
  }
  g_GL->Scissor(0, 0, 320, 240);
  ASSERT_TRUE(GR_D3D_Finish_Frame(true));
  struct Probe {
    int x, y;
    uint32_t rgb;
  };
  const uint32_t ground = 0x203040u;  // read back as 0xBBGGRR
  const Probe probes[] = {{10, 0, 0x00FF00u},  {10, 1, ground},      {100, 120, 0xFFFFFFu}, {99, 120, ground},
                          {101, 120, ground},  {200, 50, 0x0000FFu}, {200, 49, ground},     {200, 51, ground},
                          {319, 239, 0xFF0000u}, {318, 239, ground}, {0, 239, 0x00FFFFu},   {0, 238, ground}};
  for (const Probe& p : probes) EXPECT_EQ(WindowPixel(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

TEST_F(X11Window, WiderWindowGetsLetterboxBars) {
  XResizeWindow(g_XDisplay, g_XWindow, 640, 240);
  for (int i = 0; i < 200 && g_WindowDrawableWidth != 640; ++i) {
    XSync(g_XDisplay, False);
    Main_DrainXEvents(nullptr);
  }
  ASSERT_EQ(g_WindowDrawableWidth, 640);
  Frame(0xFF0000FF);
  EXPECT_EQ(PresentRect.left, 160);
  EXPECT_EQ(PresentRect.right, 480);
  EXPECT_EQ(WindowPixel(320, 120), 0x0000FFu);
  EXPECT_EQ(WindowPixel(20, 120), 0u);   // bar
  EXPECT_EQ(WindowPixel(620, 120), 0u);  // bar
  // A click at the picture's right edge is the screen target's right edge.
  Platform_SetMousePosition(479, 120);
  IO_PollPlatform();
  EXPECT_EQ(g_MouseWindowX, 319);
  XResizeWindow(g_XDisplay, g_XWindow, 320, 240);
  for (int i = 0; i < 200 && g_WindowDrawableWidth != 320; ++i) SyncAndDrain();
}

TEST_F(X11Window, CloseRequestEndsTheLoop) {
  std::string log;
  Console_SetCapture(&log);
  g_Running = 1;
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.message_type = XInternAtom(g_XDisplay, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(g_WMDeleteWindow);
  SendToWindow(e);
  int passes = 0;
  for (; g_Running && passes < 100; ++passes) {
    XSync(g_XDisplay, False);
    Main_LoopPass(nullptr);
  }
  Console_SetCapture(nullptr);
  EXPECT_EQ(g_Running, 0);
  EXPECT_NE(log.find("Window closed\n"), std::string::npos);
}

TEST_F(X11Window, AutoRepeatReachesTheInputLayerOnce) {
  IO_Clear();
  Platform_ResetInput();
  IO_PollPlatform();
  IO_ClearStepFlags();
  keyboardStringLength = 0;
  KeyCode code = XKeysymToKeycode(g_XDisplay, XK_a);
  auto key = [&](int type, Time t) {
    XEvent e = {};
    e.xkey.type = type;
    e.xkey.keycode = code;
    e.xkey.time = t;
    e.xkey.root = DefaultRootWindow(g_XDisplay);
    e.xkey.same_screen = True;
    SendToWindow(e);
  };
  auto step = [] {
    SyncAndDrain();
    IO_ClearStepFlags();
    IO_PollPlatform();
  };
  key(KeyPress, 100);
  step();
  EXPECT_TRUE(IO_KeyPressed('A'));
  EXPECT_TRUE(IO_KeyDown('A'));
  key(KeyRelease, 200);  // auto-repeat: a release and a press at one time
  key(KeyPress, 200);
  step();
  EXPECT_TRUE(IO_KeyDown('A'));
  EXPECT_FALSE(IO_KeyPressed('A'));
  EXPECT_FALSE(IO_KeyReleased('A'));
  key(KeyRelease, 300);
  step();
  EXPECT_TRUE(IO_KeyReleased('A'));
  EXPECT_FALSE(IO_KeyDown('A'));
  EXPECT_EQ(keyboardStringLength, 1);  // typed once
  EXPECT_EQ(g_InputState.keyboardString[0], 'a');
}

// A key tapped and a button clicked between two polls, through the X
// server: the step sees both pressed and released, neither held.
TEST_F(X11Window, AQuickTapReachesTheGameAsPressAndRelease) {
  IO_Clear();
  Platform_ResetInput();
  IO_PollPlatform();
  KeyCode code = XKeysymToKeycode(g_XDisplay, XK_a);
  for (int type : {KeyPress, KeyRelease}) {
    XEvent e = {};
    e.xkey.type = type;
    e.xkey.keycode = code;
    e.xkey.time = type == KeyPress ? 400 : 401;
    e.xkey.root = DefaultRootWindow(g_XDisplay);
    e.xkey.same_screen = True;
    SendToWindow(e);
    e = {};
    e.xbutton.type = type == KeyPress ? ButtonPress : ButtonRelease;
    e.xbutton.button = 1;
    e.xbutton.same_screen = True;
    SendToWindow(e);
  }
  SyncAndDrain();
  IO_ClearStepFlags();
  IO_PollPlatform();
  EXPECT_TRUE(IO_KeyPressed('A'));
  EXPECT_TRUE(IO_KeyReleased('A'));
  EXPECT_FALSE(IO_KeyDown('A'));
  EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
  EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
  EXPECT_FALSE(IO_MouseButtonDown(1, 0));
  IO_ClearStepFlags();
  IO_PollPlatform();
  EXPECT_FALSE(IO_KeyPressed('A') || IO_KeyReleased('A') || IO_MouseButtonPressed(1, 0));
}

// The header's window size, not the size clamped at creation (320 x 240
// here), is what leaving fullscreen and a window reset restore.
TEST_F(X11Window, LeavingFullscreenAndResetUseTheHeaderSize) {
  const uint32_t flags = g_GameOptionFlags;
  const int32_t headerW = g_WindowWidth, headerH = g_WindowHeight;
  g_GameOptionFlags = 16;  // size fixed through hints
  auto hints = [] {
    XSizeHints h = {};
    long supplied = 0;
    XSync(g_XDisplay, False);
    XGetWMNormalHints(g_XDisplay, g_XWindow, &h, &supplied);
    return h;
  };

  g_WindowWidth = 1000;
  g_WindowHeight = 700;
  Window_SetFullscreen(true);
  XSizeHints h = hints();
  EXPECT_EQ(h.flags & PMinSize, 0);  // the fixed size is lifted
  Window_SetFullscreen(false);
  h = hints();
  EXPECT_EQ(h.min_width, 1000);
  EXPECT_EQ(h.max_width, 1000);
  EXPECT_EQ(h.min_height, 700);
  EXPECT_EQ(h.max_height, 700);
  Window_FullscreenSwitchDone();

  g_WindowWidth = 200;
  g_WindowHeight = 100;
  Window_Reset();
  XSync(g_XDisplay, False);
  XWindowAttributes wa;
  XGetWindowAttributes(g_XDisplay, g_XWindow, &wa);
  EXPECT_EQ(wa.width, 200);
  EXPECT_EQ(wa.height, 100);
  EXPECT_EQ(wa.x, (DisplayWidth(g_XDisplay, DefaultScreen(g_XDisplay)) - 200) / 2);
  EXPECT_EQ(hints().max_width, 200);

  g_GameOptionFlags = flags;
  g_WindowWidth = headerW;
  g_WindowHeight = headerH;
  XSizeHints none = {};
  XSetWMNormalHints(g_XDisplay, g_XWindow, &none);
  XResizeWindow(g_XDisplay, g_XWindow, 320, 240);
  for (int i = 0; i < 200 && g_WindowDrawableWidth != 320; ++i) SyncAndDrain();
  g_FullscreenSwitchPending = false;
}

// F11 switches full screen only while bit 7 of the option flags is set; the
// key itself still reaches the input layer as key 128.
TEST_F(X11Window, F11SwitchesFullscreenOnlyWithItsOptionBit) {
  const uint32_t flags = g_GameOptionFlags;
  IO_Clear();
  Platform_ResetInput();
  KeyCode code = XKeysymToKeycode(g_XDisplay, XK_F11);
  if (code == 0) GTEST_SKIP() << "no key code for F11";
  auto press = [&](Time t) {
    XEvent e = {};
    e.xkey.type = KeyPress;
    e.xkey.keycode = code;
    e.xkey.time = t;
    e.xkey.root = DefaultRootWindow(g_XDisplay);
    e.xkey.same_screen = True;
    SendToWindow(e);
    e.xkey.type = KeyRelease;
    e.xkey.time = t + 1;
    SendToWindow(e);
    SyncAndDrain();
  };
  ASSERT_FALSE(Window_GetFullscreen());
  press(10);
  EXPECT_FALSE(Window_GetFullscreen());
  EXPECT_TRUE(PlatformInput.released[128]);
  g_GameOptionFlags = flags | 0x80;
  press(20);
  EXPECT_TRUE(Window_GetFullscreen());
  press(30);
  EXPECT_FALSE(Window_GetFullscreen());
  g_GameOptionFlags = flags;
  Window_FullscreenSwitchDone();
  for (int i = 0; i < 20; ++i) SyncAndDrain();
}

}  // namespace
