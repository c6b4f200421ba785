// The dialog window's boxes, widgets, drawing and event handling.
#include "Linux/DialogWindowM.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "Graphics_API/Linux/WindowM.h"
#include "Linux/XEventLoopM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// The one dialog window object; g_DialogWindow points at it, so every box the program opens shares
// this surface, this box state and this put-aside box.
CDialogWindow s_DialogWindow;

// Measures of the layouts: the font counts 9 pixels per character; text
// boxes keep their first character 4 pixels in.
constexpr int kCharWidth = 9;
constexpr int kButtonWidth = 100;
// Buttons are 100 by 40 pixels; centring code elsewhere subtracts 50, which is half of this width.
constexpr int kButtonHeight = 40;
// The caret line runs from y+2 to y+27, which stays inside this 30-pixel height.
constexpr int kTextBoxHeight = 30;
// Typing stops at this many characters in one box.
constexpr int kMaxTyped = 1022;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kButtonFace = 0xC0C0C0;
constexpr uint32_t kButtonFacePressed = 0xDD4814;
constexpr uint32_t kButtonOutlineHighlighted = 0x000040;
constexpr uint32_t kTextBoxOutlineFocused = 0x000080;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsWrapPoint(char c) { return c == ' ' || c == ',' || c == '.'; }

// Bounds are inclusive: a button at x=70 that is 100 wide counts x from 70 to 170, so a point on
// its right or bottom edge is inside.
bool Contains(const DialogWidget& w, int x, int y) {
  return x >= w.x && x <= w.x + w.width && y >= w.y && y <= w.y + w.height;
}

// A null text counts as length 0, so a widget without text draws nothing and measures 0 wide.
int Length(const char* text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }

}  // namespace

CDialogWindow* g_DialogWindow = &s_DialogWindow;
char* g_DialogCaption = nullptr;

namespace {

// The game window starts and frees the dialog box on its dialog window and
// hands on its caption.
struct WindowDialogInstaller {
  // Runs when static objects are constructed, so these hooks are in g_WindowCompanions before the
  // game window asks for them.
  WindowDialogInstaller() {
    g_WindowCompanions.startDialog = [](Display* display, unsigned long window, int width, int height) {
      g_DialogWindow->Init(display, window, width, height);
    };
    g_WindowCompanions.freeDialog = [] { g_DialogWindow->Free(); };
    g_WindowCompanions.setDialogCaption = Dialog_SetCaption;
  }
} s_WindowDialogInstaller;

}  // namespace

// The old caption is freed first, so g_DialogCaption owns at most one copy; a null or empty text
// still gets a one-byte allocation and copies nothing.
void Dialog_SetCaption(const char* text) {
  MemoryManager::Free(g_DialogCaption);
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  g_DialogCaption = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
  if (g_DialogCaption != nullptr && length > 0) std::memcpy(g_DialogCaption, text, length);
}

// Without a display or an X window no surface is made; InitSurface then gets null, the window
// stays absent and every later Open refuses its box.
void CDialogWindow::Init(Display* display, unsigned long xWindow, int w, int h) {
  IDialogSurface* made = nullptr;
  if (display != nullptr && xWindow != 0) {
    made = DialogSurface_Create(display, xWindow, kDialogFontNames, 2);
    if (made == nullptr) g_DebugConsole->Output("Dialog window: no font, boxes cannot be shown\n");
  }
  InitSurface(made, xWindow, w, h);
}

// Free runs first, so a second Init deletes the earlier surface and drops its box before this one
// takes ownership of the new surface.
void CDialogWindow::InitSurface(IDialogSurface* made, unsigned long xWindow, int w, int h) {
  Free();
  surface = made;
  window = xWindow;
  width = w;
  height = h;
  // Clearing and flushing gives the window its plain background before any box is laid out on it.
  if (surface == nullptr) return;
  surface->SetFixedSize(w, h);
  surface->Clear();
  surface->Flush();
}

