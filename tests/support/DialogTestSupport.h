// The dialog window without an X server: boxes open on a recording
// surface, events come from a list, and a modal box can be answered by a
// click queued when it opens.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Linux/DialogWindowM.h"
#include "Linux/XEventLoopM.h"

// An event source fed from a list.
class ListXEvents : public IXEventSource {
 public:
  std::deque<XEvent> queue;
  int Pending() override { return static_cast<int>(queue.size()); }
  int EventsQueued() override { return static_cast<int>(queue.size()); }
  void Next(XEvent* e) override {
    *e = queue.front();
    queue.pop_front();
  }
  void Peek(XEvent* e) override { *e = queue.front(); }
  bool QueryPointer(int*, int*) override { return false; }
  // Each wait's time-out is recorded, then onWait (when set) runs: it may
  // queue events or move a fake clock on.
  std::vector<int64_t> waits;
  std::function<void(int64_t)> onWait;
  void Wait(int64_t timeout) override {
    waits.push_back(timeout);
    if (onWait) onWait(timeout);
  }
};

// Records what the dialog window draws, one line per call ("text 24,61
// Hello", "fill 20,83 440x30 ffffff", "line ...", "frame ...", "title T",
// "map", "unmap", "size W H", "clear", "focus").  The font measures as
// "9x15" does: 9 pixels per character, ascent 12, descent 3.  A key
// event's keycode is taken as its key symbol; printable symbols and the
// keypad digits type their character.
class RecordingDialogSurface : public IDialogSurface {
 public:
  std::vector<std::string> calls;
  void (*onMap)(void* context) = nullptr;
  void* onMapContext = nullptr;

  void SetFixedSize(int width, int height) override;
  void SetTitle(const char* title) override;
  void MapRaised() override;
  void Unmap() override;
  void TakeFocus() override;
  void Clear() override;
  void FillRect(int x, int y, int width, int height, uint32_t colour) override;
  void FrameRect(int x, int y, int width, int height, uint32_t colour) override;
  void Line(int x1, int y1, int x2, int y2, uint32_t colour) override;
  void Text(int x, int y, const char* text, int length) override;
  int TextWidth(const char*, int length) override { return 9 * length; }
  int Ascent() override { return 12; }
  int Descent() override { return 3; }
  int LookupKey(XEvent& event, char* text, int size, unsigned long* keysym) override;
  void Flush() override {}

  // The recorded lines that begin with prefix.
  std::vector<std::string> Lines(const std::string& prefix) const;
};

// Installs the dialog window over a recording surface with events from a
// list and the game running; everything is put back when it goes.
class DialogHarness {
 public:
  static constexpr unsigned long kWindow = 0x5000;
  static constexpr unsigned long kDeleteAtom = 0x77;

  DialogHarness();
  ~DialogHarness();
  DialogHarness(const DialogHarness&) = delete;
  DialogHarness& operator=(const DialogHarness&) = delete;

  RecordingDialogSurface* surface;  // owned by the dialog window
  ListXEvents events;
  // What a modal box is answered with when it opens: these characters are
  // typed ('\b' is BackSpace), then the button with code `answer` is clicked (a negative code
  // closes the box through the window manager).
  std::string type;
  int answer = 1;
  // One line per box shown: "title|first label's text|modal" or "modeless".
  std::vector<std::string> boxes;

  // Queues events of the dialog window.
  void Press(int x, int y, int type);
  void Click(int x, int y);
  void ClickButton(int code);  // the current box's button with that code
  void Key(unsigned long keysym);
  void Type(const std::string& text);
  void CloseRequest();
  // Hands every queued event to the main loop's handler.
  void Pump();

 private:
  static void OnMap(void* self);
  IXEventSource* oldEvents_;
  uint8_t oldRunning_;
  unsigned long oldDeleteAtom_;
};
