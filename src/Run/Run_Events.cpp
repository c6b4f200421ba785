// Events run on every instance of the running room, and the library
// initialisation code, compiled and run on a temporary instance.
#include "Run/Run_Events.h"

#include <cstdio>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Support/Support_RunState.h"

// The library initialisation texts and their count; Event_FreeLibraryCode releases each entry and
// the table through MemoryManager::Free.
char** g_LibraryInitCode = nullptr;
int32_t g_LibraryInitCodeCount = 0;

void PerformEventAll(int32_t type, int32_t number) {
  if (g_NewRoom != -1 || g_CurrentRoom == nullptr) return;
  CInstance* instance = g_CurrentRoom->activeHead;
  while (instance != nullptr) {
    // The next instance is read before the event runs, so an event that unlinks or deletes this
    // instance does not cut the walk short.
    CInstance* next = instance->i_next;
    if (!instance->i_marked && !instance->i_deactivated)
      PerformEvent(instance, instance, instance->i_objindex, type, number);
    instance = next;
  }
}

// Returns false only when there is no table; otherwise true, even when an entry fails to compile.
// Empty or null entries are skipped, and each other entry compiles under the name
// "Library.<index>".
bool RunLibraryInitCode() {
  if (g_LibraryInitCode == nullptr) return false;
  for (int32_t i = 0; i < g_LibraryInitCodeCount; ++i) {
    const char* text = g_LibraryInitCode[i];
    if (text == nullptr || text[0] == '\0') continue;
    CCode* code = new CCode(text, false);
    char name[32];
    snprintf(name, sizeof(name), "Library.%d", i);
    Error_ClearLatch();
    if (code->Compile(name)) {
      // A temporary instance at 0,0 acts as both self and other, and is deleted once the code has
      // run.
      CInstance* temporary = new CInstance(0.0f, 0.0f, 0, 0, false);
      CValue result;
      Code_ExecuteWithErrors(temporary, temporary, code, &result);
      delete temporary;
    } else {
      char buffer[4096];
      snprintf(buffer, sizeof(buffer), "COMPILATION ERROR in library initialization code\n%s",
               g_LastError != nullptr ? g_LastError : "");
      Error_Show(buffer, true);
    }
    delete code;
  }
  return true;
}

// Clearing the pointer and the count makes a second call do nothing.
void Event_FreeLibraryCode() {
  if (g_LibraryInitCode == nullptr) return;
  for (int32_t i = 0; i < g_LibraryInitCodeCount; ++i)
    if (g_LibraryInitCode[i] != nullptr) MemoryManager::Free(g_LibraryInitCode[i]);
  MemoryManager::Free(g_LibraryInitCode);
  g_LibraryInitCode = nullptr;
  g_LibraryInitCodeCount = 0;
}
