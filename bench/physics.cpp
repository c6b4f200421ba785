// Times the physics step of a room with 2,000 boxes and balls, instances of
// objects with physics, that fall into a container (a floor and two walls)
// and settle into a pile: game steps at 60 steps a second, one library step
// each of 10 velocity and 10 position iterations.  Every box and ball has
// collision events with the boxes, the balls and the container, so every
// touching pair is recorded and reported.
//
//   bench_physics [--repeat N] [--steps N]
// Prints the best time per game step over N runs (3 by default) of a number
// of steps (600, ten seconds of game time, by default) from the drop on:
// the world step (the library's step with the contact records gathered),
// the write-back of every body to its instance, and the collision events,
// each with its share, and the contact records and events of a step.  When
// LÖVE 11.4 is installed (Debian package `love`, used only for this
// comparison) the same scene is simulated by its physics module, and its
// time per update including reading every body's position and angle is the
// reference for the world step with its write-back.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchEvents.h"
#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM.h"
#include "Function/Function_Services.h"
#include "IO/IO_Main.h"
#include "LoveReference.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceWorld.h"
#include "Runner/Runner_Services.h"
#include "Variable/Variable_Main.h"

namespace {

// The scene, in metres: 50 columns and 40 rows of bodies 0.5 metres across,
// 0.75 apart, over a floor whose top is at y = 40 between walls at x = 0
// and x = 50.
constexpr int32_t kColumns = 50, kRows = 40;
constexpr float kScale = 0.1f;  // metres per pixel
constexpr float kHalf = 0.25f;  // half a box, a ball's radius
constexpr float kDensity = 1.0f, kFriction = 0.3f, kRestitution = 0.1f;
constexpr int32_t kRoomSpeed = 60;

float BodyX(int32_t column, int32_t row) { return 1.0f + column * 0.75f + static_cast<float>((row * 7 + column * 3) % 11) * 0.02f; }
float BodyY(int32_t row) { return 2.0f + row * 0.75f; }

bool BenchSprites(int32_t sprite, InstanceSpriteInfo* out) {
  if (sprite != 0) return false;
  *out = InstanceSpriteInfo{};
  out->width = out->height = 8;
  out->right = out->bottom = 7;
  out->frames = 1;
  return true;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using bench::SetEvent;

// An object whose instances get a body of that shape and material; the
// points are pixels around the instance.
int32_t PhysicsObject(int32_t shape, std::initializer_list<float> points, float density) {
  const int32_t index = Object_Add();
  CObject* o = Object_Get(index);
  o->spriteIndex = 0;
  o->usesPhysics = 1;
  o->shape = shape;
  o->density = density;
  o->friction = kFriction;
  o->restitution = kRestitution;
  o->linearDamping = o->angularDamping = 0.0f;
  o->awake = 1;
  o->pointCount = static_cast<int32_t>(points.size() / 2);
  o->points = static_cast<float*>(MemoryManager::Alloc(static_cast<int>(points.size() * 4), __FILE__, __LINE__, true));
  std::copy(points.begin(), points.end(), o->points);
  return index;
}

int32_t g_Box = 0, g_Ball = 0, g_Floor = 0, g_Wall = 0;

void InitWorld() {
  g_UseVM = 1;
  Variable_BuiltIn_Init();
  Run_ClearPendingLists();
  Variable_Init();
  VM_Init();
  Code_Constant_Init();
  Code_Function_Free();
  InitGameFunctions();
  InitPhysicsFunctions();
  Run_InitGlobals();
  Object_Init();
  g_InstanceSpriteInfo = BenchSprites;
  g_DrawEnabled = 0;

  const float h = kHalf / kScale;
  g_Box = PhysicsObject(1, {-h, -h, h, -h, h, h, -h, h}, kDensity);
  g_Ball = PhysicsObject(0, {0, 0, h, 0}, kDensity);
  g_Floor = PhysicsObject(1, {-255, -5, 255, -5, 255, 5, -255, 5}, 0.0f);
  g_Wall = PhysicsObject(1, {-5, -205, 5, -205, 5, 205, -5, 205}, 0.0f);
  for (int32_t mover : {g_Box, g_Ball})
    for (int32_t other : {g_Box, g_Ball, g_Floor, g_Wall}) SetEvent(mover, ev_collision, other, "hits += 1;");
  Object_BuildEventLists();
}

CRoom* MakeRoom() {
  CRoom* room = new CRoom();
  room->width = 600;
  room->height = 450;
  room->speed = kRoomSpeed;
  room->ownedPhysicsWorld.reset(new CPhysicsWorld(kScale, kRoomSpeed));
  room->physicsWorld = room->ownedPhysicsWorld.get();
  room->physicsWorld->SetGravity(0.0, 10.0);
  g_CurrentRoom = room;
  g_LastInstanceId = 100000;
  room->AddInstance(250, 405, g_Floor);
  room->AddInstance(-5, 200, g_Wall);
  room->AddInstance(505, 200, g_Wall);
  for (int32_t row = 0; row < kRows; ++row)
    for (int32_t column = 0; column < kColumns; ++column)
      room->AddInstance(BodyX(column, row) / kScale, BodyY(row) / kScale, (row + column) % 2 == 0 ? g_Box : g_Ball);
  return room;
}

struct Timing {
  double simulate = 1e30, writeBack = 1e30, events = 1e30;  // seconds per step, best run
  double records = 0;                                          // contact records per step
};

Timing TimeSteps(int32_t repeat, int32_t steps) {
  Timing best;
  for (int32_t r = 0; r < repeat; ++r) {
    CRoom* room = MakeRoom();
    CPhysicsWorld* world = room->physicsWorld;
    double simulate = 0, writeBack = 0, events = 0;
    int64_t records = 0;
    for (int32_t s = 0; s < steps; ++s) {
      const double t0 = Now();
      world->Simulate(kRoomSpeed);
      const double t1 = Now();
      world->WriteBack();
      const double t2 = Now();
      records += world->ContactCount();
      world->PerformCollisionEvents();
      Run_FlushPendingChanges();
      const double t3 = Now();
      simulate += t1 - t0;
      writeBack += t2 - t1;
      events += t3 - t2;
    }
    const double total = simulate + writeBack + events;
    if (total / steps < best.simulate + best.writeBack + best.events) {
      best.simulate = simulate / steps;
      best.writeBack = writeBack / steps;
      best.events = events / steps;
      best.records = static_cast<double>(records) / steps;
    }
    delete room;
    g_CurrentRoom = nullptr;
  }
  return best;
}

// The same scene in LÖVE's physics module, best of `repeat` runs: the time
// per world:update and per reading of every body's position and angle, in
// seconds; false when LÖVE cannot be run.
bool TimeLove(int32_t repeat, int32_t steps, double* update, double* read) {
  const std::string conf =
      "function love.conf(t) t.window = false; t.modules.graphics = false; t.modules.window = false;"
      " t.modules.audio = false; t.modules.sound = false end\n";
  char main[4096];
  std::snprintf(main, sizeof(main), R"(
local COLUMNS, ROWS, HALF, STEPS, REPEAT = %d, %d, %.9g, %d, %d
local function bodyx(c, r) return 1 + c * 0.75 + ((r * 7 + c * 3) %% 11) * 0.02 end
love.physics.setMeter(1)
local bestUpdate, bestRead = 1e30, 1e30
for run = 1, REPEAT do
  local world = love.physics.newWorld(0, 10, true)
  local function static(x, y, hw, hh)
    local b = love.physics.newBody(world, x, y, "static")
    local f = love.physics.newFixture(b, love.physics.newRectangleShape(hw * 2, hh * 2), 0)
    f:setFriction(%.9g); f:setRestitution(%.9g)
  end
  static(25, 40.5, 25.5, 0.5)
  static(-0.5, 20, 0.5, 20.5)
  static(50.5, 20, 0.5, 20.5)
  local bodies = {}
  for r = 0, ROWS - 1 do
    for c = 0, COLUMNS - 1 do
      local b = love.physics.newBody(world, bodyx(c, r), 2 + r * 0.75, "dynamic")
      local shape = ((r + c) %% 2 == 0) and love.physics.newRectangleShape(HALF * 2, HALF * 2)
                                         or love.physics.newCircleShape(HALF)
      local f = love.physics.newFixture(b, shape, %.9g)
      f:setFriction(%.9g); f:setRestitution(%.9g)
      bodies[#bodies + 1] = b
    end
  end
  local update, read, sum = 0, 0, 0
  local clock = love.timer.getTime
  for s = 1, STEPS do
    local t0 = clock()
    world:update(1 / %d, 10, 10)
    local t1 = clock()
    for i = 1, #bodies do
      local b = bodies[i]
      local x, y = b:getPosition()
      sum = sum + x + y + b:getAngle()
    end
    read = read + clock() - t1
    update = update + t1 - t0
  end
  if update + read < bestUpdate + bestRead then bestUpdate, bestRead = update, read end
  world:destroy()
end
io.write(string.format("%%.9f %%.9f\n", bestUpdate / STEPS, bestRead / STEPS))
love.event.quit()
)",
                kColumns, kRows, kHalf, steps, repeat, kFriction, kRestitution, kDensity, kFriction, kRestitution,
                kRoomSpeed);
  const std::string line = RunLove(conf, main);
  return std::sscanf(line.c_str(), "%lf %lf", update, read) == 2;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t repeat = 3, steps = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--steps" && i + 1 < argc) {
      steps = std::max(1, std::atoi(argv[++i]));
    }
  }
  std::string console;
  Console_SetCapture(&console);  // start-up words are not wanted here
  InitWorld();
  Console_SetCapture(nullptr);

