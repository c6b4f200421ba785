// Registration of the Graphic group: the display and window, drawing,
// sprite and background, text, surface and tile built-ins, in that order.
#include "Function/Function_Graphic.h"

#include "Function/Function_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Room/Room_Class.h"

void Graphic_AddRows(const GraphicRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) Code_Function_Add(rows[i].name, rows[i].handler, rows[i].argc);
}

float Graphic_AreaWidth() { return float(g_CurrentRoom != nullptr ? g_CurrentRoom->width : g_ScreenWidth); }
float Graphic_AreaHeight() { return float(g_CurrentRoom != nullptr ? g_CurrentRoom->height : g_ScreenHeight); }

void InitGraphicFunctions() {
  GraphicDisplay_AddFunctions();
  GraphicDraw_AddFunctions();
  GraphicSprite_AddFunctions();
  GraphicText_AddFunctions();
  GraphicSurface_AddFunctions();
  GraphicTile_AddFunctions();
}
