// Drawing as players meet it: built games that draw 20,000 rotated sprites a
// frame, played by the real program with its main loop, room drawing and
// presentation (the room's speed far above what a frame takes, so the loop
// never waits).  Two shapes:
//  - code: a controller's draw event draws the sprites itself with
//    draw_sprite_ext in one loop, each at its own place and angle;
//  - instances: 20,000 instances with image_angle set draw themselves (no
//    draw event).
// The sprite is 32 x 32 with its origin at its centre, a disc whose edge is
// half transparent and whose corners are fully transparent.  The game times
// windows of steps with get_timer and reports the best milliseconds a frame;
// LÖVE 11.4, when installed, draws the same image (nearest filtering, as the
// game's sprite) at the same places and angles into a canvas of the window's
// size, shows the canvas, and is timed the same way.
//
//   bench_played_draw [--shape code|instances|both] [--sprites N] [--repeat N]
//                     [--keep-love DIR]
// --keep-love writes the LÖVE programs into DIR/code and DIR/instances as
// well, to be profiled by themselves (BENCH_KEEP=1 keeps the built games).
// Needs an X display; pin it to one CPU (taskset -c 2 ...) for figures.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Graphics_API/Graphics_PNG.h"
#include "PlayedGame.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kSide = 32;
constexpr int kWarm = 10, kSteps = 20, kWindows = 5;

// The sprite's pixel (x, y) as 0xAABBGGRR: a disc of radius 15 about the
// centre, colours running across it, its outermost ring at half alpha.
uint32_t SpritePixel(int x, int y) {
  const double dx = x + 0.5 - kSide / 2.0, dy = y + 0.5 - kSide / 2.0, r = std::sqrt(dx * dx + dy * dy);
  if (r > 15.0) return 0;
  const uint32_t alpha = r > 13.5 ? 128 : 255;
  return alpha << 24 | 160u << 16 | uint32_t(y * 8) << 8 | uint32_t(x * 8);
}

// The same pixels as Lua code filling a LÖVE ImageData `data`.
const char* kLoveSprite = R"(
local data = love.image.newImageData(32, 32)
data:mapPixel(function(x, y)
  local dx, dy = x + 0.5 - 16, y + 0.5 - 16
  local r = math.sqrt(dx * dx + dy * dy)
  if r > 15 then return 0, 0, 0, 0 end
  return x * 8 / 255, y * 8 / 255, 160 / 255, (r > 13.5 and 128 or 255) / 255
end)
local img = love.graphics.newImage(data)
img:setFilter("nearest", "nearest")
)";

bool WriteSprite(bench::PlayedGame* game) {
  std::vector<uint32_t> px(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) px[size_t(y * kSide + x)] = SpritePixel(x, y);
  std::vector<uint8_t> png;
  return PNG_Encode(px.data(), kSide, kSide, &png) && game->Write("thing.png", std::string(png.begin(), png.end()));
}

// Sprite i's place and angle in degrees, the same on both sides.
std::string Place(const std::string& i) {
  return "(" + i + " * 37) mod " + std::to_string(kWidth) + ", (" + i + " * 53) mod " + std::to_string(kHeight);
}
std::string Angle(const std::string& i) { return "(" + i + " * 7) mod 360"; }

bool WriteGame(bench::PlayedGame* game, bool instances, int sprites) {
  const std::string w = std::to_string(kWidth), h = std::to_string(kHeight), n = std::to_string(sprites);
  const std::string json = R"({
  "name": "bench_played_draw",
  "window": {"width": )" + w + R"(, "height": )" + h + R"(},
  "sprites": [{"name": "spr_thing", "image": "thing.png", "xorigin": 16, "yorigin": 16}],
  "objects": [
    {"name": "obj_timer", "events": [{"type": "create", "file": "timer_create.txt"},
                                      {"type": "step", "number": 2, "file": "timer.txt"}]},
    {"name": "obj_maker", "events": [{"type": "create", "file": "maker.txt"}]},
    {"name": "obj_drawer", "events": [{"type": "draw", "file": "drawer.txt"}]},
    {"name": "obj_thing", "sprite": "spr_thing"}
  ],
  "rooms": [{"name": "room_bench", "width": )" + w + R"(, "height": )" + h +
                           R"(, "speed": 9999, "instances": [{"object": "obj_maker"}, {"object": "obj_timer"}]}]
})";
  const std::string maker =
      instances ? "var i, t; for (i = 0; i < " + n + "; i += 1) {\n  t = instance_create(" + Place("i") +
                      ", obj_thing)\n  t.image_angle = " + Angle("i") + "\n}\n"
                : "instance_create(0, 0, obj_drawer)\n";
  const std::string drawer = "var i; for (i = 0; i < " + n + "; i += 1) draw_sprite_ext(spr_thing, 0, " + Place("i") +
                             ", 1, 1, " + Angle("i") + ", c_white, 1)\n";
  return WriteSprite(game) && game->Write("game.json", json) && game->Write("maker.txt", maker) &&
         game->Write("drawer.txt", drawer) && game->Write("timer_create.txt", bench::StepWindowTimerCreate()) &&
         game->Write("timer.txt", bench::StepWindowTimer("frame", kWarm, kSteps, kWindows));
}

