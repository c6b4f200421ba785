// The one seam between the graphics layer and OpenGL/GLX.  Every GL and GLX
// call of the engine goes through g_GL, so that the batching, state-cache and
// texture-binding rules can be checked against a recording fake without a GL
// context, while the same code drives Mesa for real under an X server.
#pragma once

#include <GL/gl.h>

// X and GLX handles, declared as Xlib and GLX declare them so that this
// header does not bring in the X headers (and their macros) itself.
typedef struct _XDisplay Display;
typedef struct __GLXcontextRec* GLXContext;
typedef unsigned long GLXDrawable;

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Framebuffer-object enumerants of the EXT entry points (glext.h values).
#ifndef GL_FRAMEBUFFER_EXT
#define GL_FRAMEBUFFER_EXT 0x8D40
#endif
#ifndef GL_COLOR_ATTACHMENT0_EXT
#define GL_COLOR_ATTACHMENT0_EXT 0x8CE0
#endif
#ifndef GL_FRAMEBUFFER_COMPLETE_EXT
#define GL_FRAMEBUFFER_COMPLETE_EXT 0x8CD5
#endif
#ifndef GL_RENDERBUFFER_EXT
#define GL_RENDERBUFFER_EXT 0x8D41
#endif
#ifndef GL_DEPTH_ATTACHMENT_EXT
#define GL_DEPTH_ATTACHMENT_EXT 0x8D00
#endif
#ifndef GL_DEPTH_COMPONENT24
#define GL_DEPTH_COMPONENT24 0x81A6
#endif
#ifndef GL_ARRAY_BUFFER
#define GL_ARRAY_BUFFER 0x8892
#endif
#ifndef GL_STATIC_DRAW
#define GL_STATIC_DRAW 0x88E4
#endif
#ifndef GL_STREAM_DRAW
#define GL_STREAM_DRAW 0x88E0
#endif

class IGLApi {
 public:
  virtual ~IGLApi() = default;

  // Capabilities and fixed-function state.
  virtual void Enable(GLenum cap) = 0;
  virtual void Disable(GLenum cap) = 0;
  virtual void EnableClientState(GLenum array) = 0;
  virtual void DisableClientState(GLenum array) = 0;
  virtual void BlendFunc(GLenum src, GLenum dst) = 0;
  virtual void DepthMask(GLboolean flag) = 0;
  virtual void DepthFunc(GLenum func) = 0;
  virtual void DepthRange(double nearVal, double farVal) = 0;
  virtual void AlphaFunc(GLenum func, float ref) = 0;
  virtual void FrontFace(GLenum mode) = 0;
  virtual void ColorMask(bool r, bool g, bool b, bool a) = 0;
  virtual void Fogi(GLenum pname, GLint param) = 0;
  virtual void Fogf(GLenum pname, float param) = 0;
  virtual void Fogfv(GLenum pname, const float* params) = 0;
  virtual void Hint(GLenum target, GLenum mode) = 0;
  virtual void ShadeModel(GLenum mode) = 0;
  virtual void TexEnvi(GLenum target, GLenum pname, GLint param) = 0;
  virtual void ColorMaterial(GLenum face, GLenum mode) = 0;
  virtual void LightModelfv(GLenum pname, const float* params) = 0;
  virtual void Lightf(GLenum light, GLenum pname, float param) = 0;
  virtual void Lightfv(GLenum light, GLenum pname, const float* params) = 0;
  virtual void Materialfv(GLenum face, GLenum pname, const float* params) = 0;
  virtual GLenum GetError() = 0;
  virtual const char* GetString(GLenum name) = 0;

  // Textures and framebuffers (framebuffers through the EXT entry points).
  virtual GLuint GenTexture() = 0;
  virtual void DeleteTexture(GLuint name) = 0;
  virtual void BindTexture(GLenum target, GLuint name) = 0;
  virtual void TexParameteri(GLenum target, GLenum pname, GLint param) = 0;
  virtual void TexImage2D(GLenum target, GLint level, GLint internalFormat, int width, int height,
                          GLenum format, GLenum type, const void* pixels) = 0;
  virtual GLuint GenFramebuffer() = 0;
  virtual void DeleteFramebuffer(GLuint name) = 0;
  virtual void BindFramebuffer(GLuint name) = 0;
  virtual void FramebufferTexture2D(GLuint texture) = 0;
  virtual GLenum CheckFramebufferStatus() = 0;
  // Depth buffers of render targets: a renderbuffer given 24-bit depth
  // storage of w x h, attached as the depth buffer of the bound framebuffer.
  virtual GLuint GenRenderbuffer() = 0;
  virtual void DeleteRenderbuffer(GLuint name) = 0;
  virtual void RenderbufferDepthStorage(GLuint name, int width, int height) = 0;
  virtual void FramebufferDepthRenderbuffer(GLuint name) = 0;
  // Copies the colour of a framebuffer's (0, 0)-(w, h) into the window's
  // framebuffer at the same size, upside down, one pixel for one; the
  // window's framebuffer is bound afterwards.  False, with nothing done,
  // when GL cannot copy between framebuffers.
  virtual bool BlitToWindowFlipped(GLuint framebuffer, int width, int height) = 0;

