// 3D models drawn every frame in a real window (run it under an X server;
// Xvfb with Mesa is where its figures are taken): 200 recorded models of
// 2,000 lit, textured triangles each, every one turned and placed by the
// world transform and drawn with the depth test on, under a directional
// light and an ambient colour, each frame started, drawn, shown and swapped
// as the main loop does.
//
//   bench_d3d [--frames N] [--repeat N] [--models N] [--love]
//
// Prints the best milliseconds per frame over N runs (3 by default) of a
// number of frames (60 by default) and the GL draw calls of a frame's
// drawing (the presentation not counted), for:
//  - models: d3d_model_draw of each model (its recording, made at its first
//    draw, drawn as it is: one draw call per model);
//  - primitives: the same triangles sent through the 3D primitives every
//    frame (d3d_primitive_begin, d3d_vertex_normal_texture, ...), which is
//    what a model saves;
// and the time of the first draw of every model (replaying its 6,000
// commands into its recording).  With --love, LÖVE 11 draws the same
// scene (200 meshes of the same triangles, a shader that transforms and
// lights each vertex as fixed-function GL does, depth test on) for
// reference.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "Graphics/Graphics_3D_Draw.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"

namespace {

// The 1024 / 768 ratio is also the aspect ratio that Scene passes to the projection and that the
// Lua side uses as W / H.
constexpr int kWidth = 1024, kHeight = 768;
// Each model is a wavy patch of 40 x 25 quads (2,000 triangles), 60 units
// square; the models stand on a grid of 20 columns.
constexpr int kQuadsX = 40, kQuadsY = 25, kColumns = 20;
// Patches are 60 units wide on a 70-unit grid, so unturned neighbours leave a 10-unit gap. A
// turned patch reaches about 42.4 units (half its diagonal) from its centre, so turned neighbours
// can overlap.
constexpr float kPatch = 60, kSpacing = 70;

// The real GL with its draw calls counted.
class CountingGL : public IGLApi {
 public:
  // Every call below is passed on unchanged to the API that GL_RealApi answers when the object is
  // built. In main this happens just before GL_SetApi installs the object, so engine drawing goes
  // through it.
  IGLApi* real = GL_RealApi();
  // A running total that is never reset; TimeFrames reads the difference around a frame's drawing
  // instead.
  long drawCalls = 0;
  void Enable(GLenum cap) override { real->Enable(cap); }
  void Disable(GLenum cap) override { real->Disable(cap); }
  void EnableClientState(GLenum array) override { real->EnableClientState(array); }
  void DisableClientState(GLenum array) override { real->DisableClientState(array); }
  void BlendFunc(GLenum src, GLenum dst) override { real->BlendFunc(src, dst); }
  void DepthMask(GLboolean flag) override { real->DepthMask(flag); }
  void DepthFunc(GLenum func) override { real->DepthFunc(func); }
  void DepthRange(double nearVal, double farVal) override { real->DepthRange(nearVal, farVal); }
  void AlphaFunc(GLenum func, float ref) override { real->AlphaFunc(func, ref); }
  void FrontFace(GLenum mode) override { real->FrontFace(mode); }
  void ColorMask(bool r, bool g, bool b, bool a) override { real->ColorMask(r, g, b, a); }
  void Fogi(GLenum pname, GLint param) override { real->Fogi(pname, param); }
  void Fogf(GLenum pname, float param) override { real->Fogf(pname, param); }
  void Fogfv(GLenum pname, const float* params) override { real->Fogfv(pname, params); }
  void Hint(GLenum target, GLenum mode) override { real->Hint(target, mode); }
  void ShadeModel(GLenum mode) override { real->ShadeModel(mode); }
  void TexEnvi(GLenum target, GLenum pname, GLint param) override { real->TexEnvi(target, pname, param); }
  void ColorMaterial(GLenum face, GLenum mode) override { real->ColorMaterial(face, mode); }
  void LightModelfv(GLenum pname, const float* params) override { real->LightModelfv(pname, params); }
  void Lightf(GLenum light, GLenum pname, float param) override { real->Lightf(light, pname, param); }
  void Lightfv(GLenum light, GLenum pname, const float* params) override { real->Lightfv(light, pname, params); }
  void Materialfv(GLenum face, GLenum pname, const float* params) override { real->Materialfv(face, pname, params); }
  GLenum GetError() override { return real->GetError(); }
  const char* GetString(GLenum name) override { return real->GetString(name); }
  GLuint GenTexture() override { return real->GenTexture(); }
  void DeleteTexture(GLuint name) override { real->DeleteTexture(name); }
  void BindTexture(GLenum target, GLuint name) override { real->BindTexture(target, name); }
  void TexParameteri(GLenum target, GLenum pname, GLint param) override { real->TexParameteri(target, pname, param); }
  void TexImage2D(GLenum target, GLint level, GLint internalFormat, int width, int height,
                          GLenum format, GLenum type, const void* pixels) override { real->TexImage2D(target, level, internalFormat, width, height, format, type, pixels); }
  GLuint GenFramebuffer() override { return real->GenFramebuffer(); }
  void DeleteFramebuffer(GLuint name) override { real->DeleteFramebuffer(name); }
  void BindFramebuffer(GLuint name) override { real->BindFramebuffer(name); }
  void FramebufferTexture2D(GLuint texture) override { real->FramebufferTexture2D(texture); }
  GLenum CheckFramebufferStatus() override { return real->CheckFramebufferStatus(); }
  GLuint GenRenderbuffer() override { return real->GenRenderbuffer(); }
  void DeleteRenderbuffer(GLuint name) override { real->DeleteRenderbuffer(name); }
  void RenderbufferDepthStorage(GLuint name, int width, int height) override { real->RenderbufferDepthStorage(name, width, height); }
  void FramebufferDepthRenderbuffer(GLuint name) override { real->FramebufferDepthRenderbuffer(name); }
  bool BlitToWindowFlipped(GLuint framebuffer, int width, int height) override {
    return real->BlitToWindowFlipped(framebuffer, width, height);
  }
  void VertexPointer(int size, GLenum type, int stride, const void* ptr) override { real->VertexPointer(size, type, stride, ptr); }
  void ColorPointer(int size, GLenum type, int stride, const void* ptr) override { real->ColorPointer(size, type, stride, ptr); }
  void TexCoordPointer(int size, GLenum type, int stride, const void* ptr) override { real->TexCoordPointer(size, type, stride, ptr); }
  void NormalPointer(GLenum type, int stride, const void* ptr) override { real->NormalPointer(type, stride, ptr); }
  // The only call that is counted, so the "draw calls" column reports DrawArrays calls and nothing
  // else.
  void DrawArrays(GLenum mode, int first, int count) override {
    ++drawCalls;
    real->DrawArrays(mode, first, count);
  }
  GLuint GenBuffer() override { return real->GenBuffer(); }
  void DeleteBuffer(GLuint name) override { real->DeleteBuffer(name); }
  void BindBuffer(GLenum target, GLuint name) override { real->BindBuffer(target, name); }
  void BufferData(GLenum target, long size, const void* data, GLenum usage) override { real->BufferData(target, size, data, usage); }
  void BufferSubData(GLenum target, long offset, long size, const void* data) override {
    real->BufferSubData(target, offset, size, data);
  }
  void MatrixMode(GLenum mode) override { real->MatrixMode(mode); }
  void LoadMatrixf(const float* m) override { real->LoadMatrixf(m); }
  void PushMatrix() override { real->PushMatrix(); }
  void PopMatrix() override { real->PopMatrix(); }
  void Viewport(int x, int y, int w, int h) override { real->Viewport(x, y, w, h); }
  void Scissor(int x, int y, int w, int h) override { real->Scissor(x, y, w, h); }
  void ClearColor(float r, float g, float b, float a) override { real->ClearColor(r, g, b, a); }
  void ClearDepth(double depth) override { real->ClearDepth(depth); }
  void Clear(GLbitfield mask) override { real->Clear(mask); }
  void ReadPixels(int x, int y, int w, int h, GLenum format, GLenum type, void* data) override { real->ReadPixels(x, y, w, h, format, type, data); }
  void PixelStorei(GLenum pname, GLint param) override { real->PixelStorei(pname, param); }
  void Flush() override { real->Flush(); }
  void Finish() override { real->Finish(); }
  void* ChooseVisual(Display* dpy, int screen, int* attribs) override { return real->ChooseVisual(dpy, screen, attribs); }
  GLXContext CreateContext(Display* dpy, void* visualInfo, bool direct) override { return real->CreateContext(dpy, visualInfo, direct); }
  void DestroyContext(Display* dpy, GLXContext ctx) override { real->DestroyContext(dpy, ctx); }
  bool MakeCurrent(Display* dpy, GLXDrawable drawable, GLXContext ctx) override { return real->MakeCurrent(dpy, drawable, ctx); }
  bool IsDirect(Display* dpy, GLXContext ctx) override { return real->IsDirect(dpy, ctx); }
  void SwapBuffers(Display* dpy, GLXDrawable drawable) override { real->SwapBuffers(dpy, drawable); }
  bool QueryVersion(Display* dpy, int* major, int* minor) override { return real->QueryVersion(dpy, major, minor); }
  const char* QueryExtensionsString(Display* dpy, int screen) override { return real->QueryExtensionsString(dpy, screen); }
  bool HasProc(const char* name) override { return real->HasProc(name); }
  void SwapIntervalEXT(Display* dpy, GLXDrawable drawable, int interval) override { real->SwapIntervalEXT(dpy, drawable, interval); }
  int SwapIntervalSGI(int interval) override { return real->SwapIntervalSGI(interval); }
  int SwapIntervalMESA(unsigned interval) override { return real->SwapIntervalMESA(interval); }
};

// Eight floats per vertex, in the order the model and primitive vertex calls take them: position,
// normal, then texture coordinates.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

// The triangles of model i: a patch whose height is a few waves, with the
// normals of the surface.
std::vector<Vertex> Patch(int i) {
  // Each model gets its own wave offset, so no two patches are alike; model 3, for example, has a
  // phase of 2.1.
  const float phase = float(i) * 0.7f;
  // The surface rises and falls at most 4 units around z = 0.
  auto height = [&](float x, float y) { return 4.0f * std::sin(x * 0.2f + phase) * std::cos(y * 0.15f - phase); };
  auto at = [&](int gx, int gy) {
    // Maps a grid point onto the patch, centred on the origin. gx runs 0..40 across -30..30, so gx
    // = 10 gives -15. gy uses the 25 rows over the same 60 units, so gy = 5 gives -18.
    const float x = -kPatch / 2 + kPatch * float(gx) / kQuadsX, y = -kPatch / 2 + kPatch * float(gy) / kQuadsY;
    // Central differences one unit wide give the slopes. The unnormalised normal is (-dx, -dy, 1),
    // so a flat spot gets (0, 0, 1).
    const float dx = (height(x + 0.5f, y) - height(x - 0.5f, y)), dy = (height(x, y + 0.5f) - height(x, y - 0.5f));
    const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
    // The texture repeats every 8 quads, so u reaches 5 at gx = 40. This only tiles because main
    // turns texture repeat on.
    return Vertex{x, y, height(x, y), -dx / len, -dy / len, 1.0f / len, float(gx) / 8, float(gy) / 8};
  };
  std::vector<Vertex> out;
  // The grid points run from 0 to 40 and from 0 to 25, since each quad also reads its +1
  // neighbour.
  for (int gy = 0; gy < kQuadsY; ++gy)
    for (int gx = 0; gx < kQuadsX; ++gx)
      for (auto [cx, cy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}}) out.push_back(at(gx + cx, gy + cy));
  // The same order and vertices that the Lua `at` builds, so both sides draw identical meshes.
  return out;
}

