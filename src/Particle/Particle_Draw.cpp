// Drawing particle systems into the vertex batch (shapes here, sprite frames
// through the sprite drawing), the depth queries of the room drawing, and
// the shape textures.
#include "Particle/Particle_Draw.h"

#include <algorithm>
#include <cmath>

#include "Graphics/Graphics_EmbeddedImages.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Numbers.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

GLTexture* s_ShapeTextures[PT_SHAPE_COUNT] = {};

// The wiggle of a drawn value: -1 .. 1 over a period of 16 steps.
double Wiggle(int32_t age, int64_t phase) {
  // The phase shifts the 16-step cycle, so particles with different seeds wiggle out of step.
  return Particle_Triangle(static_cast<double>((static_cast<int64_t>(age) + phase) % 16) * 0.25) - 1;
}

// Six vertices of a triangle list: the shape image as a square of half size
// (hw, hh) around (cx, cy), turned by o degrees.
void DrawShape(GLTexture* texture, float cx, float cy, float hw, float hh, double o, uint32_t colour) {
  auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(PR_TRIANGLELIST, texture, sizeof(Vertex2D), 6));
  float xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};  // top-left, top-right, bottom-right, bottom-left
  // Angles under 0.01 skip the sine and cosine and only translate the corners.
  if (std::fabs(o) >= 0.01) {
    double s, c;
    Particle_SinCos(o, &s, &c);
    for (int k = 0; k < 4; ++k) {
      const double lx = xs[k], ly = ys[k];
      // Each corner (lx, ly) is turned about the centre, with y subtracted for the sine term, so a
      // positive angle turns the shape counter-clockwise on a y-down screen.
      xs[k] = static_cast<float>(cx + lx * c + ly * s);
      ys[k] = static_cast<float>(cy - lx * s + ly * c);
    }
  } else {
    for (int k = 0; k < 4; ++k) {
      xs[k] += cx;
      ys[k] += cy;
    }
  }
  // Two triangles, 0-1-2 and 2-3-0, share the diagonal from top-left to bottom-right, with each
  // corner's texture coordinates taken from kU and kV.
  static const int kCorner[6] = {0, 1, 2, 2, 3, 0};
  static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
  const float z = g_DrawDepth;
  for (int k = 0; k < 6; ++k) {
    const int c = kCorner[k];
    v[k] = Vertex2D{kU[c], kV[c], colour, xs[c], ys[c], z};
  }
}

}  // namespace

GLTexture* Particle_ShapeTexture(int32_t shape) {
  return shape >= 0 && shape < PT_SHAPE_COUNT ? s_ShapeTextures[shape] : nullptr;
}

void Particle_InitShapeTextures() {
  Particle_FreeShapeTextures();
  for (int32_t shape = 0; shape < PT_SHAPE_COUNT; ++shape) s_ShapeTextures[shape] = EmbeddedImage_CreateTexture(shape + 1);
}

void Particle_FreeShapeTextures() {
  for (GLTexture*& t : s_ShapeTextures) {
    if (t != nullptr) Graphics::FreeTexture(t);
    t = nullptr;
  }
}