  // Client arrays, buffers and drawing.
  virtual void VertexPointer(int size, GLenum type, int stride, const void* ptr) = 0;
  virtual void ColorPointer(int size, GLenum type, int stride, const void* ptr) = 0;
  virtual void TexCoordPointer(int size, GLenum type, int stride, const void* ptr) = 0;
  virtual void NormalPointer(GLenum type, int stride, const void* ptr) = 0;
  virtual void DrawArrays(GLenum mode, int first, int count) = 0;
  virtual GLuint GenBuffer() = 0;
  virtual void DeleteBuffer(GLuint name) = 0;
  virtual void BindBuffer(GLenum target, GLuint name) = 0;
  virtual void BufferData(GLenum target, long size, const void* data, GLenum usage) = 0;
  virtual void BufferSubData(GLenum target, long offset, long size, const void* data) = 0;

  // Matrices, viewport, clearing and read-back.
  virtual void MatrixMode(GLenum mode) = 0;
  virtual void LoadMatrixf(const float* m) = 0;
  virtual void PushMatrix() = 0;
  virtual void PopMatrix() = 0;
  virtual void Viewport(int x, int y, int w, int h) = 0;
  virtual void Scissor(int x, int y, int w, int h) = 0;
  virtual void ClearColor(float r, float g, float b, float a) = 0;
  virtual void ClearDepth(double depth) = 0;
  virtual void Clear(GLbitfield mask) = 0;
  virtual void ReadPixels(int x, int y, int w, int h, GLenum format, GLenum type, void* data) = 0;
  virtual void PixelStorei(GLenum pname, GLint param) = 0;
  virtual void Flush() = 0;
  virtual void Finish() = 0;

  // GLX.
  // Returns an XVisualInfo* (released with XFree) or null.
  virtual void* ChooseVisual(Display* dpy, int screen, int* attribs) = 0;
  virtual GLXContext CreateContext(Display* dpy, void* visualInfo, bool direct) = 0;
  virtual void DestroyContext(Display* dpy, GLXContext ctx) = 0;
  virtual bool MakeCurrent(Display* dpy, GLXDrawable drawable, GLXContext ctx) = 0;
  virtual bool IsDirect(Display* dpy, GLXContext ctx) = 0;
  virtual void SwapBuffers(Display* dpy, GLXDrawable drawable) = 0;
  virtual bool QueryVersion(Display* dpy, int* major, int* minor) = 0;
  virtual const char* QueryExtensionsString(Display* dpy, int screen) = 0;
  // True when the named GLX entry point can be found (glXGetProcAddressARB).
  virtual bool HasProc(const char* name) = 0;
  // The three swap-interval entry points; only called once the extension
  // string has advertised them.
  virtual void SwapIntervalEXT(Display* dpy, GLXDrawable drawable, int interval) = 0;
  virtual int SwapIntervalSGI(int interval) = 0;
  virtual int SwapIntervalMESA(unsigned interval) = 0;
};

// The GL the engine talks to: the real one unless a test installed another.
extern IGLApi* g_GL;
IGLApi* GL_RealApi();
// Installs an API (nullptr restores the real one) and returns the previous.
IGLApi* GL_SetApi(IGLApi* api);

// A recording fake: every call is kept as a line of text "Name arg arg ...",
// numbers in decimal (enumerants too).  Generated names count up from 1.
class CGLRecorder : public IGLApi {
 public:
  std::vector<std::string> calls;
  std::vector<GLenum> pendingErrors;  // returned by GetError, first first
  // A call (its recorded text) that GL rejects with the given error.
  std::string failCall;
  GLenum failError = GL_INVALID_ENUM;
  std::string version = "2.1 Recording";
  std::string glxExtensions;
  bool haveProcs = true;
  bool framebufferComplete = true;
  bool bufferObjects = true;  // false: GenBuffer answers 0, as a GL without them
  bool canBlit = true;        // what BlitToWindowFlipped answers
  GLuint nextName = 1;
  // What ReadPixels reads: the RGBA word of framebuffer pixel (x, y), GL
  // rows counted from y = 0; 0 everywhere when not set.
  uint32_t (*pixelSource)(int x, int y) = nullptr;
  // The contents of each buffer object as BufferData and BufferSubData
  // left them, and the buffer bound as the array buffer: a draw while one
  // is bound reads its vertices from that buffer at the arrays' offsets.
  std::map<GLuint, std::vector<uint8_t>> buffers;
  GLuint arrayBuffer = 0;
  // What the most recent DrawArrays saw of the client arrays.
  struct Arrays {
    bool vertex = false, colour = false, texcoord = false, normal = false;
    int vertexSize = 0, stride = 0;
    const void* vertexPtr = nullptr;
    const void* colourPtr = nullptr;
    const void* texPtr = nullptr;
  } arrays, lastDraw;
  // The vertices of every DrawArrays over client arrays, as raw bytes of
  // the stride the arrays had (kept only while keepVertices is set).
  struct Drawn {
    GLenum mode = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;
  };
  bool keepVertices = false;
  std::vector<Drawn> drawn;

