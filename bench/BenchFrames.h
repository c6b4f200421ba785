// What the frame benchmarks share: timing a number of frames as the best of
// three runs, opening the window with graphics started, one whole frame,
// and a LÖVE program that times its own frames.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "LoveReference.h"
#include "Platform/Console.h"

namespace bench {

// The options the frame benchmarks share: "--frames N", "--love", and one
// count of their own ("--lines N", "--shapes N"); true when "--love" is given.
inline bool ReadFrameOptions(int argc, char** argv, int* frames, const char* countOption, int* count) {
  bool love = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) *frames = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], countOption) == 0 && i + 1 < argc) *count = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--love") == 0) love = true;
  }
  return love;
}

// The best time in seconds of three runs of frames calls of frame.
template <typename Frame>
double BestOfThree(int frames, Frame frame) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) frame();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Opens a width x height window and starts graphics in it, keeping the
// start-up lines off the console; false without a display with GL.
inline bool OpenWindow(int width, int height) {
  std::string log;
  Console_SetCapture(&log);
  Window_Create(width, height);
  const bool ready = Window_WaitMapped(5000) && GR_D3D_Init(nullptr, width, height, 0);
  Console_SetCapture(nullptr);
  return ready;
}

// One whole frame of a width x height window as the main loop makes it:
// started, cleared to black, drawn by draw, finished, shown and swapped.
template <typename Draw>
void WholeFrame(int width, int height, Draw draw) {
  GR_D3D_Start_Frame();
  GR_D3D_Set_View(0, 0, float(width), float(height), 0);
  GR_Draw_Clear(0xFF000000);
  draw();
  GR_D3D_Finish_Frame(true);
  if (g_WindowDoubleBuffered) g_GL->SwapBuffers(g_XDisplay, g_XWindow);
}

// Runs a LÖVE program in a width x height window without vsync or sound,
// made of the Lua code given, which times frames itself and writes its best
// time in seconds; that time, or -1 when LÖVE did not run.
inline double LoveSeconds(int width, int height, const std::string& lua) {
  const std::string conf = "function love.conf(t) t.window.width = " + std::to_string(width) +
                           " t.window.height = " + std::to_string(height) +
                           " t.window.vsync = 0 t.modules.audio = false t.modules.sound = false end\n";
  double seconds = -1;
  if (std::sscanf(RunLove(conf, lua).c_str(), "%lf", &seconds) != 1) seconds = -1;
  return seconds;
}

// The Lua lines that end love.draw: after frames frames the time is taken,
// and after three runs the best is written and LÖVE quits.
inline std::string LoveFrameCounter(int frames) {
  return "  count = count + 1\n"
         "  if count == " +
         std::to_string(frames) +
         " then\n"
         "    best = math.min(best, love.timer.getTime() - start)\n"
         "    run, count, start = run + 1, 0, love.timer.getTime()\n"
         "    if run == 3 then io.write(string.format('%.6f\\n', best)) io.flush() love.event.quit() end\n"
         "  end\n";
}

// Prints the engine's and LÖVE's times a frame and their ratio.
inline void PrintLove(double engine, double love, int frames) {
  if (love < 0) {
    std::printf("LÖVE did not run\n");
    return;
  }
  std::printf("whole frames, LÖVE:       %8.3f ms a frame   engine / LÖVE = %.2f\n", love * 1000 / frames,
              engine / love);
}

}  // namespace bench
