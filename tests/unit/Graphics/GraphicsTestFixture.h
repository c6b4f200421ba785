// A fixture that puts the GL layer on the recording fake and back to its
// start state, graphics ready, drawing to the window.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Platform/Console.h"

class GraphicsFixture : public ::testing::Test {
 protected:
  CGLRecorder gl;
  std::string console;

  void SetUp() override {
    GL_SetApi(&gl);
    Console_SetCapture(&console);
    g_RenderStates = CRenderStateCache();
    Graphics::ResetGLLayerState();
    GR_D3D_Settings_Reset();
    GR_D3D_3D_Reset();
    Graphics::ResetBatch();
    g_GraphicsReady = true;
    Graphics::ForgetTextureBinding();
    Graphics::ResetMatrices();
    g_CurrentFramebuffer = -1;
    g_RenderTargetYSign = 1;
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    gl.Reset();
  }
  void TearDown() override {
    Graphics::ResetBatch();
    Graphics::ForgetTextureBinding();
    Console_SetCapture(nullptr);
    GL_SetApi(nullptr);
    g_GraphicsReady = false;
  }
  // Appends one textured quad (two triangles) of 2D vertices.
  static void Quad(GLTexture* t, float z = 0) {
    auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(4, t, 24, 6));
    for (int i = 0; i < 6; ++i) v[i] = {0, 0, 0xFFFFFFFF, float(i), float(i), z};
  }
};
