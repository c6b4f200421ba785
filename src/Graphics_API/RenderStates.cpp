// The render-state cache (wanted and applied values with dirty bits, sent to
// GL only at a batch flush) and the GL-level mapping of the engine's state
// numbers to GL calls.
#include <cstring>

#include "Graphics_API/CommonOpenGL.h"

namespace {

// Starting value of each render state, indexed by state number; the cache's applied and wanted
// arrays both begin as this table. Entries 17 and 18 reach GL through AsFloat, so they hold float
// bit patterns, not integers.
const int32_t kRenderStart[CRenderStateCache::kStates] = {0, 0, 3, 1, 1, 0, 5, 6, 0, 0, 1, 5, 1,
                                                          0, 0, 0, 1, 0, 0x3F800000, 0, 0, 0, 0, 3, 15};

// What the GL layer remembers of what it last sent.
struct GLLayerState {
  // Both blend factors are kept because GL takes them in one call: changing state 6 or 7 alone
  // resends the pair. These defaults equal BlendFactor of the table's entries 6 and 7, which are 5
  // and 6.
  GLenum srcBlend = GL_SRC_ALPHA;
  GLenum dstBlend = GL_ONE_MINUS_SRC_ALPHA;
  // State 11 sets the comparison with this last reference; 1 matches the table's entry 10.
  int32_t alphaRef = 1;
  // Every value passed to SetRenderState, including states with no GL effect; LastRenderState
  // reads it.
  int32_t last[CRenderStateCache::kStates] = {};
  int32_t magFilter = 0, minFilter = 0, wrapU = 1, wrapV = 1;
};
GLLayerState s_GL;

// Engine blend numbers 1 to 11 map to GL factors; any other number falls back to GL_ZERO, as 1
// does.
GLenum BlendFactor(int32_t v) {
  switch (v) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ZERO;
  }
}

