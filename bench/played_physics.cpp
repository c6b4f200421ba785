// Physics as players meet it: a built game of 2,000 boxes and balls
// (objects with physics and no collision event, meeting through a shared
// collision group) dropped into a container (a floor and two walls) where
// they pile up and settle, played by the real program.  The world takes one
// library step of 1/60 s with 10 velocity and 10 position iterations a game
// step; the frame pacing does not wait: the room speed is 60 while the
// physics step runs and 9999 when the next frame is paced.  The game times
// its motion phase (the physics step with the write-back to the instances:
// from the step event to the end step) over steps 61-360 while the bodies
// fall and pile up, and over windows of 100 steps once the pile rests (the
// best window).  LÖVE 11.4, when installed, runs the same scene in its
// physics module (same shapes, sizes, density, friction, restitution and
// iterations), reading every body's position and angle each step, timed the
// same way; both sides also report the whole frame and the bodies still
// awake.  --seed shifts the bodies' small offsets for another pile (whether
// and when a pile falls asleep differs from pile to pile).
//
//   bench_played_physics [--repeat N] [--rest-from STEP] [--windows N] [--seed N] [--visible]
// Needs an X display; pin it to one CPU (taskset -c 2 ...) for figures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "PlayedGame.h"

namespace {

// The scene in pixels, at 0.05 metres a pixel: 50 columns and 40 rows of
// bodies 10 pixels (0.5 metres) across, boxes and balls in a checkerboard,
// over a floor whose top is at y = 740 between walls at x = 12 and 1012.
constexpr int kColumns = 50, kRows = 40, kWidth = 1024, kHeight = 768;
constexpr double kScale = 0.05, kHalf = 5, kDensity = 1, kFriction = 0.3, kRestitution = 0.1;
constexpr int kFallFrom = 60, kFallTo = 360, kWindow = 100;

struct Shape {
  int restFrom = 1500;  // the pile rests by then (a game of 25 seconds)
  int windows = 3;
  bool visible = false;
  int seed = 0;  // shifts the bodies' small offsets: another pile
  int Last() const { return restFrom + windows * kWindow; }
};

std::string Num(double v) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.9g", v);
  return text;
}

// A body's place in pixels, as game code and Lua both work it out.
std::string PlaceCode(const Shape& s) {
  return "px = 40 + c * 19 + ((r * 7 + c * 3 + " + std::to_string(s.seed) + ") mod 11) * 0.4\npy = 20 + r * 15\n";
}

std::string Box(double hw, double hh) {
  return "[[" + Num(-hw) + ", " + Num(-hh) + "], [" + Num(hw) + ", " + Num(-hh) + "], [" + Num(hw) + ", " + Num(hh) +
         "], [" + Num(-hw) + ", " + Num(hh) + "]]";
}

std::string Material(double density) {
  return "\"density\": " + Num(density) + ", \"friction\": " + Num(kFriction) + ", \"restitution\": " +
         Num(kRestitution) + ", \"linear_damping\": 0, \"angular_damping\": 0, \"group\": 1";
}

