// Tiles of a running room, tile layers, background scrolling and the
// room's saved-game record.
#include "RoomFixture.h"
#include "Run/Run_InstanceWorld.h"
#include "Support/Support_Buffer.h"

namespace room_test {
namespace {

// Fields not set here keep RoomTile's defaults; AddTile replaces the id anyway, as the id test
// shows with 77.
RoomTile Tile(float x, float y, float depth, int32_t w = 32, int32_t h = 32) {
  RoomTile t;
  t.x = x;
  t.y = y;
  t.depth = depth;
  t.width = w;
  t.height = h;
  return t;
}

std::vector<float> Depths(const CRoom& r) {
  std::vector<float> d;
  for (const RoomTile& t : r.tiles) d.push_back(t.depth);
  return d;
}

using RoomTilesTest = RoomTest;

// Each case uses a fresh 32-wide tile at x 0 and the point (x, 5). Finding treats the span as
// half-open, so x 32 misses, while deletion includes the right edge; a negative depth is found
// only in foreground mode, depth 0 only in background mode, and depth 0 is deleted in both.
TEST_F(RoomTilesTest, PointTestsUseHalfOpenSpansExceptDeletion) {
  struct Case {
    float depth;
    int32_t x;
    bool foreground;
    bool found;    // FindTileAt
    bool deleted;  // DeleteTilesAt
  };
  const Case cases[] = {
      {0.0f, 5, true, false, true},   // depth 0 is never foreground for finding, deleted in both modes
      {0.0f, 5, false, true, true},
      {-5.0f, 5, true, true, true},
      {-5.0f, 5, false, false, false},
      {5.0f, 32, false, false, true},  // right edge: missed by find, hit by delete
      {5.0f, 33, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " " << c.x << " " << c.foreground);
    CRoom r;
    r.AddTile(Tile(0, 0, c.depth));
    EXPECT_EQ(r.FindTileAt(c.x, 5, c.foreground), c.found ? 0 : -1);
    r.DeleteTilesAt(c.x, 5, c.foreground);
    EXPECT_EQ(r.TileCount(), c.deleted ? 0 : 1);
  }
  CRoom mirrored;
  RoomTile t = Tile(0, 0, 1);
  t.xscale = -1.0f;
  mirrored.AddTile(t);
  EXPECT_EQ(mirrored.FindTileAt(-5, 5, false), -1) << "a negative scale covers no point";
}

TEST_F(RoomTilesTest, AddTileGrowsByTenAndGivesFreshIds) {
  CRoom r;
  // Seeding the counter makes ids predictable: the ten tiles take 10000001 to 10000010, so the
  // eleventh gets 10000011 whatever id it carried.
  g_LastTileId = 10000000;
  for (int i = 0; i < 10; i++) r.AddTile(Tile(0, 0, 0));
  // Capacity grows in steps of ten: ten tiles exactly fill 10, and the eleventh raises it to 20.
  EXPECT_EQ(r.tileCapacity, 10);
  RoomTile t = Tile(0, 0, 0);
  t.id = 77;
  EXPECT_EQ(r.AddTile(t), 10);
  EXPECT_EQ(r.tileCapacity, 20);
  EXPECT_EQ(r.lastTileIndex, 10);
  EXPECT_EQ(r.tiles[10].id, 10000011);
  EXPECT_EQ(r.FindTileById(10000003), 2);
  // FindTileById leaves its hit in lastTileIndex, as AddTile did with the new index 10.
  EXPECT_EQ(r.lastTileIndex, 2);
  EXPECT_EQ(r.FindTileById(77), -1);
  // DeleteTile takes an index: 99 is past the eleven tiles and changes nothing, while 0 removes
  // the first tile and the rest move down, so index 0 then holds 10000002.
  r.DeleteTile(99);
  r.DeleteTile(0);
  EXPECT_EQ(r.TileCount(), 10);
  EXPECT_EQ(r.tiles[0].id, 10000002);
}

TEST_F(RoomTilesTest, SortAndLayerOperationsKeepTheOrderOfTheRest) {
  CRoom r;
  for (float d : {10.0f, 20.0f, 10.0f, 5.0f}) r.AddTile(Tile(0, 0, d));
  const int32_t firstTen = r.tiles[0].id, secondTen = r.tiles[2].id;
  // Sorting puts larger depths first and is stable, so the two depth-10 tiles keep their relative
  // order.
  r.SortTilesByDepth();
  EXPECT_EQ(Depths(r), (std::vector<float>{20, 10, 10, 5}));
  EXPECT_EQ(r.tiles[1].id, firstTen) << "ties keep their order";
  EXPECT_EQ(r.tiles[2].id, secondTen);

  // Hiding a layer touches every tile of that depth, here indices 1 and 2, and no other.
  r.HideTileLayer(10);
  EXPECT_FALSE(r.tiles[1].visible);
  EXPECT_TRUE(r.tiles[0].visible);
  r.ShowTileLayer(10);
  EXPECT_TRUE(r.tiles[2].visible);
  // The shift moves both depth-10 tiles by 100 in x, so they cover 100 to 132; the point 110 finds
  // the first of them and the old point 5 finds none.
  r.ShiftTileLayer(10, 100, 0);
  EXPECT_EQ(r.FindTileInLayer(10, 110, 5), 1);
  EXPECT_EQ(r.FindTileInLayer(10, 5, 5), -1);
  r.DeleteTileLayerAt(10, 110, 5);
  EXPECT_EQ(Depths(r), (std::vector<float>{20, 5}));
  r.SetTileLayerDepth(5, 30);
  r.DeleteTileLayer(20);
  EXPECT_EQ(Depths(r), (std::vector<float>{30}));
}

TEST_F(RoomTilesTest, BackgroundsScrollByTheirSpeeds) {
  CRoom r;
  r.backgrounds[7].hspeed = 1.5f;
  r.backgrounds[7].vspeed = -2.0f;
  // Each call adds the speeds once: two calls give 1.5 * 2 = 3 and -2 * 2 = -4, while background
  // 0, with zero speeds, stays at 0.
  r.ScrollBackgrounds();
  r.ScrollBackgrounds();
  EXPECT_EQ(r.backgrounds[7].x, 3.0f);
  EXPECT_EQ(r.backgrounds[7].y, -4.0f);
  EXPECT_EQ(r.backgrounds[0].x, 0.0f);
}

TEST_F(RoomTilesTest, SavedRecordRestoresSettingsInstancesAndRenumbersTiles) {
  const int32_t obj = AddObject("obj", -1, 3);
  CRoom saved;
  saved.caption.reset();
  saved.width = 800;
  saved.colour = 0xFF000001u;
  saved.creationCodeText = "x = 1;";
  saved.backgrounds[2].x = 12.5f;
  saved.views[5].surface = 4;
  saved.views[5].angle = 30.0f;
  saved.AddTile(Tile(1, 2, 3));
  CInstance* active = saved.AddInstance(10, 20, obj);
  CInstance* inactive = saved.AddInstance(30, 40, obj);
  saved.UnlinkActive(inactive);
  saved.AppendInactive(inactive);
  const int32_t activeId = active->i_id, inactiveId = inactive->i_id;

  Buffer_Standard buffer(1024, eBuffer_Grow, 1);
  saved.WriteState(&buffer);
  // Read after writing, so the reloaded tile is expected to get the next id the counter hands out.
  const int32_t lastTileId = g_LastTileId;
  // Dropping the originals from the id hash lets the check below show that ReadState registers the
  // loaded inactive instance under its saved id.
  g_InstanceIdHash.Remove(active);
  g_InstanceIdHash.Remove(inactive);
  buffer.Seek(0, 0);

  CRoom loaded;
  loaded.ReadState(&buffer);
  EXPECT_FALSE(loaded.caption.has_value());
  EXPECT_EQ(loaded.width, 800);
  EXPECT_EQ(loaded.colour, 0xFF000001u);
  EXPECT_EQ(*loaded.creationCodeText, "x = 1;");
  EXPECT_EQ(loaded.backgrounds[2].x, 12.5f);
  EXPECT_EQ(loaded.views[5].surface, 4);
  EXPECT_EQ(loaded.views[5].angle, 30.0f);
  ASSERT_EQ(loaded.TileCount(), 1);
  EXPECT_EQ(loaded.tiles[0].id, lastTileId + 1) << "tiles get fresh ids";
  EXPECT_EQ(loaded.tiles[0].depth, 3.0f);
  EXPECT_EQ(ActiveIdsOf(&loaded), std::vector<int32_t>{activeId});
  ASSERT_NE(loaded.inactiveHead, nullptr);
  EXPECT_EQ(loaded.inactiveHead->i_id, inactiveId);
  EXPECT_EQ(loaded.activeHead->i_x, 10.0f);
  EXPECT_EQ(g_InstanceIdHash.Find(inactiveId), loaded.inactiveHead);
  g_InstanceIdHash.Insert(active);
  g_InstanceIdHash.Insert(inactive);
}

TEST_F(RoomTilesTest, ShortSavedRecordDoesNotTrustItsCounts) {
  Buffer_Standard buffer(64, eBuffer_Grow, 1);
  CRoom source;
  source.WriteState(&buffer);
  // An empty room's record ends with three zero counts (tiles, active,
  // inactive); claim a huge tile count and a huge instance count instead.
  const int32_t end = buffer.Seek(1, 0);
  // Counts are 4 bytes each, so end - 12 is the tile count: the two writes set the tile and active
  // counts to 1e9 and the resize drops the inactive count, leaving a short record that claims far
  // more than it holds.
  buffer.Seek(0, end - 12);
  buffer.Write(eBuffer_S32, CValue(1e9));
  buffer.Write(eBuffer_S32, CValue(1e9));
  buffer.Resize(end - 4);
  buffer.Seek(0, 0);
  CRoom loaded;
  loaded.ReadState(&buffer);
  EXPECT_EQ(loaded.TileCount(), 0);
  EXPECT_EQ(loaded.activeCount, 0);
}

}  // namespace
}  // namespace room_test
