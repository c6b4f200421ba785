// Registration of the Graphic group: the display and window, drawing,
// sprite and background, text, surface and tile built-ins, in that order.
#include "Function/Function_Graphic.h"

#include "Function/Function_Services.h"

void Graphic_AddRows(const GraphicRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) Code_Function_Add(rows[i].name, rows[i].handler, rows[i].argc);
}

void InitGraphicFunctions() {
  GraphicDisplay_AddFunctions();
  GraphicDraw_AddFunctions();
  GraphicSprite_AddFunctions();
  GraphicText_AddFunctions();
  GraphicSurface_AddFunctions();
  GraphicTile_AddFunctions();
}