// The rotation is set first and the translation added after it, so a patch turns about its own
// centre and is then moved to its grid cell. Model 45 lands in column 5, row 2, at (350, 140). The
// Lua side turns its meshes by math.rad(angle + i * 13).
void Place(int i, float angle) {
  GR_D3D_Transform_Set_Rotation_Z(angle + float(i) * 13);
  GR_D3D_Transform_Add_Translation(float(i % kColumns) * kSpacing, float(i / kColumns) * kSpacing, 0);
}

// The camera and lights of every frame.
void Scene(int models) {
  // Rows are rounded up: 200 models make 10 rows. The grid centre is then cx = 19 * 70 / 2 = 665
  // and cy = 9 * 70 / 2 = 315.
  const float cx = (kColumns - 1) * kSpacing / 2, rows = float((models + kColumns - 1) / kColumns);
  const float cy = (rows - 1) * kSpacing / 2;
  // The camera sits 900 units beyond the centre in y and 650 up, looks at the centre with z up,
  // and uses a 60-degree field of view and clip planes at 1 and 5000. These are the same figures
  // that TimeLove's lookAt and proj use.
  GR_D3D_Set_Projection_Ext(cx, cy + 900, 650, cx, cy, 0, 0, 0, 1, 60, float(kWidth) / kHeight, 1, 5000);
  GR_D3D_Set_Lighting(true);
  // 0x30 is 48, and 48 / 255 is about 0.19, the ambient term the LÖVE shader adds as vec3(0.19).
  GR_D3D_Light_Define_Ambient(0x303030);
  // Matches the Lua lightDir, which is (-0.3, 0.4, -1) divided by its length, sqrt(1.25).
  GR_D3D_Light_Define_Direction(0, -0.3f, 0.4f, -1, 0xFFFFFF);
  GR_D3D_Light_Enable(0, true);
  // A white draw colour, so that lighting and the texture alone set each pixel.
  GR_Draw_Set_Color(0xFFFFFF);
}

