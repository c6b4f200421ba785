// The console: where the whole system writes its trace and diagnostic lines.
// TConsole prints to standard output exactly what it is given (no prefix, no
// newline); TErrStreamConsole gathers everything written to it into one
// growing text, which the error reporter uses to compose a report.
#pragma once

#include <cstdarg>
#include <string>

class tagIConsole {
 public:
  virtual ~tagIConsole() = default;
  virtual int Query() { return 1; }
  virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

class TConsole : public tagIConsole {
 public:
  void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

class TErrStreamConsole : public tagIConsole {
 public:
  TErrStreamConsole();
  ~TErrStreamConsole() override;
  TErrStreamConsole(const TErrStreamConsole&) = delete;
  TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

  void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

  const char* Text() const { return text; }
  int Capacity() const { return capacity; }

  int capacity;
  char* text;
};

extern TConsole g_Console;
extern tagIConsole* const g_DebugConsole;
extern tagIConsole* const g_MessageConsole;

// Test seam: while a capture string is set, everything the process console
// prints is appended to it instead of going to standard output.
void Console_SetCapture(std::string* capture);
