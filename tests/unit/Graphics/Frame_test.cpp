#include <cmath>
#include <cstring>

#include "Base/Matrix.h"
#include "Graphics_API/Graphics_Profiler.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/Clock.h"
#include "GraphicsTestFixture.h"

namespace {

using Frame = GraphicsFixture;

// Transforms a row vector by view then projection (as GL does) into
// normalised device coordinates.
void Project(float x, float y, float z, float* ndc) {
  float view[16], proj[16];
  Graphics::GetMatrix(0, view);
  Graphics::GetMatrix(1, proj);
  float v[4] = {x, y, z, 1}, e[4] = {}, c[4] = {};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) e[j] += v[k] * view[k * 4 + j];
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) c[j] += e[k] * proj[k * 4 + j];
  for (int i = 0; i < 3; ++i) ndc[i] = c[i] / c[3];
}

TEST_F(Frame, LetterboxRectangles) {
  struct Case {
    int W, H;
    bool keep;
    PresentRectangle r;
  } cases[] = {
      {1280, 720, true, {160, 0, 1120, 720}},
      {640, 960, true, {0, 240, 640, 720}},
      {640, 480, true, {0, 0, 640, 480}},
      {1280, 720, false, {0, 0, 1280, 720}},
  };
  for (const Case& c : cases) {
    PresentRectangle r = Graphics::ComputePresentRect(c.W, c.H, 640, 480, c.keep);
    EXPECT_EQ(r.left, c.r.left);
    EXPECT_EQ(r.top, c.r.top);
    EXPECT_EQ(r.right, c.r.right);
    EXPECT_EQ(r.bottom, c.r.bottom);
  }
}

