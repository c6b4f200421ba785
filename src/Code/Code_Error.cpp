// Compile errors and run-time error reports.
#include "Code/Code_Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Linux/XEventLoopM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

// Records compile errors as one latched text and composes run-time error reports. Error_Show
// displays each report, copies it into error_last and, for a fatal error, asks the game to end.
// Error_ReportCodeError keeps only the first error until the latch is cleared.
// Error_ReportLastError wraps that text and passes it to Error_ReportRunTime, which builds a
// header from the g_Event globals, adds the running frame and call records from g_ErrorHooks, then
// shows it. Once g_FatalErrorPending is set, Error_Show drops every later report until Error_Reset
// clears the flag.
char* g_LastError = nullptr;
uint8_t g_ErrorLatch = 0;

int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventObject = 0;
int32_t g_EventAction = 0;

uint8_t g_ShowErrors = 1;
uint8_t g_AllErrorsFatal = 0;

char* g_ErrorLast = nullptr;
uint8_t g_ErrorOccurred = 0;
uint8_t g_FatalErrorPending = 0;

ErrorHooks g_ErrorHooks;
const char* (*g_ErrorTimeLineNames)(int32_t index) = nullptr;

namespace {

// The modal dialog loop ends at once while a fatal error waits.
struct ModalLoopInstaller {
  // Runs during static initialisation, so the modal loop's wait test is in place before any dialog
  // can open; the lambda reads g_FatalErrorPending on each call, not a copy taken here.
  ModalLoopInstaller() {
    g_FatalErrorWaits = [] { return g_FatalErrorPending != 0; };
  }
} s_ModalLoopInstaller;

}  // namespace

namespace {

// Size of the heap header buffer and of Error_ReportRunTimeF's stack buffer; snprintf cuts longer
// texts to fit.
constexpr int kHeaderBufferSize = 32768;
const char* const kHashRule =
    "############################################################################################";
const char* const kDashRule =
    "--------------------------------------------------------------------------------------------";

// Both owned error texts come from here, so MemoryManager::Free releases them; a null text gives
// null.
char* DupText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t len = std::strlen(text);
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  if (copy != nullptr) std::memcpy(copy, text, len + 1);
  return copy;
}

void BeforeDialog() {
  if (g_ErrorHooks.beforeDialog != nullptr) g_ErrorHooks.beforeDialog();
}

const char* OrUndefined(const char* name) { return name != nullptr ? name : "<undefined>"; }

}  // namespace

// ---------------------------------------------------------------------------
// Compile errors


void Error_ReportCodeError(const char* codeText, int32_t codeKind, int32_t position, const char* message) {
  // The hook runs even when the latch then drops this error.
  BeforeDialog();
  if (g_ErrorLatch) return;
  g_ErrorLatch = 1;
  MemoryManager::Free(g_LastError);
  g_LastError = nullptr;

  const char* text = codeText != nullptr ? codeText : "";
  const char* msg = message != nullptr ? message : "";
  int32_t length = static_cast<int32_t>(std::strlen(text));
  // Clamping into 0..length keeps both scans below inside the text.
  if (position < 0) position = 0;
  if (position > length) position = length;

  int32_t line = 1;
  int32_t lineStart = 0;
  for (int32_t i = 0; i < position; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  int32_t column = 0;
  for (int32_t i = lineStart; i < position; ++i) {
    if (text[i] != '\r') ++column;
  }
  int32_t lineEnd = lineStart;
  while (lineEnd < length && text[lineEnd] != '\n') ++lineEnd;
  std::string sourceLine(text + lineStart, static_cast<size_t>(lineEnd - lineStart));

  int needed;
  std::string out;
  // Kind 1 quotes only the failing line; every other kind quotes the whole text.
  if (codeKind == 1) {
    const char* format = "Error in code at line %d:\n   %s\n\nat position %d: %s";
    needed = std::snprintf(nullptr, 0, format, line, sourceLine.c_str(), column + 1, msg);
    out.resize(static_cast<size_t>(needed) + 1);
    std::snprintf(out.data(), out.size(), format, line, sourceLine.c_str(), column + 1, msg);
  } else {
    const char* format = "Error in expression: %s\n position %d: %s";
    needed = std::snprintf(nullptr, 0, format, text, column + 1, msg);
    out.resize(static_cast<size_t>(needed) + 1);
    std::snprintf(out.data(), out.size(), format, text, column + 1, msg);
  }
  g_LastError = DupText(out.c_str());
}

void Error_ReportLastError(const char* wrapperFormat, bool fatal) {
  const char* last = g_LastError != nullptr ? g_LastError : "";
  const char* format = wrapperFormat != nullptr ? wrapperFormat : "%s";
  // A negative count from a bad format becomes an empty text instead of a huge size.
  int needed = std::snprintf(nullptr, 0, format, last);
  if (needed < 0) needed = 0;
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, last);
  Error_ReportRunTime(text.c_str(), fatal);
}

