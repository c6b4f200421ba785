// Room drawing without a display: which draw events run in which order, the
// GUI pass, views that follow an instance, the port scale and the window
// size a room asks for.
#include "Function/Function_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Room/Room_Class.h"
#include "RoomFixture.h"
#include "Run/Run_InstanceWorld.h"
#include "Run/Run_RoomDraw.h"

namespace room_test {
namespace {

using world_test::Log;

class RoomDraw : public RoomTest {
 protected:
  CInstance* Place(int32_t object, float x, float y) {
    CInstance* i = room->AddInstance(x, y, object);
    i->i_visible = 1;
    return i;
  }
};

TEST_F(RoomDraw, DrawEventsRunFromTheHighestDepthAndTheGuiPassAfter) {
  const int32_t back = AddObject("back", -1, 10), front = AddObject("front", -1, -5), hidden = AddObject("hidden");
  SetEvent(back, ev_draw, 0, "log('draw', id);");
  SetEvent(back, ev_draw, 64, "log('gui', id);");
  SetEvent(front, ev_draw, 0, "log('draw', id); log('view', view_current);");
  SetEvent(hidden, ev_draw, 0, "log('hidden');");
  Object_BuildEventLists();
  const int32_t a1 = Place(back, 0, 0)->i_id;
  const int32_t f = Place(front, 0, 0)->i_id;
  const int32_t a2 = Place(back, 0, 0)->i_id;  // equal depth, inserted later: drawn first
  Place(hidden, 0, 0)->i_visible = 0;
  DrawRoom();
  const std::string draw = "draw," + std::to_string(a2) + ";draw," + std::to_string(a1) + ";draw," +
                           std::to_string(f) + ";view,0;";
  EXPECT_EQ(Log(), draw + "gui," + std::to_string(a2) + ";gui," + std::to_string(a1) + ";");
  // Through two visible views the room is drawn twice; the GUI pass once.
  Log().clear();
  room->viewsEnabled = true;
  room->views[0].visible = room->views[3].visible = true;
  DrawRoom();
  EXPECT_EQ(Log(), "draw," + std::to_string(a2) + ";draw," + std::to_string(a1) + ";draw," + std::to_string(f) +
                       ";view,0;draw," + std::to_string(a2) + ";draw," + std::to_string(a1) + ";draw," +
                       std::to_string(f) + ";view,3;gui," + std::to_string(a2) + ";gui," + std::to_string(a1) + ";");
  EXPECT_EQ(g_ViewCurrent, 0);
}

// Whether an instance is drawn is decided when its turn comes, so a draw
// event that hides or destroys a deeper instance keeps it from being drawn
// in the same pass.
TEST_F(RoomDraw, ADrawEventCanHideTheInstancesDrawnAfterIt) {
  const int32_t front = AddObject("front", -1, 0), back = AddObject("back", -1, 10);
  SetEvent(front, ev_draw, 0, "log('front');");
  Object_BuildEventLists();
  const int32_t f = Place(front, 0, 0)->i_id;
  const char* cases[] = {"visible = false", "instance_destroy()", "instance_deactivate_object(self)"};
  for (const char* change : cases) {
    SetEvent(back, ev_draw, 0, "log('back'); with (" + std::to_string(f) + ") " + change + ";");
    Object_BuildEventLists();
    CInstance* b = Place(back, 0, 0);
    Log().clear();
    DrawRoom();
    EXPECT_EQ(Log(), "back;") << change;
    CInstance* fi = g_InstanceIdHash.Find(f);
    ASSERT_NE(fi, nullptr) << change;
    fi->i_visible = 1;
    fi->i_marked = 0;
    fi->i_deactivated = 0;
    b->i_visible = 0;
  }
}

TEST_F(RoomDraw, ViewsFollowTheirInstance) {
  room->width = 2000;
  room->height = 2000;
  room->viewsEnabled = true;
  RoomView& v = room->views[0];
  v.visible = true;
  CInstance* target = Place(AddObject("target"), 620, 100);
  v.object = target->i_id;
  struct Case {
    const char* what;
    int32_t roomWidth, xview, hborder, hspeed;
    float x;
    int32_t expected;
  } cases[] = {
      {"past the border", 2000, 0, 32, -1, 620, 12},
      {"at most hspeed", 2000, 0, 32, 4, 620, 4},
      {"inside the borders", 2000, 0, 32, -1, 300, 0},
      {"left of the border", 2000, 500, 32, -1, 520, 488},
      {"borders over half the view centre it", 2000, 0, 400, -1, 620, 300},
      {"clamped to the room's left", 2000, 100, 32, -1, 10, 0},
      {"a room narrower than the view", 300, 0, 32, -1, 620, -340},
  };
  for (const Case& c : cases) {
    room->width = c.roomWidth;
    v.xview = c.xview;
    v.hborder = c.hborder;
    v.hspeed = c.hspeed;
    target->i_x = c.x;
    Room_FollowViews();
    EXPECT_EQ(v.xview, c.expected) << c.what;
  }
  // Vertically alike; an instance that is marked, or a missing one, leaves
  // the view where it is.
  room->width = 2000;
  target->i_y = 900;
  v.yview = 0;
  Room_FollowViews();
  EXPECT_EQ(v.yview, 900 + 32 - 480);
  target->i_marked = 1;
  target->i_y = 1500;
  Room_FollowViews();
  EXPECT_EQ(v.yview, 900 + 32 - 480);
  target->i_marked = 0;
  v.object = 123456;
  Room_FollowViews();
  EXPECT_EQ(v.yview, 900 + 32 - 480);
  // By object: its earliest instance.
  v.object = target->i_objindex;
  v.xview = 0;
  target->i_x = 620;
  Room_FollowViews();
  EXPECT_EQ(v.xview, 12);
}

TEST_F(RoomDraw, PortScaleAndWindowSize) {
  g_ScreenWidth = 640;
  g_ScreenHeight = 480;
  room->width = 320;
  room->height = 120;
  Room_FollowViews();
  EXPECT_FLOAT_EQ(g_PortScaleX, 2.0f);
  EXPECT_FLOAT_EQ(g_PortScaleY, 4.0f);
  room->viewsEnabled = true;
  room->views[0] = RoomView{true, 0, 0, 100, 100, 0, 0, 320, 240};
  room->views[1] = RoomView{true, 0, 0, 100, 100, 320, 0, 320, 240};
  room->views[2] = RoomView{true, 0, 0, 100, 100, 0, 0, 2000, 2000};
  room->views[2].surface = 4;  // views drawn to a surface span nothing
  Room_FollowViews();
  EXPECT_FLOAT_EQ(g_PortScaleX, 1.0f);
  EXPECT_FLOAT_EQ(g_PortScaleY, 2.0f);
  // No visible view: the spans start at -999999 and 999999.
  for (RoomView& v : room->views) v.visible = false;
  Room_FollowViews();
  EXPECT_FLOAT_EQ(g_PortScaleX, 640.0f / -1999998.0f);

  // The window takes the room's size, or what the visible ports span (at
  // least 8), and at most the display's.
  int w = 0, h = 0, keptW = 0, keptH = 0;
  GR_D3D_Get_Size(&keptW, &keptH);
  Room_SetWindowSize(room);
  GR_D3D_Get_Size(&w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  room->views[1].visible = true;
  Room_SetWindowSize(room);
  GR_D3D_Get_Size(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 240);
  room->viewsEnabled = false;
  room->width = 5000;
  const int displayWidth = Display_GetWidth();  // the screen target's width while no display is open
  ASSERT_LT(displayWidth, 5000);
  Room_SetWindowSize(room);
  GR_D3D_Get_Size(&w, &h);
  EXPECT_EQ(w, displayWidth);
  EXPECT_EQ(h, 120);
  GR_D3D_Set_Size(keptW, keptH);
  g_PortScaleX = g_PortScaleY = 1.0f;
}

}  // namespace
}  // namespace room_test
