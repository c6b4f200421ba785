// Window and display back-ends: fullscreen through the window manager,
// caption, position and size, cursors, and mouse positions mapped through
// the room's views.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/Console.h"
#include "Platform/Numbers.h"
#include "Support/Support_GameData.h"

// Drives the X11 window for the game and maps mouse positions into the room. Fullscreen requests
// go to the window manager as a _NET_WM_STATE message. Size changes pin the window's minimum and
// maximum size unless option flag 0x40 is set. The caption, cursor and fullscreen state live in
// file-level variables and reach the window only when one exists. Mouse points are divided by the
// scale from Window_SetScale, then mapped through the views, which come from Window_SetRoomViews
// or else from the running room through g_WindowCurrentRoom.
int32_t g_MouseWindowX = 0, g_MouseWindowY = 0;
// One position per mouse device, indices 0..4; ViewsMouse reads index 0 for any device outside
// that range.
int32_t g_MouseDeviceX[5] = {}, g_MouseDeviceY[5] = {};
// Fills a WindowRoom for the running room and answers false when there is none; while null, the
// room's own views are never used.
bool (*g_WindowCurrentRoom)(WindowRoom* out) = nullptr;

namespace {

bool s_Fullscreen = false;
std::string s_Caption;
// Starts at 0, so a first Window_SetCursor(0) returns early without defining any cursor.
int s_CursorCode = 0;
// Freed and replaced on every cursor change; the blank cursor below stays until
// Window_FreeBlankCursor.
Cursor s_FontCursor = 0;
Cursor s_BlankCursor = 0;
// Kept as the given pointer, so the array must outlive its use; null falls back to the running
// room's views.
const WindowView* s_Views = nullptr;
float s_ScaleX = 1.0f, s_ScaleY = 1.0f;
// When the last fullscreen switch was asked for; Window_PollFullscreenTimeout measures
// kFullscreenWait from here.
std::chrono::steady_clock::time_point s_FullscreenAsked;
// How long a fullscreen switch may wait for the window manager's answer
// before the picture is shown again (without a window manager none comes).
constexpr auto kFullscreenWait = std::chrono::milliseconds(1000);

bool HaveWindow() { return g_XDisplay && g_XWindow; }

// The size of the display the window is on (callers have checked the
// window).
int ScreenWidth() { return DisplayWidth(g_XDisplay, DefaultScreen(g_XDisplay)); }
int ScreenHeight() { return DisplayHeight(g_XDisplay, DefaultScreen(g_XDisplay)); }

// Makes the minimum and maximum size hints equal, so a window manager that honours them keeps the
// window at exactly w x h.
void FixSize(int w, int h) {
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = w;
  hints->min_height = hints->max_height = h;
  XSetWMNormalHints(g_XDisplay, g_XWindow, hints);
  XFree(hints);
}

// Several codes share one shape, and any code not listed, 0 included, gets the left pointer.
unsigned FontCursorShape(int code) {
  switch (code) {
    case -3: return XC_cross;
    case -4: return XC_xterm;
    case -6: case -8: case -22: return XC_sizing;
    case -7: return XC_sb_v_double_arrow;
    case -9: return XC_sb_h_double_arrow;
    case -10: return XC_sb_up_arrow;
    case -11: case -19: return XC_watch;
    case -12: case -21: return XC_hand1;
    case -13: case -14: case -15: case -16: case -17: case -18: return XC_X_cursor;
    case -20: return XC_question_arrow;
    default: return XC_left_ptr;
  }
}

// The views the mouse mapping reads: those handed in by Window_SetRoomViews,
// else the running room's own (every view of a room exists); null without a
// room.
const WindowView* MouseViews() {
  if (s_Views) return s_Views;
  // Static, so the returned views pointer stays valid after the call; each call refills it, so
  // older pointers see the newest room.
  static WindowRoom live;
  if (g_WindowCurrentRoom == nullptr || !g_WindowCurrentRoom(&live)) return nullptr;
  return live.views;
}

// Whether a room runs with its views on.
bool RoomViewsEnabled() {
  WindowRoom room;
  return g_WindowCurrentRoom != nullptr && g_WindowCurrentRoom(&room) && room.viewsEnabled;
}

}  // namespace