// ---------------------------------------------------------------------------
// Run-time errors

void Error_ReportRunTime(const char* message, bool fatal) {
  const char* msg = message != nullptr ? message : "";
  const char* prefix = fatal ? "FATAL " : "";

  // If this allocation fails, the error is dropped and nothing is shown or recorded.
  char* header = static_cast<char*>(std::malloc(kHeaderBufferSize));
  if (header == nullptr) return;
  // A timeline moment names its step and timeline. Any other event names the event and the object,
  // using "<undefined>" for a missing object name and "" for a missing event name.
  if (g_EventType == EVENT_TYPE_TIMELINE) {
    // The timeline table itself names the moment's timeline unless a seam
    // stands in for it.
    const char* name = OrUndefined(g_ErrorHooks.timelineName != nullptr ? g_ErrorHooks.timelineName(g_EventObject)
                                                                        : g_ErrorTimeLineNames != nullptr ? g_ErrorTimeLineNames(g_EventObject)
                                                                                                       : nullptr);
    std::snprintf(header, kHeaderBufferSize, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                  prefix, g_EventAction + 1, g_EventNumber, name, msg);
  } else {
    const char* eventName =
        g_ErrorHooks.eventName != nullptr ? g_ErrorHooks.eventName(g_EventType, g_EventNumber) : nullptr;
    const char* objectName =
        OrUndefined(g_ErrorHooks.objectName != nullptr ? g_ErrorHooks.objectName(g_EventObject) : nullptr);
    std::snprintf(header, kHeaderBufferSize, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix,
                  g_EventAction + 1, eventName != nullptr ? eventName : "", objectName, msg);
  }

  // Kept outside the block because the variable dumps below need it after report is gone.
  bool frameRunning = false;
  {
    TErrStreamConsole report;
    report.Output("%s\n", kHashRule);
    report.Output("%s\n", header);
    ErrorCodePosition frame;
    // frame is filled only when a frame runs; depth stays 0 otherwise, so the stack lines never
    // read an unfilled frame.
    frameRunning = g_ErrorHooks.currentFrame != nullptr && g_ErrorHooks.currentFrame(&frame);
    if (frameRunning) report.Output(" at %s (line %d) - %s\n", frame.name.c_str(), frame.line, frame.lineText.c_str());
    report.Output("%s\n", kHashRule);
    int32_t depth = frameRunning && g_ErrorHooks.callDepth != nullptr ? g_ErrorHooks.callDepth() : 0;
    if (depth > 0) {
      report.Output("%s\n", kDashRule);
      report.Output("stack frame is\n%s (line %d)\n", frame.name.c_str(), frame.line);
      // Records are read outward from the innermost one; the first record without code ends the
      // list, even if depth promised more.
      for (int32_t i = 0; i < depth && g_ErrorHooks.callRecord != nullptr; ++i) {
        ErrorCodePosition caller;
        if (!g_ErrorHooks.callRecord(i, &caller)) break;
        report.Output("called from - %s (line %d) - %s\n", caller.name.c_str(), caller.line, caller.lineText.c_str());
      }
    }
    Error_Show(report.Text(), fatal);
  }
  std::free(header);

  // The variables go straight to the message console after the report was shown, and only when
  // both hooks exist.
  if (g_ErrorHooks.hasVariables != nullptr && g_ErrorHooks.dumpVariables != nullptr) {
    struct {
      ErrorVariableList which;
      const char* title;
    } lists[] = {{ERROR_VARS_LOCAL, "Local Variables : \n"},
                 {ERROR_VARS_SELF, "Self Variables : \n"},
                 {ERROR_VARS_GLOBAL, "Global Variables : \n"}};
    for (const auto& list : lists) {
      // Locals and self belong to the running frame.
      if (list.which != ERROR_VARS_GLOBAL && !frameRunning) continue;
      if (!g_ErrorHooks.hasVariables(list.which)) continue;
      g_MessageConsole->Output("%s\n", kDashRule);
      g_MessageConsole->Output("%s", list.title);
      g_ErrorHooks.dumpVariables(list.which, g_MessageConsole);
    }
  }
}

