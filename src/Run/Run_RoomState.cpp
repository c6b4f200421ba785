// The running room's record in a saved game: its settings, layers, views
// and tiles, then its active and inactive instances.
#include "Code/Code_Error.h"
#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceWorld.h"
#include "Support/Code_Value.h"
#include "Support/Support_Buffer.h"

namespace {

// Every value goes through a CValue as a double, and the buffer's typed write turns it into the
// stored width.
void PutS32(IBuffer* b, int32_t v) { b->Write(eBuffer_S32, CValue(static_cast<double>(v))); }
void PutU32(IBuffer* b, uint32_t v) { b->Write(eBuffer_U32, CValue(static_cast<double>(v))); }
void PutF32(IBuffer* b, float v) { b->Write(eBuffer_F32, CValue(static_cast<double>(v))); }
void PutFlag(IBuffer* b, bool v) { PutS32(b, v ? 1 : 0); }
// No text is written as the buffer's null string, and GetText turns that back into nullopt, so a
// caption that was never set stays unset after a load.
void PutText(IBuffer* b, const std::optional<std::string>& text) {
  b->WriteString(text.has_value() ? text->c_str() : nullptr);
}

int32_t GetS32(IBuffer* b) {
  CValue v;
  b->Read(eBuffer_S32, v);
  return Num::TruncToInt32(v.val);
}
uint32_t GetU32(IBuffer* b) {
  CValue v;
  b->Read(eBuffer_U32, v);
  // Unlike GetS32, which truncates, this wraps, so a stored colour keeps all 32 bits.
  return Num::TruncToUInt32Wrap(v.val);
}
float GetF32(IBuffer* b) {
  CValue v;
  b->Read(eBuffer_F32, v);
  return static_cast<float>(v.val);
}
// Any nonzero word reads as true, not just the 1 that PutFlag writes.
bool GetFlag(IBuffer* b) { return GetS32(b) != 0; }
std::optional<std::string> GetText(IBuffer* b) {
  // The string that ReadString returns is copied and then freed here, so nothing of the buffer's
  // memory is kept.
  char* text = b->ReadString();
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  MemoryManager::Free(text);
  return copy;
}

}  // namespace

void CRoom::WriteState(IBuffer* b) {
  // A room with physics reports a run-time error before anything is written.
  if (physics) Error_ReportRunTime("ERROR: game_save unavailable for rooms using physics", true);
  PutText(b, caption);
  PutS32(b, width);
  PutS32(b, height);
  PutS32(b, speed);
  PutFlag(b, persistent);
  PutU32(b, colour);
  PutFlag(b, showColour);
  PutText(b, creationCodeText);
  // Each layer takes 13 values and each view 16, which are the kLayerWords and kViewWords that
  // CheckRoom in Run_Save skips, so a field added here must be added to ReadState and to those
  // counts in the same order.
  for (const RoomBackground& layer : backgrounds) {
    PutFlag(b, layer.visible);
    PutFlag(b, layer.foreground);
    PutS32(b, layer.index);
    PutF32(b, layer.x);
    PutF32(b, layer.y);
    PutFlag(b, layer.htiled);
    PutFlag(b, layer.vtiled);
    PutF32(b, layer.hspeed);
    PutF32(b, layer.vspeed);
    PutF32(b, layer.xscale);
    PutF32(b, layer.yscale);
    PutS32(b, layer.blend);
    PutF32(b, layer.alpha);
  }
  PutFlag(b, viewsEnabled);
  for (const RoomView& view : views) {
    PutFlag(b, view.visible);
    for (int32_t v : {view.xview, view.yview, view.wview, view.hview, view.xport, view.yport, view.wport, view.hport})
      PutS32(b, v);
    PutF32(b, view.angle);
    for (int32_t v : {view.hborder, view.vborder, view.hspeed, view.vspeed, view.object, view.surface}) PutS32(b, v);
  }
  // The count written must equal the tiles the loop writes, 14 values each, or every later read is
  // shifted.
  PutS32(b, TileCount());
  for (const RoomTile& tile : tiles) {
    PutF32(b, tile.x);
    PutF32(b, tile.y);
    for (int32_t v : {tile.background, tile.left, tile.top, tile.width, tile.height}) PutS32(b, v);
    PutF32(b, tile.depth);
    PutS32(b, tile.id);
    PutF32(b, tile.xscale);
    PutF32(b, tile.yscale);
    PutS32(b, tile.blend);
    PutF32(b, tile.alpha);
    PutFlag(b, tile.visible);
  }
  // activeCount is kept by InsertByDepth and UnlinkActive, so it matches the walk below; the
  // active list goes out from head to tail, in depth order.
  PutS32(b, activeCount);
  for (CInstance* instance = activeHead; instance != nullptr; instance = instance->i_next) instance->Save(b);
  PutS32(b, inactiveCount);
  for (CInstance* instance = inactiveHead; instance != nullptr; instance = instance->i_next) instance->Save(b);
}

