// Delivery of received bytes: the framing walk over what a connection has
// collected, and the network events with their shared map and their
// temporary buffers.
#include <algorithm>
#include <cstring>

#include "Networking/Network_Internal.h"
#include "Networking/Network_Server.h"
#include "Platform/MemoryManager.h"
#include "Support/Code_Value.h"
#include "Support/Support_Buffer.h"
#include "Support/Support_Data_Structures.h"

void (*g_NetworkDispatchEvent)(int32_t mapIndex) = nullptr;

namespace {

// The event map: its index and the stamp of the store that made it, so that
// a map that game code destroyed (or replaced by one of its own at the same
// index) is made again rather than cleared.
int32_t g_EventMap = -1;
uint64_t g_EventMapStamp = 0;

// The buffer a data event hands to game code; its own type, so that the
// one deleted after the event is surely this one and not a buffer that game
// code made at the same index after deleting it.
class NetworkEventBuffer : public Buffer_Standard {
 public:
  // Over a block of the memory manager that the bytes are copied into (no
  // need to clear it first), freed with the buffer.
  NetworkEventBuffer(void* block, int32_t size) : Buffer_Standard(block, size, eBuffer_Fixed, 1, true) {}
};

// The event map, made on the first event and whenever game code destroyed
// it (or put a map of its own at its index); null when it is the same one.
CDS_Map* EventMap(bool* made) {
  CDS_Map* map = g_DsMaps.Get(g_EventMap);
  *made = false;
  if (map != nullptr && g_DsMaps.Stamp(g_EventMap) == g_EventMapStamp) return map;
  g_EventMap = g_DsMaps.NewIndex();
  map = new CDS_Map(8);
  g_DsMaps.Set(g_EventMap, map);
  g_EventMapStamp = g_DsMaps.Stamp(g_EventMap);
  *made = true;
  return map;
}

// One key of an event and its value.
struct EventEntry {
  const CValue* key;
  CValue value;
};

const CValue* KeyText(const char* text) {
  auto* key = new CValue();  // made once for the run, as the keys never change
  key->SetString(text);
  key->kind = VALUE_STRING;
  return key;
}

// Leaves the map holding exactly the event's keys and values, as if it were
// cleared and filled anew.  When it holds the same keys as before (game code
// neither added nor took one, nor hung a container under one), their values
// are replaced in place, which spares rebuilding its elements.
void FillEventMap(std::initializer_list<EventEntry> entries) {
  bool made = false;
  CDS_Map* map = EventMap(&made);
  bool same = !made && map->Size() == static_cast<int>(entries.size());
  for (const EventEntry& e : entries) {
    if (!same) break;
    const CDS_MapElement* element = map->Find(e.key);
    same = element != nullptr && !DsIsMarked(element->valueKind);
  }
  if (same) {
    for (const EventEntry& e : entries) map->Replace(e.key, &e.value);
    return;
  }
  map->Clear();
  for (const EventEntry& e : entries) map->Add(e.key, &e.value);
}

CValue Text(const char* text) {
  CValue v;
  v.SetString(text);
  v.kind = VALUE_STRING;
  return v;
}

void Dispatch() {
  if (g_NetworkDispatchEvent != nullptr) g_NetworkDispatchEvent(g_EventMap);
}

// The "ip" of a data event for the slot: the address of its server's
// listen socket when the slot holds a server, else of its socket.
const char* DataEventAddress(CSocket* socket) {
  const int32_t id = socket->slotId;
  if (id >= 0 && id < kNetworkSlotCount && g_NetworkSlots[id].inUse) {
    const NetworkSlot& slot = g_NetworkSlots[id];
    if (slot.server != nullptr && slot.server->listenSocket != nullptr) return slot.server->listenSocket->addressText;
    if (slot.socket != nullptr) return slot.socket->addressText;
  }
  return socket->addressText;
}

// One packet or block: a buffer of exactly its length holds a copy while
// its data event runs, and is deleted afterwards.  Connections without a
// slot (the debugger's) have no id to report under: nothing is delivered.
void DeliverBlock(CSocket* socket, const uint8_t* data, int32_t size) {
  if (size <= 0 || socket->slotId < 0) return;
  void* block = MEM_ALLOC(size, false);
  if (block == nullptr) return;  // no memory for it
  std::memcpy(block, data, static_cast<size_t>(size));
  auto* buffer = new NetworkEventBuffer(block, size);
  const int32_t id = Buffer_AddToTable(buffer);
  Network_PostDataEvent(socket->slotId, id, size, DataEventAddress(socket));
  if (Buffer_Get(id) == buffer) Buffer_Delete(id);
}

// The first two words of a header: its kind's word and its size.
struct HeaderWords {
  uint8_t bytes[8];
  HeaderWords(uint32_t word, int32_t size) { Network_PutWords(bytes, {word, static_cast<uint32_t>(size)}); }
};

const uint8_t* HeaderStart() {
  static const HeaderWords words(kNetworkDataWord, kNetworkHeaderSize);
  return words.bytes;
}

const uint8_t* DebugHeaderStart() {
  static const HeaderWords words(kNetworkDebugWord, kNetworkDebugHeaderSize);
  return words.bytes;
}

// Whether the bytes begin as the pattern does, as far as both go.
bool StartsLike(const uint8_t* bytes, size_t size, const uint8_t* pattern, size_t patternSize) {
  return std::memcmp(bytes, pattern, std::min(size, patternSize)) == 0;
}

// Whether the socket still carries the connection whose bytes a walk began
// with.
bool Unchanged(const CSocket* socket, uint32_t generation) {
  return !socket->destroyed && socket->generation == generation;
}

}  // namespace

