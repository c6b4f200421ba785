// A model's recording: the vertices that replaying its commands produced,
// kept as plain triangle, line and point lists so that later draws need no
// replay.  Strips and fans are unrolled into triangles with the winding each
// triangle had in its strip, line strips into line pairs.
#include <cstring>

#include "Graphics_API/CommonOpenGL.h"
#include "Platform/MemoryManager.h"

namespace {

const char* const kSource = "Files/Graphics_API/GraphicsRecorder";

// The most vertices one array holds: what one memory block can take.
constexpr int64_t kMaxVertices = INT32_MAX / int64_t(sizeof(Vertex3D));

Vertex3D* NewArray(int64_t count) {
  return static_cast<Vertex3D*>(MemoryManager::Alloc(int(count * int64_t(sizeof(Vertex3D))), kSource, __LINE__, false));
}

}  // namespace

bool GraphicsRecorder::Grow(Vertex3D** array, int32_t* capacity, int32_t* count, int n) {
  if (n < 0) {
    // Shrink to exactly the count.
    if (*count == *capacity) return true;
    Vertex3D* fresh = *count > 0 ? NewArray(*count) : nullptr;
    if (*count > 0 && fresh == nullptr) return false;
    if (fresh != nullptr) memcpy(fresh, *array, size_t(*count) * sizeof(Vertex3D));
    MemoryManager::Free(*array);
    *array = fresh;
    *capacity = *count;
    return true;
  }
  const int64_t need = int64_t(*count) + n;
  if (need <= *capacity) {
    *count = int32_t(need);
    return true;
  }
  if (need > kMaxVertices) return false;
  int64_t cap = *capacity == 0 ? n : *capacity;
  while (cap < need) cap *= 2;
  if (cap > kMaxVertices) cap = kMaxVertices;
  Vertex3D* fresh = NewArray(cap);
  if (fresh == nullptr) return false;
  if (*count > 0) memcpy(fresh, *array, size_t(*count) * sizeof(Vertex3D));
  MemoryManager::Free(*array);
  *array = fresh;
  *capacity = int32_t(cap);
  *count = int32_t(need);
  return true;
}

bool GraphicsRecorder::Resize(Vertex3D** array, int32_t* capacity, int32_t* count, int n) {
  if (n == 0) return true;
  return Grow(array, capacity, count, n);
}

void GraphicsRecorder::AddVertices(int kind, int count, const Vertex3D* p) {
  if (count <= 0 || p == nullptr) return;
  auto room = [](Vertex3D** array, int32_t* capacity, int32_t* n, int more) -> Vertex3D* {
    const int32_t at = *n;
    if (more <= 0 || !Grow(array, capacity, n, more)) return nullptr;
    return *array + at;
  };
  switch (kind) {
    case 2: {
      // Whole pairs only: an odd vertex would pair the next primitive's
      // vertices wrongly.
      const int n = count & ~1;
      if (Vertex3D* out = room(&lines, &lineCapacity, &lineCount, n)) memcpy(out, p, size_t(n) * sizeof(Vertex3D));
      break;
    }
    case 3: {
      if (count < 2) break;
      Vertex3D* out = room(&lines, &lineCapacity, &lineCount, 2 * (count - 1));
      if (out == nullptr) break;
      for (int i = 0; i + 1 < count; ++i) {
        *out++ = p[i];
        *out++ = p[i + 1];
      }
      break;
    }
    case 4: {
      const int n = count - count % 3;  // whole triangles only
      if (Vertex3D* out = room(&triangles, &triangleCapacity, &triangleCount, n))
        memcpy(out, p, size_t(n) * sizeof(Vertex3D));
      break;
    }
    case 5: {
      if (count < 3) break;
      Vertex3D* out = room(&triangles, &triangleCapacity, &triangleCount, 3 * (count - 2));
      if (out == nullptr) break;
      for (int i = 0; i + 2 < count; ++i) {
        if ((i & 1) == 0) {
          *out++ = p[i];
          *out++ = p[i + 1];
          *out++ = p[i + 2];
        } else {
          *out++ = p[i + 2];
          *out++ = p[i + 1];
          *out++ = p[i];
        }
      }
      break;
    }
    case 6: {
      if (count < 3) break;
      Vertex3D* out = room(&triangles, &triangleCapacity, &triangleCount, 3 * (count - 2));
      if (out == nullptr) break;
      for (int i = 1; i + 1 < count; ++i) {
        *out++ = p[0];
        *out++ = p[i];
        *out++ = p[i + 1];
      }
      break;
    }
    default:
      if (Vertex3D* out = room(&points, &pointCapacity, &pointCount, count))
        memcpy(out, p, size_t(count) * sizeof(Vertex3D));
      break;
  }
}

void GraphicsRecorder::Recolour(uint32_t colour) {
  const uint32_t fresh = colour & ~1u;
  const uint32_t key = colourKey;
  for (Vertex3D* v = triangles, *end = triangles + triangleCount; v < end; ++v)
    if (v->colour == key) v->colour = fresh;
  for (Vertex3D* v = lines, *end = lines + lineCount; v < end; ++v)
    if (v->colour == key) v->colour = fresh;
  for (Vertex3D* v = points, *end = points + pointCount; v < end; ++v)
    if (v->colour == key) v->colour = fresh;
  Graphics::FreeVertexBuffers(this);  // the next draw uploads the new colours
  colourKey = fresh;
}

void GraphicsRecorder::Free() {
  Graphics::FreeVertexBuffers(this);
  MemoryManager::Free(triangles);
  MemoryManager::Free(lines);
  MemoryManager::Free(points);
  triangles = lines = points = nullptr;
  triangleCount = triangleCapacity = lineCount = lineCapacity = pointCount = pointCapacity = 0;
}
