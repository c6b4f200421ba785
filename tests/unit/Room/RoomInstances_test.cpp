// The room's active list keeps its instances in depth order: an instance goes
// after every instance of its depth or less, and a NaN depth goes to the end
// without moving anything else.
#include <cmath>
#include <limits>
#include <vector>

#include "Room/Room_Class.h"
#include "RoomFixture.h"

namespace room_test {
namespace {

TEST_F(RoomTest, InstancesJoinTheActiveListInDepthOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float depths[] = {5, 1, 5, 9, nan, 1, 3, 9, 12, nan, 0, 12, -4};
  // What the plain walk from the head gives: before the first deeper instance.
  std::vector<float> expected;
  for (float d : depths) {
    auto at = expected.begin();
    while (at != expected.end() && !(*at > d)) ++at;
    expected.insert(at, d);
  }
  const int32_t object = AddObject("thing");
  for (float d : depths) {
    CInstance* i = room->AddInstance(0, 0, object);
    room->UnlinkActive(i);
    i->i_depth = d;
    room->InsertByDepth(i);
  }
  std::vector<float> got;
  for (CInstance* i = room->activeHead; i != nullptr; i = i->i_next) got.push_back(i->i_listdepth);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    if (std::isnan(expected[k])) EXPECT_TRUE(std::isnan(got[k])) << k;
    else EXPECT_EQ(got[k], expected[k]) << k;
  }
  EXPECT_EQ(room->activeCount, static_cast<int32_t>(expected.size()));
}

}  // namespace
}  // namespace room_test
