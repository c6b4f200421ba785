// The collision index changes no answer: random worlds asked the same
// questions, and run through the same collision phases, give the same
// results with the index and with plain list walks, while instances move,
// change size, depth and object, are made, destroyed and deactivated.
#include <random>

#include "MotionFixture.h"
#include "Run/Run_InstanceWorld.h"

namespace motion_test {
namespace {

// Six objects over five sprites: b inherits from a and c from b, so a query for a also reaches b
// and c; c and d are solid, and f has no sprite at all.
class CollisionIndexTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    MakeSprite(0, 10, 10);
    MakeSprite(1, 40, 24, 20, 12);
    MakeSprite(2, 3, 3, 1, 1);
    MakeSprite(3, 700, 20);  // wider than the index files under cells
    // Zero frames: instances of this object sit in the room's lists but never meet anything.
    MakeSprite(4, 8, 8, 0, 0, false, 0);
    objects[0] = AddShaped("a", 0);
    objects[1] = AddShaped("b", 1, false, objects[0]);
    objects[2] = AddShaped("c", 2, true, objects[1]);
    objects[3] = AddShaped("d", 3, true);
    objects[4] = AddShaped("e", 4);
    objects[5] = AddObject("f");  // no sprite
  }

  // Fills the room from the seed (the same seed gives the same room).
  void Build(uint32_t seed, int32_t count) {
    // Emptying both lists and resetting the id counter makes two builds from one seed give the
    // same ids, which the logs of the second test compare.
    room->DeleteActiveInstances();
    room->DeleteInactiveInstances();
    g_LastInstanceId = 100000;
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t object = objects[rng() % 6];
      // x runs from -100 to 799, so some instances lie left of the room's origin.
      CInstance* instance = Add(object, static_cast<float>(rng() % 900) - 100.0f, static_cast<float>(rng() % 700));
      instance->i_depth = static_cast<float>(rng() % 4);
      instance->SetImageXScale(rng() % 5 == 0 ? -1.5f : 1.0f);
      if (rng() % 9 == 0) instance->SetImageAngle(static_cast<float>(rng() % 360));
      if (rng() % 13 == 0) instance->i_marked = 1;
      // Depth changes are queued and only take effect at the flush below.
      g_DepthChangeList.AddOnce(instance);
    }
    Run_FlushPendingChanges();
  }

  // Changes the world the ways game code can.
  void Stir(std::mt19937& rng) {
    // Walking a snapshot keeps the instances made in case 7 out of this round's changes.
    std::vector<CInstance*> all;
    for (CInstance* i = room->activeHead; i != nullptr; i = i->i_next) all.push_back(i);
    for (CInstance* instance : all) {
      // Nine of the twelve cases change something; the other three leave the instance as it is.
      switch (rng() % 12) {
        case 0: instance->SetPosition(instance->i_x + static_cast<float>(rng() % 200) - 100.0f, instance->i_y); break;
        case 1: instance->SetPosition(instance->i_x, instance->i_y + static_cast<float>(rng() % 7) - 3.0f); break;
        case 2: instance->SetImageYScale(static_cast<float>(rng() % 4)); break;
        case 3:
          instance->i_depth = static_cast<float>(rng() % 4);
          g_DepthChangeList.AddOnce(instance);
          break;
        case 4: instance->ChangeObjectDeferred(objects[rng() % 6]); break;
        case 5: instance->i_marked = 1; break;
        case 6: instance->i_deactivated = 1; g_ActivationList.AddOnce(instance); break;
        case 7: Add(objects[rng() % 6], static_cast<float>(rng() % 800), static_cast<float>(rng() % 600)); break;
        case 8: instance->SetMask(rng() % 2 == 0 ? -1 : static_cast<int32_t>(rng() % 5)); break;
        default: break;
      }
    }
    // Flushing only every other round lets some queries meet changes still pending.
    if (rng() % 2 == 0) Run_FlushPendingChanges();
    if (rng() % 3 == 0) room->RemoveDestroyedInstances();
  }

  // One answer of every kind of query, as text.
  std::string Ask(std::mt19937& rng) {
    // The query area reaches past every edge the instances were placed in.
    const float x = static_cast<float>(rng() % 1000) - 150.0f, y = static_cast<float>(rng() % 800) - 50.0f;
    const float w = static_cast<float>(rng() % 120), h = static_cast<float>(rng() % 90);
    // Two fixed targets and one random object, and sometimes the id of the self instance below.
    std::vector<int32_t> targets = {-3, objects[rng() % 6], -1};
    CInstance* self = room->activeHead;
    // Self is up to 49 places down the active list, or its last instance if the list is shorter.
    for (uint32_t k = rng() % 50; k > 0 && self != nullptr && self->i_next != nullptr; --k) self = self->i_next;
    if (self != nullptr && rng() % 2 == 0) targets.push_back(self->i_id);
    std::string answer;
    for (int32_t obj : targets) {
      const bool notme = rng() % 2 == 0;
      answer += Id(Command_CollisionPoint(self, x, y, obj, true, notme)) + " ";
      // The rectangle's corners are given bottom-up (y - h), so the reversed order is tested too.
      answer += Id(Command_CollisionRectangle(self, x, y, x + w, y - h, obj, false, notme)) + " ";
      answer += Id(Command_CollisionEllipse(self, x, y, x + w, y + h, obj, true, notme)) + " ";
      answer += Id(Command_CollisionLine(self, x, y, x + w * 3, y + h * 2, obj, false, notme)) + " ";
      answer += Id(Command_InstancePosition(x, y, obj)) + " ";
      answer += Id(Command_InstancePlace(self, x, y, obj)) + " ";
    }
    answer += std::to_string(Command_PlaceFree(self, x, y)) + std::to_string(Command_PlaceEmpty(self, x, y));
    return answer;
  }

  int32_t objects[6] = {};
};