int32_t Network_EventMap() { return g_EventMap; }

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, bool connected, const char* ip) {
  static const CValue* const type = KeyText("type");
  static const CValue* const id = KeyText("id");
  static const CValue* const socket = KeyText("socket");
  static const CValue* const address = KeyText("ip");
  FillEventMap({{type, CValue(connected ? eNetworkEvent_Connect : eNetworkEvent_Disconnect)},
                {id, CValue(serverId)},
                {socket, CValue(socketId)},
                {address, Text(ip)}});
  Dispatch();
}

void Network_PostDataEvent(int32_t id, int32_t bufferId, int32_t size, const char* ip) {
  static const CValue* const typeKey = KeyText("type");
  static const CValue* const idKey = KeyText("id");
  static const CValue* const bufferKey = KeyText("buffer");
  static const CValue* const sizeKey = KeyText("size");
  static const CValue* const address = KeyText("ip");
  FillEventMap({{typeKey, CValue(eNetworkEvent_Data)},
                {idKey, CValue(id)},
                {bufferKey, CValue(bufferId)},
                {sizeKey, CValue(size)},
                {address, Text(ip)}});
  Dispatch();
}

bool Network_DeliverStream(CSocket* socket) {
  const uint32_t generation = socket->generation;
  NetworkBytes& bytes = socket->pending;
  size_t offset = 0;
  while (offset < bytes.Size()) {
    const uint8_t* at = bytes.Data() + offset;
    const size_t left = bytes.Size() - offset;
    if (!StartsLike(at, left, HeaderStart(), 8)) {
      // No header: everything there is one block, as it arrived.
      DeliverBlock(socket, at, static_cast<int32_t>(left));
      if (!Unchanged(socket, generation)) return true;
      offset = bytes.Size();
      break;
    }
    if (left < static_cast<size_t>(kNetworkHeaderSize)) break;  // the header's rest is on its way
    const uint32_t length = Network_Word(at + 8);
    if (length > static_cast<uint32_t>(kNetworkMaxPacket)) {
      bytes.Clear();
      return false;
    }
    if (left - kNetworkHeaderSize < length) break;  // the payload's rest is on its way
    DeliverBlock(socket, at + kNetworkHeaderSize, static_cast<int32_t>(length));
    // Connected again or destroyed by the event: these bytes are no longer
    // the socket's.
    if (!Unchanged(socket, generation)) return true;
    offset += kNetworkHeaderSize + length;
  }
  bytes.Consume(offset);
  return true;
}

