// The debugger server, its per-frame poll and the commands: pause, run,
// steps, breakpoints, status and watches.
#include "Debug/Debug_Link.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_Stack.h"
#include "Debug/Debug_Services.h"
#include "Networking/Network_Server.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Global.h"
#include "Support/Support_Buffer.h"

CNetworkServer* g_DebugServer = nullptr;
CInstance* g_DebugWatchInstance = nullptr;

namespace {

uint32_t WordAt(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The connection's reply buffer, rewound: each command's reply is sent on
// its own, so two commands of one batch never repeat the first reply.
IBuffer* RewoundReply(CSocket* socket) {
  if (socket->replyBuffer == nullptr) socket->replyBuffer = new Buffer_Standard(131072, eBuffer_Grow, 1);
  socket->replyBuffer->position = 0;
  socket->replyBuffer->alignPhase = 0;
  return socket->replyBuffer;
}

void SendReply(CSocket* socket, IBuffer* reply) { socket->Send(reply->data, reply->position); }

void Disconnected() {
  VM_ResetBreakpoints();
  Debug_SetPaused(false);
}

// Reads a watch's text: a 32-bit length and that many bytes, all of them
// inside the command.  False when they are not.
bool Debug_ReadString(const uint8_t* bytes, int32_t length, int32_t* at, std::string* out) {
  if (length - *at < 4) return false;
  const uint32_t size = WordAt(bytes + *at);
  *at += 4;
  if (size > static_cast<uint32_t>(length - *at)) return false;
  out->assign(reinterpret_cast<const char*>(bytes + *at), size);
  *at += static_cast<int32_t>(size);
  return true;
}

// Compiles the text as an expression and runs it on the watch instance.
// The error box stays shut and the console quiet meanwhile, and the game's
// error_occurred is left as it was.  False when it does not compile or its
// run reports an error.
bool EvaluateWatch(const std::string& text, CValue* value) {
  if (g_DebugWatchInstance == nullptr) g_DebugWatchInstance = new CInstance(0.0f, 0.0f, 0, 0, false);
  const uint8_t silent = g_VMSilentErrors;
  const uint8_t show = g_ShowErrors;
  const uint8_t occurred = g_ErrorOccurred;
  g_VMSilentErrors = 1;
  g_ShowErrors = 0;
  g_ErrorOccurred = 0;
  CCode code(text.c_str(), true);
  bool ok = code.Compile("execute_debug_script");
  if (ok) ok = Code_Evaluate(g_DebugWatchInstance, g_DebugWatchInstance, &code, value) && !g_ErrorLatch &&
               !g_ErrorOccurred;
  Error_ClearLatch();
  g_ErrorOccurred = occurred;
  g_ShowErrors = show;
  g_VMSilentErrors = silent;
  return ok;
}

}  // namespace

void Debug_InitRemoteInterface() {}

namespace {

// The run loop polls the link at the end of each frame.
struct FramePollInstaller {
  FramePollInstaller() { g_FrameDebugPoll = Debug_Poll; }
} s_FramePollInstaller;

}  // namespace

void Debug_Poll() {
  if (g_DebugServer == nullptr) return;
  // Commands add and remove breakpoints while the code holds its own words.
  VM_DisarmBreakpoints();
  g_DebugServer->Poll();
  VM_ArmBreakpoints();
}

bool Debug_StartServer(int port) {
  if (g_DebugServer != nullptr) return false;
  g_NetworkDebugHooks.command = Debug_ProcessCommand;
  g_NetworkDebugHooks.disconnected = Disconnected;
  auto* server = new CNetworkServer();
  if (server->Start(0, port, true, htonl(INADDR_LOOPBACK)) != 0) {
    delete server;
    return false;
  }
  g_DebugServer = server;
  return true;
}

void Debug_StopServer() {
  if (g_DebugServer != nullptr) Network_DeleteServer(g_DebugServer);
  g_DebugServer = nullptr;
  // The code gets its own words back before the breakpoints are forgotten.
  VM_DisarmBreakpoints();
  VM_ResetBreakpoints();
  Debug_SetPaused(false);
  delete g_DebugWatchInstance;
  g_DebugWatchInstance = nullptr;
}

void Debug_SetPaused(bool paused) {
  g_DebugPaused = paused ? 1 : 0;
  g_VMStepLine = 0;
  g_VMStepSourceText = nullptr;
  g_VMStepLineNumber = -1;
}

void Debug_Step(bool over) {
  if (!over) {
    g_VMBreakPending = 1;
    return;
  }
  // The code and line being stepped from; none and -1 when no code runs.
  VMFrame* frame = g_VMCurrentFrame;
  g_VMStepSourceText = frame != nullptr ? VM_CodeSourceText(frame, frame->script) : nullptr;
  g_VMStepLineNumber =
      frame != nullptr
          ? VM_GetSourceLine(VM_FindDebugInfo(VM_CodeDebugLines(frame, frame->script), frame->pc), g_VMStepSourceText)
          : -1;
  g_VMStepLine = 1;
  g_DebugPaused = 0;
}

bool Debug_IsInstructionAddress(uint32_t address) {
  int32_t offset = 0;
  const VMBuffer* code = VM_ResolveCodeAddress(address, &offset);
  if (code == nullptr || code->data == nullptr || offset < 0 || (offset & 3) != 0 || offset >= code->size) return false;
  // Walk the instructions from the start: the address must be where one
  // begins, not one of their operand words.
  int32_t at = 0;
  while (at < offset) {
    const uint32_t word = code->data[at / 4];
    at += 4;
    if ((word & 0x40000000u) != 0) at += VM_OperandSize(static_cast<int>(VM_Type1(word)));
  }
  return at == offset;
}

void Debug_SetBreakpoint(uint32_t address, bool set) {
  if (!set) {
    VM_RemoveBreakpoint(address);
    return;
  }
  if (Debug_IsInstructionAddress(address)) VM_AddBreakpoint(address);
}

void Debug_SendStatus(CSocket* socket) {
  IBuffer* reply = RewoundReply(socket);
  Debug_WriteWord(reply, kNetworkDebugWord);
  Debug_WriteWord(reply, kNetworkDebugHeaderSize);
  Debug_WriteWord(reply, g_DebugPaused ? 1 : 0);
  if (g_DebugPaused) VM_WriteDebugState(reply);
  SendReply(socket, reply);
}

void Debug_SendGameInfo(CSocket* socket) {
  IBuffer* reply = RewoundReply(socket);
  Debug_WriteWord(reply, kNetworkDebugWord);
  Debug_WriteWord(reply, kNetworkDebugHeaderSize);
  Debug_WriteWord(reply, eDebugCommand_GameInfo);
  Debug_WriteWord(reply, 'V' << 24 | 'E' << 16 | 'R' << 8 | '_');
  Debug_WriteWord(reply, 1);
  Debug_WriteCodeSection(reply);
  Debug_WriteObjectSection(reply);
  Debug_WriteScriptSection(reply);
  Debug_WriteNameSection(reply);
  SendReply(socket, reply);
}

void Debug_EvaluateWatches(CSocket* socket, const uint8_t* bytes, int32_t length) {
  // Five words (the debugger word, 44, 9, the total length, the count),
  // then each watch: its id and its text.
  if (length < 20) return;
  const uint32_t count = WordAt(bytes + 16);
  IBuffer* reply = RewoundReply(socket);
  Debug_WriteWord(reply, kNetworkDebugWord);
  Debug_WriteWord(reply, kNetworkDebugHeaderSize);
  Debug_WriteWord(reply, eDebugCommand_Watches);
  Debug_WriteWord(reply, 0);  // the total length, written in place below
  Debug_WriteWord(reply, 0);  // the count of watches answered, likewise
  int32_t at = 20;
  uint32_t answered = 0;
  std::string text;
  // A watch list cut short by the command's end answers the watches before.
  while (answered < count && length - at >= 4) {
    const uint32_t id = WordAt(bytes + at);
    at += 4;
    if (!Debug_ReadString(bytes, length, &at, &text)) break;
    CValue value;
    const bool ok = EvaluateWatch(text, &value);
    Debug_WriteWord(reply, id);
    if (ok && value.kind != VALUE_STRING) {
      reply->Write(eBuffer_U8, CValue(0.0));
      reply->Write(eBuffer_F64, CValue(value.val));
    } else {
      reply->Write(eBuffer_U8, CValue(1.0));
      const char* shown = ok ? value.Text() : "Unable to evaluate";
      CopyMemoryToBuffer(reply, reinterpret_cast<const uint8_t*>(shown), static_cast<int32_t>(std::strlen(shown) + 1),
                         0, -1, reply->position, true, false, false);
      reply->position += static_cast<int32_t>(std::strlen(shown) + 1);
    }
    ++answered;
  }
  reply->Poke(12, eBuffer_U32, CValue(static_cast<double>(reply->position)));
  reply->Poke(16, eBuffer_U32, CValue(static_cast<double>(answered)));
  SendReply(socket, reply);
}

void Debug_ProcessCommand(CSocket* socket, const uint8_t* bytes, int32_t length) {
  if (length < 12) return;
  switch (WordAt(bytes + 8)) {
    case eDebugCommand_Status: Debug_SendStatus(socket); break;
    case eDebugCommand_GameInfo: Debug_SendGameInfo(socket); break;
    case eDebugCommand_Pause: Debug_SetPaused(true); break;
    case eDebugCommand_Run: Debug_SetPaused(false); break;
    case eDebugCommand_Step: Debug_Step(false); break;
    case eDebugCommand_StepOver: Debug_Step(true); break;
    case eDebugCommand_Breakpoint:
      if (length >= 17) Debug_SetBreakpoint(WordAt(bytes + 12), bytes[16] != 0);
      break;
    case eDebugCommand_Watches: Debug_EvaluateWatches(socket, bytes, length); break;
    default: break;  // unknown commands are skipped
  }
}
