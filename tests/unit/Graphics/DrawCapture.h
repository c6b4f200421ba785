// A recording GL fake that also keeps the vertices of every draw, so that
// tests can assert what shapes and text wrote into the vertex batch.
#pragma once

#include <cstring>
#include <vector>

#include "GraphicsTestFixture.h"

class CDrawCapture : public CGLRecorder {
 public:
  struct Draw {
    GLenum mode = 0;
    int stride = 0;
    bool textured = false;
    std::vector<VertexColour> colour;  // stride 16
    std::vector<Vertex2D> v2d;         // stride 24
  };
  std::vector<Draw> draws;

  void DrawArrays(GLenum mode, int first, int count) override {
    CGLRecorder::DrawArrays(mode, first, count);
    Draw d;
    d.mode = mode;
    d.stride = lastDraw.stride;
    d.textured = lastDraw.texcoord;
    const auto* base = static_cast<const uint8_t*>(lastDraw.vertexPtr);
    if (d.stride == 16) {
      d.colour.resize(size_t(count));
      std::memcpy(d.colour.data(), base + first * 16, size_t(count) * 16);
    } else if (d.stride == 24) {
      d.v2d.resize(size_t(count));
      std::memcpy(d.v2d.data(), base - 12 + first * 24, size_t(count) * 24);  // x lies 12 bytes in
    }
    draws.push_back(std::move(d));
  }
  size_t Count(const Draw& d) const { return d.stride == 16 ? d.colour.size() : d.v2d.size(); }
};

// The graphics fixture drawing into a capture.
class DrawFixture : public GraphicsFixture {
 protected:
  CDrawCapture capture;
  void SetUp() override {
    GraphicsFixture::SetUp();
    GL_SetApi(&capture);
  }
  // Flushes the batch and hands back what was drawn since the last call.
  std::vector<CDrawCapture::Draw> Drawn() {
    Graphics::Flush();
    auto out = std::move(capture.draws);
    capture.draws.clear();
    return out;
  }
};
