// The actions that keep the score, lives and health, set the caption's
// display of them, and draw shapes, text, sprites, backgrounds, a health bar
// and the high-score table.  With the relative flag the value actions add
// to the current value and the drawing actions draw every point relative to
// the calling instance.  Every result is the real 0.
#include <cmath>
#include <cstdio>
#include <string>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Font/Graphics_Text.h"
#include "Function/Function_Action.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_HighScore.h"
#include "Graphics/Graphics_Draw.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Run/Run_Events.h"
#include "Run/Run_Global.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

#define HANDLER(Name) void Name(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args)
#define START    \
  (void)other;   \
  (void)self;    \
  (void)args;    \
  (void)argc;    \
  result.SetReal(0.0)

float X(const CInstance* self, int argc, const CValue* args, int i) { return Action_RelX(self, ArgFloat(argc, args, i)); }
float Y(const CInstance* self, int argc, const CValue* args, int i) { return Action_RelY(self, ArgFloat(argc, args, i)); }
uint32_t Colour(int argc, const CValue* args, int i) { return static_cast<uint32_t>(ArgInt(argc, args, i)); }

// The text of the score and lives displays: the caption (empty when the
// argument is not a string) followed by the number, at most 1023 bytes.
std::string CaptionedNumber(int argc, const CValue* args, int i, int32_t number) {
  char text[1024];
  const char* caption = ArgIsString(argc, args, i) ? ArgText(argc, args, i) : nullptr;
  std::snprintf(text, sizeof text, "%s%d", caption != nullptr ? caption : "", number);
  return text;
}

// The colours of action_draw_health's codes.
constexpr uint32_t kBackColours[15] = {0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                       0x808000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
constexpr uint32_t kBarColours[16] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000, 0x008080, 0x800000,
                                      0x800080, 0x808000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

}  // namespace

// --- Score, lives, health and caption ------------------------------------------------------

HANDLER(F_ActionSetScore) {
  START;
  const int32_t value = ArgInt(argc, args, 0);
  g_Score = Action_Relative() ? Num::Add32(g_Score, value) : value;
}

// Running out of lives or health raises the other event for every live
// instance, once: only when the value was above 0 before.
HANDLER(F_ActionSetLife) {
  START;
  const int32_t value = ArgInt(argc, args, 0);
  const int32_t old = g_Lives;
  g_Lives = Action_Relative() ? Num::Add32(g_Lives, value) : value;
  if (old > 0 && g_Lives <= 0) PerformEventAll(ev_other, 6);
}

HANDLER(F_ActionSetHealth) {
  START;
  const double value = ArgReal(argc, args, 0);
  const double old = g_Health;
  g_Health = Action_Relative() ? g_Health + value : value;
  if (old > 0.0 && g_Health <= 0.0) PerformEventAll(ev_other, 9);
}

// A show flag is set only by exactly 1; a caption that is not a string is
// none.
HANDLER(F_ActionSetCaption) {
  START;
  uint8_t* const shows[3] = {&g_ShowScore, &g_ShowLives, &g_ShowHealth};
  char** const captions[3] = {&g_CaptionScore, &g_CaptionLives, &g_CaptionHealth};
  for (int i = 0; i < 3; ++i) {
    *shows[i] = ArgInt(argc, args, 2 * i) == 1 ? 1 : 0;
    Run_SetCaption(captions[i], ArgIsString(argc, args, 2 * i + 1) ? ArgText(argc, args, 2 * i + 1) : nullptr);
  }
  g_CaptionsSet = 1;
}

// --- Text and values ---------------------------------------------------------------------

HANDLER(F_ActionDrawScore) {
  START;
  GR_Text_Draw(X(self, argc, args, 0), Y(self, argc, args, 1), CaptionedNumber(argc, args, 2, g_Score).c_str(), -1, -1);
}

HANDLER(F_ActionDrawLife) {
  START;
  GR_Text_Draw(X(self, argc, args, 0), Y(self, argc, args, 1), CaptionedNumber(argc, args, 2, g_Lives).c_str(), -1, -1);
}

// A string as it is; a whole real as an integer, any other real with two
// decimals right-aligned in ten characters.
HANDLER(F_ActionDrawVariable) {
  START;
  std::string text;
  if (ArgIsString(argc, args, 0)) {
    const char* s = ArgText(argc, args, 0);
    text = s != nullptr ? s : "";
  } else {
    const double value = ArgReal(argc, args, 0);
    const int32_t whole = Num::RoundToInt32(value);
    char buffer[64];
    if (static_cast<double>(whole) == value) {
      std::snprintf(buffer, sizeof buffer, "%d", whole);
    } else {
      std::snprintf(buffer, sizeof buffer, "%10.2f", value);
    }
    text = buffer;
  }
  GR_Text_Draw(X(self, argc, args, 1), Y(self, argc, args, 2), text.c_str(), -1, -1);
}

HANDLER(F_ActionDrawText) {
  START;
  char buffer[1024];
  const char* text = Graphic_ValueText(argc > 0 ? &args[0] : nullptr, buffer, sizeof buffer);
  GR_Text_Draw(X(self, argc, args, 1), Y(self, argc, args, 2), text, -1, -1);
}

HANDLER(F_ActionDrawTextTransformed) {
  START;
  char buffer[1024];
  const char* text = Graphic_ValueText(argc > 0 ? &args[0] : nullptr, buffer, sizeof buffer);
  GR_Text_Draw_Transformed(X(self, argc, args, 1), Y(self, argc, args, 2), text, -1, -1, ArgFloat(argc, args, 3),
                           ArgFloat(argc, args, 4), ArgFloat(argc, args, 5));
}