  std::printf("%d boxes and balls falling into a container, %d steps at %d a second, best of %d\n",
              kColumns * kRows, steps, kRoomSpeed, repeat);
  const Timing t = TimeSteps(repeat, steps);
  const double total = t.simulate + t.writeBack + t.events;
  std::printf("%-40s %10s %8s\n", "", "ms/step", "share");
  std::printf("%-40s %10.3f %7.1f%%\n", "world step (with the contact records)", t.simulate * 1e3,
              100 * t.simulate / total);
  std::printf("%-40s %10.3f %7.1f%%\n", "write-back to instances", t.writeBack * 1e3, 100 * t.writeBack / total);
  std::printf("%-40s %10.3f %7.1f%%\n", "collision events", t.events * 1e3, 100 * t.events / total);
  std::printf("%-40s %10.3f\n", "whole physics step", total * 1e3);
  std::printf("contact records a step: %.0f (each one or two collision events)\n", t.records);
  double loveUpdate = 0, loveRead = 0;
  if (TimeLove(repeat, steps, &loveUpdate, &loveRead)) {
    const double love = loveUpdate + loveRead;
    std::printf("%-40s %10.3f   (update %.3f, reading the bodies %.3f)\n", "reference: LOVE world update", love * 1e3,
                loveUpdate * 1e3, loveRead * 1e3);
    std::printf("ratio of the world step with its write-back to LOVE's update: %.2f\n",
                (t.simulate + t.writeBack) / love);
  } else {
    std::printf("reference: LOVE is not installed (Debian package love); no reference figure\n");
  }
  return 0;
}