TEST_F(Frame, SetMatrixBeforeReadyChangesNothing) {
  g_GraphicsReady = false;
  float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, out[16];
  Graphics::SetMatrix(2, m);
  Graphics::GetMatrix(2, out);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(Frame, ViewportIsFlippedOnlyForTheWindow) {
  Graphics::SetViewPort(0, 100, 320, 200);
  EXPECT_TRUE(gl.Has("Viewport 0 180 320 200"));
  g_CurrentFramebuffer = 7;
  gl.Reset();
  Graphics::SetViewPort(0, 100, 320, 200);
  EXPECT_TRUE(gl.Has("Viewport 0 100 320 200"));
}

TEST_F(Frame, ViewMapsRoomRectangleOntoThePort) {
  GR_D3D_Set_View(100, 50, 320, 240, 0);
  float a[3], b[3];
  Project(100, 50, 0, a);
  Project(420, 290, 0, b);
  EXPECT_NEAR(a[0], -1, 1e-4);
  EXPECT_NEAR(a[1], 1, 1e-4);  // room top at the top of the window
  EXPECT_NEAR(b[0], 1, 1e-4);
  EXPECT_NEAR(b[1], -1, 1e-4);
  // Into a render target the picture is stored top row first.
  g_RenderTargetYSign = -1;
  GR_D3D_Set_Projection_Ortho(0, 0, 640, 480, 0);
  Project(0, 0, 100, a);
  EXPECT_NEAR(a[1], -1, 1e-4);
}

// The whole-view cameras turn the angle into an up vector with their own
// single-precision roundings (pi / 180 for the orthographic camera, one
// factor for the perspective one); several of these angles round apart.
TEST_F(Frame, RectangleCamerasRoundTheirUpVectorsAsGiven) {
  for (float angle : {5.0f, 7.0f, 10.0f, 44.0f, 103.0f}) {
    float ortho[3] = {sinf(-angle * 3.1415927f / 180.0f), cosf(angle * 3.1415927f / 180.0f), 0};
    float persp[3] = {sinf(-angle * 0.017453292f), cosf(angle * 0.017453292f), 0};
    struct Case {
      void (*camera)(float, float, float, float, float);
      float eyeZ;
      const float* up;
    } cases[] = {{GR_D3D_Set_Projection_Ortho, -16000, ortho}, {GR_D3D_Set_Projection_Perspective, -640, persp}};
    for (const Case& c : cases) {
      c.camera(0, 0, 640, 480, angle);
      float eye[3] = {320, 240, c.eyeZ}, target[3] = {320, 240, 0};
      Matrix4x4 want;
      Matrix_LookAt(&want, eye, target, c.up);
      float got[16];
      Graphics::GetMatrix(0, got);
      EXPECT_EQ(0, memcmp(got, want.m, sizeof got)) << "angle " << angle << " eye z " << c.eyeZ;
    }
  }
}

TEST_F(Frame, TransformStackHoldsFiftyOneMatrices) {
  for (int i = 0; i < 51; ++i) EXPECT_TRUE(GR_D3D_Transform_Stack_Push());
  EXPECT_FALSE(GR_D3D_Transform_Stack_Push());
  GR_D3D_Transform_Set_Translation(5, 6, 7);
  EXPECT_TRUE(GR_D3D_Transform_Stack_Top());
  float w[16];
  Graphics::GetMatrix(2, w);
  EXPECT_EQ(w[12], 0.0f);
  for (int i = 0; i < 51; ++i) EXPECT_TRUE(GR_D3D_Transform_Stack_Pop());
  EXPECT_FALSE(GR_D3D_Transform_Stack_Pop());
  EXPECT_FALSE(GR_D3D_Transform_Stack_Discard());
}

TEST_F(Frame, DepthClampsOnlyIn3DAndAxisRotationMatchesZ) {
  GR_D3D_Set_Depth(20000);
  EXPECT_EQ(g_DrawDepth, 0.0f);
  GR_D3D_Set_3D_Mode(true);
  GR_D3D_Set_Depth(20000);
  EXPECT_EQ(g_DrawDepth, 16000.0f);
  GR_D3D_Set_Depth(-20000);
  EXPECT_EQ(g_DrawDepth, -16000.0f);
  float a[16], b[16];
  GR_D3D_Transform_Set_Rotation_Axis(0, 0, 2, 30);
  Graphics::GetMatrix(2, a);
  GR_D3D_Transform_Set_Rotation_Z(30);
  Graphics::GetMatrix(2, b);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

TEST_F(Frame, ClearFlags) {
  Graphics::Clear(0x80FF0000, 0.25f, 0, 0);
  EXPECT_TRUE(gl.calls.empty());
  Graphics::Clear(0, 0.25f, 0, 2);
  EXPECT_TRUE(gl.Has("ClearDepth 1"));
  EXPECT_TRUE(gl.Has("Clear 1280"));  // depth and stencil bits
}

TEST_F(Frame, StartupClampsToTheDisplayAndCarriesOnAfterGLErrors) {
  gl.failCall = "Disable 5890";  // GL rejects the texture-matrix enumerant
  ASSERT_TRUE(GR_D3D_Init(nullptr, 4000, 3000, 0));
  EXPECT_NE(console.find("OpenGL Error Check: GLError  #10: 0x0500\n"), std::string::npos);
  EXPECT_NE(console.find("OpenGL: version string 2.1 Recording\n"), std::string::npos);
  EXPECT_EQ(console.find("VBOs"), std::string::npos);
  int w, h;
  GR_D3D_Get_Size(&w, &h);
  EXPECT_EQ(Graphics::GetScreenWidth(), w);
  EXPECT_EQ(Graphics::GetScreenHeight(), h);
  EXPECT_LT(w, 4000);
  EXPECT_LT(h, 3000);
  EXPECT_EQ(g_RenderStates.SamplerWanted(0), 1);  // bit 3 clear: nearest filtering
  Graphics::End();
}

class PresentFrame : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Graphics::CreateScreenTarget(640, 480, 16);
    gl.Reset();
  }
  void TearDown() override {
    Graphics::End();
    g_NewRoom = -1;
    g_FullscreenSwitchPending = false;
    GraphicsFixture::TearDown();
  }
};

TEST_F(PresentFrame, FrameIsPresentedLetterboxedAndSwapFollowsRoomChange) {
  g_WindowDrawableWidth = 1280;
  g_WindowDrawableHeight = 720;
  for (int room : {-1, -100, -200, 3}) {
    g_NewRoom = room;
    ASSERT_TRUE(GR_D3D_Start_Frame());
    ASSERT_TRUE(GR_D3D_Finish_Frame(true));
    EXPECT_EQ(g_SwapPending, room < 0) << room;
  }
  EXPECT_EQ(PresentRect.left, 160);
  EXPECT_EQ(PresentRect.right, 1120);
  EXPECT_TRUE(gl.Has("BindFramebuffer 0"));
  EXPECT_EQ(g_CurrentFramebuffer, 0);
  EXPECT_EQ(Graphics::RenderTargetDepth(), 0);
}

