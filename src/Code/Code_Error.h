// Compile errors and run-time error reports.
//
// Compile and tree-interpreter errors are recorded as one text naming the
// line and column (Error_ReportCodeError, which CCode::ReportError forwards
// to); only the first error after the latch was cleared is kept.  Run-time
// errors of built-ins and of the virtual machine go to Error_ReportRunTime,
// which composes the report (event, object or timeline, code position, call
// stack), shows it, writes it to the message console with the variables,
// and ends the game when the error is fatal.
//
// The reporter reads the running code, instances, objects and timelines
// through the hooks in g_ErrorHooks, which those subsystems fill in when they
// start; every hook may be null.
#pragma once

#include <cstdint>
#include <string>

class tagIConsole;

// --- Compile errors ---------------------------------------------------------

// The text of the last recorded compile or interpreter error (owned, or null).
extern char* g_LastError;
// Set by the first recorded error; while set, later ones are dropped.
extern uint8_t g_ErrorLatch;

// Clears the latch: each compile phase and each execution start with it.
inline void Error_ClearLatch() { g_ErrorLatch = 0; }

// Records an error of a piece of code at a character position of its text:
// for program code (kind 1) "Error in code at line %d:\n   %s\n\nat position
// %d: %s", for expressions "Error in expression: %s\n position %d: %s".
// Does nothing while the latch is set.
void Error_ReportCodeError(const char* codeText, int32_t codeKind, int32_t position, const char* message);

// Reports the last recorded error wrapped in a caller's text, such as
// "COMPILATION ERROR in string to be executed\n%s" (one %s: the error).
void Error_ReportLastError(const char* wrapperFormat, bool fatal);

// --- Run-time errors --------------------------------------------------------

// The running event, read by the report header.  Event code sets these; a
// timeline moment has type 100000, its step as number and the timeline as
// object.  g_EventAction is the 0-based code piece within the event.
extern int32_t g_EventType;
extern int32_t g_EventNumber;
extern int32_t g_EventObject;
extern int32_t g_EventAction;

constexpr int32_t EVENT_TYPE_TIMELINE = 100000;

// Display options: 1 unless "-noerrors" was given; every error fatal.
extern uint8_t g_ShowErrors;
extern uint8_t g_AllErrorsFatal;

// The built-in variables error_last and error_occurred, and whether a fatal
// error has been shown (after which nothing more is shown).
extern char* g_ErrorLast;
extern uint8_t g_ErrorOccurred;
extern uint8_t g_FatalErrorPending;

// Where a piece of running code stands: its name, the line of its current
// position and the text of that line.
struct ErrorCodePosition {
  std::string name;
  int32_t line = 0;
  std::string lineText;
};

enum ErrorVariableList : int32_t {
  ERROR_VARS_LOCAL = 0,
  ERROR_VARS_SELF = 1,
  ERROR_VARS_GLOBAL = 2,
};

struct ErrorHooks {
  // The error box: shows the box text with "Abort" and, when ignorable,
  // "Ignore"; answers true when the run must stop.  Unset: no box is shown,
  // an ignorable error goes on and any other stops.
  bool (*showErrorForm)(const char* boxText, bool ignorable) = nullptr;
  // Called before every report and dialog.
  void (*beforeDialog)() = nullptr;
  // Refreshes the debug form when one exists.
  void (*debugFormUpdate)() = nullptr;
  // Clears the keyboard and mouse state.
  void (*clearInput)() = nullptr;
  // Asks the run loop to end the game after the current step.
  void (*requestGameEnd)() = nullptr;
  // Ends the process at once (the virtual machine's fatal errors).  Unset:
  // the C library's exit.
  void (*exitProcess)(int status) = nullptr;
  // The debugger link is evaluating: nothing goes to the console.
  bool (*silentErrors)() = nullptr;

  // Names for the header.
  const char* (*eventName)(int32_t type, int32_t number) = nullptr;
  const char* (*objectName)(int32_t index) = nullptr;
  const char* (*timelineName)(int32_t index) = nullptr;

  // The innermost running virtual-machine frame: false when none runs.
  bool (*currentFrame)(ErrorCodePosition* out) = nullptr;
  // Script calls active in that frame.
  int32_t (*callDepth)() = nullptr;
  // The call record `index` places out from the innermost (0): the calling
  // code's name and its saved position; false for a record without code.
  bool (*callRecord)(int32_t index, ErrorCodePosition* out) = nullptr;

  // Whether a variable list holds variables, and its dump.
  bool (*hasVariables)(ErrorVariableList which) = nullptr;
  void (*dumpVariables)(ErrorVariableList which, tagIConsole* console) = nullptr;
};

extern ErrorHooks g_ErrorHooks;

// The timeline table's own names, which the header of a timeline's error uses
// when no seam above stands in; installed by the timelines when their code
// starts.
extern const char* (*g_ErrorTimeLineNames)(int32_t index);

// Composes and shows a run-time error report (a null message counts as "").
void Error_ReportRunTime(const char* message, bool fatal);
// Same with a printf-style message.
void Error_ReportRunTimeF(bool fatal, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The error display: the box (unless errors are not shown), error_last,
// "ERROR!!! :: %s\n" on the message console, error_occurred, and for a fatal
// error the end of the game.
void Error_Show(const char* text, bool fatal);

// Shows a text in the error box; true when the run must stop.
bool Error_ShowDialog(const char* text, bool ignorable);
// The text the error box shows for a report text.
std::string Error_BoxText(const char* text);

// Ends the process through the exit hook.
void Error_ExitProcess(int status);

// Clears the state of this module (tests, restart): texts, latch, flags.
void Error_Reset();