void CDialogWindow::Free() {
  delete surface;
  surface = nullptr;
  window = 0;
  // A box still open here is dropped without its completion being called, and the put-aside box
  // goes with it.
  box = DialogBox{};
  suspended = DialogBox{};
  hasSuspended = false;
  visible = false;
  caretShown = false;
  caretCountdown = 0;
  windowFocus = false;
}

// --- Opening boxes -------------------------------------------------------------

bool CDialogWindow::Open(const char* title, int boxWidth, int boxHeight, bool modal) {
  // Refusing here is what makes every Show call return at once, never call its completion and
  // never wait.
  if (surface == nullptr) return false;
  // A box that does not wait stays alive under a modal one: it is put aside
  // and shown again when the modal box closes, so its answer is not lost.
  if (visible && modal && !box.modal) {
    // This happens only when the visible box does not wait and the new one does; a modal box over
    // a modal one, or any box that does not wait, simply replaces the current box.
    suspended = box;
    hasSuspended = true;
  }
  // The fresh box has no widgets, no focused text box (-1) and no completion until Present sets
  // one.
  box = DialogBox{};
  box.title = title != nullptr ? title : "";
  box.modal = modal;
  Resize(boxWidth, boxHeight);
  return true;
}

// The box keeps its size either way, but the X window is resized only when the size differs;
// several 480 by 240 boxes in a row resize it once.
void CDialogWindow::Resize(int boxWidth, int boxHeight) {
  box.width = boxWidth;
  box.height = boxHeight;
  if (boxWidth == width && boxHeight == height) return;
  width = boxWidth;
  height = boxHeight;
  surface->SetFixedSize(boxWidth, boxHeight);
}

void CDialogWindow::Present(DialogCallback completion) {
  // The completion is stored before the window is mapped, so a close arriving from the modal loop
  // already finds it.
  box.completion = completion;
  const bool wasVisible = visible;
  visible = true;
  surface->SetTitle(box.title.c_str());
  surface->MapRaised();
  // A window that was already up gets no expose for the new box.
  if (wasVisible) RedrawAll();
  surface->Flush();
  // A box that does not wait returns here; its clicks and keys then arrive through the main loop's
  // Main_HandleXEvent.
  if (!box.modal) return;
  RunModalDialogLoop();
  if (!hasSuspended) return;
  hasSuspended = false;
  // Only once the modal box has gone; a loop that ended with it still up
  // (the game is stopping) leaves it.
  if (visible) return;
  // The copy still holds the put-aside box's completion, so its answer reaches its caller once it
  // closes in turn.
  box = suspended;
  Resize(box.width, box.height);
  visible = true;
  surface->SetTitle(box.title.c_str());
  surface->MapRaised();
  surface->Flush();
}

DialogWidget& CDialogWindow::Add(int kind, int x, int y, const char* text) {
  // Each Add takes the next slot and counts it; the text pointer is stored, not copied, so the
  // caller's text must outlive the box.
  DialogWidget& w = box.widgets[box.widgetCount++];
  w = DialogWidget{};
  w.kind = kind;
  w.x = x;
  w.y = y;
  w.text = text != nullptr ? text : "";
  return w;
}

void CDialogWindow::AddButton(int x, int y, const char* caption, int code) {
  DialogWidget& w = Add(DIALOG_BUTTON, x, y, caption);
  w.width = kButtonWidth;
  w.height = kButtonHeight;
  w.code = code;
}

void CDialogWindow::AddLabel(int x, int y, const char* text, bool centred) {
  DialogWidget& w = Add(DIALOG_LABEL, x, y, text);
  // The measured pixel width of the whole text, used for centring; the height is one ascent.
  w.width = surface->TextWidth(w.text, Length(w.text));
  w.height = surface->Ascent();
  w.centred = centred ? 1 : 0;
}