// LÖVE draws the sprites from a table of places and angles (instances) or
// computes them in its drawing loop (code), as the games do.  Its rotation
// turns clockwise on the screen, so the angle is negated.
std::string LoveMain(bool instances, int sprites) {
  const std::string draw =
      instances ? "    for i = 1, N do\n      local e = things[i]\n      love.graphics.draw(img, e.x, e.y, e.r, 1, 1, 16, 16)\n"
                  "    end\n"
                : "    for i = 0, N - 1 do\n      love.graphics.draw(img, (i * 37) % W, (i * 53) % H, -math.rad((i * 7) % 360), "
                  "1, 1, 16, 16)\n    end\n";
  return bench::LoveStepTimer(kWarm, kSteps, kWindows) + kLoveSprite + "local N, W, H = " + std::to_string(sprites) +
         ", " + std::to_string(kWidth) + ", " + std::to_string(kHeight) + R"(
local things = {}
for i = 0, N - 1 do things[i + 1] = {x = (i * 37) % W, y = (i * 53) % H, r = -math.rad((i * 7) % 360)} end
function love.run()
  local canvas = love.graphics.newCanvas(W, H)
  local timer = StepTimer("frame")
  return function()
    love.event.pump()
    for name in love.event.poll() do if name == "quit" then return 0 end end
    love.graphics.origin()
    love.graphics.setCanvas(canvas)
    love.graphics.clear(192 / 255, 192 / 255, 192 / 255, 1)
)" + draw + R"(    love.graphics.setCanvas()
    love.graphics.draw(canvas)
    love.graphics.present()
    local done = timer()
    if done then print(done) io.flush() return 0 end
  end
end
)";
}

struct Result {
  double ours = 1e30, theirs = 1e30;
};

bool Measure(bool instances, int sprites, int repeat, const std::string& keepLove, Result* result) {
  bench::PlayedGame game;
  if (!WriteGame(&game, instances, sprites) || !game.Build()) return false;
  const std::string conf = bench::LoveConf(kWidth, kHeight);
  const std::string main = LoveMain(instances, sprites);
  if (!keepLove.empty()) {
    const std::string dir = keepLove + (instances ? "/instances" : "/code");
    mkdir(keepLove.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    for (const auto& [name, text] : {std::pair{"/conf.lua", conf}, std::pair{"/main.lua", main}})
      if (FILE* f = std::fopen((dir + name).c_str(), "w")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
      }
  }
  for (int r = 0; r < repeat; ++r) {
    const auto mine = game.Play();
    if (mine.count("frame")) result->ours = std::min(result->ours, mine.at("frame"));
    const auto ref = bench::PlayLove(conf, main);
    if (ref.count("frame")) result->theirs = std::min(result->theirs, ref.at("frame"));
  }
  return result->ours < 1e30;
}

}  // namespace

int main(int argc, char** argv) {
  std::string shape = "both";
  std::string keepLove;
  int sprites = 20000, repeat = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 < argc && arg == "--shape") shape = argv[++i];
    else if (i + 1 < argc && arg == "--sprites") sprites = std::max(1, std::atoi(argv[++i]));
    else if (i + 1 < argc && arg == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
    else if (i + 1 < argc && arg == "--keep-love") keepLove = argv[++i];
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s needs an X display\n", argv[0]);
    return 1;
  }
  std::printf("%d rotated 32x32 sprites, %dx%d, ms a frame (best window of %d frames, best of %d runs)\n", sprites,
              kWidth, kHeight, kSteps, repeat);
  int status = 0;
  for (const bool instances : {false, true}) {
    if (shape != "both" && shape != (instances ? "instances" : "code")) continue;
    Result r;
    if (!Measure(instances, sprites, repeat, keepLove, &r)) {
      status = 1;
      continue;
    }
    const char* name = instances ? "instances drawing themselves" : "draw_sprite_ext from a draw event";
    if (r.theirs < 1e30)
      std::printf("%-34s brickloom %.3f   love 11.4 %.3f   ratio %.2f\n", name, r.ours, r.theirs, r.ours / r.theirs);
    else
      std::printf("%-34s brickloom %.3f   (love was not found)\n", name, r.ours);
    std::fflush(stdout);
  }
  return status;
}
