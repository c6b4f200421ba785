// The run options: set at start-up by the command line (and the game's
// header, for Steam), read by every layer.
#pragma once

#include <cstdint>

// ParseCommandLine (Brickloom/Brickloom.h) clears the ones marked "cleared";
// the others keep their start value or what an earlier parse or the options
// file made of them.  "-noerrors" clears g_ShowErrors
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
// "-steam" or bit 12 of the header option flags: the Steam services start.
extern bool g_SteamEnabled;
// options.ini's "DisplayName" (owned; read by the window).
extern char* g_OptionsDisplayName;