void Error_ReportRunTimeF(bool fatal, const char* format, ...) {
  // The formatted message is cut at 32767 characters.
  char buffer[kHeaderBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Error_ReportRunTime(buffer, fatal);
}

void Error_Show(const char* text, bool fatal) {
  // After a fatal error nothing more is shown, printed or stored, error_last included.
  if (g_FatalErrorPending) return;
  // Forcing fatal means the box offers only Abort and the game always ends.
  if (g_AllErrorsFatal) fatal = true;
  BeforeDialog();
  if (g_ErrorHooks.debugFormUpdate != nullptr) g_ErrorHooks.debugFormUpdate();
  // With errors hidden, no box appears and a non-fatal error can never become fatal.
  if (g_ShowErrors) {
    if (fatal) {
      Error_ShowDialog(text, false);
    } else if (Error_ShowDialog(text, true)) {
      fatal = true;  // the user chose Abort
    }
  }
  if (g_ErrorHooks.clearInput != nullptr) g_ErrorHooks.clearInput();
  // error_last keeps its own copy, so the caller's text may be freed afterwards.
  MemoryManager::Free(g_ErrorLast);
  g_ErrorLast = DupText(text);
  bool silent = g_ErrorHooks.silentErrors != nullptr && g_ErrorHooks.silentErrors();
  if (!silent) g_MessageConsole->Output("ERROR!!! :: %s\n", text != nullptr ? text : "");
  g_ErrorOccurred = 1;
  // The game is asked to end, not stopped here; the pending flag also ends any modal loop at once.
  if (fatal) {
    g_FatalErrorPending = 1;
    if (g_ErrorHooks.requestGameEnd != nullptr) g_ErrorHooks.requestGameEnd();
  }
}

std::string Error_BoxText(const char* text) {
  std::string box = "\r\n";
  box.append(43, '_');
  box += "\r\n";
  if (text == nullptr) return box;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    if (c == '\t') {
      box.append(7, ' ');
    } else if (c == '\n' || c == '\r') {
      // Two '\n' in a row also count as one end, so "\n\n\n" becomes two line ends.
      box += "\r\n";
      // A second line-end character right after belongs to the same end.
      if (p[1] == '\n' || p[1] == '\r') ++p;
    } else {
      box += c;
    }
  }
  return box;
}

bool Error_ShowDialog(const char* text, bool ignorable) {
  BeforeDialog();
  std::string box = Error_BoxText(text);
  if (g_ErrorHooks.showErrorForm != nullptr) return g_ErrorHooks.showErrorForm(box.c_str(), ignorable);
  return !ignorable;
}

void Error_ExitProcess(int status) {
  // A set hook replaces exit entirely, and control returns to the caller.
  if (g_ErrorHooks.exitProcess != nullptr) {
    g_ErrorHooks.exitProcess(status);
    return;
  }
  std::exit(status);
}

void Error_Reset() {
  // Clears both texts, the latch and both flags; the event globals and display options keep their
  // values.
  MemoryManager::Free(g_LastError);
  g_LastError = nullptr;
  g_ErrorLatch = 0;
  MemoryManager::Free(g_ErrorLast);
  g_ErrorLast = nullptr;
  g_ErrorOccurred = 0;
  g_FatalErrorPending = 0;
}