void CDialogWindow::AddTextBox(int x, int y, char* buffer, bool masked) {
  DialogWidget& w = Add(DIALOG_TEXTBOX, x, y, buffer);
  w.buffer = buffer;
  // A text box reaches to 20 pixels from the right edge: at x=110 in a 480-wide window it is 350
  // wide, which shows (350 - 8) / 9 = 38 characters.
  w.width = width - x - 20;
  w.height = kTextBoxHeight;
  w.masked = masked ? 1 : 0;
  // Only the first text box gets the focus; later ones start unfocused.
  if (box.focused >= 0) return;
  // The first text box takes the focus, its caret at the end of its text.
  box.focused = box.widgetCount - 1;
  const int length = Length(buffer);
  box.caret = length;
  w.highlighted = 1;
  const int v = VisibleChars(w);
  // For a 50-character text with 38 visible, scroll becomes 12, so the caret at the end is in
  // view.
  if (length > v) w.scroll = length - v;
}

// 4 pixels are kept on each side; at x=20 in a 480 window the box is 440 wide and shows (440 - 8)
// / 9 = 48 characters.
int CDialogWindow::VisibleChars(const DialogWidget& w) const { return (w.width - 8) / kCharWidth; }

void CDialogWindow::ShowError(const char* text, DialogCallback completion, bool offerIgnore) {
  // Always modal; Abort answers 1, Ignore 0, and a close by the window manager also answers 0.
  if (!Open("Code Error...", 800, 640, true)) return;
  AddLabel(20, 0, text, false);
  AddButton(30, height - 50, "Abort", 1);
  if (offerIgnore) AddButton(150, height - 50, "Ignore", 0);
  Present(completion);
}

void CDialogWindow::ShowMessage(const char* caption, const char* text, DialogCallback completion, bool modal) {
  if (!Open(caption, 480, 240, modal)) return;
  AddLabel(20, 40, text, false);
  // Centres the 100-wide button: 480 / 2 - 50 = 190.
  AddButton(width / 2 - 50, height - 50, "OK", 1);
  Present(completion);
}

void CDialogWindow::ShowQuestion(const char* caption, const char* text, DialogCallback completion, bool modal) {
  if (!Open(caption, 480, 240, modal)) return;
  AddLabel(width / 2, 40, text, true);
  // For a 480 window the buttons sit at 70 and 310, the same places as the OK and Cancel of the
  // login and input boxes.
  AddButton(static_cast<int>(width * 0.25) - 50, height - 60, "YES", 1);
  AddButton(static_cast<int>(width * 0.75) - 50, height - 60, "NO", 0);
  Present(completion);
}

void CDialogWindow::ShowLogin(char* userName, char* password, DialogCallback completion) {
  // Never modal; the answer is 1 for OK and 0 for Cancel, and the typed text is already in the
  // caller's buffers, which are edited in place.
  if (!Open("Login", 480, 240, false)) return;
  AddLabel(20, 60, "Username", false);
  AddLabel(20, 100, "Password", false);
  // Added first, so the user name box takes the focus.
  AddTextBox(110, 40, userName, false);
  AddTextBox(110, 80, password, true);
  AddButton(70, 180, "OK", 1);
  AddButton(310, 180, "Cancel", 0);
  Present(completion);
}

void CDialogWindow::ShowInput(const char* caption, const char* text, char* edit, DialogCallback completion,
                              bool modal) {
  if (!Open(caption, 480, 240, modal)) return;
  AddLabel(20, static_cast<int>(height * 0.25), text, false);
  AddTextBox(20, 83, edit, false);
  AddButton(70, 180, "OK", 1);
  AddButton(310, 180, "Cancel", 0);
  Present(completion);
}

// --- Drawing ----------------------------------------------------------------------

void CDialogWindow::Draw(DialogWidget& w) {
  // Any kind other than button or text box is drawn as a label.
  switch (w.kind) {
    case DIALOG_BUTTON: DrawButton(w); break;
    case DIALOG_TEXTBOX: DrawTextBox(w); break;
    default: DrawLabel(w); break;
  }
}

