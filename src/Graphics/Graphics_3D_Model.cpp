// 3D models and their table.  A model holds its commands and one recording
// per texture argument it has been drawn with; the first draw with a texture
// replays the commands through the 3D primitives into a new recording, every
// later one draws that recording.
#include "Graphics/Graphics_3D_Model.h"

#include <cstring>
#include <vector>

#include "Graphics/Graphics_3D_Draw.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"

namespace {

// Passed with __LINE__ to every allocation this file makes through the memory manager.
const char* const kSource = "Files/Graphics/Graphics_3D_Model";

// The model table: an index is a slot, and Destroy leaves a null slot for Create to reuse, so the
// other models keep their indices.
std::vector<C3DModel*> g_Models;

// Gives null for a negative index, one past the end, or a destroyed slot; every table entry point
// goes through this.
C3DModel* Get(int index) {
  if (index < 0 || size_t(index) >= g_Models.size()) return nullptr;
  return g_Models[size_t(index)];
}

// What a recording binds: its texture argument looked up again at every
// draw, so a texture freed since gives none.
GLTexture* Resolve(int texture) {
  // -1 means untextured and binds nothing.
  if (texture == -1) return nullptr;
  return GR_Texture_Get_Object(GR_Texture_From_Argument(texture, nullptr));
}

// Turns a stored float back into the whole-number argument it was saved from: primitive kind,
// colour, flag or step count.
int32_t Whole(float value) { return Num::RoundToInt32(double(value)); }

// The command kinds whose vertices take the draw colour.
bool TakesDrawColour(int kind) {
  // The plain, texture, normal and normal-texture vertex forms use the draw colour. The six shapes
  // do too, because each shape vertex goes through the normal-texture form. Kinds 3, 5, 7 and 9
  // carry their own colour.
  return kind == 2 || kind == 4 || kind == 6 || kind == 8 || (kind >= 10 && kind <= 15);
}

}  // namespace

C3DModel::~C3DModel() { Clear(); }

bool C3DModel::Reserve(int32_t capacity) {
  // Never shrinks: an equal or smaller request succeeds without touching the table.
  if (capacity <= m_Capacity) return true;
  auto* fresh = static_cast<C3DModelCommand*>(
      MemoryManager::Alloc(int(int64_t(capacity) * int64_t(sizeof(C3DModelCommand))), kSource, __LINE__, false));
  // On failure the old table and count stay as they were.
  if (fresh == nullptr) return false;
  // Only the used commands are copied, because the slots past m_Count hold nothing of value.
  if (m_Count > 0) memcpy(fresh, m_Commands, size_t(m_Count) * sizeof(C3DModelCommand));
  MemoryManager::Free(m_Commands);
  m_Commands = fresh;
  m_Capacity = capacity;
  return true;
}

void C3DModel::AddCommand(int kind, float v1, float v2, float v3, float v4, float v5, float v6, float v7, float v8,
                          float v9, float v10) {
  if (m_Count == m_Capacity) {
    // 32 slots first, then twice the count; a table that cannot grow takes
    // no more commands.
    constexpr int32_t kMax = INT32_MAX / int32_t(sizeof(C3DModelCommand));
    // Example: capacity 0 gives 32, a full 32 gives 64, then 128. Near the limit it jumps to kMax;
    // after that, grown equals the count and the command is dropped.
    const int32_t grown = m_Capacity == 0 ? 32 : (m_Count > kMax / 2 ? kMax : m_Count * 2);
    if (grown <= m_Count || !Reserve(grown)) return;
  }
  // Values not passed default to 0 through the declaration, so every command stores ten floats.
  m_Commands[m_Count++] = {kind, {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10}};
}

void C3DModel::Clear() {
  MemoryManager::Free(m_Commands);
  m_Commands = nullptr;
  m_Count = m_Capacity = 0;
  // Each recording's next is read before the recording is deleted, and Free releases what it holds
  // before the object itself goes.
  for (GraphicsRecorder* r = m_Head; r != nullptr;) {
    GraphicsRecorder* next = r->next;
    r->Free();
    delete r;
    r = next;
  }
  // With the list empty, the next Draw replays the commands afresh for every texture.
  m_Head = m_Tail = nullptr;
  m_RecordingCount = 0;
}

