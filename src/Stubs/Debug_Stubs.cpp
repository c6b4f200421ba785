// Stand-ins for the dialog window and the debugger link until they are
// built.  The boxes are recorded in the stand-in call log instead of being
// shown, so callers' tests can see what would have been shown.
#include <X11/Xlib.h>

#include <string>

#include "Debug/Debug_Services.h"
#include "Stubs/Stubs_Log.h"

namespace {
CDialogWindow g_StubDialogWindow;
}

CDialogWindow* g_DialogWindow = &g_StubDialogWindow;
char* g_DialogCaption = nullptr;

void CDialogWindow::HandleEvent(XEvent) {}  // stand-in until the dialog window is built
void CDialogWindow::Update() {}             // stand-in until the dialog window is built

// Stand-in until the dialog window is built: records the box.
void CDialogWindow::ShowMessage(const char* caption, const char* text, DialogCallback callback, bool modal) {
  Stubs_Record(std::string("ShowMessage(") + (caption ? caption : "") + "|" + (text ? text : "") + "|" +
               (modal ? "modal" : "modeless") + ")");
  if (modal && callback != nullptr) callback(1);
}

// Stand-in until the dialog window is built: records the box and answers
// with the button set by Stubs_SetDialogAnswer.
void CDialogWindow::ShowError(const char* text, DialogCallback callback, bool allowIgnore) {
  Stubs_Record(std::string("ShowError(") + (text ? text : "") + "|" + (allowIgnore ? "ignorable" : "abort") + ")");
  int button = Stubs_DialogAnswer();
  if (!allowIgnore) button = 1;
  if (callback != nullptr) callback(button);
}

void Debug_InitRemoteInterface() {}  // stand-in until the debugger link is built
void Debug_Poll() {}                 // stand-in until the debugger link is built
