// Event dispatch: finding an event's handler through the parent chain and
// running it with the nesting limit; the names of events and keys used in
// compiled-code names and error reports.
#include <cstdio>
#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/Inline.h"
#include "Support/Support_RunState.h"

// Current nesting of PerformFoundEvent, kept within kEventDepthLimit.
int32_t g_EventDepth = 0;
// Starts at 1, so a fresh EventHandlerCache, whose generation is 0, never matches before its first
// lookup.
uint32_t g_ObjectTablesGeneration = 1;

CEvent* FindEventHandler(int32_t objectIndex, int32_t type, int32_t number, int32_t* definedIn) {
  // definedIn is preset to the requested object, so it holds a value even when no object exists;
  // FindEventDefined overwrites it only when a handler is found.
  if (definedIn != nullptr) *definedIn = objectIndex;
  CObject* object = Object_Get(objectIndex);
  if (object == nullptr) return nullptr;
  return object->FindEventDefined(type, number, definedIn);
}

namespace {

// Runs an event's code as CEvent::Execute does; code for the virtual machine
// (the usual case) goes to it directly, without the result value that an
// event throws away and the calls between.
inline void RunEventCode(CEvent* event, CInstance* self, CInstance* other) {
  CCode* code = event->code;
  // Events without a code object, and every event when g_UseVM is off, go through CEvent::Execute.
  if (code == nullptr || !g_UseVM) {
    event->Execute(self, other);
    return;
  }
  // Uses the same save, clear and restore of g_ArgumentRelative as CEvent::Execute, so a nested
  // event sees a cleared value and the outer one comes back afterwards.
  const uint8_t relative = g_ArgumentRelative;
  g_ArgumentRelative = 0;
  Error_ClearLatch();
  Code_ExecuteOnVM(self, other, code, nullptr);
  g_ArgumentRelative = relative;
}

// PerformEvent once the handler is found: the nesting limit, and the
// running-event values around the code.  (Inline: it runs once for every
// instance of a step's event walks.)
FORCE_INLINE inline void PerformFoundEvent(CInstance* self, CInstance* other, CEvent* event, int32_t definedIn, int32_t type,
                                           int32_t number) {
  // The depth is raised before the check. Example: with 32 events already nested, the 33rd raises
  // it to 33, reports the error, lowers it back to 32 and does not run.
  if (++g_EventDepth > kEventDepthLimit) {
    Error_ReportRunTime(
        "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting", true);
    --g_EventDepth;
    return;
  }
  // The running-event values are saved and restored around the code, so after a nested event the
  // outer event's values are current again. g_EventObject gets the object that defined the code,
  // which may be an ancestor of self's object.
  const int32_t savedObject = g_EventObject;
  const int32_t savedType = g_EventType;
  const int32_t savedNumber = g_EventNumber;
  g_EventObject = definedIn;
  g_EventType = type;
  g_EventNumber = number;
  RunEventCode(event, self, other);
  g_EventObject = savedObject;
  g_EventType = savedType;
  g_EventNumber = savedNumber;
  --g_EventDepth;
}

}  // namespace

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number) {
  // No event runs while g_NewRoom holds anything other than -1.
  if (g_NewRoom != -1) return;
  int32_t definedIn = objectIndex;
  // The lookup changes definedIn from the requested object to the object whose event was found.
  CEvent* event = FindEventHandler(objectIndex, type, number, &definedIn);
  if (event == nullptr) return;
  PerformFoundEvent(self, other, event, definedIn, type, number);
}

void PerformInstanceEvent(CInstance* instance, CInstance* other, int32_t type, int32_t number) {
  if (instance == nullptr) return;
  // Dispatches by the instance's object index; a null instance does nothing.
  PerformEvent(instance, other, instance->i_objindex, type, number);
}

CEvent* FindEventHandlerCached(const CInstance* instance, int32_t type, int32_t number, EventHandlerCache* cache) {
  // The cache is keyed only on the instance's object and the tables generation, not on type or
  // number, so one cache serves one event address. Example: reusing a step cache for draw events
  // would return the step handler.
  if (instance->i_objindex != cache->objectIndex || g_ObjectTablesGeneration != cache->generation) {
    cache->objectIndex = instance->i_objindex;
    cache->generation = g_ObjectTablesGeneration;
    cache->definedIn = instance->i_objindex;
    // A null result is cached too, so the next instances of an object without the handler skip the
    // lookup.
    cache->event = FindEventHandler(instance->i_objindex, type, number, &cache->definedIn);
  }
  return cache->event;
}

