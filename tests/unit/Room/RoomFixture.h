// Rooms and timelines on top of the instance world: the room table filled
// in code, room switching as the frame tick performs it, and small game
// images written with GameFileWriter for the ROOM and TMLN loaders.
#pragma once

#include <memory>

#include "../World/WorldFixture.h"
#include "Option/Option_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Game.h"
#include "Runner/Runner_FormWriter.h"
#include "Runner/Runner_Load.h"
#include "Support/Runner_GameImage.h"
#include "TimeLine/TimeLine_Main.h"

namespace room_test {

inline int& ExitStatus() {
  static int status = 0;
  return status;
}

// request_room(n): the room change that room_goto asks for.
inline void F_RequestRoom(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  g_NewRoom = args[0].AsInt();
  result.SetReal(0.0);
}

class RoomTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Code_Function_Add("request_room", F_RequestRoom, 1);
    g_ErrorHooks.exitProcess = [](int status) { ExitStatus() = status; };
    ExitStatus() = 0;
    g_HasBytecode = false;
    g_DataVersion = 8;
    g_CreateEventFirst = false;
    Room_Init();
    TimeLine_FreeAll();
    g_RunRooms.clear();
  }

  void TearDown() override {
    for (CRoom*& r : g_RunRooms) {
      if (r == room) r = nullptr;  // the base fixture deletes its own room
      delete r;
    }
    g_RunRooms.clear();
    Run_DeletePersistentInstances();
    g_CurrentRoom = room;
    Room_FreeAll();
    TimeLine_FreeAll();
    g_ErrorHooks.exitProcess = nullptr;
    WorldTest::TearDown();
  }

  // A shared creation code compiled from text.
  static RoomCodeRef Code(const std::string& text, const char* name = "Test.Code") {
    auto code = std::make_shared<RoomCode>();
    code->text = text;
    code->code = new CCode(code->text.c_str(), false);
    EXPECT_TRUE(code->code->Compile(name)) << (g_LastError != nullptr ? g_LastError : "");
    return code;
  }

  // Gives every object an event that logs its name, the event and the id.
  void LogEvent(int32_t object, int32_t type, int32_t number, const char* what) {
    SetEvent(object, type, number, std::string("log(\"") + what + "\", id);");
  }

  // What the frame tick does with a pending room index.
  static void SwitchTo(int32_t index) {
    EndRoom(false);
    StartRoom(index, false);
  }

  static std::vector<int32_t> ActiveIdsOf(const CRoom* r) {
    std::vector<int32_t> ids;
    for (CInstance* i = r->activeHead; i != nullptr; i = i->i_next) ids.push_back(i->i_id);
    return ids;
  }

  // The first chunk of an image.
  static GameChunk FirstChunk(const GameImage& image) {
    std::vector<GameChunk> chunks;
    uint32_t bad = 0;
    EXPECT_TRUE(image.Chunks(&chunks, &bad));
    return chunks.empty() ? GameChunk{0, 0, 0} : chunks[0];
  }
};

}  // namespace room_test
