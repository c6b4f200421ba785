// Room definitions and running copies: the defaults, the record from the
// game data file, the empty record of a room made at run time, copies, and
// the instance and tile records of a definition.
#include <bit>
#include <cstring>

#include "Background/Background_Main.h"
#include "Code/Code_Code.h"
#include "Physics/Physics_Services.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

// The compiled code belongs to its RoomCode and is deleted with it; LoadCode creates each RoomCode
// with make_shared, so definitions and running copies share it until the last holder lets go.
RoomCode::~RoomCode() { delete code; }

void RoomPhysicsWorldDeleter::operator()(CPhysicsWorld* world) const { delete world; }

namespace {

// Sizes of the records in the game data file.
constexpr uint32_t kEntrySizeOld = 56;
// Used when g_DataVersion is above 5: the older 56-byte record plus the physics fields read at
// offsets 56, 76, 80 and 84 (84 + 4 = 88).
constexpr uint32_t kEntrySizePhysics = 88;
constexpr uint32_t kBackgroundRecordSize = 40;
constexpr uint32_t kViewRecordSize = 56;
// Nine 4-byte fields, read at offsets 0 to 32 in LoadFromChunk.
constexpr uint32_t kInstanceRecordSize = 36;
// Twelve 4-byte fields, read at offsets 0 to 44.
constexpr uint32_t kTileRecordSize = 48;

// v starts at 0, so a read that leaves it unwritten gives 0.
int32_t I32At(const GameImage& image, uint32_t at) {
  int32_t v = 0;
  image.ReadI32(at, &v);
  return v;
}

uint32_t U32At(const GameImage& image, uint32_t at) {
  uint32_t v = 0;
  image.ReadU32(at, &v);
  return v;
}

// bit_cast takes the four stored bytes as a float's bits; no numeric conversion happens
// (0x3F800000 gives 1.0f).
float F32At(const GameImage& image, uint32_t at) { return std::bit_cast<float>(U32At(image, at)); }

// The records of a list field: the list's offsets (zero entries kept as 0),
// each record checked to lie inside the image.  A field of 0 is no list.
bool RecordList(const GameImage& image, uint32_t field, uint32_t recordSize, const char* what, const char* room,
                std::vector<uint32_t>* out) {
  // Emptied first because LoadFromChunk reuses one vector for all four lists: a field of 0 must
  // yield an empty list, not the previous list.
  out->clear();
  uint32_t list = U32At(image, field);
  if (list == 0) return true;
  if (!image.OffsetList(list, image.Size(), out)) {
    Loader_Error("room %s: the %s list is malformed", room, what);
    return false;
  }
  // Zero entries pass this check unread; every caller skips them.
  for (uint32_t record : *out) {
    if (record != 0 && !image.Has(record, recordSize)) {
      Loader_Error("room %s: a %s record lies outside the file", room, what);
      return false;
    }
  }
  return true;
}

// A creation code from a record field: a code index with compiled code
// (-1 none), else the text at a file offset (0 none).
bool LoadCode(const GameImage& image, uint32_t field, RoomCodeRef* out, std::string* textOut) {
  // Reset first, so a missing code (-1 or offset 0) leaves no earlier code behind.
  out->reset();
  // g_HasBytecode chooses how the field is read: as a compiled code index, or as the file offset
  // of source text.
  if (g_HasBytecode) {
    int32_t index = I32At(image, field);
    if (textOut != nullptr) textOut->clear();
    // -1 leaves *out empty; with bytecode, textOut is always left empty.
    if (index == -1) return true;
    auto code = std::make_shared<RoomCode>();
    code->code = new CCode(index, false);
    *out = std::move(code);
    return true;
  }
  const char* text = nullptr;
  // False only when StringField fails; a null text with success means the field held no text.
  if (!image.StringField(field, &text)) return false;
  if (textOut != nullptr) *textOut = text != nullptr ? text : "";
  if (text == nullptr) return true;
  auto code = std::make_shared<RoomCode>();
  // The text is copied into the RoomCode first, and the code is built from that copy.
  code->text = text;
  code->code = new CCode(code->text.c_str(), false);
  *out = std::move(code);
  return true;
}

}  // namespace

// The top byte of colour is alpha and the low 24 bits the blend: 0x80FF0000 gives blend 0xFF0000
// and alpha 128/255, about 0.502.
void Room_ApplyColour(uint32_t colour, int32_t* blend, float* alpha) {
  *blend = static_cast<int32_t>(colour & 0xFFFFFFu);
  *alpha = static_cast<float>(static_cast<double>(colour >> 24) / 255.0);
}