void PerformInstanceEventCached(CInstance* instance, int32_t type, int32_t number, EventHandlerCache* cache) {
  if (instance == nullptr || g_NewRoom != -1) return;
  // The handler of the last instance serves the next of the same object
  // while the tables stay as they were, without a call.
  CEvent* event = cache->event;
  // Repeats the test in FindEventHandlerCached inline, so a hit avoids the call.
  if (instance->i_objindex != cache->objectIndex || g_ObjectTablesGeneration != cache->generation)
    event = FindEventHandlerCached(instance, type, number, cache);
  if (event == nullptr) return;
  // The instance is passed as both self and other.
  PerformFoundEvent(instance, instance, event, cache->definedIn, type, number);
}

// --- Names ----------------------------------------------------------------------

namespace {

const char kUnknown[] = "<unknown>";

char g_KeyNameBuffer[64];
char g_EventNameBuffer[512];

// Names the keys that KeyName does not format itself; every other code gives kUnknown.
const char* KeyTableName(int32_t key) {
  switch (key) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: return kUnknown;
  }
}

// Mouse event names: fixed ones and the two joysticks' button ranges.
const char* MouseName(int32_t number, char* buffer, size_t size) {
  static const char* const kFixed[62] = {
      "Left Button", "Right Button", "Middle Button", "No Button", "Left Pressed", "Right Pressed",
      "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter", "Mouse Leave",
      nullptr, nullptr, nullptr, nullptr, "Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up",
      "Joystick 1 Down", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, "Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up", "Joystick 2 Down", nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, "Glob Left Button", "Glob Right Button", "Glob Middle Button",
      "Glob Left Pressed", "Glob Right Pressed", "Glob Middle Pressed", "Glob Left Released",
      "Glob Right Released", "Glob Middle Released", nullptr, "Mouse Wheel Up", "Mouse Wheel Down",
  };
  // Example: 23 lies in 21..28 and gives "Joystick 1 Button 3"; 40 gives "Joystick 2 Button 5"; a
  // null entry such as 12 gives kUnknown.
  if (number < 0 || number > 61) return kUnknown;
  if (number >= 21 && number <= 28) {
    // The text goes into the caller's buffer and lives only as long as that buffer does.
    snprintf(buffer, size, "Joystick 1 Button %d", number - 20);
    return buffer;
  }
  if (number >= 36 && number <= 43) {
    snprintf(buffer, size, "Joystick 2 Button %d", number - 35);
    return buffer;
  }
  return kFixed[number] != nullptr ? kFixed[number] : kUnknown;
}

const char* OtherName(int32_t number, char* buffer, size_t size) {
  static const char* const kFixed[10] = {"Outside Room", "Intersect Boundary", "Game Start", "Game End",
                                         "Room Start",   "Room End",           "No More Lives", "Animation End",
                                         "End Of Path",  "No More Health"};
  // Example: 12 gives "User Defined 2", 43 "Outside View 3" and 53 "Boundary View 3"; 26..29 and
  // 31..39 give kUnknown.
  if (number >= 0 && number <= 9) return kFixed[number];
  if (number >= 10 && number <= 25) {
    snprintf(buffer, size, "User Defined %d", number - 10);
    return buffer;
  }
  if (number == 30) return "Close Button";
  if (number >= 40 && number <= 47) {
    snprintf(buffer, size, "Outside View %d", number - 40);
    return buffer;
  }
  if (number >= 50 && number <= 57) {
    snprintf(buffer, size, "Boundary View %d", number - 50);
    return buffer;
  }
  return kUnknown;
}

const char* AsyncLoadName(int32_t number) {
  if (number == 60) return "Image Loaded";
  if (number == 61) return "Sound Loaded";
  return kUnknown;
}

}  // namespace

