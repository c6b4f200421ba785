// The program's entry: the banner, the joined command line and its options,
// the change into the program's folder, and the small helpers that other
// areas take from here (number text, the modal message box, the error form).
#pragma once

#include <cstdint>
#include <string>

// The joined command line: every argument followed by one blank, then
// "-game game.unx".  Both texts grow as needed, so no argument is ever cut.
extern std::string g_CommandLine;
// The token most recently read by CommandLine_NextToken.
extern std::string g_CommandLineToken;

// Run options set by the command line.  ParseCommandLine clears the ones
// marked "cleared"; the others keep their start value or what an earlier
// parse or the options file made of them.  "-noerrors" clears g_ShowErrors
// of the error reporter (Code/Code_Error.h); ParseCommandLine sets g_UseVM of
// the compile driver (Code/Code_Code.h) to 1 and "-oldexec" clears it.
extern bool g_DebugMode;           // cleared; "-debug"
extern int32_t g_DebugOverlayFlags;  // cleared; "-debug" sets 2
extern bool g_TraceEnabled;        // "-trace"; read by the virtual machine
extern bool g_InAWindow;           // cleared; "-inawindow"
extern char* g_GameFileName;       // owned; the first "-game" name wins
extern bool g_RecordInput;         // cleared; "-record" name
extern bool g_PlaybackInput;       // cleared; "-playback" name
// Owned; "-record" and "-playback" share it, the later one wins.
extern char* g_InputRecordFileName;

// Sets the options from a command-line text; a null text only resets them.
void ParseCommandLine(const char* text);

// Copies the next token at or after position into g_CommandLineToken and
// returns the index of the byte that ended it.  Separators are the bytes
// that are 32 or less taken as signed 8-bit numbers (which includes every
// byte from 128 up); a double quote toggles quoting and is not copied.
int32_t CommandLine_NextToken(int32_t position, const char* text);

// Writes value in radix 2..36 (digits "0-9a-z", "-" for a negative value)
// into buffer and returns it; another radix gives the empty text.  34 bytes
// always suffice.
char* IntToString(int32_t value, char* buffer, int32_t radix);

// A modal message box with the dialog caption; returns when it is closed.
void ShowErrorDialog(const char* text);

// The error box of the run-time error reporter.  The reporter sets text
// (not owned) and ignorable before each Show.
class ErrorForm {
 public:
  // Shows the text with "Abort" and, when ignorable, "Ignore".  True when the
  // form is not ignorable or the user chose "Abort": a request to stop.
  bool Show();

  const char* text = nullptr;
  bool ignorable = false;
};

// Keeps the value of the button that closed the error box.
void ErrorForm_OnButton(int button);

// The one error form, made at start-up.
extern ErrorForm* g_ErrorForm;

// The entry before start-up: the banner, the joined command line and its
// console line, the change into the program's folder, the memory report and
// the parsed options.
void Brickloom_Enter(int argc, char** argv);

// The whole program: what main runs.  Returns the exit status: 0 after a
// normal end, 1 when the start failed.
int Brickloom_Main(int argc, char** argv);