HANDLER(F_ActionColor) {
  START;
  GR_Draw_Set_Color(Colour(argc, args, 0));
}

HANDLER(F_ActionFont) {
  START;
  GR_Text_Set_Font(ArgInt(argc, args, 0));
  GR_Text_Set_HAlign(ArgInt(argc, args, 1));
}

// --- Shapes ---------------------------------------------------------------------------------

// The two corners of a shape action, both relative with the flag.
#define CORNERS                                                          \
  const float x1 = X(self, argc, args, 0), y1 = Y(self, argc, args, 1); \
  const float x2 = X(self, argc, args, 2), y2 = Y(self, argc, args, 3)

HANDLER(F_ActionDrawRectangle) {
  START;
  CORNERS;
  GR_Draw_Rectangle(x1, y1, x2, y2, ArgFlag(argc, args, 4));
}

HANDLER(F_ActionDrawEllipse) {
  START;
  CORNERS;
  GR_Draw_Ellipse(x1, y1, x2, y2, ArgFlag(argc, args, 4));
}

HANDLER(F_ActionDrawEllipseGradient) {
  START;
  CORNERS;
  GR_Draw_Ellipse_Color(x1, y1, x2, y2, Colour(argc, args, 4), Colour(argc, args, 5), false);
}

HANDLER(F_ActionDrawGradientHor) {
  START;
  CORNERS;
  const uint32_t c1 = Colour(argc, args, 4), c2 = Colour(argc, args, 5);
  GR_Draw_Rectangle_Color(x1, y1, x2, y2, c1, c2, c2, c1, false);
}

HANDLER(F_ActionDrawGradientVert) {
  START;
  CORNERS;
  const uint32_t c1 = Colour(argc, args, 4), c2 = Colour(argc, args, 5);
  GR_Draw_Rectangle_Color(x1, y1, x2, y2, c1, c1, c2, c2, false);
}

HANDLER(F_ActionDrawLine) {
  START;
  CORNERS;
  GR_Draw_Line(x1, y1, x2, y2);
}

HANDLER(F_ActionDrawArrow) {
  START;
  CORNERS;
  GR_Draw_Arrow(x1, y1, x2, y2, ArgFloat(argc, args, 4));
}

// A bar of the game's health: the back's colour code (0 no back, 1 black,
// 2..16 the colours above) and the bar's (0 red to green, 1 black to white,
// 2..17 one colour).
HANDLER(F_ActionDrawHealth) {
  START;
  CORNERS;
  const int32_t back = ArgInt(argc, args, 4), bar = ArgInt(argc, args, 5);
  const uint32_t backColour = back >= 2 && back <= 16 ? kBackColours[back - 2] : 0x000000;
  uint32_t low, mid, high;
  if (bar == 0) {
    low = 0x0000FF, mid = 0x00FFFF, high = 0x00FF00;
  } else if (bar == 1) {
    low = 0x000000, mid = 0x808080, high = 0xFFFFFF;
  } else {
    low = mid = high = bar >= 2 && bar <= 17 ? kBarColours[bar - 2] : 0x000000;
  }
  GR_Draw_Healthbar(x1, y1, x2, y2, static_cast<float>(g_Health), backColour, low, mid, high, 0,
                    ArgFlag(argc, args, 4), true);
}

#undef CORNERS

// --- Images and the high-score table -------------------------------------------------------

HANDLER(F_ActionDrawSprite) {
  START;
  const int32_t index = ArgInt(argc, args, 0);
  if (!Sprite_Exists(index)) {
    Error_ReportRunTime("Trying to draw a non-existing sprite.", false);
    return;
  }
  double subimage = ArgReal(argc, args, 3);
  if (subimage < 0) subimage = self != nullptr ? self->i_imageindex : 0.0;
  Sprite_Get(index)->DrawExt(Num::TruncToInt32(std::floor(subimage)), X(self, argc, args, 1), Y(self, argc, args, 2),
                             1, 1, 0, 0xFFFFFF, 1);
}

HANDLER(F_ActionDrawLifeImages) {
  START;
  const int32_t index = ArgInt(argc, args, 2);
  if (!Sprite_Exists(index)) return;
  const CSprite* sprite = Sprite_Get(index);
  const float x = X(self, argc, args, 0), y = Y(self, argc, args, 1);
  for (int32_t i = 0; i < g_Lives; ++i)
    sprite->DrawExt(0, x + static_cast<float>(i) * static_cast<float>(sprite->width), y, 1, 1, 0, 0xFFFFFF, 1);
}

HANDLER(F_ActionDrawBackground) {
  START;
  const int32_t index = ArgInt(argc, args, 0);
  if (!Background_Exists(index)) {
    Error_ReportRunTime("Trying to draw a non-existing background.", false);
    return;
  }
  const bool tiled = ArgFlag(argc, args, 3);
  Background_Get(index)->DrawTiled(X(self, argc, args, 1), Y(self, argc, args, 2), 1, 1, tiled, tiled, 0, 0,
                                   Graphic_AreaWidth(), Graphic_AreaHeight(), 0xFFFFFF, 1);
}

// The table in a 200 by 200 square centred on the room; the eleven
// arguments are not read.
HANDLER(F_ActionHighscoreShow) {
  START;
  const int32_t w = g_CurrentRoom != nullptr ? g_CurrentRoom->width / 2 : 0;
  const int32_t h = g_CurrentRoom != nullptr ? g_CurrentRoom->height / 2 : 0;
  HighScore_Draw(w - 100.0, h - 100.0, w + 100.0, h + 100.0);
}

HANDLER(F_ActionHighscoreClear) {
  START;
  HighScore_Clear();
}
