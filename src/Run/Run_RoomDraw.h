// Room drawing: the views that follow instances, the room drawn once per
// visible view (or once whole), background layers, tiles, instances and
// particle systems by depth, foreground layers, the GUI pass and the cursor
// sprite.
#pragma once

#include <cstdint>

#include "Graphics/Graphics_Draw.h"

class CRoom;


// The screen size divided by the size that the screen views' ports span
// (or by the room size without views); 1 at start.
extern float g_PortScaleX, g_PortScaleY;

extern int32_t g_CursorSprite;
extern int32_t g_GuiWidth, g_GuiHeight;

void DrawRoom();
void Room_FollowViews();
void DrawViewRegion(const DrawRegion& region);
void DrawDepthOrdered(const DrawRegion& region);
void Room_SetWindowSize(CRoom* room);