void Window_SetFullscreen(bool flag) {
  // A request for the current state sends nothing and leaves the pending flag alone.
  if (flag == s_Fullscreen) return;
  g_DebugConsole->Output("Set Fullscreen %d\n", flag ? 1 : 0);
  s_Fullscreen = flag;
  // Cleared by Window_FullscreenSwitchDone, or by Window_PollFullscreenTimeout once
  // kFullscreenWait has passed.
  g_FullscreenSwitchPending = true;
  s_FullscreenAsked = std::chrono::steady_clock::now();
  if (!HaveWindow()) {
    // Nobody can answer the request: nothing is pending.
    g_FullscreenSwitchPending = false;
    return;
  }
  Display* dpy = g_XDisplay;
  Window root = DefaultRootWindow(dpy);
  // Option flag 0x40 leaves the size hints alone in both directions.
  bool freeSize = (g_GameOptionFlags & 0x40) != 0;
  if (!freeSize && flag) {
    XWindowAttributes ra;
    XGetWindowAttributes(dpy, root, &ra);
    // Going fullscreen replaces the pinned hints with a maximum of the root window's size, so the
    // hints from FixSize no longer hold the window at its windowed size.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMaxSize;
    hints->max_width = ra.width;
    hints->max_height = ra.height;
    XSetWMNormalHints(dpy, g_XWindow, hints);
    XFree(hints);
  }
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = g_XWindow;
  ev.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
  ev.xclient.format = 32;
  // As the window-manager state protocol defines, 1 adds and 0 removes the state named in l[1].
  ev.xclient.data.l[0] = flag ? 1 : 0;
  ev.xclient.data.l[1] = long(XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False));
  // The message goes to the root window with the substructure masks, where the window manager
  // listens.
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  // Back from fullscreen the window is held at the game's own size from the
  // header, not at the size clamped to the display at creation.
  if (!freeSize && !flag) FixSize(g_WindowWidth, g_WindowHeight);
  XFlush(dpy);
}

bool Window_GetFullscreen() { return s_Fullscreen; }

void Window_FullscreenSwitchDone() { g_FullscreenSwitchPending = false; }

void Window_PollFullscreenTimeout() {
  if (g_FullscreenSwitchPending && std::chrono::steady_clock::now() - s_FullscreenAsked > kFullscreenWait)
    g_FullscreenSwitchPending = false;
}

// The dialog boxes take the window's caption as their title.
void Window_SetCaption(const char* text) {
  // Null is stored as an empty caption.
  s_Caption = text ? text : "";
  // The dialog caption is updated even when no window exists yet.
  if (g_WindowCompanions.setDialogCaption != nullptr) g_WindowCompanions.setDialogCaption(s_Caption.c_str());
  if (!HaveWindow()) return;
  XTextProperty prop;
  char* list[1] = {const_cast<char*>(s_Caption.c_str())};
  if (XStringListToTextProperty(list, 1, &prop)) {
    XSetWMName(g_XDisplay, g_XWindow, &prop);
    XFree(prop.value);
  }
}

const char* Window_GetCaption() { return s_Caption.c_str(); }

void Window_Center() {
  if (!HaveWindow()) return;
  XWindowAttributes wa;
  XGetWindowAttributes(g_XDisplay, g_XWindow, &wa);
  // A 1920-pixel screen and a 640-pixel window give x = 640.
  int x = (ScreenWidth() - wa.width) / 2, y = (ScreenHeight() - wa.height) / 2;
  g_DebugConsole->Output("WindowCentre: %d,%d\n", x, y);
  XMoveWindow(g_XDisplay, g_XWindow, x, y);
}

