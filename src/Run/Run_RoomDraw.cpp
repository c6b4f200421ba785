// Room drawing (see Run_RoomDraw.h).  Once per step the current room is drawn
// into the screen target: the views that follow an instance move, then the
// room is drawn once per visible view through its projection and port (or
// once whole without views), each time as: clear to the room colour,
// background layers, tiles, instances and particle systems from the highest
// depth down, foreground layers.  Then the GUI draw events and the cursor
// sprite.
#include "Run/Run_RoomDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Services.h"
#include "Platform/Numbers.h"
#include "Platform/WalkAhead.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceWorld.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

// Until a room is drawn nothing is left out.
float g_PortScaleX = 1.0f, g_PortScaleY = 1.0f;

namespace {

constexpr double kNoParticles = -1e8;  // particle depths at or below this end their sequence

// The look-ahead of the depth-ordered pass over the room's list.
CWalkAhead g_DrawWalk;

// The instance a view follows: an object's earliest-added instance (of it
// or an object below it), or an instance by id; none when marked or
// deactivated.
CInstance* FollowedInstance(int32_t object) {
  if (object >= 100000) {
    CInstance* i = g_InstanceIdHash.Find(object);
    return i != nullptr && !i->i_marked && !i->i_deactivated ? i : nullptr;
  }
  const CObject* o = object >= 0 ? Object_Get(object) : nullptr;
  if (o == nullptr) return nullptr;
  for (const InstanceListNode* n = o->descendantInstances.head; n != nullptr; n = n->next)
    if (!n->instance->i_marked && !n->instance->i_deactivated) return n->instance;
  return nullptr;
}

// One axis of a following view: the new start that keeps position p at
// least border inside [start, start + size) of a room of length room, moved
// at most speed (-1 unlimited).
int32_t FollowAxis(int32_t p, int32_t start, int32_t size, int32_t border, int32_t speed, int32_t room) {
  int64_t n;
  if (2 * int64_t(border) < size) {
    if (int64_t(p) - border < start) {
      n = int64_t(p) - border;
    } else if (int64_t(p) + border > int64_t(start) + size) {
      n = int64_t(p) + border - size;
    } else {
      n = start;
    }
  } else {
    n = int64_t(p) - size / 2;
  }
  n = std::max<int64_t>(n, 0);
  if (n + size > room) n = int64_t(room) - size;
  if (speed >= 0 && std::llabs(n - start) > speed) n = n > start ? int64_t(start) + speed : int64_t(start) - speed;
  return int32_t(n);
}

void ComputePortScale(const CRoom* room) {
  if (room->viewsEnabled) {
    int32_t left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (const RoomView& v : room->views) {
      if (!v.visible || v.surface != -1) continue;
      left = std::min(left, v.xport);
      top = std::min(top, v.yport);
      right = std::max(right, v.xport + v.wport);
      bottom = std::max(bottom, v.yport + v.hport);
    }
    g_PortScaleX = float(g_ScreenWidth) / float(right - left);
    g_PortScaleY = float(g_ScreenHeight) / float(bottom - top);
  } else {
    g_PortScaleX = float(g_ScreenWidth) / float(room->width);
    g_PortScaleY = float(g_ScreenHeight) / float(room->height);
  }
  Window_SetScale(g_PortScaleX, g_PortScaleY);
}

void SetScreenView(float w, float h) {
  GR_D3D_Set_View_Port(0, 0, g_ScreenWidth, g_ScreenHeight);
  GR_D3D_Set_View(0, 0, w, h, 0);
}

// A background or foreground layer over the region.
void DrawLayers(const CRoom* room, const DrawRegion& region, bool foreground) {
  for (const RoomBackground& layer : room->backgrounds) {
    if (!layer.visible || layer.foreground != foreground) continue;
    const CBackground* b = Background_Get(layer.index);
    if (b == nullptr) continue;
    b->DrawTiled(layer.x, layer.y, layer.xscale, layer.yscale, layer.htiled, layer.vtiled, float(region.left),
                 float(region.top), float(region.right - region.left), float(region.bottom - region.top),
                 uint32_t(layer.blend), layer.alpha);
  }
}

// An instance in the depth pass: its draw event when its object has one
// (found once per object in a row of the pass, through the cache), else its
// own sprite.
void DrawInstance(CInstance* inst, EventHandlerCache* drawEvent) {
  GR_D3D_Set_Depth(std::min(inst->i_depth, 11000.0f));
  if (inst->i_object != nullptr && FindEventHandlerCached(inst, ev_draw, 0, drawEvent) != nullptr) {
    PerformInstanceEventCached(inst, ev_draw, 0, drawEvent);
    return;
  }
  const CSprite* s = Sprite_Get(inst->i_spriteindex);
  if (s == nullptr) return;
  if (inst->i_imagescalex == 1.0f && inst->i_imagescaley == 1.0f && inst->i_imageangle == 0.0f &&
      inst->i_imageblend == 0xFFFFFF && inst->i_imagealpha == 1.0f) {
    s->Draw(Num::TruncToInt32(std::floor(inst->i_imageindex)), inst->i_x, inst->i_y);
  } else {
    s->DrawExt(Num::TruncToInt32(inst->i_imageindex), inst->i_x, inst->i_y, inst->i_imagescalex,
               inst->i_imagescaley, inst->i_imageangle, uint32_t(inst->i_imageblend), inst->i_imagealpha);
  }
}

void DrawTile(const RoomTile& t, const DrawRegion& region) {
  GR_D3D_Set_Depth(std::min(t.depth, 11000.0f));
  const CBackground* b = Background_Get(t.background);
  if (b == nullptr) return;
  const float x2 = t.x + float(t.width) * t.xscale, y2 = t.y + float(t.height) * t.yscale;
  const float left = std::min(t.x, x2), right = std::max(t.x, x2);
  const float top = std::min(t.y, y2), bottom = std::max(t.y, y2);
  if (left > float(region.right) || top > float(region.bottom) || right < float(region.left) ||
      bottom < float(region.top))
    return;
  b->DrawPart(float(t.left), float(t.top), float(t.width), float(t.height), t.x, t.y, t.xscale, t.yscale,
              uint32_t(t.blend), t.alpha);
}

// Whether any object has a GUI draw event, its own or its parents': found
// again whenever the object tables have changed.
bool AnyGuiDrawEvent() {
  static uint32_t generation = 0;
  static bool any = false;
  if (generation != g_ObjectTablesGeneration) {
    generation = g_ObjectTablesGeneration;
    any = Object_AnyHasEvent(ev_draw, 64);
  }
  return any;
}

// The next instance to draw walking from the tail: skips the marked,
// deactivated and invisible.
CInstance* Drawable(CInstance* i) {
  while (i != nullptr && (i->i_marked || i->i_deactivated || !i->i_visible)) i = i->i_prev;
  return i;
}

}  // namespace