void CDialogWindow::DrawButton(const DialogWidget& w) {
  surface->FillRect(w.x, w.y, w.width, w.height, w.pressed ? kButtonFacePressed : kButtonFace);
  surface->FrameRect(w.x, w.y, w.width, w.height, w.highlighted ? kButtonOutlineHighlighted : kBlack);
  const int length = Length(w.text);
  const int textWidth = surface->TextWidth(w.text, length);
  // Text centred in the button: x = w.x + (100 - text width) / 2, and with an ascent of 12 the
  // baseline sits at w.y + (40 + 12) / 2 = w.y + 26.
  surface->Text(w.x + (w.width - textWidth) / 2, w.y + (w.height + surface->Ascent()) / 2, w.text, length);
}

void CDialogWindow::DrawTextBox(const DialogWidget& w) {
  surface->FillRect(w.x, w.y, w.width, w.height, kWhite);
  surface->FrameRect(w.x, w.y, w.width, w.height, w.highlighted ? kTextBoxOutlineFocused : kBlack);
  const int length = Length(w.buffer);
  // Characters from scroll onward, capped at what fits: a length of 50 with scroll 12 and 38
  // visible draws 38.
  const int count = std::max(0, std::min(VisibleChars(w), length - w.scroll));
  if (count == 0) return;
  const int tx = w.x + 4, ty = w.y + (w.height + surface->Ascent()) / 2;
  if (w.masked) {
    // Only as many stars as visible characters are drawn, never the contents; 511 keeps them
    // inside this local array.
    char stars[512];
    const int n = std::min(count, 511);
    std::memset(stars, '*', static_cast<size_t>(n));
    surface->Text(tx, ty, stars, n);
  } else {
    surface->Text(tx, ty, w.buffer + w.scroll, count);
  }
}

// A label that fits one line is drawn in one piece; a longer one is broken
// at line breaks and, when a line is full, after its last blank, comma or
// full stop.
void CDialogWindow::DrawLabel(const DialogWidget& w) {
  const char* s = w.text != nullptr ? w.text : "";
  const int total = Length(s);
  int left, n;
  if (w.centred) {
    // A centred label starts half its width left of the middle, but never nearer than 20 pixels to
    // the left edge.
    left = std::max(20, static_cast<int>(width * 0.5 - w.width / 2));
    // Characters per line: the window less 20 pixels on each side, so 480 gives 440 / 9 = 48.
    n = (width - 40) / kCharWidth;
  } else {
    left = w.x;
    n = (width - w.x - 20) / kCharWidth;
  }
  if (total <= n) {
    surface->Text(left, w.y, s, total);
    return;
  }
  // At least one character per line, so each pass of the loop below moves p forward.
  n = std::max(n, 1);
  // Lines are one ascent plus one descent apart.
  const int step = surface->Ascent() + surface->Descent();
  int y = w.y;
  for (int p = 0; p < total;) {
    int m = std::min(n, total - p);
    bool atBreak = false;
    for (int i = 0; i < m; ++i) {
      if (IsLineBreak(s[p + i])) {
        m = i;
        atBreak = true;
        break;
      }
    }
    // Example with n = 10 and "hello there world": the line "hello ther" ends mid-word, the search
    // back finds the blank at index 5, m becomes 6 and the next line starts at "there"; with no
    // wrap point the line is cut hard at n.
    if (!atBreak && m == n && !IsWrapPoint(s[p + n - 1])) {
      int k = n - 2;
      while (k >= 0 && !IsWrapPoint(s[p + k])) --k;
      if (k >= 0) m = k + 1;
    }
    // Centred lines use the fixed 9 pixels per character: 20 characters in 480 start at (480 -
    // 180) / 2 = 150.
    const int x = w.centred ? static_cast<int>((width - kCharWidth * m) * 0.5) : left;
    char line[512];
    const int count = std::min(m, 511);
    std::memcpy(line, s + p, static_cast<size_t>(count));
    surface->Text(x, y, line, count);
    p += m;
    // Every break in a run is skipped, so "\n\n" starts just one new line, not a blank one.
    if (atBreak)
      while (p < total && IsLineBreak(s[p])) ++p;
    y += step;
  }
}

