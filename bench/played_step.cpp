// The step as players meet it: a built game of 10,000 instances whose step
// event moves them and wraps them at the room's edges, played by the real
// program with its main loop and frame pacing (the room's speed far above
// what a frame takes, so the loop never waits).  The game times windows of
// steps with get_timer and reports the best milliseconds a step; LÖVE 11.4,
// when installed, updates 10,000 tables the same way and presents an
// offscreen canvas of the window's size (cleared, drawn to the window,
// presented), timed the same way.
//
// The shapes: the movers visible or not, with an 8x8 sprite or without,
// windows of 640x480 and 800x600, and the step room played after a first
// room that made 20,000 instances and was left (games go from room to room;
// LÖVE makes 20,000 tables, updates them as long, and drops them).  Where
// the movers are visible and have a sprite, LÖVE draws an 8x8 image at each
// mover into its canvas.
//
//   bench_played_step [--shape K | --all] [--repeat N] [--against PROGRAM]
//   bench_played_step [--instances N] [--width W] [--height H] [--visible] [--sprite] [--after-big] [--repeat N]
// Without options it runs its table of shapes; --shape K runs the K-th of
// them (from 1), --all every combination, and the shape options one shape
// of their own.  --against plays another build of the program (a copy of
// an earlier build/brickloom) in the same turns, for figures before and
// after a change.  Needs an X display; pin it to one CPU (taskset -c 2 ...)
// for figures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PlayedGame.h"