// The timer's end step: the motion phase's time (from the step event) and
// the frame's, summed over the falling steps and over windows once the pile
// rests; at the end the best figures and the bodies still awake.
std::string TimerEndStep(const Shape& s) {
  return "var now; now = get_timer()\n"
         "room_speed = 9999\n"
         "n += 1\n"
         "var phys, frame; phys = now - t_step; frame = now - t_end; t_end = now\n"
         "if (n > " + std::to_string(kFallFrom) + " && n <= " + std::to_string(kFallTo) + ") { fall += phys; fall_frame += frame }\n"
         "if (n == " + std::to_string(kFallTo) + ") { global.awake = 0; with (obj_body) if (!phy_sleeping) global.awake += 1; awake_fall = global.awake }\n"
         "if (n > " + std::to_string(s.restFrom) + ") {\n"
         "  rest_sum += phys; rest_frame_sum += frame\n"
         "  if ((n - " + std::to_string(s.restFrom) + ") mod " + std::to_string(kWindow) + " == 0) {\n"
         "    rest = min(rest, rest_sum); rest_frame = min(rest_frame, rest_frame_sum); rest_sum = 0; rest_frame_sum = 0\n"
         "  }\n"
         "}\n"
         "if (n == " + std::to_string(s.Last()) + ") {\n"
         "  global.awake = 0; with (obj_body) if (!phy_sleeping) global.awake += 1\n"
         "  show_debug_message(\"BENCH fall \" + string_format(fall / " + std::to_string(kFallTo - kFallFrom) + " / 1000, 1, 4))\n"
         "  show_debug_message(\"BENCH fall_frame \" + string_format(fall_frame / " + std::to_string(kFallTo - kFallFrom) + " / 1000, 1, 4))\n"
         "  show_debug_message(\"BENCH rest \" + string_format(rest / " + std::to_string(kWindow) + " / 1000, 1, 4))\n"
         "  show_debug_message(\"BENCH rest_frame \" + string_format(rest_frame / " + std::to_string(kWindow) + " / 1000, 1, 4))\n"
         "  show_debug_message(\"BENCH awake_fall \" + string(awake_fall))\n"
         "  show_debug_message(\"BENCH awake_rest \" + string(global.awake))\n"
         "  game_end()\n"
         "}\n";
}

// A file of the source tree, whole; empty when it cannot be read.
std::string SourceFile(const std::string& name) {
  std::string text;
  if (FILE* f = std::fopen((std::string(BRICKLOOM_SOURCE_DIR) + "/" + name).c_str(), "rb")) {
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof(block), f)) > 0;) text.append(block, n);
    std::fclose(f);
  }
  return text;
}

bool WriteGame(bench::PlayedGame* game, const Shape& s) {
  // Bodies are made for instances of objects with a sprite: a ball's
  // picture, drawn only when asked for.
  const std::string picture = SourceFile("tests/games/physics/images/ball.png");
  const std::string visible = s.visible ? "true" : "false";
  const std::string json = R"({
  "name": "bench_played_physics",
  "data_version": 9,
  "window": {"width": )" + std::to_string(kWidth) + R"(, "height": )" + std::to_string(kHeight) + R"(},
  "sprites": [{"name": "spr_body", "image": "body.png", "xorigin": 8, "yorigin": 8}],
  "objects": [
    {"name": "obj_timer", "events": [{"type": "create", "file": "timer_create.txt"},
                                      {"type": "step", "number": 1, "file": "timer_begin.txt"},
                                      {"type": "step", "number": 0, "file": "timer_step.txt"},
                                      {"type": "step", "number": 2, "file": "timer_end.txt"}]},
    {"name": "obj_body", "visible": false},
    {"name": "obj_box", "parent": "obj_body", "sprite": "spr_body", "visible": )" + visible + R"(,
     "physics": {"shape": "box", "points": )" + Box(kHalf, kHalf) + ", " + Material(kDensity) + R"(}},
    {"name": "obj_ball", "parent": "obj_body", "sprite": "spr_body", "visible": )" + visible + R"(,
     "physics": {"shape": "circle", "radius": )" + Num(kHalf) + ", " + Material(kDensity) + R"(}},
    {"name": "obj_floor", "sprite": "spr_body", "visible": false, "physics": {"shape": "box", "points": )" + Box(500, 5) + ", " +
                           Material(0) + R"(}},
    {"name": "obj_wall", "sprite": "spr_body", "visible": false, "physics": {"shape": "box", "points": )" + Box(5, 340) + ", " +
                           Material(0) + R"(}}
  ],
  "rooms": [{"name": "room_bench", "width": )" + std::to_string(kWidth) + R"(, "height": )" + std::to_string(kHeight) + R"(,
             "speed": 60, "physics": {"gravity": [0, 10], "pixel_to_metres": )" + Num(kScale) + R"(},
             "instances": [{"object": "obj_floor", "x": 512, "y": 745}, {"object": "obj_wall", "x": 7, "y": 400},
                           {"object": "obj_wall", "x": 1017, "y": 400}, {"object": "obj_timer"}]}]
})";
  const std::string create = "n = 0\nfall = 0\nfall_frame = 0\nrest = 1000000000\nrest_frame = 1000000000\n"
                             "rest_sum = 0\nrest_frame_sum = 0\nawake_fall = 0\nt_step = 0\nt_end = get_timer()\n"
                             "var r, c, px, py;\n"
                             "for (r = 0; r < " + std::to_string(kRows) + "; r += 1) for (c = 0; c < " +
                             std::to_string(kColumns) + "; c += 1) {\n" + PlaceCode(s) +
                             "  if ((r + c) mod 2 == 0) instance_create(px, py, obj_box) else instance_create(px, py, obj_ball)\n"
                             "}\n";
  return !picture.empty() && game->Write("body.png", picture) && game->Write("game.json", json) && game->Write("timer_create.txt", create) &&
         game->Write("timer_begin.txt", "room_speed = 60\n") && game->Write("timer_step.txt", "t_step = get_timer()\n") &&
         game->Write("timer_end.txt", TimerEndStep(s));
}

