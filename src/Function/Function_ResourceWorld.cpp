// Object, room and asset resource built-ins.  The object rows change the
// templates that instances are made from; the room rows change definitions
// only, so a change shows the next time a running room is built from one;
// the asset rows find any resource by name.
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Services.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// The messages of the rows shared with the other families.
constexpr char kObjectDeleteMissing[] = "Trying to delete non-existing object.";
constexpr char kRoomDuplicateMissing[] = "Trying to duplicate non-existing room.";
constexpr char kRoomAssignFailed[] = "Error assigning a room.";

// --- Objects ----------------------------------------------------------------------

CObject* ObjectArg(int argc, const CValue* args) { return Object_Get(ArgInt(argc, args, 0)); }

// The query rows: a field of the object, -1 without an object.
template <int32_t (*Read)(const CObject&)>
void F_ObjectQuery(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const CObject* object = ObjectArg(argc, args);
  result.SetReal(object != nullptr ? Read(*object) : -1);
}
int32_t Sprite(const CObject& o) { return o.spriteIndex; }
int32_t Solid(const CObject& o) { return o.IsSolid() ? 1 : 0; }
int32_t Visible(const CObject& o) { return o.IsVisible() ? 1 : 0; }
int32_t Persistent(const CObject& o) { return o.IsPersistent() ? 1 : 0; }
int32_t Depth(const CObject& o) { return o.depth; }
int32_t Mask(const CObject& o) { return o.maskIndex; }
int32_t Parent(const CObject& o) { return o.parentIndex; }

// The setter rows: nothing, silently, without an object.
template <void (*Write)(CObject&, int, const CValue*)>
void F_ObjectSet(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (CObject* object = ObjectArg(argc, args)) Write(*object, argc, args);
}
template <int32_t Bit>
void SetFlag(CObject& o, int argc, const CValue* args) {
  if (ArgFlag(argc, args, 1)) {
    o.flags |= Bit;
  } else {
    o.flags &= ~Bit;
  }
}
void SetSprite(CObject& o, int argc, const CValue* args) { o.spriteIndex = ArgInt(argc, args, 1); }
void SetMask(CObject& o, int argc, const CValue* args) { o.maskIndex = ArgInt(argc, args, 1); }

// Both arguments truncated toward zero.
void F_ObjectSetDepth(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (CObject* object = Object_Get(ArgTrunc(argc, args, 0))) object->depth = ArgTrunc(argc, args, 1);
}

// The comparison comes before the existence test: a chain that ends in -1
// answers 1 when asked about -1.
void F_ObjectIsAncestor(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const CObject* object = ObjectArg(argc, args);
  if (object == nullptr) {
    result.SetReal(-1.0);
    return;
  }
  const int32_t ancestor = ArgInt(argc, args, 1);
  for (int32_t steps = 0; object != nullptr && steps <= g_ObjectCount; ++steps) {
    if (object->parentIndex == ancestor) {
      result.SetReal(1.0);
      return;
    }
    object = Object_Get(object->parentIndex);
  }
  result.SetReal(0.0);
}

void F_ObjectSetParent(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t index = ArgTrunc(argc, args, 0);
  CObject* object = Object_Get(index);
  if (object == nullptr) return;
  const int32_t parent = ArgTrunc(argc, args, 1);
  if (parent >= 0) {
    const CObject* candidate = Object_Get(parent);
    if (candidate == nullptr) {
      Error_ReportRunTime("Setting a non-existing parent.", false);
      return;
    }
    if (parent == index || candidate->HasAncestor(index)) {
      Error_ReportRunTime("Creating a cycle in the parent relation.", false);
      return;
    }
  }
  Object_SetParent(object, parent);
}

void F_ObjectAdd(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(Object_Add()); }

// The event keeps its code (clearing an event does nothing on this
// platform); the per-event tables are rebuilt.
void F_ObjectEventClear(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  const CObject* object = ObjectArg(argc, args);
  if (object != nullptr && object->GetOwnEvent(ArgInt(argc, args, 1), ArgInt(argc, args, 2)) != nullptr)
    Object_BuildEventLists();
}

void F_ObjectEventAdd(CValue&, CInstance*, CInstance*, int, CValue*) {
  g_Console.Output("object_event_add :: deprecated function\n");
}

// --- Rooms ------------------------------------------------------------------------

CRoom* RoomArg(int argc, const CValue* args) { return Room_Get(ArgInt(argc, args, 0)); }