namespace {

struct Shape {
  int instances = 10000, width = 800, height = 600;
  bool visible = false, sprite = false, afterBig = false;
};

constexpr int kWarm = 60, kSteps = 100, kWindows = 5;
// The first room of the "after a big room" shapes: its instances, and the
// steps played in it before the step room.
constexpr int kBigInstances = 20000, kBigSteps = 30;

Shape MakeShape(bool visible, bool sprite, int width, int height, bool afterBig) {
  return Shape{10000, width, height, visible, sprite, afterBig};
}

// The shapes run without options.
std::vector<Shape> DefaultShapes() {
  return {MakeShape(false, false, 800, 600, false), MakeShape(false, false, 640, 480, false),
          MakeShape(true, false, 800, 600, false),  MakeShape(true, false, 640, 480, false),
          MakeShape(false, true, 800, 600, false),  MakeShape(true, true, 800, 600, false),
          MakeShape(true, true, 640, 480, false),   MakeShape(false, false, 800, 600, true),
          MakeShape(true, true, 800, 600, true),    MakeShape(true, false, 640, 480, true)};
}

// Every combination of the four choices.
std::vector<Shape> AllShapes() {
  std::vector<Shape> all;
  for (int big = 0; big < 2; ++big)
    for (int size = 0; size < 2; ++size)
      for (int sprite = 0; sprite < 2; ++sprite)
        for (int visible = 0; visible < 2; ++visible)
          all.push_back(MakeShape(visible != 0, sprite != 0, size == 0 ? 800 : 640, size == 0 ? 600 : 480, big != 0));
  return all;
}

std::string Describe(const Shape& s) {
  return std::to_string(s.instances) + (s.visible ? " visible" : " invisible") +
         (s.sprite ? " with a sprite, " : " without a sprite, ") + std::to_string(s.width) + "x" +
         std::to_string(s.height) + (s.afterBig ? ", after a room of 20,000" : "");
}

bool CopyFile(const std::string& from, const std::string& to) {
  return std::system(("cp '" + from + "' '" + to + "'").c_str()) == 0;
}

bool WriteGame(bench::PlayedGame* game, const Shape& s) {
  const std::string w = std::to_string(s.width), h = std::to_string(s.height);
  const std::string sprite = s.sprite ? R"(, "sprite": "spr_block")" : "";
  const std::string bigRoom =
      s.afterBig ? R"({"name": "room_big", "width": )" + w + R"(, "height": )" + h +
                       R"(, "speed": 9999, "instances": [{"object": "obj_crowd_maker"}]},
    )"
                 : "";
  const std::string json = R"({
  "name": "bench_played_step",
  "window": {"width": )" + w + R"(, "height": )" + h + R"(},
  "sprites": [{"name": "spr_block", "image": "block.png", "xorigin": 4, "yorigin": 4}],
  "objects": [
    {"name": "obj_timer", "events": [{"type": "create", "file": "timer_create.txt"},
                                      {"type": "step", "number": 2, "file": "timer.txt"}]},
    {"name": "obj_maker", "events": [{"type": "create", "file": "maker.txt"}]},
    {"name": "obj_mover", "visible": )" + std::string(s.visible ? "true" : "false") + sprite + R"(, "events": [
      {"type": "create", "file": "create.txt"},
      {"type": "step", "number": 0, "file": "step.txt"}
    ]},
    {"name": "obj_crowd_maker", "events": [{"type": "create", "file": "crowd_maker.txt"},
                                           {"type": "step", "number": 2, "file": "crowd_leave.txt"}]},
    {"name": "obj_crowd", "visible": )" + std::string(s.visible ? "true" : "false") + sprite + R"(, "events": [
      {"type": "create", "file": "create.txt"},
      {"type": "step", "number": 0, "file": "step.txt"}
    ]}
  ],
  "rooms": [
    )" + bigRoom + R"({"name": "room_bench", "width": )" + w + R"(, "height": )" + h +
                           R"(, "speed": 9999, "instances": [{"object": "obj_maker"}, {"object": "obj_timer"}]}]
})";
  auto makes = [&](int count, const char* object) {
    return "var i; for (i = 0; i < " + std::to_string(count) + "; i += 1) instance_create((i * 37) mod " + w +
           ", (i * 53) mod " + h + ", " + object + ")";
  };
  const std::string create = "vx = ((id * 7) mod 13) - 6 + 0.5\nvy = ((id * 11) mod 9) - 4 + 0.25";
  const std::string step = "x += vx\ny += vy\nif (x < 0) x += " + w + " else if (x >= " + w + ") x -= " + w +
                           "\nif (y < 0) y += " + h + " else if (y >= " + h + ") y -= " + h;
  const std::string leave = "crowd_steps += 1\nif (crowd_steps == " + std::to_string(kBigSteps) + ") room_goto_next()";
  return game->Write("game.json", json) && game->Write("maker.txt", makes(s.instances, "obj_mover")) &&
         game->Write("crowd_maker.txt", "crowd_steps = 0\n" + makes(kBigInstances, "obj_crowd")) &&
         game->Write("crowd_leave.txt", leave) && game->Write("create.txt", create) &&
         game->Write("step.txt", step) && game->Write("timer_create.txt", bench::StepWindowTimerCreate()) &&
         game->Write("timer.txt", bench::StepWindowTimer("step", kWarm, kSteps, kWindows)) &&
         CopyFile(std::string(BRICKLOOM_SOURCE_DIR) + "/tests/games/actions_tests/images/block.png",
                  game->Folder() + "/block.png");
}

// LÖVE: the movers as tables, updated as the step event does; the frame
// clears the canvas, draws the movers' images into it when they are visible
// and have one, draws the canvas to the window and presents.
std::string LoveMain(const Shape& s) {
  return bench::LoveStepTimer(kWarm, kSteps, kWindows) + "local N, W, H = " + std::to_string(s.instances) + ", " +
         std::to_string(s.width) + ", " + std::to_string(s.height) + "\nlocal DRAW = " +
         (s.visible && s.sprite ? "true" : "false") + "\nlocal BIG, BIG_STEPS = " +
         std::to_string(s.afterBig ? kBigInstances : 0) + ", " + std::to_string(kBigSteps) + R"(
local function make(count, first)
  local movers = {}
  for i = 0, count - 1 do
    local id = first + i
    movers[i + 1] = {x = (i * 37) % W, y = (i * 53) % H, vx = (id * 7) % 13 - 6 + 0.5, vy = (id * 11) % 9 - 4 + 0.25}
  end
  return movers
end
local movers, count, steps = nil, 0, 0
if BIG > 0 then movers, count = make(BIG, 100002), BIG else movers, count = make(N, 100002), N end
function love.run()
  local canvas = love.graphics.newCanvas(W, H)
  local pixels = love.image.newImageData(8, 8)
  pixels:mapPixel(function() return 1, 0.5, 0.25, 1 end)
  local image = love.graphics.newImage(pixels)
  local timer = StepTimer("step")
  return function()
    love.event.pump()
    for name in love.event.poll() do if name == "quit" then return 0 end end
    for i = 1, count do
      local m = movers[i]
      m.x = m.x + m.vx
      m.y = m.y + m.vy
      if m.x < 0 then m.x = m.x + W elseif m.x >= W then m.x = m.x - W end
      if m.y < 0 then m.y = m.y + H elseif m.y >= H then m.y = m.y - H end
    end
    love.graphics.origin()
    love.graphics.setCanvas(canvas)
    love.graphics.clear(0.75, 0.75, 0.75, 1)
    if DRAW then
      for i = 1, count do
        local m = movers[i]
        love.graphics.draw(image, m.x, m.y, 0, 1, 1, 4, 4)
      end
    end
    love.graphics.setCanvas()
    love.graphics.draw(canvas)
    love.graphics.present()
    steps = steps + 1
    if BIG > 0 and steps == BIG_STEPS then
      movers, count = make(N, 100002 + BIG + 2), N
    elseif BIG == 0 or steps > BIG_STEPS then
      local done = timer()
      if done then print(done) io.flush() return 0 end
    end
  end
end
)";
}

