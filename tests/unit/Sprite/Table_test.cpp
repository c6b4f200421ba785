// The sprite and background tables: additions from the save area and the
// bundle, downloads, replacements, deletions, duplicates and assignments,
// with their names and indices.
#include "Background/Background_Class.h"
#include "SpriteFixture.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Data_Structures.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;

// The value of a key of a ds map: its text, or its number printed.
std::string MapValue(int32_t map, const char* key) {
  const CDS_Map* m = g_DsMaps.Get(map);
  if (m == nullptr) return "<no map>";
  CValue k;
  k.SetString(key);
  const CDS_MapElement* e = m->Find(&k);
  if (e == nullptr) return "<none>";
  CValue v;
  e->GetValue(&v);
  return v.kind == VALUE_STRING ? v.Text() : std::to_string(int(v.val));
}

// What the completion pass delivered: event numbers and, during each event,
// the map's filename, id and status.
std::vector<std::string> s_Events;
int32_t s_Map = -1;
void Fire(int32_t number) {
  s_Events.push_back(std::to_string(number) + " " + MapValue(s_Map, "filename") + " " + MapValue(s_Map, "id") + " " +
                     MapValue(s_Map, "status"));
}
void DestroyMap(int32_t map) { g_DsMaps.Destroy(map); }

// A stand-in HTTP client that completes each request at once with the
// bytes set here.
std::vector<uint8_t> s_Reply;
int32_t ReplyAtOnce(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData) {
  auto* request = new HTTP_REQ_CONTEXT(url, 0, process, cleanup, userData);
  uint8_t* data = nullptr;
  if (!s_Reply.empty()) {
    data = static_cast<uint8_t*>(malloc(s_Reply.size()));
    memcpy(data, s_Reply.data(), s_Reply.size());
  }
  HttpRequest_Complete(request->id, 200, data, int32_t(s_Reply.size()));
  return request->id;
}

class ResourceTables : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    s_Events.clear();
  }
  void TearDown() override {
    g_SpriteHttpGet = kDefaultHttpGet;
    HttpRequest_FreeAll();
    SpriteTest::TearDown();
  }
  static void Complete() {
    HttpCompletionHooks hooks;
    hooks.asyncLoad = &s_Map;
    hooks.fireEvent = Fire;
    hooks.destroyMap = DestroyMap;
    HttpRequest_RunCompletions(hooks);
  }
  const SpriteHttpGet kDefaultHttpGet = g_SpriteHttpGet;
};

TEST_F(ResourceTables, SpritesAreAddedFromTheSaveAreaElseTheBundle) {
  Write("bundle", "ball.png", Png(8, 8, [](int, int) { return kRed; }));
  Write("save", "ball.png", Png(4, 2, [](int, int) { return kRed; }));
  Write("bundle", "only.png", Png(6, 3, [](int, int) { return kRed; }));
  Write("bundle", "junk.png", {'n', 'o'});
  for (int i = 0; i < 5; i++) Sprite_AddEmpty();
  // Files found nowhere, or that do not decode, add nothing.
  EXPECT_EQ(Sprite_Add("missing.png", 1, true, true, false, true, 0, 0), -1);
  EXPECT_EQ(Sprite_Add("junk.png", 1, true, true, false, true, 0, 0), -1);
  EXPECT_EQ(Sprite_Add("HTTP://example.invalid/a.png", 1, true, true, false, true, 0, 0), -1);  // a file name
  EXPECT_EQ(Sprite_Count(), 5);
  EXPECT_EQ(Sprite_AddEmpty(), 5);
  EXPECT_STREQ(Sprite_GetName(5), "__newsprite5");

  const int32_t saved = Sprite_Add("ball.png", 2, true, true, false, true, 1, 1);
  ASSERT_EQ(saved, 6);
  EXPECT_EQ(Sprite_Get(saved)->width, 2);  // the save area's 4 x 2 image, in two frames
  EXPECT_EQ(Sprite_Get(saved)->frameCount, 2);
  const int32_t bundled = Sprite_AddAlpha("ONLY.png", 1, false, true, 0, 0);  // bundle names are lower-cased
  ASSERT_EQ(bundled, 7);
  EXPECT_TRUE(Sprite_Get(bundled)->transparent);
  EXPECT_EQ(Sprite_Get(bundled)->width, 6);

  // Replacing keeps the name; out of range or missing files answer false.
  EXPECT_TRUE(Sprite_Replace(2, "only.png", 3, false, false, false, true, 0, 0));
  EXPECT_EQ(Sprite_Get(2)->width, 2);
  EXPECT_STREQ(Sprite_GetName(2), "__newsprite2");
  EXPECT_FALSE(Sprite_Replace(8, "only.png", 1, false, false, false, true, 0, 0));
  EXPECT_FALSE(Sprite_ReplaceAlpha(2, "missing.png", 1, false, true, 0, 0));

  // A deleted slot stays, nameless; filled again it has no name.
  EXPECT_TRUE(Sprite_Delete(2));
  EXPECT_FALSE(Sprite_Delete(2));
  EXPECT_FALSE(Sprite_Exists(2));
  EXPECT_STREQ(Sprite_GetName(2), "<undefined>");
  EXPECT_EQ(Sprite_Find("__newsprite2"), -1);
  EXPECT_TRUE(Sprite_ReplaceAlpha(2, "only.png", 1, false, true, 0, 0));
  EXPECT_TRUE(Sprite_Exists(2));
  EXPECT_EQ(Sprite_GetName(2), nullptr);
  EXPECT_EQ(Sprite_Find("__newsprite2"), -1);
  EXPECT_EQ(Sprite_Find("__newsprite3"), 3);
  EXPECT_EQ(Sprite_Get(-1), nullptr);
  EXPECT_STREQ(Sprite_GetName(99), "<undefined>");
}

