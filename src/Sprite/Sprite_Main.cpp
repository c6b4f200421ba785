// The sprite table and the sprite services the rest of the engine calls (see
// Sprite_Main.h).
#include "Sprite/Sprite_Main.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Code/Code_Constant.h"
#include "Graphics/Graphics_ResourceTable.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Networking/Http_Client.h"
#include "Sprite/Run_SpriteCollision.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_GameData.h"

namespace {

// The table every service here reads and changes; the string is the name prefix that run-time
// sprites get before their index.
CResourceTable<CSprite> s_Sprites("__newsprite");

bool IsAddress(const char* name) {
  return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

// Appends a slot and loads the resolved file into it; the slot is given
// back when the load fails.
int32_t AddFromFile(const char* path, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                    int32_t xorig, int32_t yorig, bool keepAlpha) {
  // The slot is appended before the load because LoadFromFile fills the last record in place.
  const int32_t index = s_Sprites.Append();
  if (!s_Sprites.Last()->LoadFromFile(path, frames, precise, transparent, smooth, preload, xorig, yorig, keepAlpha)) {
    // Dropping the slot after a failed load keeps the failure from using up an index; the caller
    // gets -1 and the table is as before.
    s_Sprites.DropLast();
    return -1;
  }
  return index;
}

bool Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
             bool preload, int32_t xorig, int32_t yorig, bool keepAlpha) {
  char path[kResourcePathSize];
  // An index out of range or a name that does not resolve fails before the slot is touched; Fill
  // can give an empty, deleted slot a sprite again.
  if (!s_Sprites.InRange(index) || !Resource_ResolveFile(name, path)) return false;
  return s_Sprites.Fill(index)->LoadFromFile(path, frames, precise, transparent, smooth, preload, xorig, yorig,
                                             keepAlpha);
}

}  // namespace

// Starts as the HTTP client's GET; tests put their own function here to run downloads without the
// network.
SpriteHttpGet g_SpriteHttpGet = HttpGet;

// ---------------------------------------------------------------------------
// Loading, textures and shutdown

bool Sprite_Load(uint32_t body, uint32_t size, const GameImage& image) {
  return s_Sprites.LoadChunk(body, size, image, "sprite");
}

// Two ways of emptying the table, one through ClearRecords and one through Clear.
void Sprite_DeleteSprites() { s_Sprites.ClearRecords(); }
void Sprite_DeleteAll() { s_Sprites.Clear(); }

void Sprite_InitTextures() {
  // Each sprite gets its texture first and then its local page entries, the same order
  // Sprite_Duplicate uses.
  s_Sprites.ForEach([](CSprite& s) {
    s.InitTexture();
    s.RebuildLocalTPE();
  });
}

void Sprite_FreeTextures() {
  s_Sprites.ForEach([](CSprite& s) { s.FreeTexture(); });
}

void Sprite_PreShutdown() {}

void Sprite_Shutdown() {
  // Textures are freed while the sprites still exist: after Clear, ForEach would visit no sprite
  // and leave their textures in place.
  s_Sprites.ClearNames();
  Sprite_FreeTextures();
  s_Sprites.Clear();
}

// ---------------------------------------------------------------------------
// Lookups

int32_t Sprite_Count() { return s_Sprites.Count(); }
bool Sprite_Exists(int index) { return s_Sprites.Exists(index); }
CSprite* Sprite_Get(int index) { return s_Sprites.Get(index); }
const char* Sprite_GetName(int index) { return s_Sprites.GetName(index); }
int Sprite_Find(const char* name) { return s_Sprites.Find(name); }

namespace {

// Code finds sprites by name as constants through the constant table's
// finders, installed when this code starts.
struct ConstantFinderInstaller {
  // Runs during static initialisation, so the finder is in place before any game code looks up a
  // sprite constant.
  ConstantFinderInstaller() { g_ConstantResourceFinders[eCRK_Sprite] = Sprite_Find; }
} s_Sprite_FindConstantInstaller;

}  // namespace

// ---------------------------------------------------------------------------
// Additions, replacements, deletions

int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t xorig, int32_t yorig) {
  // A null name returns -1 before any slot is appended.
  if (name == nullptr) return -1;
  if (IsAddress(name)) {
    // The slot exists at once and its index goes back to the caller while the sprite is still
    // empty; Sprite_AsyncLoaded fills it later.
    const int32_t index = s_Sprites.Append();
    auto* request = new SpriteRequest{index, frames, xorig, yorig,
                                      (precise ? 1 : 0) | (transparent ? 2 : 0) | (smooth ? 4 : 0) | (preload ? 8 : 0)};
    g_SpriteHttpGet(name, Sprite_AsyncLoaded, Sprite_AsyncCleanup, request);
    return index;
  }
  char path[kResourcePathSize];
  if (!Resource_ResolveFile(name, path)) return -1;
  // keepAlpha is the opposite of transparent, as in Sprite_Replace and the download path.
  return AddFromFile(path, frames, precise, transparent, smooth, preload, xorig, yorig, !transparent);
}