// Plays one shape `repeat` times on both sides, interleaved, and prints the
// best of each; with another build of the program (`against`), that one
// too, in the same turns.
bool RunShape(const Shape& shape, int repeat, const std::string& against) {
  bench::PlayedGame game;
  if (!WriteGame(&game, shape) || !game.Build()) return false;
  if (!against.empty() && !game.AddProgram(against, "against")) return false;
  double ours = 1e30, theirs = 1e30, other = 1e30;
  for (int r = 0; r < repeat; ++r) {
    const auto mine = game.Play();
    if (mine.count("step")) ours = std::min(ours, mine.at("step"));
    if (!against.empty()) {
      const auto them = game.Play("-noaudio", "against");
      if (them.count("step")) other = std::min(other, them.at("step"));
    }
    const auto ref = bench::PlayLove(bench::LoveConf(shape.width, shape.height), LoveMain(shape));
    if (ref.count("step")) theirs = std::min(theirs, ref.at("step"));
  }
  if (ours >= 1e30) return false;
  std::printf("%-66s brickloom %7.3f", Describe(shape).c_str(), ours);
  if (!against.empty()) std::printf("   against %7.3f", other);
  if (theirs < 1e30)
    std::printf("   love 11.4 %7.3f   ratio %.2f\n", theirs, ours / theirs);
  else
    std::printf("   (love was not found)\n");
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Shape own;
  bool custom = false, all = false;
  int repeat = 3, only = 0;
  std::string against;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--visible") own.visible = custom = true;
    else if (arg == "--sprite") own.sprite = custom = true;
    else if (arg == "--after-big") own.afterBig = custom = true;
    else if (arg == "--all") all = true;
    else if (i + 1 < argc && arg == "--instances") own.instances = std::max(1, std::atoi(argv[++i])), custom = true;
    else if (i + 1 < argc && arg == "--width") own.width = std::max(64, std::atoi(argv[++i])), custom = true;
    else if (i + 1 < argc && arg == "--height") own.height = std::max(64, std::atoi(argv[++i])), custom = true;
    else if (i + 1 < argc && arg == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
    else if (i + 1 < argc && arg == "--shape") only = std::atoi(argv[++i]);
    else if (i + 1 < argc && arg == "--against") against = argv[++i];
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s needs an X display\n", argv[0]);
    return 1;
  }
  std::vector<Shape> shapes = custom ? std::vector<Shape>{own} : all ? AllShapes() : DefaultShapes();
  if (!custom && only > 0) {
    if (only > int(shapes.size())) {
      std::fprintf(stderr, "there are %zu shapes\n", shapes.size());
      return 1;
    }
    shapes = {shapes[size_t(only - 1)]};
  }
  std::printf("ms a step: best window of %d steps, best of %d runs, both sides interleaved\n", kSteps, repeat);
  bool ok = true;
  for (const Shape& shape : shapes) ok = RunShape(shape, repeat, against) && ok;
  return ok ? 0 : 1;
}
