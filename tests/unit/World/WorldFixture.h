// A running room with objects built in code, event code compiled from text
// and run on the virtual machine, the game group of built-in functions and
// a "log" built-in that records what game code hands it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM.h"
#include "Function/Function_Services.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceWorld.h"
#include "Runner/Runner_Services.h"
#include "TestSupport.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

namespace world_test {

inline std::string& Log() {
  static std::string log;
  return log;
}

// log(a, b, ...) appends "a,b;" (integers without decimals).
inline void F_Log(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  for (int i = 0; i < argc; ++i) {
    if (i > 0) Log() += ",";
    if (args[i].IsString()) {
      Log() += args[i].Text();
    } else {
      char buffer[64];
      std::snprintf(buffer, sizeof(buffer), "%.10g", args[i].val);
      Log() += buffer;
    }
  }
  Log() += ";";
  result.SetReal(0.0);
}
// The running event's defining object (what event_object reports).
inline void F_EventObject(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(g_EventObject); }
inline void F_EventDepth(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(g_EventDepth); }

// Test sprites by index.
inline std::map<int32_t, InstanceSpriteInfo>& Sprites() {
  static std::map<int32_t, InstanceSpriteInfo> sprites;
  return sprites;
}
inline bool TestSpriteInfo(int32_t sprite, InstanceSpriteInfo* out) {
  auto it = Sprites().find(sprite);
  if (it == Sprites().end()) return false;
  *out = it->second;
  return true;
}

inline int& GameEndRequests() {
  static int count = 0;
  return count;
}
inline void RequestGameEnd() { ++GameEndRequests(); }

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Error_Reset();
    g_ErrorHooks.requestGameEnd = RequestGameEnd;
    GameEndRequests() = 0;
    g_UseVM = 1;
    g_ErrorOnUnsetVariable = false;
    Variable_BuiltIn_Init();
    Run_ClearPendingLists();  // installs the instance world and its variables
    Variable_Init();
    VM_Init();
    Code_Constant_Free();
    Code_Constant_Init();
    Code_Function_Free();
    InitGameFunctions();
    Code_Function_Add("log", F_Log, -1);
    Code_Function_Add("running_event_object", F_EventObject, 0);
    Code_Function_Add("event_depth", F_EventDepth, 0);
    Object_Init();
    Sprites().clear();
    g_InstanceSpriteInfo = TestSpriteInfo;
    g_NewRoom = -1;
    g_EventDepth = 0;
    g_EventStamp = 0;
    g_LastInstanceId = 100000;
    room = new CRoom();
    g_CurrentRoom = room;
    Log().clear();
  }

  void TearDown() override {
    delete room;
    g_CurrentRoom = nullptr;
    Object_FreeAll();
    Run_ClearPendingLists();
    Instance_FreeTables();
    g_InstanceSpriteInfo = Sprite_GetInstanceInfo;
    g_ErrorHooks.requestGameEnd = nullptr;
    Code_Function_Free();
    Variable_Free();
    Error_Reset();
  }

  // A new object with a name, parent and depth; the per-event tables are
  // left to the test.
  int32_t AddObject(const char* name, int32_t parent = -1, int32_t depth = 0) {
    const int32_t index = Object_Add();
    CObject* object = Object_Get(index);
    object->SetName(name);
    object->parentIndex = parent;
    object->depth = depth;
    Object_ResolveParents();
    return index;
  }

  // Gives an object an event with code text, compiled at once.
  void SetEvent(int32_t object, int32_t type, int32_t number, const std::string& code) {
    CEvent* event = Object_Get(object)->GetEventSlot(type, number);
    event->SetText(code.c_str());
    g_EventObject = object;
    g_EventType = type;
    g_EventNumber = number;
    ASSERT_TRUE(event->Compile()) << (g_LastError != nullptr ? g_LastError : "");
    g_EventObject = g_EventType = g_EventNumber = 0;
  }

  // Runs code text for self (and other).
  void Run(const std::string& text, CInstance* self, CInstance* other = nullptr) {
    CCode code(text.c_str(), false);
    ASSERT_TRUE(code.Compile("Test")) << (g_LastError != nullptr ? g_LastError : "");
    CValue result;
    Code_Execute(self, other != nullptr ? other : self, &code, &result);
  }

  // The ids of the room's active list from the head.
  std::vector<int32_t> ActiveIds() const {
    std::vector<int32_t> ids;
    for (CInstance* i = room->activeHead; i != nullptr; i = i->i_next) ids.push_back(i->i_id);
    return ids;
  }
  std::vector<int32_t> InactiveIds() const {
    std::vector<int32_t> ids;
    for (CInstance* i = room->inactiveHead; i != nullptr; i = i->i_next) ids.push_back(i->i_id);
    return ids;
  }
  // The ids in an object's list of its own and its descendants' instances.
  static std::vector<int32_t> ObjectIds(int32_t object, bool own = false) {
    std::vector<int32_t> ids;
    CObject* o = Object_Get(object);
    for (InstanceListNode* n = own ? o->instances.head : o->descendantInstances.head; n != nullptr; n = n->next)
      ids.push_back(n->instance->i_id);
    return ids;
  }

  CRoom* room = nullptr;
  ConsoleCapture console;
};

}  // namespace world_test
