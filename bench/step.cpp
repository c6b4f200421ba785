// Times whole game steps of a room with 10,000 moving instances: 9,700
// movers with a step event that bounces them off the room's edges, and 300
// solid blocks that collide with the movers and with each other.  Every step
// runs the begin, step and end phases, motion, the other events and the
// collision phase with its solid handling (drawing is off).
//
//   bench_step [--repeat N] [--steps N] [--walk]
// Prints the best time per step over N runs (3 by default) of a number of
// steps (60 by default), the collision phase's share, and how many collision
// events ran.  --walk also times the same steps with the collision index
// turned off (every query a plain list walk), for comparison.  When LÖVE is
// installed (`love`), the same workload written for it is timed as the
// reference: its update loop moving, bouncing and colliding the same
// numbers of objects on a spatial hash, without drawing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "BenchEvents.h"
#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM.h"
#include "Function/Function_Services.h"
#include "IO/IO_Main.h"
#include "IO/Linux/InputM.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Run/Run_CollisionIndex.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceWorld.h"
#include "Run/Run_Step.h"
#include "Runner/Runner_Services.h"
#include "Variable/Variable_Main.h"

namespace {

constexpr int32_t kMovers = 9700;
constexpr int32_t kBlocks = 300;
constexpr int32_t kRoomWidth = 4000, kRoomHeight = 3000;

bool BenchSprites(int32_t sprite, InstanceSpriteInfo* out) {
  if (sprite != 0 && sprite != 1) return false;
  const int32_t size = sprite == 0 ? 8 : 24;
  *out = InstanceSpriteInfo{};
  out->width = out->height = size;
  out->right = out->bottom = size - 1;
  out->frames = 1;
  return true;
}

int64_t g_Events = 0;
void F_Count(CValue& result, CInstance*, CInstance*, int, CValue*) {
  ++g_Events;
  result.SetReal(0.0);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using bench::SetEvent;

int32_t g_Mover = 0, g_Block = 0;

void InitWorld() {
  g_UseVM = 1;
  Variable_BuiltIn_Init();
  Run_ClearPendingLists();
  Variable_Init();
  VM_Init();
  Code_Constant_Init();
  Code_Function_Free();
  InitGameFunctions();
  Code_Function_Add("count_event", F_Count, 0);
  Run_InitGlobals();
  Object_Init();
  g_InstanceSpriteInfo = BenchSprites;
  IO_Clear();
  IO_ClearStepFlags();
  Platform_ResetInput();
  IO_PollPlatform();
  IO_Init();
  g_DrawEnabled = 0;

  g_Mover = Object_Add();
  Object_Get(g_Mover)->spriteIndex = 0;
  g_Block = Object_Add();
  Object_Get(g_Block)->spriteIndex = 1;
  Object_Get(g_Block)->flags |= 1;  // solid
  const std::string width = std::to_string(kRoomWidth), height = std::to_string(kRoomHeight);
  const std::string bounce = "if (x < 0 || x > " + width + ") hspeed = -hspeed; if (y < 0 || y > " + height +
                             ") vspeed = -vspeed;";
  SetEvent(g_Mover, ev_step, 0, bounce.c_str());
  SetEvent(g_Block, ev_step, 0, bounce.c_str());
  SetEvent(g_Mover, ev_collision, g_Block, "count_event(); hspeed = -hspeed;");
  SetEvent(g_Block, ev_collision, g_Block, "count_event(); vspeed = -vspeed;");
  Object_BuildEventLists();
}

// A fresh room of movers and blocks at the same places every time.
CRoom* MakeRoom() {
  CRoom* room = new CRoom();
  room->width = kRoomWidth;
  room->height = kRoomHeight;
  g_CurrentRoom = room;
  g_LastInstanceId = 100000;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> x(0.0f, kRoomWidth), y(0.0f, kRoomHeight), speed(0.5f, 3.0f),
      direction(0.0f, 360.0f);
  for (int32_t i = 0; i < kMovers + kBlocks; ++i) {
    CInstance* instance = room->AddInstance(x(rng), y(rng), i < kMovers ? g_Mover : g_Block);
    instance->SetDirection(direction(rng));
    instance->SetSpeed(speed(rng));
  }
  return room;
}

struct Timing {
  double step = 1e30;       // seconds per step, best run
  double collision = 1e30;  // of which the collision phase
  int64_t events = 0;
};

Timing TimeSteps(int32_t repeat, int32_t steps) {
  Timing best;
  for (int32_t r = 0; r < repeat; ++r) {
    CRoom* room = MakeRoom();
    g_Events = 0;
    double collision = 0.0;
    const double t0 = Now();
    for (int32_t s = 0; s < steps; ++s) {
      Run_Step();
      // The collision phase once more on the moved world, alone, for its
      // share (its events then run twice as often as in a plain step).
      const double c0 = Now();
      Run_CollisionEvents();
      Run_FlushPendingChanges();
      collision += Now() - c0;
    }
    const double total = Now() - t0 - collision;
    best.step = std::min(best.step, total / steps);
    best.collision = std::min(best.collision, collision / steps);
    best.events = g_Events;
    delete room;
    g_CurrentRoom = nullptr;
  }
  return best;
}

// The same workload for LÖVE, timed inside its update loop; negative when
// LÖVE cannot be run.
double TimeLove(int32_t steps) {
  char folder[] = "/tmp/bench_step_XXXXXX";
  if (mkdtemp(folder) == nullptr) return -1;
  const std::string dir = folder;
  const std::string conf =
      "function love.conf(t) t.window = false; t.modules.graphics = false; t.modules.window = false;"
      " t.modules.audio = false; t.modules.sound = false end\n";
  char main[4096];
  std::snprintf(main, sizeof(main), R"(
local W, H, MOVERS, BLOCKS, STEPS = %d, %d, %d, %d, %d
local objs = {}
local rng = love.math.newRandomGenerator(12345)
for i = 1, MOVERS + BLOCKS do
  local block = i > MOVERS
  local d, s = rng:random() * 2 * math.pi, 0.5 + rng:random() * 2.5
  objs[i] = {x = rng:random() * W, y = rng:random() * H, hs = math.cos(d) * s, vs = -math.sin(d) * s,
             size = block and 24 or 8, solid = block, block = block}
end
local cell, events = 64, 0
local function key(cx, cy) return cx * 100000 + cy end
local function step()
  for _, o in ipairs(objs) do
    if o.x < 0 or o.x > W then o.hs = -o.hs end
    if o.y < 0 or o.y > H then o.vs = -o.vs end
  end
  for _, o in ipairs(objs) do o.px, o.py = o.x, o.y; o.x, o.y = o.x + o.hs, o.y + o.vs end
  local grid = {}
  for i = MOVERS + 1, MOVERS + BLOCKS do
    local o = objs[i]
    for cx = math.floor(o.x / cell), math.floor((o.x + o.size) / cell) do
      for cy = math.floor(o.y / cell), math.floor((o.y + o.size) / cell) do
        local k = key(cx, cy); local l = grid[k]; if not l then l = {}; grid[k] = l end; l[#l + 1] = o
      end
    end
  end
  for _, p in ipairs(objs) do
    local seen = {}
    for cx = math.floor(p.x / cell), math.floor((p.x + p.size) / cell) do
      for cy = math.floor(p.y / cell), math.floor((p.y + p.size) / cell) do
        local l = grid[key(cx, cy)]
        if l then for _, q in ipairs(l) do
          if q ~= p and not seen[q] then
            seen[q] = true
            if p.x < q.x + q.size and q.x < p.x + p.size and p.y < q.y + q.size and q.y < p.y + p.size then
              events = events + 1
              p.x, p.y, q.x, q.y = p.px, p.py, q.px, q.py
              if p.block then p.vs = -p.vs else p.hs = -p.hs end
            end
          end
        end end
      end
    end
  end
end
local t0 = love.timer.getTime()
for i = 1, STEPS do step() end
io.write(string.format("%%.9f %%d\n", (love.timer.getTime() - t0) / STEPS, events))
love.event.quit()
)",
                kRoomWidth, kRoomHeight, kMovers, kBlocks, steps);
  FILE* f = std::fopen((dir + "/conf.lua").c_str(), "w");
  if (f == nullptr) return -1;
  std::fputs(conf.c_str(), f);
  std::fclose(f);
  f = std::fopen((dir + "/main.lua").c_str(), "w");
  if (f == nullptr) return -1;
  std::fputs(main, f);
  std::fclose(f);
  FILE* pipe = popen(("love " + dir + " 2>/dev/null").c_str(), "r");
  double t = -1;
  if (pipe != nullptr) {
    char line[128] = {};
    if (std::fgets(line, sizeof(line), pipe) != nullptr) t = std::atof(line);
    pclose(pipe);
  }
  std::remove((dir + "/conf.lua").c_str());
  std::remove((dir + "/main.lua").c_str());
  rmdir(folder);
  return t > 0 ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t repeat = 3, steps = 60;
  bool walk = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--steps" && i + 1 < argc) {
      steps = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--walk") {
      walk = true;
    }
  }
  std::string console;
  Console_SetCapture(&console);  // start-up words are not wanted here
  InitWorld();
  Console_SetCapture(nullptr);

  std::printf("%d instances (%d solid), %d steps, best of %d\n", kMovers + kBlocks, kBlocks, steps, repeat);
  std::printf("%-28s %14s %16s %12s\n", "", "ms per step", "collision (ms)", "events");
  g_CollisionIndexEnabled = true;
  const Timing indexed = TimeSteps(repeat, steps);
  std::printf("%-28s %14.3f %16.3f %12lld\n", "step, collision index", indexed.step * 1e3, indexed.collision * 1e3,
              static_cast<long long>(indexed.events));
  if (walk) {
    g_CollisionIndexEnabled = false;
    const Timing walked = TimeSteps(1, std::min(steps, 5));
    std::printf("%-28s %14.3f %16.3f %12s\n", "step, plain list walks", walked.step * 1e3, walked.collision * 1e3,
                "-");
    g_CollisionIndexEnabled = true;
  }
  const double love = TimeLove(steps);
  if (love > 0) {
    std::printf("%-28s %14.3f %16s %12s   ratio %.2f\n", "reference: LOVE update loop", love * 1e3, "-", "-",
                indexed.step / love);
  } else {
    std::printf("reference: LOVE is not installed (Debian package love); no reference figure\n");
  }
  return 0;
}
