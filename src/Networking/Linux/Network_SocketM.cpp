// Sockets over the Linux IPv4 socket interface.  Every handle is made
// close-on-exec (the program starts other programs), and every send asks for
// no SIGPIPE, so that a peer that went away is a failed send and not the end
// of the program.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Networking/Network_Socket.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Buffer.h"

// Wraps IPv4 sockets for the game: host lookup, connect deadlines on the monotonic clock, a
// growable receive store, and a CSocket that opens, binds, connects, sends and reads. Connect
// replaces any earlier connection (its handle, its pending bytes, a new generation), then waits
// for a non-blocking connect with poll() until the deadline. ReadAvailable appends to the pending
// store without blocking, and the store is emptied from its front with Consume. A closed handle is
// -1; broadcasts use a second handle made on first use and closed only by Close.
NetworkSettings g_NetworkSettings;
// Kept in network byte order; SendBroadcast copies it into s_addr unchanged.
in_addr_t g_NetworkBroadcastAddress = htonl(INADDR_BROADCAST);

namespace {

// Resolves a host to an IPv4 address: 0, or the name lookup's error code.
int Resolve(const char* host, in_addr* out) {
  // A null host fails as EAI_NONAME, "localhost" becomes loopback text, and dotted text is parsed
  // by inet_pton with no lookup at all.
  if (host == nullptr) return EAI_NONAME;
  if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
  if (inet_pton(AF_INET, host, out) == 1) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  const int result = getaddrinfo(host, nullptr, &hints, &found);
  if (result != 0) return result;
  // Stays EAI_NONAME when the lookup lists no IPv4 entry; the first IPv4 entry wins, and the list
  // is freed on both paths.
  int answer = EAI_NONAME;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
      *out = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
      answer = 0;
      break;
    }
  }
  freeaddrinfo(found);
  return answer;
}

