// Saved games.  Loading is queued and happens first thing in the next step.
// A saved game is a file read at run time, so before anything of the
// running game changes the whole record is walked once without effect:
// every count is checked against the bytes that remain, every text must end
// inside the data, and the current room and every object index must name
// something that exists.  Only a record that passes is restored.
#include "Run/Run_Save.h"

#include <cstring>
#include <vector>

#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Game.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceWorld.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Support_Buffer.h"
#include "Support/Support_GameData.h"
#include "Variable/Variable_Main.h"

int32_t g_QueuedLoad = -1;
int32_t g_LoadGameTempBuffer = -1;

namespace {

constexpr int32_t kSaveBufferSize = 131072;

void PutS32(IBuffer* b, int32_t v) { b->Write(eBuffer_S32, CValue(static_cast<double>(v))); }
void PutF64(IBuffer* b, double v) { b->Write(eBuffer_F64, CValue(v)); }

int32_t GetS32(IBuffer* b) {
  CValue v;
  b->Read(eBuffer_S32, v);
  return Num::TruncToInt32(v.val);
}
double GetF64(IBuffer* b) {
  CValue v;
  b->Read(eBuffer_F64, v);
  return v.val;
}
// An owned caption from the buffer (null for the stored null text).
void GetCaption(IBuffer* b, char** caption) {
  char* text = b->ReadString();
  Run_SetCaption(caption, text);
  if (text != nullptr) MemoryManager::Free(text);
}

// --- The checking walk -----------------------------------------------------------

// A read-only cursor over a buffer's bytes that follows the buffer's own
// alignment rule (the position is rounded up to the alignment grid before
// each typed read) and never reads past its size.
class SaveCursor {
 public:
  explicit SaveCursor(const IBuffer* b)
      : m_Data(b->data), m_Size(b->data != nullptr ? b->size : 0), m_Align(b->alignment), m_Phase(b->alignPhase) {}

  bool Word(int32_t width, int32_t* out = nullptr) {
    Align();
    if (m_Pos + width > m_Size) return Fail();
    if (out != nullptr) std::memcpy(out, m_Data + m_Pos, 4);
    m_Pos += width;
    return true;
  }
  bool Words(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
      if (!Word(4)) return false;
    return true;
  }
  bool Text() {
    Align();
    if (m_Pos >= m_Size) return Fail();
    const void* end = std::memchr(m_Data + m_Pos, 0, static_cast<size_t>(m_Size - m_Pos));
    if (end == nullptr) return Fail();
    m_Pos = static_cast<const uint8_t*>(end) - m_Data + 1;
    return true;
  }
  // A count of elements of at least minBytes each that the rest can hold.
  bool Count(int64_t minBytes, int32_t* count) {
    if (!Word(4, count)) return false;
    Align();
    if (*count < 0 || static_cast<int64_t>(*count) * minBytes > m_Size - m_Pos) return Fail();
    return true;
  }
  bool ok() const { return m_Ok; }

