// Text drawing: many lines of text per frame, laid out and turned into
// glyph quads in the vertex batch.
//
//   bench_text [--frames N] [--lines N] [--love]
//
// Two figures for the engine: the layout and glyph emission alone (the GL
// calls go to the recording fake, so only the engine's own work is timed),
// and whole frames under a real X server and GL (DISPLAY must be set), the
// lines drawn above the window so that what is timed is submitting them,
// not filling pixels.  With --love the same frames are drawn by LÖVE 11
// (love.graphics.print of the same lines with its default font, also above
// the window) and the ratio is printed.  Each figure is the best of three.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "Font/Graphics_Text.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_EmbeddedImages.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"

namespace {

int g_Frames = 200;
int g_Lines = 100;
const char* const kLine = "The quick brown fox jumps over the lazy dog 0123456789 !?";

// One frame's text: every line above the visible area.
void DrawText() {
  for (int i = 0; i < g_Lines; ++i) GR_Text_Draw(10, -2000.0f - float(i) * 16, kLine, -1, -1);
}

double EmissionOnly() {
  CGLRecorder recorder;
  IGLApi* previous = GL_SetApi(&recorder);
  g_GraphicsReady = true;
  double t = bench::BestOfThree(g_Frames, [&] {
    DrawText();
    Graphics::Flush();
    recorder.Reset();
  });
  Graphics::ResetBatch();
  GL_SetApi(previous);
  g_GraphicsReady = false;
  return t;
}

double RealFrames() {
  if (!bench::OpenWindow(640, 480)) return -1;
  return bench::BestOfThree(g_Frames, [] { bench::WholeFrame(640, 480, DrawText); });
}

// The same frames in LÖVE: the best time of three runs.
double LoveFrames() {
  return bench::LoveSeconds(640, 480,
                            "local lines, line = " + std::to_string(g_Lines) + ", '" + kLine +
                                "'\n"
                                "local best, run, count, start = 1e30, 0, 0, love.timer.getTime()\n"
                                "function love.draw()\n"
                                "  for i = 0, lines - 1 do love.graphics.print(line, 10, -2000 - i * 16) end\n" +
                                bench::LoveFrameCounter(g_Frames) + "end\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bool love = bench::ReadFrameOptions(argc, argv, &g_Frames, "--lines", &g_Lines);
  EmbeddedImage_SetTable(EmbeddedImage_BuiltInTable());
  GR_Draw_Init();
  const double glyphs = double(g_Frames) * g_Lines * double(std::strlen(kLine));
  std::printf("%d frames of %d lines, %.0f glyphs a run\n", g_Frames, g_Lines, glyphs);

  double emission = EmissionOnly();
  std::printf("layout and emission only: %8.3f ms a frame  %6.1f glyphs/us\n", emission * 1000 / g_Frames,
              glyphs / emission / 1e6);
  if (getenv("DISPLAY") == nullptr) return 0;
  double real = RealFrames();
  if (real < 0) {
    std::printf("no X display with GL\n");
    return 0;
  }
  std::printf("whole frames, engine:     %8.3f ms a frame\n", real * 1000 / g_Frames);
  if (love) bench::PrintLove(real, LoveFrames(), g_Frames);
  return 0;
}
