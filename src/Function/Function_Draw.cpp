// Drawing state, colour and primitive built-ins: the draw colour and alpha,
// the colour arithmetic of game code, blending, alpha test and colour-write
// switches, clearing, the 2D shapes, paths and primitives built vertex by
// vertex, reading a pixel back and the room-drawing switch.  Every handler
// converts its arguments and calls one operation of the drawing layer.
#include "Base/Color.h"
#include "Code/Code_Error.h"
#include "Function/Function_Graphic.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Screen.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Path/Path_Class.h"
#include "Run/Run_Game.h"

namespace {

// Every handler shares this signature so it fits the table below; the two instance parameters are
// unnamed because no handler here uses them.
#define HANDLER(name) void name(CValue& result, CInstance*, CInstance*, int argc, CValue* args)

// Short names for the argument converters keep the long forwarding calls below readable; i is the
// argument's position.
float F(int argc, const CValue* args, int i) { return ArgFloat(argc, args, i); }
uint32_t C(int argc, const CValue* args, int i) { return ArgColour(argc, args, i); }
bool Flag(int argc, const CValue* args, int i) { return ArgFlag(argc, args, i); }

// --- Colour state and arithmetic ----------------------------------------------------

HANDLER(F_DrawSetColor) {
  (void)result;
  GR_Draw_Set_Color(C(argc, args, 0));
}
HANDLER(F_DrawSetAlpha) {
  (void)result;
  GR_Draw_Set_Alpha(F(argc, args, 0));
}
HANDLER(F_DrawGetColor) {
  (void)argc;
  (void)args;
  // Only the low 24 bits are answered, so anything above the three channels is dropped: a stored
  // 0xFF0000FF reads back as 255.
  result.SetReal(GR_Draw_Get_Color() & 0xFFFFFF);
}
HANDLER(F_DrawGetAlpha) {
  (void)argc;
  (void)args;
  // The stored alpha is divided by 255, so 255 reads as 1 and 128 as about 0.502.
  result.SetReal(g_DrawAlpha / 255.0);
}

// Each channel truncated, packed without masking (wrapping as 32-bit
// integers do).
HANDLER(F_MakeColor) {
  // Red is added as is, green times 256 and blue times 65536: (255, 128, 1) gives 255 + 32768 +
  // 65536 = 98559, while a red of 300 alone gives 300, which spills into green and reads back as
  // red 44 and green 1.
  const int32_t r = ArgTrunc(argc, args, 0), g = ArgTrunc(argc, args, 1), b = ArgTrunc(argc, args, 2);
  result.SetReal(Num::Add32(r, Num::Add32(Num::Mul32(g, 256), Num::Mul32(b, 65536))));
}
HANDLER(F_MakeColorHsv) {
  // Each component is cast to uint8_t and so taken modulo 256: 256 becomes 0 and -1 becomes 255.
  const HSVTriple hsv{static_cast<uint8_t>(ArgInt(argc, args, 0)), static_cast<uint8_t>(ArgInt(argc, args, 1)),
                      static_cast<uint8_t>(ArgInt(argc, args, 2))};
  result.SetReal(HSVToColor(hsv));
}

// The channel of a colour: divided toward zero, then the remainder with the
// sign of the colour.
double Channel(int argc, const CValue* args, int32_t divisor) {
  // For 0x123456 the green channel is 0x123456 / 256 = 0x1234, whose remainder by 256 is 0x34,
  // that is 52; a colour of -1 gives a red of -1.
  return Num::Rem32(Num::Div32(ArgInt(argc, args, 0), divisor), 256);
}
HANDLER(F_ColorGetRed) { result.SetReal(Channel(argc, args, 1)); }
HANDLER(F_ColorGetGreen) { result.SetReal(Channel(argc, args, 256)); }
HANDLER(F_ColorGetBlue) { result.SetReal(Channel(argc, args, 65536)); }
// Each of the three HSV getters converts the whole colour and keeps one component.
HANDLER(F_ColorGetHue) { result.SetReal(ColorToHSV(ArgInt(argc, args, 0)).hue); }
HANDLER(F_ColorGetSaturation) { result.SetReal(ColorToHSV(ArgInt(argc, args, 0)).saturation); }
HANDLER(F_ColorGetValue) { result.SetReal(ColorToHSV(ArgInt(argc, args, 0)).value); }
HANDLER(F_MergeColor) {
  // Both colours are read as 32-bit integers and the amount as a float.
  result.SetReal(MergeColor(ArgInt(argc, args, 0), ArgInt(argc, args, 1), F(argc, args, 2)));
}

// --- Render-state switches --------------------------------------------------------

HANDLER(F_DrawSetBlendMode) {
  (void)result;
  GR_D3D_Set_Blend_Mode(ArgInt(argc, args, 0));
}
HANDLER(F_DrawSetBlendModeExt) {
  (void)result;
  GR_D3D_Set_Blend_Mode_Ext(ArgInt(argc, args, 0), ArgInt(argc, args, 1));
}
HANDLER(F_DrawSetColorWriteEnable) {
  (void)result;
  GR_D3D_Set_Color_Write_Enable(ArgStrictFlag(argc, args, 0), ArgStrictFlag(argc, args, 1),
                                ArgStrictFlag(argc, args, 2), ArgStrictFlag(argc, args, 3));
}
HANDLER(F_DrawSetAlphaTest) {
  (void)result;
  GR_D3D_Set_Alpha_Test(ArgStrictFlag(argc, args, 0));
}
HANDLER(F_DrawSetAlphaTestRefValue) {
  (void)result;
  GR_D3D_Set_Alpha_Test_Ref(ArgInt(argc, args, 0));
}
HANDLER(F_DrawGetAlphaTest) {
  (void)argc;
  (void)args;
  // Answers 1 or 0 rather than the raw switch value.
  result.SetReal(GR_D3D_Get_Alpha_Test() ? 1 : 0);
}
HANDLER(F_DrawGetAlphaTestRefValue) {
  (void)argc;
  (void)args;
  // The reference value is read as unsigned 32-bit before it becomes a real, so it never reads
  // back negative.
  result.SetReal(static_cast<uint32_t>(GR_D3D_Get_Alpha_Test_Ref()));
}

// --- Clearing and shapes ----------------------------------------------------------

HANDLER(F_DrawClear) {
  (void)result;
  // The clear is forced opaque: the low 24 bits are kept and the top byte set, so 0x12345678
  // clears with 0xFF345678.
  GR_Draw_Clear((C(argc, args, 0) & 0xFFFFFF) | 0xFF000000u);
}
HANDLER(F_DrawClearAlpha) {
  (void)result;
  // Here the top byte is cleared instead and the alpha is passed as a separate real.
  GR_Draw_Clear_Alpha(C(argc, args, 0) & 0xFFFFFF, F(argc, args, 1));
}
HANDLER(F_DrawPoint) {
  (void)result;
  GR_Draw_Point(F(argc, args, 0), F(argc, args, 1));
}
HANDLER(F_DrawLine) {
  (void)result;
  GR_Draw_Line(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3));
}
HANDLER(F_DrawLineWidth) {
  (void)result;
  GR_Draw_Line_Width(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4));
}
HANDLER(F_DrawRectangle) {
  (void)result;
  GR_Draw_Rectangle(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), Flag(argc, args, 4));
}
// Corner radii are always 10.
HANDLER(F_DrawRoundrect) {
  (void)result;
  GR_Draw_RoundRect(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), 10, 10,
                    Flag(argc, args, 4));
}
HANDLER(F_DrawTriangle) {
  (void)result;
  GR_Draw_Triangle(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                   F(argc, args, 5), Flag(argc, args, 6));
}
HANDLER(F_DrawCircle) {
  (void)result;
  GR_Draw_Circle(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), Flag(argc, args, 3));
}
HANDLER(F_DrawEllipse) {
  (void)result;
  GR_Draw_Ellipse(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), Flag(argc, args, 4));
}
HANDLER(F_DrawArrow) {
  (void)result;
  GR_Draw_Arrow(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4));
}
HANDLER(F_DrawButton) {
  (void)result;
  GR_Draw_Button(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), Flag(argc, args, 4));
}
// (x1, y1, x2, y2, amount, backcol, mincol, maxcol, direction, showback,
// showborder); the bar passes through the colour halfway between mincol
// and maxcol.
HANDLER(F_DrawHealthbar) {
  (void)result;
  const uint32_t minColour = C(argc, args, 6), maxColour = C(argc, args, 7);
  // The two end colours are merged as 32-bit integers at amount 0.5 and the result cast back to
  // unsigned; it is passed between the minimum and maximum colours.
  const uint32_t middle = static_cast<uint32_t>(MergeColor(int32_t(minColour), int32_t(maxColour), 0.5f));
  // Argument 4 is the amount, 5 the back colour, 8 the direction, and 9 and 10 the two show
  // switches.
  GR_Draw_Healthbar(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                    C(argc, args, 5), minColour, middle, maxColour, ArgInt(argc, args, 8), Flag(argc, args, 9),
                    Flag(argc, args, 10));
}
HANDLER(F_DrawPath) {
  (void)result;
  const int32_t path = ArgInt(argc, args, 0);
  // A path id that does not exist is reported as a run-time error and nothing is drawn.
  if (!Path_Exists(path)) {
    Error_ReportRunTime("Trying to drawn non-existing path.", false);
    return;
  }
  // With the absolute switch set, the x and y arguments are not read and zero is passed for both
  // along with the switch.
  const bool absolute = Flag(argc, args, 3);
  Path_Get(path)->Draw(absolute ? 0.0f : F(argc, args, 1), absolute ? 0.0f : F(argc, args, 2), absolute);
}
HANDLER(F_DrawPointColor) {
  (void)result;
  GR_Draw_Point_Color(F(argc, args, 0), F(argc, args, 1), C(argc, args, 2));
}
HANDLER(F_DrawLineColor) {
  (void)result;
  GR_Draw_Line_Color(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), C(argc, args, 4),
                     C(argc, args, 5));
}
HANDLER(F_DrawLineWidthColor) {
  (void)result;
  GR_Draw_Line_Width_Color(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                           C(argc, args, 5), C(argc, args, 6));
}
HANDLER(F_DrawRectangleColor) {
  (void)result;
  GR_Draw_Rectangle_Color(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), C(argc, args, 4),
                          C(argc, args, 5), C(argc, args, 6), C(argc, args, 7), Flag(argc, args, 8));
}
HANDLER(F_DrawRoundrectColor) {
  (void)result;
  // The corner radii are fixed at 10, as in draw_roundrect.
  GR_Draw_RoundRect_Color(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), 10, 10,
                          C(argc, args, 4), C(argc, args, 5), Flag(argc, args, 6));
}
HANDLER(F_DrawTriangleColor) {
  (void)result;
  GR_Draw_Triangle_Color(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                         F(argc, args, 5), C(argc, args, 6), C(argc, args, 7), C(argc, args, 8), Flag(argc, args, 9));
}
HANDLER(F_DrawCircleColor) {
  (void)result;
  GR_Draw_Circle_Color(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), C(argc, args, 3), C(argc, args, 4),
                       Flag(argc, args, 5));
}
HANDLER(F_DrawEllipseColor) {
  (void)result;
  GR_Draw_Ellipse_Color(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), C(argc, args, 4),
                        C(argc, args, 5), Flag(argc, args, 6));
}
HANDLER(F_DrawSetCirclePrecision) {
  (void)result;
  GR_Draw_Set_Circle_Precision(ArgInt(argc, args, 0));
}