RoomInstanceHooks g_RoomInstanceHooks;

// The hook deletes the instances of both lists; without it the room has none to delete.
// g_CurrentRoom is cleared so it never names a deleted room.
CRoom::~CRoom() {
  if (g_RoomInstanceHooks.deleteAll != nullptr) g_RoomInstanceHooks.deleteAll(this);
  if (g_CurrentRoom == this) g_CurrentRoom = nullptr;
}

void CRoom::Clear() {
  lastTileIndex = -1;
  caption.reset();
  speed = 30;
  width = 640;
  height = 480;
  persistent = false;
  colour = 0xC0C0C0;
  showColour = true;
  for (RoomBackground& layer : backgrounds) layer = RoomBackground();
  viewsEnabled = false;
  for (RoomView& view : views) {
    // Each view's surface survives the reset; every other view field returns to its default.
    const int32_t surface = view.surface;
    view = RoomView();
    view.surface = surface;
  }
  creationCodeText.reset();
  // Only this room's reference to the shared record is dropped; other definitions and copies
  // holding it keep it.
  entry.reset();
  if (g_RoomInstanceHooks.deleteAll != nullptr) g_RoomInstanceHooks.deleteAll(this);
  tiles.clear();
  // shrink_to_fit returns the tile memory, and tileCapacity follows it to 0.
  tiles.shrink_to_fit();
  tileCapacity = 0;
}

