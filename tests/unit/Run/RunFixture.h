// The world fixture with the run state, the input layer and the game
// variables in place, so that whole steps can be run on a room built in
// code.
#pragma once

#include "../World/WorldFixture.h"
#include "Brickloom/Brickloom.h"
#include "Function/Function_Data_Structures.h"
#include "IO/IO_Main.h"
#include "IO/Linux/InputM.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Game.h"
#include "Run/Run_Global.h"
#include "Run/Run_Save.h"
#include "Run/Run_Step.h"
#include "Run/Run_Variables.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Buffer.h"
#include "Support/Support_Data_Structures.h"

namespace run_test {

class RunTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Run_InitGlobals();  // also provides the game variables to the registry
    g_NewRoom = -1;
    g_RunRooms.assign(1, room);
    g_CurrentRoomIndex = 0;
    InitDSFunctions();
    IO_Clear();
    IO_ClearStepFlags();
    Platform_ResetInput();
    IO_PollPlatform();  // the first poll takes over the game's (empty) state
    g_PlaybackInput = g_RecordInput = false;
    IO_Init();
  }

  void TearDown() override {
    IO_End();
    HttpRequest_FreeAll();
    DS_Free();
    Buffer_FreeAll();
    g_QueuedLoad = g_LoadGameTempBuffer = -1;
    g_AsyncLoad = -1;
    // The fixture deletes the room itself.
    g_RunRooms.clear();
    Run_FreeGlobals();
    WorldTest::TearDown();
  }

  // An object with a sprite whose box is 10 x 10 from the origin.
  int32_t AddSolidShape(const char* name) {
    const int32_t index = AddObject(name);
    InstanceSpriteInfo box;
    box.width = box.height = 10;
    box.right = box.bottom = 9;
    box.frames = 1;
    world_test::Sprites()[0] = box;
    Object_Get(index)->spriteIndex = 0;
    return index;
  }

  CInstance* Add(int32_t object, float x, float y) {
    CInstance* instance = room->AddInstance(x, y, object);
    instance->SetSprite(Object_Get(object)->spriteIndex);
    return instance;
  }

  std::string& log = world_test::Log();
};

}  // namespace run_test
