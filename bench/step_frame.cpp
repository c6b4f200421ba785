// Times the frame with many instances (bench_step times the collision
// phase): 10,000 instances whose step event moves them and wraps them
// around the room, nothing drawn, played by the real program (its
// start-up, its Run_Step, its offscreen screen target presented to the
// window).  Prints the time per step split into
// the step event's dispatch, the rest of the step and the present (the
// screen target copied to the window and the buffers swapped), and the
// same scene in LÖVE 11.4 for reference when `love` is installed: 10,000
// tables updated the same way, drawn into a canvas that is copied to the
// window.
//
//   bench_step_frame [--frames N] [--repeat N] [--instances N] [--no-reference]
// Needs an X display (for example under Xvfb: xvfb-run -a -s "-screen 0
// 1280x1024x24" build/bench/bench_step_frame).  Each figure is the mean over the
// frames of one run, the best of N runs (3 by default), both sides in one
// run.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Brickloom/Brickloom.h"
#include "Brickloom/Brickloom_Start.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/GL_Api.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Linux/XEventLoopM.h"
#include "LoveReference.h"
#include "Run/Run_Game.h"
#include "Run/Run_Global.h"
#include "Run/Run_Step.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// The scene for the game builder: a controller that makes the instances,
// and the mover whose step event moves and wraps one instance.
bool WriteGame(const std::string& dir, int instances) {
  mkdir((dir + "/events").c_str(), 0755);
  const std::string json = R"({
  "name": "bench_step_frame",
  "window": {"width": )" + std::to_string(kWidth) + R"(, "height": )" + std::to_string(kHeight) + R"(},
  "objects": [
    {"name": "obj_maker", "events": [{"type": "create", "file": "events/maker_create.txt"}]},
    {"name": "obj_mover", "events": [
      {"type": "create", "file": "events/mover_create.txt"},
      {"type": "step", "number": 0, "file": "events/mover_step.txt"}
    ]}
  ],
  "rooms": [{"name": "room_bench", "width": )" + std::to_string(kWidth) + R"(, "height": )" +
                           std::to_string(kHeight) + R"(, "speed": 60, "instances": [{"object": "obj_maker"}]}]
})";
  const std::string maker = "var i; for (i = 0; i < " + std::to_string(instances) +
                            "; i += 1) instance_create((i * 37) mod 640, (i * 53) mod 480, obj_mover)";
  const std::string create = "vx = ((id * 7) mod 13) - 6 + 0.5\nvy = ((id * 11) mod 9) - 4 + 0.25";
  const std::string step =
      "x += vx\ny += vy\n"
      "if (x < 0) x += 640 else if (x >= 640) x -= 640\n"
      "if (y < 0) y += 480 else if (y >= 480) y -= 480";
  return WriteFile(dir + "/game.json", json) && WriteFile(dir + "/events/maker_create.txt", maker) &&
         WriteFile(dir + "/events/mover_create.txt", create) && WriteFile(dir + "/events/mover_step.txt", step);
}

// The same scene for LÖVE (conf.lua and main.lua): update and draw timed
// apart, and the present.
struct LoveScene {
  std::string conf, main;
};
LoveScene LoveProgram(int instances, int frames) {
  const std::string conf =
      "function love.conf(t)\n  t.window.width = " + std::to_string(kWidth) + "\n  t.window.height = " +
      std::to_string(kHeight) + "\n  t.window.vsync = 0\n  t.modules.audio = false\n  t.modules.sound = false\nend\n";
  const std::string main = R"(local N, FRAMES, W, H = )" + std::to_string(instances) + ", " + std::to_string(frames) +
                           ", " + std::to_string(kWidth) + ", " + std::to_string(kHeight) + R"(
local movers = {}
for i = 0, N - 1 do
  local id = 100002 + i
  movers[i + 1] = {x = (i * 37) % 640, y = (i * 53) % 480, vx = (id * 7) % 13 - 6 + 0.5, vy = (id * 11) % 9 - 4 + 0.25}
end
local function update()
  for i = 1, N do
    local m = movers[i]
    m.x = m.x + m.vx
    m.y = m.y + m.vy
    if m.x < 0 then m.x = m.x + W elseif m.x >= W then m.x = m.x - W end
    if m.y < 0 then m.y = m.y + H elseif m.y >= H then m.y = m.y - H end
  end
end
local function run()
  local canvas = love.graphics.newCanvas(W, H)
  local clock = love.timer.getTime
  local warm = 30
  local tUpdate, tDraw, tPresent = 0, 0, 0
  for frame = 1, warm + FRAMES do
    love.event.pump()
    for name in love.event.poll() do if name == "quit" then return 0 end end
    local t0 = clock()
    update()
    local t1 = clock()
    love.graphics.origin()
    love.graphics.setCanvas(canvas)
    love.graphics.clear(0.75, 0.75, 0.75, 1)
    love.graphics.setCanvas()
    love.graphics.clear(0, 0, 0, 1)
    love.graphics.draw(canvas)
    local t2 = clock()
    love.graphics.present()
    local t3 = clock()
    if frame > warm then
      tUpdate, tDraw, tPresent = tUpdate + (t1 - t0), tDraw + (t2 - t1), tPresent + (t3 - t2)
    end
  end
  io.write(string.format("%.9f %.9f %.9f\n", tUpdate / FRAMES, tDraw / FRAMES, tPresent / FRAMES))
  io.flush()
  return 0
end
-- The frames run in the first pass of the main loop, which then ends.
function love.run()
  return run
end
)";
  return LoveScene{conf, main};
}