std::string LoveMain(const Shape& s) {
  return "local COLUMNS, ROWS, S, HALF, DENSITY, FRICTION, RESTITUTION = " + std::to_string(kColumns) + ", " +
         std::to_string(kRows) + ", " + Num(kScale) + ", " + Num(kHalf) + ", " + Num(kDensity) + ", " + Num(kFriction) +
         ", " + Num(kRestitution) + "\n" + "local W, H, FALL_FROM, FALL_TO, REST_FROM, WINDOW, LAST = " +
         std::to_string(kWidth) + ", " + std::to_string(kHeight) + ", " + std::to_string(kFallFrom) + ", " +
         std::to_string(kFallTo) + ", " + std::to_string(s.restFrom) + ", " + std::to_string(kWindow) + ", " +
         std::to_string(s.Last()) + "\nlocal SEED = " + std::to_string(s.seed) + R"(
love.physics.setMeter(1)
local world = love.physics.newWorld(0, 10, true)
local function fixture(body, shape, density)
  local f = love.physics.newFixture(body, shape, density)
  f:setFriction(FRICTION); f:setRestitution(RESTITUTION)
end
local function static(x, y, hw, hh)
  fixture(love.physics.newBody(world, x * S, y * S, "static"), love.physics.newRectangleShape(hw * 2 * S, hh * 2 * S), 0)
end
static(512, 745, 500, 5)
static(7, 400, 5, 340)
static(1017, 400, 5, 340)
local bodies = {}
for r = 0, ROWS - 1 do
  for c = 0, COLUMNS - 1 do
    local x, y = 40 + c * 19 + ((r * 7 + c * 3 + SEED) % 11) * 0.4, 20 + r * 15
    local b = love.physics.newBody(world, x * S, y * S, "dynamic")
    local shape = ((r + c) % 2 == 0) and love.physics.newRectangleShape(HALF * 2 * S, HALF * 2 * S)
                                       or love.physics.newCircleShape(HALF * S)
    fixture(b, shape, DENSITY)
    bodies[#bodies + 1] = b
  end
end
local function awake()
  local count = 0
  for i = 1, #bodies do if bodies[i]:isAwake() then count = count + 1 end end
  return count
end
function love.run()
  local canvas = love.graphics.newCanvas(W, H)
  local clock = love.timer.getTime
  local n, fall, fallFrame, rest, restFrame, restSum, restFrameSum, awakeFall = 0, 0, 0, 1e9, 1e9, 0, 0, 0
  local tEnd = clock()
  local xs, ys, as = {}, {}, {}
  return function()
    love.event.pump()
    for name in love.event.poll() do if name == "quit" then return 0 end end
    local t0 = clock()
    world:update(1 / 60, 10, 10)
    for i = 1, #bodies do
      local b = bodies[i]
      xs[i], ys[i] = b:getPosition()
      as[i] = b:getAngle()
    end
    local now = clock()
    love.graphics.origin()
    love.graphics.setCanvas(canvas)
    love.graphics.clear(0.75, 0.75, 0.75, 1)
    love.graphics.setCanvas()
    love.graphics.draw(canvas)
    love.graphics.present()
    n = n + 1
    local phys, frame = now - t0, now - tEnd
    tEnd = now
    if n > FALL_FROM and n <= FALL_TO then fall = fall + phys; fallFrame = fallFrame + frame end
    if n == FALL_TO then awakeFall = awake() end
    if n > REST_FROM then
      restSum = restSum + phys; restFrameSum = restFrameSum + frame
      if (n - REST_FROM) % WINDOW == 0 then
        rest = math.min(rest, restSum); restFrame = math.min(restFrame, restFrameSum); restSum = 0; restFrameSum = 0
      end
    end
    if n == LAST then
      print(string.format("fall %.4f fall_frame %.4f rest %.4f rest_frame %.4f awake_fall %d awake_rest %d",
                          fall / (FALL_TO - FALL_FROM) * 1000, fallFrame / (FALL_TO - FALL_FROM) * 1000,
                          rest / WINDOW * 1000, restFrame / WINDOW * 1000, awakeFall, awake()))
      io.flush()
      return 0
    end
  end
end
)";
}

