// The dialog window without an X server.
#include "DialogTestSupport.h"

#include <cstdio>

#include "Graphics_API/Linux/WindowM.h"

namespace {

// Fills a 128-byte buffer, so longer text is cut off; callers pass 0 for the slots their format
// does not use.
std::string Format(const char* format, int a, int b, int c, int d) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
  return buffer;
}

// Gives a space and six lowercase hex digits, so white ends a line with " ffffff".
std::string Hex(uint32_t colour) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, " %06x", colour);
  return buffer;
}

}  // namespace

void RecordingDialogSurface::SetFixedSize(int width, int height) {
  calls.push_back(Format("size %d %d", width, height, 0, 0));
}
void RecordingDialogSurface::SetTitle(const char* title) { calls.push_back(std::string("title ") + title); }
// "map" is recorded before the hook runs, so the hook sees the box that just opened.
void RecordingDialogSurface::MapRaised() {
  calls.push_back("map");
  if (onMap != nullptr) onMap(onMapContext);
}
void RecordingDialogSurface::Unmap() { calls.push_back("unmap"); }
void RecordingDialogSurface::TakeFocus() { calls.push_back("focus"); }
void RecordingDialogSurface::Clear() { calls.push_back("clear"); }
void RecordingDialogSurface::FillRect(int x, int y, int width, int height, uint32_t colour) {
  calls.push_back(Format("fill %d,%d %dx%d", x, y, width, height) + Hex(colour));
}
void RecordingDialogSurface::FrameRect(int x, int y, int width, int height, uint32_t colour) {
  calls.push_back(Format("frame %d,%d %dx%d", x, y, width, height) + Hex(colour));
}
void RecordingDialogSurface::Line(int x1, int y1, int x2, int y2, uint32_t colour) {
  calls.push_back(Format("line %d,%d %d,%d", x1, y1, x2, y2) + Hex(colour));
}
void RecordingDialogSurface::Text(int x, int y, const char* text, int length) {
  calls.push_back(Format("text %d,%d ", x, y, 0, 0) + std::string(text, static_cast<size_t>(length)));
}

// The keycode stands for the key symbol. 0x20-0x7E type their own character and the keypad symbols
// 0xFFB0-0xFFB9 type '0'-'9' (0xFFB3 gives '3'). Any other symbol, such as 0xFF08 for BackSpace,
// types nothing and returns 0, but its symbol is still reported.
int RecordingDialogSurface::LookupKey(XEvent& event, char* text, int size, unsigned long* keysym) {
  *keysym = event.xkey.keycode;
  char c = 0;
  if (*keysym >= 0x20 && *keysym <= 0x7E) c = static_cast<char>(*keysym);
  if (*keysym >= 0xFFB0 && *keysym <= 0xFFB9) c = static_cast<char>('0' + (*keysym - 0xFFB0));
  if (c == 0 || size < 1) return 0;
  text[0] = c;
  return 1;
}

std::vector<std::string> RecordingDialogSurface::Lines(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : calls)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

// Saves the event source, running flag and delete atom it replaces, so the destructor can put them
// back; the surface is handed to the dialog window.
DialogHarness::DialogHarness() : surface(new RecordingDialogSurface) {
  surface->onMap = OnMap;
  surface->onMapContext = this;
  g_DialogWindow->InitSurface(surface, kWindow, 480, 240);
  oldEvents_ = Main_SetEventSource(&events);
  oldRunning_ = g_Running;
  g_Running = 1;
  oldDeleteAtom_ = g_WMDeleteWindow;
  g_WMDeleteWindow = kDeleteAtom;
}

DialogHarness::~DialogHarness() {
  g_DialogWindow->Free();
  Main_SetEventSource(oldEvents_);
  g_Running = oldRunning_;
  g_WMDeleteWindow = oldDeleteAtom_;
}

// Records the box with the text of its first label widget (empty when there is none). For a modal
// box it queues the typed text, then a click on the button with code answer, or a close request
// when answer is negative.
void DialogHarness::OnMap(void* self) {
  DialogHarness* h = static_cast<DialogHarness*>(self);
  const DialogBox& box = g_DialogWindow->box;
  std::string text;
  for (int i = 0; i < box.widgetCount && text.empty(); ++i)
    if (box.widgets[i].kind == DIALOG_LABEL) text = box.widgets[i].text;
  h->boxes.push_back(box.title + "|" + text + "|" + (box.modal ? "modal" : "modeless"));
  if (!box.modal) return;
  h->Type(h->type);
  if (h->answer < 0)
    h->CloseRequest();
  else
    h->ClickButton(h->answer);
}

void DialogHarness::Press(int x, int y, int type) {
  XEvent e = {};
  e.xbutton.type = type;
  e.xbutton.window = kWindow;
  e.xbutton.button = 1;
  e.xbutton.x = x;
  e.xbutton.y = y;
  events.queue.push_back(e);
}

void DialogHarness::Click(int x, int y) {
  Press(x, y, ButtonPress);
  Press(x, y, ButtonRelease);
}

// Clicks the centre of the first button with that code: a button at x 20 and 100 wide is clicked
// at x 70. Nothing is queued when no button matches.
void DialogHarness::ClickButton(int code) {
  const DialogBox& box = g_DialogWindow->box;
  for (int i = 0; i < box.widgetCount; ++i) {
    const DialogWidget& w = box.widgets[i];
    if (w.kind == DIALOG_BUTTON && w.code == code) {
      Click(w.x + w.width / 2, w.y + w.height / 2);
      return;
    }
  }
}

void DialogHarness::Key(unsigned long keysym) {
  XEvent e = {};
  e.xkey.type = KeyPress;
  e.xkey.window = kWindow;
  e.xkey.keycode = static_cast<unsigned>(keysym);
  events.queue.push_back(e);
}

void DialogHarness::Type(const std::string& text) {
  // '\b' becomes 0xFF08. Other characters are widened as unsigned, so bytes above 127 stay
  // positive.
  for (char c : text) Key(c == '\b' ? 0xFF08 : static_cast<unsigned char>(c));
}

// The first data word carries kDeleteAtom, the same value the constructor put in g_WMDeleteWindow,
// so the event is taken as a delete-window request.
void DialogHarness::CloseRequest() {
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = kWindow;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(kDeleteAtom);
  events.queue.push_back(e);
}

void DialogHarness::Pump() { Main_DrainXEvents(nullptr); }
