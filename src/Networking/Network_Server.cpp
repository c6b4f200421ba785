// The network slots, the server and the per-step polls.
//
// Game code runs inside the polls (every network event), and may destroy
// the very socket or server whose bytes are being delivered, connect again
// on it, or make new ones.  So while any poll runs (g_PollDepth above 0) a
// destroyed socket or server is only closed and marked, and freed when the
// outermost poll ends; the walks check the marks after every event.
#include "Networking/Network_Server.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Networking/Network_Internal.h"
#include "Platform/Console.h"
#include "Support/Support_Buffer.h"

NetworkSlot g_NetworkSlots[kNetworkSlotCount];
NetworkDebugHooks g_NetworkDebugHooks;

namespace {

int32_t g_PollDepth = 0;
std::vector<CSocket*> g_DeadSockets;
std::vector<CNetworkServer*> g_DeadServers;

void FreeTheDead() {
  // Freeing a server never adds to the lists (its sockets go with it).
  for (CNetworkServer* server : g_DeadServers) delete server;
  g_DeadServers.clear();
  for (CSocket* socket : g_DeadSockets) delete socket;
  g_DeadSockets.clear();
}

void DottedPeer(CSocket* socket) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&socket->peerAddress.sin_addr.s_addr);
  std::snprintf(socket->addressText, sizeof socket->addressText, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

}  // namespace

NetworkPollScope::NetworkPollScope() { ++g_PollDepth; }

NetworkPollScope::~NetworkPollScope() {
  if (--g_PollDepth == 0) FreeTheDead();
}

// ---------------------------------------------------------------------------
// Slots

int32_t Network_AllocSlot() {
  for (int32_t i = 0; i < kNetworkSlotCount; ++i) {
    if (!g_NetworkSlots[i].inUse) {
      g_NetworkSlots[i] = NetworkSlot{1, nullptr, nullptr};
      return i;
    }
  }
  return -1;
}

void Network_FreeSlot(int32_t slot) {
  if (slot < 0 || slot >= kNetworkSlotCount) return;
  NetworkSlot taken = g_NetworkSlots[slot];
  g_NetworkSlots[slot] = NetworkSlot{};
  if (taken.socket != nullptr) Network_DeleteSocket(taken.socket);
  if (taken.server != nullptr) Network_DeleteServer(taken.server);
}

int32_t Network_FreeSlotOf(CSocket* socket) {
  if (socket == nullptr) return -1;
  for (int32_t i = 0; i < kNetworkSlotCount; ++i) {
    if (g_NetworkSlots[i].inUse && g_NetworkSlots[i].socket == socket) {
      Network_FreeSlot(i);
      return i;
    }
  }
  return -1;
}

void Network_DeleteSocket(CSocket* socket) {
  if (socket == nullptr || socket->destroyed) return;
  if (socket->server != nullptr) socket->server->Forget(socket);
  socket->Close();
  socket->destroyed = true;
  socket->pending.Clear();
  if (g_PollDepth > 0)
    g_DeadSockets.push_back(socket);
  else
    delete socket;
}

void Network_DeleteServer(CNetworkServer* server) {
  if (server == nullptr || server->destroyed) return;
  server->destroyed = true;
  // Accepted game clients keep their slots and handles; debugger clients
  // have no slot and go with their server.
  std::vector<CSocket*> clients(server->watched.begin(), server->watched.end());
  for (CSocket* client : clients) {
    if (client == server->listenSocket) continue;
    server->Forget(client);
    if (client->debugLink) Network_DeleteSocket(client);
  }
  server->watched.clear();
  if (server->listenSocket != nullptr) server->listenSocket->Close();
  if (g_PollDepth > 0)
    g_DeadServers.push_back(server);
  else
    delete server;
}

// ---------------------------------------------------------------------------
// The server

CNetworkServer::CNetworkServer() { Network_StartPlatform(); }

CNetworkServer::~CNetworkServer() {
  for (CSocket* client : watched)
    if (client != listenSocket) client->server = nullptr;
  delete listenSocket;
}

