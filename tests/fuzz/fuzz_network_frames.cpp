// Bytes from the network as a connection receives them, in pieces whose
// sizes come from the input: the framing walk over a stream, and the same
// bytes as one datagram.  Every data event must hold exactly its buffer's
// bytes and never more than has arrived; event code destroys the socket or
// connects it anew at points the input picks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Networking/Network_Internal.h"
#include "Networking/Network_Server.h"
#include "Support/Support_Buffer.h"
#include "Support/Support_Data_Structures.h"

namespace {

CSocket* g_Socket = nullptr;
size_t g_Arrived = 0;
int g_Events = 0;
int g_DestroyAt = -1;
int g_RenewAt = -1;

double MapReal(CDS_Map* map, const char* key) {
  CValue k, v;
  k.SetString(key);
  k.kind = VALUE_STRING;
  const CDS_MapElement* element = map->Find(&k);
  if (element == nullptr) return -1;
  element->GetValue(&v);
  return v.val;
}

void Check(int32_t mapIndex) {
  CDS_Map* map = g_DsMaps.Get(mapIndex);
  if (map == nullptr) abort();
  ++g_Events;
  if (MapReal(map, "type") == 3) {
    const double size = MapReal(map, "size");
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(MapReal(map, "buffer")));
    if (buffer == nullptr || buffer->size != size || size <= 0 || size > static_cast<double>(g_Arrived)) abort();
  }
  if (g_Events == g_DestroyAt) Network_FreeSlot(0);
  if (g_Events == g_RenewAt && !g_Socket->destroyed) {
    g_Socket->pending.Clear();
    ++g_Socket->generation;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  g_NetworkDispatchEvent = Check;
  g_Events = 0;
  g_Arrived = 0;
  g_DestroyAt = data[0] & 7;
  g_RenewAt = (data[0] >> 3) & 7;
  const uint8_t step = data[1];
  data += 2;
  size -= 2;
  {
    NetworkPollScope scope;
    const int32_t slot = Network_AllocSlot();
    g_Socket = new CSocket(eNetworkSocket_TCP);
    g_Socket->slotId = slot;
    g_NetworkSlots[slot].socket = g_Socket;
    // The stream in pieces: 1 to 256 bytes, the sizes cycling from the
    // step byte.
    size_t at = 0;
    uint32_t piece = step;
    while (at < size && !g_Socket->destroyed) {
      piece = piece * 1103515245u + 12345u;
      size_t n = 1 + (piece >> 16) % 256;
      if (n > size - at) n = size - at;
      uint8_t* room = g_Socket->pending.Reserve(n);
      for (size_t i = 0; i < n; ++i) room[i] = data[at + i];
      g_Socket->pending.Resize(g_Socket->pending.Size() + n);
      at += n;
      g_Arrived = at;
      if (!Network_DeliverStream(g_Socket)) break;
    }
    // The whole input as one datagram.
    Network_Shutdown();
    g_Events = 0;
    g_Arrived = size;
    const int32_t other = Network_AllocSlot();
    g_Socket = new CSocket(eNetworkSocket_UDP);
    g_Socket->slotId = other;
    g_NetworkSlots[other].socket = g_Socket;
    Network_DeliverDatagram(g_Socket, data, static_cast<int32_t>(size));
    Network_Shutdown();
  }
  g_NetworkDispatchEvent = nullptr;
  return 0;
}
