// Objects: records, event slots, event lookup through the parent chain and
// the objects' instance lists.
#include "Object/Object_Class.h"

#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

extern bool g_HasBytecode;
extern int32_t g_DataVersion;

// --- Instance lists -----------------------------------------------------------

void InstanceList::Append(CInstance* instance) {
  InstanceListNode* node = static_cast<InstanceListNode*>(MEM_ALLOC(sizeof(InstanceListNode), true));
  node->instance = instance;
  node->prev = tail;
  if (tail != nullptr)
    tail->next = node;
  else
    head = node;
  tail = node;
  ++count;
}

bool InstanceList::Remove(CInstance* instance) {
  for (InstanceListNode* n = head; n != nullptr; n = n->next) {
    if (n->instance != instance) continue;
    if (n->prev != nullptr) n->prev->next = n->next; else head = n->next;
    if (n->next != nullptr) n->next->prev = n->prev; else tail = n->prev;
    MemoryManager::Free(n);
    --count;
    return true;
  }
  return false;
}

void InstanceList::Clear() {
  InstanceListNode* n = head;
  while (n != nullptr) {
    InstanceListNode* next = n->next;
    MemoryManager::Free(n);
    n = next;
  }
  head = tail = nullptr;
  count = 0;
}

// --- Events -------------------------------------------------------------------

namespace {
const char kEmptyText[] = "";
}

CEvent::~CEvent() {
  delete code;
  if (ownedText != nullptr) MemoryManager::Free(ownedText);
}

void CEvent::SetText(const char* text) {
  delete code;
  if (ownedText != nullptr) MemoryManager::Free(ownedText);
  const size_t len = strlen(text);
  ownedText = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  memcpy(ownedText, text, len + 1);
  sourceText = ownedText;
  code = new CCode(ownedText, false);
}

// Fills the event from its action record; any old code object is deleted first, so a load that
// fails leaves the event without code.
bool CEvent::LoadFromChunk(uint32_t actionRecord, const GameImage& image) {
  delete code;
  code = nullptr;
  // With bytecode the action record carries a code index at offset 32 instead of text, and
  // sourceText is pointed at a non-null constant so that HasCode reports code.
  if (g_HasBytecode) {
    int32_t codeIndex = 0;
    if (!image.ReadI32(actionRecord + 32, &codeIndex)) return false;
    sourceText = kEmptyText;
    code = new CCode(codeIndex, false);
    return true;
  }
  const char* text = nullptr;
  // Text mode reads the string field at offset 60; the object loader has already checked that 64
  // bytes of the action record exist.
  if (!image.StringField(actionRecord + 60, &text)) return false;
  // A null text offset leaves the event without code, so the lookup goes on
  // to the parent's event.
  sourceText = text;
  // CCode always gets a non-null pointer, even when sourceText stays null and the event counts as
  // empty.
  code = new CCode(text != nullptr ? text : kEmptyText, false);
  return true;
}

bool CEvent::Compile() {
  // Nothing is compiled with bytecode, without a code object, or once the code object is compiled,
  // so repeated calls are cheap and report success.
  if (g_HasBytecode || code == nullptr || code->compiled) return true;
  char name[1024];
  // The compiled-code name joins the running-event globals. CObject::Compile sets the type and
  // number, and the object and action come from its caller. Example: ev_alarm, number 3, action 0
  // gives "Object.<name>.Alarm 3.0".
  snprintf(name, sizeof(name), "Object.%s.%s.%d", Object_GetName(g_EventObject),
           EventShortName(g_EventType, g_EventNumber), g_EventAction);
  Error_ClearLatch();
  if (code->Compile(name)) return true;
  Error_ReportLastError("COMPILATION ERROR in code action\n%s", true);
  return false;
}

extern uint8_t g_ArgumentRelative;

bool CEvent::Execute(CInstance* self, CInstance* other) {
  // g_ArgumentRelative is zero while the event code runs and is restored afterwards, so an event
  // nested inside another neither inherits nor clobbers the outer setting.
  const uint8_t relative = g_ArgumentRelative;
  g_ArgumentRelative = 0;
  CValue result;
  // An event without a code object counts as success; the result value is discarded.
  bool ok = code != nullptr ? Code_ExecuteWithErrors(self, other, code, &result) : true;
  g_ArgumentRelative = relative;
  return ok;
}

// --- Objects --------------------------------------------------------------------

CObject::CObject(int32_t objectIndex) : index(objectIndex) {}

