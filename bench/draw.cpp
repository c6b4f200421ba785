// Times whole frames of sprite drawing in a real window (run it under an X
// server; Xvfb with Mesa is what the figures are taken on):
//  - sprites: 20,000 sprites of one texture page (16 frames of 32 x 32 on a
//    256 x 256 page, as a game's sprite draws from its page entries) drawn
//    with CSprite::Draw at moving places;
//  - instances: a room of 20,000 moving instances that draw themselves (no
//    draw event: each draws its own sprite) through DrawRoom.
// Each frame is started, drawn, finished (the screen target shown in the
// window) and swapped, as the main loop does.
//
//   bench_draw [--frames N] [--repeat N] [--sprites N]
// Prints the best milliseconds per frame over N runs (3 by default) of a
// number of frames (60 by default) and the draw calls of a frame.  When
// LÖVE is installed (`love`), the same scene is drawn by it in a window of
// the same size (the sprites from one image through quads, which it batches
// by itself) and timed the same way, as the reference.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "LoveReference.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Run/Run_Global.h"
#include "Run/Run_RoomDraw.h"
#include "Runner/Runner_Services.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kFrames = 16, kSide = 32;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One moving thing: a place, a velocity and a frame.
struct Mover {
  float x, y, dx, dy;
  int32_t frame;
};

std::vector<Mover> Movers(int count) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> x(0, kWidth - kSide), y(0, kHeight - kSide), v(-2, 2);
  std::vector<Mover> out;
  for (int i = 0; i < count; i++) out.push_back({x(rng), y(rng), v(rng), v(rng), i % kFrames});
  return out;
}

void Move(Mover& m) {
  m.x += m.dx;
  m.y += m.dy;
  if (m.x < 0 || m.x > kWidth - kSide) m.dx = -m.dx;
  if (m.y < 0 || m.y > kHeight - kSide) m.dy = -m.dy;
}

// The page: 16 frames of distinct colours with a transparent corner each.
std::vector<uint32_t> PagePixels() {
  std::vector<uint32_t> px(256 * 256, 0);
  for (int f = 0; f < kFrames; f++)
    for (int y = 0; y < kSide; y++)
      for (int x = 0; x < kSide; x++)
        if (x + y > 4) px[size_t((f / 8) * kSide + y) * 256 + size_t((f % 8) * kSide + x)] = 0xFF000000u | uint32_t(f * 0x0F0F11);
  return px;
}

// A sprite that borrows its frames' entries on one page, as one read from
// the game data does.
int32_t MakeSprite() {
  const std::vector<uint32_t> px = PagePixels();
  const int page = GR_Texture_Create_From_Pixels(256, 256, px.data(), int(px.size() * 4));
  const int32_t index = Sprite_AddEmpty();
  CSprite* s = Sprite_Get(index);
  s->frameCount = kFrames;
  s->width = s->height = kSide;
  s->radius = Sprite_Radius(kSide, kSide, 0, 0);
  for (int f = 0; f < kFrames; f++) {
    TPageEntry* e = TPage_Create();
    *e = TPageEntry{int16_t((f % 8) * kSide), int16_t((f / 8) * kSide), kSide, kSide, 0, 0, kSide, kSide, kSide,
                    kSide, int16_t(page)};
    s->pageEntries.push_back(e);
  }
  return index;
}

void Present() {
  GR_D3D_Finish_Frame(true);
  g_GL->SwapBuffers(g_XDisplay, g_XWindow);
}

struct Timing {
  double frame = 1e30;  // seconds per frame, best run
  int32_t drawCalls = 0;  // of the drawing, the presentation not counted
};

template <typename Draw>
Timing TimeFrames(int repeat, int frames, Draw draw) {
  Timing best;
  for (int r = 0; r < repeat; r++) {
    Present();  // nothing pending from before
    const double t0 = Now();
    for (int f = 0; f < frames; f++) {
      GR_D3D_Start_Frame();
      draw();
      Graphics::Flush();
      best.drawCalls = g_GraphicsDrawCalls;
      Present();
    }
    best.frame = std::min(best.frame, (Now() - t0) / frames);
  }
  return best;
}