// The setter rows: nothing, silently, without a room definition.
template <void (*Write)(CRoom&, int, const CValue*)>
void F_RoomSet(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (CRoom* room = RoomArg(argc, args)) Write(*room, argc, args);
}
// An absent string clears the text.
std::optional<std::string> TextArg(int argc, const CValue* args, int i) {
  const char* text = ArgText(argc, args, i);
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}
void SetWidth(CRoom& r, int argc, const CValue* args) { r.width = ArgInt(argc, args, 1); }
void SetHeight(CRoom& r, int argc, const CValue* args) { r.height = ArgInt(argc, args, 1); }
void SetCaption(CRoom& r, int argc, const CValue* args) { r.caption = TextArg(argc, args, 1); }
void SetPersistent(CRoom& r, int argc, const CValue* args) { r.persistent = ArgFlag(argc, args, 1); }
// The text only: the compiled creation code stays.
void SetCode(CRoom& r, int argc, const CValue* args) { r.creationCodeText = TextArg(argc, args, 1); }
void SetColour(CRoom& r, int argc, const CValue* args) {
  r.colour = static_cast<uint32_t>(ArgInt(argc, args, 1));
  r.showColour = ArgFlag(argc, args, 2);
}
void SetViewsEnabled(CRoom& r, int argc, const CValue* args) { r.viewsEnabled = ArgFlag(argc, args, 1); }
// (ind, bind, vis, fore, back, x, y, htiled, vtiled, hspeed, vspeed, alpha);
// the blend colour stays.
void SetLayer(CRoom& r, int argc, const CValue* args) {
  const int32_t layer = ArgInt(argc, args, 1);
  if (layer < 0 || layer >= kRoomLayers) return;
  RoomBackground& b = r.backgrounds[layer];
  b.visible = ArgFlag(argc, args, 2);
  b.foreground = ArgFlag(argc, args, 3);
  b.index = ArgInt(argc, args, 4);
  b.x = ArgFloat(argc, args, 5);
  b.y = ArgFloat(argc, args, 6);
  b.htiled = ArgFlag(argc, args, 7);
  b.vtiled = ArgFlag(argc, args, 8);
  b.hspeed = ArgFloat(argc, args, 9);
  b.vspeed = ArgFloat(argc, args, 10);
  b.alpha = ArgFloat(argc, args, 11);
  b.xscale = 1.0f;
  b.yscale = 1.0f;
}
// (ind, vind, vis, then thirteen integers); angle and surface stay.
void SetView(CRoom& r, int argc, const CValue* args) {
  const int32_t number = ArgInt(argc, args, 1);
  if (number < 0 || number >= kRoomViews) return;
  RoomView& v = r.views[number];
  v.visible = ArgFlag(argc, args, 2);
  int32_t* const fields[] = {&v.xview, &v.yview,   &v.wview,   &v.hview,  &v.xport,  &v.yport, &v.wport,
                             &v.hport, &v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.object};
  for (int32_t i = 0; i < 13; ++i) *fields[i] = ArgInt(argc, args, 3 + i);
}

void F_RoomAdd(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(Room_Add()); }

// (ind, x, y, obj): room and object truncated, the object not checked.
void F_RoomInstanceAdd(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  CRoom* room = Room_Get(ArgTrunc(argc, args, 0));
  if (room == nullptr) {
    result.SetReal(-1.0);
    return;
  }
  result.SetReal(room->AddInstanceRecord(ArgTrunc(argc, args, 1), ArgTrunc(argc, args, 2), ArgTrunc(argc, args, 3)));
}

void F_RoomInstanceClear(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (CRoom* room = RoomArg(argc, args)) room->ClearInstanceRecords();
}

// A new tile record, with its id as the result; -1 without the background
// (reported) or the room.  The part of the background (left, top, width,
// height) and the depth are rounded; the room position is a single-precision
// real that the record's whole-number fields truncate toward zero.
void AddTileRecord(CValue& result, int argc, const CValue* args, float xscale, float yscale, uint32_t colour) {
  result.SetReal(-1.0);
  const int32_t background = ArgInt(argc, args, 1);
  if (!Background_Exists(background)) {
    Error_ReportRunTime("Background does not exist.", false);
    return;
  }
  CRoom* room = RoomArg(argc, args);
  if (room == nullptr) return;
  const int32_t x = Num::TruncToInt32(ArgFloat(argc, args, 6));
  const int32_t y = Num::TruncToInt32(ArgFloat(argc, args, 7));
  result.SetReal(room->AddTileRecord(background, ArgInt(argc, args, 2), ArgInt(argc, args, 3), ArgInt(argc, args, 4),
                                     ArgInt(argc, args, 5), x, y, ArgInt(argc, args, 8), xscale, yscale, colour));
}

// (ind, back, left, top, width, height, x, y, depth)
void F_RoomTileAdd(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  AddTileRecord(result, argc, args, 1.0f, 1.0f, 0xFFFFFFFFu);
}

// (... depth, xscale, yscale, alpha): the tile records that a running room
// is built from, as room_tile_add fills them, so the tile shows when the
// room starts; alpha (0..1) becomes the top byte of the colour word.
void F_RoomTileAddExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  double alpha = ArgReal(argc, args, 11);
  alpha = alpha < 0.0 ? 0.0 : alpha > 1.0 ? 1.0 : alpha;
  const uint32_t colour = 0xFFFFFFu | (static_cast<uint32_t>(Num::RoundToInt32(alpha * 255.0)) << 24);
  AddTileRecord(result, argc, args, ArgFloat(argc, args, 9), ArgFloat(argc, args, 10), colour);
}