TEST_F(PresentFrame, PresentLeavesGLBlendingAsTheCacheBelieves) {
  g_RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);  // the game turns blending off
  GR_D3D_Start_Frame();
  Graphics::Flush();
  GR_D3D_Finish_Frame(true);
  std::string log = gl.Joined();
  size_t lastOn = log.rfind("Enable 3042\n"), lastOff = log.rfind("Disable 3042\n");
  ASSERT_NE(lastOff, std::string::npos);
  EXPECT_TRUE(lastOn == std::string::npos || lastOn < lastOff);
  EXPECT_EQ(g_RenderStates.Applied(RS_ALPHABLENDENABLE), 0);
  EXPECT_FALSE(g_RenderStates.Dirty());
}

// A screen target of the window's size is copied one pixel for one, over
// every pixel of the window, so the window is not cleared first; a GL that
// cannot copy, a masked colour channel or the alpha test (which the quad
// obeys) leave it to the quad.
TEST_F(PresentFrame, AFrameOfTheWindowsSizeIsCopiedWithoutAClearUnlessTheQuadIsNeeded) {
  GR_D3D_Start_Frame();
  GR_D3D_Finish_Frame(true);
  EXPECT_TRUE(gl.Has("BlitToWindowFlipped " + std::to_string(Graphics::ScreenTarget()->framebuffer) + " 640 480"));
  EXPECT_EQ(gl.Count("DrawArrays"), 0);
  EXPECT_EQ(gl.Count("Clear"), 0);
  EXPECT_EQ(g_CurrentFramebuffer, 0);
  EXPECT_EQ(PresentRect.right, 640);
  enum Case { kNoCopy, kMasked, kAlphaTest, kScaled };
  for (Case c : {kNoCopy, kMasked, kAlphaTest, kScaled}) {
    gl.canBlit = c != kNoCopy;
    if (c == kMasked) g_RenderStates.SetRenderState(RS_COLORWRITEENABLE, 7);
    if (c == kAlphaTest) g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 1);
    if (c == kScaled) g_WindowDrawableWidth = 800;
    GR_D3D_Start_Frame();
    g_RenderStates.Apply();
    gl.Reset();
    GR_D3D_Finish_Frame(true);
    EXPECT_EQ(gl.Count("BlitToWindowFlipped"), 0) << c;
    EXPECT_EQ(gl.Count("DrawArrays"), 1) << c;
    EXPECT_TRUE(gl.Has("Clear 17664")) << c;
    g_RenderStates.SetRenderState(RS_COLORWRITEENABLE, 15);
    g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 0);
    g_RenderStates.Apply();
  }
  g_WindowDrawableWidth = 640;
  gl.canBlit = true;
}

TEST_F(PresentFrame, ThePictureIsCopiedWithoutTheGamesDepthTestCullingFogOrLighting) {
  gl.canBlit = false;  // the quad's states
  GR_D3D_Start_Frame();
  GR_D3D_Set_3D_Mode(true);
  GR_D3D_Set_Culling(true);
  GR_D3D_Set_Fog(true, 0xFF, 10, 20);
  GR_D3D_Set_Lighting(true);
  Graphics::Flush();
  gl.Reset();
  GR_D3D_Finish_Frame(true);
  const std::string log = gl.Joined();
  const size_t quad = log.find("DrawArrays");
  ASSERT_NE(quad, std::string::npos);
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG, GL_LIGHTING}) {
    const std::string off = "Disable " + std::to_string(cap) + "\n", on = "Enable " + std::to_string(cap) + "\n";
    EXPECT_LT(log.find(off), quad) << cap;
    EXPECT_GT(log.rfind(on), quad) << cap;  // and back as the cache has them
  }
  EXPECT_FALSE(g_RenderStates.Dirty());
  GR_D3D_Set_3D_Mode(false);
}

// The screen quad is copied with texels replacing the colour; the game's
// texture blending setting is back in GL for the next frame, whichever it is.
TEST_F(PresentFrame, TheScreenQuadReplacesAndTheTextureBlendingIsPutBack) {
  gl.canBlit = false;  // the quad's states
  for (bool blending : {true, false}) {
    GR_Texture_Set_Blending(blending);
    gl.Reset();
    GR_D3D_Start_Frame();
    GR_D3D_Finish_Frame(true);
    const std::string log = gl.Joined();
    const size_t draw = log.rfind("DrawArrays"), last = log.rfind("TexEnvi 8960 8704 ");
    ASSERT_NE(draw, std::string::npos) << blending;
    EXPECT_NE(log.rfind("TexEnvi 8960 8704 7681\n", draw), std::string::npos) << blending;
    EXPECT_GT(last, draw) << blending;
    EXPECT_EQ(log.substr(last, log.find('\n', last) - last),
              blending ? "TexEnvi 8960 8704 8448" : "TexEnvi 8960 8704 7681");
  }
  GR_Texture_Set_Blending(true);
}

