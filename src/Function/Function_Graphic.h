// The Graphic group of built-ins: display and window, drawing state, colours
// and primitives, sprite, background and texture drawing, text, surfaces
// and tiles.  Each family lives in its own file and registers its rows in
// the group's order when InitGraphicFunctions calls it.
//
// Argument conventions of every family: arguments are read as reals without
// looking at their kind; whole numbers (colours, indices, kinds, counts) are
// rounded to the nearest integer, ties to even, unless a handler truncates
// or floors; flags are true at 0.5 or more (a few switches only above 0.5);
// coordinates, sizes, scales, angles in degrees and alphas go on as
// single-precision reals.  A handler that answers nothing leaves its result
// as the caller prepared it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Code/Code_Function.h"
#include "Function/Function_Args.h"
#include "Platform/Numbers.h"

struct GraphicRow {
  const char* name;
  FunctionHandler handler;
  int32_t argc;
};

// Registers rows in the order given.
void Graphic_AddRows(const GraphicRow* rows, size_t count);

// The families, in the group's order.
void GraphicDisplay_AddFunctions();
void GraphicDraw_AddFunctions();
void GraphicSprite_AddFunctions();
void GraphicText_AddFunctions();
void GraphicSurface_AddFunctions();
void GraphicTile_AddFunctions();

// Argument readers beside those of every group (a missing argument reads
// as 0).
inline int32_t ArgFloor(int argc, const CValue* args, int i) {
  return Num::TruncToInt32(std::floor(ArgReal(argc, args, i)));
}
// A colour 0xBBGGRR: rounded, its bits kept as they are.
inline uint32_t ArgColour(int argc, const CValue* args, int i) {
  return static_cast<uint32_t>(ArgInt(argc, args, i));
}

// The colour white and the current draw alpha, which the plain drawing
// forms use.
constexpr uint32_t kWhite = 0xFFFFFF;

// The area the tiled forms cover: the current room's size whatever the
// view, or the screen's without a room.
float Graphic_AreaWidth();
float Graphic_AreaHeight();

// The text that drawing a value shows: a string's own text; a real narrowed
// to single precision, as "%d" when whole, else as "%.2f", made in buffer.
// A missing value gives the empty text.
const char* Graphic_ValueText(const CValue* value, char* buffer, size_t size);