void Window_SetRectangle(int x, int y, int w, int h) {
  // Ignored while fullscreen or for a non-positive size; without option flag 0x40 the size hints
  // are pinned to the new size first.
  if (!HaveWindow() || s_Fullscreen || w <= 0 || h <= 0) return;
  if (!(g_GameOptionFlags & 0x40)) FixSize(w, h);
  XMoveResizeWindow(g_XDisplay, g_XWindow, x, y, unsigned(w), unsigned(h));
}

void Window_SetPosition(int x, int y) {
  if (!HaveWindow() || s_Fullscreen) return;
  XMoveWindow(g_XDisplay, g_XWindow, x, y);
}

void Window_SetSize(int w, int h) {
  if (!HaveWindow() || s_Fullscreen || w <= 0 || h <= 0) return;
  if (!(g_GameOptionFlags & 0x40)) FixSize(w, h);
  XResizeWindow(g_XDisplay, g_XWindow, unsigned(w), unsigned(h));
}

void Window_Reset() {
  // Bit 1 of the option flags chooses fullscreen; a windowed game is then centred at the header
  // size, for example 800 x 600 on 1920 x 1080 at (560, 240).
  Window_SetFullscreen((g_GameOptionFlags & 1) != 0);
  if (s_Fullscreen || !HaveWindow()) return;
  int w = g_WindowWidth, h = g_WindowHeight;
  Window_SetRectangle((ScreenWidth() - w) / 2, (ScreenHeight() - h) / 2, w, h);
}

int Window_GetX() {
  if (!HaveWindow()) return 0;
  int x = 0, y = 0;
  Window child;
  // The origin of the window itself in root coordinates, not that of a frame the window manager
  // may add.
  XTranslateCoordinates(g_XDisplay, g_XWindow, DefaultRootWindow(g_XDisplay), 0, 0, &x, &y, &child);
  return x;
}

int Window_GetY() {
  if (!HaveWindow()) return 0;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(g_XDisplay, g_XWindow, DefaultRootWindow(g_XDisplay), 0, 0, &x, &y, &child);
  return y;
}

int Window_MouseX() { return g_MouseDeviceX[0]; }
int Window_MouseY() { return g_MouseDeviceY[0]; }

void Window_SetRoomViews(const WindowView* views) { s_Views = views; }
void Window_SetScale(float sx, float sy) {
  s_ScaleX = sx;
  s_ScaleY = sy;
}

bool View_WindowToRoom(const WindowView& v, int x, int y, int* outX, int* outY) {
  // Without a port size there is no mapping and the outputs are left untouched.
  if (v.wport == 0 || v.hport == 0) return false;
  // Integer scale from port to view: wview 640, wport 1280 and x - xport = 300 give vx = 150.
  int32_t vx = Num::Div32(Num::Mul32(v.wview, Num::Sub32(x, v.xport)), v.wport);
  int32_t vy = Num::Div32(Num::Mul32(v.hview, Num::Sub32(y, v.yport)), v.hport);
  if (std::fabs(double(v.angle)) < 0.01) {  // an angle stored as 0.01f lies below 0.01
    *outX = v.xview + vx;
    *outY = v.yview + vy;
    return true;
  }
  // Degrees to radians; the turn is about the view's centre, with halves truncated.
  double a = double(v.angle) * double(3.1415927f) / 180.0;
  int hw = v.wview / 2, hh = v.hview / 2;
  double dx = vx - hw, dy = vy - hh;
  *outX = Num::RoundToInt32(double(v.xview) + hw + dx * cos(a) - dy * sin(a));
  *outY = Num::RoundToInt32(double(v.yview) + hh + dx * sin(a) + dy * cos(a));
  return true;
}

