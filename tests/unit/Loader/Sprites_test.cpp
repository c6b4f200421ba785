// Sprites and backgrounds of the game data file: SPRT and BGND records made
// by hand (well-formed and broken) and by the game builder, read through
// both loader passes.
#include <json-c/json.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Brickpack.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_Bitmap32.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Texture.h"
#include "LoaderFixture.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "TestSupport.h"

namespace {

// One SPRT record's fixed part.
struct SpriteRecord {
  // The defaults describe a 9 x 2 sprite with its origin at (4, 1). The first test traces its mask
  // bits and its radius from these numbers.
  int32_t width = 9, height = 2;
  int32_t left = 1, right = 7, bottom = 1, top = 0;
  int32_t transparent = 1, smooth = 0, preload = 1, bboxMode = 2, precise = 1;
  int32_t xorigin = 4, yorigin = 1;
};

// Every test in this file writes its game data through Build, so each game always has a header, a
// SPRT chunk, an optional BGND chunk and a TPAG chunk with exactly three entries.
class SpriteRecords : public LoaderTest {
 protected:
  void TearDown() override {
    // Loads fill the sprite and background tables, so both are emptied before the base fixture's
    // own teardown runs.
    Sprite_DeleteAll();
    Background_DeleteAll();
    LoaderTest::TearDown();
  }

  // A game of a header, a SPRT chunk whose body `sprt` writes (given the
  // labels of three page entries), an optional BGND body, and TPAG last.
  bool Load(const std::function<void(GameFileWriter&, const std::vector<int>&)>& sprt,
            const std::function<void(GameFileWriter&, const std::vector<int>&)>& bgnd = nullptr) {
    // Fails if either loader pass fails on the built bytes.
    return BothPasses(Build(sprt, bgnd));
  }
  std::vector<uint8_t> Build(const std::function<void(GameFileWriter&, const std::vector<int>&)>& sprt,
                             const std::function<void(GameFileWriter&, const std::vector<int>&)>& bgnd) {
    GameFileWriter w;
    WriteHeader(w, HeaderSpec());
    // The three page labels exist before any chunk body is written. This lets a SPRT or BGND body
    // point at TPAG records that are only placed at the end of the file.
    std::vector<int> pages = {w.NewLabel(), w.NewLabel(), w.NewLabel()};
    w.BeginChunk("SPRT");
    sprt(w, pages);
    w.EndChunk();
    if (bgnd) {
      w.BeginChunk("BGND");
      bgnd(w, pages);
      w.EndChunk();
    }
    w.BeginChunk("TPAG");
    // A count of three, then one offset per record; each offset is resolved when its label is
    // placed below.
    w.I32(3);
    std::vector<int> records = {w.NewLabel(), w.NewLabel(), w.NewLabel()};
    for (int r : records) w.Offset(r);
    for (int i = 0; i < 3; i++) {
      w.Place(records[size_t(i)]);
      // The page label is placed at the same spot as the record label. A frame or background
      // offset written earlier therefore resolves to the start of TPAG record i.
      w.Place(pages[size_t(i)]);
      // x, y, width, height, offsets, target size, original size, page.
      for (int16_t v : {int16_t(8 * i), int16_t(0), int16_t(9), int16_t(2), int16_t(0), int16_t(0), int16_t(9),
                        int16_t(2), int16_t(9), int16_t(20 + i), int16_t(0)})
        w.I16(v);
      w.I16(0);
    }
    w.EndChunk();
    return w.Finish();
  }

