// Starting other programs: the URL opener and the OS-release query of the
// platform services.  No shell is ever involved: a program is started by its
// path (or its name looked up on PATH) with an argument list, so no text a
// game hands over can change what runs.  The child keeps only the standard
// descriptors of this process.
//
// The programs started are a seam: tests point them at fakes that record
// their arguments or print a fixed release line.
#pragma once

#include <cstddef>
#include <string>

struct ProcessPrograms {
  const char* urlOpener;  // absolute path, started without waiting: "/usr/bin/xdg-open"
  const char* osRelease;  // looked up on PATH, its output read: "lsb_release"
};
extern ProcessPrograms g_ProcessPrograms;
// The programs of this platform (tests put them back with this).
extern const ProcessPrograms kDefaultProcessPrograms;

// Starts the program at path with argv (null-terminated, argv[0] first) and
// returns at once; false when it could not be started.  The child is not
// waited for: Process_ReapChildren collects it once it has ended.
bool Process_StartDetached(const char* path, const char* const argv[]);
// Collects, without waiting, every child of Process_StartDetached that has
// ended, so that none stays behind as a zombie.
void Process_ReapChildren();
// Children started and not collected yet.
int Process_PendingChildren();

// Runs the program found on PATH with argv, reads its standard output (at
// most maxBytes are kept; the rest is read and dropped) and waits for it to
// end.  Its standard error goes nowhere.  False when it could not be started.
bool Process_ReadOutput(const char* program, const char* const argv[], std::string* output, size_t maxBytes);
