// The dialog window on a real X server: its core font and the fallbacks,
// keys typed into a box, and what the window shows.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Linux/DialogWindowM.h"
#include "TestSupport.h"

namespace {

// Tests skip unless a display opens and its default depth is 24 bits.
class DialogX11 : public ::testing::Test {
 protected:
  Display* dpy = nullptr;
  Window win = 0;
  char edit[2050] = {};

  void SetUp() override {
    // Checks DISPLAY first so XOpenDisplay is tried only when it is set; the skip message names
    // its value.
    if (std::getenv("DISPLAY") == nullptr || (dpy = XOpenDisplay(nullptr)) == nullptr)
      GTEST_SKIP() << "no X display " << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
    const int screen = DefaultScreen(dpy);
    if (DefaultDepth(dpy, screen) != 24) GTEST_SKIP() << "the dialog's colours need a 24-bit screen";
    // 480 by 240 is the size the input box lays itself out in; the selected events give the dialog
    // keys, clicks, exposes, map notices and focus changes.
    win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, 480, 240, 0, 0, 0);
    XSelectInput(dpy, win, KeyPressMask | ButtonPressMask | ButtonReleaseMask | ExposureMask | StructureNotifyMask |
                               FocusChangeMask);
  }
  void TearDown() override {
    if (dpy == nullptr) return;
    // Frees the dialog before the window and the display it draws on go away.
    g_DialogWindow->Free();
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
  }

  // Hands the window's events to the dialog until `done` holds.
  template <typename Done>
  bool Pump(Done done) {
    // WaitUntil repeats the body until done holds or it gives up; XSync first makes sent events
    // arrive, only this window's events reach the dialog, and Update runs on every pass.
    return WaitUntil(done, [&] {
      XSync(dpy, False);
      while (XPending(dpy) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.xany.window == win) g_DialogWindow->HandleEvent(e);
      }
      g_DialogWindow->Update();
    });
  }

  // Sends a synthetic key press for the symbol's key code with the modifier state, such as
  // ShiftMask.
  void SendKey(KeySym symbol, unsigned state = 0) {
    XEvent e = {};
    e.xkey.type = KeyPress;
    e.xkey.display = dpy;
    e.xkey.window = win;
    e.xkey.keycode = XKeysymToKeycode(dpy, symbol);
    e.xkey.state = state;
    e.xkey.same_screen = True;
    XSendEvent(dpy, win, True, KeyPressMask, &e);
  }

  uint32_t Pixel(int x, int y) {
    XImage* image = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read returns 0xFFFFFFFF, which no pixel masked to 24 bits can equal.
    if (image == nullptr) return 0xFFFFFFFFu;
    // Keeps only the 24 colour bits.
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }
};

TEST_F(DialogX11, FontFallsBackToFixedAndThenTheServersDefault) {
  // The first name matches no font: with both names the surface falls back to "fixed", with only
  // the first one to the server's default font.
  const char* const missingThenFixed[] = {"-no-such-foundry-nofont-*", "fixed"};
  std::unique_ptr<IDialogSurface> fixed(DialogSurface_Create(dpy, win, missingThenFixed, 2));
  ASSERT_NE(fixed, nullptr);
  EXPECT_GT(fixed->TextWidth("abc", 3), 0);
  std::unique_ptr<IDialogSurface> fallback(DialogSurface_Create(dpy, win, missingThenFixed, 1));
  ASSERT_NE(fallback, nullptr);  // the server's default font
  EXPECT_GT(fallback->Ascent(), 0);
  std::unique_ptr<IDialogSurface> usual(DialogSurface_Create(dpy, win, kDialogFontNames, 2));
  ASSERT_NE(usual, nullptr);
  // 3 characters of 9 pixels each make 27, and ascent plus descent gives the 15-pixel height.
  EXPECT_EQ(usual->TextWidth("abc", 3), 27);  // 9x15
  EXPECT_EQ(usual->Ascent() + usual->Descent(), 15);
}

TEST_F(DialogX11, TypedKeysEditTheBoxThatShowsItsLayout) {
  g_DialogWindow->Init(dpy, win, 480, 240);
  ASSERT_TRUE(g_DialogWindow->Ready());
  std::strcpy(edit, "Bob");
  g_DialogWindow->ShowInput("Name", "Your name?", edit, nullptr, false);
  // Waits for the window to get the focus before any key is sent.
  ASSERT_TRUE(Pump([&] { return g_DialogWindow->windowFocus; }));
  SendKey(XK_BackSpace);
  SendKey(XK_z, ShiftMask);
  SendKey(XK_1);
  SendKey(XK_Return);
  // From "Bob": BackSpace gives "Bo", Shift+z gives "BoZ", 1 gives "BoZ1", and Return leaves the
  // box open; the wait ends at 4 characters.
  ASSERT_TRUE(Pump([&] { return std::strlen(edit) == 4; }));
  EXPECT_STREQ(edit, "BoZ1");
  EXPECT_TRUE(g_DialogWindow->visible);
  EXPECT_EQ(Pixel(5, 5), 0xE0E0E0u);       // background
  EXPECT_EQ(Pixel(75, 185), 0xC0C0C0u);    // OK button face
  EXPECT_EQ(Pixel(300, 90), 0xFFFFFFu);    // text box
  // (20, 83) is the input layout's text box corner, where its outline is drawn.
  EXPECT_EQ(Pixel(20, 83), 0x000080u);     // the focused box's outline
}

}  // namespace
