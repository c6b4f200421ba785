// Text drawing built-ins: the font and alignment, measuring, and text or
// numbers drawn plain, wrapped, transformed and with a colour gradient.
#include <cmath>
#include <cstdio>

#include "Font/Graphics_Text.h"
#include "Function/Function_Graphic.h"

namespace {

// Both instance parameters are left unnamed: text drawing and measuring never depend on the
// caller.
#define HANDLER(name) void name(CValue& result, CInstance*, CInstance*, int argc, CValue* args)

float F(int argc, const CValue* args, int i) { return ArgFloat(argc, args, i); }
uint32_t C(int argc, const CValue* args, int i) { return ArgColour(argc, args, i); }

// The value to draw (always the third argument) as text.
struct DrawnText {
  // Holds the formatted number when the drawn value is not a string.
  char buffer[1024];
  // Points either into buffer or at the value's own string, so the DrawnText must outlive the draw
  // call; a copy would keep pointing at the original's buffer.
  const char* text;
  // With fewer than three arguments a null value is passed, which yields empty text.
  DrawnText(int argc, const CValue* args) { text = Graphic_ValueText(argc > 2 ? &args[2] : nullptr, buffer, sizeof buffer); }
};

HANDLER(F_DrawSetFont) {
  (void)result;
  GR_Text_Set_Font(ArgInt(argc, args, 0));
}
HANDLER(F_DrawSetHalign) {
  (void)result;
  GR_Text_Set_HAlign(ArgInt(argc, args, 0));
}
HANDLER(F_DrawSetValign) {
  (void)result;
  GR_Text_Set_VAlign(ArgInt(argc, args, 0));
}

// Measuring takes the text part of the first argument as it is: a value
// without text measures as no lines.
HANDLER(F_StringWidth) { result.SetReal(GR_Text_Width(ArgText(argc, args, 0), -1, -1)); }
// Both extra parameters are -1, the same values the non-ext draw calls pass.
HANDLER(F_StringHeight) { result.SetReal(GR_Text_Height(ArgText(argc, args, 0), -1, -1)); }
HANDLER(F_StringWidthExt) {
  // Arguments 1 and 2 are rounded and fill the same two parameters that draw_text_ext reads from
  // arguments 3 and 4.
  result.SetReal(GR_Text_Width(ArgText(argc, args, 0), ArgInt(argc, args, 1), ArgInt(argc, args, 2)));
}
HANDLER(F_StringHeightExt) {
  result.SetReal(GR_Text_Height(ArgText(argc, args, 0), ArgInt(argc, args, 1), ArgInt(argc, args, 2)));
}

HANDLER(F_DrawText) {
  (void)result;
  DrawnText t(argc, args);
  // Position from arguments 0 and 1; the text from argument 2 through DrawnText.
  GR_Text_Draw(F(argc, args, 0), F(argc, args, 1), t.text, -1, -1);
}
HANDLER(F_DrawTextExt) {
  (void)result;
  DrawnText t(argc, args);
  GR_Text_Draw(F(argc, args, 0), F(argc, args, 1), t.text, ArgInt(argc, args, 3), ArgInt(argc, args, 4));
}
HANDLER(F_DrawTextTransformed) {
  (void)result;
  DrawnText t(argc, args);
  // The three values after the text, arguments 3 to 5, go to the transform in order.
  GR_Text_Draw_Transformed(F(argc, args, 0), F(argc, args, 1), t.text, -1, -1, F(argc, args, 3), F(argc, args, 4),
                           F(argc, args, 5));
}
HANDLER(F_DrawTextExtTransformed) {
  (void)result;
  DrawnText t(argc, args);
  GR_Text_Draw_Transformed(F(argc, args, 0), F(argc, args, 1), t.text, ArgInt(argc, args, 3), ArgInt(argc, args, 4),
                           F(argc, args, 5), F(argc, args, 6), F(argc, args, 7));
}
HANDLER(F_DrawTextColor) {
  (void)result;
  DrawnText t(argc, args);
  // Four colours from arguments 3 to 6, then alpha from 7.
  GR_Text_Draw_Color(F(argc, args, 0), F(argc, args, 1), t.text, -1, -1, C(argc, args, 3), C(argc, args, 4),
                     C(argc, args, 5), C(argc, args, 6), F(argc, args, 7));
}
HANDLER(F_DrawTextTransformedColor) {
  (void)result;
  DrawnText t(argc, args);
  GR_Text_Draw_Transformed_Color(F(argc, args, 0), F(argc, args, 1), t.text, -1, -1, F(argc, args, 3),
                                 F(argc, args, 4), F(argc, args, 5), C(argc, args, 6), C(argc, args, 7),
                                 C(argc, args, 8), C(argc, args, 9), F(argc, args, 10));
}
HANDLER(F_DrawTextExtColor) {
  (void)result;
  DrawnText t(argc, args);
  GR_Text_Draw_Color(F(argc, args, 0), F(argc, args, 1), t.text, ArgInt(argc, args, 3), ArgInt(argc, args, 4),
                     C(argc, args, 5), C(argc, args, 6), C(argc, args, 7), C(argc, args, 8), F(argc, args, 9));
}
HANDLER(F_DrawTextExtTransformedColor) {
  (void)result;
  DrawnText t(argc, args);
  // Every argument after the text shifts by two against the non-ext form because of the two
  // rounded values at 3 and 4.
  GR_Text_Draw_Transformed_Color(F(argc, args, 0), F(argc, args, 1), t.text, ArgInt(argc, args, 3),
                                 ArgInt(argc, args, 4), F(argc, args, 5), F(argc, args, 6), F(argc, args, 7),
                                 C(argc, args, 8), C(argc, args, 9), C(argc, args, 10), C(argc, args, 11),
                                 F(argc, args, 12));
}

}  // namespace

