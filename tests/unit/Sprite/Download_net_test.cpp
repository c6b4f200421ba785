// Sprites added from an address, downloaded by the HTTP client from a real
// local server, and filled when the completion pass meets the request.

#include "LocalHttpServer.h"
#include "Networking/Networking_Services.h"
#include "SpriteFixture.h"
#include "TestSupport.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Data_Structures.h"

namespace {

// The event number and the map's filename, id and status of each
// delivered event.
std::vector<std::string> s_Events;
int32_t s_Map = -1;

std::string Value(const char* key) {
  const CDS_Map* m = g_DsMaps.Get(s_Map);
  CValue k(key), v;
  const CDS_MapElement* e = m != nullptr ? m->Find(&k) : nullptr;
  if (e == nullptr) return "<none>";
  e->GetValue(&v);
  return v.kind == VALUE_STRING ? v.Text() : std::to_string(int(v.val));
}

class SpriteDownload : public SpriteTest {
 protected:
  static void SetUpTestSuite() { server = new LocalServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void TearDown() override {
    HttpRequest_FreeAll();
    SpriteTest::TearDown();
  }

  // Polls the client and completes finished requests until n events came.
  void WaitForEvents(size_t n) {
    HttpCompletionHooks hooks;
    hooks.asyncLoad = &s_Map;
    hooks.fireEvent = [](int32_t number) {
      s_Events.push_back(std::to_string(number) + " " + Value("filename") + " " + Value("id") + " " + Value("status"));
    };
    hooks.destroyMap = [](int32_t map) { g_DsMaps.Destroy(map); };
    WaitUntil([n] { return s_Events.size() >= n; },
              [&] {
                HttpPoll();
                HttpRequest_RunCompletions(hooks);
              },
              2000);
  }

  static inline LocalServer* server = nullptr;
};

TEST_F(SpriteDownload, ImagesArriveAsTheirSpritesAndEveryRequestRaisesItsEvent) {
  ASSERT_GT(server->Port(), 0);
  s_Events.clear();
  const std::string image = server->Url("/red.png"), missing = server->Url("/missing"), empty = server->Url("/empty");
  const int32_t a = Sprite_Add(image.c_str(), 2, true, false, false, true, 1, 1);
  ASSERT_EQ(a, 0);
  EXPECT_EQ(Sprite_Get(a)->frameCount, 0);  // until the download completes
  EXPECT_EQ(Sprite_Add(missing.c_str(), 1, true, false, false, true, 0, 0), 1);
  EXPECT_EQ(Sprite_Add(empty.c_str(), 1, true, false, false, true, 0, 0), 2);
  WaitForEvents(3);
  std::sort(s_Events.begin(), s_Events.end());
  // A 404 with a body received bytes (status 0) that are no image; an empty
  // answer received nothing (status -1).
  std::vector<std::string> expected = {"60 " + image + " 0 0", "60 " + missing + " 1 0", "60 " + empty + " 2 -1"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(s_Events, expected);
  const CSprite* s = Sprite_Get(a);
  EXPECT_EQ(s->frameCount, 2);
  EXPECT_EQ(s->width, 3);
  EXPECT_EQ(s->height, 2);
  EXPECT_EQ(s->xorigin, 1);
  ASSERT_EQ(s->bitmaps.size(), 2u);
  EXPECT_EQ(s->bitmaps[1]->Pixels()[0], 0xFF0000FFu);
  EXPECT_EQ(Sprite_Get(1)->frameCount, 0);
  EXPECT_EQ(Sprite_Get(2)->frameCount, 0);
}

}  // namespace