 private:
  void Align() {
    if (m_Align <= 1) return;
    m_Pos = (m_Pos + m_Phase + m_Align - 1) / m_Align * m_Align - m_Phase;
  }
  bool Fail() {
    m_Ok = false;
    return false;
  }
  const uint8_t* m_Data;
  int64_t m_Size;
  int64_t m_Pos = 0;
  int64_t m_Align;
  int64_t m_Phase;
  bool m_Ok = true;
};

// A stored value: s32 kind, f64 real, text.
constexpr int64_t kValueBytes = 4 + 8 + 1;

bool CheckValue(SaveCursor& c) { return c.Word(4) && c.Word(8) && c.Text(); }

bool CheckVariableList(SaveCursor& c) {
  int32_t variables;
  if (!c.Count(1 + kValueBytes + 4, &variables)) return false;
  for (int32_t v = 0; v < variables; ++v) {
    int32_t rows;
    if (!c.Text() || !CheckValue(c) || !c.Count(4, &rows)) return false;
    for (int32_t r = 0; r < rows; ++r) {
      int32_t cells;
      if (!c.Count(kValueBytes, &cells)) return false;
      for (int32_t i = 0; i < cells; ++i)
        if (!CheckValue(c)) return false;
    }
  }
  return true;
}

// The fixed words of an instance record before its variables; the second
// is the object index.
constexpr int32_t kInstanceWords = 61;

bool CheckInstances(SaveCursor& c) {
  int32_t count;
  if (!c.Count(kInstanceWords * 4, &count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t object = 0;
    if (!c.Word(4) || !c.Word(4, &object) || !c.Words(kInstanceWords - 2)) return false;
    if (!Object_Exists(object)) return false;
    if (!CheckVariableList(c)) return false;
  }
  return true;
}

constexpr int32_t kLayerWords = 13;
constexpr int32_t kViewWords = 16;
constexpr int32_t kTileWords = 14;

bool CheckRoom(SaveCursor& c) {
  int32_t tiles;
  if (!c.Text() || !c.Words(6) || !c.Text()) return false;
  if (!c.Words(kRoomLayers * kLayerWords + 1 + kRoomViews * kViewWords)) return false;
  if (!c.Count(kTileWords * 4, &tiles) || !c.Words(tiles * kTileWords)) return false;
  return CheckInstances(c) && CheckInstances(c);
}

bool CheckRunState(SaveCursor& c, int32_t* room) {
  int32_t version = 0;
  if (!c.Word(4, &version) || version != kSavedGameVersion) return false;
  return c.Word(4) && c.Word(4, room) && c.Words(5) && c.Text() && c.Words(2) && c.Text() && c.Word(8) &&
         c.Word(4) && c.Text() && c.Words(3);
}

// --- Writing and reading ------------------------------------------------------------

void WriteRunState(IBuffer* b) {
  PutS32(b, kSavedGameVersion);
  PutS32(b, g_GameId);
  PutS32(b, g_CurrentRoomIndex);
  PutS32(b, g_NewRoom);
  PutS32(b, g_TransitionKind);
  PutS32(b, g_Score);
  PutS32(b, g_ShowScore);
  PutS32(b, g_CaptionsSet);
  b->WriteString(g_CaptionScore);
  PutS32(b, g_Lives);
  PutS32(b, g_ShowLives);
  b->WriteString(g_CaptionLives);
  PutF64(b, g_Health);
  PutS32(b, g_ShowHealth);
  b->WriteString(g_CaptionHealth);
  PutS32(b, g_CursorSprite);
  PutS32(b, g_StepCount);
  PutS32(b, g_DrawEnabled);
}

// Reads the run-state record; the current room index goes to *room.
bool ReadRunState(IBuffer* b, int32_t* room) {
  if (GetS32(b) != kSavedGameVersion) return false;
  GetS32(b);  // game id: not compared
  *room = GetS32(b);
  g_NewRoom = GetS32(b);
  g_TransitionKind = GetS32(b);
  g_Score = GetS32(b);
  g_ShowScore = static_cast<uint8_t>(GetS32(b));
  g_CaptionsSet = static_cast<uint8_t>(GetS32(b));
  GetCaption(b, &g_CaptionScore);
  g_Lives = GetS32(b);
  g_ShowLives = static_cast<uint8_t>(GetS32(b));
  GetCaption(b, &g_CaptionLives);
  g_Health = GetF64(b);
  g_ShowHealth = static_cast<uint8_t>(GetS32(b));
  GetCaption(b, &g_CaptionHealth);
  g_CursorSprite = GetS32(b);
  g_StepCount = GetS32(b);
  g_DrawEnabled = static_cast<uint8_t>(GetS32(b));
  return true;
}

// A room that is not current keeps its instances outside the object lists
// and the id table until it is entered again.
void Park(CRoom* room) {
  for (CInstance* list : {room->activeHead, room->inactiveHead}) {
    for (CInstance* instance = list; instance != nullptr; instance = instance->i_next) {
      if (instance->i_object != nullptr) instance->i_object->RemoveInstance(instance);
      g_InstanceIdHash.Remove(instance);
    }
  }
}

void ForgetTempBuffer() {
  if (g_LoadGameTempBuffer >= 0) {
    Buffer_Delete(g_LoadGameTempBuffer);
    g_LoadGameTempBuffer = -1;
  }
}

// Queues a buffer for the next step; false (after a warning) when a load is
// already queued or the buffer is missing.
bool Queue(int32_t id) {
  if (g_QueuedLoad >= 0) {
    g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
    return false;
  }
  if (Buffer_Get(id) == nullptr) {
    g_DebugConsole->Output("WARNING: No buffer available for %d\n", id);
    return false;
  }
  g_QueuedLoad = id;
  return true;
}

}  // namespace

void Run_WriteSavedGame(IBuffer* b) {
  g_DebugConsole->Output("#! GAME_SAVE\n");
  WriteRunState(b);
  Variable_SaveGlobals(b);
  PutS32(b, static_cast<int32_t>(g_RunRooms.size()));
  PutS32(b, g_LastInstanceId);
  PutS32(b, g_LastTileId);
  for (CRoom* room : g_RunRooms) {
    PutS32(b, room != nullptr ? 1 : 0);
    if (room != nullptr) room->WriteState(b);
  }
}

bool Run_CheckSavedGame(const IBuffer* buffer) {
  SaveCursor c(buffer);
  int32_t current = -1;
  if (!CheckRunState(c, &current) || !CheckVariableList(c)) return false;
  int32_t defined, slots;
  if (!c.Count(4, &defined) || !c.Words(defined)) return false;
  if (!c.Count(4, &slots) || !c.Words(2)) return false;
  bool currentPresent = false;
  for (int32_t i = 0; i < slots; ++i) {
    int32_t present = 0;
    if (!c.Word(4, &present)) return false;
    if (present == 0) continue;
    if (i == current) currentPresent = true;
    if (!CheckRoom(c)) return false;
  }
  return currentPresent;
}

void Run_SaveGame(const char* name) {
  IBuffer* buffer = new Buffer_Standard(kSaveBufferSize, eBuffer_Grow, 1);
  Run_WriteSavedGame(buffer);
  char path[1024];
  if (LoadSave_SavePath(path, sizeof path, name)) _WriteFile(path, buffer->data, buffer->size);
  delete buffer;
}

bool Run_SaveGameBuffer(int32_t id) {
  IBuffer* buffer = Buffer_Get(id);
  if (buffer == nullptr) return false;
  buffer->Seek(0, 0);
  Run_WriteSavedGame(buffer);
  return true;
}

void Run_LoadGame(const char* name) {
  // A load already waiting wins; the new one makes no buffer at all, so
  // nothing is left behind in the game's buffer table.
  if (g_QueuedLoad >= 0) {
    g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
    return;
  }
  const int32_t id = Buffer_Create(kSaveBufferSize, eBuffer_Grow, 1);
  IBuffer* buffer = Buffer_Get(id);
  int size = 0;
  void* bytes = LoadSave_ReadSaveFile(name, &size);
  if (bytes != nullptr && buffer != nullptr) {
    if (size > buffer->size) buffer->Resize(size);
    if (size <= buffer->size) std::memcpy(buffer->data, bytes, static_cast<size_t>(size));
  }
  if (bytes != nullptr) MemoryManager::Free(bytes);
  ForgetTempBuffer();
  g_LoadGameTempBuffer = id;
  if (!Queue(id)) ForgetTempBuffer();
}

bool Run_LoadGameBuffer(int32_t id) { return Queue(id); }

bool Run_PerformQueuedLoad() {
  if (g_QueuedLoad < 0) return false;
  const int32_t id = g_QueuedLoad;
  g_QueuedLoad = -1;
  g_DebugConsole->Output("#! GAME_LOAD\n");

  IBuffer* buffer = Buffer_Get(id);
  bool restored = false;
  if (buffer == nullptr || !Run_CheckSavedGame(buffer)) {
    g_DebugConsole->Output("WARNING: Load game failed - the saved game is not valid\n");
  } else {
    buffer->Seek(0, 0);
    int32_t current = -1;
    ReadRunState(buffer, &current);
    Variable_LoadGlobals(buffer);

    if (g_CurrentRoom != nullptr) {
      g_CurrentRoom->DeleteActiveInstances();
      g_CurrentRoom->DeleteInactiveInstances();
    }
    const int32_t slots = GetS32(buffer);
    g_LastInstanceId = GetS32(buffer);
    g_LastTileId = GetS32(buffer);
    for (CRoom*& room : g_RunRooms) {
      delete room;
      room = nullptr;
    }
    g_RunRooms.assign(static_cast<size_t>(slots), nullptr);
    g_CurrentRoom = nullptr;
    for (int32_t i = 0; i < slots; ++i) {
      if (GetS32(buffer) == 0) continue;
      CRoom* room = new CRoom();
      room->ReadState(buffer);
      g_RunRooms[static_cast<size_t>(i)] = room;
    }
    for (int32_t i = 0; i < slots; ++i)
      if (i != current && g_RunRooms[static_cast<size_t>(i)] != nullptr) Park(g_RunRooms[static_cast<size_t>(i)]);

    g_CurrentRoomIndex = current;
    CRoom* room = g_RunRooms[static_cast<size_t>(current)];
    g_CurrentRoom = room;
    Room_SetWindowSize(room);
    for (CInstance* instance = room->activeHead; instance != nullptr; instance = instance->i_next)
      if (g_InstanceIdHash.Find(instance->i_id) == nullptr) g_InstanceIdHash.Insert(instance);
    restored = true;
  }
  ForgetTempBuffer();
  return restored;
}