// The caller's buffer must hold at least one byte; a string value is returned as its own pointer,
// not copied, so the result lives as long as that value.
const char* Graphic_ValueText(const CValue* value, char* buffer, size_t size) {
  if (value == nullptr) {
    buffer[0] = '\0';
    return buffer;
  }
  if (value->kind == VALUE_STRING) return value->str;
  // Narrowed to single precision first: a whole number prints as an integer,
  // anything else (a fraction, beyond the integer range, not a number) with
  // two decimals.
  const float f = static_cast<float>(value->val);
  // Narrowing can change the number: 16777217.0 becomes 16777216 as a float and prints as
  // "16777216".
  const double rounded = std::nearbyint(double(f));
  // The range test runs before the cast so an out-of-range value is never converted; 3.0 prints
  // "3", 2.5 prints "2.50", and 3e9 prints "3000000000.00".
  if (double(f) == rounded && rounded >= -2147483648.0 && rounded < 2147483648.0) {
    snprintf(buffer, size, "%d", static_cast<int>(rounded));
  } else {
    snprintf(buffer, size, "%.2f", double(f));
  }
  return buffer;
}

void GraphicText_AddFunctions() {
  static const GraphicRow kRows[] = {
      {"draw_set_font", F_DrawSetFont, 1},
      {"draw_set_halign", F_DrawSetHalign, 1},
      {"draw_set_valign", F_DrawSetValign, 1},
      {"string_width", F_StringWidth, 1},
      {"string_height", F_StringHeight, 1},
      {"string_width_ext", F_StringWidthExt, 3},
      {"string_height_ext", F_StringHeightExt, 3},
      {"draw_text", F_DrawText, 3},
      {"draw_text_ext", F_DrawTextExt, 5},
      {"draw_text_transformed", F_DrawTextTransformed, 6},
      {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8},
      {"draw_text_color", F_DrawTextColor, 8},
      {"draw_text_transformed_color", F_DrawTextTransformedColor, 11},
      {"draw_text_ext_color", F_DrawTextExtColor, 10},
      {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColor, 13},
  };
  // The row count comes from the array size, 15 here.
  Graphic_AddRows(kRows, sizeof kRows / sizeof kRows[0]);
}