void Room_FollowViews() {
  CRoom* room = g_CurrentRoom;
  if (room == nullptr) return;
  if (room->viewsEnabled) {
    for (RoomView& v : room->views) {
      if (!v.visible) continue;
      const CInstance* inst = FollowedInstance(v.object);
      if (inst == nullptr) continue;
      const int32_t ix = Num::RoundToInt32(inst->i_x), iy = Num::RoundToInt32(inst->i_y);
      const int32_t nx = FollowAxis(ix, v.xview, v.wview, v.hborder, v.hspeed, room->width);
      const int32_t ny = FollowAxis(iy, v.yview, v.hview, v.vborder, v.vspeed, room->height);
      v.xview = nx;
      v.yview = ny;
    }
  }
  ComputePortScale(room);
}

void DrawDepthOrdered(const DrawRegion& region) {
  CRoom* room = g_CurrentRoom;
  if (room == nullptr) return;
  size_t tile = 0;
  auto nextTile = [&] {
    while (tile < room->tiles.size() && !room->tiles[tile].visible) tile++;
  };
  nextTile();
  CInstance* inst = Drawable(room->activeTail);
  EventHandlerCache drawEvent;
  g_DrawWalk.Begin();
  double particles = ParticleSystem_HighestDepth();
  for (;;) {
    const bool haveTile = tile < room->tiles.size(), haveParticles = particles > kNoParticles;
    if (inst == nullptr && !haveTile && !haveParticles) break;
    // The greatest depth first; at one depth instances, then particle
    // systems, then tiles.
    const double instDepth = inst != nullptr ? double(inst->i_depth) : -HUGE_VAL;
    const double tileDepth = haveTile ? double(room->tiles[tile].depth) : -HUGE_VAL;
    const double partDepth = haveParticles ? particles : -HUGE_VAL;
    if (inst != nullptr && instDepth >= partDepth && instDepth >= tileDepth) {
      // The list link is taken before the event runs; whether the next
      // instance is drawn is decided after it, so a draw event that hides,
      // destroys or deactivates a deeper instance keeps it out of this pass.
      CInstance* next = inst->i_prev;
      g_DrawWalk.Step(inst);
      if (next != nullptr) Instance_Prefetch(next);
      DrawInstance(inst, &drawEvent);
      inst = Drawable(next);
    } else if (haveParticles && partDepth >= tileDepth) {
      GR_D3D_Set_Depth(float(std::min(particles, 11000.0)));
      ParticleSystem_DrawAtDepth(particles);
      particles = ParticleSystem_HighestDepthBelow(particles);
    } else {
      DrawTile(room->tiles[tile], region);
      tile++;
      nextTile();
    }
  }
  g_DrawWalk.End();
  Graphics::Flush();
}

