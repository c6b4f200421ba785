// The keyboard and mouse phases.
#include "Run/IO_Dispatch.h"

#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_InstanceCommands.h"
#include "Run/Run_InstanceWorld.h"
#include "Run/Run_Step.h"

int32_t g_MouseRoomX = 0, g_MouseRoomY = 0;
int32_t g_MouseRoomPrevX = 0, g_MouseRoomPrevY = 0;
// While this stays zero, IO_HandleMouse returns before updating the coordinates, so both the
// current and previous room positions keep their values from the last visible phase.
uint8_t g_WindowVisible = 1;

namespace {

// The key events bump the stamp once per pass.
void KeyPass(int32_t type, int32_t key) {
  // The post-increment passes the stamp as it was before this pass, so every pass gets its own
  // value and any later pass gets a higher one.
  const uint64_t before = g_EventStamp++;
  Run_PerformListedEvent(type, key, before);
}

// The mouse passes bump the stamp once for each listed object that exists,
// just before its instances are visited.  With underMouse, only instances
// whose mask covers the test point qualify.
template <typename Test>
void MousePass(int32_t number, Test test) {
  // Numbers outside 0–255 dispatch nothing, so the list table is never read beyond that range.
  if (number < 0 || number >= 256) return;
  const EventObjectList& list = g_EventObjectLists[ev_mouse][number];
  for (int32_t i = 0; i < list.count; ++i) {
    CObject* object = Object_Get(list.objects[i]);
    if (object == nullptr) continue;
    // The stamp is bumped only for listed objects that resolve; an index Object_Get rejects is
    // skipped without consuming one.
    const uint64_t before = g_EventStamp++;
    for (InstanceListNode* node = object->instances.head; node != nullptr;) {
      // The next node is saved before the event runs, so the walk can continue past whatever the
      // event does to the current node.
      InstanceListNode* next = node->next;
      CInstance* instance = node->instance;
      // The position test runs only for instances that already qualify, so the collision checks
      // are skipped for the rest.
      if (Run_InstanceQualifies(instance, before) && test(instance))
        PerformInstanceEvent(instance, instance, ev_mouse, number);
      node = next;
    }
  }
}

bool Under(CInstance* instance, int32_t x, int32_t y) {
  return instance->CollisionPoint(static_cast<float>(x), static_cast<float>(y), true);
}

// A button counts as held when it is down or was pressed, so a press already released by this
// phase still gets a held event.
bool HeldOrPressed(int button) { return IO_MouseButtonDown(button, 0) || IO_MouseButtonPressed(button, 0); }

}  // namespace

void IO_KeyboardEventPass(int32_t key) { KeyPass(ev_keyboard, key); }
void IO_KeyPressEventPass(int32_t key) { KeyPass(ev_keypress, key); }
void IO_KeyReleaseEventPass(int32_t key) { KeyPass(ev_keyrelease, key); }

void IO_GlobalMouseEventPass(int32_t number) {
  MousePass(number, [](CInstance*) { return true; });
}

void IO_MouseEventPass(int32_t number) {
  MousePass(number, [](CInstance* instance) { return Under(instance, g_MouseRoomX, g_MouseRoomY); });
}

void IO_MouseEnterLeave() {
  MousePass(10, [](CInstance* instance) {
    return Under(instance, g_MouseRoomX, g_MouseRoomY) && !Under(instance, g_MouseRoomPrevX, g_MouseRoomPrevY);
  });
  MousePass(11, [](CInstance* instance) {
    return Under(instance, g_MouseRoomPrevX, g_MouseRoomPrevY) && !Under(instance, g_MouseRoomX, g_MouseRoomY);
  });
}

void IO_HandleKeyboard() {
  bool anyHeld = false, anyPressed = false, anyReleased = false;
  // Keys start at 8 because codes 0 and 1 are taken by the summary passes after the loop. For
  // example, if only key 65 is newly pressed, it gets a keyboard pass and a key-press pass for 65,
  // then the summary passes send 1, 1 and 0.
  for (int32_t key = 8; key < 256; ++key) {
    const bool pressed = IO_KeyPressed(key);
    if (IO_KeyDown(key) || pressed) {
      anyHeld = true;
      IO_KeyboardEventPass(key);
      if (pressed) {
        anyPressed = true;
        IO_KeyPressEventPass(key);
      }
    }
    if (IO_KeyReleased(key)) {
      anyReleased = true;
      IO_KeyReleaseEventPass(key);
    }
  }
  IO_KeyboardEventPass(anyHeld ? 1 : 0);
  IO_KeyPressEventPass(anyPressed ? 1 : 0);
  IO_KeyReleaseEventPass(anyReleased ? 1 : 0);
}

void IO_HandleMouse() {
  if (!g_WindowVisible) return;
  // The old position is saved before the new one is read, so IO_MouseEnterLeave compares two
  // consecutive phases. On the first phase the previous position is (0, 0).
  g_MouseRoomPrevX = g_MouseRoomX;
  g_MouseRoomPrevY = g_MouseRoomY;
  g_MouseRoomX = Window_ViewsMouseX(0);
  g_MouseRoomY = Window_ViewsMouseY(0);

  bool any = false;
  // Buttons 1–3 map to held events 0–2 and global 50–52. If no button is held, event 3 runs
  // instead.
  for (int button = 1; button <= 3; ++button) {
    if (!HeldOrPressed(button)) continue;
    any = true;
    IO_MouseEventPass(button - 1);
    IO_GlobalMouseEventPass(49 + button);
  }
  if (!any) IO_MouseEventPass(3);
  // For example, a fresh press of button 2 runs event 5 and global events 12 and 54. A release of
  // the same button runs event 8 and global events 13 and 57.
  for (int button = 1; button <= 3; ++button) {
    if (!IO_MouseButtonPressed(button, 0)) continue;
    IO_MouseEventPass(3 + button);
    IO_GlobalMouseEventPass(12);
    IO_GlobalMouseEventPass(52 + button);
  }
  for (int button = 1; button <= 3; ++button) {
    if (!IO_MouseButtonReleased(button, 0)) continue;
    IO_MouseEventPass(6 + button);
    IO_GlobalMouseEventPass(13);
    IO_GlobalMouseEventPass(55 + button);
  }
  // Enter (10) and leave (11) are dispatched after all the button events.
  IO_MouseEnterLeave();
  if (IO_MouseWheelUp(0)) IO_GlobalMouseEventPass(60);
  if (IO_MouseWheelDown(0)) IO_GlobalMouseEventPass(61);
}
