// Shapes drawn by game code: each frame sets a colour and draws a filled
// rectangle, an outlined rectangle, a line and a filled circle, many times
// over, through the Graphic built-ins as the VM calls them (found by name in
// the function table, arguments as values).
//
//   bench_shapes [--frames N] [--shapes N] [--love]
//
// Whole frames under a real X server and GL (DISPLAY must be set), the
// shapes placed above the window so that what is timed is submitting them,
// not filling pixels.  With --love the same frames are
// drawn by LÖVE 11 (love.graphics.setColor, rectangle, line and circle with
// 24 segments, also above the window) and the ratio is printed.  Each figure
// is the best of three.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchFrames.h"
#include "Code/Code_Function.h"
#include "Function/Function_Services.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"

namespace {

int g_Frames = 200;
int g_Shapes = 2000;

FunctionHandler Handler(const char* name) {
  int32_t id = -1;
  FunctionHandler handler = nullptr;
  if (Code_Function_Find(name, &id)) Code_Function_Get(id, nullptr, &handler, nullptr);
  return handler;
}

struct Builtins {
  FunctionHandler setColor, rectangle, line, circle;
} g_Builtins;

void Call(FunctionHandler handler, std::initializer_list<double> values) {
  CValue args[5];
  int n = 0;
  for (double v : values) args[n++] = CValue(v);
  CValue result;
  handler(result, nullptr, nullptr, n, args);
}

// One frame's shapes, every one above the visible area.
void DrawShapes() {
  for (int i = 0; i < g_Shapes; ++i) {
    const double x = (i % 40) * 16, y = -2000.0 - (i / 40) * 16;
    Call(g_Builtins.setColor, {double((i * 2654435761u) & 0xFFFFFF)});
    Call(g_Builtins.rectangle, {x, y, x + 10, y + 10, 0});
    Call(g_Builtins.rectangle, {x, y, x + 12, y + 12, 1});
    Call(g_Builtins.line, {x, y, x + 14, y + 6});
    Call(g_Builtins.circle, {x + 6, y + 6, 5, 0});
  }
}

double RealFrames() {
  if (!bench::OpenWindow(640, 480)) return -1;
  return bench::BestOfThree(g_Frames, [] { bench::WholeFrame(640, 480, DrawShapes); });
}

// The same frames in LÖVE: the best time of three runs.
double LoveFrames() {
  return bench::LoveSeconds(640, 480,
                            "local shapes = " + std::to_string(g_Shapes) +
                                "\n"
                                "local g = love.graphics\n"
                                "local best, run, count, start = 1e30, 0, 0, love.timer.getTime()\n"
                                "function love.draw()\n"
                                "  for i = 0, shapes - 1 do\n"
                                "    local x, y = (i % 40) * 16, -2000 - math.floor(i / 40) * 16\n"
                                "    local c = (i * 2654435761) % 16777216\n"
                                "    g.setColor((c % 256) / 255, (math.floor(c / 256) % 256) / 255, "
                                "math.floor(c / 65536) / 255)\n"
                                "    g.rectangle('fill', x, y, 11, 11)\n"
                                "    g.rectangle('line', x, y, 13, 13)\n"
                                "    g.line(x, y, x + 14, y + 6)\n"
                                "    g.circle('fill', x + 6, y + 6, 5, 24)\n"
                                "  end\n" +
                                bench::LoveFrameCounter(g_Frames) + "end\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bool love = bench::ReadFrameOptions(argc, argv, &g_Frames, "--shapes", &g_Shapes);
  InitGraphicFunctions();
  g_Builtins = {Handler("draw_set_color"), Handler("draw_rectangle"), Handler("draw_line"), Handler("draw_circle")};
  GR_Draw_Init();
  std::printf("%d frames of %d x 4 shapes (filled and outlined rectangle, line, filled circle)\n", g_Frames,
              g_Shapes);
  double real = getenv("DISPLAY") != nullptr ? RealFrames() : -1;
  if (real < 0) {
    std::printf("no X display with GL\n");
    return 0;
  }
  std::printf("whole frames, engine:     %8.3f ms a frame\n", real * 1000 / g_Frames);
  if (love) bench::PrintLove(real, LoveFrames(), g_Frames);
  return 0;
}
