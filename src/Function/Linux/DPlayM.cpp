// The multiplayer back-end of this platform: there is no transport, so the
// games that use the mplay_* built-ins see a connection that never comes up.
#include "Function/Function_Platform.h"

namespace {

bool g_SessionMode = false;  // stored for the game, read by nothing
// Kept like the session mode; since every send below fails, no path here depends on it.
bool g_DataGuaranteed = false;

}  // namespace

// Every way of starting a connection fails, so sessions and players are never found and every
// count answers 0.
bool DPlay_InitIPX() { return false; }
bool DPlay_InitTCPIP(const char*) { return false; }
bool DPlay_InitModem(const char*, const char*) { return false; }
bool DPlay_InitSerial(int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
void DPlay_End() {}
void DPlay_SetSessionMode(bool move) { g_SessionMode = move; }
bool DPlay_CreateSession(const char*, int32_t, const char*) { return false; }
int32_t DPlay_FindSessions() { return 0; }
// Any index answers null rather than empty text, so callers of the name getters must handle null.
const char* DPlay_GetSessionName(int32_t) { return nullptr; }
bool DPlay_JoinSession(int32_t, const char*) { return false; }
void DPlay_EndSession() {}
int32_t DPlay_FindPlayers() { return 0; }
const char* DPlay_GetPlayerName(int32_t) { return nullptr; }
int32_t DPlay_GetPlayerId(int32_t) { return 0; }
bool DPlay_WriteData(int32_t, const CValue&) { return false; }
void DPlay_ReadData(int32_t, CValue*) {}
void DPlay_SetDataMode(bool guaranteed) { g_DataGuaranteed = guaranteed; }
bool DPlay_SendToId(int32_t, int32_t, const CValue&) { return false; }
bool DPlay_SendToName(const char*, int32_t, const CValue&) { return false; }
bool DPlay_SendGuaranteedToId(int32_t, int32_t, const CValue&) { return false; }
bool DPlay_SendGuaranteedToName(const char*, int32_t, const CValue&) { return false; }
bool DPlay_ReceiveFromId(int32_t) { return false; }
bool DPlay_ReceiveFromName(const char*) { return false; }
int32_t DPlay_GetMessageId() { return 0; }
void DPlay_GetMessageValue(CValue*) {}
int32_t DPlay_GetMessagePlayer() { return 0; }
// The only non-null text this back-end hands out.
const char* DPlay_GetMessageName() { return "Unknown"; }
int32_t DPlay_GetMessageCount(int32_t) { return 0; }
void DPlay_ClearMessages(int32_t) {}
// Writes nothing, so the caller's pointer keeps whatever it held before.
void DPlay_GetIPAddress(char**) {}
int32_t DPlay_ConnectStatus() { return 0; }
int32_t DPlay_SessionStatus() { return 0; }