void DrawViewRegion(const DrawRegion& region) {
  const CRoom* room = g_CurrentRoom;
  if (room == nullptr) return;
  g_DrawRegion = region;
  // The room's colour clears depth and stencil with it, in one clear of
  // the region rather than two.
  if (room->showColour)
    GR_Draw_Clear(room->colour | 0xFF000000u);
  else
    GR_D3D_Clear_Depth();
  GR_D3D_Set_Depth(12000);
  DrawLayers(room, region, false);
  DrawDepthOrdered(region);
  GR_D3D_Set_Depth(-12000);
  DrawLayers(room, region, true);
  GR_D3D_Set_Depth(-13000);
}

void DrawRoom() {
  CRoom* room = g_CurrentRoom;
  if (room == nullptr) return;
  Room_FollowViews();
  room->SortTilesByDepth();
  if (room->viewsEnabled) {
    GR_Draw_Clear(0);
    for (int32_t i = 0; i < kRoomViews; i++) {
      g_ViewCurrent = i;
      const RoomView& v = room->views[i];
      if (!v.visible) continue;
      const float keptX = g_PortScaleX, keptY = g_PortScaleY;
      bool pushed = false;
      if (v.surface != -1) {
        Graphics::Flush();
        if (GR_Surface_Exists(v.surface) && v.surface != g_SurfaceTarget) {
          pushed = Graphics::PushRenderTarget(0, GR_Texture_Get_Object(GR_Surface_Get_Texture(v.surface)));
          g_PortScaleX = g_PortScaleY = 1.0f;
        }
      }
      const double sx = g_PortScaleX, sy = g_PortScaleY;
      GR_D3D_Set_View(float(v.xview), float(v.yview), float(v.wview), float(v.hview), v.angle);
      GR_D3D_Set_View_Port(Num::TruncToInt32(v.xport * sx), Num::TruncToInt32(v.yport * sy),
                           Num::TruncToInt32(v.wport * sx), Num::TruncToInt32(v.hport * sy));
      DrawRegion region{v.xview, v.yview, v.xview + v.wview, v.yview + v.hview};
      if (std::fabs(v.angle) >= 0.001f) {
        region = {v.xview - v.hview / 2, v.yview - v.wview / 2, v.xview + v.wview + v.hview / 2,
                  v.yview + v.hview + v.wview / 2};
      }
      DrawViewRegion(region);
      if (pushed) {
        Graphics::Flush();
        Graphics::PopRenderTarget();
      }
      g_PortScaleX = keptX;
      g_PortScaleY = keptY;
    }
    Graphics::Flush();
    SetScreenView(float(g_ScreenWidth), float(g_ScreenHeight));
    g_DrawRegion = {0, 0, g_ScreenWidth, g_ScreenHeight};
  } else {
    g_ViewCurrent = 0;
    Graphics::Flush();
    SetScreenView(float(room->width), float(room->height));
    DrawViewRegion({0, 0, room->width, room->height});
  }

  // The GUI pass: draw events of number 64 in screen (or GUI) units.
  const bool was3D = g_3DEnabled != 0;
  GR_D3D_Set_3D_Mode(false);
  const int32_t w = g_GuiWidth < 0 ? g_ScreenWidth : g_GuiWidth;
  const int32_t h = g_GuiHeight < 0 ? g_ScreenHeight : g_GuiHeight;
  SetScreenView(float(w), float(h));
  g_DrawRegion = {0, 0, w, h};
  // (A game whose objects have no GUI draw event has nothing to walk.)
  for (CInstance* i = AnyGuiDrawEvent() ? room->activeTail : nullptr; i != nullptr;) {
    CInstance* prev = i->i_prev;
    if (prev != nullptr) Instance_Prefetch(prev);
    if (!i->i_marked && !i->i_deactivated && i->i_visible && i->i_object != nullptr &&
        i->i_object->HasEvent(ev_draw, 64))
      PerformInstanceEvent(i, i, ev_draw, 64);
    i = prev;
  }
  GR_D3D_Set_3D_Mode(was3D);

  if (const CSprite* cursor = Sprite_Get(g_CursorSprite)) {
    int x = 0, y = 0;
    Window_MouseToRoom(g_MouseDeviceX[0], g_MouseDeviceY[0], &x, &y);
    cursor->DrawExt(g_StepCount, float(x), float(y), 1, 1, 0, 0xFFFFFF, 1);
  }
  g_ViewCurrent = 0;
}

void Room_SetWindowSize(CRoom* room) {
  if (room == nullptr) return;
  int32_t w = 8, h = 8;
  if (room->viewsEnabled) {
    for (const RoomView& v : room->views) {
      if (!v.visible) continue;
      w = std::max(w, v.xport + v.wport);
      h = std::max(h, v.yport + v.hport);
    }
  } else {
    w = room->width;
    h = room->height;
  }
  // Limited to the display; nothing happens when the size is unchanged.
  GR_D3D_Resize(std::min(w, Display_GetWidth()), std::min(h, Display_GetHeight()));
}