  // One record in a one-entry SPRT list: the fixed part, the frames'
  // page-entry offsets, the mask count and the mask bytes.
  static void Record(GameFileWriter& w, const SpriteRecord& r, const std::vector<int>& frames, int32_t frameCount,
                     int32_t maskCount, const std::vector<uint8_t>& masks) {
    // Writes a list count of one and one offset, which Place then aims at the record written next.
    std::vector<int> list = w.OffsetList(1);
    w.Place(list[0]);
    w.Name("spr_test");
    // Thirteen fixed fields, then the frame count. The count is passed apart from `frames` so that
    // a test can write a count that disagrees with the offsets that follow.
    for (int32_t v : {r.width, r.height, r.left, r.right, r.bottom, r.top, r.transparent, r.smooth, r.preload,
                      r.bboxMode, r.precise, r.xorigin, r.yorigin, frameCount})
      w.I32(v);
    for (int label : frames) w.Offset(label);
    w.I32(maskCount);
    // Raw mask bytes, one packed bitmap per mask. A row of n pixels takes (n + 7) / 8 bytes, most
    // significant bit first.
    w.Bytes(masks.data(), masks.size());
  }
};

TEST_F(SpriteRecords, FieldsFramesAndOneSharedMaskComeFromTheRecord) {
  // A 9-pixel row takes two bytes; the 7 low bits of the second carry
  // nothing, so the set bits there must not show.
  const std::vector<uint8_t> mask = {0b10100000, 0b11111111, 0b00000001, 0b00000000};
  ASSERT_TRUE(Load([&](GameFileWriter& w, const std::vector<int>& pages) {
    Record(w, SpriteRecord(), {pages[0], pages[1], pages[2]}, 3, 1, mask);
  })) << capture.Text();
  ASSERT_EQ(Sprite_Count(), 1);
  EXPECT_STREQ(Sprite_GetName(0), "spr_test");
  EXPECT_EQ(Sprite_Find("spr_test"), 0);
  const CSprite* s = Sprite_Get(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 9);
  EXPECT_EQ(s->height, 2);
  EXPECT_EQ(s->bboxLeft, 1);
  EXPECT_EQ(s->bboxRight, 7);
  EXPECT_EQ(s->bboxBottom, 1);
  EXPECT_EQ(s->bboxTop, 0);
  EXPECT_TRUE(s->transparent);
  EXPECT_FALSE(s->smooth);
  EXPECT_EQ(s->bboxMode, 2);
  EXPECT_EQ(s->xorigin, 4);
  EXPECT_EQ(s->radius, 6);  // the corner (9, 0) lies sqrt(26) from the origin (4, 1)
  EXPECT_EQ(s->frameCount, 3);
  // A sprite read from the file points at the file's page entries and holds no bitmaps of its own.
  EXPECT_FALSE(s->ownPageEntries);
  EXPECT_TRUE(s->bitmaps.empty());
  // Frames draw from the file's entries; -1 wraps to the last.
  EXPECT_EQ(s->GetPageEntry(1), TPage_Get(1));
  // Frame -1 resolves to entry 2 of the three frames, so its texture is that entry's handle.
  EXPECT_EQ(s->GetTexture(-1), TPage_Handle(TPage_Get(2)));
  ASSERT_TRUE(s->masksBuilt);
  ASSERT_EQ(s->masks.size(), 1u);
  const std::vector<uint8_t> expected = {1, 0, 1, 0, 0, 0, 0, 0, 1,  //
                                         0, 0, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(s->masks[0].bytes, expected);
  // Every frame tests against the one mask.
  const int32_t box[4] = {-100, -100, 100, 100};
  // Frames 0, 1, 2 and -1 must all report a hit at the same spot. That holds only if each of them
  // reads the single mask the record carries.
  for (int frame : {0, 1, 2, -1})
    EXPECT_TRUE(s->CollisionPoint(frame, box, 4, 1, 1, 1, 0, 4 + 8 - 4, 1 + 0 - 1)) << frame;
  // Once the page textures exist, a sprite of the file still borrows them.
  Sprite_InitTextures();
  EXPECT_FALSE(s->ownPageEntries);
  EXPECT_EQ(s->GetPageEntry(0), TPage_Get(0));
}

TEST_F(SpriteRecords, NoMasksStillGiveARadius) {
  SpriteRecord r;
  r.width = r.height = 10;
  r.xorigin = r.yorigin = 0;
  // A mask count of zero with an empty byte list: the record ends right after the frame offsets.
  ASSERT_TRUE(Load([&](GameFileWriter& w, const std::vector<int>& pages) { Record(w, r, {pages[0]}, 1, 0, {}); }));
  const CSprite* s = Sprite_Get(0);
  // With no masks in the record, none are built, yet the radius is still worked out from the size
  // and the origin.
  EXPECT_FALSE(s->masksBuilt);
  EXPECT_EQ(s->radius, 15);
  struct Case {
    int32_t w, h, ox, oy, radius;
  } cases[] = {{10, 10, 0, 0, 15}, {10, 10, 5, 5, 8}, {1, 1, 0, 0, 2}, {0, 0, 0, 0, 0}, {32, 16, -10, 40, 58}};
  for (const Case& c : cases) EXPECT_EQ(Sprite_Radius(c.w, c.h, c.ox, c.oy), c.radius) << c.w << " " << c.ox;
}

TEST_F(SpriteRecords, BrokenRecordsAreBadGameData) {
  using Body = std::function<void(GameFileWriter&, const std::vector<int>&)>;
  // `huge` and `negativeWidth` are captured by reference in the lambdas below that use them. Their
  // width and height would overflow a mask or break the size checks.
  SpriteRecord negativeWidth, huge;
  negativeWidth.width = -3;
  huge.width = huge.height = 30000;
  // A one-entry list whose entry is patched to lie 8 bytes before the end
  // of the file.
  static uint32_t s_PatchAt;
  s_PatchAt = 0;
  struct Case {
    const char* what;
    Body sprt;
    Body bgnd = nullptr;  // none: the file has no BGND chunk
  } cases[] = {
      {"a negative frame count", [](GameFileWriter& w, auto& p) { Record(w, SpriteRecord(), {p[0]}, -1, 0, {}); }},
      {"more frames than the file holds",
       [](GameFileWriter& w, auto& p) { Record(w, SpriteRecord(), {p[0]}, 0x10000000, 0, {}); }},
      {"a frame naming no page entry",
       [](GameFileWriter& w, auto&) {
         std::vector<int> list = w.OffsetList(1);
         w.Place(list[0]);
         w.Name("spr");
         // Thirteen zero fields, then a frame count of 1 whose only offset is a position that
         // holds no TPAG record.
         for (int i = 0; i < 13; i++) w.I32(0);
         w.I32(1);
         w.I32(12);  // inside the header, not a page entry
         w.I32(0);
       }},
      {"more masks than frames", [](GameFileWriter& w, auto& p) { Record(w, SpriteRecord(), {p[0]}, 1, 2, {}); }},
      {"masks larger than the file", [&](GameFileWriter& w, auto& p) { Record(w, huge, {p[0]}, 1, 1, {0xFF}); }},
      {"a negative width", [&](GameFileWriter& w, auto& p) { Record(w, negativeWidth, {p[0]}, 1, 0, {}); }},
      {"a record cut short by the end of the file",
       [](GameFileWriter& w, auto&) {
         // A list count of 1 and a placeholder offset. After Build, the offset is overwritten to
         // point 8 bytes before the file's end, so reading the record runs off the end.
         w.I32(1);
         s_PatchAt = w.Here();
         w.I32(0);
       }},
      {"a background naming no page entry", [](GameFileWriter& w, auto&) { w.I32(0); },
       [](GameFileWriter& w, auto&) {
         std::vector<int> list = w.OffsetList(1);
         w.Place(list[0]);
         w.Name("bg");
         // The fourth value sits where the page-entry offset goes, so it is zero.
         for (int32_t v : {0, 0, 1, 0}) w.I32(v);
       }},
      {"a background record cut short by the end of the file", [](GameFileWriter& w, auto&) { w.I32(0); },
       [](GameFileWriter& w, auto&) {
         w.I32(1);
         s_PatchAt = w.Here();
         w.I32(0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The console and the loader are cleared per case. `Logged` then sees only this case's
    // message, and no tables from the previous case remain.
    capture.Clear();
    Loader_Reset();
    s_PatchAt = 0;
    std::vector<uint8_t> bytes = Build(c.sprt, c.bgnd);
    if (s_PatchAt != 0) {
      // The target lies 8 bytes before the end of the final byte vector. It can only be computed
      // once Build has returned.
      const uint32_t end = uint32_t(bytes.size()) - 8;
      memcpy(bytes.data() + s_PatchAt, &end, 4);
    }
    EXPECT_FALSE(BothPasses(std::move(bytes)));
    EXPECT_TRUE(Logged("Bad game data")) << capture.Text();
  }
}

TEST_F(SpriteRecords, BackgroundsTakeTheirSizeFromTheirPageEntry) {
  ASSERT_TRUE(Load([](GameFileWriter& w, auto&) { w.I32(0); },
                   [](GameFileWriter& w, const std::vector<int>& pages) {
                     const int a = w.NewLabel(), c = w.NewLabel();
                     w.I32(3);
                     w.Offset(a);
                     // A zero offset leaves slot 1 empty, but it still counts toward
                     // Background_Count.
                     w.I32(0);  // an empty slot
                     w.Offset(c);
                     w.Place(a);
                     w.Name("bg_a");
                     // Transparent, smooth and preload, read in that order by the assertions
                     // below: bg_a has the first and last set, while bg_c has only smooth set.
                     for (int32_t v : {1, 0, 1}) w.I32(v);
                     w.Offset(pages[2]);
                     w.Place(c);
                     w.Name("bg_c");
                     for (int32_t v : {0, 1, 0}) w.I32(v);
                     w.Offset(pages[0]);
                   }))
      << capture.Text();
  ASSERT_EQ(Background_Count(), 3);
  EXPECT_FALSE(Background_Exists(1));
  // An empty slot and an index below zero both report the same placeholder name.
  EXPECT_STREQ(Background_GetName(1), "<undefined>");
  EXPECT_STREQ(Background_GetName(-1), "<undefined>");
  EXPECT_EQ(Background_Find("bg_c"), 2);
  const CBackground* a = Background_Get(0);
  // The size comes from the page entry's original size: width 9 and height 20 + 2.
  EXPECT_EQ(a->GetWidth(), 9);
  EXPECT_EQ(a->GetHeight(), 22);  // the original height of page entry 2
  EXPECT_TRUE(a->GetTransparent());
  EXPECT_TRUE(a->GetPreload());
  EXPECT_EQ(a->GetTexture(), TPage_Handle(TPage_Get(2)));
  // After the graphics start it still draws from its page entry.
  Background_InitTextures();
  EXPECT_EQ(a->GetTexture(), TPage_Handle(TPage_Get(2)));
  EXPECT_TRUE(Background_Get(2)->GetSmooth());
}

// ---------------------------------------------------------------------------
// The game builder's records, read back.

PackImage Image(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
  PackImage image;
  image.width = w;
  image.height = h;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) image.pixels.push_back(pixel(x, y));
  return image;
}

class PackedSprites : public SpriteRecords {
 protected:
  std::string folder = TestTempDir() + "brickpack_sprites/";

  void SetUp() override {
    SpriteRecords::SetUp();
    std::filesystem::create_directories(folder);
    // A strip of two 4 x 3 frames: frame 0 has one opaque pixel at (1, 1),
    // frame 1 one at (3, 2).
    Save("strip.png", Image(8, 3, [](int x, int y) {
           // The top byte is alpha, so 0xFF0000FF is opaque and 0x00FFFFFF fully transparent.
           // Pixel (7, 2) is at (3, 2) inside frame 1, which spans x 4..7.
           return (x == 1 && y == 1) || (x == 7 && y == 2) ? 0xFF0000FFu : 0x00FFFFFFu;
         }));
    // Columns 0..7 are one opaque colour and columns 8..15 another; later tests tell the halves
    // apart by pixel index.
    Save("tiles.png", Image(16, 8, [](int x, int) { return x < 8 ? 0xFF00FF00u : 0xFFFF0000u; }));
  }
  void Save(const std::string& name, const PackImage& image) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(PNG_Encode(image.pixels.data(), image.width, image.height, &png));
    std::ofstream(folder + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  }
  bool Pack(const std::string& json, std::string* error) {
    std::ofstream(folder + "game.json") << json;
    PackGame game;
    std::vector<uint8_t> file, debug;
    // A failure to read or build leaves the builder's message in `error`. A failed load instead
    // copies the captured console text there. The comma expression still yields false in that
    // case.
    return Pack_ReadDescription(folder + "game.json", &game, error) && Pack_Build(game, false, &file, &debug, error) &&
           (BothPasses(std::move(file)) || (*error = capture.Text(), false));
  }
};

TEST_F(PackedSprites, SpritesBackgroundsLayersViewsAndTilesRoundTrip) {
  std::string error;
  ASSERT_TRUE(Pack(R"({"name": "g",
    "sprites": [
      {"name": "spr_a", "image": {"file": "strip.png", "frames": 2}, "xorigin": 2, "yorigin": 1},
      {"name": "spr_b", "image": {"file": "strip.png", "frames": 2}, "separate_masks": false, "bbox_mode": 2,
       "bbox": [0, 1, 2, 2], "precise": false},
      {"name": "spr_c", "image": {"file": "strip.png", "frames": 2}, "bbox_mode": 1}],
    "backgrounds": [{"name": "bg_tiles", "image": "tiles.png", "smooth": true}],
    "objects": [{"name": "obj_a", "sprite": "spr_b"}],
    "rooms": [{"name": "r", "views_enabled": true, "show_colour": false,
      "backgrounds": [{}, {"background": "bg_tiles", "foreground": true, "x": 5, "hspeed": -2, "vtiled": false}],
      "views": [{"wview": 320, "hview": 240, "object": "obj_a", "hborder": 100}],
      "tiles": [{"background": "bg_tiles", "x": 10, "y": 20, "left": 8, "width": 8, "height": 8, "depth": -5,
                 "colour": 255, "alpha": 0.5}]}]})",
                   &error))
      << error;
  ASSERT_EQ(Sprite_Count(), 3);
  const CSprite* a = Sprite_Get(Sprite_Find("spr_a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 4);
  EXPECT_EQ(a->height, 3);
  EXPECT_EQ(a->frameCount, 2);
  EXPECT_EQ(a->xorigin, 2);
  // The automatic box holds the visible pixels of both frames.
  EXPECT_EQ((std::vector<int32_t>{a->bboxLeft, a->bboxTop, a->bboxRight, a->bboxBottom}),
            (std::vector<int32_t>{1, 1, 3, 2}));
  ASSERT_EQ(a->masks.size(), 2u);
  // Each mask stores one byte per pixel in a 4 x 3 frame, at index y * 4 + x. Pixel (1, 1) is byte
  // 5 and pixel (3, 2) is byte 11.
  EXPECT_EQ(a->masks[0].bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(a->masks[1].bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // Frames are trimmed on their page: the entry keeps where they belong.
  const SpriteRect frame1 = a->GetFrameBoundingBox(1);
  EXPECT_EQ((std::vector<int32_t>{frame1.left, frame1.top, frame1.right, frame1.bottom}),
            (std::vector<int32_t>{3, 2, 4, 3}));
  // Sprite fonts see the same boxes through the table.
  int32_t glyph[4];
  Sprite_GetFrameGlyphBox(Sprite_Find("spr_a"), 1, glyph);
  EXPECT_EQ((std::vector<int32_t>(glyph, glyph + 4)), (std::vector<int32_t>{3, 2, 4, 3}));
  Sprite_GetFrameGlyphBox(Sprite_Find("spr_a"), 2, glyph);
  // Frame 2 is past the last frame, so the glyph box comes back as all zeros.
  EXPECT_EQ((std::vector<int32_t>(glyph, glyph + 4)), (std::vector<int32_t>{0, 0, 0, 0}));
  // An entry stored at half size on its page: the glyph box spans the
  // image size the entry stands for, the frame box its size on the page.
  TPageEntry* entry = a->pageEntries[1];
  entry->targetWidth = int16_t(2 * entry->width);
  entry->targetHeight = int16_t(2 * entry->height);
  Sprite_GetFrameGlyphBox(Sprite_Find("spr_a"), 1, glyph);
  // With the target size doubled to 2 x 2, the glyph box grows to right 3 + 2 and bottom 2 + 2.
  // The frame box keeps the size the entry has on the page.
  EXPECT_EQ((std::vector<int32_t>(glyph, glyph + 4)), (std::vector<int32_t>{3, 2, 5, 4}));
  EXPECT_EQ(a->GetFrameBoundingBox(1).right, 4);
  EXPECT_EQ(Sprite_GetFrameCount(Sprite_Find("spr_a")), 2);
  // An index below zero names no sprite, so it has no frames.
  EXPECT_EQ(Sprite_GetFrameCount(-1), 0);
  EXPECT_EQ(Sprite_GetHeight(Sprite_Find("spr_a")), 3);
  const CSprite* b = Sprite_Get(1);
  EXPECT_FALSE(b->precise);
  ASSERT_EQ(b->masks.size(), 1u);  // one mask: the union of the frames
  // With separate masks off, the frames merge into one mask that has both byte 5 and byte 11 set.
  // The bounding box is taken from the description as given.
  EXPECT_EQ(b->masks[0].bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ((std::vector<int32_t>{b->bboxLeft, b->bboxTop, b->bboxRight, b->bboxBottom}),
            (std::vector<int32_t>{0, 1, 2, 2}));
  const CSprite* c = Sprite_Get(2);
  // Bbox mode 1 spans the whole 4 x 3 frame, from (0, 0) to (3, 2).
  EXPECT_EQ((std::vector<int32_t>{c->bboxLeft, c->bboxTop, c->bboxRight, c->bboxBottom}),
            (std::vector<int32_t>{0, 0, 3, 2}));

  const CBackground* bg = Background_Get(Background_Find("bg_tiles"));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->GetWidth(), 16);
  EXPECT_EQ(bg->GetHeight(), 8);
  EXPECT_TRUE(bg->GetSmooth());

  const CRoom* room = Room_Get(0);
  ASSERT_NE(room, nullptr);
  EXPECT_TRUE(room->viewsEnabled);
  EXPECT_FALSE(room->showColour);
  EXPECT_TRUE(room->backgrounds[0].visible);
  // An empty layer description still gives a visible layer, but it names no background.
  EXPECT_EQ(room->backgrounds[0].index, -1);
  const RoomBackground& layer = room->backgrounds[1];
  EXPECT_TRUE(layer.visible);
  EXPECT_TRUE(layer.foreground);
  EXPECT_EQ(layer.index, 0);
  EXPECT_EQ(layer.x, 5.0f);
  EXPECT_EQ(layer.hspeed, -2.0f);
  EXPECT_FALSE(layer.vtiled);
  // Layers beyond those listed in the description are not visible.
  EXPECT_FALSE(room->backgrounds[2].visible);
  const RoomView& view = room->views[0];
  EXPECT_TRUE(view.visible);
  EXPECT_EQ(view.wview, 320);
  EXPECT_EQ(view.hborder, 100);
  EXPECT_EQ(view.wport, 640);
  // The view follows obj_a, which is object 0.
  EXPECT_EQ(view.object, 0);
  EXPECT_FALSE(room->views[1].visible);
  ASSERT_EQ(room->entry->tiles.size(), 1u);
  const RoomTileRecord& tile = room->entry->tiles[0];
  EXPECT_EQ(tile.background, 0);
  EXPECT_EQ(tile.x, 10);
  EXPECT_EQ(tile.left, 8);
  EXPECT_EQ(tile.width, 8);
  EXPECT_EQ(tile.depth, -5);
  // Both the tile's id and the global last id are 10000001 for the first tile.
  EXPECT_EQ(tile.id, 10000001);
  // Alpha 0.5 becomes 0x80 in the top byte, and colour 255 fills the low byte.
  EXPECT_EQ(tile.colour, 0x800000FFu);
  EXPECT_EQ(g_LastTileId, 10000001);
}

TEST_F(PackedSprites, CopiesOfTheGameDataOwnTheirPixels) {
  CGLRecorder gl;
  // Installs a recording GL backend for the texture work done by the duplicates. It is removed at
  // the end of the test.
  GL_SetApi(&gl);
  std::string error;
  ASSERT_TRUE(Pack(R"({"name": "g",
    "sprites": [{"name": "spr_a", "image": {"file": "strip.png", "frames": 2}, "xorigin": 2}],
    "backgrounds": [{"name": "bg_a", "image": "tiles.png"}, {"name": "bg_b", "image": "tiles.png"}],
    "rooms": [{"name": "r"}]})",
                   &error))
      << error;
  // A sprite's frames come back at their places in the untrimmed frames.
  const int32_t sprite = Sprite_Duplicate(0);
  const CSprite* s = Sprite_Get(sprite);
  ASSERT_NE(s, nullptr);
  // A duplicate owns its own page entries and carries one bitmap per frame.
  EXPECT_TRUE(s->ownPageEntries);
  ASSERT_EQ(s->bitmaps.size(), 2u);
  EXPECT_EQ(s->bitmaps[1]->GetWidth(), 4);
  // The copy is untrimmed: frame 1 is 4 pixels wide again, with its one opaque pixel at index 2 *
  // 4 + 3. Pixel 0 keeps an alpha of zero.
  EXPECT_EQ(s->bitmaps[1]->Pixels()[2 * 4 + 3], 0xFF0000FFu);
  EXPECT_EQ(s->bitmaps[1]->Pixels()[0] >> 24, 0u);
  EXPECT_EQ(s->xorigin, 2);
  EXPECT_FALSE(s->masksBuilt);  // a duplicate's masks are not rebuilt
  // A background's page rectangle becomes its bitmap; its copy copies it.
  {
    ConsoleCapture lines;  // the builder hands the console back when it ends
    // Neither background owns a bitmap yet, so the call only prints its message.
    Background_Get(0)->SetAlphaFromBackground(Background_Get(1));
    EXPECT_EQ(lines.Text(), "Both bitmaps need to be duplicated first\n");
  }
  const int32_t copy = Background_Duplicate(0);
  const CBackground* b = Background_Get(copy);
  ASSERT_NE(b->GetBitmap(), nullptr);
  EXPECT_EQ(b->GetPageEntry(), nullptr);
  EXPECT_EQ(b->GetBitmap()->GetWidth(), 16);
  // Index 9 lies in the right half of the 16-pixel row, so it takes that half's colour.
  EXPECT_EQ(b->GetBitmap()->Pixels()[9], 0xFFFF0000u);
  const CBackground* again = Background_Get(Background_Duplicate(copy));
  // A duplicate of a duplicate copies the bitmap rather than sharing it.
  EXPECT_NE(again->GetBitmap(), b->GetBitmap());
  EXPECT_EQ(again->GetBitmap()->Pixels()[0], 0xFF00FF00u);
  // Deleting the sprites and backgrounds and freeing the textures happens while the recorder is
  // still installed. The API is cleared only after that, just before `gl` goes out of scope.
  Sprite_DeleteAll();
  Background_DeleteAll();
  GR_Texture_Free_All();
  GL_SetApi(nullptr);
}

TEST_F(PackedSprites, WrongDescriptionsAreRefusedWithAMessage) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"name": "g", "sprites": [{"name": "s"}], "rooms": [{"name": "r"}]})", "\"name\" and \"image\""},
      {R"({"name": "g", "sprites": [{"name": "s", "image": ["strip.png", "tiles.png"]}], "rooms": [{"name": "r"}]})",
       "same size"},
      {R"({"name": "g", "sprites": [{"name": "s", "image": "strip.png", "bbox_mode": 3}], "rooms": [{"name": "r"}]})",
       "\"bbox_mode\""},
      {R"({"name": "g", "objects": [{"name": "o", "sprite": "nothing"}], "rooms": [{"name": "r"}]})",
       "no sprite \"nothing\""},
      {R"({"name": "g", "rooms": [{"name": "r", "tiles": [{"background": "none"}]}]})", "no background \"none\""},
      {R"({"name": "g", "rooms": [{"name": "r", "views": [{"object": "none"}]}]})", "no object \"none\""},
      {R"({"name": "g", "rooms": [{"name": "r", "backgrounds": [{}, {}, {}, {}, {}, {}, {}, {}, {}]}]})",
       "at most 8"},
      {R"({"name": "g", "rooms": [{"name": "r", "tiles": [{"background": "b", "alpha": 2}]}]})", "alpha"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Pack(c.json, &error)) << c.json;
    // A case passes when the build fails at any step and the message holds the expected words.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << ": " << error;
  }
}

}  // namespace
