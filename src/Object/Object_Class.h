// Objects and their events.
//
// An object (CObject) is the template of instances: flags, sprite, mask,
// depth, parent, physics properties, the events it reacts to, and two lists
// of instances: its own, and those of it or of any object below it in the
// parent chain.  An event (CEvent) is one piece of game code under an event
// address (type, number).  Events are looked up through the parent chain and
// run through PerformEvent with its nesting limit.
#pragma once

#include <cstdint>

class CCode;
class CInstance;
class GameImage;

// Event types.
enum : int32_t {
  ev_create = 0,
  ev_destroy = 1,
  ev_alarm = 2,
  ev_step = 3,
  ev_collision = 4,
  ev_keyboard = 5,
  ev_mouse = 6,
  ev_other = 7,
  ev_draw = 8,
  ev_keypress = 9,
  ev_keyrelease = 10,
};
constexpr int32_t kEventTypeSlots = 12;   // slot 11 stays empty
constexpr int32_t kEventNumberLimit = 256;  // event numbers of a record stay below this
constexpr int32_t kEventDepthLimit = 32;

// A list of instances in insertion order.  Nodes are small blocks of the
// memory manager; the instances themselves are not owned.
struct InstanceListNode {
  InstanceListNode* next;
  InstanceListNode* prev;
  CInstance* instance;
};

struct InstanceList {
  InstanceListNode* head = nullptr;
  InstanceListNode* tail = nullptr;
  int32_t count = 0;

  void Append(CInstance* instance);
  // Removes the first node that holds the instance; false when none does.
  bool Remove(CInstance* instance);
  // Frees every node.
  void Clear();
};

class CEvent {
 public:
  CEvent() = default;
  virtual ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Fills the event from the action record at a file offset: with compiled
  // code from its code index, else from its code text.  False when the
  // record does not lie inside the image.
  bool LoadFromChunk(uint32_t actionRecord, const GameImage& image);
  // Compiles text code under the running-event name; true with bytecode.
  bool Compile();
  // Runs the code for self and other.
  bool Execute(CInstance* self, CInstance* other);
  // Gives the event code text (owned copy) and a code object over it; used
  // by code built at run time and by tests.
  void SetText(const char* text);

  bool HasCode() const { return sourceText != nullptr; }

  CCode* code = nullptr;          // owned
  const char* sourceText = nullptr;  // not owned unless ownedText is set
  char* ownedText = nullptr;
};

struct EventSlot {
  CEvent** events = nullptr;
  int32_t count = 0;
};

class CObject {
 public:
  explicit CObject(int32_t index);
  ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  void Clear();
  void SetName(const char* name);
  void TakeName(char* block);

  // Loads the object record at a file offset.  False, after a console line,
  // when the record or one of its tables is malformed.
  bool LoadFromChunk(uint32_t record, const GameImage& image);
  bool Compile();

  // The event slot (type, number), growing the type's table with empty
  // events; null for a type outside 0..11 or a negative number.
  CEvent* GetEventSlot(int32_t type, int32_t number);
  CEvent* GetOwnEvent(int32_t type, int32_t number) const;
  CEvent* FindEvent(int32_t type, int32_t number) const;
  bool HasEvent(int32_t type, int32_t number) const;
  bool HasAncestor(int32_t index) const;
  // FindEvent that also tells which object (this or an ancestor) had it.
  CEvent* FindEventDefined(int32_t type, int32_t number, int32_t* definedIn) const;

  void AddInstance(CInstance* instance);
  void RemoveInstance(CInstance* instance);

  bool IsSolid() const { return (flags & 1) != 0; }
  bool IsVisible() const { return (flags & 2) != 0; }
  bool IsPersistent() const { return (flags & 4) != 0; }

  int32_t flags = 2;
  int32_t spriteIndex = -1;
  int32_t depth = 0;
  int32_t parentIndex = -1;
  int32_t maskIndex = -1;
  char* name = nullptr;
  int32_t index;

  uint8_t usesPhysics = 0;
  uint8_t sensor = 0;
  int32_t shape = 0;
  int32_t collisionGroup = 0;
  float density = 0.0f;
  float restitution = 0.0f;
  float linearDamping = 0.0f;
  float angularDamping = 0.0f;
  float friction = 0.0f;
  uint8_t awake = 0;
  uint8_t kinematic = 0;
  int32_t pointCount = 0;
  float* points = nullptr;  // x, y pairs, owned

  CObject* parent = nullptr;  // resolved parent

  EventSlot events[kEventTypeSlots];

  InstanceList instances;            // own instances
  InstanceList descendantInstances;  // of this object and every object below it

 private:
  // The own event of this object or its nearest ancestor, bounded by the
  // object count so that a parent cycle cannot loop.
  CEvent* FindInChain(int32_t type, int32_t number, int32_t* definedIn) const;
};

// --- Event dispatch --------------------------------------------------------

extern int32_t g_EventDepth;

// Marker word collected from the sprite fields of the object records.

// Changes whenever objects, their events or their parents may have changed
// (a handler found before is then found again).
extern uint32_t g_ObjectTablesGeneration;

CEvent* FindEventHandler(int32_t objectIndex, int32_t type, int32_t number, int32_t* definedIn);
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number);
void PerformInstanceEvent(CInstance* instance, CInstance* other, int32_t type, int32_t number);

// PerformInstanceEvent (instance, instance, type, number) for a run of
// instances: the handler found for an object serves its next instances
// while the object tables stay as they are.
struct EventHandlerCache {
  int32_t objectIndex = -1;
  uint32_t generation = 0;
  CEvent* event = nullptr;
  int32_t definedIn = -1;
};
// The instance's handler of the event through the cache, found again when
// the instance's object or the object tables changed since it was kept.
CEvent* FindEventHandlerCached(const CInstance* instance, int32_t type, int32_t number, EventHandlerCache* cache);
void PerformInstanceEventCached(CInstance* instance, int32_t type, int32_t number, EventHandlerCache* cache);

// Names of events and keys; the texts live in shared buffers valid until the
// next call.
const char* EventName(int32_t type, int32_t number);
const char* EventShortName(int32_t type, int32_t number);
const char* KeyName(int32_t key);