// Rooms of 100 to 400 instances (40 + 60 × seed), each asked 30 rounds of questions between
// changes.
TEST_F(CollisionIndexTest, QueriesAnswerAsPlainWalksDo) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Build(seed, 40 + static_cast<int32_t>(seed) * 60);
    std::mt19937 rng(seed * 977);
    for (int32_t round = 0; round < 30; ++round) {
      std::mt19937 asking(rng());
      // A copy of the generator makes the walk pass ask exactly the questions the indexed pass
      // asked.
      std::mt19937 again = asking;
      g_CollisionIndexEnabled = true;
      const std::string indexed = Ask(asking);
      g_CollisionIndexEnabled = false;
      const std::string walked = Ask(again);
      // The index is back on before stirring, so every change is made while it is kept up to date.
      g_CollisionIndexEnabled = true;
      ASSERT_EQ(indexed, walked) << "seed " << seed << " round " << round;
      Stir(rng);
    }
  }
}

TEST_F(CollisionIndexTest, TheCollisionPhaseRunsTheSameEventsInTheSameOrder) {
  // Events that move both instances, destroy some and make new ones, so
  // that later pairs of the same pass meet a changed world.
  SetEvent(objects[0], ev_collision, objects[3], "log(id, other.id, x, y); x += 9; other.y -= 4;");
  SetEvent(objects[1], ev_collision, objects[1],
           "log(id, other.id); if (id mod 5 == 0) instance_destroy(); else y += 11;");
  SetEvent(objects[2], ev_collision, objects[0],
           "log(id, other.id); if (id mod 3 == 0) instance_create(x + 5, y, " + std::to_string(objects[0]) + ");");
  Object_BuildEventLists();
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    std::string logs[2];
    for (int pass = 0; pass < 2; ++pass) {
      // Pass 0 runs with the index and pass 1 with plain walks, over the same rebuilt world.
      g_CollisionIndexEnabled = pass == 0;
      Build(seed, 250);
      log.clear();
      for (int32_t step = 0; step < 3; ++step) {
        for (CInstance* i = room->activeHead; i != nullptr; i = i->i_next) {
          // Each instance gets a previous place and a move before the phase; c and d are solid,
          // and solid meetings put instances back to their previous places.
          i->i_xprevious = i->i_x - 2.0f;
          i->i_yprevious = i->i_y + 1.0f;
          i->SetPosition(i->i_x + 2.0f, i->i_y - 1.0f);
        }
        Run_CollisionEvents();
        Run_FlushPendingChanges();
        room->RemoveDestroyedInstances();
      }
      // The final places join the log, so the comparison also covers where the events left each
      // instance.
      for (CInstance* i = room->activeHead; i != nullptr; i = i->i_next) {
        log += std::to_string(i->i_id) + "@" + std::to_string(i->i_x) + "," + std::to_string(i->i_y) + ";";
      }
      logs[pass] = log;
    }
    EXPECT_NE(logs[0].find(','), std::string::npos);  // events did run
    ASSERT_EQ(logs[0], logs[1]) << "seed " << seed;
  }
}

}  // namespace
}  // namespace motion_test
