// Creating the X11 game window with its GLX context, the dialog window, the
// icon and vertical sync.
#include "Graphics_API/Linux/WindowM.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"

// Window_Create opens this and Window_Close resets it to null. Window_WaitMapped, Window_Close and
// Window_SetVSync return early while it is null.
Display* g_XDisplay = nullptr;
unsigned long g_XWindow = 0;
// Holds 0 until Window_Create makes the dialog window, which happens after the game window is
// made.
unsigned long g_XDialogWindow = 0;
WindowCompanions g_WindowCompanions;
GLXContext g_GLXContext = nullptr;
bool g_WindowDoubleBuffered = false;
bool g_WindowHasFocus = true;
unsigned long g_WMDeleteWindow = 0;
// These 96 dpi defaults stay in place when the server reports no physical size for a screen axis
// (0 mm).
float g_DisplayDpiX = 96.0f, g_DisplayDpiY = 96.0f;

namespace {

// These live in the anonymous namespace and only Window_Create writes them, so
// Window_GetWidth/Height return the clamped size asked for at creation.
int s_CreateWidth = 640, s_CreateHeight = 480;
// Kept so Window_SetVSync queries the extensions of the same screen the window was made on.
int s_Screen = 0;

// X errors are logged; the default handler would end the program.
int LogXError(Display* dpy, XErrorEvent* e) {
  // The buffer is zero-filled and one byte short is passed, so the text stays terminated even when
  // XGetErrorText fills it.
  char text[256] = {};
  XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
  g_DebugConsole->Output("X Error: %s (request %d.%d)\n", text, e->request_code, e->minor_code);
  return 0;
}

}  // namespace

int Window_GetWidth() { return s_CreateWidth; }
int Window_GetHeight() { return s_CreateHeight; }