void Window_MouseToRoom(int x, int y, int* outX, int* outY) {
  // At scale 2, window x 301 becomes 150.
  int sx = Num::TruncToInt32(double(x) / double(s_ScaleX));
  int sy = Num::TruncToInt32(double(y) / double(s_ScaleY));
  if (const WindowView* views = MouseViews()) {
    // Highest index first, so the highest-numbered view holding the point wins.
    for (int i = 7; i >= 0; --i) {
      const WindowView& v = views[i];
      if (!v.exists || !v.visible) continue;
      int rx = sx, ry = sy;
      // A view with no port size keeps the scaled point unmapped and tests it against its room
      // rectangle.
      if (v.wport != 0 && v.hport != 0) View_WindowToRoom(v, sx, sy, &rx, &ry);
      if (rx >= v.xview && rx < v.xview + v.wview && ry >= v.yview && ry < v.yview + v.hview) {
        *outX = rx;
        *outY = ry;
        return;
      }
    }
  }
  *outX = sx;
  *outY = sy;
}

bool View_RoomToWindow(const WindowView& v, double x, double y, double* outX, double* outY) {
  // A view with no room size cannot map; the caller keeps its own coordinates.
  if (v.wview == 0 || v.hview == 0) return false;
  double dx = x - v.xview, dy = y - v.yview;
  if (std::fabs(double(v.angle)) >= 0.01) {
    // Turn back about the view's centre by the view's angle.
    const double a = double(v.angle) * double(3.1415927f) / 180.0;
    const double cx = dx - v.wview / 2, cy = dy - v.hview / 2;
    // Turns by the opposite sense to View_WindowToRoom, undoing its rotation.
    dx = v.wview / 2 + cx * cos(a) + cy * sin(a);
    dy = v.hview / 2 - cx * sin(a) + cy * cos(a);
  }
  *outX = v.xport + dx * v.wport / v.wview;
  *outY = v.yport + dy * v.hport / v.hview;
  return true;
}

void Window_RoomToScreen(float x, float y, int* outX, int* outY) {
  double sx = x, sy = y;
  bool viaView = false;
  // Unlike Window_MouseToRoom, views are used only while the room has them enabled.
  if (RoomViewsEnabled()) {
    if (const WindowView* views = MouseViews()) {
      for (int i = 7; i >= 0 && !viaView; --i) {
        const WindowView& v = views[i];
        if (!v.exists || !v.visible) continue;
        // The containment test is done on room coordinates, before mapping.
        if (x < v.xview || x >= v.xview + v.wview || y < v.yview || y >= v.yview + v.hview) continue;
        viaView = View_RoomToWindow(v, x, y, &sx, &sy);
      }
    }
  }
  *outX = Num::TruncToInt32(std::floor(sx * s_ScaleX));
  *outY = Num::TruncToInt32(std::floor(sy * s_ScaleY));
}

static void ViewsMouse(int device, int* x, int* y) {
  int d = device < 0 || device > 4 ? 0 : device;
  // Without views the device position is returned as it is, not divided by the scale.
  if (!MouseViews()) {
    *x = g_MouseDeviceX[d];
    *y = g_MouseDeviceY[d];
    return;
  }
  Window_MouseToRoom(g_MouseDeviceX[d], g_MouseDeviceY[d], x, y);
}

int Window_ViewsMouseX(int device) {
  int x, y;
  ViewsMouse(device, &x, &y);
  return x;
}

int Window_ViewsMouseY(int device) {
  int x, y;
  ViewsMouse(device, &x, &y);
  return y;
}

static void ViewMouse(int view, int* x, int* y) {
  *x = g_MouseWindowX;
  *y = g_MouseWindowY;
  const WindowView* views = MouseViews();
  if (!views || view < 0 || view > 7 || !views[view].exists) return;
  int sx = Num::TruncToInt32(double(g_MouseWindowX) / double(s_ScaleX));
  int sy = Num::TruncToInt32(double(g_MouseWindowY) / double(s_ScaleY));
  *x = sx;
  *y = sy;
  // A view with no port size makes this return false, leaving the scaled point.
  View_WindowToRoom(views[view], sx, sy, x, y);
}

int Window_ViewMouseX(int view) {
  int x, y;
  ViewMouse(view, &x, &y);
  return x;
}

int Window_ViewMouseY(int view) {
  int x, y;
  ViewMouse(view, &x, &y);
  return y;
}

