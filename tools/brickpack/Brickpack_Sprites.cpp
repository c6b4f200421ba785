// Sprites in the game description and the SPRT chunk: each sprite's frames go
// on the texture pages (cut to their visible pixels); its record holds the
// size, bounding box, flags, origin, one page-entry offset per frame and the
// collision masks, one per frame or one for all, packed one bit per pixel.
#include <json-c/json.h>

#include <algorithm>

#include "Brickpack.h"
#include "Brickpack_Json.h"
#include "Code/Code_Constant.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// Set by Pack_InstallImageNames, by address only, and shared by the sprite and background finders.
const PackGame* g_ImageNamingGame = nullptr;

// Both finders return -1 before the names are installed or for a null name.
int32_t FindSpriteByName(const char* name) {
  return g_ImageNamingGame != nullptr && name != nullptr ? Pack_FindSprite(*g_ImageNamingGame, name) : -1;
}
int32_t FindBackgroundByName(const char* name) {
  return g_ImageNamingGame != nullptr && name != nullptr ? Pack_FindBackground(*g_ImageNamingGame, name) : -1;
}

// Alpha is the top byte of the pixel, and any nonzero alpha counts as solid.
bool Solid(uint32_t pixel) { return (pixel >> 24) != 0; }

// The automatic box: the visible pixels of every frame; a sprite without
// any keeps {width - 1, height - 1, 0, 0}, as the runtime computes it.
void AutomaticBox(const PackSprite& s, int32_t w, int32_t h, int32_t box[4]) {
  // The box is {left, top, right, bottom} and starts inverted, so the first solid pixel sets all
  // four sides. For example, a 4x4 sprite whose only solid pixel is (1, 2) gets {1, 2, 1, 2}.
  // Every frame is indexed with w, which holds because Pack_ReadSprites requires equal frame
  // sizes.
  box[0] = w - 1;
  box[1] = h - 1;
  box[2] = 0;
  box[3] = 0;
  for (const PackImage& f : s.frames)
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++)
        if (Solid(f.pixels[size_t(y) * size_t(w) + size_t(x)])) {
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x);
          box[3] = std::max(box[3], y);
        }
}

// A mask of the frames first..last (their union), rows of (w + 7) / 8
// bytes, most significant bit first.
void WriteMask(const PackSprite& s, size_t first, size_t last, int32_t w, int32_t h, GameFileWriter& out) {
  // For w = 10, rowBytes is 2, and the last 6 bits of each row stay 0.
  const int32_t rowBytes = (w + 7) / 8;
  for (int32_t y = 0; y < h; y++) {
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int32_t x = 0; x < w; x++) {
      bool solid = false;
      // The scan over frames stops at the first one that is solid at this pixel.
      for (size_t f = first; f <= last && !solid; f++) solid = Solid(s.frames[f].pixels[size_t(y) * size_t(w) + size_t(x)]);
      // For x = 9 this sets byte 1, bit 0x80 >> 1 = 0x40.
      if (solid) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    out.Bytes(row.data(), row.size());
  }
}

}  // namespace

// Linear search in which the first match wins. The reader refuses duplicate sprite names, so the
// index is unique.
int32_t Pack_FindSprite(const PackGame& game, const std::string& name) {
  for (size_t i = 0; i < game.sprites.size(); i++)
    if (game.sprites[i].name == name) return int32_t(i);
  return -1;
}

int32_t Pack_FindBackground(const PackGame& game, const std::string& name) {
  for (size_t i = 0; i < game.backgrounds.size(); i++)
    if (game.backgrounds[i].name == name) return int32_t(i);
  return -1;
}

// Only addresses are stored, so the game must outlive every lookup through these finders.
void Pack_InstallImageNames(const PackGame& game) {
  g_ImageNamingGame = &game;
  g_ConstantResourceFinders[eCRK_Sprite] = FindSpriteByName;
  g_ConstantResourceFinders[eCRK_Background] = FindBackgroundByName;
}