  void Reset() { calls.clear(); }
  // Number of recorded calls whose text starts with the given prefix.
  int Count(const std::string& prefix) const;
  bool Has(const std::string& exact) const;
  std::string Joined() const;

  void Enable(GLenum cap) override;
  void Disable(GLenum cap) override;
  void EnableClientState(GLenum array) override;
  void DisableClientState(GLenum array) override;
  void BlendFunc(GLenum src, GLenum dst) override;
  void DepthMask(GLboolean flag) override;
  void DepthFunc(GLenum func) override;
  void DepthRange(double nearVal, double farVal) override;
  void AlphaFunc(GLenum func, float ref) override;
  void FrontFace(GLenum mode) override;
  void ColorMask(bool r, bool g, bool b, bool a) override;
  void Fogi(GLenum pname, GLint param) override;
  void Fogf(GLenum pname, float param) override;
  void Fogfv(GLenum pname, const float* params) override;
  void Hint(GLenum target, GLenum mode) override;
  void ShadeModel(GLenum mode) override;
  void TexEnvi(GLenum target, GLenum pname, GLint param) override;
  void ColorMaterial(GLenum face, GLenum mode) override;
  void LightModelfv(GLenum pname, const float* params) override;
  void Lightf(GLenum light, GLenum pname, float param) override;
  void Lightfv(GLenum light, GLenum pname, const float* params) override;
  void Materialfv(GLenum face, GLenum pname, const float* params) override;
  GLenum GetError() override;
  const char* GetString(GLenum name) override;
  GLuint GenTexture() override;
  void DeleteTexture(GLuint name) override;
  void BindTexture(GLenum target, GLuint name) override;
  void TexParameteri(GLenum target, GLenum pname, GLint param) override;
  void TexImage2D(GLenum target, GLint level, GLint internalFormat, int width, int height, GLenum format,
                  GLenum type, const void* pixels) override;
  GLuint GenFramebuffer() override;
  void DeleteFramebuffer(GLuint name) override;
  void BindFramebuffer(GLuint name) override;
  void FramebufferTexture2D(GLuint texture) override;
  GLenum CheckFramebufferStatus() override;
  GLuint GenRenderbuffer() override;
  void DeleteRenderbuffer(GLuint name) override;
  void RenderbufferDepthStorage(GLuint name, int width, int height) override;
  void FramebufferDepthRenderbuffer(GLuint name) override;
  bool BlitToWindowFlipped(GLuint framebuffer, int width, int height) override;
  void VertexPointer(int size, GLenum type, int stride, const void* ptr) override;
  void ColorPointer(int size, GLenum type, int stride, const void* ptr) override;
  void TexCoordPointer(int size, GLenum type, int stride, const void* ptr) override;
  void NormalPointer(GLenum type, int stride, const void* ptr) override;
  void DrawArrays(GLenum mode, int first, int count) override;
  GLuint GenBuffer() override;
  void DeleteBuffer(GLuint name) override;
  void BindBuffer(GLenum target, GLuint name) override;
  void BufferData(GLenum target, long size, const void* data, GLenum usage) override;
  void BufferSubData(GLenum target, long offset, long size, const void* data) override;
  void MatrixMode(GLenum mode) override;
  void LoadMatrixf(const float* m) override;
  void PushMatrix() override;
  void PopMatrix() override;
  void Viewport(int x, int y, int w, int h) override;
  void Scissor(int x, int y, int w, int h) override;
  void ClearColor(float r, float g, float b, float a) override;
  void ClearDepth(double depth) override;
  void Clear(GLbitfield mask) override;
  void ReadPixels(int x, int y, int w, int h, GLenum format, GLenum type, void* data) override;
  void PixelStorei(GLenum pname, GLint param) override;
  void Flush() override;
  void Finish() override;
  void* ChooseVisual(Display* dpy, int screen, int* attribs) override;
  GLXContext CreateContext(Display* dpy, void* visualInfo, bool direct) override;
  void DestroyContext(Display* dpy, GLXContext ctx) override;
  bool MakeCurrent(Display* dpy, GLXDrawable drawable, GLXContext ctx) override;
  bool IsDirect(Display* dpy, GLXContext ctx) override;
  void SwapBuffers(Display* dpy, GLXDrawable drawable) override;
  bool QueryVersion(Display* dpy, int* major, int* minor) override;
  const char* QueryExtensionsString(Display* dpy, int screen) override;
  bool HasProc(const char* name) override;
  void SwapIntervalEXT(Display* dpy, GLXDrawable drawable, int interval) override;
  int SwapIntervalSGI(int interval) override;
  int SwapIntervalMESA(unsigned interval) override;

 private:
  void Rec(const char* name, std::initializer_list<double> args = {});
};