// Seconds on the steady clock, used only for differences.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// frame holds the best mean seconds per frame over the runs. drawCalls holds the count from the
// last frame drawn.
struct Timing {
  double frame = 1e30;
  long drawCalls = 0;
};

// Times repeat runs of frames whole frames each, as WholeFrame does but with 3D mode on and a
// depth clear. draw receives the frame index, so every run replays the same angles.
template <typename Draw>
Timing TimeFrames(CountingGL& gl, int repeat, int frames, Draw draw) {
  Timing best;
  for (int r = 0; r < repeat; ++r) {
    const double t0 = Now();
    for (int f = 0; f < frames; ++f) {
      GR_D3D_Start_Frame();
      GR_D3D_Set_View(0, 0, kWidth, kHeight, 0);
      GR_D3D_Set_3D_Mode(true);
      GR_Draw_Clear(0xFF302018);
      // The depth buffer is cleared every frame; otherwise the depth test would reject fragments
      // behind the previous frame's depths.
      GR_D3D_Clear_Depth();
      // Only draw and the Flush after it fall inside the count, so frame setup and presentation
      // add nothing to the figure.
      const long before = gl.drawCalls;
      draw(f);
      // Issues any batched drawing before the count is read, so batched draws are counted in this
      // frame.
      Graphics::Flush();
      // Overwritten every frame, so it keeps the last frame's count rather than a sum.
      best.drawCalls = gl.drawCalls - before;
      GR_D3D_Set_3D_Mode(false);
      GR_D3D_Finish_Frame(true);
      g_GL->SwapBuffers(g_XDisplay, g_XWindow);
    }
    // The timed span covers the whole frame, including finish and swap, divided by the number of
    // frames.
    best.frame = std::min(best.frame, (Now() - t0) / frames);
  }
  return best;
}

