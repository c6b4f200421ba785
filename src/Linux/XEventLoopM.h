// The X11 side of the main loop: draining the window's events into the
// input, dialog and window code, the frame tick with its buffer swap, and
// the event loop that keeps the window alive while a modal dialog is up.
#pragma once

#include <cstdint>

typedef union _XEvent XEvent;
typedef struct _XDisplay Display;

// Where the loops take their events from: the X display by default; tests
// may install another.
class IXEventSource {
 public:
  virtual ~IXEventSource() = default;
  virtual int Pending() = 0;                // events ready to be taken
  virtual int EventsQueued() = 0;  // events queued after reading what is available
  virtual void Next(XEvent* event) = 0;     // takes the next event
  virtual void Peek(XEvent* event) = 0;     // the next event, left queued
  // Asks the server where the pointer is over the game window.
  virtual bool QueryPointer(int* x, int* y) = 0;
  // Waits until an event is ready or the time (microseconds) has passed,
  // without keeping the processor busy; a source that cannot wait returns
  // at once.
  virtual void Wait(int64_t /*timeout*/) {}
};
IXEventSource* Main_SetEventSource(IXEventSource* source);  // nullptr: the display

// The input context that turns the game window's key presses into the text
// they type (UTF-8, any key symbol); without one a key types the Latin-1
// characters of its one-byte translation.  Open replaces an earlier one;
// close before the display closes.
bool Main_OpenTextInput(Display* display, unsigned long window);
void Main_CloseTextInput();

// The run loop's running flag (cleared by a close request).
extern uint8_t g_Running;
// Whether a fatal run-time error waits to end the game, which ends the modal
// dialog loop at once; installed by the error reporter when its code starts
// (unset: none waits).
extern bool (*g_FatalErrorWaits)();

// Handles one event of the main loop (the game window's or the dialog's).
void Main_HandleXEvent(XEvent& event, void (*frameTick)());
// Takes and handles every pending event.
void Main_DrainXEvents(void (*frameTick)());
// One pass of the main loop: drain the events, update a shown dialog, run
// the frame tick and swap the buffers of a presented frame.
void Main_LoopPass(void (*frameTick)());
// Swaps the game window's buffers when it is double-buffered: what the last
// presentation drew becomes visible (the main loop does it after each frame
// tick; a pause inside a step that must show the room first does it too).
void Main_SwapGameWindow();
// The main loop: passes while g_Running is set.
void Main_RunLoop(void (*frameTick)());

// Keeps the window alive while a modal dialog is shown; returns when the
// dialog has gone, the game stopped or a fatal error is pending.  Between
// its passes (kModalPassMicroseconds apart, so that the caret blinks as in
// the game's frames) it waits on the X connection, so an open dialog costs
// next to no processor time; an event is handled as soon as it comes.
constexpr int64_t kModalPassMicroseconds = 33333;
void RunModalDialogLoop();
