// The client side of the protocol: the connect with its handshake, and the
// framed sends.
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Networking/Network_Internal.h"
#include "Networking/Network_Server.h"

namespace {

enum class Awaited { Matched, Differs, Failed };

// Waits until the socket's pending bytes hold `size` bytes equal to
// `expected`, or differ from it, or the peer is gone, or the deadline
// passes.  Meanwhile the servers of this game are polled, so that one of
// them can accept and answer this very connection; the wait sleeps in
// poll() on this connection and on those servers' handles.
Awaited AwaitBytes(CSocket* socket, const uint8_t* expected, size_t size, int64_t deadline) {
  const uint32_t generation = socket->generation;
  std::vector<pollfd> handles;
  for (;;) {
    const size_t have = socket->pending.Size();
    if (have > 0 && std::memcmp(socket->pending.Data(), expected, std::min(have, size)) != 0) return Awaited::Differs;
    if (have >= size) return Awaited::Matched;

    Network_PollServers();
    // An event of a server may have destroyed this socket, or connected it
    // anew.
    if (socket->destroyed || socket->generation != generation || socket->mainHandle < 0) return Awaited::Failed;
    bool closed = false;
    socket->ReadAvailable(kNetworkReadPerPoll, &closed);
    const size_t now = socket->pending.Size();
    if (now > have) continue;  // judge what came
    if (closed) return Awaited::Failed;

    const int32_t left = Network_MillisecondsLeft(deadline);
    if (left <= 0) return Awaited::Failed;
    handles.clear();
    handles.push_back(pollfd{socket->mainHandle, POLLIN, 0});
    for (const NetworkSlot& slot : g_NetworkSlots)
      if (slot.inUse && slot.server != nullptr) slot.server->AppendPollHandles(&handles);
    if (poll(handles.data(), handles.size(), left) < 0 && errno != EINTR) return Awaited::Failed;
  }
}

}  // namespace

int CSocket::ConnectWithHandshake(const char* host, int port) {
  // This socket stays alive until the wait is over, whatever the events run
  // meanwhile do with it.
  NetworkPollScope scope;
  const int64_t deadline = Network_DeadlineAfter(g_NetworkSettings.connectTimeoutMs);
  const int result = Connect(host, port, deadline);
  if (result != 0) return result;
  const uint32_t started = generation;
  auto fail = [this, started]() {
    if (!destroyed && generation == started) {
      Disconnect();
      pending.Clear();
    }
    return -1;
  };

  const uint8_t* greeting = reinterpret_cast<const uint8_t*>(kNetworkGreeting);
  switch (AwaitBytes(this, greeting, sizeof kNetworkGreeting, deadline)) {
    case Awaited::Failed: return fail();
    case Awaited::Differs: return 0;  // not a server of this system: a raw connection
    case Awaited::Matched: break;
  }
  pending.Consume(sizeof kNetworkGreeting);

  uint8_t answer[kNetworkAnswerSize];
  Network_PutWords(answer, {kNetworkAnswerA, kNetworkAnswerB, static_cast<uint32_t>(kNetworkAnswerSize), 0});
  if (Send(answer, sizeof answer) != static_cast<int>(sizeof answer)) return fail();

  uint8_t reply[kNetworkReplySize];
  Network_PutWords(reply, {kNetworkReplyC, kNetworkReplyD, static_cast<uint32_t>(kNetworkReplySize)});
  if (AwaitBytes(this, reply, sizeof reply, deadline) != Awaited::Matched) return fail();
  // What came after the reply (a packet the server sent at once) stays, for
  // the next poll to deliver.
  pending.Consume(sizeof reply);
  return 0;
}

int CSocket::SendPacket(const uint8_t* data, int size) {
  if (mainHandle < 0 || size > kNetworkMaxPacket) return -1;
  if (size < 0) size = 0;
  // Header and payload go out in one call, without copying the payload (a
  // send from inside a data event must not touch the bytes being delivered).
  uint8_t header[kNetworkHeaderSize];
  Network_PutWords(header, {kNetworkDataWord, static_cast<uint32_t>(kNetworkHeaderSize), static_cast<uint32_t>(size)});
  iovec parts[2] = {{header, sizeof header}, {const_cast<uint8_t*>(data), static_cast<size_t>(size)}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = size > 0 ? 2 : 1;
  const ssize_t sent = sendmsg(mainHandle, &message, flags | MSG_NOSIGNAL);
  return sent < 0 ? -1 : static_cast<int>(sent);
}

int CSocket::SendPacketTo(const char* host, int port, const uint8_t* data, int size) {
  if (size < 0) size = 0;
  if (size > kNetworkMaxPacket) return -2;
  std::vector<uint8_t> datagram(static_cast<size_t>(kNetworkHeaderSize) + static_cast<size_t>(size));
  Network_PutWords(datagram.data(),
                   {kNetworkDataWord, static_cast<uint32_t>(kNetworkHeaderSize), static_cast<uint32_t>(size)});
  if (size > 0) std::memcpy(datagram.data() + kNetworkHeaderSize, data, static_cast<size_t>(size));
  return SendTo(host, port, datagram.data(), static_cast<int>(datagram.size()));
}
