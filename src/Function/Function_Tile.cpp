// Tile built-ins: tiles added to the running room, found by id, position or
// layer (all tiles of one exact depth), their fields read and changed, and
// whole layers hidden, shown, moved, re-depthed and deleted.  Without a
// running room nothing is found and nothing changes.
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Function/Function_Graphic.h"
#include "Room/Room_Class.h"

namespace {

// The common signature of every built-in in this file; neither instance pointer is named, so no
// tile handler depends on which instance calls it.
#define HANDLER(name) void name(CValue& result, CInstance*, CInstance*, int argc, CValue* args)

// Positions, depths, scales and alpha are all read through this as floats, so a layer depth given
// as 3.0000001 is compared as the 32-bit float it rounds to.
float F(int argc, const CValue* args, int i) { return ArgFloat(argc, args, i); }

// The tile with the id of the first argument; null after reporting that
// there is none.
RoomTile* FindTile(int argc, const CValue* args) {
  // With no running room the index is -1, so a missing room is reported as a missing tile.
  const int32_t index = g_CurrentRoom != nullptr ? g_CurrentRoom->FindTileById(ArgInt(argc, args, 0)) : -1;
  if (index < 0) {
    Error_ReportRunTime("Tile does not exist.", false);
    return nullptr;
  }
  // The pointer goes into the room's tiles vector and stays valid only until that vector changes,
  // so each caller uses it at once.
  return &g_CurrentRoom->tiles[static_cast<size_t>(index)];
}

HANDLER(F_TileAdd) {
  // Set first, so an unknown background and a missing room both answer -1.
  result.SetReal(-1);
  const int32_t background = ArgInt(argc, args, 0);
  // The background is checked before the room: a bad background is reported even with no room,
  // while a missing room on its own returns silently.
  if (!Background_Exists(background)) {
    Error_ReportRunTime("Background does not exist.", false);
    return;
  }
  if (g_CurrentRoom == nullptr) return;
  // Fields not set below keep RoomTile's defaults; the id is read back from the room's stored copy
  // after AddTile, not from this local.
  RoomTile tile;
  tile.background = background;
  tile.left = ArgInt(argc, args, 1);
  tile.top = ArgInt(argc, args, 2);
  tile.width = ArgInt(argc, args, 3);
  tile.height = ArgInt(argc, args, 4);
  tile.x = F(argc, args, 5);
  tile.y = F(argc, args, 6);
  tile.depth = F(argc, args, 7);
  const int32_t index = g_CurrentRoom->AddTile(tile);
  // AddTile answers the index of the stored copy, which is turned into its id here.
  result.SetReal(g_CurrentRoom->tiles[static_cast<size_t>(index)].id);
}

HANDLER(F_TileExists) {
  // Unlike FindTile this reports nothing, so testing an unknown id is silent and answers 0.
  const bool found = g_CurrentRoom != nullptr && g_CurrentRoom->FindTileById(ArgInt(argc, args, 0)) >= 0;
  result.SetReal(found ? 1 : 0);
}

HANDLER(F_TileFind) {
  result.SetReal(-1);
  if (g_CurrentRoom == nullptr) return;
  // The flag argument is passed on unchanged; a found index is answered as that tile's id,
  // otherwise -1 stays.
  const int32_t index = g_CurrentRoom->FindTileAt(ArgInt(argc, args, 0), ArgInt(argc, args, 1), ArgFlag(argc, args, 2));
  if (index >= 0) result.SetReal(g_CurrentRoom->tiles[static_cast<size_t>(index)].id);
}

HANDLER(F_TileDelete) {
  (void)result;
  // The pointer is turned back into an index (pointer minus vector start) before DeleteTile, as
  // the pointer is no longer valid once the tile is removed.
  if (RoomTile* tile = FindTile(argc, args)) g_CurrentRoom->DeleteTile(static_cast<int32_t>(tile - g_CurrentRoom->tiles.data()));
}

HANDLER(F_TileDeleteAt) {
  (void)result;
  // Without a room nothing is deleted and nothing is reported.
  if (g_CurrentRoom != nullptr)
    g_CurrentRoom->DeleteTilesAt(ArgInt(argc, args, 0), ArgInt(argc, args, 1), ArgFlag(argc, args, 2));
}

// Getters answer 0 for a missing tile.
#define TILE_GETTER(name, expression)   \
  HANDLER(name) {                       \
    result.SetReal(0);                  \
    if (RoomTile* t = FindTile(argc, args)) \
      result.SetReal(expression);       \
  }
// Each getter answers 0 for a missing tile after FindTile's report, and visibility comes back as 1
// or 0.
TILE_GETTER(F_TileGetX, t->x)
TILE_GETTER(F_TileGetY, t->y)
TILE_GETTER(F_TileGetLeft, t->left)
TILE_GETTER(F_TileGetTop, t->top)
TILE_GETTER(F_TileGetWidth, t->width)
TILE_GETTER(F_TileGetHeight, t->height)
TILE_GETTER(F_TileGetDepth, t->depth)
TILE_GETTER(F_TileGetVisible, t->visible ? 1 : 0)
TILE_GETTER(F_TileGetXscale, t->xscale)
TILE_GETTER(F_TileGetYscale, t->yscale)
TILE_GETTER(F_TileGetBlend, t->blend)
TILE_GETTER(F_TileGetAlpha, t->alpha)
TILE_GETTER(F_TileGetBackground, t->background)

#define TILE_SETTER(name, statement)    \
  HANDLER(name) {                       \
    (void)result;                       \
    if (RoomTile* t = FindTile(argc, args)) { statement; } \
  }
TILE_SETTER(F_TileSetVisible, t->visible = ArgFlag(argc, args, 1))
TILE_SETTER(F_TileSetBackground, t->background = ArgInt(argc, args, 1))
TILE_SETTER(F_TileSetRegion, t->left = ArgInt(argc, args, 1); t->top = ArgInt(argc, args, 2);
            t->width = ArgInt(argc, args, 3); t->height = ArgInt(argc, args, 4))
TILE_SETTER(F_TileSetPosition, t->x = F(argc, args, 1); t->y = F(argc, args, 2))
TILE_SETTER(F_TileSetDepth, t->depth = F(argc, args, 1))
TILE_SETTER(F_TileSetScale, t->xscale = F(argc, args, 1); t->yscale = F(argc, args, 2))
TILE_SETTER(F_TileSetBlend, t->blend = ArgInt(argc, args, 1))
TILE_SETTER(F_TileSetAlpha, t->alpha = F(argc, args, 1))

// Layers: every tile whose depth equals the first argument as a 32-bit float.
#define LAYER_ACTION(name, statement)                         \
  HANDLER(name) {                                             \
    (void)result;                                             \
    if (g_CurrentRoom != nullptr) g_CurrentRoom->statement;   \
  }
LAYER_ACTION(F_TileLayerHide, HideTileLayer(F(argc, args, 0)))
LAYER_ACTION(F_TileLayerShow, ShowTileLayer(F(argc, args, 0)))
LAYER_ACTION(F_TileLayerDelete, DeleteTileLayer(F(argc, args, 0)))
LAYER_ACTION(F_TileLayerShift, ShiftTileLayer(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2)))
LAYER_ACTION(F_TileLayerDeleteAt, DeleteTileLayerAt(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2)))
LAYER_ACTION(F_TileLayerDepth, SetTileLayerDepth(F(argc, args, 0), F(argc, args, 1)))