// The same scene drawn by LÖVE; negative when it cannot be run.
struct Reference {
  double frame = -1;
  int drawCalls = 0;
};
Reference TimeLove(int sprites, int frames, int repeat) {
  char conf[512];
  std::snprintf(conf, sizeof(conf),
                "function love.conf(t) t.window.width = %d; t.window.height = %d; t.window.vsync = 0;"
                " t.modules.audio = false; t.modules.sound = false; t.modules.joystick = false end\n",
                kWidth, kHeight);
  char main[4096];
  std::snprintf(main, sizeof(main), R"(
local W, H, N, FRAMES, REPEAT, SIDE = %d, %d, %d, %d, %d, %d
function love.run()
  local data = love.image.newImageData(256, 256)
  for f = 0, 15 do
    for y = 0, SIDE - 1 do for x = 0, SIDE - 1 do
      if x + y > 4 then data:setPixel((f %% 8) * SIDE + x, math.floor(f / 8) * SIDE + y, (f * 15) / 255, (f * 15) / 255, (f * 17) / 255, 1) end
    end end
  end
  local image = love.graphics.newImage(data)
  local quads = {}
  for f = 0, 15 do quads[f] = love.graphics.newQuad((f %% 8) * SIDE, math.floor(f / 8) * SIDE, SIDE, SIDE, 256, 256) end
  local rng = love.math.newRandomGenerator(12345)
  local best, calls = 1e30, 0
  for r = 1, REPEAT do
    local xs, ys, dxs, dys = {}, {}, {}, {}
    for i = 1, N do
      xs[i], ys[i] = rng:random() * (W - SIDE), rng:random() * (H - SIDE)
      dxs[i], dys[i] = rng:random() * 4 - 2, rng:random() * 4 - 2
    end
    love.graphics.present()
    local t0 = love.timer.getTime()
    for frame = 1, FRAMES do
      love.event.pump()
      love.graphics.origin()
      love.graphics.clear(0, 0, 0, 1)
      for i = 1, N do
        local x, y = xs[i] + dxs[i], ys[i] + dys[i]
        if x < 0 or x > W - SIDE then dxs[i] = -dxs[i] end
        if y < 0 or y > H - SIDE then dys[i] = -dys[i] end
        xs[i], ys[i] = x, y
        love.graphics.draw(image, quads[(i - 1) %% 16], x, y)
      end
      calls = love.graphics.getStats().drawcalls
      love.graphics.present()
    end
    best = math.min(best, (love.timer.getTime() - t0) / FRAMES)
  end
  io.write(string.format("%%.9f %%d\n", best, calls))
  return function() return 0 end
end
)",
                kWidth, kHeight, sprites, frames, repeat, kSide);
  Reference result;
  std::sscanf(RunLove(conf, main).c_str(), "%lf %d", &result.frame, &result.drawCalls);
  if (!(result.frame > 0)) result.frame = -1;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60, repeat = 3, count = 20000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--sprites" && i + 1 < argc) {
      count = std::max(1, std::atoi(argv[++i]));
    }
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::printf("bench_draw needs an X server (DISPLAY is not set)\n");
    return 0;
  }
  std::string console;
  Console_SetCapture(&console);
  g_GameOptionFlags = 0x40;
  Window_Create(kWidth, kHeight);
  const bool ready = Window_WaitMapped(5000) && GR_D3D_Init(nullptr, kWidth, kHeight, 0);
  Console_SetCapture(nullptr);
  if (!ready) {
    std::printf("bench_draw: no window with GL\n");
    return 1;
  }
  Console_SetCapture(&console);
  const int32_t sprite = MakeSprite();
  const CSprite* s = Sprite_Get(sprite);

  std::printf("%d sprites of one texture page, %d x %d window, %d frames, best of %d\n", count, kWidth, kHeight, frames,
              repeat);
  std::printf("%-34s %14s %16s\n", "", "ms per frame", "draw calls");
  std::vector<Mover> movers = Movers(count);
  g_DrawRegion = {0, 0, kWidth, kHeight};
  const Timing sprites = TimeFrames(repeat, frames, [&] {
    for (Mover& m : movers) {
      Move(m);
      s->Draw(m.frame, m.x, m.y);
    }
  });
  std::printf("%-34s %14.3f %16d\n", "sprites, CSprite::Draw", sprites.frame * 1e3, sprites.drawCalls);

  // A room of instances that draw their own sprite.
  Object_Init();
  const int32_t object = Object_Add();
  Object_Get(object)->spriteIndex = sprite;
  CRoom* room = new CRoom();
  room->width = kWidth;
  room->height = kHeight;
  g_CurrentRoom = room;
  movers = Movers(count);
  std::vector<CInstance*> instances;
  for (const Mover& m : movers) {
    CInstance* i = room->AddInstance(m.x, m.y, object);
    i->i_visible = 1;
    i->i_imageindex = float(m.frame);
    instances.push_back(i);
  }
  const Timing room_ = TimeFrames(repeat, frames, [&] {
    for (size_t k = 0; k < movers.size(); k++) {
      Move(movers[k]);
      instances[k]->i_x = movers[k].x;
      instances[k]->i_y = movers[k].y;
    }
    DrawRoom();
  });
  std::printf("%-34s %14.3f %16d\n", "instances drawing themselves", room_.frame * 1e3, room_.drawCalls);
  Console_SetCapture(nullptr);

  const Reference love = TimeLove(count, frames, repeat);
  if (love.frame > 0) {
    std::printf("%-34s %14.3f %16d   ratios %.2f, %.2f\n", "reference: LOVE, quads of one image", love.frame * 1e3,
                love.drawCalls, sprites.frame / love.frame, room_.frame / love.frame);
  } else {
    std::printf("reference: LOVE is not installed (Debian package love); no reference figure\n");
  }
  delete room;
  g_CurrentRoom = nullptr;
  return 0;
}
