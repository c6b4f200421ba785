// Particles as players meet them: a built game with one particle system
// whose emitter streams 1,000 particles a step over a 400x300 rectangle,
// each a small disk that lives 100 steps, starts at a speed of 1 to 2 in a
// direction of 60 to 120 degrees that turns half a degree a step, falls
// with gravity, shrinks, blends between two colours and fades: 100,000
// live particles.  Played by the real program, it is timed two ways:
//   update  the game switches the system's automatic update (and drawing)
//           off and calls part_system_update itself, several times a step,
//           timing the calls with get_timer;
//   frame   the system updated by the step and drawn by the room, whole
//           steps timed (the window's drawing and presenting included).
// LÖVE 11.4, when installed, runs the same system with its particle system
// (the same rate, life, speeds, spread, gravity as a linear acceleration,
// the turn as a tangential acceleration, sizes and colours, a 64x64 disk
// image), timed the same two ways.
//
//   bench_played_particles [--repeat N]
// Needs an X display; pin it to one CPU (taskset -c 2 ...) for figures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "PlayedGame.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
// The update: warm steps (the system fills up over 100 updates), then
// windows of steps of kCalls updates each.
constexpr int kCalls = 5, kUpdateWarm = 24, kUpdateSteps = 20, kUpdateWindows = 5;
// The frame: warm steps, then windows of steps.
constexpr int kFrameWarm = 110, kFrameSteps = 10, kFrameWindows = 3;

// The system, made in the create event of the game's controller.
const char* kMakeSystem = R"(ps = part_system_create()
pt = part_type_create()
part_type_shape(pt, pt_shape_disk)
part_type_size(pt, 0.125, 0.125, -0.0005, 0)
part_type_life(pt, 100, 100)
part_type_speed(pt, 1, 2, 0, 0)
part_type_direction(pt, 60, 120, 0.5, 0)
part_type_gravity(pt, 0.02, 270)
part_type_color2(pt, make_color_rgb(255, 192, 64), make_color_rgb(32, 64, 255))
part_type_alpha2(pt, 1, 0)
em = part_emitter_create(ps)
part_emitter_region(ps, em, 200, 600, 150, 450, ps_shape_rectangle, ps_distr_linear)
part_emitter_stream(ps, em, pt, 1000)
)";

// The update timed in game code: kCalls calls a step, the best window's
// milliseconds a call.
std::string UpdateTimer() {
  return "var i, t0;\n"
         "t0 = get_timer()\n"
         "for (i = 0; i < " + std::to_string(kCalls) + "; i += 1) part_system_update(ps)\n"
         "bench_n += 1\n"
         "if (bench_n > " + std::to_string(kUpdateWarm) + ") bench_t += get_timer() - t0\n"
         "var k; k = bench_n - " + std::to_string(kUpdateWarm) + "\n"
         "if (k > 0 && k mod " + std::to_string(kUpdateSteps) + " == 0) {\n"
         "  bench_best = min(bench_best, bench_t / " + std::to_string(kUpdateSteps * kCalls) + " / 1000)\n"
         "  bench_t = 0\n"
         "  if (k == " + std::to_string(kUpdateSteps * kUpdateWindows) +
         ") { show_debug_message(\"BENCH update \" + string_format(bench_best, 1, 4)); game_end() }\n"
         "}\n";
}

bool WriteGame(bench::PlayedGame* game, bool update) {
  const std::string w = std::to_string(kWidth), h = std::to_string(kHeight);
  const std::string json = R"({
  "name": "bench_played_particles",
  "window": {"width": )" + w + R"(, "height": )" + h + R"(},
  "objects": [
    {"name": "obj_bench", "events": [{"type": "create", "file": "create.txt"},
                                      {"type": "step", "number": 2, "file": "step.txt"}]}
  ],
  "rooms": [{"name": "room_bench", "width": )" + w + R"(, "height": )" + h +
                           R"(, "speed": 9999, "colour": 0, "instances": [{"object": "obj_bench"}]}]
})";
  std::string create = std::string(kMakeSystem) + bench::StepWindowTimerCreate();
  if (update) create += "part_system_automatic_update(ps, false)\npart_system_automatic_draw(ps, false)\n";
  const std::string step =
      update ? UpdateTimer() : bench::StepWindowTimer("frame", kFrameWarm, kFrameSteps, kFrameWindows);
  return game->Write("game.json", json) && game->Write("create.txt", create) && game->Write("step.txt", step);
}