// The same scene in LÖVE: seconds per frame, or -1.
double TimeLove(int models, int frames) {
  // Writes the C++ constants into Lua so that LÖVE builds the same grid and meshes. The floats are
  // written with %g.
  char head[512];
  std::snprintf(head, sizeof head,
                "local MODELS, QX, QY, COLUMNS, PATCH, SPACING, W, H = %d, %d, %d, %d, %g, %g, %d, %d\n", models,
                kQuadsX, kQuadsY, kColumns, kPatch, kSpacing, kWidth, kHeight);
  const std::string lua = std::string(head) + R"(
local shader = love.graphics.newShader([[
uniform mat4 viewProjection;
uniform mat4 model;
uniform vec3 lightDir;
varying vec4 lit;
#ifdef VERTEX
attribute vec3 VertexNormal;
vec4 position(mat4 unused, vec4 p) {
  vec3 n = normalize(mat3(model) * VertexNormal);
  lit = vec4(vec3(0.19) + vec3(max(dot(n, -lightDir), 0.0)), 1.0);
  return viewProjection * model * vec4(p.xyz, 1.0);
}
#endif
#ifdef PIXEL
vec4 effect(vec4 colour, Image tex, vec2 uv, vec2 sc) { return Texel(tex, uv) * lit; }
#endif
]])
local data = love.image.newImageData(64, 64)
for y = 0, 63 do for x = 0, 63 do
  local c = ((math.floor(x / 8) + math.floor(y / 8)) % 2 == 0) and 1 or 0.4
  data:setPixel(x, y, c, c * 0.9, c * 0.7, 1)
end end
local image = love.graphics.newImage(data)
image:setWrap("repeat", "repeat")
local format = {{"VertexPosition", "float", 3}, {"VertexTexCoord", "float", 2}, {"VertexNormal", "float", 3}}
local meshes = {}
for i = 0, MODELS - 1 do
  local phase = i * 0.7
  local function height(x, y) return 4 * math.sin(x * 0.2 + phase) * math.cos(y * 0.15 - phase) end
  local function at(gx, gy)
    local x, y = -PATCH / 2 + PATCH * gx / QX, -PATCH / 2 + PATCH * gy / QY
    local dx, dy = height(x + 0.5, y) - height(x - 0.5, y), height(x, y + 0.5) - height(x, y - 0.5)
    local len = math.sqrt(dx * dx + dy * dy + 1)
    return {x, y, height(x, y), gx / 8, gy / 8, -dx / len, -dy / len, 1 / len}
  end
  local v = {}
  for gy = 0, QY - 1 do for gx = 0, QX - 1 do
    for _, c in ipairs({{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}}) do v[#v + 1] = at(gx + c[1], gy + c[2]) end
  end end
  local mesh = love.graphics.newMesh(format, v, "triangles", "static")
  mesh:setTexture(image)
  meshes[#meshes + 1] = mesh
end
-- A perspective camera as the engine's: look-at and field of view, row vectors.
local function lookAt(ex, ey, ez, tx, ty, tz, ux, uy, uz)
  local function norm(x, y, z) local l = math.sqrt(x * x + y * y + z * z) return x / l, y / l, z / l end
  local zx, zy, zz = norm(tx - ex, ty - ey, tz - ez)
  local xx, xy, xz = norm(uy * zz - uz * zy, uz * zx - ux * zz, ux * zy - uy * zx)
  local yx, yy, yz = zy * xz - zz * xy, zz * xx - zx * xz, zx * xy - zy * xx
  return {xx, yx, zx, 0, xy, yy, zy, 0, xz, yz, zz, 0,
          -(xx * ex + xy * ey + xz * ez), -(yx * ex + yy * ey + yz * ez), -(zx * ex + zy * ey + zz * ez), 1}
end
local function mul(a, b)
  local o = {}
  for i = 0, 3 do for j = 0, 3 do
    local s = 0
    for k = 0, 3 do s = s + a[i * 4 + k + 1] * b[k * 4 + j + 1] end
    o[i * 4 + j + 1] = s
  end end
  return o
end
local rows = math.ceil(MODELS / COLUMNS)
local cx, cy = (COLUMNS - 1) * SPACING / 2, (rows - 1) * SPACING / 2
local s = 1 / math.tan(math.rad(60) / 2)
local proj = {s / (W / H), 0, 0, 0, 0, -s, 0, 0, 0, 0, 5000 / 4999, 1, 0, 0, -5000 / 4999, 0}
local viewProjection = mul(lookAt(cx, cy + 900, 650, cx, cy, 0, 0, 0, 1), proj)
shader:send("viewProjection", "row", {viewProjection[1], viewProjection[5], viewProjection[9], viewProjection[13],
  viewProjection[2], viewProjection[6], viewProjection[10], viewProjection[14],
  viewProjection[3], viewProjection[7], viewProjection[11], viewProjection[15],
  viewProjection[4], viewProjection[8], viewProjection[12], viewProjection[16]})
local l = math.sqrt(0.09 + 0.16 + 1)
shader:send("lightDir", {-0.3 / l, 0.4 / l, -1 / l})
local best, angle = 1e30, 0
function love.run()
  for run = 1, 3 do
    local start = love.timer.getTime()
    for frame = 1, FRAMES do
      love.event.pump()
      love.graphics.clear(0.09, 0.12, 0.19, 1, true, 1)
      love.graphics.setDepthMode("lequal", true)
      love.graphics.setShader(shader)
      angle = angle + 1
      for i = 0, MODELS - 1 do
        local a = math.rad(angle + i * 13)
        local c, sn = math.cos(a), math.sin(a)
        local x, y = (i % COLUMNS) * SPACING, math.floor(i / COLUMNS) * SPACING
        shader:send("model", "column", {c, -sn, 0, 0, sn, c, 0, 0, 0, 0, 1, 0, x, y, 0, 1})
        love.graphics.draw(meshes[i + 1])
      end
      love.graphics.setShader()
      love.graphics.present()
    end
    best = math.min(best, (love.timer.getTime() - start) / FRAMES)
  end
  io.write(string.format("%.9f\n", best))
  io.flush()
  return function() return 0 end
end
)";
  // Unlike LoveSeconds, this asks for a 24-bit depth buffer, which the Lua depth mode needs to
  // test against.
  const std::string conf = "function love.conf(t) t.window.width = " + std::to_string(kWidth) +
                           " t.window.height = " + std::to_string(kHeight) +
                           " t.window.vsync = 0 t.window.depth = 24 t.modules.audio = false t.modules.sound = false end\n";
  // FRAMES goes first because the love.run in the script reads it.
  std::string main = "local FRAMES = " + std::to_string(frames) + "\n" + lua;
  double seconds = -1;
  // RunLove answers the first printed line, the best seconds written with %.9f. An empty or
  // unreadable line gives -1.
  if (std::sscanf(RunLove(conf, main).c_str(), "%lf", &seconds) != 1) seconds = -1;
  return seconds;
}

}  // namespace