void ParticleSystem_DrawParticles(int32_t index, int32_t first, int32_t end, int32_t step) {
  const ParticleSystem* s = ParticleSystem_Get(index);
  if (s == nullptr) return;
  const float ox = s->x, oy = s->y;
  bool additiveOn = false;
  const int32_t count = static_cast<int32_t>(s->particles.size());
  // Walks first, first+step, … until end, and stops early on leaving the particle range.
  for (int32_t i = first; i != end && i >= 0 && i < count; i += step) {
    const Particle& p = s->particles[static_cast<size_t>(i)];
    const ParticleType& t = ParticleType_Record(p.type);
    // The walk stops at the first particle whose life is 0 or less, so none after it is drawn.
    if (p.life <= 0) break;
    const CSprite* sprite = Sprite_Exists(t.sprite) ? Sprite_Get(t.sprite) : nullptr;
    int32_t frame = p.frame;
    if (sprite != nullptr) {
      if (sprite->frameCount <= 0) break;
      if (t.animate) {
        // With stretch, the frame advances over the whole life: 4 frames, age 30 and life 60 give
        // frame + 2. Without it, the frame advances one per step of age.
        frame = t.stretch ? Num::Add32(frame, static_cast<int32_t>(int64_t(sprite->frameCount) * p.age / p.life))
                          : Num::Add32(frame, p.age);
      }
    } else if (t.shape < 0 || t.shape >= PT_SHAPE_COUNT) {
      break;
    }
    double o = p.orientation + (t.orientRelative ? p.direction : 0.0f);
    // The orientation wiggle uses twice the seed as its phase, so it runs out of step with the
    // size wiggle.
    if (t.orientWiggle != 0) o += Wiggle(p.age, 2 * static_cast<int64_t>(p.seed)) * t.orientWiggle;
    float size = p.size;
    if (t.sizeWiggle != 0) size = static_cast<float>(size + Wiggle(p.age, p.seed) * t.sizeWiggle);
    // The blend mode is only switched when additiveness differs from the previous particle's, and
    // it is reset to normal after the walk.
    if (t.additive && !additiveOn) {
      GR_D3D_Set_Blend_Mode(1);
      additiveOn = true;
    } else if (!t.additive && additiveOn) {
      GR_D3D_Set_Blend_Mode(0);
      additiveOn = false;
    }
    if (sprite != nullptr) {
      sprite->DrawExt(frame, ox + p.x, oy + p.y, t.xScale * size, t.yScale * size, static_cast<float>(o), p.colour,
                      p.alpha);
      continue;
    }
    // Alpha 0.5 truncates to 127 and fills the top byte of the colour; out-of-range alphas are
    // clamped to 0..255.
    const int32_t a = std::clamp(Num::TruncToInt32(p.alpha * 255.0f), 0, 255);
    // The centre is truncated toward zero, and each half side is 32 times scale times size, so at
    // scale and size 1 the shape is 64 units wide.
    DrawShape(s_ShapeTextures[t.shape], std::trunc(ox + p.x), std::trunc(oy + p.y), 32 * t.xScale * size,
              32 * t.yScale * size, o, (p.colour & 0xFFFFFFu) | (static_cast<uint32_t>(a) << 24));
  }
  GR_D3D_Set_Blend_Mode(0);
}

void ParticleSystem_Draw(int32_t index) {
  const ParticleSystem* s = ParticleSystem_Get(index);
  if (s == nullptr) return;
  const bool interpolation = GR_Texture_Get_Interpolation();
  const int32_t count = static_cast<int32_t>(s->particles.size());
  // With drawOrder set the particles are drawn from first to last; otherwise from the last down,
  // e.g. 2, 1, 0 for three particles, with -1 as the end.
  if (s->drawOrder)
    ParticleSystem_DrawParticles(index, 0, count, 1);
  else
    ParticleSystem_DrawParticles(index, count - 1, -1, -1);
  // The texture interpolation setting is restored to what it was before the particles were drawn.
  GR_Texture_Set_Interpolation(interpolation);
}

namespace {

// The highest depth above -1e9 among the systems in use that are drawn
// automatically, only those strictly below the given depth when below is
// set; -1e9 when there is none.
double HighestDepth(bool below, double depth) {
  double best = kParticleNoDepth;
  for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
    const ParticleSystem* s = ParticleSystem_Get(i);
    // Only systems drawn automatically take part; with below set, a system counts only if its
    // depth is strictly under the given depth.
    if (s != nullptr && s->automaticDraw && (!below || s->depth < depth) && s->depth > best) best = s->depth;
  }
  return best;
}

}  // namespace

double ParticleSystem_HighestDepth() { return HighestDepth(false, 0); }

double ParticleSystem_HighestDepthBelow(double depth) { return HighestDepth(true, depth); }

void ParticleSystem_DrawAtDepth(double depth) {
  for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
    const ParticleSystem* s = ParticleSystem_Get(i);
    // Depths within 0.01 of the asked depth count as equal, so each matching system is drawn in
    // index order.
    if (s != nullptr && s->automaticDraw && std::fabs(s->depth - depth) < 0.01) ParticleSystem_Draw(i);
  }
}
