// The dialog window: one small X11 window beside the game window in which
// every box the program shows to the player appears (message boxes,
// questions, text input, the login box and the error box).  It holds up to
// ten widgets (labels, buttons, one-line text boxes) laid out by one of five
// fixed layouts, draws them itself with core Xlib calls in an X core font,
// and handles clicks, typing and a blinking caret.  A box closes when one of
// its buttons is clicked or the window manager closes the window; it then
// hides and calls its completion once with the button's code (0 for a
// close).  Modal boxes run the modal dialog loop until they close.
#pragma once

#include <cstdint>
#include <string>

typedef union _XEvent XEvent;
typedef struct _XDisplay Display;

// Receives the code of the button that closed a box (0 for a close by the
// window manager).
typedef void (*DialogCallback)(int button);

// What the dialog window asks of the X server.  The real one draws on the
// dialog's own X window with its graphics context and font; tests use a
// recording one.  Colours are 0xRRGGBB.
class IDialogSurface {
 public:
  virtual ~IDialogSurface() = default;
  // Fixes the window's size (minimum and maximum size hints) and resizes it.
  virtual void SetFixedSize(int width, int height) = 0;
  virtual void SetTitle(const char* title) = 0;
  virtual void MapRaised() = 0;
  virtual void Unmap() = 0;
  // Gives the window the keyboard focus.
  virtual void TakeFocus() = 0;
  // Fills the whole window with its background colour.
  virtual void Clear() = 0;
  virtual void FillRect(int x, int y, int width, int height, uint32_t colour) = 0;
  virtual void FrameRect(int x, int y, int width, int height, uint32_t colour) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, uint32_t colour) = 0;
  // Black text with its baseline at y.
  virtual void Text(int x, int y, const char* text, int length) = 0;
  virtual int TextWidth(const char* text, int length) = 0;
  virtual int Ascent() = 0;
  virtual int Descent() = 0;
  // Translates a key event into at most `size` bytes of text and its key
  // symbol; answers the number of bytes.
  virtual int LookupKey(XEvent& event, char* text, int size, unsigned long* keysym) = 0;
  virtual void Flush() = 0;
};

// The X core fonts the dialog window tries, in order, before the server's
// default font.
extern const char* const kDialogFontNames[2];
// The real surface on an X window: loads the first of the named fonts that
// the server has, else takes the server's default font; null when there is
// no font at all.
IDialogSurface* DialogSurface_Create(Display* display, unsigned long window, const char* const* fontNames,
                                     int fontCount);

enum : int32_t {
  DIALOG_BUTTON = 0,
  DIALOG_TEXTBOX = 1,
  DIALOG_LABEL = 2,
};

struct DialogWidget {
  int32_t x = 0, y = 0;  // top-left corner; a label's y is its first baseline
  int32_t width = 0, height = 0;
  int32_t kind = DIALOG_LABEL;
  int32_t code = 0;              // button: the code passed to the completion
  const char* text = nullptr;    // caption or label text (not owned); a text box's buffer
  char* buffer = nullptr;        // text box: the edit buffer, edited in place (not owned)
  int32_t scroll = 0;            // text box: index of the first visible character
  uint8_t highlighted = 0;       // button under the pointer; text box with the focus
  uint8_t pressed = 0;           // button held down
  uint8_t dirty = 0;             // to be redrawn at the next update
  uint8_t centred = 0;           // label centred in the window
  uint8_t masked = 0;            // text box showing one '*' per character
};

// One box: its layout and what closes it.
struct DialogBox {
  DialogWidget widgets[10];
  int32_t widgetCount = 0;
  int32_t focused = -1;  // index of the text box that receives typing, -1 none
  int32_t caret = 0;     // caret position in the focused box, in characters
  DialogCallback completion = nullptr;
  std::string title;
  int32_t width = 480, height = 240;
  bool modal = false;
};

class CDialogWindow {
 public:
  // Called once by the window creation with the dialog's X window: fixes
  // its size, loads the font ("9x15", else "fixed", else the server's
  // default font), sets the background and makes the graphics context.
  // Without a display or any font the window stays absent and every box is
  // refused.
  void Init(Display* display, unsigned long window, int width, int height);
  // The same over a given surface (taken over; null: absent).
  void InitSurface(IDialogSurface* surface, unsigned long window, int width, int height);
  // Releases the surface (before the display closes).
  void Free();

  // The boxes.  Without a display nothing is shown, the completion is never
  // called and a modal box does not wait.
  void ShowError(const char* text, DialogCallback completion, bool offerIgnore);
  void ShowMessage(const char* caption, const char* text, DialogCallback completion, bool modal);
  void ShowQuestion(const char* caption, const char* text, DialogCallback completion, bool modal);
  void ShowLogin(char* userName, char* password, DialogCallback completion);
  void ShowInput(const char* caption, const char* text, char* edit, DialogCallback completion, bool modal);

  // Once per frame (and per pass of the modal loop) while a box is visible:
  // caret blink and redraw of changed widgets.
  void Update();
  // Every event of the dialog's own window.
  void HandleEvent(XEvent event);

  bool Ready() const { return surface != nullptr; }

  IDialogSurface* surface = nullptr;
  unsigned long window = 0;  // the dialog's X window, for routing events
  DialogBox box;
  // A box that does not wait, put aside while a modal box uses the window;
  // it comes back when the modal box closes.
  DialogBox suspended;
  bool hasSuspended = false;
  bool caretShown = false;
  int32_t caretCountdown = 0;
  bool windowFocus = false;
  bool visible = false;
  int32_t width = 480, height = 240;

 private:
  // Starts a box: false without a display.
  bool Open(const char* title, int boxWidth, int boxHeight, bool modal);
  // Shows the box just laid out and, when modal, waits until it closes.
  void Present(DialogCallback completion);
  void Resize(int boxWidth, int boxHeight);
  DialogWidget& Add(int kind, int x, int y, const char* text);
  void AddButton(int x, int y, const char* caption, int code);
  void AddLabel(int x, int y, const char* text, bool centred);
  void AddTextBox(int x, int y, char* buffer, bool masked);
  int VisibleChars(const DialogWidget& box) const;
  void Draw(DialogWidget& widget);
  void DrawButton(const DialogWidget& widget);
  void DrawTextBox(const DialogWidget& widget);
  void DrawLabel(const DialogWidget& widget);
  void DrawCaret(bool on);
  void RedrawDirty();
  void RedrawAll();
  void CaretStep();
  void SetFocus(bool flag);
  void MouseMove(int x, int y);
  void MouseButton(int x, int y, bool down);
  void HandleKeyPress(XEvent& event);
  void Close(int code);
};

extern CDialogWindow* g_DialogWindow;

// The title of the message boxes, questions and input boxes that game code
// opens and of the plain message box (owned; the window's caption replaces
// it whenever that changes).
extern char* g_DialogCaption;
// Replaces the dialog caption with a copy of the text (null: empty).
void Dialog_SetCaption(const char* text);

// A modal message box with the dialog caption; returns when it is closed.
void ShowErrorDialog(const char* text);
