// The vertex batch: one static buffer that every drawing call of the engine
// appends to, drawn with a single glDrawArrays whenever an incompatible
// request, a pending state change or an explicit flush arrives.
//
// The pending vertices reach GL through one stream buffer object: at every
// draw its storage is given up at the batch's full size (so GL never waits
// for an earlier draw that still reads it) and the vertices are written at
// its start.  Client arrays pointing into the batch would have the driver
// copy them into freshly allocated memory at every draw, whose page faults
// cost more than the drawing of small sprites; a GL without buffer objects
// still draws from client arrays.
#include <algorithm>
#include <cstring>

#include "Base/Matrix.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

// Draw calls issued by Graphics::Flush this frame (the debug overlay's
// count); a model's triangles drawn straight from its recording are not
// batch draws and are not counted.
int32_t g_GraphicsDrawCalls = 0;

namespace {

constexpr int kMaxVerts = 16384;

struct VertexBatch {
  int32_t kind = -1;
  GLTexture* texture = nullptr;
  int32_t stride = 24;
  int32_t count = 0;
  alignas(16) uint8_t buffer[kMaxVerts * 36];
};

VertexBatch s_Batch;

// The stream buffer's GL name: 0 until the first draw makes it, -1 when GL
// has no buffer objects (the batch then draws from client arrays).
int64_t s_StreamBuffer = 0;

// Hands the pending vertices to GL and answers where the arrays start: an
// offset into the stream buffer (bound), or the batch buffer itself.
const uint8_t* UploadPending(int bytes) {
  if (s_StreamBuffer == 0) {
    const GLuint name = g_GL->GenBuffer();
    s_StreamBuffer = name != 0 ? int64_t(name) : -1;
  }
  if (s_StreamBuffer < 0) return s_Batch.buffer;
  g_GL->BindBuffer(GL_ARRAY_BUFFER, GLuint(s_StreamBuffer));
  g_GL->BufferData(GL_ARRAY_BUFFER, long(sizeof s_Batch.buffer), nullptr, GL_STREAM_DRAW);
  g_GL->BufferSubData(GL_ARRAY_BUFFER, 0, long(s_Batch.count) * bytes, s_Batch.buffer);
  return nullptr;
}

GLenum ModeOf(int kind) {
  switch (kind) {
    case 1: return GL_POINTS;
    case 2: return GL_LINES;
    case 3: return GL_LINE_STRIP;
    case 4: return GL_TRIANGLES;
    case 5: return GL_TRIANGLE_STRIP;
    case 6: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

void CheckFlushError(int step) {
  GLenum e = g_GL->GetError();
  if (e != GL_NO_ERROR) g_DebugConsole->Output("OpenGL Error: Graphics::Flush(%d): 0x%04X\n", step, e);
}

}  // namespace

namespace Graphics {

GLTexture* BatchTexture() { return s_Batch.texture; }
int BatchCount() { return s_Batch.count; }
int GetMaxVerts() { return kMaxVerts; }

void* AllocVerts(int kind, GLTexture* texture, int stride, int count) {
  if (count < 0) count = 0;
  if (count > kMaxVerts) count = kMaxVerts;  // callers split longer runs
  bool append = kind == s_Batch.kind && texture == s_Batch.texture && stride == s_Batch.stride && kind != 3 &&
                kind != 5 && kind != 6 && s_Batch.count + count <= kMaxVerts && !g_RenderStates.Dirty();
  if (!append) {
    Flush();
    s_Batch.kind = kind;
    s_Batch.texture = texture;
    s_Batch.stride = stride;
  }
  // The buffer holds 16384 vertices of the widest format, so any stride up to
  // 36 bytes fits; an odd stride is drawn as Vertex3D.
  int bytes = stride == 16 || stride == 24 ? stride : 36;
  uint8_t* p = s_Batch.buffer + size_t(s_Batch.count) * size_t(bytes);
  s_Batch.count += count;
  return p;
}

int ReturnVerts(int n) {
  int give = std::clamp(n, 0, s_Batch.count);
  s_Batch.count -= give;
  return n;
}

void ResetBatch() {
  s_Batch.kind = -1;
  s_Batch.count = 0;
}

void ForgetStreamBuffer() { s_StreamBuffer = 0; }

void Flush() {
  if (s_Batch.kind >= 0) {
    CheckFlushError(1);
    SetTexture(0, s_Batch.texture);
    CheckFlushError(2);
    GLenum mode = ModeOf(s_Batch.kind);
    int posSize = g_3DEnabled ? 3 : 2;
    const uint8_t* b = UploadPending(s_Batch.stride == 16 || s_Batch.stride == 24 ? s_Batch.stride : 36);
    bool textured = s_Batch.texture != nullptr;
    switch (s_Batch.stride) {
      case 16:
        g_GL->EnableClientState(GL_VERTEX_ARRAY);
        g_GL->VertexPointer(posSize, GL_FLOAT, 16, b);
        g_GL->EnableClientState(GL_COLOR_ARRAY);
        g_GL->ColorPointer(4, GL_UNSIGNED_BYTE, 16, b + 12);
        g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
        g_GL->DisableClientState(GL_NORMAL_ARRAY);
        break;
      case 24:
        g_GL->EnableClientState(GL_COLOR_ARRAY);
        g_GL->ColorPointer(4, GL_UNSIGNED_BYTE, 24, b + 8);
        g_GL->EnableClientState(GL_VERTEX_ARRAY);
        g_GL->VertexPointer(posSize, GL_FLOAT, 24, b + 12);
        if (textured) {
          g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
          g_GL->TexCoordPointer(2, GL_FLOAT, 24, b);
        } else {
          g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        g_GL->DisableClientState(GL_NORMAL_ARRAY);
        break;
      default:
        g_GL->EnableClientState(GL_VERTEX_ARRAY);
        g_GL->VertexPointer(posSize, GL_FLOAT, 36, b);
        g_GL->EnableClientState(GL_COLOR_ARRAY);
        g_GL->ColorPointer(4, GL_UNSIGNED_BYTE, 36, b + 24);
        if (textured) {
          g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
          g_GL->TexCoordPointer(2, GL_FLOAT, 36, b + 28);
        } else {
          g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        g_GL->EnableClientState(GL_NORMAL_ARRAY);
        g_GL->NormalPointer(GL_FLOAT, 36, b + 12);
        break;
    }
    g_GL->DrawArrays(mode, 0, s_Batch.count);
    CheckFlushError(3);
    // Other drawing (a model's arrays) points into memory of its own.
    if (s_StreamBuffer > 0) g_GL->BindBuffer(GL_ARRAY_BUFFER, 0);
    ++g_GraphicsDrawCalls;
    s_Batch.kind = -1;
    s_Batch.count = 0;
  }
  g_RenderStates.Apply();
}

// Called when a texture is freed: pending vertices for it draw untextured,
// and a later texture at the same address is never mistaken for it.
void BatchForgetTexture(GLTexture* texture) {
  if (s_Batch.texture == texture) s_Batch.texture = nullptr;
}

VertexBufferList* CreateVertexBuffers(const Vertex3D* vertices, int count) {
  constexpr int kPerBuffer = 999999;
  auto* list = new VertexBufferList();
  if (count <= 0) return list;
  list->count = (count + kPerBuffer - 1) / kPerBuffer;
  list->names = new uint32_t[list->count];
  list->vertexCounts = new int32_t[list->count];
  int done = 0;
  for (int i = 0; i < list->count; ++i) {
    int n = std::min(kPerBuffer, count - done);
    GLuint name = g_GL->GenBuffer();
    g_GL->BindBuffer(GL_ARRAY_BUFFER, name);
    g_GL->BufferData(GL_ARRAY_BUFFER, long(n) * 36, vertices + done, GL_STATIC_DRAW);
    list->names[i] = name;
    list->vertexCounts[i] = n;
    done += n;
  }
  g_GL->BindBuffer(GL_ARRAY_BUFFER, 0);
  return list;
}

void FreeVertexBuffers(GraphicsRecorder* recording) {
  if (!UsingVertexBuffers() || !recording || !recording->buffers) return;
  VertexBufferList* list = recording->buffers;
  for (int i = 0; i < list->count; ++i) g_GL->DeleteBuffer(list->names[i]);
  delete[] list->names;
  delete[] list->vertexCounts;
  delete list;
  recording->buffers = nullptr;
}

void DrawRecording(GraphicsRecorder* rec, float x, float y, float z) {
  if (!rec) return;
  Matrix4x4 world, trans = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}, product;
  GetMatrix(2, world.m);
  Matrix_Multiply(&product, &trans, &world);
  SetMatrix(2, product.m);

  bool repeat = GR_Texture_Get_Repeat();
  GR_Texture_Set_Repeat(true);
  Flush();

  if (rec->triangleCount > 0 && rec->triangles) {
    g_GL->EnableClientState(GL_VERTEX_ARRAY);
    g_GL->EnableClientState(GL_NORMAL_ARRAY);
    g_GL->EnableClientState(GL_COLOR_ARRAY);
    if (rec->glTexture) {
      SetTexture(0, rec->glTexture);
      g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
      SetTexture(0, nullptr);
      g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (!UsingVertexBuffers()) {
      constexpr int kChunk = 1000000 / 3 * 3;
      int done = 0;
      while (done < rec->triangleCount) {
        int n = std::min(kChunk, rec->triangleCount - done);
        n -= n % 3;
        if (n <= 0) break;
        const uint8_t* b = reinterpret_cast<const uint8_t*>(rec->triangles + done);
        g_GL->VertexPointer(3, GL_FLOAT, 36, b);
        g_GL->NormalPointer(GL_FLOAT, 36, b + 12);
        g_GL->ColorPointer(4, GL_UNSIGNED_BYTE, 36, b + 24);
        g_GL->TexCoordPointer(2, GL_FLOAT, 36, b + 28);
        g_GL->DrawArrays(GL_TRIANGLES, 0, n);
        done += n;
      }
    } else {
      if (!rec->buffers) {
        GraphicsRecorder::Resize(&rec->triangles, &rec->triangleCapacity, &rec->triangleCount, -1);
        rec->buffers = CreateVertexBuffers(rec->triangles, rec->triangleCount);
      }
      for (int i = 0; i < rec->buffers->count; ++i) {
        g_GL->BindBuffer(GL_ARRAY_BUFFER, rec->buffers->names[i]);
        const uint8_t* b = nullptr;
        g_GL->VertexPointer(3, GL_FLOAT, 36, b);
        g_GL->NormalPointer(GL_FLOAT, 36, b + 12);
        g_GL->ColorPointer(4, GL_UNSIGNED_BYTE, 36, b + 24);
        g_GL->TexCoordPointer(2, GL_FLOAT, 36, b + 28);
        g_GL->DrawArrays(GL_TRIANGLES, 0, rec->buffers->vertexCounts[i]);
      }
      g_GL->BindBuffer(GL_ARRAY_BUFFER, 0);
    }
    g_GL->DisableClientState(GL_VERTEX_ARRAY);
    g_GL->DisableClientState(GL_NORMAL_ARRAY);
    g_GL->DisableClientState(GL_COLOR_ARRAY);
    g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
  }

  for (int done = 0; rec->lines && done < rec->lineCount;) {
    int n = std::min(kMaxVerts, rec->lineCount - done);
    n &= ~1;
    if (n <= 0) break;
    void* p = AllocVerts(2, rec->glTexture, 36, n);
    memcpy(p, rec->lines + done, size_t(n) * 36);
    done += n;
  }
  for (int done = 0; rec->points && done < rec->pointCount;) {
    int n = std::min(kMaxVerts, rec->pointCount - done);
    void* p = AllocVerts(1, rec->glTexture, 36, n);
    memcpy(p, rec->points + done, size_t(n) * 36);
    done += n;
  }

  Flush();
  GR_Texture_Set_Repeat(repeat);
  SetMatrix(2, world.m);
}

}  // namespace Graphics