const char* KeyName(int32_t key) {
  // Digits and capital letters print as the character itself, so 65 gives "A-key"; 100 gives
  // "Keypad-4", and 112..123 give F1..F12 (115 gives "F4").
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
    snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "%c-key", static_cast<char>(key));
  } else if (key >= 96 && key <= 105) {
    snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "Keypad-%d", key - 96);
  } else if (key >= 112 && key <= 123) {
    snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "F%d", key - 111);
  } else if (key >= 0 && key <= 111) {
    snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "%s", KeyTableName(key));
  } else {
    snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "%s", kUnknown);
  }
  // Every call overwrites g_KeyNameBuffer; the event-name functions copy the text into their own
  // buffer at once.
  return g_KeyNameBuffer;
}

const char* EventName(int32_t type, int32_t number) {
  char part[64];
  // EventName and EventShortName both write g_EventNameBuffer, so a second call of either replaces
  // the text the first one returned.
  char* out = g_EventNameBuffer;
  const size_t size = sizeof(g_EventNameBuffer);
  switch (type) {
    case ev_create: snprintf(out, size, "Create Event"); break;
    case ev_destroy: snprintf(out, size, "Destroy Event"); break;
    case ev_alarm: snprintf(out, size, "Alarm Event for alarm %d", number); break;
    case ev_step: snprintf(out, size, " Step Event%d", number); break;
    case ev_collision: {
      char name[256];
      snprintf(name, sizeof(name), "%s", Object_GetName(number));
      snprintf(out, size, " Step Event%s", name);
      break;
    }
    case ev_keyboard: snprintf(out, size, "Keyboard Event for %s Key", KeyName(number)); break;
    // part is a local buffer, and its text is copied into the shared buffer before the function
    // returns.
    case ev_mouse: snprintf(out, size, "Mouse Event for %s", MouseName(number, part, sizeof(part))); break;
    case ev_other:
      // Numbers 60 and above are named through AsyncLoadName; 58 and 59 go to OtherName and give
      // kUnknown.
      if (number >= 60)
        snprintf(out, size, "Web Event: %s", AsyncLoadName(number));
      else
        snprintf(out, size, "Other Event: %s", OtherName(number, part, sizeof(part)));
      break;
    case ev_draw: snprintf(out, size, "Draw Event"); break;
    case ev_keypress: snprintf(out, size, "Key Press Event for %s Key", KeyName(number)); break;
    case ev_keyrelease: snprintf(out, size, "Key Release Event for %s Key", KeyName(number)); break;
    default: snprintf(out, size, "<Unknown Event>"); break;
  }
  return out;
}

const char* EventShortName(int32_t type, int32_t number) {
  char part[64];
  char* out = g_EventNameBuffer;
  const size_t size = sizeof(g_EventNameBuffer);
  switch (type) {
    case ev_create: snprintf(out, size, "Create"); break;
    case ev_destroy: snprintf(out, size, "Destroy"); break;
    case ev_alarm: snprintf(out, size, "Alarm %d", number); break;
    case ev_step:
      // Number 1 gives "BeginStep", 2 gives "EndStep" and any other number gives "Step".
      snprintf(out, size, "%sStep", number == 1 ? "Begin" : number == 2 ? "End" : "");
      break;
    case ev_collision: {
      char name[256];
      snprintf(name, sizeof(name), "%s", Object_GetName(number));
      snprintf(out, size, "%s", name);
      break;
    }
    case ev_keyboard: snprintf(out, size, "%s", KeyName(number)); break;
    case ev_mouse: snprintf(out, size, "%s", MouseName(number, part, sizeof(part))); break;
    case ev_other:
      // Numbers outside 0..57, negatives included, go to AsyncLoadName, which names only 60 and
      // 61.
      if (number >= 0 && number <= 57)
        snprintf(out, size, "%s", OtherName(number, part, sizeof(part)));
      else
        snprintf(out, size, "%s", AsyncLoadName(number));
      break;
    case ev_draw: snprintf(out, size, "Draw"); break;
    case ev_keypress: snprintf(out, size, "press %s", KeyName(number)); break;
    case ev_keyrelease: snprintf(out, size, "release %s", KeyName(number)); break;
    // Any type outside the enum lands here, including the empty slot 11.
    default: snprintf(out, size, "<Unknown Event>"); break;
  }
  return out;
}