CObject::~CObject() {
  // Instances that still belong to the record lose their object instead of
  // keeping a pointer to freed memory (their list nodes go with the record).
  for (InstanceListNode* n = descendantInstances.head; n != nullptr; n = n->next) {
    if (n->instance->i_object == this) n->instance->i_object = nullptr;
    if (n->instance->i_oldobject == this) n->instance->i_oldobject = nullptr;
  }
  for (InstanceListNode* n = instances.head; n != nullptr; n = n->next) {
    if (n->instance->i_object == this) n->instance->i_object = nullptr;
    if (n->instance->i_oldobject == this) n->instance->i_oldobject = nullptr;
  }
  // Clear frees the list nodes only after the instance pointers above are detached; freeing them
  // first would leave these loops walking freed nodes.
  Clear();
  if (points != nullptr) MemoryManager::Free(points);
}

void CObject::Clear() {
  // Clearing changes the object tables, so any handler kept in an EventHandlerCache is looked up
  // again.
  ++g_ObjectTablesGeneration;
  spriteIndex = -1;
  // The reset values match the member defaults: visible only (flag 2), with no sprite, mask or
  // parent.
  flags = 2;
  depth = 0;
  parentIndex = -1;
  maskIndex = -1;
  parent = nullptr;
  if (name != nullptr) MemoryManager::Free(name);
  name = nullptr;
  for (EventSlot& slot : events) {
    // Each slot owns its events and its pointer array. Both are freed and the slot left empty, so
    // GetEventSlot can grow it again.
    for (int32_t i = 0; i < slot.count; ++i) delete slot.events[i];
    if (slot.events != nullptr) MemoryManager::Free(slot.events);
    slot.events = nullptr;
    slot.count = 0;
  }
  instances.Clear();
  descendantInstances.Clear();
}

void CObject::SetName(const char* text) {
  if (name != nullptr) MemoryManager::Free(name);
  name = nullptr;
  // A null text leaves the object without a name rather than failing.
  if (text == nullptr) return;
  const size_t len = strlen(text);
  name = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  memcpy(name, text, len + 1);
}

// Takes ownership of block. It is later released with MemoryManager::Free, so it must come from
// the memory manager; the old name is freed first.
void CObject::TakeName(char* block) {
  if (name != nullptr) MemoryManager::Free(name);
  name = block;
}

CEvent* CObject::GetEventSlot(int32_t type, int32_t number) {
  // Incremented even when the call returns null.
  ++g_ObjectTablesGeneration;  // the caller may change the event
  if (type < 0 || type >= kEventTypeSlots || number < 0) return nullptr;
  EventSlot& slot = events[type];
  if (number >= slot.count) {
    // Grows to exactly number + 1 entries. Example: count 2 and number 4 allocates five pointers,
    // copies the first two and creates three empty events at 2..4, so every entry below count is
    // non-null.
    CEvent** grown = static_cast<CEvent**>(MEM_ALLOC(static_cast<int>(sizeof(CEvent*) * (number + 1)), true));
    if (slot.events != nullptr) {
      memcpy(grown, slot.events, sizeof(CEvent*) * slot.count);
      MemoryManager::Free(slot.events);
    }
    for (int32_t i = slot.count; i <= number; ++i) grown[i] = new CEvent();
    slot.events = grown;
    slot.count = number + 1;
  }
  return slot.events[number];
}

CEvent* CObject::GetOwnEvent(int32_t type, int32_t number) const {
  if (type < 0 || type >= kEventTypeSlots || number < 0) return nullptr;
  const EventSlot& slot = events[type];
  if (number >= slot.count) return nullptr;
  CEvent* event = slot.events[number];
  // Slots made by growth have no text, so an empty slot reads as absent and the chain lookup goes
  // on to ancestors.
  return event != nullptr && event->HasCode() ? event : nullptr;
}

CEvent* CObject::FindInChain(int32_t type, int32_t number, int32_t* definedIn) const {
  // A parent chain from the file may loop; no chain is longer than the
  // number of objects.
  const CObject* object = this;
  for (int32_t steps = 0; object != nullptr && steps <= g_ObjectCount; ++steps) {
    CEvent* event = object->GetOwnEvent(type, number);
    if (event != nullptr) {
      if (definedIn != nullptr) *definedIn = object->index;
      return event;
    }
    // Ancestors are reached by parentIndex through Object_Get, not through the resolved parent
    // pointer; an index with no object ends the chain.
    object = object->parentIndex >= 0 ? Object_Get(object->parentIndex) : nullptr;
  }
  return nullptr;
}

CEvent* CObject::FindEventDefined(int32_t type, int32_t number, int32_t* definedIn) const {
  CEvent* event = FindInChain(type, number, definedIn);
  // Only collision events get the second search, and only when neither this object nor its
  // ancestors handle the other object directly.
  if (event != nullptr || type != ev_collision) return event;
  // A collision event against an ancestor of the other object counts too.
  const CObject* other = Object_Get(number);
  int32_t steps = 0;
  // Walks the other object's ancestors, nearest first, and searches this object's whole chain for
  // each. Example: this object handles collision with B, and the other is C whose parent is B; the
  // direct search for C fails, then B's event is found.
  while (other != nullptr && other->parentIndex >= 0 && steps++ <= g_ObjectCount) {
    event = FindInChain(ev_collision, other->parentIndex, definedIn);
    if (event != nullptr) return event;
    other = Object_Get(other->parentIndex);
  }
  return nullptr;
}

