// What the files of the network layer share among themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

class CSocket;

// Marks a poll in progress: sockets and servers destroyed meanwhile are
// freed when the outermost scope ends.
class NetworkPollScope {
 public:
  NetworkPollScope();
  ~NetworkPollScope();
  NetworkPollScope(const NetworkPollScope&) = delete;
  NetworkPollScope& operator=(const NetworkPollScope&) = delete;
};

// Little-endian 32-bit words.
inline void Network_PutWords(uint8_t* out, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) {
    out[0] = static_cast<uint8_t>(w);
    out[1] = static_cast<uint8_t>(w >> 8);
    out[2] = static_cast<uint8_t>(w >> 16);
    out[3] = static_cast<uint8_t>(w >> 24);
    out += 4;
  }
}
inline uint32_t Network_Word(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Reads (when the system said bytes are waiting) and delivers what a
// socket of a slot (not a server's) has received.
void Network_PollSocket(CSocket* socket, bool ready);
// Serves the commands of a debugger connection that have arrived whole;
// false when one announced a length out of bounds.
bool Network_DeliverDebugStream(CSocket* socket);
