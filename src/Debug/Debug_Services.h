// The hooks of the remote-debugger link.
#pragma once

// Start-up hook of the remote debugger.
void Debug_InitRemoteInterface();
// Per-frame poll of the debugger link; nothing while no debugger server
// exists.
void Debug_Poll();
