// The tiles of a running room, tile layers by exact depth and background
// scrolling.
#include <algorithm>

#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// Point tests in reals: right = x + width * xscale, bottom = y + height *
// yscale.  Half-open spans unless the edges are included.
bool Contains(const RoomTile& tile, double px, double py, bool includeEdges) {
  // Worked example: a tile at x 10, width 16 and xscale 2 gives right = 10 + 16 * 2 = 42, so px 42
  // is inside only when the edges are included.
  const double left = tile.x;
  const double top = tile.y;
  const double right = left + static_cast<double>(tile.width) * tile.xscale;
  const double bottom = top + static_cast<double>(tile.height) * tile.yscale;
  if (includeEdges) return px >= left && px <= right && py >= top && py <= bottom;
  return px >= left && px < right && py >= top && py < bottom;
}

}  // namespace

// Storage grows in steps of ten: with 10 tiles and capacity 10, the capacity becomes 20 and the
// vector reserves that much.
int32_t CRoom::AddTile(const RoomTile& tile) {
  if (TileCount() >= tileCapacity) {
    tileCapacity = TileCount() + 10;
    tiles.reserve(static_cast<size_t>(tileCapacity));
  }
  tiles.push_back(tile);
  // Each new tile takes the next value of the program-wide counter (seeded through
  // Room_SetLastTileId), so ids keep rising across every room rather than restarting per room.
  g_LastTileId = Num::Add32(g_LastTileId, 1);
  tiles.back().id = g_LastTileId;
  // Caching the newest tile's index lets a FindTileById for the id just returned succeed on the
  // first check.
  lastTileIndex = TileCount() - 1;
  return lastTileIndex;
}

// Resetting the capacity with the storage makes the next AddTile grow again from ten.
void CRoom::ClearTiles() {
  tiles.clear();
  tiles.shrink_to_fit();
  tileCapacity = 0;
}

// The cached index is only a hint: deletions shift indices, so it is used only when it is in range
// and its tile still has the wanted id; otherwise a linear scan runs and refreshes it.
int32_t CRoom::FindTileById(int32_t id) {
  if (lastTileIndex >= 0 && lastTileIndex < TileCount() && tiles[static_cast<size_t>(lastTileIndex)].id == id)
    return lastTileIndex;
  for (int32_t i = 0; i < TileCount(); i++) {
    if (tiles[static_cast<size_t>(i)].id == id) {
      lastTileIndex = i;
      return i;
    }
  }
  return -1;
}

// Foreground means strictly negative depth, so depth 0 tiles count as background here; the first
// match in storage order wins, edges excluded.
int32_t CRoom::FindTileAt(int32_t x, int32_t y, bool foreground) {
  for (int32_t i = 0; i < TileCount(); i++) {
    const RoomTile& tile = tiles[static_cast<size_t>(i)];
    if ((tile.depth < 0.0f) == foreground && Contains(tile, x, y, false)) {
      lastTileIndex = i;
      return i;
    }
  }
  return -1;
}

// Unlike FindTileAt, edges are included and depth 0 tiles are removed for both foreground and
// background.
void CRoom::DeleteTilesAt(int32_t x, int32_t y, bool foreground) {
  std::erase_if(tiles, [&](const RoomTile& tile) {
    const bool layer = foreground ? tile.depth <= 0.0f : tile.depth >= 0.0f;
    return layer && Contains(tile, x, y, true);
  });
}

// Out-of-range indices are ignored; later tiles move down one place, which the id check in
// FindTileById tolerates.
void CRoom::DeleteTile(int32_t index) {
  if (index < 0 || index >= TileCount()) return;
  tiles.erase(tiles.begin() + index);
}

// Ordered means non-increasing depth, deepest first; the check skips the sort when nothing is out
// of place, and the stable sort keeps insertion order among equal depths, so depths 100, 0, 100
// become 100, 100, 0 with the first 100 still first.
void CRoom::SortTilesByDepth() {
  bool ordered = true;
  for (size_t i = 1; i < tiles.size() && ordered; i++) ordered = !(tiles[i].depth > tiles[i - 1].depth);
  if (ordered) return;
  std::stable_sort(tiles.begin(), tiles.end(), [](const RoomTile& a, const RoomTile& b) { return a.depth > b.depth; });
}

// Layers are matched by exact float equality of depth.
void CRoom::HideTileLayer(float depth) {
  for (RoomTile& tile : tiles)
    if (tile.depth == depth) tile.visible = false;
}

void CRoom::ShowTileLayer(float depth) {
  for (RoomTile& tile : tiles)
    if (tile.depth == depth) tile.visible = true;
}

void CRoom::DeleteTileLayer(float depth) {
  std::erase_if(tiles, [&](const RoomTile& tile) { return tile.depth == depth; });
}

void CRoom::ShiftTileLayer(float depth, float dx, float dy) {
  for (RoomTile& tile : tiles) {
    if (tile.depth != depth) continue;
    tile.x += dx;
    tile.y += dy;
  }
}

// Like FindTileAt but selects one layer by exact depth instead of by sign.
int32_t CRoom::FindTileInLayer(float depth, float x, float y) {
  for (int32_t i = 0; i < TileCount(); i++) {
    const RoomTile& tile = tiles[static_cast<size_t>(i)];
    if (tile.depth == depth && Contains(tile, x, y, false)) {
      lastTileIndex = i;
      return i;
    }
  }
  return -1;
}

// Edges are excluded here, unlike DeleteTilesAt.
void CRoom::DeleteTileLayerAt(float depth, float x, float y) {
  std::erase_if(tiles, [&](const RoomTile& tile) { return tile.depth == depth && Contains(tile, x, y, false); });
}

// Tiles keep their storage positions, so the list may be out of depth order until SortTilesByDepth
// runs; moving onto a depth already in use merges the two layers.
void CRoom::SetTileLayerDepth(float depth, float newDepth) {
  for (RoomTile& tile : tiles)
    if (tile.depth == depth) tile.depth = newDepth;
}

// Called once per step, it adds each layer's speeds with no wrapping, so positions grow without
// bound.
void CRoom::ScrollBackgrounds() {
  for (RoomBackground& layer : backgrounds) {
    layer.x += layer.hspeed;
    layer.y += layer.vspeed;
  }
}
