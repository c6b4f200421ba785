/*
 * Start values of the run options: every flag off and every name pointer null until start-up sets
 * them.
 */
#include "Support/Support_RunOptions.h"

bool g_DebugMode = false;
int32_t g_DebugOverlayFlags = 0;
bool g_TraceEnabled = false;
bool g_InAWindow = false;
char* g_GameFileName = nullptr;
bool g_RecordInput = false;
bool g_PlaybackInput = false;
char* g_InputRecordFileName = nullptr;
bool g_SteamEnabled = false;
char* g_OptionsDisplayName = nullptr;
