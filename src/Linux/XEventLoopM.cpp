// The X event loop of the program and of modal dialogs.
#include "Linux/XEventLoopM.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "Base/Console.h"
#include "Code/Code_Error.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Linux/BrickloomM.h"
#include "Linux/DialogWindowM.h"
#include "Linux/InputM.h"

namespace {

class CDisplayEvents : public IXEventSource {
 public:
  int Pending() override { return g_XDisplay ? XPending(g_XDisplay) : 0; }
  int EventsQueued() override { return g_XDisplay ? XEventsQueued(g_XDisplay, QueuedAfterReading) : 0; }
  void Next(XEvent* e) override { XNextEvent(g_XDisplay, e); }
  void Peek(XEvent* e) override { XPeekEvent(g_XDisplay, e); }
  bool QueryPointer(int* x, int* y) override {
    if (!g_XDisplay || !g_XWindow) return false;
    Window root, child;
    int rx, ry;
    unsigned mask;
    return XQueryPointer(g_XDisplay, g_XWindow, &root, &child, &rx, &ry, x, y, &mask);
  }
};

CDisplayEvents s_DisplayEvents;
IXEventSource* s_Events = &s_DisplayEvents;

void SwapGameWindow() {
  if (g_XDisplay && g_XWindow && g_WindowDoubleBuffered) g_GL->SwapBuffers(g_XDisplay, g_XWindow);
}

// XLookupString into one character and a key symbol.
void Translate(XKeyEvent* key, unsigned long* keysym, int* typed) {
  char buf[2] = {};
  KeySym ks = 0;
  int n = XLookupString(key, buf, 1, &ks, nullptr);
  *keysym = ks;
  *typed = n > 0 ? int(uint8_t(buf[0])) : 0;
}

bool IsDialogEvent(const XEvent& e) {
  return g_DialogWindow && g_DialogWindow->window != 0 && e.xany.window == g_DialogWindow->window;
}

bool IsCloseRequest(const XEvent& e) {
  return e.type == ClientMessage && g_WMDeleteWindow != 0 && (unsigned long)e.xclient.data.l[0] == g_WMDeleteWindow;
}

// X buttons 1, 2, 3 are the runner's left, middle (3) and right (2).
int RunnerButton(unsigned xbutton) {
  switch (xbutton) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

}  // namespace

void Main_SwapGameWindow() { SwapGameWindow(); }

IXEventSource* Main_SetEventSource(IXEventSource* source) {
  IXEventSource* old = s_Events;
  s_Events = source ? source : &s_DisplayEvents;
  return old;
}

void Main_HandleXEvent(XEvent& e, void (*frameTick)()) {
  if (IsDialogEvent(e)) {
    g_DialogWindow->HandleEvent(e);
    return;
  }
  switch (e.type) {
    case KeyPress: {
      unsigned long ks;
      int typed;
      Translate(&e.xkey, &ks, &typed);
      Platform_KeyDown(ks, 0, typed);
      Platform_KeyTyped(ks, typed);
      if (ks == XK_F11 && (g_GameOptionFlags & 0x80)) Window_SetFullscreen(!Window_GetFullscreen());
      break;
    }
    case KeyRelease: {
      // Auto-repeat arrives as a release immediately followed by a press with
      // the same time and key code: drop both.
      if (s_Events->EventsQueued() > 0) {
        XEvent next;
        s_Events->Peek(&next);
        if (next.type == KeyPress && next.xkey.time == e.xkey.time && next.xkey.keycode == e.xkey.keycode) {
          s_Events->Next(&next);
          break;
        }
      }
      unsigned long ks;
      int typed;
      Translate(&e.xkey, &ks, &typed);
      Platform_KeyUp(ks, 0, typed);
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      Platform_SetMousePosition(e.xbutton.x, e.xbutton.y);
      int b = RunnerButton(e.xbutton.button);
      if (b == 0) break;
      if (e.type == ButtonPress)
        Platform_MouseDown(b, e.xbutton.x, e.xbutton.y);
      else
        Platform_MouseUp(b, e.xbutton.x, e.xbutton.y);
      break;
    }
    case MotionNotify: Platform_SetMousePosition(e.xmotion.x, e.xmotion.y); break;
    case FocusIn: g_WindowHasFocus = true; break;
    case FocusOut: g_WindowHasFocus = false; break;
    case Expose:
      if (e.xexpose.count == 0) {
        int x, y;
        if (s_Events->QueryPointer(&x, &y)) Platform_SetMousePosition(x, y);
        if (frameTick) frameTick();
        SwapGameWindow();
      }
      break;
    case ConfigureNotify:
      if (e.xconfigure.window == g_XWindow &&
          (e.xconfigure.width != g_WindowDrawableWidth || e.xconfigure.height != g_WindowDrawableHeight)) {
        g_WindowDrawableWidth = e.xconfigure.width;
        g_WindowDrawableHeight = e.xconfigure.height;
        Platform_WindowResized();
        Window_FullscreenSwitchDone();
      }
      break;
    case ClientMessage:
      if (IsCloseRequest(e)) {
        g_DebugConsole->Output("Window closed\n");
        g_Running = 0;
      }
      break;
    default: break;
  }
}

void Main_DrainXEvents(void (*frameTick)()) {
  while (s_Events->Pending() > 0) {
    XEvent e;
    s_Events->Next(&e);
    Main_HandleXEvent(e, frameTick);
  }
}

void Main_LoopPass(void (*frameTick)()) {
  Main_DrainXEvents(frameTick);
  if (g_DialogWindow && g_DialogWindow->visible) g_DialogWindow->Update();
  // Without a window manager a fullscreen request is never answered.
  Window_PollFullscreenTimeout();
  if (frameTick) frameTick();
  if (g_WindowDoubleBuffered && g_FramePresented) SwapGameWindow();
}

void Main_RunLoop(void (*frameTick)()) {
  while (g_Running) Main_LoopPass(frameTick);
}

static void ModalDialogPasses() {
  for (;;) {
    if (!g_Running || g_FatalErrorPending || !g_DialogWindow) return;
    while (s_Events->Pending() > 0) {
      XEvent e;
      s_Events->Next(&e);
      if (IsDialogEvent(e)) {
        g_DialogWindow->HandleEvent(e);
      } else if (e.type == Expose && e.xexpose.count == 0) {
        int x, y;
        if (s_Events->QueryPointer(&x, &y)) Platform_SetMousePosition(x, y);
        SwapGameWindow();
      } else if (IsCloseRequest(e) && e.xany.window == g_XWindow) {
        g_DebugConsole->Output("Window closed\n");
        g_Running = 0;
      }
    }
    bool last = !g_DialogWindow->visible;
    if (!last) g_DialogWindow->Update();
    SwapGameWindow();
    if (last) return;
  }
}

void RunModalDialogLoop() {
  ModalDialogPasses();
  Platform_ForgetKeysAndButtons();
}