TEST_F(PresentFrame, PendingFullscreenSwitchDrawsNoPicture) {
  g_FullscreenSwitchPending = true;
  GR_D3D_Start_Frame();
  GR_D3D_Finish_Frame(true);
  EXPECT_EQ(gl.Count("DrawArrays"), 0);
  EXPECT_TRUE(gl.Has("Clear 17664"));  // colour, depth and stencil
}

// Mouse positions through the room's views.
TEST(MouseMapping, ViewsMapWindowPositionsIntoTheRoom) {
  WindowView views[8] = {};
  views[0] = {true, true, 0, 0, 640, 480, 0, 0, 320, 240, 0.0f};
  Window_SetRoomViews(views);
  int x, y;
  Window_MouseToRoom(160, 120, &x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  // An overlapping higher view wins.
  views[1] = {true, true, 1000, 1000, 320, 240, 0, 0, 320, 240, 0.0f};
  Window_MouseToRoom(10, 10, &x, &y);
  EXPECT_EQ(x, 1010);
  EXPECT_EQ(y, 1010);
  // A view turned by 90 degrees: right of the port centre maps below the view centre.
  WindowView turned = {true, true, 0, 0, 200, 200, 0, 0, 200, 200, 90.0f};
  View_WindowToRoom(turned, 150, 100, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 150);
  // Outside every view: the scaled window position.
  views[1].visible = false;
  views[0].wview = 10;
  views[0].hview = 10;
  Window_MouseToRoom(400, 300, &x, &y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  Window_SetRoomViews(nullptr);
}

// What the frame's end shows the overlay hook: the profiler's frame closed
// with every marker of the frame readable, its time, and the frame's target
// still bound, so that what the hook draws is part of the frame shown.
struct FrameEndSeen {
  int calls = 0;
  int64_t micros = -1;
  int32_t markers = 0, openDepth = -1, targetDepth = -1;
  std::string first;
};
FrameEndSeen s_FrameEndSeen;

TEST_F(PresentFrame, FrameEndHandsTheClosedFrameToTheOverlayHookOnceBeforeItIsShown) {
  TFakeClock clock(1000, 0);
  IClock* previousClock = Clock_SetSource(&clock);
  auto* const previousHook = g_FrameOverlay;
  g_FrameOverlay = [](int64_t micros) {
    FrameEndSeen& seen = s_FrameEndSeen;
    seen.calls++;
    seen.micros = micros;
    seen.markers = Profiler_MarkerCount();
    seen.openDepth = Profiler_OpenDepth();
    seen.targetDepth = Graphics::RenderTargetDepth();
    seen.first = Profiler_MarkerName(0) != nullptr ? Profiler_MarkerName(0) : "";
  };
  s_FrameEndSeen = {};
  ASSERT_TRUE(GR_D3D_Start_Frame());
  Graphics::Clear(0, 1.0f, 0, 2);  // a marker of its own inside the frame
  clock.Advance(2500);
  gl.Reset();
  ASSERT_TRUE(GR_D3D_Finish_Frame(true));
  EXPECT_EQ(s_FrameEndSeen.calls, 1);
  EXPECT_EQ(s_FrameEndSeen.micros, 2500);
  EXPECT_EQ(s_FrameEndSeen.markers, 2);
  EXPECT_EQ(s_FrameEndSeen.openDepth, 0);
  EXPECT_EQ(s_FrameEndSeen.first, "Total");
  EXPECT_EQ(s_FrameEndSeen.targetDepth, 1);
  EXPECT_TRUE(gl.Has("BindFramebuffer 0"));

  // Without the overlay the frame ends and is shown all the same.
  g_FrameOverlay = nullptr;
  ASSERT_TRUE(GR_D3D_Start_Frame());
  Profiler_Begin(0xFF00FF00u, "left open");
  gl.Reset();
  ASSERT_TRUE(GR_D3D_Finish_Frame(true));
  EXPECT_EQ(s_FrameEndSeen.calls, 1);
  EXPECT_TRUE(gl.Has("BindFramebuffer 0"));
  EXPECT_EQ(Graphics::RenderTargetDepth(), 0);
  g_FrameOverlay = previousHook;
  Clock_SetSource(previousClock);
}

}  // namespace