void CDialogWindow::DrawCaret(bool on) {
  if (box.focused < 0) return;
  caretShown = on;
  const DialogWidget& w = box.widgets[box.focused];
  // With the box at x=110, caret 5 and scroll 0, the caret is drawn at 110 + 5 * 9 + 4 = 159.
  const int cx = w.x + (box.caret - w.scroll) * kCharWidth + 4;
  // Off is drawn in the text box's white background, which erases the line.
  surface->Line(cx, w.y + 2, cx, w.y + 27, on ? kBlack : kWhite);
}

void CDialogWindow::RedrawDirty() {
  for (int i = 0; i < box.widgetCount; ++i) {
    DialogWidget& w = box.widgets[i];
    // Only flagged widgets are drawn again; the flush still runs every time.
    if (!w.dirty) continue;
    Draw(w);
    w.dirty = 0;
  }
  surface->Flush();
}

void CDialogWindow::RedrawAll() {
  surface->Clear();
  for (int i = 0; i < box.widgetCount; ++i) {
    Draw(box.widgets[i]);
    box.widgets[i].dirty = 0;
  }
  surface->Flush();
}

// --- Updates and events --------------------------------------------------------

// The caret changes every 15 steps.
void CDialogWindow::CaretStep() {
  // Counting starts at 0, so the first call toggles at once; after that the caret toggles on every
  // 15th call.
  if (caretCountdown-- > 1) return;
  caretCountdown = 15;
  DrawCaret(!caretShown);
}

void CDialogWindow::Update() {
  if (surface == nullptr) return;
  if (!windowFocus) {
    // Without window focus the caret is kept hidden, and it is erased only when it is actually
    // shown.
    const bool wasShown = caretShown;
    caretShown = false;
    if (wasShown) DrawCaret(false);
  } else if (box.focused >= 0) {
    CaretStep();
  }
  RedrawDirty();
}

void CDialogWindow::SetFocus(bool flag) {
  windowFocus = flag;
  if (box.focused >= 0) {
    DialogWidget& w = box.widgets[box.focused];
    // The focused text box's outline follows the window focus.
    if ((w.highlighted != 0) != flag) {
      w.highlighted = flag ? 1 : 0;
      w.dirty = 1;
    }
  }
  if (flag) {
    if (box.focused >= 0) CaretStep();
  } else {
    // DrawCaret does nothing without a focused text box.
    DrawCaret(false);
  }
  RedrawDirty();
}

void CDialogWindow::MouseMove(int x, int y) {
  for (int i = 0; i < box.widgetCount; ++i) {
    DialogWidget& w = box.widgets[i];
    // Only buttons follow the pointer; labels and text boxes ignore motion.
    if (w.kind != DIALOG_BUTTON) continue;
    const bool inside = Contains(w, x, y);
    if ((w.highlighted != 0) != inside) {
      w.highlighted = inside ? 1 : 0;
      w.dirty = 1;
    }
    // Leaving a button lets go of it: releasing elsewhere does nothing.
    if (!inside && w.pressed) {
      w.pressed = 0;
      w.dirty = 1;
    }
  }
}

void CDialogWindow::MouseButton(int x, int y, bool down) {
  int hit = -1;
  // The first widget in list order that contains the point wins.
  for (int i = 0; i < box.widgetCount && hit < 0; ++i)
    if (Contains(box.widgets[i], x, y)) hit = i;
  if (hit < 0) return;
  DialogWidget& w = box.widgets[hit];
  // A release closes the box only when it lands on a button still marked pressed; since MouseMove
  // clears that flag, dragging off a button and releasing does nothing.
  if (!down) {
    if (w.kind != DIALOG_BUTTON || !w.pressed) return;
    w.pressed = 0;
    w.dirty = 1;
    // The button is redrawn unpressed before Close hides the window and reports its code.
    Close(w.code);
    return;
  }
  if (w.kind == DIALOG_BUTTON) {
    w.pressed = 1;
    w.dirty = 1;
  } else if (w.kind == DIALOG_TEXTBOX && hit != box.focused) {
    if (box.focused >= 0) {
      DialogWidget& old = box.widgets[box.focused];
      old.highlighted = 0;
      old.dirty = 1;
      DrawCaret(false);
    }
    box.focused = hit;
    w.highlighted = 1;
    w.dirty = 1;
    // The caret jumps to the end of the clicked box's text and shows at the next caret step.
    box.caret = Length(w.buffer);
  }
}

