// Sockets: a thin layer over the platform's IPv4 sockets for the network
// built-ins, the network server and the remote-debugger link.
//
// A CSocket keeps one main handle (TCP or UDP), a second UDP handle made by
// the first broadcast, the connection's state and peer address text, the
// bytes received but not yet delivered, and its timeouts.  Everything is
// polled: no read is made unless bytes are waiting, and the only operation
// that waits is a client's connect, which never waits past the connect
// deadline (g_NetworkSettings).
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class CNetworkServer;
class IBuffer;

// Socket types as game code gives them.
enum : int32_t {
  eNetworkSocket_TCP = 0,
  eNetworkSocket_UDP = 1,
  eNetworkSocket_Bluetooth = 2,
};

// States of a connection accepted by a server.
enum : int32_t {
  eNetworkState_Idle = 0,
  eNetworkState_Handshake = 1,  // greeted, waiting for the client's answer
  eNetworkState_Connected = 2,
  eNetworkState_Closed = 3,
};

// Limits of the network layer, settable in options.ini before the game runs.
struct NetworkSettings {
  // Time a client's connect (and its handshake) may take, in milliseconds.
  int32_t connectTimeoutMs = 5000;
};
extern NetworkSettings g_NetworkSettings;

// Where broadcasts go: the limited broadcast address.  Tests point it at the
// loopback network so that nothing leaves the machine.
extern in_addr_t g_NetworkBroadcastAddress;

// The platform's one-time network start-up, run before the first socket or
// server is made; nothing on this platform.
void Network_PlatformInit();
// Calls it the first time it is called (the first socket or server made).
void Network_StartPlatform();

// The dotted IPv4 text of a host ("localhost" is 127.0.0.1; a dotted text is
// used as it is; any other name goes to the name lookup): a new
// memory-manager block of 16 bytes, or null when the name cannot be resolved.
char* Network_ResolveToText(const char* host);

// A point in time after which a connect gives up (steady clock, in
// microseconds), and what is left of it in milliseconds for poll().
int64_t Network_DeadlineAfter(int32_t milliseconds);
int32_t Network_MillisecondsLeft(int64_t deadline);

// Bytes received and not yet delivered, in arrival order.  New room is
// not cleared (it is read into at once), and a block grown for a large packet
// is given back once it runs empty.
class NetworkBytes {
 public:
  uint8_t* Data() { return m_Data.get(); }
  const uint8_t* Data() const { return m_Data.get(); }
  size_t Size() const { return m_Size; }
  bool Empty() const { return m_Size == 0; }
  // Room for n more bytes after the end; the caller then sets the new size
  // with Resize (at most Size() + n).
  uint8_t* Reserve(size_t n);
  void Resize(size_t size) { m_Size = size; }
  // Drops the first n bytes.
  void Consume(size_t n);
  void Clear();

 private:
  std::unique_ptr<uint8_t[]> m_Data;
  size_t m_Size = 0;
  size_t m_Capacity = 0;
};

class CSocket {
 public:
  explicit CSocket(int32_t type);
  // Wraps a handle returned by accept.
  CSocket(int handle, int32_t type);
  ~CSocket();
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;

  // Opens the main handle (SOCK_STREAM or SOCK_DGRAM) with, in this order,
  // TCP no-delay, lingering off, non-blocking mode and the timeouts; the
  // first option refused ends the sequence (so a datagram handle keeps the
  // platform's defaults).  Answers the last platform result.
  int Open(int socketType);
  // Opens the main handle as a UDP handle with no options.
  int OpenDatagram();
  int Bind(const sockaddr_in& address);
  int Listen(int backlog);
  // Accepts on the main handle, filling the peer address; the new handle.
  int Accept();
  // Bytes waiting on the main handle.
  int BytesAvailable();
  int Receive(void* buffer, int size);
  int Send(const void* data, int size);
  // One datagram; the sender's dotted address goes into senderText (16
  // bytes) when it is not null.
  int ReceiveFrom(void* buffer, int size, char* senderText);
  // One datagram to host:port: the name lookup's error code when the host
  // cannot be resolved, -2 for a platform error, -3 for a short send, 0.
  int SendTo(const char* host, int port, const void* data, int size);
  // One datagram, without any header, to the broadcast address at the port
  // through the broadcast handle (made on first use): -1 when that handle
  // cannot be made, -3 for a platform error, -4 for a short send, 0.
  int SendBroadcast(int port, const void* data, int size);
  // Resolves the host, keeps its dotted text, closes whatever handle the
  // socket held and connects a new TCP handle, waiting at most until the
  // deadline (0: the connect deadline of the settings from now).  0 when
  // connected; the name lookup's error code; -1 when refused, unreachable
  // or out of time (the socket is then left without a handle).
  int Connect(const char* host, int port, int64_t deadline = 0);
  // Applies the read and write timeouts (milliseconds; 0 waits forever) to
  // the main handle; 0 on success.
  int SetTimeouts(int readTimeout, int writeTimeout);
  // Reads what is waiting on a stream handle, at most `budget` bytes, onto
  // the end of the pending bytes.  Answers the bytes read; peerClosed tells
  // whether the peer ended the connection (or the read failed).
  int ReadAvailable(int budget, bool* peerClosed);
  void Disconnect();
  void Close();

  // The network protocol (Network_Server.cpp).
  // Connects and, when the peer greets as a server of this system does,
  // answers the greeting and checks the reply: 0 connected (also as a raw
  // connection to a peer that does not greet), -1 when the reply is wrong or
  // nothing came in time, else Connect's result.
  int ConnectWithHandshake(const char* host, int port);
  // One framed packet: header and payload in one send.  The bytes sent
  // (header included) or -1.
  int SendPacket(const uint8_t* data, int size);
  // The same packet as one datagram through SendTo.
  int SendPacketTo(const char* host, int port, const uint8_t* data, int size);

  int mainHandle = -1;
  int broadcastHandle = -1;
  int32_t type = eNetworkSocket_TCP;
  int32_t flags = 0;  // given to every receive and send
  socklen_t peerAddressLength = 0;
  sockaddr_in peerAddress{};
  bool datagramHandle = false;  // the main handle is a UDP handle
  int32_t state = eNetworkState_Idle;
  bool debugLink = false;
  IBuffer* replyBuffer = nullptr;  // owned; where a server builds its replies
  int32_t slotId = -1;             // the network slot naming it, -1 for none
  char addressText[16] = {};
  int32_t readTimeout = 120;
  int32_t writeTimeout = 120;

  // Bytes received and not yet delivered: a partial header or payload that
  // waits for the rest, or what a poll read before delivering it.
  NetworkBytes pending;
  // The server whose watched set holds this socket (its accepted client).
  CNetworkServer* server = nullptr;
  // Closed and taken out of its slot while an event may still be walking
  // it; freed once no poll is running.
  bool destroyed = false;
  // Changes whenever the socket gets a new connection, so that a walk over
  // the bytes of the old one stops.
  uint32_t generation = 0;

 private:
  void CloseHandle(int* handle, bool shutdownFirst);
};