bool CRoom::LoadFromChunk(uint32_t record, const GameImage& image) {
  // The data version decides the record size, and with it whether the physics fields exist.
  const uint32_t entrySize = g_DataVersion > 5 ? kEntrySizePhysics : kEntrySizeOld;
  if (!image.Has(record, entrySize)) {
    Loader_Error("a room record lies outside the file");
    return false;
  }
  const char* nameText = nullptr;
  const char* captionText = nullptr;
  // Name and caption are checked before Clear, so a failure here leaves the room as it was;
  // failures after Clear leave it cleared or partly filled, with entry unset.
  if (!image.StringField(record, &nameText) || !image.StringField(record + 4, &captionText)) {
    Loader_Error("a room's name or caption lies outside the file or is not terminated");
    return false;
  }
  const char* roomName = nameText != nullptr ? nameText : "";

  Clear();
  auto e = std::make_shared<RoomChunkEntry>();
  e->name = roomName;
  e->caption = captionText != nullptr ? captionText : "";
  e->width = I32At(image, record + 8);
  e->height = I32At(image, record + 12);
  e->speed = I32At(image, record + 16);
  name = e->name;
  // With no caption text, caption stays unset while the record's caption is "".
  if (captionText != nullptr) caption = std::string(captionText);

  width = e->width;
  height = e->height;
  speed = e->speed;
  persistent = I32At(image, record + 20) != 0;
  colour = U32At(image, record + 24);
  showColour = I32At(image, record + 28) != 0;
  viewsEnabled = I32At(image, record + 36) != 0;

  std::string codeText;
  if (!LoadCode(image, record + 32, &creationCode, &codeText)) {
    Loader_Error("room %s: the creation code lies outside the file", roomName);
    return false;
  }
  creationCodeText = codeText;

  physics = false;
  if (g_DataVersion > 5) {
    physics = I32At(image, record + 56) != 0;
    // Gravity is stored as floats and truncated toward zero: 9.8 gives 9 and -0.5 gives 0; NaN
    // gives INT32_MIN.
    gravityX = Num::TruncToInt32(F32At(image, record + 76));
    gravityY = Num::TruncToInt32(F32At(image, record + 80));
    pixelToMetres = F32At(image, record + 84);
    // A world is built only when the record's physics flag is set, from the pixel scale and the
    // room speed already read.
    if (physics) {
      ownedPhysicsWorld.reset(new CPhysicsWorld(pixelToMetres, speed));
      physicsWorld = ownedPhysicsWorld.get();
      physicsWorld->SetGravity(gravityX, gravityY);
    }
  }

  std::vector<uint32_t> list;
  if (!RecordList(image, record + 40, kBackgroundRecordSize, "background", roomName, &list)) return false;
  // Lists longer than kRoomLayers are cut off; layers with no record keep the defaults Clear gave
  // them.
  for (size_t i = 0; i < list.size() && i < kRoomLayers; i++) {
    if (list[i] == 0) continue;
    const uint32_t r = list[i];
    RoomBackground& layer = backgrounds[i];
    layer.visible = I32At(image, r) != 0;
    layer.foreground = I32At(image, r + 4) != 0;
    layer.index = I32At(image, r + 8);
    layer.x = static_cast<float>(I32At(image, r + 12));
    layer.y = static_cast<float>(I32At(image, r + 16));
    layer.htiled = I32At(image, r + 20) != 0;
    layer.vtiled = I32At(image, r + 24) != 0;
    layer.hspeed = static_cast<float>(I32At(image, r + 28));
    layer.vspeed = static_cast<float>(I32At(image, r + 32));
    layer.blend = 0xFFFFFF;
    layer.alpha = 1.0f;
    int32_t bw = 0, bh = 0;
    // The word at offset 36 asks for the background to be stretched to the room: a 640-wide room
    // over a 256-wide background gives xscale 2.5. If Background_GetSize fails, or a size is not
    // positive, that scale keeps its default.
    if (I32At(image, r + 36) != 0 && Background_GetSize(layer.index, &bw, &bh)) {
      if (bw > 0) layer.xscale = static_cast<float>(static_cast<double>(width) / bw);
      if (bh > 0) layer.yscale = static_cast<float>(static_cast<double>(height) / bh);
    }
  }

  if (!RecordList(image, record + 44, kViewRecordSize, "view", roomName, &list)) return false;
  for (size_t i = 0; i < list.size() && i < kRoomViews; i++) {
    if (list[i] == 0) continue;
    const uint32_t r = list[i];
    RoomView& view = views[i];
    view.visible = I32At(image, r) != 0;
    view.xview = I32At(image, r + 4);
    view.yview = I32At(image, r + 8);
    view.wview = I32At(image, r + 12);
    view.hview = I32At(image, r + 16);
    view.xport = I32At(image, r + 20);
    view.yport = I32At(image, r + 24);
    view.wport = I32At(image, r + 28);
    view.hport = I32At(image, r + 32);
    view.hborder = I32At(image, r + 36);
    view.vborder = I32At(image, r + 40);
    view.hspeed = I32At(image, r + 44);
    view.vspeed = I32At(image, r + 48);
    view.object = I32At(image, r + 52);
    // The record has no angle; it is always set to 0.
    view.angle = 0.0f;
  }

  if (!RecordList(image, record + 48, kInstanceRecordSize, "instance", roomName, &list)) return false;
  // These become records in the entry, not instances; the run's copy hook builds instances from
  // them when CopyFrom is called with createFromRecords.
  for (uint32_t r : list) {
    if (r == 0) continue;
    RoomInstanceRecord rec;
    rec.x = I32At(image, r);
    rec.y = I32At(image, r + 4);
    rec.object = I32At(image, r + 8);
    rec.id = I32At(image, r + 12);
    if (!LoadCode(image, r + 16, &rec.creationCode, nullptr)) {
      Loader_Error("room %s: an instance's creation code lies outside the file", roomName);
      return false;
    }
    rec.xscale = F32At(image, r + 20);
    rec.yscale = F32At(image, r + 24);
    rec.colour = U32At(image, r + 28);
    rec.rotation = F32At(image, r + 32);
    e->instances.push_back(std::move(rec));
  }

  if (!RecordList(image, record + 52, kTileRecordSize, "tile", roomName, &list)) return false;
  for (uint32_t r : list) {
    if (r == 0) continue;
    RoomTileRecord rec;
    rec.x = I32At(image, r);
    rec.y = I32At(image, r + 4);
    rec.background = I32At(image, r + 8);
    rec.left = I32At(image, r + 12);
    rec.top = I32At(image, r + 16);
    rec.width = I32At(image, r + 20);
    rec.height = I32At(image, r + 24);
    rec.depth = I32At(image, r + 28);
    rec.id = I32At(image, r + 32);
    rec.xscale = F32At(image, r + 36);
    rec.yscale = F32At(image, r + 40);
    rec.colour = U32At(image, r + 44);
    e->tiles.push_back(rec);
  }
  // entry is set only here, after every list has loaded, so a failed load never leaves a
  // half-built record in entry.
  entry = std::move(e);
  return true;
}

// The new record replaces entry without touching the room's own settings; record fields other than
// name and speed keep RoomChunkEntry's defaults.
void CRoom::CreateEmptyEntry() {
  auto e = std::make_shared<RoomChunkEntry>();
  e->name = "NewRoom";
  e->speed = 30;
  entry = std::move(e);
}