bool Pack_ReadSprites(json_object* sprites, const std::string& folder, PackGame* game, std::string* error) {
  return Pack_JsonEach(sprites, "sprites", error, [&](json_object* entry, size_t) {
    PackSprite s;
    json_object* image = nullptr;
    if (!Pack_JsonText(entry, "name", &s.name, error) || s.name.empty() ||
        !json_object_object_get_ex(entry, "image", &image))
      return Pack_Fail(error, "a sprite must be an object with \"name\" and \"image\"");
    const std::string where = "sprite \"" + s.name + "\": ";
    if (!Pack_ReadImages(image, folder, &s.frames, error) || !Pack_JsonInt(entry, "xorigin", &s.xorigin, error) ||
        !Pack_JsonInt(entry, "yorigin", &s.yorigin, error) || !Pack_JsonBool(entry, "precise", &s.precise, error) ||
        !Pack_JsonBool(entry, "transparent", &s.transparent, error) ||
        !Pack_JsonBool(entry, "smooth", &s.smooth, error) || !Pack_JsonBool(entry, "preload", &s.preload, error) ||
        !Pack_JsonInt(entry, "bbox_mode", &s.bboxMode, error) ||
        !Pack_JsonBool(entry, "separate_masks", &s.separateMasks, error))
      return Pack_Fail(error, where + *error);
    // Pack_WriteSprites treats 0 as the automatic box, 2 as the "bbox" given here, and 1 as the
    // whole frame.
    if (s.bboxMode < 0 || s.bboxMode > 2) return Pack_Fail(error, where + "\"bbox_mode\" must be 0, 1 or 2");
    json_object* box = nullptr;
    // The order is left, top, right, bottom, and all four must be integers. Any edges stored
    // before a failure are lost along with the sprite.
    if (json_object_object_get_ex(entry, "bbox", &box)) {
      bool ok = json_object_is_type(box, json_type_array) && json_object_array_length(box) == 4;
      for (size_t k = 0; ok && k < 4; k++) {
        json_object* edge = json_object_array_get_idx(box, k);
        ok = json_object_is_type(edge, json_type_int);
        if (ok) s.bbox[k] = json_object_get_int(edge);
      }
      if (!ok) return Pack_Fail(error, where + "\"bbox\" must be [left, top, right, bottom]");
    }
    // Frame 0 supplies the sprite's size when writing, so every frame must match it. A sprite with
    // no frames passes.
    for (const PackImage& f : s.frames)
      if (f.width != s.frames[0].width || f.height != s.frames[0].height)
        return Pack_Fail(error, where + "its frames must all have the same size");
    // The name is only compared with sprites already read, which is enough to reject the second of
    // any pair.
    if (Pack_FindSprite(*game, s.name) >= 0) return Pack_Fail(error, where + "the name is used twice");
    game->sprites.push_back(std::move(s));
    return true;
  });
}

void Pack_WriteSprites(const PackGame& game, TexturePages& pages, GameFileWriter& w) {
  w.BeginChunk("SPRT");
  const std::vector<int> records = w.OffsetList(game.sprites.size());
  for (size_t i = 0; i < game.sprites.size(); i++) {
    const PackSprite& s = game.sprites[i];
    // A sprite without frames writes size 0 x 0, box {0, 0, -1, -1} (or its "bbox" in mode 2), and
    // no masks.
    const int32_t width = s.frames.empty() ? 0 : s.frames[0].width;
    const int32_t height = s.frames.empty() ? 0 : s.frames[0].height;
    // This is the full-frame box, kept as is for mode 1.
    int32_t box[4] = {0, 0, width - 1, height - 1};
    if (s.bboxMode == 0) AutomaticBox(s, width, height, box);
    if (s.bboxMode == 2) std::copy(s.bbox, s.bbox + 4, box);
    w.Place(records[i]);
    w.Name(s.name);
    w.I32(width);
    w.I32(height);
    w.I32(box[0]);  // left, right, bottom, top
    w.I32(box[2]);
    w.I32(box[3]);
    w.I32(box[1]);
    w.I32(s.transparent ? 1 : 0);
    w.I32(s.smooth ? 1 : 0);
    w.I32(s.preload ? 1 : 0);
    w.I32(s.bboxMode);
    w.I32(s.precise ? 1 : 0);
    w.I32(s.xorigin);
    w.I32(s.yorigin);
    w.I32(int32_t(s.frames.size()));
    // Add queues the frame on the pages and returns its index. Offset writes a label that
    // TexturePages::Write later places at that frame's TPAG record.
    for (const PackImage& f : s.frames) pages.Offset(w, pages.Add(f));
    // Separate masks give one mask per frame. Otherwise a single mask is the union of frames 0 to
    // last; for 3 frames that is one mask covering frames 0..2.
    const size_t masks = s.frames.empty() ? 0 : s.separateMasks ? s.frames.size() : 1;
    w.I32(int32_t(masks));
    for (size_t m = 0; m < masks; m++)
      WriteMask(s, s.separateMasks ? m : 0, s.separateMasks ? m : s.frames.size() - 1, width, height, w);
    // Mask rows can end on any byte, so the next record is realigned.
    w.Align4();
  }
  w.EndChunk();
}
