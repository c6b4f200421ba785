// The dialog window's drawing on its X window with core Xlib calls: one
// graphics context with an X core font, solid fills, rectangles, lines and
// text.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Linux/DialogWindowM.h"

// Core font names tried in order; the first that the server can load is used.
const char* const kDialogFontNames[2] = {"9x15", "fixed"};

namespace {

// Background pixel value set on the window when the surface is made.
constexpr unsigned long kBackground = 0xE0E0E0;

// Owns its graphics context and font and frees both in the destructor; the display and the window
// stay the caller's.
class CXDialogSurface : public IDialogSurface {
 public:
  CXDialogSurface(Display* display, Window window, GC gc, XFontStruct* font, bool ownsFont)
      : display_(display), window_(window), gc_(gc), font_(font), ownsFont_(ownsFont) {}
  // A font loaded by XLoadQueryFont is unloaded with XFreeFont; the default font came from
  // XQueryFont, so only its returned information is freed.
  ~CXDialogSurface() override {
    XFreeGC(display_, gc_);
    if (ownsFont_)
      XFreeFont(display_, font_);
    else
      XFreeFontInfo(nullptr, font_, 1);
  }
  // A copy would free the same graphics context and font twice.
  CXDialogSurface(const CXDialogSurface&) = delete;
  CXDialogSurface& operator=(const CXDialogSurface&) = delete;

  // Equal minimum and maximum size hints ask the window manager not to let the user resize the
  // window; the window is then set to that size.
  void SetFixedSize(int width, int height) override {
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
      hints->flags = PMinSize | PMaxSize;
      hints->min_width = hints->max_width = width;
      hints->min_height = hints->max_height = height;
      XSetWMNormalHints(display_, window_, hints);
      XFree(hints);
    }
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  }
  void SetTitle(const char* title) override { XStoreName(display_, window_, title); }
  void MapRaised() override { XMapRaised(display_, window_); }
  void Unmap() override { XUnmapWindow(display_, window_); }
  void TakeFocus() override { XSetInputFocus(display_, window_, RevertToParent, CurrentTime); }
  void Clear() override { XClearWindow(display_, window_); }
  void FillRect(int x, int y, int width, int height, uint32_t colour) override {
    if (width <= 0 || height <= 0) return;
    XSetForeground(display_, gc_, colour);
    XFillRectangle(display_, window_, gc_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  }
  void FrameRect(int x, int y, int width, int height, uint32_t colour) override {
    // X draws a rectangle one pixel wider and taller than asked, so width - 1 makes the frame
    // cover exactly width by height: 10 becomes 9, which covers x to x + 9.
    if (width <= 1 || height <= 1) return;
    XSetForeground(display_, gc_, colour);
    XDrawRectangle(display_, window_, gc_, x, y, static_cast<unsigned>(width - 1),
                   static_cast<unsigned>(height - 1));
  }
  void Line(int x1, int y1, int x2, int y2, uint32_t colour) override {
    XSetForeground(display_, gc_, colour);
    XDrawLine(display_, window_, gc_, x1, y1, x2, y2);
  }
  void Text(int x, int y, const char* text, int length) override {
    if (length <= 0) return;
    // Text is always drawn in black, whatever colour an earlier fill or line set.
    XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
    XDrawString(display_, window_, gc_, x, y, text, length);
  }
  int TextWidth(const char* text, int length) override { return length > 0 ? XTextWidth(font_, text, length) : 0; }
  int Ascent() override { return font_->ascent; }
  int Descent() override { return font_->descent; }
  // XLookupString writes at most size bytes of the key's text, which it does not terminate,
  // returns how many it wrote, and gives the key symbol through the out-parameter.
  int LookupKey(XEvent& event, char* text, int size, unsigned long* keysym) override {
    KeySym symbol = 0;
    int n = XLookupString(&event.xkey, text, size, &symbol, nullptr);
    *keysym = symbol;
    return n;
  }
  // The drawing calls only queue requests; they reach the server on a flush or the next event
  // read.
  void Flush() override { XFlush(display_); }

 private:
  Display* display_;
  Window window_;
  GC gc_;
  XFontStruct* font_;
  bool ownsFont_;
};

}  // namespace

// Returns null when the display is null, the window is 0, or no font at all can be found.
IDialogSurface* DialogSurface_Create(Display* display, unsigned long window, const char* const* fontNames,
                                     int fontCount) {
  if (display == nullptr || window == 0) return nullptr;
  XFontStruct* font = nullptr;
  for (int i = 0; i < fontCount && font == nullptr; ++i) font = XLoadQueryFont(display, fontNames[i]);
  // The font belongs to the surface only when it was loaded by name; this decides how the
  // destructor frees it.
  const bool ownsFont = font != nullptr;
  // The server's default font is the one a new graphics context starts with.
  const int screen = DefaultScreen(display);
  // If no name loads, fall back to information about the default graphics context's font.
  if (font == nullptr) font = XQueryFont(display, XGContextFromGC(DefaultGC(display, screen)));
  if (font == nullptr) return nullptr;
  XSetWindowBackground(display, window, kBackground);
  GC gc = XCreateGC(display, window, 0, nullptr);
  // Only a loaded font has to be set, since a new graphics context already uses the default font.
  if (ownsFont) XSetFont(display, gc, font->fid);
  XSetForeground(display, gc, BlackPixel(display, screen));
  XSetFillStyle(display, gc, FillSolid);
  // Clearing paints the new background at once.
  XClearWindow(display, window);
  return new CXDialogSurface(display, window, gc, font, ownsFont);
}
