// The network slots, the network server, the packet framing and the network
// events.
//
// Game code names sockets and servers by the index of one of 64 network
// slots.  Servers accept TCP clients (each taking a slot of its own) or
// receive UDP datagrams.  Two copies of this system start a TCP connection
// with a greeting, an answer and a reply, and then exchange framed packets:
// a 12-byte header (the data word, 12, the payload length) and the payload.
// Raw sends carry no header; received bytes that do not start with a header
// arrive as they are.
//
// Received bytes are collected per connection, so that a packet split over
// several reads (even inside its header) is delivered whole and several
// packets of one read one by one; a header whose length runs past what has
// arrived waits for the rest, up to kNetworkMaxPacket, beyond which the
// connection is closed.  Network_Poll, once per step, turns what arrived into
// other event 68 with the event map in async_load.
#pragma once

#include <netinet/in.h>
#include <poll.h>

#include <cstdint>
#include <vector>

#include "Networking/Network_Socket.h"

constexpr int32_t kNetworkSlotCount = 64;

// The handshake and framing words, the same in every peer.  They only tell
// this system's framing from other bytes; nothing is trusted because of them.
constexpr char kNetworkGreeting[18] = "Brickloom network";  // 17 characters and the zero
constexpr uint32_t kNetworkAnswerA = 0xC9F3A271u;
constexpr uint32_t kNetworkAnswerB = 0x7E1B04D3u;
constexpr uint32_t kNetworkReplyC = 0xA85D6F19u;
constexpr uint32_t kNetworkReplyD = 0x3B92E4C7u;
constexpr uint32_t kNetworkDataWord = 0xE8D1B7FAu;
constexpr uint32_t kNetworkDebugWord = 0xF3C6A98Du;
constexpr int32_t kNetworkHeaderSize = 12;
constexpr int32_t kNetworkAnswerSize = 16;
constexpr int32_t kNetworkReplySize = 12;
constexpr int32_t kNetworkDebugHeaderSize = 44;

// The largest payload a peer may announce; a longer one closes the
// connection.  A command of the debugger link has the same limit.
constexpr int32_t kNetworkMaxPacket = 16 * 1024 * 1024;
// What one poll reads from one connection at most; the rest waits in the
// system for the next step, so that a busy peer cannot hold a step up.
constexpr int32_t kNetworkReadPerPoll = 1024 * 1024;
// Connections accepted by one server in one poll at most.
constexpr int32_t kNetworkAcceptsPerPoll = 16;

// Types of network events ("type" of the event map).
enum : int32_t {
  eNetworkEvent_Connect = 1,
  eNetworkEvent_Disconnect = 2,
  eNetworkEvent_Data = 3,
};

class CNetworkServer;

struct NetworkSlot {
  uint8_t inUse = 0;
  CSocket* socket = nullptr;
  CNetworkServer* server = nullptr;
};
extern NetworkSlot g_NetworkSlots[kNetworkSlotCount];

class CNetworkServer {
 public:
  CNetworkServer();
  ~CNetworkServer();
  CNetworkServer(const CNetworkServer&) = delete;
  CNetworkServer& operator=(const CNetworkServer&) = delete;

  // Opens the listen socket (type 0 TCP, listening; 1 UDP, receiving) bound
  // to the port of the given local address (any address unless told): 0,
  // or a negative platform result (-1 for any other type).
  int Start(int32_t type, int port, bool debugLink, in_addr_t bindAddress = htonl(INADDR_ANY));
  // Stores the slot id in the server and in its listen socket.
  void SetSlot(int32_t slot);
  // One round without waiting: accepts, reads, delivers, notices
  // disconnections.
  void Poll();
  // Adds the handles this server watches to a poll() list (connect waits).
  void AppendPollHandles(std::vector<pollfd>* handles) const;
  // Takes a socket out of the watched set (its client count goes down).
  void Forget(CSocket* socket);

  CSocket* listenSocket = nullptr;
  // The listen socket first, then the accepted clients, in accept order.
  std::vector<CSocket*> watched;
  std::vector<uint8_t> receiveBuffer;  // one datagram at a time (UDP)
  int32_t clientReplyBufferSize = 131072;
  int32_t slotId = -1;
  int32_t type = eNetworkSocket_TCP;
  int32_t clientLimit = 1014;
  int32_t clientCount = 0;
  // Destroyed while one of its own events ran; freed once no poll runs.
  bool destroyed = false;
  int32_t polling = 0;  // depth of Poll calls on this server

 private:
  void PollTcp(const std::vector<CSocket*>& ready);
  void PollUdp();
  void AcceptClients();
  // The peer of an accepted client is gone (or broke the framing).
  void DropClient(CSocket* client, bool announce);
  // Handshake, debugger commands or packets from one connection.
  void ProcessData(CSocket* client);

  std::vector<pollfd> m_PollHandles;
  std::vector<CSocket*> m_Ready;
};

// What the debugger link installs to serve its connections: a whole command
// received (its bytes, as many as the command says), and the end of a
// debugger connection.
struct NetworkDebugHooks {
  void (*command)(CSocket* socket, const uint8_t* bytes, int32_t length) = nullptr;
  void (*disconnected)() = nullptr;
};
extern NetworkDebugHooks g_NetworkDebugHooks;

// Performs other event 68 with the map index in async_load; installed by the
// network built-ins.  Unset: events are built and dropped.
extern void (*g_NetworkDispatchEvent)(int32_t mapIndex);

// The lowest free slot, marked in use and empty; -1 when all are in use.
int32_t Network_AllocSlot();
// Frees the slot holding the socket (closing and deleting it, and
// destroying the slot's server); the slot index, or -1 when none holds it.
int32_t Network_FreeSlotOf(CSocket* socket);
// Frees a slot: its server destroyed, its socket closed and deleted.
void Network_FreeSlot(int32_t slot);
// Closes and deletes a socket, or, while a poll runs (one of its events may
// be walking it), closes it and deletes it when the poll ends.
void Network_DeleteSocket(CSocket* socket);
// The same for a server: its listen socket goes, its clients stay.
void Network_DeleteServer(CNetworkServer* server);

// Once per step after the begin-step events: every slot in use, in index
// order: a server is polled; a socket has what is waiting read and
// delivered (a server's accepted client is read by its server).
void Network_Poll();
// Polls the server of every slot that has one (while a client waits for its
// handshake).
void Network_PollServers();
// Frees every slot (the end of the run; also what registering the network
// built-ins starts from).
void Network_Shutdown();

// Delivers the bytes of a stream connection that have arrived: whole
// packets one by one, bytes without a header as one block; a partial packet
// waits.  False when a header announced more than kNetworkMaxPacket (the
// caller closes the connection).
bool Network_DeliverStream(CSocket* socket);
// Delivers one datagram's bytes: its packets, or the bytes as one block.
void Network_DeliverDatagram(CSocket* socket, const uint8_t* data, int32_t size);

// Fill the event map and perform the event.
void Network_PostConnectEvent(int32_t serverId, int32_t socketId, bool connected, const char* ip);
void Network_PostDataEvent(int32_t id, int32_t bufferId, int32_t size, const char* ip);
// The map all network events share (-1 before the first event).
int32_t Network_EventMap();
