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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Base/Console.h"
#include "Code/Code_Function.h"
#include "Function/Function_Services.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_Frames = 200;
int g_Shapes = 2000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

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

template <typename Frame>
double BestOfThree(Frame frame) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    auto start = Clock::now();
    for (int f = 0; f < g_Frames; ++f) frame();
    best = std::min(best, Seconds(start));
  }
  return best;
}

double RealFrames() {
  std::string log;
  Console_SetCapture(&log);
  Window_Create(640, 480);
  bool ready = Window_WaitMapped(5000) && GR_D3D_Init(nullptr, 640, 480, 0);
  Console_SetCapture(nullptr);
  if (!ready) return -1;
  return BestOfThree([] {
    GR_D3D_Start_Frame();
    GR_D3D_Set_View(0, 0, 640, 480, 0);
    GR_Draw_Clear(0xFF000000);
    DrawShapes();
    GR_D3D_Finish_Frame(true);
    if (g_WindowDoubleBuffered) g_GL->SwapBuffers(g_XDisplay, g_XWindow);
  });
}

// The same frames in LÖVE: the best time of three runs.
double LoveFrames() {
  std::string dir = std::filesystem::temp_directory_path().string() + "/bench_shapes_love";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/conf.lua") << "function love.conf(t) t.window.width = 640 t.window.height = 480 "
                                      "t.window.vsync = 0 t.modules.audio = false t.modules.sound = false end\n";
  std::ofstream(dir + "/main.lua")
      << "local frames, shapes = " << g_Frames << ", " << g_Shapes << "\n"
      << "local g = love.graphics\n"
         "local best, run, count, start = 1e30, 0, 0, love.timer.getTime()\n"
         "function love.draw()\n"
         "  for i = 0, shapes - 1 do\n"
         "    local x, y = (i % 40) * 16, -2000 - math.floor(i / 40) * 16\n"
         "    local c = (i * 2654435761) % 16777216\n"
         "    g.setColor((c % 256) / 255, (math.floor(c / 256) % 256) / 255, math.floor(c / 65536) / 255)\n"
         "    g.rectangle('fill', x, y, 11, 11)\n"
         "    g.rectangle('line', x, y, 13, 13)\n"
         "    g.line(x, y, x + 14, y + 6)\n"
         "    g.circle('fill', x + 6, y + 6, 5, 24)\n"
         "  end\n"
         "  count = count + 1\n"
         "  if count == frames then\n"
         "    best = math.min(best, love.timer.getTime() - start)\n"
         "    run, count, start = run + 1, 0, love.timer.getTime()\n"
         "    if run == 3 then io.write(string.format('%.6f\\n', best)) io.flush() love.event.quit() end\n"
         "  end\n"
         "end\n";
  std::string command = "love " + dir + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return -1;
  double seconds = -1;
  if (fscanf(out, "%lf", &seconds) != 1) seconds = -1;
  pclose(out);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bool love = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) g_Frames = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--shapes") == 0 && i + 1 < argc) g_Shapes = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--love") == 0) love = true;
  }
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
  if (love) {
    double reference = LoveFrames();
    if (reference < 0) {
      std::printf("LÖVE did not run\n");
    } else {
      std::printf("whole frames, LÖVE:       %8.3f ms a frame   engine / LÖVE = %.2f\n", reference * 1000 / g_Frames,
                  real / reference);
    }
  }
  return 0;
}
