// The X event loop of the program and of modal dialogs.
#include "Linux/XEventLoopM.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>

#include "Base/UTF8.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/Linux/InputM.h"
#include "Linux/BrickloomM.h"
#include "Linux/DialogWindowM.h"
#include "Platform/Console.h"

// The main loop runs while this is nonzero; a close request on the game window sets it to 0, which
// also ends the modal dialog loop.
uint8_t g_Running = 0;
// When set and it answers true, the modal dialog loop returns at once, even with the box still up.
bool (*g_FatalErrorWaits)() = nullptr;

namespace {

// Reads the game's X display; each query answers 0 or false without a display, and Next and Peek
// are called only after a count above zero.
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
  void Wait(int64_t timeout) override {
    // The timeout is in microseconds.
    if (timeout <= 0) return;
    // XPending sends what is queued for the server and takes in what has
    // arrived; only when nothing is there is the connection waited on.
    if (g_XDisplay == nullptr) {
      Clock_Sleep(timeout);
      return;
    }
    if (XPending(g_XDisplay) > 0) return;
    pollfd fd = {ConnectionNumber(g_XDisplay), POLLIN, 0};
    // Rounds up to whole milliseconds, so 1500 microseconds waits 2 ms and a wait never ends
    // before its time; input on the connection ends it earlier.
    poll(&fd, 1, int((timeout + 999) / 1000));
  }
};

CDisplayEvents s_DisplayEvents;
// Swapped through Main_SetEventSource; every loop here reads events through it.
IXEventSource* s_Events = &s_DisplayEvents;

void SwapGameWindow() {
  if (g_XDisplay && g_XWindow && g_WindowDoubleBuffered) g_GL->SwapBuffers(g_XDisplay, g_XWindow);
}

XIM s_InputMethod = nullptr;
XIC s_InputContext = nullptr;
// The display the input context was made for; key events from any other display use the Latin-1
// path.
Display* s_InputDisplay = nullptr;

// A key event's key symbol and its one-byte translation (the byte the key
// codes are made from), and, when text is given, the text the key typed as
// UTF-8: through the input context when there is one, else the Latin-1
// bytes of the key's translation.
void Translate(XKeyEvent* key, unsigned long* keysym, int* typed, char* text = nullptr, int size = 0) {
  *keysym = 0;
  *typed = 0;
  if (text != nullptr) text[0] = '\0';
  if (key->display == nullptr) return;
  char latin[16] = {};
  KeySym ks = 0;
  // One byte of latin is held back, so the translation keeps room for its terminator.
  const int n = XLookupString(key, latin, int(sizeof latin) - 1, &ks, nullptr);
  *keysym = ks;
  *typed = n > 0 ? int(uint8_t(latin[0])) : 0;
  if (text == nullptr) return;
  if (s_InputContext != nullptr && key->display == s_InputDisplay) {
    Status status = 0;
    KeySym unused = 0;
    const int m = Xutf8LookupString(s_InputContext, key, text, size - 1, &unused, &status);
    const bool chars = status == XLookupChars || status == XLookupBoth;
    // The text is kept only when characters came back and fit; otherwise it is left empty.
    text[chars && m > 0 && m < size ? m : 0] = '\0';
    return;
  }
  char* out = text;
  // Each Latin-1 byte is encoded as UTF-8; the loop stops once fewer than three bytes of room are
  // left.
  for (int i = 0; i < n && out + 3 <= text + size; ++i) UTF8_Encode(&out, uint8_t(latin[i]));
  *out = '\0';
}

bool IsDialogEvent(const XEvent& e) {
  // A window of 0 means there is no dialog window, so no event is routed to it.
  return g_DialogWindow && g_DialogWindow->window != 0 && e.xany.window == g_DialogWindow->window;
}

bool IsCloseRequest(const XEvent& e) {
  return e.type == ClientMessage && g_WMDeleteWindow != 0 && (unsigned long)e.xclient.data.l[0] == g_WMDeleteWindow;
}

// X buttons 1, 2, 3 are the runner's left, middle (3) and right (2).
int RunnerButton(unsigned xbutton) {
  // Any other X button, such as the wheel's 4 and 5, maps to 0, and the event then only moves the
  // pointer.
  switch (xbutton) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

}  // namespace