CEvent* CObject::FindEvent(int32_t type, int32_t number) const { return FindEventDefined(type, number, nullptr); }

bool CObject::HasEvent(int32_t type, int32_t number) const { return FindInChain(type, number, nullptr) != nullptr; }

bool CObject::HasAncestor(int32_t ancestor) const {
  const CObject* object = this;
  // The object never counts as its own ancestor. A missing parent or object returns false, and a
  // cycle ends after g_ObjectCount + 1 steps.
  for (int32_t steps = 0; steps <= g_ObjectCount; ++steps) {
    if (object->parentIndex < 0) return false;
    if (object->parentIndex == ancestor) return true;
    object = Object_Get(object->parentIndex);
    if (object == nullptr) return false;
  }
  return false;
}

// The instance joins this object's own list once, and the descendant lists of this object and
// every resolved ancestor, so a parent's descendant list also holds its children's instances.
void CObject::AddInstance(CInstance* instance) {
  instances.Append(instance);
  // The watcher runs after the own list holds the instance but before any descendant list does.
  if (g_ObjectListWatchers.joined != nullptr) g_ObjectListWatchers.joined(this, instance);
  CObject* object = this;
  for (int32_t steps = 0; object != nullptr && steps <= g_ObjectCount; ++steps) {
    object->descendantInstances.Append(instance);
    // Follows the resolved parent pointer, unlike the event lookup, which follows parentIndex.
    object = object->parent;
  }
}

void CObject::RemoveInstance(CInstance* instance) {
  instances.Remove(instance);
  if (g_ObjectListWatchers.left != nullptr) g_ObjectListWatchers.left(this, instance);
  // With i_staleparents set, the chain from this object is not walked; Object_RemoveFromAllLists
  // handles the lists instead, and the flag is reset.
  if (instance->i_staleparents) {
    Object_RemoveFromAllLists(instance);
    instance->i_staleparents = 0;
    return;
  }
  CObject* object = this;
  for (int32_t steps = 0; object != nullptr && steps <= g_ObjectCount; ++steps) {
    object->descendantInstances.Remove(instance);
    object = object->parent;
  }
}

// --- Loading ----------------------------------------------------------------------

namespace {

// Reinterprets the 32 raw bits of the field as a float; on a failed read, out is left unchanged.
bool ReadFloat(const GameImage& image, uint32_t offset, float* out) {
  uint32_t bits = 0;
  if (!image.ReadU32(offset, &bits)) return false;
  memcpy(out, &bits, sizeof(float));
  return true;
}

}  // namespace