// --- User primitives ----------------------------------------------------------------

HANDLER(F_DrawPrimitiveBegin) {
  (void)result;
  // The plain form passes -1 where the textured form passes its second argument.
  GR_Draw_Primitive_Begin(ArgInt(argc, args, 0), -1);
}
HANDLER(F_DrawPrimitiveBeginTexture) {
  (void)result;
  GR_Draw_Primitive_Begin(ArgInt(argc, args, 0), ArgInt(argc, args, 1));
}
HANDLER(F_DrawPrimitiveEnd) {
  (void)result;
  (void)argc;
  (void)args;
  // The vertex handlers below add to the primitive begun by one of the two begin handlers, and
  // this call closes it.
  GR_Draw_Primitive_End();
}
HANDLER(F_DrawVertex) {
  (void)result;
  GR_Draw_Vertex(F(argc, args, 0), F(argc, args, 1));
}
HANDLER(F_DrawVertexColor) {
  (void)result;
  GR_Draw_Vertex_Color(F(argc, args, 0), F(argc, args, 1), C(argc, args, 2), F(argc, args, 3));
}
HANDLER(F_DrawVertexTexture) {
  (void)result;
  GR_Draw_Vertex_Texture(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3));
}
HANDLER(F_DrawVertexTextureColor) {
  (void)result;
  GR_Draw_Vertex_Texture_Color(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3),
                               C(argc, args, 4), F(argc, args, 5));
}