namespace {

// The game window opens and closes the text input.
struct WindowTextInputInstaller {
  WindowTextInputInstaller() {
    g_WindowCompanions.openTextInput = Main_OpenTextInput;
    g_WindowCompanions.closeTextInput = Main_CloseTextInput;
  }
} s_WindowTextInputInstaller;

}  // namespace

bool Main_OpenTextInput(Display* display, unsigned long window) {
  // Any earlier context is closed first; on failure everything stays null and Translate falls back
  // to Latin-1.
  Main_CloseTextInput();
  if (display == nullptr) return false;
  // Xlib's own input method: it turns every key symbol into its character
  // without an input-method server, so none can hold the game up.
  XSetLocaleModifiers("@im=none");
  s_InputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
  if (s_InputMethod == nullptr) return false;
  // No preedit or status area: each key gives its text at once.
  s_InputContext = XCreateIC(s_InputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                             Window(window), XNFocusWindow, Window(window), nullptr);
  if (s_InputContext == nullptr) {
    XCloseIM(s_InputMethod);
    s_InputMethod = nullptr;
    return false;
  }
  s_InputDisplay = display;
  return true;
}

void Main_CloseTextInput() {
  if (s_InputContext != nullptr) XDestroyIC(s_InputContext);
  if (s_InputMethod != nullptr) XCloseIM(s_InputMethod);
  s_InputContext = nullptr;
  s_InputMethod = nullptr;
  s_InputDisplay = nullptr;
}

void Main_SwapGameWindow() { SwapGameWindow(); }

IXEventSource* Main_SetEventSource(IXEventSource* source) {
  IXEventSource* old = s_Events;
  // Null puts the display source back; the old source is returned so a caller can restore it.
  s_Events = source ? source : &s_DisplayEvents;
  return old;
}

void Main_HandleXEvent(XEvent& e, void (*frameTick)()) {
  // Every event of the dialog's window goes to the dialog, whatever its type.
  if (IsDialogEvent(e)) {
    g_DialogWindow->HandleEvent(e);
    return;
  }
  switch (e.type) {
    case KeyPress: {
      unsigned long ks;
      int typed;
      char text[64];
      Translate(&e.xkey, &ks, &typed, text, int(sizeof text));
      Platform_KeyDown(ks, 0, typed);
      Platform_KeyTyped(ks, text);
      // F11 toggles fullscreen only when that option bit of g_GameOptionFlags is set.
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
          // The paired press is taken out too, so a held key reports one down and one up.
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
      // The position is updated even for buttons that map to 0.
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
        // Repaints an exposed game window with a frame and a swap before the next loop pass.
        if (frameTick) frameTick();
        SwapGameWindow();
      }
      break;
    case ConfigureNotify:
      // Only size changes of the game window count; moves and other windows are ignored.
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
  // Events come first so the dialog update and the frame see this pass's input.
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

// While a modal box is up, game window events other than expose and close requests are read and
// dropped; the dialog updates and the game window swaps once per kModalPassMicroseconds.
static void ModalDialogPasses() {
  int64_t nextPass = GetMicroseconds();
  for (;;) {
    if (!g_Running || (g_FatalErrorWaits != nullptr && g_FatalErrorWaits()) || !g_DialogWindow) return;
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
    // Once the box has closed, one final swap runs before returning.
    bool last = !g_DialogWindow->visible;
    const int64_t now = GetMicroseconds();
    if (last || now >= nextPass) {
      if (!last) g_DialogWindow->Update();
      SwapGameWindow();
      if (last) return;
      // The schedule advances by one step but never stays behind now, so a pass that ran several
      // steps late gives one pass, not a burst of them.
      nextPass = std::max(nextPass + kModalPassMicroseconds, now);
    }
    // Wait returns at once for a timeout of zero or less, as when a pass is already due.
    s_Events->Wait(nextPass - GetMicroseconds());
  }
}

void RunModalDialogLoop() {
  ModalDialogPasses();
  // Key and button events were dropped during the loop, so their held states are forgotten.
  Platform_ForgetKeysAndButtons();
}
