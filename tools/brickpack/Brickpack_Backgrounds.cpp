// Backgrounds in the game description and the BGND chunk: each image goes on
// the texture pages whole (not cut to its visible pixels: tiles and layers
// address it in its own pixels), or onto a page of its own when it is to be
// repeated across 3D shapes; its record holds the flags and the file offset
// of its page entry.
#include <json-c/json.h>

#include "Brickpack.h"
#include "Brickpack_Json.h"
#include "Runner/Runner_FormWriter.h"

bool Pack_ReadBackgrounds(json_object* backgrounds, const std::string& folder, PackGame* game, std::string* error) {
  return Pack_JsonEach(backgrounds, "backgrounds", error, [&](json_object* entry, size_t) {
    PackBackground b;
    json_object* image = nullptr;
    if (!Pack_JsonText(entry, "name", &b.name, error) || b.name.empty() ||
        !json_object_object_get_ex(entry, "image", &image))
      return Pack_Fail(error, "a background must be an object with \"name\" and \"image\"");
    const std::string where = "background \"" + b.name + "\": ";
    if (!Pack_ReadImage(image, folder, &b.image, error) ||
        !Pack_JsonBool(entry, "transparent", &b.transparent, error) ||
        !Pack_JsonBool(entry, "smooth", &b.smooth, error) || !Pack_JsonBool(entry, "preload", &b.preload, error) ||
        !Pack_JsonBool(entry, "own_page", &b.ownPage, error))
      return Pack_Fail(error, where + *error);
    if (Pack_FindBackground(*game, b.name) >= 0) return Pack_Fail(error, where + "the name is used twice");
    game->backgrounds.push_back(std::move(b));
    return true;
  });
}

void Pack_WriteBackgrounds(const PackGame& game, TexturePages& pages, GameFileWriter& w) {
  w.BeginChunk("BGND");
  const std::vector<int> records = w.OffsetList(game.backgrounds.size());
  for (size_t i = 0; i < game.backgrounds.size(); i++) {
    const PackBackground& b = game.backgrounds[i];
    w.Place(records[i]);
    w.Name(b.name);
    w.I32(b.transparent ? 1 : 0);
    w.I32(b.smooth ? 1 : 0);
    w.I32(b.preload ? 1 : 0);
    pages.Offset(w, pages.Add(b.image, false, b.ownPage));
  }
  w.EndChunk();
}