int CNetworkServer::Start(int32_t type_, int port, bool debugLink, in_addr_t bindAddress) {
  if (type_ != eNetworkSocket_TCP && type_ != eNetworkSocket_UDP) return -1;
  type = type_;
  auto fail = [this](int result) {
    delete listenSocket;
    listenSocket = nullptr;
    return result < 0 ? result : -1;
  };
  listenSocket = new CSocket(type);
  listenSocket->Open(type == eNetworkSocket_TCP ? SOCK_STREAM : SOCK_DGRAM);
  listenSocket->debugLink = debugLink;
  if (listenSocket->mainHandle < 0) {
    g_DebugConsole->Output("Error: Can't open main server socket\n");
    return fail(-1);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = bindAddress;
  address.sin_port = htons(static_cast<uint16_t>(port));
  int result = port >= 0 && port <= 65535 ? listenSocket->Bind(address) : -1;
  if (result != 0) {
    g_DebugConsole->Output("cannot bind port \n");
    return fail(result);
  }
  if (type == eNetworkSocket_TCP) {
    result = listenSocket->Listen(5);
    if (result != 0) {
      g_DebugConsole->Output("cannot listen on selected port\n");
      return fail(result);
    }
  } else {
    // A datagram is at most 65,535 bytes: one block holds any of them.
    receiveBuffer.assign(65536, 0);
  }
  watched.assign(1, listenSocket);
  return 0;
}

void CNetworkServer::SetSlot(int32_t slot) {
  slotId = slot;
  if (listenSocket != nullptr) listenSocket->slotId = slot;
}

void CNetworkServer::Forget(CSocket* socket) {
  auto found = std::find(watched.begin(), watched.end(), socket);
  if (found == watched.end()) return;
  watched.erase(found);
  if (socket != listenSocket) {
    --clientCount;
    socket->server = nullptr;
  }
}

void CNetworkServer::AppendPollHandles(std::vector<pollfd>* handles) const {
  if (destroyed || polling > 0) return;
  for (const CSocket* socket : watched)
    if (socket->mainHandle >= 0) handles->push_back(pollfd{socket->mainHandle, POLLIN, 0});
}

void CNetworkServer::Poll() {
  if (destroyed || polling > 0 || listenSocket == nullptr || listenSocket->mainHandle < 0) return;
  NetworkPollScope scope;
  ++polling;
  m_PollHandles.clear();
  for (const CSocket* socket : watched) m_PollHandles.push_back(pollfd{socket->mainHandle, POLLIN, 0});
  const int ready = poll(m_PollHandles.data(), m_PollHandles.size(), 0);
  if (ready > 0) {
    // The ready sockets, in the order of the watched set, taken before any
    // of them is served (serving changes the set).
    m_Ready.clear();
    for (size_t i = 0; i < m_PollHandles.size() && i < watched.size(); ++i)
      if (m_PollHandles[i].revents != 0) m_Ready.push_back(watched[i]);
    if (type == eNetworkSocket_UDP)
      PollUdp();
    else
      PollTcp(m_Ready);
  }
  --polling;
}

void CNetworkServer::PollTcp(const std::vector<CSocket*>& ready) {
  for (CSocket* socket : ready) {
    if (destroyed) return;
    if (socket == listenSocket) {
      AcceptClients();
      continue;
    }
    // Destroyed, or taken out of the set, by an earlier event.
    if (socket->destroyed || socket->server != this) continue;
    bool closed = false;
    const int read = socket->ReadAvailable(kNetworkReadPerPoll, &closed);
    if (read > 0)
      ProcessData(socket);
    else if (closed)
      DropClient(socket, true);
  }
}

void CNetworkServer::PollUdp() {
  CSocket* socket = listenSocket;
  int32_t total = 0;
  for (int32_t datagrams = 0; datagrams < 1024 && total < kNetworkReadPerPoll; ++datagrams) {
    const int n = socket->ReceiveFrom(receiveBuffer.data(), static_cast<int>(receiveBuffer.size()),
                                      socket->addressText);
    if (n < 0) break;
    total += n;
    Network_DeliverDatagram(socket, receiveBuffer.data(), n);
    if (destroyed) return;
  }
}

void CNetworkServer::AcceptClients() {
  for (int32_t k = 0; k < kNetworkAcceptsPerPoll && !destroyed; ++k) {
    const int handle = listenSocket->Accept();
    if (handle < 0) return;
    CSocket* client = new CSocket(handle, type);
    client->peerAddress = listenSocket->peerAddress;
    client->peerAddressLength = listenSocket->peerAddressLength;
    // Past the client limit, or with every slot taken: closed at once,
    // without a greeting, a count or an event.
    if (clientCount >= clientLimit) {
      delete client;
      continue;
    }
    int32_t slot = -1;
    if (listenSocket->debugLink) {
      client->debugLink = true;
      client->slotId = -1;
    } else {
      slot = Network_AllocSlot();
      if (slot < 0) {
        delete client;
        continue;
      }
      g_NetworkSlots[slot].socket = client;
      client->slotId = slot;
    }
    ++clientCount;
    watched.push_back(client);
    client->server = this;
    DottedPeer(client);
    g_DebugConsole->Output("Client(%d) Conected: %s\n", client->slotId, client->addressText);
    client->state = eNetworkState_Handshake;
    if (client->Send(kNetworkGreeting, sizeof kNetworkGreeting) < static_cast<int>(sizeof kNetworkGreeting)) {
      g_DebugConsole->Output("send error\n");
      Forget(client);
      if (slot >= 0)
        Network_FreeSlot(slot);
      else
        Network_DeleteSocket(client);
      continue;
    }
    if (client->debugLink) client->replyBuffer = new Buffer_Standard(clientReplyBufferSize, eBuffer_Grow, 1);
  }
}

void CNetworkServer::DropClient(CSocket* client, bool announce) {
  if (announce) g_DebugConsole->Output("Client(%d) Disconnected: %s\n", client->slotId, client->addressText);
  const bool debugLink = client->debugLink;
  if (announce && debugLink && g_NetworkDebugHooks.disconnected != nullptr) g_NetworkDebugHooks.disconnected();
  Forget(client);
  client->Disconnect();
  client->state = eNetworkState_Closed;
  if (debugLink) {
    Network_DeleteSocket(client);
    return;
  }
  const int32_t slot = Network_FreeSlotOf(client);
  if (slot < 0) {
    Network_DeleteSocket(client);
    return;
  }
  if (announce) Network_PostConnectEvent(slotId, slot, false, "");
}

void CNetworkServer::ProcessData(CSocket* client) {
  const uint32_t generation = client->generation;
  NetworkBytes& bytes = client->pending;
  if (client->state == eNetworkState_Handshake) {
    // The answer must start with A, B and 16; anything else drops the
    // client without an event.  A partial answer waits for the rest.
    uint8_t expected[kNetworkAnswerSize];
    Network_PutWords(expected, {kNetworkAnswerA, kNetworkAnswerB, static_cast<uint32_t>(kNetworkAnswerSize), 0});
    const size_t checked = std::min<size_t>(bytes.Size(), 12);
    if (std::memcmp(bytes.Data(), expected, checked) != 0) {
      DropClient(client, false);
      return;
    }
    if (bytes.Size() < static_cast<size_t>(kNetworkAnswerSize)) return;
    bytes.Consume(kNetworkAnswerSize);
    uint8_t reply[kNetworkReplySize];
    Network_PutWords(reply, {kNetworkReplyC, kNetworkReplyD, static_cast<uint32_t>(kNetworkReplySize)});
    client->Send(reply, sizeof reply);
    client->state = eNetworkState_Connected;
    if (!client->debugLink) {
      Network_PostConnectEvent(slotId, client->slotId, true, client->addressText);
      if (destroyed || client->destroyed || client->generation != generation || client->server != this) return;
    }
    if (bytes.Empty()) return;
  }
  const bool intact = client->debugLink ? Network_DeliverDebugStream(client) : Network_DeliverStream(client);
  if (!intact && !destroyed && !client->destroyed && client->server == this) DropClient(client, true);
}

// ---------------------------------------------------------------------------
// Polls

void Network_Poll() {
  NetworkPollScope scope;
  // Which of the slots' own sockets have bytes waiting, asked of the
  // system once for all of them; a server asks for its own handles.
  static std::vector<pollfd> handles;
  static std::vector<CSocket*> sockets;
  handles.clear();
  sockets.clear();
  for (const NetworkSlot& slot : g_NetworkSlots) {
    CSocket* socket = slot.socket;
    // A server's accepted client is read by its server, which also sees
    // its handshake and its end.
    if (!slot.inUse || socket == nullptr || socket->server != nullptr || socket->mainHandle < 0) continue;
    handles.push_back(pollfd{socket->mainHandle, POLLIN, 0});
    sockets.push_back(socket);
  }
  if (!handles.empty() && poll(handles.data(), handles.size(), 0) < 0)
    for (pollfd& p : handles) p.revents = POLLIN;  // ask each one itself
  size_t next = 0;
  for (int32_t i = 0; i < kNetworkSlotCount; ++i) {
    const NetworkSlot& slot = g_NetworkSlots[i];
    if (!slot.inUse) continue;
    if (slot.server != nullptr) {
      slot.server->Poll();
      continue;
    }
    CSocket* socket = slot.socket;
    if (socket == nullptr || socket->server != nullptr || socket->destroyed || socket->mainHandle < 0) continue;
    // Sockets made by the events of this poll were not asked: they wait
    // for the next step (bytes they already hold are delivered now).
    bool ready = false;
    for (size_t j = next; j < sockets.size(); ++j) {
      if (sockets[j] != socket) continue;
      ready = handles[j].revents != 0;
      next = j + 1;
      break;
    }
    Network_PollSocket(socket, ready);
  }
}

void Network_PollServers() {
  NetworkPollScope scope;
  for (int32_t i = 0; i < kNetworkSlotCount; ++i)
    if (g_NetworkSlots[i].inUse && g_NetworkSlots[i].server != nullptr) g_NetworkSlots[i].server->Poll();
}

void Network_Shutdown() {
  for (int32_t i = 0; i < kNetworkSlotCount; ++i)
    if (g_NetworkSlots[i].inUse) Network_FreeSlot(i);
  if (g_PollDepth == 0) FreeTheDead();
}