void F_RoomTileClear(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (CRoom* room = RoomArg(argc, args)) room->ClearTileRecords();
}

// --- Assets -----------------------------------------------------------------------

// The asset kind of each resource lookup of the constant table, in its
// order: objects, sprites, sounds, audio assets, backgrounds, paths, fonts,
// timelines, scripts, rooms.
constexpr int32_t kAssetKinds[eCRK_Count] = {0, 1, 2, 2, 4, 5, 7, 8, 6, 3};

bool OneName(int argc, const CValue* args) { return argc == 1 && args[0].IsString(); }

void F_AssetGetType(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (!OneName(argc, args)) return;
  for (int32_t kind = 0; kind < eCRK_Count; ++kind) {
    ConstantResourceFinder find = g_ConstantResourceFinders[kind];
    if (find != nullptr && find(args[0].Text()) >= 0) {
      result.SetReal(kAssetKinds[kind]);
      return;
    }
  }
}

void F_AssetGetIndex(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (!OneName(argc, args)) return;
  CValue value;
  if (Code_Constant_Find(args[0].Text(), &value)) result.Move(value);
}

}  // namespace

void Resource_AddWorldFunctions() {
  static const ResourceRow kRows[] = {
      {"object_exists", F_ResourceExists<Object_Exists>, 1},
      {"object_name", F_ResourceName<Object_GetName>, 1},
      {"object_get_name", F_ResourceName<Object_GetName>, 1},
      {"object_get_sprite", F_ObjectQuery<Sprite>, 1},
      {"object_get_solid", F_ObjectQuery<Solid>, 1},
      {"object_get_visible", F_ObjectQuery<Visible>, 1},
      {"object_get_persistent", F_ObjectQuery<Persistent>, 1},
      {"object_get_depth", F_ObjectQuery<Depth>, 1},
      {"object_get_mask", F_ObjectQuery<Mask>, 1},
      {"object_get_parent", F_ObjectQuery<Parent>, 1},
      {"object_is_ancestor", F_ObjectIsAncestor, 2},
      {"object_set_sprite", F_ObjectSet<SetSprite>, 2},
      {"object_set_solid", F_ObjectSet<SetFlag<1>>, 2},
      {"object_set_visible", F_ObjectSet<SetFlag<2>>, 2},
      {"object_set_persistent", F_ObjectSet<SetFlag<4>>, 2},
      {"object_set_depth", F_ObjectSetDepth, 2},
      {"object_set_mask", F_ObjectSet<SetMask>, 2},
      {"object_set_parent", F_ObjectSetParent, 2},
      {"object_add", F_ObjectAdd, 0},
      {"object_delete", F_ResourceDelete<Object_Exists, Object_Delete, kObjectDeleteMissing>, 1},
      {"object_event_clear", F_ObjectEventClear, 3},
      {"object_event_add", F_ObjectEventAdd, 4},
      {"room_exists", F_ResourceExists<Room_Exists>, 1},
      {"room_name", F_ResourceName<Room_GetName>, 1},
      {"room_get_name", F_ResourceName<Room_GetName>, 1},
      {"room_set_width", F_RoomSet<SetWidth>, 2},
      {"room_set_height", F_RoomSet<SetHeight>, 2},
      {"room_set_caption", F_RoomSet<SetCaption>, 2},
      {"room_set_persistent", F_RoomSet<SetPersistent>, 2},
      {"room_set_code", F_RoomSet<SetCode>, 2},
      {"room_set_background_color", F_RoomSet<SetColour>, 3},
      {"room_set_background", F_RoomSet<SetLayer>, 12},
      {"room_set_view", F_RoomSet<SetView>, 16},
      {"room_set_view_enabled", F_RoomSet<SetViewsEnabled>, 2},
      {"room_add", F_RoomAdd, 0},
      {"room_duplicate", F_ResourceDuplicate<Room_Exists, Room_Duplicate, kRoomDuplicateMissing>, 1},
      {"room_assign", F_ResourceAssign<Room_Assign, kRoomAssignFailed>, 2},
      {"room_instance_add", F_RoomInstanceAdd, 4},
      {"room_instance_clear", F_RoomInstanceClear, 1},
      {"room_tile_add", F_RoomTileAdd, 9},
      {"room_tile_add_ext", F_RoomTileAddExt, 12},
      {"room_tile_clear", F_RoomTileClear, 1},
      {"asset_get_type", F_AssetGetType, 1},
      {"asset_get_index", F_AssetGetIndex, 1},
  };
  Resource_AddRows(kRows);
}
