// Platform operations behind built-ins of the File and DPlay groups: the
// handlers are written once, the work that depends on the platform is done
// here (Linux implementations in Function/Linux/).
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"

struct FileFindState;

// Expands the save-area pattern and then the bundle pattern (the C library's
// glob) and adds the name part of every match to the search.
void FileFind_Glob(FileFindState* find, const char* savePattern, const char* bundlePattern);
// Attributes of a file: none on this platform (0).
int32_t Platform_FileAttributes(const char* path);
// The command line is not open to games: no parameters, no texts.
int32_t Platform_ParameterCount();
void Platform_ParameterString(char** text, int32_t index);

// The multiplayer back-end.  There is no transport on this platform: every
// connection, session and message operation fails or finds nothing.
bool DPlay_InitIPX();
bool DPlay_InitTCPIP(const char* address);
bool DPlay_InitModem(const char* init, const char* phone);
bool DPlay_InitSerial(int32_t port, int32_t baudRate, int32_t stopBits, int32_t parity, int32_t flowControl);
void DPlay_End();
void DPlay_SetSessionMode(bool move);
bool DPlay_CreateSession(const char* sessionName, int32_t playerCount, const char* playerName);
int32_t DPlay_FindSessions();
const char* DPlay_GetSessionName(int32_t index);
bool DPlay_JoinSession(int32_t index, const char* playerName);
void DPlay_EndSession();
int32_t DPlay_FindPlayers();
const char* DPlay_GetPlayerName(int32_t index);
int32_t DPlay_GetPlayerId(int32_t index);
bool DPlay_WriteData(int32_t index, const CValue& value);
void DPlay_ReadData(int32_t index, CValue* value);
void DPlay_SetDataMode(bool guaranteed);
bool DPlay_SendToId(int32_t player, int32_t messageId, const CValue& value);
bool DPlay_SendToName(const char* player, int32_t messageId, const CValue& value);
bool DPlay_SendGuaranteedToId(int32_t player, int32_t messageId, const CValue& value);
bool DPlay_SendGuaranteedToName(const char* player, int32_t messageId, const CValue& value);
bool DPlay_ReceiveFromId(int32_t player);
bool DPlay_ReceiveFromName(const char* player);
int32_t DPlay_GetMessageId();
void DPlay_GetMessageValue(CValue* value);
int32_t DPlay_GetMessagePlayer();
const char* DPlay_GetMessageName();
int32_t DPlay_GetMessageCount(int32_t player);
void DPlay_ClearMessages(int32_t player);
void DPlay_GetIPAddress(char** text);
// The connection and session states, which nothing sets on this platform.
int32_t DPlay_ConnectStatus();
int32_t DPlay_SessionStatus();