// --- Read-back and the room-drawing switch -------------------------------------------

// The pixel at a room position of what has been drawn: through the view
// under the position onto the screen, or of the surface being drawn into.
HANDLER(F_DrawGetpixel) { result.SetReal(GR_Draw_Get_Room_Pixel(F(argc, args, 0), F(argc, args, 1))); }

HANDLER(F_DrawEnableDrawevent) {
  (void)result;
  // The count is checked here even though the table registers one argument, and a string is
  // rejected; either error leaves the switch unchanged.
  if (argc != 1) {
    Error_ReportRunTime("Illegal argument count", false);
    return;
  }
  if (args[0].kind == VALUE_STRING) {
    Error_ReportRunTime("Illegal argument type", false);
    return;
  }
  // Any non-string value counts by its real: 0.5 and above switch room drawing on, so 0.4 gives 0
  // and 0.5 gives 1.
  g_DrawEnabled = args[0].val >= 0.5 ? 1 : 0;
}

}  // namespace

// Each row names a built-in, its handler and its argument count; several names share a handler,
// such as make_color and make_color_rgb.
void GraphicDraw_AddFunctions() {
  static const GraphicRow kRows[] = {
      {"draw_set_color", F_DrawSetColor, 1},
      {"draw_set_alpha", F_DrawSetAlpha, 1},
      {"draw_get_color", F_DrawGetColor, 0},
      {"draw_get_alpha", F_DrawGetAlpha, 0},
      {"make_color", F_MakeColor, 3},
      {"make_color_rgb", F_MakeColor, 3},
      {"make_color_hsv", F_MakeColorHsv, 3},
      {"color_get_red", F_ColorGetRed, 1},
      {"color_get_green", F_ColorGetGreen, 1},
      {"color_get_blue", F_ColorGetBlue, 1},
      {"color_get_hue", F_ColorGetHue, 1},
      {"color_get_saturation", F_ColorGetSaturation, 1},
      {"color_get_value", F_ColorGetValue, 1},
      {"merge_color", F_MergeColor, 3},
      {"draw_set_blend_mode", F_DrawSetBlendMode, 1},
      {"draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2},
      {"draw_set_color_write_enable", F_DrawSetColorWriteEnable, 4},
      {"draw_set_alpha_test", F_DrawSetAlphaTest, 1},
      {"draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRefValue, 1},
      {"draw_get_alpha_test", F_DrawGetAlphaTest, 0},
      {"draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRefValue, 0},
      {"draw_clear", F_DrawClear, 1},
      {"draw_clear_alpha", F_DrawClearAlpha, 2},
      {"draw_point", F_DrawPoint, 2},
      {"draw_line", F_DrawLine, 4},
      {"draw_line_width", F_DrawLineWidth, 5},
      {"draw_rectangle", F_DrawRectangle, 5},
      {"draw_roundrect", F_DrawRoundrect, 5},
      {"draw_triangle", F_DrawTriangle, 7},
      {"draw_circle", F_DrawCircle, 4},
      {"draw_ellipse", F_DrawEllipse, 5},
      {"draw_arrow", F_DrawArrow, 5},
      {"draw_button", F_DrawButton, 5},
      {"draw_healthbar", F_DrawHealthbar, 11},
      {"draw_path", F_DrawPath, 4},
      {"draw_point_color", F_DrawPointColor, 3},
      {"draw_line_color", F_DrawLineColor, 6},
      {"draw_line_width_color", F_DrawLineWidthColor, 7},
      {"draw_rectangle_color", F_DrawRectangleColor, 9},
      {"draw_roundrect_color", F_DrawRoundrectColor, 7},
      {"draw_triangle_color", F_DrawTriangleColor, 10},
      {"draw_circle_color", F_DrawCircleColor, 6},
      {"draw_ellipse_color", F_DrawEllipseColor, 7},
      {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
      {"draw_primitive_begin", F_DrawPrimitiveBegin, 1},
      {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
      {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
      {"draw_vertex", F_DrawVertex, 2},
      {"draw_vertex_color", F_DrawVertexColor, 4},
      {"draw_vertex_texture", F_DrawVertexTexture, 4},
      {"draw_vertex_texture_color", F_DrawVertexTextureColor, 6},
      {"draw_getpixel", F_DrawGetpixel, 2},
      {"draw_enable_drawevent", F_DrawEnableDrawevent, 1},
  };
  // The row count comes from the array size, so a row added to the table needs no other change
  // here.
  Graphic_AddRows(kRows, sizeof kRows / sizeof kRows[0]);
}