int32_t Sprite_AddAlpha(const char* name, int32_t frames, bool precise, bool preload, int32_t xorig, int32_t yorig) {
  char path[kResourcePathSize];
  if (!Resource_ResolveFile(name, path)) return -1;
  return AddFromFile(path, frames, precise, true, false, preload, xorig, yorig, true);
}

int32_t Sprite_AddEmpty() { return s_Sprites.Append(); }

bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t xorig, int32_t yorig) {
  // Same keepAlpha rule as Sprite_Add: kept only when transparent is false.
  return Replace(index, name, frames, precise, transparent, smooth, preload, xorig, yorig, !transparent);
}

bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t frames, bool precise, bool preload, int32_t xorig,
                         int32_t yorig) {
  return Replace(index, name, frames, precise, true, false, preload, xorig, yorig, true);
}

bool Sprite_Delete(int32_t index) { return s_Sprites.Delete(index); }

int32_t Sprite_Duplicate(int32_t index) {
  const CSprite* source = s_Sprites.Get(index);
  if (source == nullptr) return -1;
  // The copy always takes a new slot at the end, even when the source slot is in the middle of the
  // table.
  const int32_t copyIndex = s_Sprites.Append();
  CSprite* copy = s_Sprites.Last();
  copy->Assign(source);
  // A copy of a sprite that draws from the file's pages reads its frames
  // back, so that it owns its pixels.
  if (copy->bitmaps.empty() && copy->frameCount > 0 && copy->CreateLocalBitmaps()) {
    copy->pageEntries.clear();
    // With its page entries cleared and not owned, the copy draws from the texture built from its
    // own bitmaps.
    copy->ownPageEntries = false;
    copy->InitTexture();
    copy->RebuildLocalTPE();
  }
  return copyIndex;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
  const CSprite* from = s_Sprites.Get(source);
  // Only the source must hold a sprite; the destination only has to be in range and is filled when
  // empty.
  if (from == nullptr || !s_Sprites.InRange(destination)) return false;
  s_Sprites.Fill(destination)->Assign(from);
  return true;
}

// ---------------------------------------------------------------------------
// Downloads

int32_t Sprite_AsyncLoaded(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex) {
  const auto* r = static_cast<const SpriteRequest*>(userData);
  // Data counts as received only when it has a length and a buffer.
  const bool received = request->dataLength > 0 && request->data != nullptr;
  *mapIndex = CreateDsMap({{"filename", 0, request->url != nullptr ? request->url : ""},
                           {"id", double(r->index), nullptr},
                           {"status", received ? 0.0 : -1.0, nullptr}});
  // A slot deleted during the download is not refilled, yet the event is still raised with its id.
  if (received && Sprite_Exists(r->index)) {
    const bool transparent = (r->flags & 2) != 0;
    // Bits 0, 1 and 2 give precise, transparent and smooth; status reports only whether data
    // arrived, not whether LoadFromMemory succeeded.
    s_Sprites.Get(r->index)->LoadFromMemory(request->data, request->dataLength, r->frames, (r->flags & 1) != 0,
                                                transparent, (r->flags & 4) != 0, r->xorig, r->yorig, !transparent);
  }
  // The event number to raise: other event 60, the asynchronous image loaded event.
  return 60;
}

void Sprite_AsyncCleanup(HTTP_REQ_CONTEXT* request) {
  // Frees the request made in Sprite_Add; the pointer is cleared so a later delete of it deletes
  // null.
  delete static_cast<SpriteRequest*>(request->userData);
  request->userData = nullptr;
}

// ---------------------------------------------------------------------------
// What instances, collisions and sprite fonts use of a sprite

bool Sprite_GetInstanceInfo(int32_t sprite, InstanceSpriteInfo* out) {
  const CSprite* s = Sprite_Get(sprite);
  // A missing sprite leaves out untouched and returns false.
  if (s == nullptr) return false;
  out->width = s->width;
  out->height = s->height;
  out->xorigin = s->xorigin;
  out->yorigin = s->yorigin;
  out->frames = s->frameCount;
  out->left = s->bboxLeft;
  out->top = s->bboxTop;
  out->right = s->bboxRight;
  out->bottom = s->bboxBottom;
  out->precise = s->precise;
  return true;
}