using Figures = std::map<std::string, double>;

// The smallest of each timing over the runs; the awake counts of the last.
void Keep(Figures* best, const Figures& run) {
  for (const auto& [name, value] : run) {
    auto it = best->find(name);
    if (name.rfind("awake", 0) == 0 || it == best->end())
      (*best)[name] = value;
    else
      it->second = std::min(it->second, value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Shape shape;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 < argc && arg == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
    else if (i + 1 < argc && arg == "--rest-from") shape.restFrom = std::max(kFallTo, std::atoi(argv[++i]));
    else if (arg == "--visible") shape.visible = true;
    else if (i + 1 < argc && arg == "--seed") shape.seed = std::max(0, std::atoi(argv[++i]));
    else if (i + 1 < argc && arg == "--windows") shape.windows = std::max(1, std::atoi(argv[++i]));
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s needs an X display\n", argv[0]);
    return 1;
  }
  bench::PlayedGame game;
  if (!WriteGame(&game, shape) || !game.Build()) return 1;
  Figures ours, theirs;
  for (int r = 0; r < repeat; ++r) {
    Keep(&ours, game.Play());
    Keep(&theirs, bench::PlayLove(bench::LoveConf(kWidth, kHeight), LoveMain(shape)));
  }
  if (!ours.count("fall") || !ours.count("rest")) return 1;
  std::printf("%d boxes and balls falling into a container (pile %d), %dx%d, one 1/60 s step of 10/10 iterations a "
              "game step\n", kColumns * kRows, shape.seed, kWidth, kHeight);
  std::printf("ms a step, best of %d runs: falling = steps %d-%d, resting = best window of %d steps from step %d\n",
              repeat, kFallFrom + 1, kFallTo, kWindow, shape.restFrom + 1);
  std::printf("%-22s %10s %10s %8s\n", "", "brickloom", "love 11.4", "ratio");
  for (const char* name : {"fall", "rest", "fall_frame", "rest_frame"}) {
    const double a = ours.count(name) ? ours.at(name) : 0;
    if (theirs.count(name))
      std::printf("%-22s %10.3f %10.3f %8.2f\n", name, a, theirs.at(name), a / theirs.at(name));
    else
      std::printf("%-22s %10.3f %10s\n", name, a, "-");
  }
  std::printf("bodies awake at step %d: %.0f / %.0f; at the end: %.0f / %.0f\n", kFallTo,
              ours.count("awake_fall") ? ours.at("awake_fall") : -1, theirs.count("awake_fall") ? theirs.at("awake_fall") : -1,
              ours.count("awake_rest") ? ours.at("awake_rest") : -1, theirs.count("awake_rest") ? theirs.at("awake_rest") : -1);
  if (theirs.empty()) std::printf("(love was not found)\n");
  return 0;
}