struct Split {
  double dispatch = 0, rest = 0, present = 0;
  double Total() const { return dispatch + rest + present; }
};

// Each part the smaller of its best and the run's.
void KeepBest(Split* best, const Split& run, bool first) {
  if (first) {
    *best = run;
    return;
  }
  best->dispatch = std::min(best->dispatch, run.dispatch);
  best->rest = std::min(best->rest, run.rest);
  best->present = std::min(best->present, run.present);
}

// Frames of the program: the whole step and the present timed apart, and
// after each frame the step event phase alone on the same scene (the
// dispatch); the rest of the step is the whole step without it.
__attribute__((noinline)) Split RunOurs(int frames) {
  const int warm = 30;
  double step = 0, present = 0, dispatch = 0;
  for (int frame = 0; frame < warm + frames; ++frame) {
    Main_DrainXEvents(nullptr);
    const double t0 = Now();
    GR_D3D_Start_Frame();
    Run_Step();
    IO_DrawVirtualButtons();
    const double t1 = Now();
    GR_D3D_Finish_Frame(g_DrawEnabled != 0);
    if (g_WindowDoubleBuffered) g_GL->SwapBuffers(g_XDisplay, g_XWindow);
    const double t2 = Now();
    Run_StepEvents(0);
    const double t3 = Now();
    if (frame >= warm) {
      step += t1 - t0;
      present += t2 - t1;
      dispatch += t3 - t2;
    }
  }
  Split s;
  s.dispatch = dispatch / frames;
  s.rest = std::max(0.0, step / frames - s.dispatch);
  s.present = present / frames;
  return s;
}

// LÖVE's figures: its update as the dispatch, its canvas work as the rest,
// and its present; false when it cannot be run.
bool RunLoveScene(const LoveScene& scene, Split* out) {
  const std::string line = RunLove(scene.conf, scene.main);
  return std::sscanf(line.c_str(), "%lf %lf %lf", &out->dispatch, &out->rest, &out->present) == 3;
}

std::string ProgramFolder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string folder = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(".");
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300, repeat = 3, instances = 10000;
  bool reference = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-reference") {
      reference = false;
      continue;
    }
    if (i + 1 >= argc) break;
    const int value = std::max(1, std::atoi(argv[++i]));
    if (arg == "--frames") frames = value;
    else if (arg == "--repeat") repeat = value;
    else if (arg == "--instances") instances = value;
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "bench_step_frame needs an X display (for example: xvfb-run -a -s \"-screen 0 1280x1024x24\" %s)\n",
                 argv[0]);
    return 1;
  }
  setenv("ALSOFT_DRIVERS", "null", 0);

  // The game, built by the game builder into the assets folder beside this
  // program, where the program's start looks for it.
  char scratch[] = "/tmp/bench_step_frame_XXXXXX";
  if (mkdtemp(scratch) == nullptr) return 1;
  const std::string dir = scratch, folder = ProgramFolder();
  mkdir((folder + "/assets").c_str(), 0755);
  const std::string pack = std::string(BRICKLOOM_BINARY_DIR) + "/brickpack '" + dir + "/game.json' '" + folder +
                           "/assets/bench_step_frame.unx' >/dev/null";
  if (!WriteGame(dir, instances) || std::system(pack.c_str()) != 0) {
    std::fprintf(stderr, "bench_step_frame: the game could not be built (%s)\n", pack.c_str());
    return 1;
  }
  const LoveScene scene = LoveProgram(instances, frames);

  // The program's own start, its output kept out of the figures.
  std::fflush(stdout);
  const int savedOut = dup(1);
  FILE* sink = std::freopen("/dev/null", "w", stdout);
  (void)sink;
  char arg0[] = "bench_step_frame", arg1[] = "-game", arg2[] = "bench_step_frame.unx", arg3[] = "-noaudio";
  char* args[] = {arg0, arg1, arg2, arg3, nullptr};
  Brickloom_Enter(4, args);
  const bool started = InitRunner() && StartRunner();

  Split ours, theirs;
  bool haveLove = false;
  for (int r = 0; started && r < repeat; ++r) {
    KeepBest(&ours, RunOurs(frames), r == 0);
    Split run;
    if (reference && RunLoveScene(scene, &run)) {
      KeepBest(&theirs, run, !haveLove);
      haveLove = true;
    }
  }
  std::fflush(stdout);
  dup2(savedOut, 1);
  close(savedOut);
  if (!started) {
    std::fprintf(stderr, "bench_step_frame: the game did not start\n");
    return 1;
  }

  std::printf("%d instances, mean per step over %d frames, best of %d runs (ms)\n", instances, frames, repeat);
  std::printf("%-34s %10s %10s %10s\n", "part (love's counterpart)", "brickloom", "love 11.4", "ratio");
  const char* names[] = {"event dispatch (update)", "rest of the step (canvas)", "present (present)",
                         "whole step"};
  const double mine[] = {ours.dispatch, ours.rest, ours.present, ours.Total()};
  const double ref[] = {theirs.dispatch, theirs.rest, theirs.present, theirs.Total()};
  for (int i = 0; i < 4; ++i) {
    if (haveLove)
      std::printf("%-34s %10.3f %10.3f %10.2f\n", names[i], mine[i] * 1e3, ref[i] * 1e3, ref[i] > 0 ? mine[i] / ref[i] : 0.0);
    else
      std::printf("%-34s %10.3f %10s %10s\n", names[i], mine[i] * 1e3, "-", "-");
  }
  if (!haveLove && reference) std::printf("(love was not found: the reference is left out)\n");
  std::fflush(stdout);
  // The program's own shutdown is not needed for the figures.
  std::_Exit(0);
}
