// The real GL/GLX implementation of the graphics seam, and the recording fake.
#include "Graphics_API/GL_Api.h"

#include <GL/glx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Entry points outside GL 1.1, looked up at run time through glXGetProcAddressARB; the framebuffer
// and renderbuffer ones are the EXT forms, and the buffer-object sizes and offsets are passed as
// long.
typedef void (*PFN_GenFramebuffers)(GLsizei, GLuint*);
typedef void (*PFN_DeleteFramebuffers)(GLsizei, const GLuint*);
typedef void (*PFN_BindFramebuffer)(GLenum, GLuint);
typedef void (*PFN_FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
typedef GLenum (*PFN_CheckFramebufferStatus)(GLenum);
typedef void (*PFN_GenRenderbuffers)(GLsizei, GLuint*);
typedef void (*PFN_DeleteRenderbuffers)(GLsizei, const GLuint*);
typedef void (*PFN_BindRenderbuffer)(GLenum, GLuint);
typedef void (*PFN_RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
typedef void (*PFN_FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
typedef void (*PFN_BlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
typedef void (*PFN_GenBuffers)(GLsizei, GLuint*);
typedef void (*PFN_DeleteBuffers)(GLsizei, const GLuint*);
typedef void (*PFN_BindBuffer)(GLenum, GLuint);
typedef void (*PFN_BufferData)(GLenum, long, const void*, GLenum);
typedef void (*PFN_BufferSubData)(GLenum, long, long, const void*);
typedef void (*PFN_SwapIntervalEXT)(Display*, GLXDrawable, int);
typedef int (*PFN_SwapIntervalSGI)(int);
typedef int (*PFN_SwapIntervalMESA)(unsigned);

void* Proc(const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Entry points beyond GL 1.1 are looked up once, on first use.
template <typename F>
F Lookup(F& cache, const char* name) {
  // Only a null cache is looked up, so a name that could not be found is asked for again on every
  // call; once an address is found, later calls reuse it.
  if (!cache) cache = reinterpret_cast<F>(Proc(name));
  return cache;
}

// Forwards each seam call to GL or GLX. Calls that need an entry point outside GL 1.1 do nothing
// when it cannot be found, and the ones that make names then return 0.
class CRealGL : public IGLApi {
 public:
  void Enable(GLenum cap) override { glEnable(cap); }
  void Disable(GLenum cap) override { glDisable(cap); }
  void EnableClientState(GLenum a) override { glEnableClientState(a); }
  void DisableClientState(GLenum a) override { glDisableClientState(a); }
  void BlendFunc(GLenum s, GLenum d) override { glBlendFunc(s, d); }
  void DepthMask(GLboolean f) override { glDepthMask(f); }
  void DepthFunc(GLenum f) override { glDepthFunc(f); }
  void DepthRange(double n, double f) override { glDepthRange(n, f); }
  void AlphaFunc(GLenum f, float r) override { glAlphaFunc(f, r); }
  void FrontFace(GLenum m) override { glFrontFace(m); }
  void ColorMask(bool r, bool g, bool b, bool a) override { glColorMask(r, g, b, a); }
  void Fogi(GLenum p, GLint v) override { glFogi(p, v); }
  void Fogf(GLenum p, float v) override { glFogf(p, v); }
  void Fogfv(GLenum p, const float* v) override { glFogfv(p, v); }
  void Hint(GLenum t, GLenum m) override { glHint(t, m); }
  void ShadeModel(GLenum m) override { glShadeModel(m); }
  void TexEnvi(GLenum t, GLenum p, GLint v) override { glTexEnvi(t, p, v); }
  void ColorMaterial(GLenum f, GLenum m) override { glColorMaterial(f, m); }
  void LightModelfv(GLenum p, const float* v) override { glLightModelfv(p, v); }
  void Lightf(GLenum l, GLenum p, float v) override { glLightf(l, p, v); }
  void Lightfv(GLenum l, GLenum p, const float* v) override { glLightfv(l, p, v); }
  void Materialfv(GLenum f, GLenum p, const float* v) override { glMaterialfv(f, p, v); }
  GLenum GetError() override { return glGetError(); }
  const char* GetString(GLenum name) override { return reinterpret_cast<const char*>(glGetString(name)); }

  // n starts at 0 so a failed call hands back 0, the name GL never gives to a real texture.
  GLuint GenTexture() override {
    GLuint n = 0;
    glGenTextures(1, &n);
    return n;
  }
  void DeleteTexture(GLuint n) override { glDeleteTextures(1, &n); }
  void BindTexture(GLenum t, GLuint n) override { glBindTexture(t, n); }
  void TexParameteri(GLenum t, GLenum p, GLint v) override { glTexParameteri(t, p, v); }
  void TexImage2D(GLenum target, GLint level, GLint internalFormat, int w, int h, GLenum format, GLenum type,
                  const void* pixels) override {
    // The border argument of glTexImage2D is always 0.
    glTexImage2D(target, level, internalFormat, w, h, 0, format, type, pixels);
  }
  // Returns 0 when glGenFramebuffersEXT is missing; callers can read that as no framebuffer.
  GLuint GenFramebuffer() override {
    GLuint n = 0;
    if (Lookup(genFb, "glGenFramebuffersEXT")) genFb(1, &n);
    return n;
  }
  void DeleteFramebuffer(GLuint n) override {
    if (Lookup(delFb, "glDeleteFramebuffersEXT")) delFb(1, &n);
  }
  void BindFramebuffer(GLuint n) override {
    if (Lookup(bindFb, "glBindFramebufferEXT")) bindFb(GL_FRAMEBUFFER_EXT, n);
  }
  void FramebufferTexture2D(GLuint tex) override {
    if (Lookup(fbTex, "glFramebufferTexture2DEXT"))
      fbTex(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, tex, 0);
  }
  // 0 is never the complete status, so a missing entry point reads to callers as an incomplete
  // framebuffer.
  GLenum CheckFramebufferStatus() override {
    if (Lookup(checkFb, "glCheckFramebufferStatusEXT")) return checkFb(GL_FRAMEBUFFER_EXT);
    return 0;
  }
  GLuint GenRenderbuffer() override {
    GLuint n = 0;
    if (Lookup(genRb, "glGenRenderbuffersEXT")) genRb(1, &n);
    return n;
  }
  void DeleteRenderbuffer(GLuint n) override {
    if (Lookup(delRb, "glDeleteRenderbuffersEXT")) delRb(1, &n);
  }
  // Both entry points must exist, or nothing happens. The renderbuffer is bound only long enough
  // to give it 24-bit depth storage of w x h, then unbound so later renderbuffer calls do not
  // change it.
  void RenderbufferDepthStorage(GLuint n, int w, int h) override {
    if (!Lookup(bindRb, "glBindRenderbufferEXT") || !Lookup(rbStorage, "glRenderbufferStorageEXT")) return;
    bindRb(GL_RENDERBUFFER_EXT, n);
    rbStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, w, h);
    bindRb(GL_RENDERBUFFER_EXT, 0);
  }
  void FramebufferDepthRenderbuffer(GLuint n) override {
    if (Lookup(fbRb, "glFramebufferRenderbufferEXT"))
      fbRb(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, n);
  }
  // Copies the w x h colour of framebuffer fb to the window with the destination rows swapped (y
  // 0..h goes to h..0), flipping the image vertically; false when no blit can be made, leaving the
  // caller to draw the copy another way.
  bool BlitToWindowFlipped(GLuint fb, int w, int h) override {
    // Asked once: a copy between framebuffers needs the blit extension (or
    // the framebuffer objects of GL 3, which include it).
    if (blitKnown == 0) {
      // Goes through this object's own GetString, so the answer is the extension string of the
      // current context.
      const char* ext = GetString(GL_EXTENSIONS);
      const bool advertised = ext != nullptr && (std::strstr(ext, "GL_EXT_framebuffer_blit") != nullptr ||
                                                 std::strstr(ext, "GL_ARB_framebuffer_object") != nullptr);
      // The lookups run only when the extension is advertised; both the blit and the bind entry
      // points must resolve. The result is stored, so an unsupported driver costs one string
      // search in all.
      blitKnown = advertised && Lookup(blitFb, "glBlitFramebufferEXT") && Lookup(bindFb, "glBindFramebufferEXT") ? 1 : -1;
    }
    if (blitKnown < 0) return false;
    // The separate read and draw targets let the blit read from fb while writing to the window
    // (name 0).
    bindFb(kReadFramebuffer, fb);
    bindFb(kDrawFramebuffer, 0);
    blitFb(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binding the combined target to 0 resets both the read and the draw binding, so later drawing
    // goes to the window rather than staying on fb.
    bindFb(GL_FRAMEBUFFER_EXT, 0);
    return true;
  }

  void VertexPointer(int s, GLenum t, int st, const void* p) override { glVertexPointer(s, t, st, p); }
  void ColorPointer(int s, GLenum t, int st, const void* p) override { glColorPointer(s, t, st, p); }
  void TexCoordPointer(int s, GLenum t, int st, const void* p) override { glTexCoordPointer(s, t, st, p); }
  void NormalPointer(GLenum t, int st, const void* p) override { glNormalPointer(t, st, p); }
  void DrawArrays(GLenum m, int f, int c) override { glDrawArrays(m, f, c); }
  // Buffer objects use the core names, not the EXT forms the framebuffer calls use; 0 comes back
  // when they are missing.
  GLuint GenBuffer() override {
    GLuint n = 0;
    if (Lookup(genBuf, "glGenBuffers")) genBuf(1, &n);
    return n;
  }
  void DeleteBuffer(GLuint n) override {
    if (Lookup(delBuf, "glDeleteBuffers")) delBuf(1, &n);
  }
  void BindBuffer(GLenum t, GLuint n) override {
    if (Lookup(bindBuf, "glBindBuffer")) bindBuf(t, n);
  }
  void BufferData(GLenum t, long s, const void* d, GLenum u) override {
    if (Lookup(bufData, "glBufferData")) bufData(t, s, d, u);
  }
  void BufferSubData(GLenum t, long o, long s, const void* d) override {
    if (Lookup(bufSubData, "glBufferSubData")) bufSubData(t, o, s, d);
  }

  void MatrixMode(GLenum m) override { glMatrixMode(m); }
  void LoadMatrixf(const float* m) override { glLoadMatrixf(m); }
  void PushMatrix() override { glPushMatrix(); }
  void PopMatrix() override { glPopMatrix(); }
  void Viewport(int x, int y, int w, int h) override { glViewport(x, y, w, h); }
  void Scissor(int x, int y, int w, int h) override { glScissor(x, y, w, h); }
  void ClearColor(float r, float g, float b, float a) override { glClearColor(r, g, b, a); }
  void ClearDepth(double d) override { glClearDepth(d); }
  void Clear(GLbitfield m) override { glClear(m); }
  void ReadPixels(int x, int y, int w, int h, GLenum f, GLenum t, void* d) override {
    glReadPixels(x, y, w, h, f, t, d);
  }
  void PixelStorei(GLenum p, GLint v) override { glPixelStorei(p, v); }
  void Flush() override { glFlush(); }
  void Finish() override { glFinish(); }

  // The XVisualInfo pointer travels as void*, and CreateContext casts it back; no context shares
  // lists with the new one.
  void* ChooseVisual(Display* d, int s, int* a) override { return glXChooseVisual(d, s, a); }
  GLXContext CreateContext(Display* d, void* v, bool direct) override {
    return glXCreateContext(d, static_cast<XVisualInfo*>(v), nullptr, direct ? True : False);
  }
  void DestroyContext(Display* d, GLXContext c) override { glXDestroyContext(d, c); }
  bool MakeCurrent(Display* d, GLXDrawable w, GLXContext c) override { return glXMakeCurrent(d, w, c); }
  bool IsDirect(Display* d, GLXContext c) override { return glXIsDirect(d, c); }
  void SwapBuffers(Display* d, GLXDrawable w) override { glXSwapBuffers(d, w); }
  bool QueryVersion(Display* d, int* ma, int* mi) override { return glXQueryVersion(d, ma, mi); }
  const char* QueryExtensionsString(Display* d, int s) override { return glXQueryExtensionsString(d, s); }
  bool HasProc(const char* name) override { return Proc(name) != nullptr; }
  void SwapIntervalEXT(Display* d, GLXDrawable w, int i) override {
    if (Lookup(swapExt, "glXSwapIntervalEXT")) swapExt(d, w, i);
  }
  // -1 tells the caller the entry point is missing, as distinct from the driver's own result.
  int SwapIntervalSGI(int i) override { return Lookup(swapSgi, "glXSwapIntervalSGI") ? swapSgi(i) : -1; }
  int SwapIntervalMESA(unsigned i) override { return Lookup(swapMesa, "glXSwapIntervalMESA") ? swapMesa(i) : -1; }

 private:
  PFN_GenFramebuffers genFb = nullptr;
  PFN_DeleteFramebuffers delFb = nullptr;
  PFN_BindFramebuffer bindFb = nullptr;
  PFN_FramebufferTexture2D fbTex = nullptr;
  PFN_CheckFramebufferStatus checkFb = nullptr;
  PFN_GenRenderbuffers genRb = nullptr;
  PFN_DeleteRenderbuffers delRb = nullptr;
  PFN_BindRenderbuffer bindRb = nullptr;
  PFN_RenderbufferStorage rbStorage = nullptr;
  PFN_FramebufferRenderbuffer fbRb = nullptr;
  PFN_BlitFramebuffer blitFb = nullptr;
  // Set on the first BlitToWindowFlipped and never reset, so it describes whichever context was
  // current at that first call.
  int blitKnown = 0;  // 1 when the copy between framebuffers can be made, -1 when not, 0 not yet asked
  static constexpr GLenum kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;
  PFN_GenBuffers genBuf = nullptr;
  PFN_DeleteBuffers delBuf = nullptr;
  PFN_BindBuffer bindBuf = nullptr;
  PFN_BufferData bufData = nullptr;
  PFN_BufferSubData bufSubData = nullptr;
  PFN_SwapIntervalEXT swapExt = nullptr;
  PFN_SwapIntervalSGI swapSgi = nullptr;
  PFN_SwapIntervalMESA swapMesa = nullptr;
};

// The one real implementation, with static storage so g_GL can point at it from start-up on.
CRealGL s_RealGL;

}  // namespace

// Every GL call of the engine goes through g_GL, which starts on the real implementation.
IGLApi* g_GL = &s_RealGL;

IGLApi* GL_RealApi() { return &s_RealGL; }

// A null api puts the real one back. The previous api is returned so the caller can restore it:
// old = GL_SetApi(&fake); ... GL_SetApi(old).
IGLApi* GL_SetApi(IGLApi* api) {
  IGLApi* old = g_GL;
  g_GL = api ? api : &s_RealGL;
  return old;
}

// ---------------------------------------------------------------------------
// Recording fake

void CGLRecorder::Rec(const char* name, std::initializer_list<double> args) {
  // Each call becomes one line: the name, then each argument after a space, printed as an integer
  // when it has no fraction and with %g otherwise. For example AlphaFunc(516, 0.5f) becomes
  // "AlphaFunc 516 0.5".
  std::string line = name;
  char buf[64];
  for (double a : args) {
    if (a == static_cast<double>(static_cast<long long>(a)))
      snprintf(buf, sizeof buf, " %lld", static_cast<long long>(a));
    else
      snprintf(buf, sizeof buf, " %g", a);
    line += buf;
  }
  // When the whole line, arguments included, equals failCall, failError is queued; a later
  // GetError returns it, oldest first, so a test can make one exact call appear to fail.
  if (!failCall.empty() && line == failCall) pendingErrors.push_back(failError);
  calls.push_back(line);
}

// Counts lines that start with prefix at a word boundary: "Enable" counts "Enable 3553" but not
// "EnableClientState 32884". A prefix that ends in a space matches whatever follows it, such as
// "BindTexture 3553 " for every texture bound on that target.
int CGLRecorder::Count(const std::string& prefix) const {
  int n = 0;
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0 &&
        (c.size() == prefix.size() || c[prefix.size()] == ' ' || prefix.back() == ' '))
      ++n;
  return n;
}

// Needs the whole line, name and all arguments, to match.
bool CGLRecorder::Has(const std::string& exact) const {
  for (const auto& c : calls)
    if (c == exact) return true;
  return false;
}

// Every line, the last included, ends in a newline.
std::string CGLRecorder::Joined() const {
  std::string s;
  for (const auto& c : calls) {
    s += c;
    s += '\n';
  }
  return s;
}

void CGLRecorder::Enable(GLenum cap) { Rec("Enable", {double(cap)}); }
void CGLRecorder::Disable(GLenum cap) { Rec("Disable", {double(cap)}); }
// The array flags are tracked as well as recorded, so the snapshot DrawArrays takes shows which
// arrays were on at each draw.
void CGLRecorder::EnableClientState(GLenum a) {
  if (a == GL_VERTEX_ARRAY) arrays.vertex = true;
  if (a == GL_COLOR_ARRAY) arrays.colour = true;
  if (a == GL_TEXTURE_COORD_ARRAY) arrays.texcoord = true;
  if (a == GL_NORMAL_ARRAY) arrays.normal = true;
  Rec("EnableClientState", {double(a)});
}
void CGLRecorder::DisableClientState(GLenum a) {
  if (a == GL_VERTEX_ARRAY) arrays.vertex = false;
  if (a == GL_COLOR_ARRAY) arrays.colour = false;
  if (a == GL_TEXTURE_COORD_ARRAY) arrays.texcoord = false;
  if (a == GL_NORMAL_ARRAY) arrays.normal = false;
  Rec("DisableClientState", {double(a)});
}
void CGLRecorder::BlendFunc(GLenum s, GLenum d) { Rec("BlendFunc", {double(s), double(d)}); }
void CGLRecorder::DepthMask(GLboolean f) { Rec("DepthMask", {double(f)}); }
void CGLRecorder::DepthFunc(GLenum f) { Rec("DepthFunc", {double(f)}); }
void CGLRecorder::DepthRange(double n, double f) { Rec("DepthRange", {n, f}); }
void CGLRecorder::AlphaFunc(GLenum f, float r) { Rec("AlphaFunc", {double(f), r}); }
void CGLRecorder::FrontFace(GLenum m) { Rec("FrontFace", {double(m)}); }
void CGLRecorder::ColorMask(bool r, bool g, bool b, bool a) { Rec("ColorMask", {double(r), double(g), double(b), double(a)}); }
void CGLRecorder::Fogi(GLenum p, GLint v) { Rec("Fogi", {double(p), double(v)}); }
void CGLRecorder::Fogf(GLenum p, float v) { Rec("Fogf", {double(p), v}); }
void CGLRecorder::Fogfv(GLenum p, const float* v) { Rec("Fogfv", {double(p), v[0], v[1], v[2], v[3]}); }
void CGLRecorder::Hint(GLenum t, GLenum m) { Rec("Hint", {double(t), double(m)}); }
void CGLRecorder::ShadeModel(GLenum m) { Rec("ShadeModel", {double(m)}); }
void CGLRecorder::TexEnvi(GLenum t, GLenum p, GLint v) { Rec("TexEnvi", {double(t), double(p), double(v)}); }
void CGLRecorder::ColorMaterial(GLenum f, GLenum m) { Rec("ColorMaterial", {double(f), double(m)}); }
void CGLRecorder::LightModelfv(GLenum p, const float* v) { Rec("LightModelfv", {double(p), v[0], v[1], v[2], v[3]}); }
void CGLRecorder::Lightf(GLenum l, GLenum p, float v) { Rec("Lightf", {double(l), double(p), v}); }
void CGLRecorder::Lightfv(GLenum l, GLenum p, const float* v) { Rec("Lightfv", {double(l), double(p), v[0], v[1], v[2], v[3]}); }
void CGLRecorder::Materialfv(GLenum f, GLenum p, const float* v) { Rec("Materialfv", {double(f), double(p), v[0], v[1], v[2], v[3]}); }
// Not recorded as a call. Queued errors come back oldest first, then GL_NO_ERROR once the queue is
// empty.
GLenum CGLRecorder::GetError() {
  if (pendingErrors.empty()) return GL_NO_ERROR;
  GLenum e = pendingErrors.front();
  pendingErrors.erase(pendingErrors.begin());
  return e;
}
// Only GL_VERSION has an answer, the configured version; every other name, extensions included,
// reads as an empty string.
const char* CGLRecorder::GetString(GLenum name) {
  Rec("GetString", {double(name)});
  return name == GL_VERSION ? version.c_str() : "";
}
GLuint CGLRecorder::GenTexture() {
  // Textures, framebuffers, renderbuffers and buffers all draw from the one nextName counter, so
  // each name the fake hands out differs from every earlier one, whatever its kind.
  GLuint n = nextName++;
  Rec("GenTexture", {double(n)});
  return n;
}
void CGLRecorder::DeleteTexture(GLuint n) { Rec("DeleteTexture", {double(n)}); }
void CGLRecorder::BindTexture(GLenum t, GLuint n) { Rec("BindTexture", {double(t), double(n)}); }
void CGLRecorder::TexParameteri(GLenum t, GLenum p, GLint v) { Rec("TexParameteri", {double(t), double(p), double(v)}); }
void CGLRecorder::TexImage2D(GLenum target, GLint level, GLint internalFormat, int w, int h, GLenum format,
                             GLenum type, const void* pixels) {
  // The pixel pointer is recorded only as 1 or 0 (data given or not), and the target is left out
  // of the line.
  Rec("TexImage2D", {double(level), double(internalFormat), double(w), double(h), double(format), double(type),
                     double(pixels != nullptr)});
}
GLuint CGLRecorder::GenFramebuffer() {
  GLuint n = nextName++;
  Rec("GenFramebuffer", {double(n)});
  return n;
}
void CGLRecorder::DeleteFramebuffer(GLuint n) { Rec("DeleteFramebuffer", {double(n)}); }
void CGLRecorder::BindFramebuffer(GLuint n) { Rec("BindFramebuffer", {double(n)}); }
void CGLRecorder::FramebufferTexture2D(GLuint t) { Rec("FramebufferTexture2D", {double(t)}); }
// With framebufferComplete cleared, it reports a status other than complete, which lets tests
// follow the failure path of render-target creation.
GLenum CGLRecorder::CheckFramebufferStatus() {
  Rec("CheckFramebufferStatus");
  return framebufferComplete ? GL_FRAMEBUFFER_COMPLETE_EXT : 0x8CD6;
}
GLuint CGLRecorder::GenRenderbuffer() {
  GLuint n = nextName++;
  Rec("GenRenderbuffer", {double(n)});
  return n;
}
void CGLRecorder::DeleteRenderbuffer(GLuint n) { Rec("DeleteRenderbuffer", {double(n)}); }
void CGLRecorder::RenderbufferDepthStorage(GLuint n, int w, int h) {
  Rec("RenderbufferDepthStorage", {double(n), double(w), double(h)});
}
void CGLRecorder::FramebufferDepthRenderbuffer(GLuint n) { Rec("FramebufferDepthRenderbuffer", {double(n)}); }
// When canBlit is off, nothing is recorded and false is returned, as the real call does without
// the blit extension.
bool CGLRecorder::BlitToWindowFlipped(GLuint fb, int w, int h) {
  if (!canBlit) return false;
  Rec("BlitToWindowFlipped", {double(fb), double(w), double(h)});
  return true;
}
// The size, stride and pointer are kept in arrays because DrawArrays needs them to copy the drawn
// vertices.
void CGLRecorder::VertexPointer(int s, GLenum t, int st, const void* p) {
  arrays.vertexSize = s;
  arrays.stride = st;
  arrays.vertexPtr = p;
  Rec("VertexPointer", {double(s), double(t), double(st)});
}
void CGLRecorder::ColorPointer(int s, GLenum t, int st, const void* p) {
  arrays.colourPtr = p;
  Rec("ColorPointer", {double(s), double(t), double(st)});
}
void CGLRecorder::TexCoordPointer(int s, GLenum t, int st, const void* p) {
  arrays.texPtr = p;
  Rec("TexCoordPointer", {double(s), double(t), double(st)});
}
// Only the call is recorded; the normal pointer is not kept in arrays.
void CGLRecorder::NormalPointer(GLenum t, int st, const void* p) { Rec("NormalPointer", {double(t), double(st)}); }
// Snapshots the array state into lastDraw. With keepVertices set and a source present, it keeps
// the bytes of the c vertices from vertex f on. For example, f = 2, c = 3, stride 24: start 48,
// size 72, and since a Vertex2D pointer aims at x, 12 bytes in, base = pointer - 12 + 48 is the
// first byte of vertex 2.
void CGLRecorder::DrawArrays(GLenum m, int f, int c) {
  lastDraw = arrays;
  if (keepVertices && (arrays.vertexPtr != nullptr || arrayBuffer != 0) && c > 0) {
    // Vertex2D keeps its position at offset 12; the other formats start with it.
    const size_t start = size_t(f) * size_t(arrays.stride), size = size_t(c) * size_t(arrays.stride);
    // Stride 24 is taken to mean Vertex2D, whose position starts 12 bytes in; strides 16 and 36
    // start with the position, so no step back is needed.
    const size_t lead = arrays.stride == 24 ? 12 : 0;
    if (arrayBuffer == 0) {
      const auto* base = static_cast<const uint8_t*>(arrays.vertexPtr) - lead + start;
      drawn.push_back({m, arrays.stride, std::vector<uint8_t>(base, base + size)});
    } else {
      // The pointers are offsets into the bound buffer.
      const std::vector<uint8_t>& held = buffers[arrayBuffer];
      // With a buffer bound, the vertex pointer is an offset into it. Any part of the range past
      // the buffer's end stays zero, and a range that starts past the end gives all zeros.
      const size_t from = reinterpret_cast<uintptr_t>(arrays.vertexPtr) - lead + start;
      std::vector<uint8_t> bytes(size, 0);
      if (from < held.size()) std::memcpy(bytes.data(), held.data() + from, std::min(size, held.size() - from));
      drawn.push_back({m, arrays.stride, std::move(bytes)});
    }
  }
  Rec("DrawArrays", {double(m), double(f), double(c)});
}
GLuint CGLRecorder::GenBuffer() {
  // With bufferObjects off, the fake hands out 0, as if buffer objects were unavailable, but still
  // records the call so tests can see it was tried.
  GLuint n = bufferObjects ? nextName++ : 0;
  Rec("GenBuffer", {double(n)});
  return n;
}
// Drops the stored contents, and clears the binding if this buffer was bound, so a later draw
// cannot read bytes from a deleted buffer.
void CGLRecorder::DeleteBuffer(GLuint n) {
  buffers.erase(n);
  if (arrayBuffer == n) arrayBuffer = 0;
  Rec("DeleteBuffer", {double(n)});
}
void CGLRecorder::BindBuffer(GLenum t, GLuint n) {
  // Only the array-buffer binding is followed; other targets are recorded and otherwise ignored.
  if (t == GL_ARRAY_BUFFER) arrayBuffer = n;
  Rec("BindBuffer", {double(t), double(n)});
}
// Like GL, this replaces the bound buffer's contents with s bytes: copied from d when given, left
// zero when d is null. With no buffer bound, it is only recorded.
void CGLRecorder::BufferData(GLenum t, long s, const void* d, GLenum u) {
  if (t == GL_ARRAY_BUFFER && arrayBuffer != 0 && s >= 0) {
    std::vector<uint8_t>& held = buffers[arrayBuffer];
    held.assign(size_t(s), 0);
    if (d != nullptr) std::memcpy(held.data(), d, size_t(s));
  }
  Rec("BufferData", {double(t), double(s), double(u)});
}
void CGLRecorder::BufferSubData(GLenum t, long o, long s, const void* d) {
  // Copies only when the whole range fits the stored size; otherwise nothing changes. For example,
  // with 96 bytes held, o = 72 and s = 36 end at 108, so nothing is copied, yet the call is still
  // recorded.
  if (t == GL_ARRAY_BUFFER && arrayBuffer != 0 && o >= 0 && s >= 0) {
    std::vector<uint8_t>& held = buffers[arrayBuffer];
    if (size_t(o) + size_t(s) <= held.size() && d != nullptr) std::memcpy(held.data() + o, d, size_t(s));
  }
  Rec("BufferSubData", {double(t), double(o), double(s)});
}
void CGLRecorder::MatrixMode(GLenum m) { Rec("MatrixMode", {double(m)}); }
// All 16 values are recorded, so a test can compare a whole matrix from the line.
void CGLRecorder::LoadMatrixf(const float* m) {
  Rec("LoadMatrixf", {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]});
}
void CGLRecorder::PushMatrix() { Rec("PushMatrix"); }
void CGLRecorder::PopMatrix() { Rec("PopMatrix"); }
void CGLRecorder::Viewport(int x, int y, int w, int h) { Rec("Viewport", {double(x), double(y), double(w), double(h)}); }
void CGLRecorder::Scissor(int x, int y, int w, int h) { Rec("Scissor", {double(x), double(y), double(w), double(h)}); }
void CGLRecorder::ClearColor(float r, float g, float b, float a) { Rec("ClearColor", {r, g, b, a}); }
void CGLRecorder::ClearDepth(double d) { Rec("ClearDepth", {d}); }
void CGLRecorder::Clear(GLbitfield m) { Rec("Clear", {double(m)}); }
// Fills w x h 32-bit words, row j from pixelSource(x + i, y + j), or zeros when no source is set;
// the format and type are not looked at.
void CGLRecorder::ReadPixels(int x, int y, int w, int h, GLenum f, GLenum t, void* d) {
  if (d && w > 0 && h > 0) {
    auto* out = static_cast<uint32_t*>(d);
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++) out[size_t(j) * size_t(w) + size_t(i)] = pixelSource ? pixelSource(x + i, y + j) : 0;
  }
  Rec("ReadPixels", {double(x), double(y), double(w), double(h)});
}
void CGLRecorder::PixelStorei(GLenum p, GLint v) { Rec("PixelStorei", {double(p), double(v)}); }
void CGLRecorder::Flush() { Rec("Flush"); }
void CGLRecorder::Finish() { Rec("Finish"); }
// Hands out no visual and no context; MakeCurrent and IsDirect still report success, so start-up
// code runs on without a display.
void* CGLRecorder::ChooseVisual(Display*, int, int*) {
  Rec("ChooseVisual");
  return nullptr;
}
GLXContext CGLRecorder::CreateContext(Display*, void*, bool d) {
  Rec("CreateContext", {double(d)});
  return nullptr;
}
void CGLRecorder::DestroyContext(Display*, GLXContext) { Rec("DestroyContext"); }
bool CGLRecorder::MakeCurrent(Display*, GLXDrawable w, GLXContext) {
  Rec("MakeCurrent", {double(w)});
  return true;
}
bool CGLRecorder::IsDirect(Display*, GLXContext) { return true; }
void CGLRecorder::SwapBuffers(Display*, GLXDrawable w) { Rec("SwapBuffers", {double(w)}); }
// Always reports GLX 1.4.
bool CGLRecorder::QueryVersion(Display*, int* ma, int* mi) {
  *ma = 1;
  *mi = 4;
  return true;
}
const char* CGLRecorder::QueryExtensionsString(Display*, int) { return glxExtensions.c_str(); }
// Records the name asked for, then gives the one answer haveProcs for every name.
bool CGLRecorder::HasProc(const char* name) {
  Rec((std::string("HasProc ") + name).c_str());
  return haveProcs;
}
void CGLRecorder::SwapIntervalEXT(Display*, GLXDrawable, int i) { Rec("SwapIntervalEXT", {double(i)}); }
// Reports 0 for both swap-interval calls, never the -1 the real ones give when the entry point is
// missing.
int CGLRecorder::SwapIntervalSGI(int i) {
  Rec("SwapIntervalSGI", {double(i)});
  return 0;
}
int CGLRecorder::SwapIntervalMESA(unsigned i) {
  Rec("SwapIntervalMESA", {double(i)});
  return 0;
}