bool Window_Create(int width, int height) {
  // Installed before the display opens, so errors raised during creation are logged rather than
  // ending the program.
  XSetErrorHandler(LogXError);
  g_XDisplay = XOpenDisplay(nullptr);
  if (!g_XDisplay) {
    g_DebugConsole->Output("Unable to open the X display\n");
    return false;
  }
  Display* dpy = g_XDisplay;
  int screen = DefaultScreen(dpy);
  s_Screen = screen;
  int dw = DisplayWidth(dpy, screen), dh = DisplayHeight(dpy, screen);
  g_DebugConsole->Output("Display Size(Pixels): %d,%d\n", dw, dh);

  // The request is clamped to the display. For example, asking 1920x1080 on a 1366x768 screen
  // gives 1366x768 for the window, PresentRect and the stored size.
  width = std::min(width, dw);
  height = std::min(height, dh);
  s_CreateWidth = width;
  s_CreateHeight = height;
  PresentRect = {0, 0, width, height};
  int mmw = DisplayWidthMM(dpy, screen), mmh = DisplayHeightMM(dpy, screen);
  // 0.03937008 converts millimetres to inches. For example, 1920 px over 508 mm (20 in) gives 96
  // dpi.
  if (mmw > 0) g_DisplayDpiX = float(dw) / (float(mmw) * 0.03937008f);
  if (mmh > 0) g_DisplayDpiY = float(dh) / (float(mmh) * 0.03937008f);

  // The title falls back from the options name, to the game's name, to an empty string.
  const char* title = g_OptionsDisplayName ? g_OptionsDisplayName : g_DisplayName ? g_DisplayName : "";
  g_DebugConsole->Output("GameDisplayName=%s\n", title);
  Window_SetCaption(title);

  // The video-mode list is only looked at, never switched; a server without
  // the extension (such as a virtual frame buffer) reports version 0.0 and
  // has no list.
  int evBase = 0, errBase = 0;
  int vmMajor = 0, vmMinor = 0;
  const bool haveVidMode = XF86VidModeQueryExtension(dpy, &evBase, &errBase);
  if (haveVidMode) XF86VidModeQueryVersion(dpy, &vmMajor, &vmMinor);
  g_DebugConsole->Output("XF86VidModeExtension-Version %d.%d\n", vmMajor, vmMinor);
  if (haveVidMode) {
    int modeCount = 0;
    XF86VidModeModeInfo** modes = nullptr;
    if (XF86VidModeGetAllModeLines(dpy, screen, &modeCount, &modes) && modes) XFree(modes);
  }

  // Both lists ask for at least 4 bits per colour and a 16-bit depth buffer. The double-buffered
  // one is tried first, and g_WindowDoubleBuffered records which one succeeded.
  int doubleAttribs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4,
                         GLX_BLUE_SIZE, 4, GLX_DEPTH_SIZE, 16, None};
  int singleAttribs[] = {GLX_RGBA, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4, GLX_DEPTH_SIZE, 16, None};
  XVisualInfo* vi = static_cast<XVisualInfo*>(g_GL->ChooseVisual(dpy, screen, doubleAttribs));
  if (vi) {
    g_WindowDoubleBuffered = true;
    g_DebugConsole->Output("Got Doublebuffered Visual!\n");
  } else {
    vi = static_cast<XVisualInfo*>(g_GL->ChooseVisual(dpy, screen, singleAttribs));
    g_DebugConsole->Output("Only Singlebuffered Visual!\n");
  }
  if (!vi) {
    g_DebugConsole->Output("Unable to find an OpenGL visual\n");
    return false;
  }
  int glxMajor = 0, glxMinor = 0;
  g_GL->QueryVersion(dpy, &glxMajor, &glxMinor);
  g_DebugConsole->Output("glX-Version %d.%d\n", glxMajor, glxMinor);
  // Direct rendering is requested. IsDirect below reports whether the server granted it.
  g_GLXContext = g_GL->CreateContext(dpy, vi, true);

  // The icon: RGBA bytes become the server's 0xAARRGGBB words.
  int iconW = 0, iconH = 0;
  std::vector<uint32_t> icon;
  int fileSize = 0;
  void* file = LoadSave_ReadBundleFile("icon.png", &fileSize);
  if (file) {
    unsigned char* px = PNG_LoadImage(file, fileSize, &iconW, &iconH, false);
    if (px && iconW > 0 && iconH > 0) {
      g_DebugConsole->Output("Icon: w=%d h=%d\n", iconW, iconH);
      icon.resize(size_t(iconW) * size_t(iconH));
      // Each pixel takes four bytes of px, so this reads iconW*iconH*4 bytes.
      for (size_t i = 0; i < icon.size(); ++i) {
        const unsigned char* p = px + i * 4;
        // For example, the RGBA bytes 10 20 30 FF become 0xFF102030.
        icon[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
      }
    }
    // The pixels are already copied into icon, so px is not used after this.
    if (px) PNG_FreeImage();
  }

  Window root = RootWindow(dpy, vi->screen);
  XSetWindowAttributes attr = {};
  // A colormap made for the chosen visual must be given, because XCreateWindow fails with BadMatch
  // when a non-default visual has no matching colormap.
  attr.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
  attr.border_pixel = 0;
  attr.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                    ExposureMask | StructureNotifyMask | FocusChangeMask;
  unsigned long mask = CWBorderPixel | CWEventMask | CWColormap;
  g_XWindow = XCreateWindow(dpy, root, 0, 0, unsigned(width), unsigned(height), 0, vi->depth, InputOutput,
                            vi->visual, mask, &attr);
  // Registering WM_DELETE_WINDOW makes the window manager's close button send a ClientMessage
  // instead of dropping the connection.
  g_WMDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  Atom del = g_WMDeleteWindow;
  XSetWMProtocols(dpy, g_XWindow, &del, 1);
  // The text input can only be opened once the window id exists.
  if (g_WindowCompanions.openTextInput != nullptr) g_WindowCompanions.openTextInput(dpy, g_XWindow);
  Pixmap iconPixmap = 0;
  if (!icon.empty()) {
    // This wraps icon's words as a 24-bit image with 32 bits per pixel, without copying them.
    XImage* img = XCreateImage(dpy, vi->visual, 24, ZPixmap, 0, reinterpret_cast<char*>(icon.data()),
                               unsigned(iconW), unsigned(iconH), 32, 0);
    if (img) {
      iconPixmap = XCreatePixmap(dpy, root, unsigned(iconW), unsigned(iconH), 24);
      XPutImage(dpy, iconPixmap, DefaultGC(dpy, screen), img, 0, 0, 0, 0, unsigned(iconW), unsigned(iconH));
      img->data = nullptr;  // the pixels belong to the vector
      XDestroyImage(img);
    }
  }
  // The pixmap is 0 when no icon loaded, and then no icon is set.
  XSetStandardProperties(dpy, g_XWindow, title, title, iconPixmap, nullptr, 0, nullptr);
  XMapRaised(dpy, g_XWindow);
  // Centering happens after mapping.
  Window_Center();
  // The bundle file is freed only here, after every use of the decoded icon.
  if (file) MemoryManager::Free(file);

  // The context becomes current only after the window is mapped and centered.
  g_GL->MakeCurrent(dpy, g_XWindow, g_GLXContext);
  Window rootRet;
  int gx, gy;
  unsigned gw, gh, gb, gdepth = 0;
  XGetGeometry(dpy, g_XWindow, &rootRet, &gx, &gy, &gw, &gh, &gb, &gdepth);
  // This line goes to stdout, not to the debug console.
  printf("Depth %d\n", int(gdepth));
  g_DebugConsole->Output(g_GL->IsDirect(dpy, g_GLXContext) ? "Congrats, you have Direct Rendering!\n"
                                                            : "Sorry, no Direct Rendering possible!\n");

  // With option bit 1 the window goes fullscreen. Otherwise, unless bit 0x40 is set, equal min and
  // max hints fix the window at its created size. With 0x40 it stays resizable.
  if (g_GameOptionFlags & 1) {
    Window_SetFullscreen(true);
  } else if (!(g_GameOptionFlags & 0x40)) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(dpy, g_XWindow, hints);
    XFree(hints);
  }
  // Option bit 2 chooses vertical sync.
  Window_SetVSync((g_GameOptionFlags & 2) != 0);
  if (g_WindowDoubleBuffered) g_DebugConsole->Output("DOUBLE BUFFERED\n");

  // The 480x240 dialog is centred within the game window's size. For example, 640x480 places it at
  // (80,120).
  g_XDialogWindow = XCreateWindow(dpy, root, (width - 480) / 2, (height - 240) / 2, 480, 240, 0, vi->depth,
                                  InputOutput, vi->visual, mask, &attr);
  XSetStandardProperties(dpy, g_XDialogWindow, title, title, 0, nullptr, 0, nullptr);
  XSetWMProtocols(dpy, g_XDialogWindow, &del, 1);
  // Marking the dialog as transient for the game window lets window managers keep it above that
  // window.
  XSetTransientForHint(dpy, g_XDialogWindow, g_XWindow);
  if (g_WindowCompanions.startDialog != nullptr) g_WindowCompanions.startDialog(dpy, g_XDialogWindow, 480, 240);
  // vi is freed only after its last use, the dialog window's creation.
  XFree(vi);
  // Flushing makes the queued requests reach the server before the caller continues.
  XFlush(dpy);
  return true;
}