int Sprite_GetFrameCount(int sprite) {
  const CSprite* s = Sprite_Get(sprite);
  // A missing sprite reads as zero frames, so font code sees no glyphs for it.
  return s != nullptr ? s->frameCount : 0;
}

int Sprite_GetWidth(int sprite) {
  const CSprite* s = Sprite_Get(sprite);
  return s != nullptr ? s->width : 0;
}

int Sprite_GetHeight(int sprite) {
  const CSprite* s = Sprite_Get(sprite);
  return s != nullptr ? s->height : 0;
}

// A frame drawn from a page entry spans the image size it stands for
// (targetWidth, targetHeight), which a scaled entry's page size is not.
void Sprite_GetFrameGlyphBox(int sprite, int frame, int32_t box[4]) {
  const CSprite* s = Sprite_Get(sprite);
  // Starts from the frame's bounding box, or a default rect when the sprite is missing.
  SpriteRect r = s != nullptr ? s->GetFrameBoundingBox(frame) : SpriteRect{};
  // The frame must lie inside both the page entry list and the frame count, and its entry must be
  // set.
  if (s != nullptr && s->HasPageEntries() && frame >= 0 && size_t(frame) < s->pageEntries.size() &&
      frame < s->frameCount && s->pageEntries[size_t(frame)] != nullptr) {
    const TPageEntry* e = s->pageEntries[size_t(frame)];
    // With xOffset 2 and targetWidth 10 the box spans left 2 to right 12, whatever the entry's
    // size on its page.
    r = {e->xOffset, e->yOffset, e->xOffset + e->targetWidth, e->yOffset + e->targetHeight};
  }
  box[0] = r.left;
  box[1] = r.top;
  box[2] = r.right;
  box[3] = r.bottom;
}

void Sprite_DrawFrameExt(int sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha) {
  // A missing sprite draws nothing.
  if (const CSprite* s = Sprite_Get(sprite)) s->DrawExt(frame, x, y, xscale, yscale, angle, colour, alpha);
}

void Sprite_DrawFrameGeneral(int sprite, int frame, float left, float top, float width, float height, float x,
                             float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                             uint32_t c3, uint32_t c4, float alpha) {
  if (const CSprite* s = Sprite_Get(sprite))
    s->DrawGeneral(frame, left, top, width, height, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}

// A sprite that does not exist keeps no masks: the tests answer as the
// bounding box did.
bool Sprite_CollisionPoint(int32_t sprite, const SpritePlacement& at, int32_t px, int32_t py) {
  const CSprite* s = Sprite_Get(sprite);
  return s == nullptr || s->CollisionPoint(at.frame, at.bbox, at.x, at.y, at.xscale, at.yscale, at.angle, px, py);
}

bool Sprite_CollisionRectangle(int32_t sprite, const SpritePlacement& at, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) {
  const CSprite* s = Sprite_Get(sprite);
  const int32_t rect[4] = {left, top, right, bottom};
  return s == nullptr || s->CollisionRectangle(at.frame, at.bbox, at.x, at.y, at.xscale, at.yscale, at.angle, rect);
}

bool Sprite_CollisionEllipse(int32_t sprite, const SpritePlacement& at, int32_t left, int32_t top, int32_t right,
                             int32_t bottom) {
  const CSprite* s = Sprite_Get(sprite);
  const int32_t rect[4] = {left, top, right, bottom};
  return s == nullptr || s->CollisionEllipse(at.frame, at.bbox, at.x, at.y, at.xscale, at.yscale, at.angle, rect);
}

bool Sprite_CollisionLine(int32_t sprite, const SpritePlacement& at, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const CSprite* s = Sprite_Get(sprite);
  return s == nullptr || s->CollisionLine(at.frame, at.bbox, at.x, at.y, at.xscale, at.yscale, at.angle, x1, y1, x2, y2);
}

bool Sprite_CollisionSprite(int32_t sprite, const SpritePlacement& at, int32_t other, const SpritePlacement& otherAt) {
  const CSprite* s = Sprite_Get(sprite);
  const CSprite* o = Sprite_Get(other);
  // Unlike the tests above, a missing sprite on either side means no collision.
  if (s == nullptr || o == nullptr) return false;
  return s->CollisionSprite(at.frame, at.bbox, at.x, at.y, at.xscale, at.yscale, at.angle, o, otherAt.frame,
                            otherAt.bbox, otherAt.x, otherAt.y, otherAt.xscale, otherAt.yscale, otherAt.angle);
}