void C3DModel::Record(GraphicsRecorder* recording, int texture) {
  // While a recorder is set, the primitives send their batches to it instead of the engine. It is
  // reset at the end so that later immediate drawing reaches the engine's batch again.
  GR_D3D_Set_Recorder(recording);
  bool drawColour = false;
  for (int32_t i = 0; i < m_Count; ++i) {
    const C3DModelCommand& c = m_Commands[i];
    const float* v = c.values;
    // The flag records whether any vertex in this recording depends on the draw colour, and it is
    // kept across all commands.
    if (TakesDrawColour(c.kind)) drawColour = true;
    switch (c.kind) {
      case 0: GR_D3D_Primitive_Begin(Whole(v[0]), texture); break;
      case 1: GR_D3D_Primitive_End(); break;
      case 2: GR_D3D_Vertex(v[0], v[1], v[2]); break;
      case 3: GR_D3D_Vertex_Color(v[0], v[1], v[2], Whole(v[3]), v[4]); break;
      case 4: GR_D3D_Vertex_Texture(v[0], v[1], v[2], v[3], v[4]); break;
      case 5: GR_D3D_Vertex_Texture_Color(v[0], v[1], v[2], v[3], v[4], Whole(v[5]), v[6]); break;
      case 6: GR_D3D_Vertex_Normal(v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case 7: GR_D3D_Vertex_Normal_Color(v[0], v[1], v[2], v[3], v[4], v[5], Whole(v[6]), v[7]); break;
      case 8: GR_D3D_Vertex_Normal_Texture(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); break;
      case 9:
        GR_D3D_Vertex_Normal_Texture_Color(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], Whole(v[8]), v[9]);
        break;
      case 10: GR_D3D_Draw_Block(v[0], v[1], v[2], v[3], v[4], v[5], texture, v[6], v[7]); break;
      case 11:
        GR_D3D_Draw_Cylinder(v[0], v[1], v[2], v[3], v[4], v[5], texture, v[6], v[7], Whole(v[8]) != 0, Whole(v[9]));
        break;
      case 12:
        GR_D3D_Draw_Cone(v[0], v[1], v[2], v[3], v[4], v[5], texture, v[6], v[7], Whole(v[8]) != 0, Whole(v[9]));
        break;
      case 13: GR_D3D_Draw_Ellipsoid(v[0], v[1], v[2], v[3], v[4], v[5], texture, v[6], v[7], Whole(v[8])); break;
      case 14: GR_D3D_Draw_Wall(v[0], v[1], v[2], v[3], v[4], v[5], texture, v[6], v[7]); break;
      case 15: GR_D3D_Draw_Floor(v[0], v[1], v[2], v[3], v[4], v[5], texture, v[6], v[7]); break;
      default: break;  // an unknown kind (from a file) is skipped
    }
  }
  GR_D3D_Set_Recorder(nullptr);
  if (!drawColour) recording->colourKey = 0;
}

void C3DModel::Draw(float x, float y, float z, int texture) {
  // The low bit is masked off, just as it is on vertices that take the draw colour, so the key
  // compares colours alone.
  const uint32_t key = g_DrawColour & ~1u;
  GraphicsRecorder* recording = m_Head;
  while (recording != nullptr && recording->texture != texture) recording = recording->next;
  if (recording != nullptr) {
    // An existing recording is reused, and Recolour is called only when its key differs from the
    // current draw colour.
    if (recording->colourKey != key) recording->Recolour(g_DrawColour);
  } else {
    recording = new GraphicsRecorder();
    recording->texture = texture;
    // The recording is keyed with the current colour before it is made, because Record bakes the
    // current draw colour into its draw-colour vertices.
    recording->colourKey = key;
    recording->previous = m_Tail;
    if (m_Tail != nullptr) m_Tail->next = recording;
    else m_Head = recording;
    m_Tail = recording;
    ++m_RecordingCount;
    // Recording happens only here, on the first draw with this texture, so commands added later
    // never reach existing recordings.
    Record(recording, texture);
  }
  // The texture is looked up on every draw, not only when the recording is made.
  recording->glTexture = Resolve(texture);
  // The recording is drawn at x, y, z; the commands themselves are not replayed.
  Graphics::DrawRecording(recording, x, y, z);
}

// --- The table ----------------------------------------------------------------

C3DModel* GR_D3D_Model_Get(int index) { return Get(index); }

int GR_D3D_Model_Create() {
  // The lowest free slot is reused first: with models at 0, 1 and 2 and model 1 destroyed, the
  // next create returns 1.
  for (size_t i = 0; i < g_Models.size(); ++i) {
    if (g_Models[i] == nullptr) {
      g_Models[i] = new C3DModel();
      return int(i);
    }
  }
  g_Models.push_back(new C3DModel());
  return int(g_Models.size() - 1);
}

