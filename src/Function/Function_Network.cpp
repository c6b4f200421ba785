// The network built-ins: sockets and servers in the 64 network slots, and
// the sends.  What is received arrives later as other event 68, performed
// here for the network layer with its map in async_load.
//
// Every handler sets its default result, checks the argument count and
// kinds ("Illegal argument count", "Illegal argument type"), and answers its
// default without a word for an id that names no slot in use.  Numbers are
// truncated toward zero.
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Networking/Network_Server.h"
#include "Networking/Networking_Services.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Run/Run_Async.h"
#include "Run/Run_Step.h"
#include "Support/Support_Buffer.h"

namespace {

// Argument kinds: 'r' real, 's' text.
bool CheckArgs(int argc, const CValue* args, const char* kinds) {
  int expected = 0;
  while (kinds[expected] != '\0') ++expected;
  if (argc != expected) {
    Error_ReportRunTime("Illegal argument count", false);
    return false;
  }
  for (int i = 0; i < expected; ++i) {
    const int32_t kind = kinds[i] == 's' ? VALUE_STRING : VALUE_REAL;
    if (args[i].kind != kind) {
      Error_ReportRunTime("Illegal argument type", false);
      return false;
    }
  }
  return true;
}

int32_t Int(const CValue& v) { return Num::TruncToInt32(v.val); }

// The slot an id names, or null when it is outside 0..63 or free.
NetworkSlot* SlotArg(const CValue& v) {
  const int32_t id = Int(v);
  if (id < 0 || id >= kNetworkSlotCount || !g_NetworkSlots[id].inUse) return nullptr;
  return &g_NetworkSlots[id];
}

// The socket of a slot, or of its server (its listen socket).
CSocket* AnySocketOf(NetworkSlot* slot) {
  if (slot == nullptr) return nullptr;
  if (slot->socket != nullptr) return slot->socket;
  return slot->server != nullptr ? slot->server->listenSocket : nullptr;
}

// The data of a send: never past the end of the buffer.
int32_t SendSize(const IBuffer* buffer, const CValue& size) {
  const int32_t n = Int(size);
  if (n < 0) return 0;
  return n < buffer->size ? n : buffer->size;
}

const char* const kBluetooth = "Error: Bluetooth not yet implemented";

// Other event 68 for every instance whose object has it, with the event map
// in async_load (which then goes back to what it was: a network event can
// run inside another asynchronous event, through a connect's wait).
void DispatchNetworkEvent(int32_t map) {
  const int32_t outer = g_AsyncLoad;
  g_AsyncLoad = map;
  Run_AsyncEvent(68);
  g_AsyncLoad = outer;
}

void F_NetworkCreateSocket(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (!CheckArgs(argc, args, "r")) return;
  const int32_t type = Int(args[0]);
  if (type == eNetworkSocket_Bluetooth) Error_ReportRunTime(kBluetooth, false);
  const int32_t slot = Network_AllocSlot();
  if (slot < 0) return;
  CSocket* socket = new CSocket(type);
  socket->slotId = slot;
  if (type == eNetworkSocket_UDP) socket->OpenDatagram();
  g_NetworkSlots[slot].socket = socket;
  result.SetReal(slot);
}

void F_NetworkCreateServer(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (!CheckArgs(argc, args, "rrr")) return;
  if (Int(args[2]) > 1023) {
    Error_ReportRunTime("Illegal number of clients for server", false);
    return;
  }
  const int32_t type = Int(args[0]);
  if (type == eNetworkSocket_Bluetooth) Error_ReportRunTime(kBluetooth, false);
  const int32_t slot = Network_AllocSlot();
  if (slot < 0) return;
  auto* server = new CNetworkServer();
  g_NetworkSlots[slot].server = server;
  if (server->Start(type, Int(args[1]), false) != 0) {
    Network_FreeSlot(slot);
    return;
  }
  server->SetSlot(slot);
  result.SetReal(slot);
}

// The socket a connect may use, or null: an id that names no socket
// answers -1 and touches nothing.  A server's accepted client that connects
// anew leaves its server.
CSocket* ConnectTarget(const CValue& id) {
  NetworkSlot* slot = SlotArg(id);
  if (slot == nullptr || slot->socket == nullptr) return nullptr;
  CSocket* socket = slot->socket;
  if (socket->server != nullptr) socket->server->Forget(socket);
  return socket;
}

void F_NetworkConnect(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!CheckArgs(argc, args, "rsr")) return;
  CSocket* socket = ConnectTarget(args[0]);
  result.SetReal(socket != nullptr ? socket->ConnectWithHandshake(args[1].Text(), Int(args[2])) : -1);
}