void Network_DeliverDatagram(CSocket* socket, const uint8_t* data, int32_t size) {
  const uint32_t generation = socket->generation;
  int32_t offset = 0;
  while (offset < size) {
    const uint8_t* at = data + offset;
    const int32_t left = size - offset;
    if (left >= kNetworkHeaderSize && std::memcmp(at, HeaderStart(), 8) == 0) {
      const uint32_t length = Network_Word(at + 8);
      // A length past the datagram's end is not a packet: the bytes arrive
      // as they are, below.
      if (length <= static_cast<uint32_t>(left - kNetworkHeaderSize)) {
        DeliverBlock(socket, at + kNetworkHeaderSize, static_cast<int32_t>(length));
        if (!Unchanged(socket, generation)) return;
        offset += kNetworkHeaderSize + static_cast<int32_t>(length);
        continue;
      }
    }
    DeliverBlock(socket, at, left);
    return;
  }
}

bool Network_DeliverDebugStream(CSocket* socket) {
  const uint32_t generation = socket->generation;
  NetworkBytes& bytes = socket->pending;
  size_t offset = 0;
  while (offset < bytes.Size()) {
    const uint8_t* at = bytes.Data() + offset;
    const size_t left = bytes.Size() - offset;
    if (!StartsLike(at, left, DebugHeaderStart(), 8)) {
      // Not a command: there is no slot to report these bytes under.
      offset = bytes.Size();
      break;
    }
    if (left < 16) break;
    size_t length = kNetworkDebugHeaderSize;
    if (Network_Word(at + 8) == 9) {
      // The watch command says its own length: at least its five words.
      const uint32_t total = Network_Word(at + 12);
      if (total < 20 || total > static_cast<uint32_t>(kNetworkMaxPacket)) {
        bytes.Clear();
        return false;
      }
      length = total;
    }
    if (left < length) break;
    if (g_NetworkDebugHooks.command != nullptr) g_NetworkDebugHooks.command(socket, at, static_cast<int32_t>(length));
    if (!Unchanged(socket, generation)) return true;
    offset += length;
  }
  bytes.Consume(offset);
  return true;
}

void Network_PollSocket(CSocket* socket, bool ready) {
  const uint32_t generation = socket->generation;
  if (socket->datagramHandle) {
    if (!ready) return;
    // Datagram by datagram, each walked on its own.
    static uint8_t datagram[65536];
    int32_t total = 0;
    for (int32_t count = 0; count < 1024 && total < kNetworkReadPerPoll; ++count) {
      const int n = socket->ReceiveFrom(datagram, sizeof datagram, socket->addressText);
      if (n < 0) return;
      total += n;
      Network_DeliverDatagram(socket, datagram, n);
      if (!Unchanged(socket, generation) || socket->mainHandle < 0) return;
    }
    return;
  }
  // Bytes may wait in the socket's own store too: what came with the
  // handshake's reply, or a raw peer's first bytes.  The end of a peer is
  // not looked for here: a client socket stays as it is until game code
  // destroys it or connects it again.
  if (ready) {
    bool closed = false;
    socket->ReadAvailable(kNetworkReadPerPoll, &closed);
  }
  if (socket->pending.Empty() || Network_DeliverStream(socket)) return;
  // A header announced more than any packet may hold: the connection is
  // closed, and the game told so.
  if (!Unchanged(socket, generation)) return;
  socket->Disconnect();
  socket->state = eNetworkState_Closed;
  Network_PostConnectEvent(socket->slotId, socket->slotId, false, "");
}