// Both timings in one LÖVE program: the update in a loop first, then whole
// frames of love.run; prints "update <ms> frame <ms>".
std::string LoveMain() {
  return bench::LoveStepTimer(kFrameWarm, kFrameSteps, kFrameWindows) + "local W, H = " + std::to_string(kWidth) +
         ", " + std::to_string(kHeight) + "\nlocal CALLS, UWARM, USTEPS, UWINDOWS = " + std::to_string(kCalls) + ", " +
         std::to_string(kUpdateWarm) + ", " + std::to_string(kUpdateSteps) + ", " + std::to_string(kUpdateWindows) +
         R"(
local function MakeSystem()
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y) local dx, dy = x - 31.5, y - 31.5
    return 1, 1, 1, (dx * dx + dy * dy <= 900) and 1 or 0 end)
  local ps = love.graphics.newParticleSystem(love.graphics.newImage(data), 101000)
  -- Steps of 1/60 s: per-step rates, speeds and accelerations scaled to seconds.
  ps:setEmissionRate(1000 * 60)
  ps:setParticleLifetime(100 / 60)
  ps:setEmissionArea("uniform", 200, 150)
  ps:setPosition(W / 2, H / 2)
  ps:setSpeed(60, 120)
  ps:setDirection(-math.pi / 2)
  ps:setSpread(math.pi / 3)
  ps:setLinearAcceleration(0, 0.02 * 3600, 0, 0.02 * 3600)
  -- Half a degree a step to the left at about 1.5 pixels a step.
  ps:setTangentialAcceleration(-1.5 * 60 * 0.5 * 60 * math.pi / 180)
  ps:setSizes(0.125, 0.075)
  ps:setColors(1, 0.75, 0.25, 1, 0.125, 0.25, 1, 0)
  return ps
end
function love.run()
  local ps = MakeSystem()
  for i = 1, UWARM * CALLS do ps:update(1 / 60) end
  local best = 1e9
  for w = 1, UWINDOWS do
    local t0 = love.timer.getTime()
    for i = 1, USTEPS * CALLS do ps:update(1 / 60) end
    best = math.min(best, (love.timer.getTime() - t0) / (USTEPS * CALLS) * 1000)
  end
  local update = string.format("update %.4f", best)
  ps = MakeSystem()
  local timer = StepTimer("frame")
  return function()
    love.event.pump()
    for name in love.event.poll() do if name == "quit" then return 0 end end
    ps:update(1 / 60)
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    love.graphics.draw(ps)
    love.graphics.present()
    local done = timer()
    if done then print(update .. " " .. done) io.flush() return 0 end
  end
end
)";
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 < argc && arg == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s needs an X display\n", argv[0]);
    return 1;
  }
  bench::PlayedGame updateGame, frameGame;
  if (!WriteGame(&updateGame, true) || !updateGame.Build() || !WriteGame(&frameGame, false) || !frameGame.Build())
    return 1;
  std::map<std::string, double> ours, theirs;
  auto keep = [](std::map<std::string, double>* best, const std::map<std::string, double>& run) {
    for (const auto& [name, value] : run)
      (*best)[name] = best->count(name) ? std::min(best->at(name), value) : value;
  };
  for (int r = 0; r < repeat; ++r) {
    keep(&ours, updateGame.Play());
    keep(&ours, frameGame.Play());
    keep(&theirs, bench::PlayLove(bench::LoveConf(kWidth, kHeight), LoveMain()));
  }
  if (!ours.count("update") || !ours.count("frame")) return 1;
  std::printf("100,000 live particles (1,000 a step, life 100), %dx%d, ms (best window, best of %d runs)\n", kWidth,
              kHeight, repeat);
  for (const char* name : {"update", "frame"}) {
    if (theirs.count(name))
      std::printf("%-7s brickloom %.3f   love 11.4 %.3f   ratio %.2f\n", name, ours.at(name), theirs.at(name),
                  ours.at(name) / theirs.at(name));
    else
      std::printf("%-7s brickloom %.3f   (love was not found)\n", name, ours.at(name));
  }
  return 0;
}