TEST_F(ResourceTables, DuplicatesAndAssignmentsCopySprites) {
  Write("save", "ball.png", Png(4, 4, [](int x, int) { return x < 2 ? kRed : 0u; }));
  const int32_t a = Sprite_Add("ball.png", 1, true, true, false, true, 2, 2);
  ASSERT_EQ(a, 0);
  // A sprite that draws from page entries of the game data.
  const int32_t game = Sprite_AddEmpty();
  CSprite* g = Sprite_Get(game);
  g->frameCount = 1;
  g->width = g->height = 4;
  g->pageEntries = {PageEntry(4, 4, [](int, int) { return kRed; })};
  const int32_t copy = Sprite_Duplicate(game);
  ASSERT_EQ(copy, 2);
  const CSprite* c = Sprite_Get(copy);
  EXPECT_TRUE(c->ownPageEntries);
  ASSERT_EQ(c->bitmaps.size(), 1u);
  EXPECT_EQ(c->bitmaps[0]->Pixels()[5], kRed);
  EXPECT_NE(c->GetPageEntry(0), g->GetPageEntry(0));
  EXPECT_EQ(Sprite_Duplicate(9), -1);

  // Assignment onto an empty slot creates the sprite; from an empty slot or
  // out of range it fails.
  ASSERT_TRUE(Sprite_Delete(copy));
  EXPECT_TRUE(Sprite_Assign(copy, a));
  EXPECT_EQ(Sprite_Get(copy)->xorigin, 2);
  EXPECT_TRUE(Sprite_Get(copy)->masksBuilt);
  ASSERT_TRUE(Sprite_Delete(a));
  EXPECT_FALSE(Sprite_Assign(copy, a));
  EXPECT_FALSE(Sprite_Assign(7, copy));
}

