// 3D models: lists of drawing commands (primitive begin and end, the eight
// vertex forms, the six shapes) with their arguments, kept in a table
// addressed by index.  Drawing a model replays its commands once per texture
// argument into a recording, which every later draw with that texture shows
// directly; vertices that took the draw colour are recoloured in place when
// the draw colour has changed.  Models are saved and loaded as text.
#pragma once

#include <cstdint>

struct GraphicsRecorder;

// Command kinds: 0 primitive begin, 1 primitive end, 2..9 the vertex forms
// (plain, colour, texture, texture and colour, normal, normal and colour,
// normal and texture, normal texture and colour), 10 block, 11 cylinder,
// 12 cone, 13 ellipsoid, 14 wall, 15 floor.  Every argument is held as a
// float; whole numbers are rounded back when replayed; unused values are 0.
struct C3DModelCommand {
  int32_t kind;
  float values[10];
};
static_assert(sizeof(C3DModelCommand) == 44);

class C3DModel {
 public:
  C3DModel() = default;
  ~C3DModel();
  C3DModel(const C3DModel&) = delete;
  C3DModel& operator=(const C3DModel&) = delete;

  void AddCommand(int kind, float v1 = 0, float v2 = 0, float v3 = 0, float v4 = 0, float v5 = 0, float v6 = 0,
                  float v7 = 0, float v8 = 0, float v9 = 0, float v10 = 0);
  void Draw(float x, float y, float z, int texture);
  // Frees the commands and the recordings.
  void Clear();
  // The text format: false when the file cannot be written, or when it
  // cannot be read or does not begin with the version line "100" (the model
  // is cleared first either way).
  bool Save(const char* path) const;
  bool Load(const char* path);
  // Reads the model text from memory (Load's work, and the fuzz target's).
  bool LoadFromMemory(const uint8_t* data, int32_t size);

  int32_t Count() const { return m_Count; }
  const C3DModelCommand* Command(int i) const { return i >= 0 && i < m_Count ? &m_Commands[i] : nullptr; }
  int RecordingCount() const { return m_RecordingCount; }
  GraphicsRecorder* FirstRecording() const { return m_Head; }

 private:
  bool Reserve(int32_t capacity);
  void Record(GraphicsRecorder* recording, int texture);

  int32_t m_Count = 0;
  int32_t m_Capacity = 0;
  C3DModelCommand* m_Commands = nullptr;
  GraphicsRecorder* m_Head = nullptr;
  GraphicsRecorder* m_Tail = nullptr;
  int32_t m_RecordingCount = 0;
};

// The model table.  Every operation but create does nothing (or answers
// false) for an index that names no model.
int GR_D3D_Model_Create();
void GR_D3D_Model_Destroy(int index);
void GR_D3D_Model_Clear(int index);
bool GR_D3D_Model_Load(int index, const char* path);
bool GR_D3D_Model_Save(int index, const char* path);
void GR_D3D_Model_Draw(int index, float x, float y, float z, int texture);
void GR_D3D_Model_Primitive_Begin(int index, int kind);
void GR_D3D_Model_Primitive_End(int index);
void GR_D3D_Model_Vertex(int index, float x, float y, float z);
void GR_D3D_Model_Vertex_Color(int index, float x, float y, float z, int32_t colour, float alpha);
void GR_D3D_Model_Vertex_Texture(int index, float x, float y, float z, float u, float v);
void GR_D3D_Model_Vertex_Texture_Color(int index, float x, float y, float z, float u, float v, int32_t colour,
                                       float alpha);
void GR_D3D_Model_Vertex_Normal(int index, float x, float y, float z, float nx, float ny, float nz);
void GR_D3D_Model_Vertex_Normal_Color(int index, float x, float y, float z, float nx, float ny, float nz,
                                      int32_t colour, float alpha);
void GR_D3D_Model_Vertex_Normal_Texture(int index, float x, float y, float z, float nx, float ny, float nz, float u,
                                        float v);
void GR_D3D_Model_Vertex_Normal_Texture_Color(int index, float x, float y, float z, float nx, float ny, float nz,
                                              float u, float v, int32_t colour, float alpha);
void GR_D3D_Model_Block(int index, float x1, float y1, float z1, float x2, float y2, float z2, float hrepeat,
                        float vrepeat);
void GR_D3D_Model_Cylinder(int index, float x1, float y1, float z1, float x2, float y2, float z2, float hrepeat,
                           float vrepeat, bool closed, int steps);
void GR_D3D_Model_Cone(int index, float x1, float y1, float z1, float x2, float y2, float z2, float hrepeat,
                       float vrepeat, bool closed, int steps);
void GR_D3D_Model_Ellipsoid(int index, float x1, float y1, float z1, float x2, float y2, float z2, float hrepeat,
                            float vrepeat, int steps);
void GR_D3D_Model_Wall(int index, float x1, float y1, float z1, float x2, float y2, float z2, float hrepeat,
                       float vrepeat);
void GR_D3D_Model_Floor(int index, float x1, float y1, float z1, float x2, float y2, float z2, float hrepeat,
                        float vrepeat);

// The model of an index, or null (tests).
C3DModel* GR_D3D_Model_Get(int index);
// Destroys every model and empties the table (shutdown, tests).
void GR_D3D_Model_Free_All();
