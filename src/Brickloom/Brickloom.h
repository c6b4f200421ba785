// The program's entry: the banner, the joined command line and its options,
// the change into the program's folder, and the small helpers that other
// areas take from here (the error form).
#pragma once

#include <cstdint>
#include <string>

#include "Support/Support_RunOptions.h"

// The joined command line: every argument followed by one blank, then
// "-game game.unx".  Both texts grow as needed, so no argument is ever cut.
extern std::string g_CommandLine;
// The token most recently read by CommandLine_NextToken.
extern std::string g_CommandLineToken;

// Run options set by the command line: Support/Support_RunOptions.h.

// Sets the options from a command-line text; a null text only resets them.
void ParseCommandLine(const char* text);

// Copies the next token at or after position into g_CommandLineToken and
// returns the index of the byte that ended it.  Separators are the bytes
// that are 32 or less taken as signed 8-bit numbers (which includes every
// byte from 128 up); a double quote toggles quoting and is not copied.
int32_t CommandLine_NextToken(int32_t position, const char* text);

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