HANDLER(F_TileLayerFind) {
  // -1 is the answer when there is no room or no matching tile.
  result.SetReal(-1);
  if (g_CurrentRoom == nullptr) return;
  // All three arguments go in as floats: the layer depth first, then the two coordinates.
  const int32_t index = g_CurrentRoom->FindTileInLayer(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2));
  // Like tile_find, the index is converted to the tile's id before answering.
  if (index >= 0) result.SetReal(g_CurrentRoom->tiles[static_cast<size_t>(index)].id);
}

}  // namespace

void GraphicTile_AddFunctions() {
  // The third column of each row equals the number of arguments its handler reads, e.g. tile_add
  // reads indices 0 to 7 and has 8.
  static const GraphicRow kRows[] = {
      {"tile_add", F_TileAdd, 8},
      {"tile_exists", F_TileExists, 1},
      {"tile_find", F_TileFind, 3},
      {"tile_delete", F_TileDelete, 1},
      {"tile_delete_at", F_TileDeleteAt, 3},
      {"tile_get_x", F_TileGetX, 1},
      {"tile_get_y", F_TileGetY, 1},
      {"tile_get_left", F_TileGetLeft, 1},
      {"tile_get_top", F_TileGetTop, 1},
      {"tile_get_width", F_TileGetWidth, 1},
      {"tile_get_height", F_TileGetHeight, 1},
      {"tile_get_depth", F_TileGetDepth, 1},
      {"tile_get_visible", F_TileGetVisible, 1},
      {"tile_get_xscale", F_TileGetXscale, 1},
      {"tile_get_yscale", F_TileGetYscale, 1},
      {"tile_get_blend", F_TileGetBlend, 1},
      {"tile_get_alpha", F_TileGetAlpha, 1},
      {"tile_get_background", F_TileGetBackground, 1},
      {"tile_set_visible", F_TileSetVisible, 2},
      {"tile_set_background", F_TileSetBackground, 2},
      {"tile_set_region", F_TileSetRegion, 5},
      {"tile_set_position", F_TileSetPosition, 3},
      {"tile_set_depth", F_TileSetDepth, 2},
      {"tile_set_scale", F_TileSetScale, 3},
      {"tile_set_blend", F_TileSetBlend, 2},
      {"tile_set_alpha", F_TileSetAlpha, 2},
      {"tile_layer_hide", F_TileLayerHide, 1},
      {"tile_layer_show", F_TileLayerShow, 1},
      {"tile_layer_delete", F_TileLayerDelete, 1},
      {"tile_layer_shift", F_TileLayerShift, 3},
      {"tile_layer_find", F_TileLayerFind, 3},
      {"tile_layer_delete_at", F_TileLayerDeleteAt, 3},
      {"tile_layer_depth", F_TileLayerDepth, 2},
  };
  // The row count comes from the array size, so adding a row needs no other change.
  Graphic_AddRows(kRows, sizeof kRows / sizeof kRows[0]);
}