// Clear runs first, so a null source leaves a cleared room with default settings.
void CRoom::CopyFrom(const CRoom* source, bool createFromRecords) {
  Clear();
  if (source == nullptr) return;
  caption = source->caption;
  creationCodeText = source->creationCodeText;
  width = source->width;
  height = source->height;
  speed = source->speed;
  persistent = source->persistent;
  colour = source->colour;
  showColour = source->showColour;
  physics = source->physics;
  gravityX = source->gravityX;
  gravityY = source->gravityY;
  pixelToMetres = source->pixelToMetres;
  // The code is shared with the source, not copied.
  creationCode = source->creationCode;
  for (int32_t i = 0; i < kRoomLayers; i++) backgrounds[i] = source->backgrounds[i];
  viewsEnabled = source->viewsEnabled;
  for (int32_t i = 0; i < kRoomViews; i++) {
    const int32_t surface = views[i].surface;
    views[i] = source->views[i];
    views[i].surface = surface;
  }
  // CPhysicsWorld's copy constructor gives this room a world of its own, which ownedPhysicsWorld
  // deletes with the room.
  if (source->physicsWorld != nullptr) {
    ownedPhysicsWorld.reset(new CPhysicsWorld(*source->physicsWorld));
    physicsWorld = ownedPhysicsWorld.get();
  } else {
    ownedPhysicsWorld.reset();
    physicsWorld = nullptr;
  }
  // The record is shared with the source; the record methods below call OwnEntry before changing
  // it, so the source never sees their changes.
  entry = source->entry;

  // When createFromRecords is set but there is no entry, the source's running tiles are copied
  // instead.
  if (createFromRecords && entry != nullptr) {
    tiles.clear();
    tiles.reserve(entry->tiles.size());
    for (const RoomTileRecord& rec : entry->tiles) {
      RoomTile tile;
      tile.x = static_cast<float>(rec.x);
      tile.y = static_cast<float>(rec.y);
      tile.depth = static_cast<float>(rec.depth);
      tile.background = rec.background;
      tile.left = rec.left;
      tile.top = rec.top;
      tile.width = rec.width;
      tile.height = rec.height;
      tile.id = rec.id;
      tile.xscale = rec.xscale;
      tile.yscale = rec.yscale;
      Room_ApplyColour(rec.colour, &tile.blend, &tile.alpha);
      tile.visible = true;
      tiles.push_back(tile);
    }
  } else {
    tiles = source->tiles;
  }
  // tileCapacity matches the tile count right after a copy.
  tileCapacity = TileCount();
  // The instances: those of the records (with createFromRecords), then
  // copies of the source's own.
  if (g_RoomInstanceHooks.copy != nullptr) g_RoomInstanceHooks.copy(this, source, createFromRecords);
}

// --- Instance and tile records --------------------------------------------------

void CRoom::OwnEntry() {
  // Three cases: no record gives a fresh empty one, a shared record is copied, and a record held
  // only by this room is kept as it is.
  if (entry == nullptr) {
    CreateEmptyEntry();
  } else if (entry.use_count() > 1) {
    entry = std::make_shared<RoomChunkEntry>(*entry);
  }
}

int32_t CRoom::AddInstanceRecord(int32_t x, int32_t y, int32_t object) {
  OwnEntry();
  // Ids wrap: after INT32_MAX the next id is INT32_MIN.
  g_LastInstanceId = Num::Add32(g_LastInstanceId, 1);
  RoomInstanceRecord rec;
  rec.x = x;
  rec.y = y;
  rec.object = object;
  rec.id = g_LastInstanceId;
  // Flags that the record now has an instance list, even when it was loaded without one.
  entry->hasInstanceList = true;
  entry->instances.push_back(rec);
  return rec.id;
}

void CRoom::ClearInstanceRecords() {
  // A room with no record has nothing to clear, and no empty record is made for it.
  if (entry == nullptr) return;
  OwnEntry();
  entry->instances.clear();
  entry->hasInstanceList = false;
}

int32_t CRoom::AddTileRecord(int32_t background, int32_t left, int32_t top, int32_t width_, int32_t height_,
                             int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour_) {
  OwnEntry();
  // Tile ids come from their own counter, which wraps the same way.
  g_LastTileId = Num::Add32(g_LastTileId, 1);
  RoomTileRecord rec;
  rec.x = x;
  rec.y = y;
  rec.background = background;
  rec.left = left;
  rec.top = top;
  rec.width = width_;
  rec.height = height_;
  rec.depth = depth;
  rec.id = g_LastTileId;
  rec.xscale = xscale;
  rec.yscale = yscale;
  rec.colour = colour_;
  entry->hasTileList = true;
  entry->tiles.push_back(rec);
  return rec.id;
}

void CRoom::ClearTileRecords() {
  if (entry == nullptr) return;
  OwnEntry();
  entry->tiles.clear();
  entry->hasTileList = false;
}
