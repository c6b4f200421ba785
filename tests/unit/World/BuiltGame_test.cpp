// A game made by the game builder, compiled and as text, loaded through both
// passes of the loader: its objects' events run from the game file's code
// with parents, collision parents, alarms, user events and object changes.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "Brickloom/Brickloom_Start.h"
#include "Run/Run_InstanceCommands.h"
#include "Run/Run_InstanceWorld.h"
#include "Runner/Runner_Load.h"
#include "Script/Script_Main.h"
#include "TestSupport.h"
#include "Variable/Code_Variable.h"
#include "WorldFixture.h"

using namespace world_test;

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class BuiltGameTest : public WorldTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The loader registers the built-ins as in the program, whose start-up
    // installs them.
    g_LoaderInitFunctions = InitBLSFunctions;
    Loader_Reset();
    Code_Function_Free();
    Code_Variable_Free();
    Script_Init();
  }
  void TearDown() override {
    delete room;  // before the objects go
    room = nullptr;
    g_CurrentRoom = nullptr;
    Script_FreeAll();
    Object_FreeAll();
    Loader_Reset();
    g_GameImage.Clear();
    WorldTest::TearDown();
  }

  // Builds the game (text or compiled) and loads it.
  bool BuildAndLoad(bool text) {
    const std::string out = TestTempDir() + (text ? "world_text.unx" : "world.unx");
    const std::string command = std::string(BRICKLOOM_BINARY_DIR "/brickpack ") + (text ? "--text " : "") +
                                BRICKLOOM_SOURCE_DIR "/tests/unit/World/games/world/game.json " + out;
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << command;
      return false;
    }
    g_GameImage.Assign(ReadAll(out));
    return LoadGameHeader(g_GameImage) && ProcessGameChunks(g_GameImage) && Object_Prepare();
  }

  static double Own(CInstance* instance, const char* name) {
    CValue v;
    instance->i_variables->GetValue(Code_Variable_Find(name), 0, &v);
    return v.val;
  }
  static double Global(const char* name) {
    CValue v;
    Variable_GetGlobal(Code_Variable_Find(name), 0, &v);
    return v.val;
  }
};

TEST_P(BuiltGameTest, EventsRunFromTheGameFile) {
  const bool text = GetParam();
  ASSERT_TRUE(BuildAndLoad(text)) << console.Text();
  EXPECT_EQ(g_HasBytecode, !text);
  ASSERT_EQ(g_ObjectCount, 5);
  const int32_t base = Object_Find("obj_base"), child = Object_Find("obj_child");
  const int32_t wallBase = Object_Find("obj_wall_base"), wall = Object_Find("obj_wall");
  EXPECT_NE(Object_Get(child)->FindEvent(ev_create, 0), nullptr);  // through its parent

  // The spawner's create event creates a child (which runs its parent's
  // create event) and a wall, each before instance_create returns.
  CInstance* spawner = Command_InstanceCreate(Object_Find("obj_spawner"), 0, 0);
  ASSERT_NE(spawner, nullptr) << console.Text();
  CInstance* c = g_InstanceIdHash.Find(static_cast<int32_t>(Own(spawner, "child")));
  CInstance* w = g_InstanceIdHash.Find(static_cast<int32_t>(Own(spawner, "wall")));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Own(c, "hp"), 15);
  EXPECT_EQ(Global("walls"), 1);
  EXPECT_EQ(c->i_depth, 0.0f);  // its own object's depth, not the parent's
  // Depth order: the wall (-1) first, then the spawner and the child (0).
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{w->i_id, spawner->i_id, c->i_id}));

  PerformInstanceEvent(c, c, ev_step, 1);
  EXPECT_EQ(c->i_x, 1.0f);
  PerformInstanceEvent(c, w, ev_collision, wall);  // defined against the wall's parent
  EXPECT_EQ(Own(c, "hits"), 1);
  PerformInstanceEvent(c, c, ev_alarm, 3);
  EXPECT_EQ(Global("rang"), c->i_id);
  PerformInstanceEvent(c, c, ev_other, 10);
  EXPECT_EQ(c->i_objindex, wall);
  Run_FlushPendingChanges();
  EXPECT_EQ(ObjectIds(wallBase), (std::vector<int32_t>{w->i_id, c->i_id}));
  EXPECT_TRUE(ObjectIds(base).empty());
  EXPECT_EQ(GameEndRequests(), 0) << console.Text();
}

INSTANTIATE_TEST_SUITE_P(CompiledAndText, BuiltGameTest, ::testing::Values(false, true));

}  // namespace
