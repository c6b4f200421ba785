// What the world benchmarks share: giving an object's event its code,
// compiled at once (a benchmark whose code does not compile stops).
#pragma once

#include <cstdio>
#include <cstdlib>

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"

namespace bench {

inline void SetEvent(int32_t object, int32_t type, int32_t number, const char* code) {
  CEvent* event = Object_Get(object)->GetEventSlot(type, number);
  event->SetText(code);
  g_EventObject = object;
  g_EventType = type;
  g_EventNumber = number;
  if (!event->Compile()) {
    std::fprintf(stderr, "%s\n", g_LastError != nullptr ? g_LastError : "compile error");
    std::exit(1);
  }
}

}  // namespace bench