void Window_CreateBlankCursor() {
  if (!HaveWindow() || s_BlankCursor) return;
  // An all-clear mask makes every cursor pixel transparent.
  static const char zeros[8] = {};
  Pixmap bits = XCreateBitmapFromData(g_XDisplay, g_XWindow, zeros, 8, 8);
  XColor black = {};
  s_BlankCursor = XCreatePixmapCursor(g_XDisplay, bits, bits, &black, &black, 0, 0);
  XFreePixmap(g_XDisplay, bits);
}

void Window_FreeBlankCursor() {
  if (g_XDisplay && s_BlankCursor) XFreeCursor(g_XDisplay, s_BlankCursor);
  s_BlankCursor = 0;
}

void Window_SetCursor(int code) {
  // Codes outside -22..0 are ignored.
  if (!HaveWindow() || code < -22 || code > 0) return;
  if (code == s_CursorCode) return;
  if (s_FontCursor) XFreeCursor(g_XDisplay, s_FontCursor);
  s_FontCursor = 0;
  // Code -1 shows the blank cursor only after Window_CreateBlankCursor; otherwise the window keeps
  // its previous cursor while the code is still recorded.
  if (code == -1) {
    if (s_BlankCursor) XDefineCursor(g_XDisplay, g_XWindow, s_BlankCursor);
  } else {
    s_FontCursor = XCreateFontCursor(g_XDisplay, FontCursorShape(code));
    XDefineCursor(g_XDisplay, g_XWindow, s_FontCursor);
  }
  s_CursorCode = code;
}

int Window_GetCursor() { return s_CursorCode; }
// There is no cursor colour or pointer move here: the getter answers 0 and both setters do
// nothing.
uint32_t Window_GetColor() { return 0; }
void Window_SetColor(uint32_t) {}
void Window_MouseSet(int, int) {}

void Display_SetVSync(bool flag) { Window_SetVSync(flag); }

// Without a display connection, the stored screen size.
int32_t Display_GetWidth() { return g_XDisplay ? ScreenWidth() : g_ScreenWidth; }
int32_t Display_GetHeight() { return g_XDisplay ? ScreenHeight() : g_ScreenHeight; }

void Display_QueryPointer(int* x, int* y) {
  *x = 0;
  *y = 0;
  if (!HaveWindow()) return;
  Window root, child;
  int wx, wy;
  unsigned int mask;
  // x and y get the root-window position of the pointer; the window-relative one lands in wx, wy
  // and is dropped.
  XQueryPointer(g_XDisplay, g_XWindow, &root, &child, x, y, &wx, &wy, &mask);
}

int Display_MouseX() {
  int x, y;
  Display_QueryPointer(&x, &y);
  return x;
}

int Display_MouseY() {
  int x, y;
  Display_QueryPointer(&x, &y);
  return y;
}

void Display_SetMouse(int x, int y) {
  // The pointer moves only while the window has focus, and to root coordinates of the default
  // screen.
  if (!HaveWindow() || !g_WindowHasFocus) return;
  XWarpPointer(g_XDisplay, None, RootWindow(g_XDisplay, DefaultScreen(g_XDisplay)), 0, 0, 0, 0, x, y);
  XFlush(g_XDisplay);
}

void Display_Reset() { Window_Reset(); }
// Fixed answers: 60 Hz, 32-bit colour, and every setter reports success without changing anything.
int Display_GetOrientation() { return 0; }
int Display_GetFrequency() { return 60; }
int Display_GetColorDepth() { return 32; }
int Display_TestAll(int, int, int, int) { return 1; }
int Display_SetAll(int, int, int, int) { return 1; }
int Display_SetSize(int, int) { return 1; }
int Display_SetFrequency(int) { return 1; }
int Display_SetColorDepth(int) { return 1; }
int Platform_ShellExecute(const char*) { return 0; }
int Platform_ExecuteProgram(const char*, const char*, bool) { return 0; }
