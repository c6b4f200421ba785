// A room's background layers, views and tiles in the game description and in
// its ROOM record: eight layer records of 40 bytes, eight view records of 56
// bytes, and one 48-byte record per tile, each list an offset list.
#include <json-c/json.h>

#include <cstring>

#include "Brickpack.h"
#include "Brickpack_Json.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// Returns the float's bit pattern as a uint32_t, copied with memcpy.
uint32_t Bits(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof(bits));
  return bits;
}

// The records of a list: its offset list (count and offsets), then each
// record placed and written by f(k).
template <typename F>
void RecordList(GameFileWriter& w, size_t count, F f) {
  // f(k) is called right after label k is placed, so everything it writes becomes record k.
  const std::vector<int> labels = w.OffsetList(count);
  for (size_t k = 0; k < count; k++) {
    w.Place(labels[k]);
    f(k);
  }
}

// visible is set to true before reading, so a layer without "visible" is shown. Other omitted keys
// keep the layer's existing values. The && chain stops at the first failing key.
bool ReadLayer(json_object* e, PackLayer* layer, std::string* error) {
  layer->visible = true;
  return Pack_JsonBool(e, "visible", &layer->visible, error) &&
         Pack_JsonBool(e, "foreground", &layer->foreground, error) &&
         Pack_JsonText(e, "background", &layer->background, error) && Pack_JsonInt(e, "x", &layer->x, error) &&
         Pack_JsonInt(e, "y", &layer->y, error) && Pack_JsonBool(e, "htiled", &layer->htiled, error) &&
         Pack_JsonBool(e, "vtiled", &layer->vtiled, error) && Pack_JsonInt(e, "hspeed", &layer->hspeed, error) &&
         Pack_JsonInt(e, "vspeed", &layer->vspeed, error) && Pack_JsonBool(e, "stretch", &layer->stretch, error);
}

// As with layers, a view defaults to visible, and the first bad key ends the read.
bool ReadView(json_object* e, PackView* v, std::string* error) {
  v->visible = true;
  return Pack_JsonBool(e, "visible", &v->visible, error) && Pack_JsonInt(e, "xview", &v->xview, error) &&
         Pack_JsonInt(e, "yview", &v->yview, error) && Pack_JsonInt(e, "wview", &v->wview, error) &&
         Pack_JsonInt(e, "hview", &v->hview, error) && Pack_JsonInt(e, "xport", &v->xport, error) &&
         Pack_JsonInt(e, "yport", &v->yport, error) && Pack_JsonInt(e, "wport", &v->wport, error) &&
         Pack_JsonInt(e, "hport", &v->hport, error) && Pack_JsonInt(e, "hborder", &v->hborder, error) &&
         Pack_JsonInt(e, "vborder", &v->vborder, error) && Pack_JsonInt(e, "hspeed", &v->hspeed, error) &&
         Pack_JsonInt(e, "vspeed", &v->vspeed, error) && Pack_JsonText(e, "object", &v->object, error);
}

// Alpha and colour are read into locals that default to 1 and 0xFFFFFF, so an omitted key gives
// full opacity and white.
bool ReadTile(json_object* e, PackTile* t, std::string* error) {
  float alpha = 1.0f;
  int32_t colour = 0xFFFFFF;
  if (!Pack_JsonText(e, "background", &t->background, error) || !Pack_JsonInt(e, "x", &t->x, error) ||
      !Pack_JsonInt(e, "y", &t->y, error) || !Pack_JsonInt(e, "left", &t->left, error) ||
      !Pack_JsonInt(e, "top", &t->top, error) || !Pack_JsonInt(e, "width", &t->width, error) ||
      !Pack_JsonInt(e, "height", &t->height, error) || !Pack_JsonInt(e, "depth", &t->depth, error) ||
      !Pack_JsonFloat(e, "xscale", &t->xscale, error) || !Pack_JsonFloat(e, "yscale", &t->yscale, error) ||
      !Pack_JsonInt(e, "colour", &colour, error) || !Pack_JsonFloat(e, "alpha", &alpha, error))
    return false;
  if (t->background.empty()) return Pack_Fail(error, "a tile needs a \"background\"");
  // The comparison is negated, so NaN is rejected too, since every comparison with NaN is false.
  if (!(alpha >= 0.0f && alpha <= 1.0f)) return Pack_Fail(error, "a tile's \"alpha\" must lie in 0..1");
  // Alpha is rounded into the top byte and colour fills the low 24 bits. For example, alpha 0.5
  // gives 127.5 + 0.5 = 128 (0x80), so colour 0xFF0000 becomes 0x80FF0000. Alpha 1 gives 255.
  t->colour = (uint32_t(alpha * 255.0f + 0.5f) << 24) | (uint32_t(colour) & 0xFFFFFFu);
  return true;
}

}  // namespace

