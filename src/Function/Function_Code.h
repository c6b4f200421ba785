// execute_string and execute_file: compile code text at run time and run it
// at once on the calling instance, with up to fifteen values handed over
// through the argument slots.  The handlers F_ExecuteString and
// F_ExecuteFile are declared in Function/Function_Services.h.
#pragma once

#include <cstdint>
#include <string>

// Counters behind the names "Execute.%d" and "ExecuteFile.%d"; each is
// raised once per name produced, whether the text then compiles or not.
extern int32_t g_ExecuteCount;
extern int32_t g_ExecuteFileCount;

// The code text execute_file builds from a file's bytes: each line (its
// line feed kept) followed by one more line feed, and a final line feed
// from the pass that meets the end.
std::string Code_ExecuteFileText(const char* data, size_t size);