void GR_D3D_Model_Destroy(int index) {
  C3DModel* m = Get(index);
  if (m == nullptr) return;
  // The destructor runs Clear, freeing the commands and recordings, and the slot stays for reuse.
  delete m;
  g_Models[size_t(index)] = nullptr;
}

void GR_D3D_Model_Free_All() {
  for (C3DModel*& m : g_Models) {
    delete m;
    m = nullptr;
  }
  // clear and shrink_to_fit release the table's own storage, and indices restart at 0.
  g_Models.clear();
  g_Models.shrink_to_fit();
}

void GR_D3D_Model_Clear(int index) {
  if (C3DModel* m = Get(index)) m->Clear();
}

bool GR_D3D_Model_Load(int index, const char* path) {
  C3DModel* m = Get(index);
  // The check comes first, so Load is never called for a missing model.
  return m != nullptr && m->Load(path);
}

bool GR_D3D_Model_Save(int index, const char* path) {
  const C3DModel* m = Get(index);
  return m != nullptr && m->Save(path);
}

void GR_D3D_Model_Draw(int index, float x, float y, float z, int texture) {
  if (C3DModel* m = Get(index)) m->Draw(x, y, z, texture);
}

// Each wrapper must name its parameter index. Every argument becomes a float, so kinds, colours,
// flags and step counts are stored as floats and rounded back in Record.
#define MODEL_COMMAND(...)              \
  if (C3DModel* m = Get(index)) m->AddCommand(__VA_ARGS__)

void GR_D3D_Model_Primitive_Begin(int index, int kind) { MODEL_COMMAND(0, float(kind)); }
void GR_D3D_Model_Primitive_End(int index) { MODEL_COMMAND(1); }
void GR_D3D_Model_Vertex(int index, float x, float y, float z) { MODEL_COMMAND(2, x, y, z); }
void GR_D3D_Model_Vertex_Color(int index, float x, float y, float z, int32_t colour, float alpha) {
  MODEL_COMMAND(3, x, y, z, float(colour), alpha);
}
void GR_D3D_Model_Vertex_Texture(int index, float x, float y, float z, float u, float v) {
  MODEL_COMMAND(4, x, y, z, u, v);
}
void GR_D3D_Model_Vertex_Texture_Color(int index, float x, float y, float z, float u, float v, int32_t colour,
                                       float alpha) {
  MODEL_COMMAND(5, x, y, z, u, v, float(colour), alpha);
}
void GR_D3D_Model_Vertex_Normal(int index, float x, float y, float z, float nx, float ny, float nz) {
  MODEL_COMMAND(6, x, y, z, nx, ny, nz);
}
void GR_D3D_Model_Vertex_Normal_Color(int index, float x, float y, float z, float nx, float ny, float nz,
                                      int32_t colour, float alpha) {
  MODEL_COMMAND(7, x, y, z, nx, ny, nz, float(colour), alpha);
}
void GR_D3D_Model_Vertex_Normal_Texture(int index, float x, float y, float z, float nx, float ny, float nz, float u,
                                        float v) {
  MODEL_COMMAND(8, x, y, z, nx, ny, nz, u, v);
}
void GR_D3D_Model_Vertex_Normal_Texture_Color(int index, float x, float y, float z, float nx, float ny, float nz,
                                              float u, float v, int32_t colour, float alpha) {
  MODEL_COMMAND(9, x, y, z, nx, ny, nz, u, v, float(colour), alpha);
}
void GR_D3D_Model_Block(int index, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v) {
  MODEL_COMMAND(10, x1, y1, z1, x2, y2, z2, h, v);
}
void GR_D3D_Model_Cylinder(int index, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v,
                           bool closed, int steps) {
  // closed is stored as 1 or 0 and read back as Whole(v[8]) != 0.
  MODEL_COMMAND(11, x1, y1, z1, x2, y2, z2, h, v, closed ? 1.0f : 0.0f, float(steps));
}
void GR_D3D_Model_Cone(int index, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v,
                       bool closed, int steps) {
  MODEL_COMMAND(12, x1, y1, z1, x2, y2, z2, h, v, closed ? 1.0f : 0.0f, float(steps));
}
void GR_D3D_Model_Ellipsoid(int index, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v,
                            int steps) {
  MODEL_COMMAND(13, x1, y1, z1, x2, y2, z2, h, v, float(steps));
}
void GR_D3D_Model_Wall(int index, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v) {
  MODEL_COMMAND(14, x1, y1, z1, x2, y2, z2, h, v);
}
void GR_D3D_Model_Floor(int index, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v) {
  MODEL_COMMAND(15, x1, y1, z1, x2, y2, z2, h, v);
}