void DottedText(in_addr address, char* out) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&address.s_addr);
  std::snprintf(out, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

sockaddr_in Endpoint(in_addr address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr = address;
  // The port is cut to 16 bits; SendTo, SendBroadcast and Connect check PortOk before it gets
  // here.
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

bool PortOk(int port) { return port >= 0 && port <= 65535; }

// Send sizes below 0 send nothing.
size_t SendSize(int size) { return size > 0 ? static_cast<size_t>(size) : 0; }

}  // namespace

void Network_PlatformInit() {}

void Network_StartPlatform() {
  // Network_PlatformInit runs only once, on the first CSocket made.
  static bool started = false;
  if (started) return;
  started = true;
  Network_PlatformInit();
}

char* Network_ResolveToText(const char* host) {
  in_addr address{};
  if (Resolve(host, &address) != 0) return nullptr;
  // 16 bytes hold the longest dotted form; on a failed lookup no block is made and null comes
  // back.
  char* text = static_cast<char*>(MEM_ALLOC(16, true));
  DottedText(address, text);
  return text;
}

// Connect deadlines are waits of poll(), so they run on the real monotonic
// clock, not on the game's clock seam (a test's frozen clock would never let
// them end).
int64_t Network_DeadlineAfter(int32_t milliseconds) {
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  // A negative wait counts as 0, so the deadline is now; 5000 ms gives now plus 5,000,000
  // microseconds.
  return now + static_cast<int64_t>(milliseconds > 0 ? milliseconds : 0) * 1000;
}

int32_t Network_MillisecondsLeft(int64_t deadline) {
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  if (now >= deadline) return 0;
  // Rounds up, so 1500 microseconds left gives (1500 + 999) / 1000 = 2 ms and a last fraction
  // never becomes a 0 that ends poll() at once; the cap suits poll()'s int timeout.
  const int64_t ms = (deadline - now + 999) / 1000;
  return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

uint8_t* NetworkBytes::Reserve(size_t n) {
  // Grows only when the free room is smaller than n, from 4096 by doubling: size 3000 and n 5000
  // in 4096 bytes make 8192. The pointer is past the stored bytes; the caller writes there and
  // then counts them with Resize.
  if (m_Capacity - m_Size < n) {
    size_t capacity = m_Capacity < 4096 ? 4096 : m_Capacity;
    while (capacity - m_Size < n) capacity *= 2;
    std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
    if (m_Size > 0) std::memcpy(grown.get(), m_Data.get(), m_Size);
    m_Data = std::move(grown);
    m_Capacity = capacity;
  }
  return m_Data.get() + m_Size;
}

void NetworkBytes::Consume(size_t n) {
  // Taking as many bytes as are stored, or more, empties the store through Clear.
  if (n >= m_Size) {
    Clear();
    return;
  }
  // The ranges overlap, so memmove; the unread tail moves to the front.
  std::memmove(m_Data.get(), m_Data.get() + n, m_Size - n);
  m_Size -= n;
}

void NetworkBytes::Clear() {
  m_Size = 0;
  // A block grown for a large packet goes back once it is empty.
  if (m_Capacity > 1024 * 1024) {
    m_Data.reset();
    m_Capacity = 0;
  }
}

CSocket::CSocket(int32_t type_) : type(type_) { Network_StartPlatform(); }

CSocket::CSocket(int handle, int32_t type_) : mainHandle(handle), type(type_) { Network_StartPlatform(); }

// Close shuts down and closes both handles before the reply buffer goes.
CSocket::~CSocket() {
  Close();
  delete replyBuffer;
}

void CSocket::CloseHandle(int* handle, bool shutdownFirst) {
  // A negative handle is already closed, so closing twice does nothing.
  if (*handle < 0) return;
  if (shutdownFirst) shutdown(*handle, SHUT_RDWR);
  close(*handle);
  *handle = -1;
}

int CSocket::Open(int socketType) {
  // Each failing step returns its result; only the FIONBIO failure is just logged. The zeroed
  // linger struct turns lingering off.
  mainHandle = socket(AF_INET, socketType | SOCK_CLOEXEC, 0);
  datagramHandle = socketType == SOCK_DGRAM;
  if (mainHandle < 0) return -1;
  int on = 1;
  int result = setsockopt(mainHandle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (result != 0) return result;
  linger noLinger{};
  result = setsockopt(mainHandle, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
  if (result != 0) return result;
  int nonBlocking = 1;
  result = ioctl(mainHandle, FIONBIO, &nonBlocking);
  if (result != 0) g_DebugConsole->Output("Error: Can't put sopcket into ASYNC mode\n");
  // The stored timeouts are applied to the new handle.
  return SetTimeouts(readTimeout, writeTimeout);
}

int CSocket::OpenDatagram() {
  mainHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  datagramHandle = true;
  return mainHandle < 0 ? -1 : 0;
}

int CSocket::Bind(const sockaddr_in& address) {
  const int result = bind(mainHandle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (result != 0) g_DebugConsole->Output("Error: Can't bind port\n");
  return result;
}

int CSocket::Listen(int backlog) {
  const int result = listen(mainHandle, backlog);
  if (result != 0) g_DebugConsole->Output("Error: Can't listen to socket\n");
  return result;
}

int CSocket::Accept() {
  // accept4 writes back the real address size, so the length is reset on each call; the accepted
  // handle comes back, or -1.
  peerAddressLength = sizeof peerAddress;
  return accept4(mainHandle, reinterpret_cast<sockaddr*>(&peerAddress), &peerAddressLength, SOCK_CLOEXEC);
}

int CSocket::BytesAvailable() {
  int waiting = 0;
  // 0 both for a closed handle and for a failed ioctl, so callers see no difference from having
  // nothing waiting.
  if (mainHandle < 0 || ioctl(mainHandle, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

int CSocket::Receive(void* buffer, int size) {
  if (size <= 0) return 0;
  // MSG_DONTWAIT keeps this call from blocking even after Connect made the handle blocking.
  return static_cast<int>(recv(mainHandle, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT));
}

int CSocket::Send(const void* data, int size) {
  // A negative size sends zero bytes.
  return static_cast<int>(send(mainHandle, data, SendSize(size), flags | MSG_NOSIGNAL));
}

int CSocket::ReceiveFrom(void* buffer, int size, char* senderText) {
  if (size <= 0) return 0;
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const ssize_t n = recvfrom(mainHandle, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &length);
  // The sender's text is written only when a whole IPv4 address came back; senderText needs 16
  // bytes.
  if (n >= 0 && senderText != nullptr && length >= sizeof from) DottedText(from.sin_addr, senderText);
  return static_cast<int>(n);
}

int CSocket::SendTo(const char* host, int port, const void* data, int size) {
  in_addr address{};
  const int resolved = Resolve(host, &address);
  if (resolved != 0) return resolved;
  // After a lookup error code: -2 for a bad port or a failed send, -3 for a datagram sent only in
  // part.
  if (!PortOk(port)) return -2;
  const sockaddr_in to = Endpoint(address, port);
  const ssize_t sent = sendto(mainHandle, data, SendSize(size), flags | MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent < 0) return -2;
  if (static_cast<size_t>(sent) < SendSize(size)) return -3;
  return 0;
}

int CSocket::SendBroadcast(int port, const void* data, int size) {
  // Made once and kept until Close; a failure to allow broadcasts is only logged.
  if (broadcastHandle < 0) {
    broadcastHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (broadcastHandle < 0) return -1;
    int on = 1;
    if (setsockopt(broadcastHandle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
      g_DebugConsole->Output("Error setting SO_BROADCAST\n");
  }
  // -3 for a bad port or a failed send, -4 for a datagram sent only in part.
  if (!PortOk(port)) return -3;
  in_addr address{};
  address.s_addr = g_NetworkBroadcastAddress;
  const sockaddr_in to = Endpoint(address, port);
  const ssize_t sent = sendto(broadcastHandle, data, SendSize(size), flags | MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent < 0) return -3;
  if (static_cast<size_t>(sent) < SendSize(size)) return -4;
  return 0;
}

int CSocket::Connect(const char* host, int port, int64_t deadline) {
  in_addr address{};
  const int resolved = Resolve(host, &address);
  if (resolved != 0) return resolved;
  // The address text is set before the port check, so it holds this host even when the connect
  // fails.
  DottedText(address, addressText);
  // A new connection replaces the old one whole: its handle, and whatever
  // of its bytes was still waiting to be delivered.
  CloseHandle(&mainHandle, true);
  pending.Clear();
  // Code that saved the old generation (the delivery walks, AwaitBytes) sees the change and stops.
  ++generation;
  datagramHandle = false;
  if (!PortOk(port)) return -1;
  // A deadline of 0 means the caller gave none, and the settings' connect timeout is used.
  if (deadline == 0) deadline = Network_DeadlineAfter(g_NetworkSettings.connectTimeoutMs);

  // The connect is made in non-blocking mode and waited for with poll(), so
  // that a peer that never answers holds the game only until the deadline;
  // the handle is blocking again afterwards, as a connected client's is.
  mainHandle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (mainHandle < 0) return -1;
  const sockaddr_in to = Endpoint(address, port);
  int result = connect(mainHandle, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // A connect that succeeds at once skips the wait; any error other than EINPROGRESS leaves result
  // nonzero and the handle is closed.
  if (result != 0 && errno == EINPROGRESS) {
    result = -1;
    for (;;) {
      pollfd p{mainHandle, POLLOUT, 0};
      const int ready = poll(&p, 1, Network_MillisecondsLeft(deadline));
      // After a signal the wait resumes with the time that is left to the deadline.
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;  // out of time, or poll failed
      int error = 0;
      socklen_t length = sizeof error;
      // Being writable only means the connect has ended; SO_ERROR tells whether it succeeded.
      if (getsockopt(mainHandle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) result = 0;
      break;
    }
  }
  if (result != 0) {
    CloseHandle(&mainHandle, false);
    return -1;
  }
  const int fileFlags = fcntl(mainHandle, F_GETFL);
  // If F_GETFL fails, the handle stays non-blocking.
  if (fileFlags >= 0) fcntl(mainHandle, F_SETFL, fileFlags & ~O_NONBLOCK);
  return 0;
}

int CSocket::SetTimeouts(int read, int write) {
  readTimeout = read;
  writeTimeout = write;
  // 2500 ms becomes 2 s and 500000 microseconds; a negative value fails with EDOM. The stored
  // values change even when applying them fails.
  auto apply = [this](int option, int ms) {
    if (ms < 0) {
      errno = EDOM;
      return -1;
    }
    timeval t{};
    t.tv_sec = ms / 1000;
    t.tv_usec = (ms % 1000) * 1000;
    return setsockopt(mainHandle, SOL_SOCKET, option, &t, sizeof t);
  };
  // The write timeout is not applied when the read timeout fails.
  const int result = apply(SO_RCVTIMEO, read);
  if (result != 0) return result;
  return apply(SO_SNDTIMEO, write);
}

int CSocket::ReadAvailable(int budget, bool* peerClosed) {
  *peerClosed = false;
  if (mainHandle < 0) return 0;
  int total = 0;
  while (total < budget) {
    // Room for what is asked in steps of at most 64 KB, so that a poll
    // with little waiting never makes a large block.
    const size_t chunk = static_cast<size_t>(budget - total < 65536 ? budget - total : 65536);
    uint8_t* room = pending.Reserve(chunk);
    const ssize_t n = recv(mainHandle, room, chunk, flags | MSG_DONTWAIT);
    // Only the bytes actually received are counted into the store; the rest of the reserved room
    // stays outside it.
    if (n > 0) pending.Resize(pending.Size() + static_cast<size_t>(n));
    if (n > 0) {
      total += static_cast<int>(n);
      // A short read counts as drained, which spares a recv that would only return EAGAIN.
      if (static_cast<size_t>(n) < chunk) break;  // drained for now
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    *peerClosed = true;  // 0: the peer closed; below 0: the read failed
    break;
  }
  return total;
}

// Closes without shutdown and leaves the broadcast handle open; Close shuts down both.
void CSocket::Disconnect() { CloseHandle(&mainHandle, false); }

void CSocket::Close() {
  CloseHandle(&mainHandle, true);
  CloseHandle(&broadcastHandle, true);
}
