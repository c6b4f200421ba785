// Times one particle system of 100,000 live particles, updated and drawn
// once per step: an emitter streams 1,000 particles a step over a square,
// each lives 100 steps and moves with gravity, turns, shrinks, blends its
// colour and fades, drawn as small disks through the vertex batch.
//
//   bench_particles [--repeat N] [--steps N] [--turning]
// Prints the best time per step over N runs (5 by default) of a number of
// steps (60 by default): the update and the filling of the vertex batch
// (both in processor time of the thread; the batch timed with GL calls that
// do nothing), the whole frame on the real GL (wall time: the batch, the
// rasteriser's work and reading one pixel back to wait for it), and the draw
// calls per step.  The drawing needs an X display with
// GLX (DISPLAY set); without one only the update is timed.  When LÖVE is
// installed (`love`), the same system built with its particle system is
// timed as the reference, the same way (its update in processor time of the
// process, os.clock: on a busy machine wall time would count the other
// processes' turns on the CPU against one side only).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Base/Random.h"
#include "Graphics/Graphics_EmbeddedImages.h"
#include "Graphics/Graphics_Screen.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "LoveReference.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Items.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Console.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kPerStep = 1000, kLife = 100, kWarmUp = 110;
// --turning: the played benchmark's type instead (a disk whose direction
// turns half a degree a step, no spin), timed for our side only.
bool g_Turning = false;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of this thread: the update's own work, whatever else
// the machine is busy with.
double CpuNow() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The system at its steady state of kPerStep x kLife live particles.
int32_t MakeSystem() {
  Particle_Init();
  Random_SetSeed(12345);
  const int32_t t = ParticleType_Create();
  ParticleType_SetShape(t, PT_SHAPE_DISK);
  ParticleType_SetLife(t, kLife, kLife);
  if (g_Turning) {
    ParticleType_SetSize(t, 0.125f, 0.125f, -0.0005f, 0);
    ParticleType_SetSpeed(t, 1, 2, 0, 0);
    ParticleType_SetDirection(t, 60, 120, 0.5f, 0);
    ParticleType_SetGravity(t, 0.02f, 270);
    ParticleType_SetColor2(t, 0x40C0FF, 0xFF4020);
    ParticleType_SetAlpha2(t, 1, 0);
    const int32_t ps = ParticleSystem_Create();
    const int32_t e = ParticleEmitter_Create(ps);
    ParticleEmitter_SetRegion(ps, e, 200, 600, 150, 450, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    ParticleEmitter_SetStream(ps, e, t, kPerStep);
    for (int i = 0; i < kWarmUp; ++i) ParticleSystem_Update(ps);
    return ps;
  }
  ParticleType_SetSize(t, 0.15f, 0.25f, -0.001f, 0);
  ParticleType_SetSpeed(t, 1, 3, 0, 0);
  ParticleType_SetDirection(t, 0, 360, 0, 0);
  ParticleType_SetGravity(t, 0.05f, 270);
  ParticleType_SetOrientation(t, 0, 360, 2, 0, false);
  ParticleType_SetColor2(t, 0x40C0FF, 0xFF4020);
  ParticleType_SetAlpha2(t, 1, 0);
  const int32_t ps = ParticleSystem_Create();
  const int32_t e = ParticleEmitter_Create(ps);
  ParticleEmitter_SetRegion(ps, e, kWidth / 2 - 100, kWidth / 2 + 100, kHeight / 2 - 100, kHeight / 2 + 100,
                            PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
  ParticleEmitter_SetStream(ps, e, t, kPerStep);
  for (int i = 0; i < kWarmUp; ++i) ParticleSystem_Update(ps);
  return ps;
}

struct Times {
  double update = 1e9, draw = 1e9, fill = 1e9;
  int32_t drawCalls = 0;
  int32_t particles = 0;
};

// One whole frame of the system in the real window: started, cleared,
// drawn, waited for (one pixel read back) and finished; answers the draw
// calls of the particles.
int32_t DrawFrame(int32_t ps) {
  GR_D3D_Start_Frame();
  GR_D3D_Set_View_Port(0, 0, kWidth, kHeight);
  GR_D3D_Set_View(0, 0, kWidth, kHeight, 0);
  Graphics::Clear(0xFF000000, 1, 0, 7);
  g_GraphicsDrawCalls = 0;
  ParticleSystem_Draw(ps);
  Graphics::Flush();
  const int32_t calls = g_GraphicsDrawCalls;
  GR_Draw_Get_Pixel(0, 0);  // waits for the frame's drawing
  GR_D3D_Finish_Frame(false);
  return calls;
}

Times TimeOurs(int repeat, int steps, bool draw) {
  Times best;
  for (int r = 0; r < repeat; ++r) {
    const int32_t ps = MakeSystem();
    best.particles = ParticleSystem_ParticleCount(ps);
    double t0 = CpuNow();
    for (int i = 0; i < steps; ++i) ParticleSystem_Update(ps);
    best.update = std::min(best.update, (CpuNow() - t0) / steps);
    if (!draw) continue;
    // A first frame makes the shape textures and the rasteriser's shaders,
    // so that the frames timed draw what a game's frames draw.
    DrawFrame(ps);
    int32_t calls = 0;
    t0 = Now();
    for (int i = 0; i < steps; ++i) calls = DrawFrame(ps);
    best.draw = std::min(best.draw, (Now() - t0) / steps);
    best.drawCalls = calls;
    // The batch alone: the same drawing with GL calls that do nothing.
    // Every texture has its GL name by now (one made under the recorder
    // would name another texture once the real GL is back), and the states
    // the recorder took are sent again to the real GL afterwards.
    CGLRecorder none;
    IGLApi* real = GL_SetApi(&none);
    double fill = 0;
    for (int i = 0; i < steps; ++i) {
      none.Reset();
      const double f0 = CpuNow();
      ParticleSystem_Draw(ps);
      Graphics::Flush();
      fill += CpuNow() - f0;
    }
    GL_SetApi(real);
    Graphics::ForgetTextureBinding();
    g_RenderStates.ApplyAll();
    best.fill = std::min(best.fill, fill / steps);
  }
  return best;
}

// The same system in LÖVE: its particle system with the same rate, life,
// speeds (per second at 60 steps a second), gravity, spin, sizes and
// colours, drawn into a canvas of the same size that is read back each
// frame.  Negative times when LÖVE cannot be run.
Times TimeLove(int repeat, int steps) {
  Times t;
  t.update = t.draw = -1;
  char conf[512];
  std::snprintf(conf, sizeof(conf),
                "function love.conf(t) t.window.width = %d; t.window.height = %d; t.window.vsync = 0;"
                " t.modules.audio = false; t.modules.sound = false end\n",
                kWidth, kHeight);
  char main[4096];
  std::snprintf(main, sizeof(main), R"(
local W, H, PER, LIFE, WARM, STEPS, REPEAT = %d, %d, %d, %d, %d, %d, %d
function love.load()
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y) local dx, dy = x - 31.5, y - 31.5
    return 1, 1, 1, (dx * dx + dy * dy <= 900) and 1 or 0 end)
  local image = love.graphics.newImage(data)
  local canvas = love.graphics.newCanvas(W, H)
  local bestUpdate, bestDraw = 1e9, 1e9
  for r = 1, REPEAT do
    love.math.setRandomSeed(12345)
    local ps = love.graphics.newParticleSystem(image, PER * LIFE + PER)
    ps:setEmissionRate(PER * 60)
    ps:setParticleLifetime(LIFE / 60)
    ps:setEmissionArea("uniform", 100, 100)
    ps:setPosition(W / 2, H / 2)
    ps:setSpeed(60, 180)
    ps:setSpread(2 * math.pi)
    ps:setLinearAcceleration(0, 0.05 * 3600, 0, 0.05 * 3600)
    ps:setSpin(2 * 60 * math.pi / 180)
    ps:setRotation(0, 2 * math.pi)
    ps:setSizes(0.2, 0.1)
    ps:setColors(1, 0.75, 0.25, 1, 0.125, 0.25, 1, 0)
    for i = 1, WARM do ps:update(1 / 60) end
    local c0 = os.clock()
    for i = 1, STEPS do ps:update(1 / 60) end
    bestUpdate = math.min(bestUpdate, (os.clock() - c0) / STEPS)
    local function frame()
      love.graphics.setCanvas(canvas)
      love.graphics.clear(0, 0, 0, 1)
      love.graphics.draw(ps)
      love.graphics.setCanvas()
      canvas:newImageData(1, 1, 0, 0, 1, 1)
    end
    frame()
    local t0 = love.timer.getTime()
    for i = 1, STEPS do frame() end
    bestDraw = math.min(bestDraw, (love.timer.getTime() - t0) / STEPS)
  end
  io.write(string.format("%%.9f %%.9f\n", bestUpdate, bestDraw))
  love.event.quit()
end
)",
                kWidth, kHeight, kPerStep, kLife, kWarmUp, steps, repeat);
  if (std::sscanf(RunLove(conf, main).c_str(), "%lf %lf", &t.update, &t.draw) != 2) t.update = t.draw = -1;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 5, steps = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    if (a == "--steps" && i + 1 < argc) steps = std::max(1, std::atoi(argv[++i]));
    if (a == "--turning") g_Turning = true;
  }
  std::string log;
  Console_SetCapture(&log);
  bool draw = false;
  if (getenv("DISPLAY") != nullptr) {
    Window_Create(kWidth, kHeight);
    draw = g_XDisplay != nullptr && Window_WaitMapped(5000) && GR_D3D_Init(nullptr, kWidth, kHeight, 0);
  }
  if (draw) {
    EmbeddedImage_SetTable(EmbeddedImage_BuiltInTable());
    Particle_InitShapeTextures();
  }
  const Times ours = TimeOurs(repeat, steps, draw);
  Console_SetCapture(nullptr);
  std::printf("%d live particles, best of %d runs of %d steps\n", ours.particles, repeat, steps);
  std::printf("%-26s %12s %12s %12s %12s\n", "", "update ms", "batch ms", "frame ms", "draw calls");
  if (draw)
    std::printf("%-26s %12.3f %12.3f %12.3f %12d\n", "brickloom", ours.update * 1e3, ours.fill * 1e3,
                ours.draw * 1e3, ours.drawCalls);
  else
    std::printf("%-26s %12.3f %12s %12s %12s   (no X display: drawing not timed)\n", "brickloom",
                ours.update * 1e3, "-", "-", "-");
  const Times love = draw && !g_Turning ? TimeLove(repeat, steps) : Times{-1, -1, 0, 0};
  if (love.update > 0) {
    std::printf("%-26s %12.3f %12s %12.3f %12s\n", "reference: LOVE", love.update * 1e3, "-", love.draw * 1e3, "-");
    std::printf("%-26s %12.2f %12s %12.2f\n", "ratio", ours.update / love.update, "", ours.draw / love.draw);
  } else {
    std::printf("reference: %s\n", g_Turning ? "none for --turning (bench_played_particles has it)"
                                              : "LOVE is not installed or has no display; no reference figure");
  }
  return 0;
}