TEST_F(ResourceTables, DownloadsFillTheirSpriteWhenTheyComplete) {
  s_Reply = Png(6, 2, [](int, int) { return kRed; });
  g_SpriteHttpGet = ReplyAtOnce;
  // The index comes at once; the sprite is empty until the step's
  // asynchronous phase completes the request.
  const int32_t index = Sprite_Add("https://example.invalid/bird.png", 2, true, true, false, true, 1, 0);
  ASSERT_EQ(index, 0);
  EXPECT_TRUE(Sprite_Exists(index));
  EXPECT_EQ(Sprite_Get(index)->frameCount, 0);
  Complete();
  EXPECT_EQ(s_Events, (std::vector<std::string>{"60 https://example.invalid/bird.png 0 0"}));
  EXPECT_EQ(Sprite_Get(index)->frameCount, 2);
  EXPECT_EQ(Sprite_Get(index)->width, 3);
  EXPECT_EQ(Sprite_Get(index)->xorigin, 1);

  // Nothing received: the event says -1 and the sprite stays empty; a
  // deleted sprite is not brought back.
  s_Events.clear();
  s_Reply.clear();
  const int32_t empty = Sprite_Add("http://example.invalid/none.png", 1, true, true, false, true, 0, 0);
  s_Reply = Png(2, 2, [](int, int) { return kRed; });
  const int32_t gone = Sprite_Add("http://example.invalid/gone.png", 1, true, true, false, true, 0, 0);
  ASSERT_TRUE(Sprite_Delete(gone));
  Complete();
  EXPECT_EQ(s_Events, (std::vector<std::string>{"60 http://example.invalid/gone.png 2 0",
                                                "60 http://example.invalid/none.png 1 -1"}));
  EXPECT_EQ(Sprite_Get(empty)->frameCount, 0);
  EXPECT_FALSE(Sprite_Exists(gone));
}

TEST_F(ResourceTables, BackgroundsAreAddedCopiedAndMade) {
  Write("save", "sky.png", Png(4, 2, [](int x, int) { return x == 0 ? kRed : 0xFF00FF00u; }));
  Write("bundle", "huge.png", Png(kMaxPixelTextureSide + 1, 1, [](int, int) { return kRed; }));
  EXPECT_EQ(Background_Add("missing.png", false, false, true), -1);
  EXPECT_EQ(Background_Add("huge.png", false, false, true), -1);  // refused before a texture is made
  EXPECT_EQ(Background_Count(), 0);
  const int32_t sky = Background_Add("sky.png", false, false, true);
  ASSERT_EQ(sky, 0);
  EXPECT_STREQ(Background_GetName(sky), "__newbackground0");
  EXPECT_EQ(Background_Get(sky)->GetWidth(), 4);
  EXPECT_TRUE(GR_Texture_Exists(Background_Get(sky)->GetTexture()));

  const int32_t other = Background_AddEmpty();
  EXPECT_STREQ(Background_GetName(-1), "<undefined>");
  EXPECT_FALSE(Background_Assign(0, 9));
  EXPECT_TRUE(Background_Delete(other));
  EXPECT_FALSE(Background_Assign(0, other));  // from an empty slot
  EXPECT_TRUE(Background_Assign(other, sky));  // onto an empty slot
  EXPECT_EQ(Background_Get(other)->GetWidth(), 4);
  EXPECT_EQ(Background_GetName(other), nullptr);
  const int32_t copy = Background_Duplicate(sky);
  ASSERT_EQ(copy, 2);
  EXPECT_NE(Background_Get(copy)->GetBitmap(), Background_Get(sky)->GetBitmap());
  EXPECT_EQ(Background_Get(copy)->GetBitmap()->Pixels()[0], kRed);
  EXPECT_TRUE(Background_Replace(copy, "sky.png", true, false, true));
  EXPECT_FALSE(Background_ReplaceAlpha(copy, "missing.png", true));

  // Colours and gradients; a width of 0 stays 0 and stretches to nothing.
  CBackground colour;
  colour.CreateColor(0, 5, 0x0000FF, true);
  EXPECT_EQ(colour.GetWidth(), 0);
  EXPECT_EQ(colour.GetBitmap()->GetWidth(), 1);
  gl.drawn.clear();
  colour.DrawStretched(0, 0, 10, 10, 0xFFFFFF, 1);
  Graphics::Flush();
  EXPECT_TRUE(gl.drawn.empty());
  colour.CreateGradient(8, 4, 0x000000, 0xFFFFFF, 0, false);
  EXPECT_EQ(colour.GetWidth(), 8);
  EXPECT_TRUE(GR_Texture_Exists(colour.GetTexture()));

  // Alpha from another background needs bitmaps on both.
  CBackground none;
  colour.SetAlphaFromBackground(&none);
  EXPECT_TRUE(Logged("Both bitmaps need to be duplicated first\n"));
  colour.SetAlphaFromBackground(Background_Get(sky));
  EXPECT_EQ(colour.GetBitmap()->Pixels()[0] >> 24, (0xFFu + 0 + 0) / 3);  // red's mean, 85
}

}  // namespace
