// The dialog window (message and error boxes drawn in a window of their own
// beside the game window) and the hooks of the remote-debugger link.
#pragma once

typedef union _XEvent XEvent;

// Receives the value of the button that closed a box.
typedef void (*DialogCallback)(int button);

class CDialogWindow {
 public:
  // Handles one event of the dialog's own window: redraw, buttons, keys into
  // the text box, the window manager's close request.
  void HandleEvent(XEvent event);
  // Per-pass update while a box is shown (caret blink, redraw of changed
  // widgets).
  void Update();
  // A message box; with modal set it returns after the box is closed.
  void ShowMessage(const char* caption, const char* text, DialogCallback callback, bool modal);
  // The error box "Code Error..." with "Abort" (1) and, when allowIgnore is
  // set, "Ignore" (0); runs the modal dialog loop and passes the button
  // pressed to the callback.
  void ShowError(const char* text, DialogCallback callback, bool allowIgnore);

  unsigned long window = 0;  // the dialog's X window, for routing events
  bool shown = false;        // a box is up
};

extern CDialogWindow* g_DialogWindow;

// The caption of message boxes, kept by the message built-ins (owned text,
// null for none).
extern char* g_DialogCaption;

// Start-up hook of the remote debugger.
void Debug_InitRemoteInterface();
// Per-frame poll of the debugger link; nothing while no debugger server
// exists.
void Debug_Poll();