bool CObject::LoadFromChunk(uint32_t record, const GameImage& image) {
  ++g_ObjectTablesGeneration;
  const char* recordName = nullptr;
  // The name is read before Clear, so a record with a bad name returns with the object's old
  // contents intact.
  if (!image.StringField(record, &recordName)) {
    g_DebugConsole->Output("OBJT: object %d has a bad name\n", index);
    return false;
  }
  Clear();
  int32_t word[8];
  // The fixed header is eight 32-bit words; word 0 is the name field already read above.
  for (int32_t i = 0; i < 8; ++i) {
    if (!image.ReadI32(record + 4 * static_cast<uint32_t>(i), &word[i])) {
      g_DebugConsole->Output("OBJT: object %d runs past the end of the file\n", index);
      return false;
    }
  }
  uint32_t sprite = static_cast<uint32_t>(word[1]);
  // Only when bits 28..30 are clear is the top bit taken out of the index and collected into
  // g_ObjectMarker. Example: 0x80000005 adds 0x80000000 to the marker and gives sprite 5; a value
  // with any of bits 28..30 set is kept whole.
  if ((sprite & 0x70000000u) == 0) {
    g_ObjectMarker |= sprite & 0x80000000u;
    sprite &= 0x7FFFFFFFu;
  }
  spriteIndex = static_cast<int32_t>(sprite);
  flags = 0;
  // flags starts at zero here, unlike Clear's default: word 2 sets visible, word 3 solid and word
  // 5 persistent.
  if (word[2] != 0) flags |= 2;
  if (word[3] != 0) flags |= 1;
  depth = word[4];
  if (word[5] != 0) flags |= 4;
  parentIndex = word[6];
  maskIndex = word[7];
  SetName(recordName);

  // Without physics data (versions below 6) the event table follows the 32-byte header directly.
  uint32_t table = record + 32;
  usesPhysics = 0;
  pointCount = 0;
  if (points != nullptr) MemoryManager::Free(points);
  points = nullptr;
  if (g_DataVersion >= 6) {
    int32_t v[9];
    for (int32_t i = 0; i < 9; ++i)
      if (!image.ReadI32(record + 32 + 4 * static_cast<uint32_t>(i), &v[i])) {
        g_DebugConsole->Output("OBJT: object %d runs past the end of the file\n", index);
        return false;
      }
    usesPhysics = v[0] != 0;
    sensor = v[1] != 0;
    shape = v[2];
    // These float reads go unchecked because the nine-word read above already covered offsets
    // 32..67.
    ReadFloat(image, record + 44, &density);
    ReadFloat(image, record + 48, &restitution);
    collisionGroup = v[5];
    ReadFloat(image, record + 56, &linearDamping);
    ReadFloat(image, record + 60, &angularDamping);
    const int32_t n = v[8];
    uint32_t pointsAt = record + 68;
    // Version 9 and later add friction, awake and kinematic at offsets 68..79 and move the points
    // to offset 80; older data gets friction 0.2, awake and not kinematic.
    if (g_DataVersion >= 9) {
      int32_t a = 0, k = 0;
      if (!ReadFloat(image, record + 68, &friction) || !image.ReadI32(record + 72, &a) ||
          !image.ReadI32(record + 76, &k)) {
        g_DebugConsole->Output("OBJT: object %d runs past the end of the file\n", index);
        return false;
      }
      awake = a != 0;
      kinematic = k != 0;
      pointsAt = record + 80;
    } else {
      friction = 0.2f;
      awake = 1;
      kinematic = 0;
    }
    // Each point is two floats, 8 bytes; the count must be non-negative and all points must lie
    // inside the image.
    if (n < 0 || !image.Has(pointsAt, static_cast<uint32_t>(n) * 8u) || n > (1 << 24)) {
      g_DebugConsole->Output("OBJT: object %d has a bad physics point count %d\n", index, n);
      return false;
    }
    if (n > 0) {
      points = static_cast<float*>(MEM_ALLOC(n * 8, false));
      for (int32_t i = 0; i < 2 * n; ++i) ReadFloat(image, pointsAt + 4 * static_cast<uint32_t>(i), &points[i]);
    }
    pointCount = n;
    // The event table follows the points. Example: version 9 with n = 3 puts the table at record +
    // 80 + 24 = record + 104.
    table = pointsAt + static_cast<uint32_t>(n) * 8u;
  }

  int32_t typeCount = 0;
  // The table is a type count of at most kEventTypeSlots, then one list offset per type; types
  // past the count keep empty slots.
  if (!image.ReadI32(table, &typeCount) || typeCount < 0 || typeCount > kEventTypeSlots ||
      !image.Has(table + 4, static_cast<uint32_t>(typeCount) * 4u)) {
    g_DebugConsole->Output("OBJT: object %d has a bad event table\n", index);
    return false;
  }
  for (int32_t type = 0; type < typeCount; ++type) {
    uint32_t listOffset = 0;
    image.ReadU32(table + 4 + 4 * static_cast<uint32_t>(type), &listOffset);
    std::vector<uint32_t> records;
    // Each type's offset leads to a list of event record offsets, read with the image size as the
    // limit.
    if (!image.OffsetList(listOffset, image.Size(), &records)) {
      g_DebugConsole->Output("OBJT: object %d has a bad event list for type %d\n", index, type);
      return false;
    }
    for (uint32_t eventRecord : records) {
      int32_t number = 0;
      uint32_t action = 0;
      // An event record gives its number at offset 0 and its action record offset at offset 8. The
      // action needs 64 bytes so that both the code index at 32 and the text field at 60 can be
      // read.
      if (eventRecord == 0 || !image.ReadI32(eventRecord, &number) || !image.ReadU32(eventRecord + 8, &action) ||
          number < 0 || number >= kEventNumberLimit || !image.Has(action, 64)) {
        g_DebugConsole->Output("OBJT: object %d has a bad event record of type %d\n", index, type);
        return false;
      }
      // A number repeated in the file loads into the same slot, replacing the earlier code.
      CEvent* event = GetEventSlot(type, number);
      if (!event->LoadFromChunk(action, image)) {
        g_DebugConsole->Output("OBJT: object %d has a bad action of type %d\n", index, type);
        return false;
      }
    }
  }
  return true;
}

bool CObject::Compile() {
  for (int32_t type = 0; type < kEventTypeSlots; ++type) {
    for (int32_t number = 0; number < events[type].count; ++number) {
      // The running-event globals are set for each event so that CEvent::Compile names the code by
      // type and number. The first failure stops the walk and leaves them at that event.
      g_EventType = type;
      g_EventNumber = number;
      CEvent* event = events[type].events[number];
      if (event != nullptr && event->HasCode() && !event->Compile()) return false;
    }
  }
  return true;
}