bool Pack_ReadRoomLayers(json_object* entry, PackRoom* room, std::string* error) {
  const std::string where = "room \"" + room->name + "\": ";
  // The check passes when the key is absent or not an array; only an array with more than 8
  // entries fails here.
  auto upToEight = [&](const char* key) {
    json_object* member = nullptr;
    return !json_object_object_get_ex(entry, key, &member) || !json_object_is_type(member, json_type_array) ||
           json_object_array_length(member) <= 8;
  };
  // The limit is checked before any entry is read, so the k used to index room->layers and
  // room->views stays below 8.
  if (!upToEight("backgrounds") || !upToEight("views"))
    return Pack_Fail(error, where + "a room has at most 8 background layers and 8 views");
  if (!Pack_JsonBool(entry, "show_colour", &room->showColour, error) ||
      !Pack_JsonBool(entry, "views_enabled", &room->viewsEnabled, error) ||
      !Pack_JsonObjects(entry, "backgrounds", error,
                        [&](json_object* e, size_t k) { return ReadLayer(e, &room->layers[k], error); }) ||
      !Pack_JsonObjects(entry, "views", error,
                        [&](json_object* e, size_t k) { return ReadView(e, &room->views[k], error); }) ||
      !Pack_JsonObjects(entry, "tiles", error, [&](json_object* e, size_t) {
        PackTile tile;
        if (!ReadTile(e, &tile, error)) return false;
        room->tiles.push_back(tile);
        return true;
      }))
    return Pack_Fail(error, where + *error);
  return true;
}

// Sums the tile counts of all rooms.
int32_t Pack_TileCount(const PackGame& game) {
  int32_t count = 0;
  for (const PackRoom& room : game.rooms) count += int32_t(room.tiles.size());
  return count;
}

bool Pack_WriteRoomLayers(const PackGame& game, const PackRoom& room, int backgrounds, int views, GameFileWriter& w,
                          std::string* error) {
  // Every background and view object is resolved before anything is placed, so a missing name
  // fails before any layer or view record is written.
  for (const PackLayer& layer : room.layers)
    if (!layer.background.empty() && Pack_FindBackground(game, layer.background) < 0)
      return Pack_Fail(error, "room \"" + room.name + "\": no background \"" + layer.background + "\"");
  int32_t objects[8];
  // An empty object name gives -1, meaning the view follows nothing. If several objects share a
  // name, the last index wins.
  for (size_t k = 0; k < 8; k++) {
    const std::string& name = room.views[k].object;
    objects[k] = -1;
    for (size_t o = 0; o < game.objects.size() && !name.empty(); o++)
      if (game.objects[o].name == name) objects[k] = int32_t(o);
    if (!name.empty() && objects[k] < 0)
      return Pack_Fail(error, "room \"" + room.name + "\": no object \"" + name + "\" for a view to follow");
  }
  // Placing this label resolves the background offset written in the room header.
  w.Place(backgrounds);
  RecordList(w, 8, [&](size_t k) {
    const PackLayer& l = room.layers[k];
    const int32_t index = l.background.empty() ? -1 : Pack_FindBackground(game, l.background);
    // Each record is 10 words, which is 40 bytes. The index is -1 when the layer has no
    // background.
    for (int32_t v : {int32_t(l.visible), int32_t(l.foreground), index, l.x, l.y, int32_t(l.htiled), int32_t(l.vtiled),
                      l.hspeed, l.vspeed, int32_t(l.stretch)})
      w.I32(v);
  });
  w.Place(views);
  RecordList(w, 8, [&](size_t k) {
    const PackView& v = room.views[k];
    // Each record is 14 words (56 bytes); the last word is the index of the followed object, or
    // -1.
    for (int32_t x : {int32_t(v.visible), v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport,
                      v.hborder, v.vborder, v.hspeed, v.vspeed, objects[k]})
      w.I32(x);
  });
  return true;
}

// nextTileId is shared by every call and rises by one per tile, so tile ids stay distinct across
// all rooms.
bool Pack_WriteRoomTiles(const PackGame& game, const PackRoom& room, int tiles, int32_t* nextTileId,
                         GameFileWriter& w, std::string* error) {
  // All tile backgrounds are checked before the list is placed, so a failure writes nothing for
  // the tiles.
  for (const PackTile& t : room.tiles)
    if (Pack_FindBackground(game, t.background) < 0)
      return Pack_Fail(error, "room \"" + room.name + "\": no background \"" + t.background + "\" for a tile");
  w.Place(tiles);
  RecordList(w, room.tiles.size(), [&](size_t k) {
    const PackTile& t = room.tiles[k];
    // Nine words plus the three below make 12 words, which is 48 bytes per tile.
    for (int32_t v : {t.x, t.y, Pack_FindBackground(game, t.background), t.left, t.top, t.width, t.height, t.depth,
                      (*nextTileId)++})
      w.I32(v);
    w.U32(Bits(t.xscale));
    w.U32(Bits(t.yscale));
    w.U32(t.colour);
  });
  return true;
}