void CRoom::ReadState(IBuffer* b) {
  caption = GetText(b);
  width = GetS32(b);
  height = GetS32(b);
  speed = GetS32(b);
  persistent = GetFlag(b);
  colour = GetU32(b);
  showColour = GetFlag(b);
  creationCodeText = GetText(b);
  for (RoomBackground& layer : backgrounds) {
    layer.visible = GetFlag(b);
    layer.foreground = GetFlag(b);
    layer.index = GetS32(b);
    layer.x = GetF32(b);
    layer.y = GetF32(b);
    layer.htiled = GetFlag(b);
    layer.vtiled = GetFlag(b);
    layer.hspeed = GetF32(b);
    layer.vspeed = GetF32(b);
    layer.xscale = GetF32(b);
    layer.yscale = GetF32(b);
    layer.blend = GetS32(b);
    layer.alpha = GetF32(b);
  }
  viewsEnabled = GetFlag(b);
  for (RoomView& view : views) {
    view.visible = GetFlag(b);
    for (int32_t* v : {&view.xview, &view.yview, &view.wview, &view.hview, &view.xport, &view.yport, &view.wport,
                       &view.hport})
      *v = GetS32(b);
    view.angle = GetF32(b);
    for (int32_t* v : {&view.hborder, &view.vborder, &view.hspeed, &view.vspeed, &view.object, &view.surface})
      *v = GetS32(b);
  }
  // A count that the data cannot hold is not believed: each tile takes at
  // least 14 values, so the rest of the buffer bounds it.
  int32_t count = GetS32(b);
  const int32_t remaining = b->size - b->position;
  // For example, with 560 bytes left, at most 40 tiles are accepted, and a count of 41 or a
  // negative count reads no tiles.
  if (count < 0 || count > remaining / 14) count = 0;
  // The room's old tiles are dropped before the saved ones are added.
  ClearTiles();
  tileCapacity = count;
  tiles.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) {
    RoomTile tile;
    tile.x = GetF32(b);
    tile.y = GetF32(b);
    for (int32_t* v : {&tile.background, &tile.left, &tile.top, &tile.width, &tile.height}) *v = GetS32(b);
    tile.depth = GetF32(b);
    tile.id = GetS32(b);
    tile.xscale = GetF32(b);
    tile.yscale = GetF32(b);
    tile.blend = GetS32(b);
    tile.alpha = GetF32(b);
    tile.visible = GetFlag(b);
    AddTile(tile);
  }
  int32_t active = GetS32(b);
  // Reading stops early when the buffer runs out, even if the stored count is larger.
  for (int32_t i = 0; i < active && b->position < b->size; i++) {
    CInstance* instance = new CInstance(0.0f, 0.0f, 0, 0, false);
    // Load fills in the position, id and object that the constructor left at zero.
    instance->Load(b);
    // Re-inserting by depth keeps the saved order, because an instance of equal depth goes after
    // those already in the list.
    LinkInstance(instance);
  }
  int32_t inactive = GetS32(b);
  for (int32_t i = 0; i < inactive && b->position < b->size; i++) {
    CInstance* instance = new CInstance(0.0f, 0.0f, 0, 0, false);
    instance->Load(b);
    // Inactive instances keep their saved order, and only the id table learns of them; they do not
    // enter the active list.
    AppendInactive(instance);
    g_InstanceIdHash.Insert(instance);
  }
}