GLenum AlphaFunction(int32_t v) {
  switch (v) {
    case 1: return GL_NEVER;
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 4: return GL_LEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

float AsFloat(int32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

void Toggle(GLenum cap, bool on) {
  if (on)
    g_GL->Enable(cap);
  else
    g_GL->Disable(cap);
}

}  // namespace

CRenderStateCache g_RenderStates;

CRenderStateCache::CRenderStateCache() {
  // Applied and wanted start equal, so nothing is dirty and nothing is sent until a state changes
  // or ApplyAll forces it.
  renderDirty = 0;
  memcpy(applied, kRenderStart, sizeof applied);
  memcpy(wanted, kRenderStart, sizeof wanted);
  samplerDirty[0] = samplerDirty[1] = 0;
  memset(samplerApplied, 0, sizeof samplerApplied);
  memset(samplerWanted, 0, sizeof samplerWanted);
}

void CRenderStateCache::SetRenderState(int state, int32_t value) {
  // Out-of-range states and repeats of the wanted value do nothing. A value equal to the applied
  // one clears the dirty bit: with state 12 applied as 1, setting 0 then 1 again leaves Apply
  // nothing to send.
  if (state < 0 || state >= kStates || wanted[state] == value) return;
  wanted[state] = value;
  if (value != applied[state])
    renderDirty |= 1u << state;
  else
    renderDirty &= ~(1u << state);
}

void CRenderStateCache::SetSamplerState(int sampler, int state, int32_t value) {
  // Eight samplers of four states share one 32-bit dirty word as slot = sampler * 4 + state;
  // sampler 2, state 1 is slot 9.
  if (sampler < 0 || sampler > 7 || state < 0 || state > 3) return;
  int slot = sampler * 4 + state;
  if (samplerWanted[slot] == value) return;
  samplerWanted[slot] = value;
  if (value != samplerApplied[slot])
    samplerDirty[0] |= 1u << slot;
  else
    samplerDirty[0] &= ~(1u << slot);
}

// Dirty states go out in ascending order, so when 10 and 11 both changed, 11's comparison lands
// after 10 has reset it to greater; afterwards applied mirrors wanted.
void CRenderStateCache::Apply() {
  if (renderDirty) {
    for (int s = 0; s < kStates; ++s) {
      if (renderDirty & (1u << s)) {
        Graphics::SetRenderState(s, wanted[s]);
        applied[s] = wanted[s];
      }
    }
    renderDirty = 0;
  }
  if (samplerDirty[0]) {
    for (int slot = 0; slot < kSamplerSlots; ++slot) {
      if (samplerDirty[0] & (1u << slot)) {
        // The slot number goes in as the state, so only sampler 0 reaches GL.
        Graphics::SetSamplerState(slot / 4, slot, samplerWanted[slot]);
        samplerApplied[slot] = samplerWanted[slot];
      }
    }
    samplerDirty[0] = 0;
  }
}

void CRenderStateCache::ApplyAll() {
  // Replaces the dirty word with a fixed set of states, sent whatever their applied values;
  // sampler slots 0 to 9 are forced as well.
  renderDirty = 0x1B7BDFE;
  samplerDirty[0] |= 0x3FF;
  Apply();
}

namespace Graphics {

// Restores the GL layer's remembered values to their defaults; neither GL nor the cache is
// touched.
void ResetGLLayerState() { s_GL = GLLayerState(); }

int32_t LastRenderState(int state) {
  if (state < 0 || state >= CRenderStateCache::kStates) return 0;
  return s_GL.last[state];
}

void SetRenderState(int state, int32_t value) {
  if (state >= 0 && state < CRenderStateCache::kStates) s_GL.last[state] = value;
  switch (state) {
    case 1: Toggle(GL_DEPTH_TEST, value != 0); break;
    case 3: g_GL->ShadeModel(value == 1 ? GL_FLAT : GL_SMOOTH); break;
    case 4: g_GL->DepthMask(value != 0 ? GL_TRUE : GL_FALSE); break;
    case 5: Toggle(GL_ALPHA_TEST, value != 0); break;
    case 6:
      s_GL.srcBlend = BlendFactor(value);
      g_GL->BlendFunc(s_GL.srcBlend, s_GL.dstBlend);
      break;
    case 7:
      s_GL.dstBlend = BlendFactor(value);
      g_GL->BlendFunc(s_GL.srcBlend, s_GL.dstBlend);
      break;
    case 8:
      if (value == 1 || value == 2) {
        g_GL->Enable(GL_CULL_FACE);
        g_GL->FrontFace(value == 1 ? GL_CCW : GL_CW);
      } else {
        g_GL->Disable(GL_CULL_FACE);
      }
      break;
    // Setting the reference also resets the comparison to GL_GREATER; a later state 11 reuses the
    // stored reference. Value 128 gives a reference of about 0.502.
    case 10:
      s_GL.alphaRef = value;
      g_GL->AlphaFunc(GL_GREATER, float(value) / 255.0f);
      break;
    case 11: g_GL->AlphaFunc(AlphaFunction(value), float(s_GL.alphaRef) / 255.0f); break;
    case 12: Toggle(GL_BLEND, value != 0); break;
    case 13:
      g_GL->Hint(GL_FOG_HINT, GL_DONT_CARE);
      g_GL->Fogf(GL_FOG_DENSITY, 1.0f);
      Toggle(GL_FOG, value != 0);
      break;
    case 15: {
      // Low byte red, then green, then blue; the top byte is ignored and alpha is always 1, so
      // 0x0000FF gives pure red.
      uint32_t c = uint32_t(value);
      float col[4] = {float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f,
                      1.0f};
      g_GL->Fogfv(GL_FOG_COLOR, col);
      break;
    }
    case 16: g_GL->Fogi(GL_FOG_MODE, value == 1 ? GL_EXP : value == 2 ? GL_EXP2 : GL_LINEAR); break;
    case 17: g_GL->Fogf(GL_FOG_START, AsFloat(value)); break;
    case 18: g_GL->Fogf(GL_FOG_END, AsFloat(value)); break;
    case 21: Toggle(GL_LIGHTING, value != 0); break;
    case 24: g_GL->ColorMask(value & 1, value & 2, value & 4, value & 8); break;
    default: break;  // states without a GL effect
  }
}

// The sampler number is not used: the values belong to whichever texture is bound and are resent
// now only if it is the current one.
void SetSamplerState(int sampler, int state, int32_t value) {
  switch (state) {
    case 0: s_GL.magFilter = value; break;
    case 1: s_GL.minFilter = value; break;
    case 2: s_GL.wrapU = value; break;
    case 3: s_GL.wrapV = value; break;
    default: return;
  }
  ApplySamplerStates();
}

// Sets the texture parameters of the texture now bound from the GL layer's
// sampler values (nonzero filter = nearest; wrap 1 = clamp to edge).
void SendSamplerParameters() {
  g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s_GL.magFilter ? GL_NEAREST : GL_LINEAR);
  g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s_GL.minFilter ? GL_NEAREST : GL_LINEAR);
  g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s_GL.wrapU == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s_GL.wrapV == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
}

// With texturing off or another texture bound nothing is sent; SetTexture sends these values when
// it next binds a texture.
void ApplySamplerStates() {
  GLTexture* cur = CurrentTexture();
  if (cur && cur == BoundTexture()) SendSamplerParameters();
}

void SetTextureBlend(bool modulate) {
  g_GL->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, modulate ? GL_MODULATE : GL_REPLACE);
}

}  // namespace Graphics
