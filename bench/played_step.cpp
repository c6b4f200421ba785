// The step as players meet it: a built game of 10,000 instances whose step
// event moves them and wraps them at the room's edges, played by the real
// program with its main loop and frame pacing (the room's speed far above
// what a frame takes, so the loop never waits).  The game times windows of
// steps with get_timer and reports the best milliseconds a step; LÖVE 11.4,
// when installed, updates 10,000 tables the same way and presents an
// offscreen canvas of the window's size, timed the same way.
//
//   bench_played_step [--instances N] [--width W] [--height H] [--visible] [--repeat N]
// Needs an X display; pin it to one CPU (taskset -c 2 ...) for figures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PlayedGame.h"

namespace {

struct Shape {
  int instances = 10000, width = 800, height = 600;
  bool visible = false;
};

constexpr int kWarm = 60, kSteps = 100, kWindows = 5;

bool WriteGame(bench::PlayedGame* game, const Shape& s) {
  const std::string w = std::to_string(s.width), h = std::to_string(s.height);
  const std::string json = R"({
  "name": "bench_played_step",
  "window": {"width": )" + w + R"(, "height": )" + h + R"(},
  "objects": [
    {"name": "obj_timer", "events": [{"type": "create", "file": "timer_create.txt"},
                                      {"type": "step", "number": 2, "file": "timer.txt"}]},
    {"name": "obj_maker", "events": [{"type": "create", "file": "maker.txt"}]},
    {"name": "obj_mover", "visible": )" + std::string(s.visible ? "true" : "false") + R"(, "events": [
      {"type": "create", "file": "create.txt"},
      {"type": "step", "number": 0, "file": "step.txt"}
    ]}
  ],
  "rooms": [{"name": "room_bench", "width": )" + w + R"(, "height": )" + h +
                           R"(, "speed": 9999, "instances": [{"object": "obj_maker"}, {"object": "obj_timer"}]}]
})";
  const std::string maker = "var i; for (i = 0; i < " + std::to_string(s.instances) + "; i += 1) instance_create((i * 37) mod " +
                            w + ", (i * 53) mod " + h + ", obj_mover)";
  const std::string create = "vx = ((id * 7) mod 13) - 6 + 0.5\nvy = ((id * 11) mod 9) - 4 + 0.25";
  const std::string step = "x += vx\ny += vy\nif (x < 0) x += " + w + " else if (x >= " + w + ") x -= " + w +
                           "\nif (y < 0) y += " + h + " else if (y >= " + h + ") y -= " + h;
  return game->Write("game.json", json) && game->Write("maker.txt", maker) && game->Write("create.txt", create) &&
         game->Write("step.txt", step) && game->Write("timer_create.txt", bench::StepWindowTimerCreate()) &&
         game->Write("timer.txt", bench::StepWindowTimer("step", kWarm, kSteps, kWindows));
}

std::string LoveMain(const Shape& s) {
  return bench::LoveStepTimer(kWarm, kSteps, kWindows) + "local N, W, H = " + std::to_string(s.instances) + ", " +
         std::to_string(s.width) + ", " + std::to_string(s.height) + R"(
local movers = {}
for i = 0, N - 1 do
  local id = 100002 + i
  movers[i + 1] = {x = (i * 37) % W, y = (i * 53) % H, vx = (id * 7) % 13 - 6 + 0.5, vy = (id * 11) % 9 - 4 + 0.25}
end
function love.run()
  local canvas = love.graphics.newCanvas(W, H)
  local timer = StepTimer("step")
  return function()
    love.event.pump()
    for name in love.event.poll() do if name == "quit" then return 0 end end
    for i = 1, N do
      local m = movers[i]
      m.x = m.x + m.vx
      m.y = m.y + m.vy
      if m.x < 0 then m.x = m.x + W elseif m.x >= W then m.x = m.x - W end
      if m.y < 0 then m.y = m.y + H elseif m.y >= H then m.y = m.y - H end
    end
    love.graphics.origin()
    love.graphics.setCanvas(canvas)
    love.graphics.clear(0.75, 0.75, 0.75, 1)
    love.graphics.setCanvas()
    love.graphics.draw(canvas)
    love.graphics.present()
    local done = timer()
    if done then print(done) io.flush() return 0 end
  end
end
)";
}

}  // namespace

int main(int argc, char** argv) {
  Shape shape;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--visible") shape.visible = true;
    else if (i + 1 < argc && arg == "--instances") shape.instances = std::max(1, std::atoi(argv[++i]));
    else if (i + 1 < argc && arg == "--width") shape.width = std::max(64, std::atoi(argv[++i]));
    else if (i + 1 < argc && arg == "--height") shape.height = std::max(64, std::atoi(argv[++i]));
    else if (i + 1 < argc && arg == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s needs an X display\n", argv[0]);
    return 1;
  }
  bench::PlayedGame game;
  if (!WriteGame(&game, shape) || !game.Build()) return 1;
  double ours = 1e30, theirs = 1e30;
  for (int r = 0; r < repeat; ++r) {
    const auto mine = game.Play();
    if (mine.count("step")) ours = std::min(ours, mine.at("step"));
    const auto ref = bench::PlayLove(bench::LoveConf(shape.width, shape.height), LoveMain(shape));
    if (ref.count("step")) theirs = std::min(theirs, ref.at("step"));
  }
  if (ours >= 1e30) return 1;
  std::printf("%d %s instances without a sprite, %dx%d, ms a step (best window of %d steps, best of %d runs)\n",
              shape.instances, shape.visible ? "visible" : "invisible", shape.width, shape.height, kSteps, repeat);
  if (theirs < 1e30)
    std::printf("brickloom %.3f   love 11.4 %.3f   ratio %.2f\n", ours, theirs, ours / theirs);
  else
    std::printf("brickloom %.3f   (love was not found)\n", ours);
  return 0;
}
