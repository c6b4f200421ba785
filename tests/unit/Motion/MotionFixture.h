// A running room with sprites of chosen boxes, the path table, the grids
// and the collision index reset for each test, and helpers that run game
// code and read back what it logged.
#pragma once

#include "../Run/RunFixture.h"
#include "Motion/Motion_Main.h"
#include "Path/Path_Class.h"
#include "Run/Run_CollisionCommands.h"
#include "Run/Run_CollisionIndex.h"
#include "Run/Run_InstanceCollision.h"
#include "Run/Run_MotionCommands.h"

namespace motion_test {

class MotionTest : public run_test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    Path_Reset();
    Motion_Grid_DestroyAll();
    Motion_PotentialSettings(30, 10, 3, true);
    Collision_ResetIndex();
    g_CollisionIndexEnabled = true;
    g_SpriteCollision = kSpriteCollisionDefault;
  }

  void TearDown() override {
    g_SpriteCollision = kSpriteCollisionDefault;
    g_CollisionIndexEnabled = true;
    Motion_Grid_DestroyAll();
    RunTest::TearDown();
    Path_Reset();
    Collision_ResetIndex();
  }

  // A sprite of w x h pixels whose collision box covers it, with its origin.
  static void MakeSprite(int32_t index, int32_t w, int32_t h, int32_t xo = 0, int32_t yo = 0, bool precise = false,
                         int32_t frames = 1) {
    InstanceSpriteInfo s;
    s.width = w;
    s.height = h;
    s.xorigin = xo;
    s.yorigin = yo;
    s.frames = frames;
    s.right = w - 1;
    s.bottom = h - 1;
    s.precise = precise;
    world_test::Sprites()[index] = s;
  }

  // An object whose instances use the sprite.
  int32_t AddShaped(const char* name, int32_t sprite, bool solid = false, int32_t parent = -1, int32_t depth = 0) {
    const int32_t index = AddObject(name, parent, depth);
    CObject* object = Object_Get(index);
    object->spriteIndex = sprite;
    if (solid) object->flags |= 1;
    return index;
  }

  // What game code gives for an expression, as log() writes it.
  std::string Eval(const std::string& expression, CInstance* self, CInstance* other = nullptr) {
    log.clear();
    Run("log(" + expression + ")", self, other);
    std::string text = log;
    if (!text.empty() && text.back() == ';') text.pop_back();
    log.clear();
    return text;
  }

  static std::string Id(const CInstance* instance) { return instance == nullptr ? "-4" : std::to_string(instance->i_id); }
};

}  // namespace motion_test
