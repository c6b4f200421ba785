// The sprite table: every sprite of the running game by index (the sprite
// index of game code), with its name.  Filled from the SPRT chunk, grown by
// additions, duplicates and sprites made at run time, emptied at shutdown.
// Additions always append, so indices stay stable; a deleted sprite leaves
// an empty slot.  Sprites made at run time are named "__newsprite" followed
// by their index.
//
// Adding a sprite from an address that begins with "http://" or "https://"
// starts a download; the sprite stays empty until the step's asynchronous
// phase meets the finished request, fills it and raises the asynchronous
// "image loaded" event (other event 60) with a map of "filename", "id" and
// "status".
#pragma once

#include <cstdint>

#include "Support/LoadSaveFOpen_Async.h"

class CSprite;
class GameImage;

bool Sprite_Load(uint32_t body, uint32_t size, const GameImage& image);
void Sprite_DeleteAll();
void Sprite_DeleteSprites();
void Sprite_InitTextures();
void Sprite_FreeTextures();
void Sprite_PreShutdown();
void Sprite_Shutdown();

int32_t Sprite_Count();
bool Sprite_Exists(int index);
// Null out of range; the slot (null when empty) otherwise.
CSprite* Sprite_Get(int index);
// "<undefined>" out of range or for an empty slot; null for a sprite whose
// slot lost its name (filled by a replacement after a deletion).
const char* Sprite_GetName(int index);
int Sprite_Find(const char* name);

int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t xorig, int32_t yorig);
int32_t Sprite_AddAlpha(const char* name, int32_t frames, bool precise, bool preload, int32_t xorig, int32_t yorig);
int32_t Sprite_AddEmpty();
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t xorig, int32_t yorig);
bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t frames, bool precise, bool preload, int32_t xorig,
                         int32_t yorig);
bool Sprite_Delete(int32_t index);
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Assign(int32_t destination, int32_t source);

// What sprite fonts use of a sprite (frame count, size, a frame's glyph box
// and its extended and general draws) is declared in
// Graphics/Graphics_Services.h, where the font code finds it.

// A download of a sprite (kept by the request, freed by its cleanup).
struct SpriteRequest {
  int32_t index = -1;
  int32_t frames = 1;
  int32_t xorig = 0, yorig = 0;
  int32_t flags = 0;  // bit 0 precise, 1 transparent, 2 smooth, 3 preload
};
int32_t Sprite_AsyncLoaded(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
void Sprite_AsyncCleanup(HTTP_REQ_CONTEXT* request);

// How a download starts: an asynchronous GET of the address whose
// completion runs the two callbacks; the HTTP client's GET (tests put their
// own here).
using SpriteHttpGet = int32_t (*)(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup,
                                  void* userData);
extern SpriteHttpGet g_SpriteHttpGet;
