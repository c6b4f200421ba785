// Motion commands: contact, outside, bounce, snap, wrap, towards a point,
// and the screenshot of the snapshot action.
#include "Run/Run_MotionCommands.h"

#include <cmath>

#include "Code/Code_Error.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Run/Run_CollisionCommands.h"
#include "Run/Run_InstanceWorld.h"

using namespace Num;

namespace {

// Angles arrive in degrees and are turned into radians with this single-precision value.
constexpr float kPi = 3.1415927f;

// A maxdist of 0 or less means up to 1000 one-pixel steps; otherwise the rounded distance is used,
// so 20 gives 20 steps.
int32_t StepCount(float maxdist) { return maxdist <= 0.0f ? 1000 : RoundToInt32(maxdist); }

// Whether the spot is free, with self put back afterwards.
bool FreeAt(CInstance* self, float x, float y, bool all) {
  // Command_FreeHere tests the instance where it currently stands, so it is moved to the probe
  // spot and then put back, leaving its position unchanged.
  const float oldx = self->i_x, oldy = self->i_y;
  self->SetPosition(x, y);
  const bool free = Command_FreeHere(self, all);
  self->SetPosition(oldx, oldy);
  return free;
}

}  // namespace

// Moves in unit steps along the direction, stopping before the first spot that is not free. Screen
// y grows downward, so direction 90 subtracts 1 from y on each step. If the starting spot is
// already blocked, the instance does not move.
void Command_MoveContact(CInstance* self, float direction, float maxdist, bool all) {
  if (self == nullptr) return;
  const int32_t n = StepCount(maxdist);
  const float a = direction * kPi / 180.0f;
  const float s = std::sin(a), c = std::cos(a);
  if (!Command_FreeHere(self, all)) return;
  for (int32_t i = 1; i <= n; ++i) {
    const float x = self->i_x + c, y = self->i_y - s;
    // Far from the origin a step can be too small to change the position:
    // every later step would then test the same spot again.
    if (x == self->i_x && y == self->i_y) return;
    if (!FreeAt(self, x, y, all)) return;
    self->SetPosition(x, y);
  }
}

// The opposite of MoveContact: it moves first and tests afterwards, stopping on the first free
// spot. If none is free within n steps, the instance stays at the last spot it tried.
void Command_MoveOutside(CInstance* self, float direction, float maxdist, bool all) {
  if (self == nullptr) return;
  const int32_t n = StepCount(maxdist);
  const float a = direction * kPi / 180.0f;
  const float s = std::sin(a), c = std::cos(a);
  if (Command_FreeHere(self, all)) return;
  for (int32_t i = 1; i <= n; ++i) {
    const float x = self->i_x + c, y = self->i_y - s;
    if (x == self->i_x && y == self->i_y) return;  // no step changes anything any more
    self->SetPosition(x, y);
    if (Command_FreeHere(self, all)) return;
  }
}

// A colliding instance is first put back at its previous position, and the bounce is then forced
// even when both first probes are free.
void Command_MoveBounce(CInstance* self, bool advanced, bool all) {
  if (self == nullptr) return;
  bool stuck = false;
  if (!Command_FreeHere(self, all)) {
    self->SetPosition(self->i_xprevious, self->i_yprevious);
    stuck = true;
  }
  const float x0 = self->i_x, y0 = self->i_y;
  if (advanced) {
    // The direction is rounded to a multiple of 10, so 47 becomes 50. Probes lie one speed's
    // distance from x0, y0, at 10-degree steps up to 35 each way.
    const float base = 10.0f * static_cast<float>(RoundToInt32(self->i_direction / 10.0f));
    const double speed = self->i_speed;
    auto freeTowards = [&](float d) {
      const double a = static_cast<double>(d) * static_cast<double>(kPi) / 180.0;
      return FreeAt(self, static_cast<float>(x0 + speed * std::cos(a)), static_cast<float>(y0 - speed * std::sin(a)),
                    all);
    };
    // Clockwise, then counter-clockwise, until a probe is free.
    auto search = [&](float step, bool* firstFree) {
      float d = base;
      for (int32_t k = 1; k <= 35; ++k) {
        d = base + step * static_cast<float>(k);
        const bool free = freeTowards(d);
        if (k == 1) *firstFree = free;
        if (free) return d;
      }
      return d;
    };
    bool firstClockwise = false, firstCounter = false;
    const float d1 = search(-10.0f, &firstClockwise);
    const float d2 = search(10.0f, &firstCounter);
    if (!stuck && firstClockwise && firstCounter) return;
    // If the first free probes are -10 clockwise and 30 counter-clockwise from a base of 0, the
    // new direction is -10 + 30 + 180 - 0 = 200. A side with no free probe returns base ± 350.
    self->SetDirection(d1 + d2 + 180.0f - base);
    return;
  }
  // Each axis is tested alone, then the full diagonal. With hspeed 3 and vspeed 2, where only the
  // horizontal probe is blocked, hspeed becomes -3 and vspeed stays 2. When only the diagonal is
  // blocked, both speeds flip.
  const bool hFree = FreeAt(self, x0 + self->i_hspeed, y0, all);
  const bool vFree = FreeAt(self, x0, y0 + self->i_vspeed, all);
  if (!hFree) {
    self->SetHSpeed(-self->i_hspeed);
    if (!vFree) self->SetVSpeed(-self->i_vspeed);
  } else if (!vFree) {
    self->SetVSpeed(-self->i_vspeed);
  } else if (!FreeAt(self, x0 + self->i_hspeed, y0 + self->i_vspeed, all)) {
    self->SetHSpeed(-self->i_hspeed);
    self->SetVSpeed(-self->i_vspeed);
  }
}

