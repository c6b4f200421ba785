// The runtime side of the remote debugger: a TCP server whose connections
// send 44-byte command headers (the debugger word, 44, the command, eight
// argument words) to ask for the game's structure, pause and resume it, step,
// set breakpoints and evaluate watch expressions.
//
// The link is dormant: nothing in the program starts the server (the
// start-up hook does nothing), so the program opens no port of its own and
// Debug_Poll returns at once.  Debug_StartServer starts one, on the loopback
// address only (watch expressions run code), for whoever embeds the runtime
// and for the tests.  Debugger connections take no network slot and raise no
// network events.
#pragma once

#include <cstdint>

class CInstance;
class CNetworkServer;
class CSocket;
class IBuffer;

// Commands (the third word of a header).
enum : uint32_t {
  eDebugCommand_Status = 1,
  eDebugCommand_GameInfo = 2,
  eDebugCommand_Pause = 3,
  eDebugCommand_Run = 4,
  eDebugCommand_Step = 5,
  eDebugCommand_StepOver = 6,
  eDebugCommand_Breakpoint = 8,
  eDebugCommand_Watches = 9,
};

extern CNetworkServer* g_DebugServer;
// The instance watches run on: at (0, 0), id 0, object 0, in no list; made
// on first use.
extern CInstance* g_DebugWatchInstance;

// Starts the debugger server on 127.0.0.1 at the port (0: a free one the
// system picks); false when it is running already or cannot start.
bool Debug_StartServer(int port);
// Closes the server and its connections, clears the breakpoints and
// resumes the game.
void Debug_StopServer();

// Carries out one whole command received on a debugger connection.
void Debug_ProcessCommand(CSocket* socket, const uint8_t* bytes, int32_t length);

void Debug_SetPaused(bool paused);
// Single step (the machine breaks before its next instruction), or step over
// (runs on until the code or its line changes, and resumes the game).
void Debug_Step(bool over);
// Sets or clears a breakpoint; an address that is not the start of an
// instruction of a live piece of code is refused.
void Debug_SetBreakpoint(uint32_t address, bool set);
// Whether an address names the first word of an instruction of a live
// piece of code (not an operand word, not past its end).
bool Debug_IsInstructionAddress(uint32_t address);

// Replies: built in the connection's reply buffer and sent.  The status
// (the debugger word, 44, the paused flag, and while paused the machine's
// state); the game info (the debugger word, 44, 2 and the sections); the
// values of watches, each watch's text compiled as an expression and run on
// the watch instance with errors kept silent.
void Debug_SendStatus(CSocket* socket);
void Debug_SendGameInfo(CSocket* socket);
void Debug_EvaluateWatches(CSocket* socket, const uint8_t* bytes, int32_t length);
// The sections of the game info, appended to a buffer.
void Debug_WriteCodeSection(IBuffer* reply);
void Debug_WriteObjectSection(IBuffer* reply);
void Debug_WriteScriptSection(IBuffer* reply);
void Debug_WriteNameSection(IBuffer* reply);

// Buffer helpers of the replies: a 32-bit word; a text as its length plus
// one, its bytes and a zero; bytes as their count, the bytes and zeros up to
// a multiple of 4.
void Debug_WriteWord(IBuffer* reply, uint32_t word);
void Debug_WriteText(IBuffer* reply, const char* text);
void Debug_WriteBytes(IBuffer* reply, const void* bytes, int32_t count);