// The engine side is timed first: the first frame, then recorded models, then immediate
// primitives. GL counting is then removed before LÖVE runs.
int main(int argc, char** argv) {
  int frames = 60, repeat = 3, models = 200;
  bool love = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each count is at least 1: a missing or non-numeric value, such as --frames x, gives 1. This
    // keeps TimeFrames from dividing by zero frames.
    if (arg == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--models" && i + 1 < argc) models = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--love") love = true;
  }
  // Without a display the run ends with status 0, so a headless run is not counted as a failure.
  if (std::getenv("DISPLAY") == nullptr) {
    std::printf("bench_d3d needs an X server (DISPLAY is not set)\n");
    return 0;
  }
  // A display without GL is reported with status 1.
  if (!bench::OpenWindow(kWidth, kHeight)) {
    std::printf("bench_d3d: no window with GL\n");
    return 1;
  }
  std::string console;
  // Engine console lines are kept out of the table from here until capture stops, after the
  // timings.
  Console_SetCapture(&console);
  CountingGL gl;
  // Installed after OpenWindow, so start-up GL calls are not counted. gl lives in main's frame and
  // is uninstalled before main returns.
  GL_SetApi(&gl);

  // A 64 x 64 checkerboard of 8-pixel squares, as in the Lua image data; x / 8 + y / 8 picks the
  // square.
  std::vector<uint32_t> pixels(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      pixels[size_t(y) * 64 + size_t(x)] = ((x / 8 + y / 8) % 2 == 0) ? 0xFFB2E6FFu : 0xFF475C66u;
  // The byte size is four bytes a pixel: 4,096 x 4 = 16,384.
  const int texture = GR_Texture_Create_From_Pixels(64, 64, pixels.data(), int(pixels.size() * 4));
  // Needed because u and v run past 1 (up to 5 and 3.125).
  GR_Texture_Set_Repeat(true);

  // The vertices are kept after recording because the primitives pass sends them again every
  // frame.
  std::vector<std::vector<Vertex>> patches;
  for (int i = 0; i < models; ++i) patches.push_back(Patch(i));
  std::vector<int> ids;
  for (int i = 0; i < models; ++i) {
    const int m = GR_D3D_Model_Create();
    // Each model is one triangle-list primitive of 6,000 vertices.
    GR_D3D_Model_Primitive_Begin(m, PR_TRIANGLELIST);
    for (const Vertex& v : patches[size_t(i)])
      GR_D3D_Model_Vertex_Normal_Texture(m, v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v);
    GR_D3D_Model_Primitive_End(m);
    ids.push_back(m);
  }
  // 6,000 / 3 = 2,000. patches[0] always exists because models is at least 1.
  const size_t triangles = patches[0].size() / 3;

  std::printf("%d models of %zu lit, textured triangles, depth test on, %d x %d window, %d frames, best of %d\n",
              models, triangles, kWidth, kHeight, frames, repeat);
  std::printf("%-40s %14s %12s\n", "", "ms per frame", "draw calls");

  // The first draw of each model replays its commands into its recording.
  const Timing first = TimeFrames(gl, 1, 1, [&](int) {
    // The camera and lights are set again each frame, as in the timed passes.
    Scene(models);
    for (int i = 0; i < models; ++i) {
      Place(i, 0);
      // This first draw builds each recording, which is why it is timed alone: one run of one
      // frame at angle 0.
      GR_D3D_Model_Draw(ids[size_t(i)], 0, 0, 0, texture);
    }
  });
  std::printf("%-40s %14.3f %12ld\n", "first frame (models recorded)", first.frame * 1e3, first.drawCalls);

  // Frame f turns every model by f more, the same step the Lua side takes with angle + 1.
  const Timing recorded = TimeFrames(gl, repeat, frames, [&](int f) {
    Scene(models);
    for (int i = 0; i < models; ++i) {
      Place(i, float(f));
      GR_D3D_Model_Draw(ids[size_t(i)], 0, 0, 0, texture);
    }
  });
  std::printf("%-40s %14.3f %12ld\n", "models (recordings drawn)", recorded.frame * 1e3, recorded.drawCalls);

  const Timing immediate = TimeFrames(gl, repeat, frames, [&](int f) {
    Scene(models);
    for (int i = 0; i < models; ++i) {
      Place(i, float(f));
      GR_D3D_Primitive_Begin(PR_TRIANGLELIST, texture);
      // 6,000 vertex calls per model every frame; this cost is what the recording removes.
      for (const Vertex& v : patches[size_t(i)]) GR_D3D_Vertex_Normal_Texture(v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v);
      GR_D3D_Primitive_End();
    }
  });
  std::printf("%-40s %14.3f %12ld\n", "primitives (sent every frame)", immediate.frame * 1e3, immediate.drawCalls);
  // Below 1 means the recordings draw faster than sending the primitives.
  std::printf("models / primitives = %.2f\n", recorded.frame / immediate.frame);

  // The GL and console are restored before LÖVE runs in its own process and before the last lines
  // are printed.
  GL_SetApi(nullptr);
  Console_SetCapture(nullptr);
  if (love) {
    const double reference = TimeLove(models, frames);
    if (reference < 0) {
      std::printf("LÖVE did not run\n");
    } else {
      // LÖVE's calls are not counted; the column shows models because the script issues one mesh
      // draw per model.
      std::printf("%-40s %14.3f %12d\n", "LÖVE 11 (meshes, lighting shader)", reference * 1e3, models);
      std::printf("models / LÖVE = %.2f\n", recorded.frame / reference);
    }
  }
  // Also reached when LÖVE did not run, so a missing LÖVE does not fail the benchmark.
  return 0;
}
