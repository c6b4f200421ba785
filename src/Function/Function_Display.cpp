// Display and window built-ins.  Display modes cannot change on this
// platform: the mode setters answer 1 and reset the window and the drawing
// state; window properties that an X11 window does not have answer fixed
// values.
#include "Function/Function_Graphic.h"
#include "Function/Function_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Option/Option_Main.h"
#include "Platform/Console.h"
#include "Run/Run_Global.h"

namespace {

#define HANDLER(name) void name(CValue& result, CInstance*, CInstance*, int argc, CValue* args)
#define UNUSED_ARGS \
  (void)argc;       \
  (void)args

void Answer(CValue& result, double value) { result.SetReal(value); }

// --- Display ---------------------------------------------------------------------

HANDLER(F_DisplayGetWidth) {
  UNUSED_ARGS;
  Answer(result, Display_GetWidth());
}
HANDLER(F_DisplayGetHeight) {
  UNUSED_ARGS;
  Answer(result, Display_GetHeight());
}
HANDLER(F_DisplayGetColordepth) {
  UNUSED_ARGS;
  Answer(result, 32);
}
HANDLER(F_DisplayGetFrequency) {
  UNUSED_ARGS;
  Answer(result, 60);
}
HANDLER(F_DisplayGetOrientation) {
  UNUSED_ARGS;
  Answer(result, Display_GetOrientation());
}

// The mode setters: the answer first, then the reset (which frees every
// surface).
HANDLER(F_DisplaySetMode) {
  UNUSED_ARGS;
  Answer(result, 1);
  GR_D3D_Reset();
}
HANDLER(F_DisplayTestAll) {
  UNUSED_ARGS;
  Answer(result, 1);
}

// display_reset (antialias [, vsync]): the antialias level has no effect
// here; vertical sync changes only when a second value is given, since the
// built-in is registered with one argument; the window is reset at the
// start of the next frame.
HANDLER(F_DisplayReset) {
  (void)result;
  const uint8_t antialias = static_cast<uint8_t>(ArgTrunc(argc, args, 0));
  (void)antialias;
  if (argc >= 2) Display_SetVSync(ArgTrunc(argc, args, 1) > 0);
  g_GraphicsResetPending = 1;
}

HANDLER(F_DisplayMouseGetX) {
  UNUSED_ARGS;
  Answer(result, Display_MouseX());
}
HANDLER(F_DisplayMouseGetY) {
  UNUSED_ARGS;
  Answer(result, Display_MouseY());
}
HANDLER(F_DisplayMouseSet) {
  (void)result;
  Display_SetMouse(ArgInt(argc, args, 0), ArgInt(argc, args, 1));
}

// --- Window ----------------------------------------------------------------------

// The setters of properties this window does not have, and their getters.
HANDLER(F_WindowNothing) {
  (void)result;
  UNUSED_ARGS;
}
HANDLER(F_WindowAnswerZero) {
  UNUSED_ARGS;
  Answer(result, 0);
}
HANDLER(F_WindowGetVisible) {
  UNUSED_ARGS;
  Answer(result, 1);
}

HANDLER(F_WindowSetFullscreen) {
  (void)result;
  Window_SetFullscreen(ArgFlag(argc, args, 0));
}
HANDLER(F_WindowGetFullscreen) {
  UNUSED_ARGS;
  Answer(result, Window_GetFullscreen() ? 1 : 0);
}

// The text part of the argument, whatever its kind: a value without text
// gives the empty caption.
HANDLER(F_WindowSetCaption) {
  (void)result;
  Window_SetCaption(ArgText(argc, args, 0));
}
HANDLER(F_WindowGetCaption) {
  UNUSED_ARGS;
  result.SetString(Window_GetCaption());
}

HANDLER(F_WindowSetCursor) {
  (void)result;
  const int32_t code = ArgInt(argc, args, 0);
  Window_SetCursor(code);
  g_ShowCursor = code != -1;
}
// window_get_color answers the cursor code too: there is no window colour.
HANDLER(F_WindowGetCursor) {
  UNUSED_ARGS;
  Answer(result, Window_GetCursor());
}

HANDLER(F_WindowSetPosition) {
  (void)result;
  Window_SetPosition(ArgInt(argc, args, 0), ArgInt(argc, args, 1));
}
HANDLER(F_WindowSetSize) {
  (void)result;
  Window_SetSize(ArgInt(argc, args, 0), ArgInt(argc, args, 1));
}
HANDLER(F_WindowSetRectangle) {
  (void)result;
  Window_SetRectangle(ArgInt(argc, args, 0), ArgInt(argc, args, 1), ArgInt(argc, args, 2), ArgInt(argc, args, 3));
}
HANDLER(F_WindowCenter) {
  (void)result;
  UNUSED_ARGS;
  Window_Center();
}
HANDLER(F_WindowGetX) {
  UNUSED_ARGS;
  Answer(result, Window_GetX());
}
HANDLER(F_WindowGetY) {
  UNUSED_ARGS;
  Answer(result, Window_GetY());
}
// The size of the screen target, whatever size the window has now.
HANDLER(F_WindowGetWidth) {
  UNUSED_ARGS;
  Answer(result, g_ScreenWidth);
}
HANDLER(F_WindowGetHeight) {
  UNUSED_ARGS;
  Answer(result, g_ScreenHeight);
}
HANDLER(F_WindowMouseGetX) {
  UNUSED_ARGS;
  Answer(result, Window_MouseX());
}
HANDLER(F_WindowMouseGetY) {
  UNUSED_ARGS;
  Answer(result, Window_MouseY());
}
HANDLER(F_WindowViewMouseGetX) { Answer(result, Window_ViewMouseX(ArgInt(argc, args, 0))); }
HANDLER(F_WindowViewMouseGetY) { Answer(result, Window_ViewMouseY(ArgInt(argc, args, 0))); }
HANDLER(F_WindowViewsMouseGetX) {
  UNUSED_ARGS;
  Answer(result, Window_ViewsMouseX(0));
}
HANDLER(F_WindowViewsMouseGetY) {
  UNUSED_ARGS;
  Answer(result, Window_ViewsMouseY(0));
}

}  // namespace