void Command_MoveSnap(CInstance* self, float hsnap, float vsnap) {
  if (self == nullptr) return;
  float x = self->i_x, y = self->i_y;
  // Rounds to the nearest multiple: x 37 with hsnap 16 gives 37 / 16 = 2.3125, which rounds to 2,
  // so x becomes 32. A snap of 0 or less leaves that axis unchanged.
  if (hsnap > 0.0f) x = hsnap * static_cast<float>(RoundToInt32(x / hsnap));
  if (vsnap > 0.0f) y = vsnap * static_cast<float>(RoundToInt32(y / vsnap));
  self->SetPosition(x, y);
}

void Command_MoveWrap(CInstance* self, bool horizontal, bool vertical) {
  if (self == nullptr || g_CurrentRoom == nullptr) return;
  float w = 0.0f, h = 0.0f;
  InstanceSpriteInfo info;
  // Without sprite information the width and height stay 0, so the instance wraps by exactly the
  // room size.
  if (g_InstanceSpriteInfo(self->i_spriteindex, &info)) {
    w = static_cast<float>(info.width) * self->i_imagescalex;
    h = static_cast<float>(info.height) * self->i_imagescaley;
  }
  const float W = static_cast<float>(g_CurrentRoom->width), H = static_cast<float>(g_CurrentRoom->height);
  float x = self->i_x, y = self->i_y;
  if (horizontal) {
    // An axis wraps only when the instance moves toward the edge it has passed. In a room 640 wide
    // with a sprite 32 wide, x -5 with a negative hspeed becomes -5 + 640 + 32 = 667.
    if (self->i_hspeed < 0.0f && x < 0.0f) x = x + W + w;
    if (self->i_hspeed > 0.0f && x >= W) x = x - W - w;
  }
  if (vertical) {
    if (self->i_vspeed < 0.0f && y < 0.0f) y = y + H + h;
    if (self->i_vspeed > 0.0f && y >= H) y = y - H - h;
  }
  self->SetPosition(x, y);
}

void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed) {
  if (self == nullptr) return;
  // Each speed setter recomputes direction and speed, and SetSpeed then rescales the vector along
  // that direction. From (0, 0) toward (30, 40) at speed 5, the result is about hspeed 3 and
  // vspeed 4. If the point is the instance's own position, the direction is 0 and the whole speed
  // goes into hspeed.
  self->SetHSpeed(x - self->i_x);
  self->SetVSpeed(y - self->i_y);
  self->SetSpeed(speed);
}

void Command_ScreenSave(const char* name) {
  // A null or empty name is reported as a run-time error and nothing is read from the screen.
  if (name == nullptr || name[0] == '\0') {
    Error_ReportRunTime("Trying to save screen to empty image file name.", false);
    return;
  }
  const int width = Window_GetWidth(), height = Window_GetHeight();
  // The whole window is read; if no pixels come back, the command returns without writing a file.
  // Otherwise the buffer is freed after the PNG is written.
  uint32_t* pixels = Graphics::ReadScreenPixels(width, height, 0, 0, width, height);
  if (pixels == nullptr) return;
  write_png_file(name, pixels, width, height);
  MemoryManager::Free(pixels);
}