bool Window_WaitMapped(int timeoutMs) {
  if (!g_XDisplay || !g_XWindow) return false;
  // The real clock, not the clock seam: a test's fake clock must not turn
  // this into an endless wait.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A timeout of 0 or less returns false without checking once. Otherwise the map state is polled
  // every 2 ms.
  while (std::chrono::steady_clock::now() < end) {
    XWindowAttributes wa;
    // IsViewable also requires every ancestor to be mapped, not just this window.
    if (XGetWindowAttributes(g_XDisplay, g_XWindow, &wa) && wa.map_state == IsViewable) return true;
    usleep(2000);
  }
  return false;
}

void Window_Close() {
  if (!g_XDisplay) return;
  if (g_GLXContext) {
    // The context is released before it is destroyed.
    g_GL->MakeCurrent(g_XDisplay, None, nullptr);
    g_GL->DestroyContext(g_XDisplay, g_GLXContext);
  }
  // The companions are freed while their windows still exist.
  if (g_WindowCompanions.freeDialog != nullptr) g_WindowCompanions.freeDialog();
  if (g_WindowCompanions.closeTextInput != nullptr) g_WindowCompanions.closeTextInput();
  if (g_XDialogWindow) XDestroyWindow(g_XDisplay, g_XDialogWindow);
  if (g_XWindow) XDestroyWindow(g_XDisplay, g_XWindow);
  // Resetting the globals afterwards makes later calls return early and lets Window_Create run
  // again.
  XCloseDisplay(g_XDisplay);
  g_XDisplay = nullptr;
  g_XWindow = 0;
  g_XDialogWindow = 0;
  g_GLXContext = nullptr;
}

void Window_SetVSync(bool flag) {
  if (!g_XDisplay || !g_XWindow) return;
  const char* ext = g_GL->QueryExtensionsString(g_XDisplay, s_Screen);
  // A null extension string becomes empty so the strstr calls below stay valid.
  if (!ext) ext = "";
  g_DebugConsole->Output("sync = %d\n", flag ? 1 : 0);
  g_DebugConsole->Output("**** GLX Extensions ***\n%s\n", ext);
  // Only an advertised extension is ever called: calling an entry point the
  // server does not offer raises an X error.
  g_DebugConsole->Output("Checking for GLX_EXT_swap_control\n");
  // The three extensions are tried in order EXT, SGI, MESA, and the first that is both advertised
  // and has an entry point wins.
  if (strstr(ext, "GLX_EXT_swap_control") && g_GL->HasProc("glXSwapIntervalEXT")) {
    g_DebugConsole->Output("Vsync: GLX_EXT\n");
    g_GL->SwapIntervalEXT(g_XDisplay, g_XWindow, flag ? 1 : 0);
    return;
  }
  g_DebugConsole->Output("Checking for GLX_SGI_swap_control\n");
  if (strstr(ext, "GLX_SGI_swap_control") && g_GL->HasProc("glXSwapIntervalSGI")) {
    g_DebugConsole->Output("Vsync: GLX_SGI\n");
    // SGI is only called to switch sync on, never with 0.
    if (flag) g_GL->SwapIntervalSGI(1);
    return;
  }
  g_DebugConsole->Output("Checking for GLX_MESA_swap_control\n");
  if (strstr(ext, "GLX_MESA_swap_control") && g_GL->HasProc("glXSwapIntervalMESA")) {
    g_DebugConsole->Output("Vsync: GLX_MESA\n");
    g_GL->SwapIntervalMESA(flag ? 1u : 0u);
    return;
  }
  g_DebugConsole->Output("Sync to vblank: Unable to switch on\n");
}

// Empty hooks of this platform.
int Platform_GameStart() { return 0; }
void Platform_RunStop() {}
void Platform_GameEnd() {}
void DebugForm_Update() {}
void Platform_BeforeModalDialog() {}