void GraphicDisplay_AddFunctions() {
  static const GraphicRow kRows[] = {
      {"display_get_width", F_DisplayGetWidth, 0},
      {"display_get_height", F_DisplayGetHeight, 0},
      {"display_get_colordepth", F_DisplayGetColordepth, 0},
      {"display_get_frequency", F_DisplayGetFrequency, 0},
      {"display_get_orientation", F_DisplayGetOrientation, 0},
      {"display_set_size", F_DisplaySetMode, 2},
      {"display_set_colordepth", F_DisplaySetMode, 1},
      {"display_set_frequency", F_DisplaySetMode, 1},
      {"display_set_all", F_DisplaySetMode, 4},
      {"display_test_all", F_DisplayTestAll, 4},
      {"display_reset", F_DisplayReset, 1},
      {"display_mouse_get_x", F_DisplayMouseGetX, 0},
      {"display_mouse_get_y", F_DisplayMouseGetY, 0},
      {"display_mouse_set", F_DisplayMouseSet, 2},
      {"window_set_visible", F_WindowNothing, 1},
      {"window_get_visible", F_WindowGetVisible, 0},
      {"window_set_fullscreen", F_WindowSetFullscreen, 1},
      {"window_get_fullscreen", F_WindowGetFullscreen, 0},
      {"window_set_showborder", F_WindowNothing, 1},
      {"window_get_showborder", F_WindowAnswerZero, 0},
      {"window_set_showicons", F_WindowNothing, 1},
      {"window_get_showicons", F_WindowAnswerZero, 0},
      {"window_set_stayontop", F_WindowNothing, 1},
      {"window_get_stayontop", F_WindowAnswerZero, 0},
      {"window_set_sizeable", F_WindowNothing, 1},
      {"window_get_sizeable", F_WindowAnswerZero, 0},
      {"window_set_caption", F_WindowSetCaption, 1},
      {"window_get_caption", F_WindowGetCaption, 0},
      {"window_set_cursor", F_WindowSetCursor, 1},
      {"window_get_cursor", F_WindowGetCursor, 0},
      {"window_set_color", F_WindowNothing, 1},
      {"window_get_color", F_WindowGetCursor, 0},
      {"window_set_position", F_WindowSetPosition, 2},
      {"window_set_size", F_WindowSetSize, 2},
      {"window_set_rectangle", F_WindowSetRectangle, 4},
      {"window_center", F_WindowCenter, 0},
      {"window_default", F_WindowNothing, 0},
      {"window_get_x", F_WindowGetX, 0},
      {"window_get_y", F_WindowGetY, 0},
      {"window_get_width", F_WindowGetWidth, 0},
      {"window_get_height", F_WindowGetHeight, 0},
      {"window_mouse_get_x", F_WindowMouseGetX, 0},
      {"window_mouse_get_y", F_WindowMouseGetY, 0},
      {"window_mouse_set", F_WindowNothing, 2},
      {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
      {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
      {"window_view_mouse_set", F_WindowNothing, 3},
      {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
      {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
      {"window_views_mouse_set", F_WindowNothing, 2},
  };
  Graphic_AddRows(kRows, sizeof kRows / sizeof kRows[0]);
}
