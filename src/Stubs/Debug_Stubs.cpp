// Stand-ins for the debugger link until it is built.
#include "Debug/Debug_Services.h"

void Debug_InitRemoteInterface() {}  // stand-in until the debugger link is built
void Debug_Poll() {}                 // stand-in until the debugger link is built