void F_NetworkConnectRaw(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!CheckArgs(argc, args, "rsr")) return;
  CSocket* socket = ConnectTarget(args[0]);
  result.SetReal(socket != nullptr ? socket->Connect(args[1].Text(), Int(args[2])) : -1);
}

void F_NetworkSendPacket(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (!CheckArgs(argc, args, "rrr")) return;
  NetworkSlot* slot = SlotArg(args[0]);
  IBuffer* buffer = Buffer_Get(Int(args[1]));
  if (slot == nullptr || slot->socket == nullptr || buffer == nullptr) return;
  result.SetReal(slot->socket->SendPacket(buffer->data, SendSize(buffer, args[2])));
}

void F_NetworkSendRaw(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (!CheckArgs(argc, args, "rrr")) return;
  NetworkSlot* slot = SlotArg(args[0]);
  IBuffer* buffer = Buffer_Get(Int(args[1]));
  if (slot == nullptr || slot->socket == nullptr || buffer == nullptr) return;
  result.SetReal(slot->socket->Send(buffer->data, SendSize(buffer, args[2])));
}

void F_NetworkSendBroadcast(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!CheckArgs(argc, args, "rrrr")) return;
  IBuffer* buffer = Buffer_Get(Int(args[2]));
  if (buffer == nullptr) {
    Error_ReportRunTime("Illegal Buffer ID", false);
    return;
  }
  CSocket* socket = AnySocketOf(SlotArg(args[0]));
  if (socket == nullptr) return;
  result.SetReal(socket->SendBroadcast(Int(args[1]), buffer->data, SendSize(buffer, args[3])));
}

void F_NetworkSendUdp(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (!CheckArgs(argc, args, "rsrrr")) return;
  NetworkSlot* slot = SlotArg(args[0]);
  IBuffer* buffer = Buffer_Get(Int(args[3]));
  if (slot == nullptr || slot->socket == nullptr || buffer == nullptr) return;
  result.SetReal(
      slot->socket->SendPacketTo(args[1].Text(), Int(args[2]), buffer->data, SendSize(buffer, args[4])));
}

void F_NetworkResolve(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString("");
  if (!CheckArgs(argc, args, "s")) return;
  char* text = Network_ResolveToText(args[0].Text());
  if (text == nullptr) return;
  result.SetString(text);
  MemoryManager::Free(text);
}

void F_NetworkReceivePacket(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!CheckArgs(argc, args, "rrr")) return;
  // Received data only arrives through network events.
  if (Buffer_Get(Int(args[1])) == nullptr) Error_ReportRunTime("Illegal Buffer ID", false);
}

void F_NetworkDestroy(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (!CheckArgs(argc, args, "r")) return;
  if (SlotArg(args[0]) == nullptr) return;
  // From inside one of its own events the socket or server is closed now
  // and freed when the event is over.
  Network_FreeSlot(Int(args[0]));
}

void F_NetworkSetTimeout(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!CheckArgs(argc, args, "rrr")) return;
  CSocket* socket = AnySocketOf(SlotArg(args[0]));
  if (socket == nullptr) return;
  result.SetReal(socket->SetTimeouts(Int(args[1]), Int(args[2])));
}

}  // namespace

void InitNetworkingFunctions() {
  Network_Shutdown();
  g_NetworkDispatchEvent = DispatchNetworkEvent;
  Code_Function_Add("network_create_socket", F_NetworkCreateSocket, 1);
  Code_Function_Add("network_create_server", F_NetworkCreateServer, 3);
  Code_Function_Add("network_connect", F_NetworkConnect, 3);
  Code_Function_Add("network_connect_raw", F_NetworkConnectRaw, 3);
  Code_Function_Add("network_send_packet", F_NetworkSendPacket, 3);
  Code_Function_Add("network_send_raw", F_NetworkSendRaw, 3);
  Code_Function_Add("network_send_broadcast", F_NetworkSendBroadcast, 4);
  Code_Function_Add("network_send_udp", F_NetworkSendUdp, 5);
  Code_Function_Add("network_resolve", F_NetworkResolve, 1);
  Code_Function_Add("network_receive_packet", F_NetworkReceivePacket, 3);
  Code_Function_Add("network_destroy", F_NetworkDestroy, 1);
  Code_Function_Add("network_set_timeout", F_NetworkSetTimeout, 3);
}
