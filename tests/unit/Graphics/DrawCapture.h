// The graphics fixture with the recording fake keeping the vertices of every
// draw, read back as the vertex formats, so that tests can assert what
// shapes and text wrote into the vertex batch.
#pragma once

#include <cstring>
#include <vector>

#include "GraphicsTestFixture.h"

class DrawFixture : public GraphicsFixture {
 protected:
  struct Draw {
    GLenum mode = 0;
    int stride = 0;
    std::vector<VertexColour> colour;  // stride 16
    std::vector<Vertex2D> v2d;         // stride 24
    size_t Count() const { return stride == 16 ? colour.size() : v2d.size(); }
  };

  void SetUp() override {
    GraphicsFixture::SetUp();
    gl.keepVertices = true;
  }
  // Flushes the batch and hands back what was drawn since the last call.
  std::vector<Draw> Drawn() {
    Graphics::Flush();
    std::vector<Draw> out;
    for (const auto& d : gl.drawn) {
      Draw draw;
      draw.mode = d.mode;
      draw.stride = d.stride;
      if (d.stride == 16) {
        draw.colour.resize(d.bytes.size() / 16);
        std::memcpy(draw.colour.data(), d.bytes.data(), draw.colour.size() * 16);
      } else if (d.stride == 24) {
        draw.v2d.resize(d.bytes.size() / 24);
        std::memcpy(draw.v2d.data(), d.bytes.data(), draw.v2d.size() * 24);
      }
      out.push_back(std::move(draw));
    }
    gl.drawn.clear();
    return out;
  }
};