void CDialogWindow::HandleKeyPress(XEvent& event) {
  if (box.focused < 0) return;
  DialogWidget& w = box.widgets[box.focused];
  const int length = Length(w.buffer);
  char typed[10];
  unsigned long keysym = 0;
  // The byte count is clamped to 0..10, the size of the typed array.
  const int n = std::max(0, std::min(surface->LookupKey(event, typed, sizeof typed, &keysym), 10));
  // Only key symbols in these two ranges add text; any other key, apart from the two deleting keys
  // below, only marks the box for redrawing.
  const bool printable = (keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xFF80 && keysym <= 0xFFB9);
  if (printable) {
    // A key whose bytes would pass the limit is dropped whole: at length 1022 nothing more is
    // added.
    if (length + n <= kMaxTyped) {
      std::memcpy(w.buffer + length, typed, static_cast<size_t>(n));
      w.buffer[length + n] = '\0';
      box.caret += n;
    }
  } else if (keysym == 0xFF08 || keysym == 0xFFFF) {  // BackSpace, Delete
    // Both keys remove the last character, wherever the caret is.
    if (length >= 1) {
      w.buffer[length - 1] = '\0';
      box.caret = std::max(0, box.caret - 1);
    }
  }
  w.dirty = 1;
  const int v = VisibleChars(w);
  // Keeps the caret in view: caret 45 with 38 visible gives scroll 7; at or under 38 it is 0.
  w.scroll = box.caret > v ? box.caret - v : 0;
}

// A box hides first, then reports once: a late event cannot report again.
void CDialogWindow::Close(int code) {
  visible = false;
  surface->Unmap();
  surface->Flush();
  DialogCallback completion = box.completion;
  // Cleared before the call, so a completion that opens another box keeps that box's new
  // completion.
  box.completion = nullptr;
  if (completion != nullptr) completion(code);
}

void CDialogWindow::HandleEvent(XEvent event) {
  // After Free, every event is ignored.
  if (surface == nullptr) return;
  switch (event.type) {
    case KeyPress:
      // Input counts only while a box is shown; focus and expose events are handled even when the
      // window is hidden.
      if (visible) HandleKeyPress(event);
      break;
    case ButtonPress:
    case ButtonRelease:
      if (visible) MouseButton(event.xbutton.x, event.xbutton.y, event.type == ButtonPress);
      break;
    case MotionNotify:
      if (visible) MouseMove(event.xmotion.x, event.xmotion.y);
      break;
    case FocusIn: SetFocus(true); break;
    case FocusOut: SetFocus(false); break;
    case Expose:
      // A count of 0 marks the last expose of a series, so the window is redrawn once per series.
      if (event.xexpose.count == 0) RedrawAll();
      break;
    // Taking the focus on map lets typing reach the text box without a click first.
    case MapNotify: surface->TakeFocus(); break;
    case ClientMessage:
      if (g_WMDeleteWindow != 0 && static_cast<unsigned long>(event.xclient.data.l[0]) == g_WMDeleteWindow) {
        g_DebugConsole->Output("Dialog Window closed\n");
        // A close by the window manager answers 0, the same as Cancel, NO or Ignore.
        if (visible) Close(0);
      }
      break;
    default: break;
  }
}

// No completion and always modal; with a null caption Open uses an empty title.
void ShowErrorDialog(const char* text) { g_DialogWindow->ShowMessage(g_DialogCaption, text, nullptr, true); }
