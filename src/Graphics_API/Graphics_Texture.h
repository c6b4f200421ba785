// The texture table, texture page entries and the textured-quad emitters.
//
// Every image the system draws lives in one texture table and is addressed
// by a small integer, the texture id.  Images of the game data file lie on
// texture pages; a drawable resource from the file holds a texture page
// entry (where its image lies on which page) instead of an id.  Game code
// sees a page entry as a handle: 65537 + the entry's index in the page-entry
// registry, looked up on every use, so a texture argument below 65537 is a
// texture id and anything from 65537 up names a page entry; a handle that
// names no entry is "no texture".
#pragma once

#include <cstdint>

class CBitmap32;
class GameImage;
struct GLTexture;

// ---------------------------------------------------------------------------
// Texture table

struct TextureEntry {
  GLTexture* texture = nullptr;  // owned while used
  int32_t width = 0;             // pixels of the image the entry draws
  int32_t height = 0;
  float uScale = 0;  // 1 / allocated texture width (times the image's reduction, if any)
  float vScale = 0;
  bool used = false;
};

// The global texture scale: 1 (pages marked scalable would be decoded at
// half size at 2).
extern int32_t g_TextureScale;

// The largest side of a texture made from pixels; larger images are scaled
// down to fit before the texture is made (the entry keeps the image's own
// size, so they still draw at full size).
constexpr int kMaxPixelTextureSide = 2048;

// Creation: each returns the new texture id, or -1 where stated.
// A texture over an image stored in the game data ("RAW ", PNG or PVR);
// uploaded at its first bind.  Not scalable: kept at full size.
int GR_Texture_Create_From_Data(const void* data, int size, int unused, bool scalable);
// Pixels when size = w x h x 4, else an encoded image.
int GR_Texture_Create_From_Pixels(int width, int height, const void* data, int size);
// -1 for a null or empty bitmap.
int GR_Texture_Create_From_Bitmap32(const CBitmap32* bitmap);
// A white texture with the given alpha bytes (font glyph pages); -1 when the
// upload fails.
int GR_Texture_Create_From_Alpha(int width, int height, const uint8_t* alpha);
int GR_Texture_Create_Render_Target(int width, int height, int flags);
// Registers a texture object made elsewhere.
int GR_Texture_Add(GLTexture* texture, int width, int height);

// Queries and actions; every one accepts any integer.
bool GR_Texture_Exists(int id);
GLTexture* GR_Texture_Get_Object(int id);
double GR_Texture_Get_Width(int id);   // the used fraction of the texture; 1 when invalid
double GR_Texture_Get_Height(int id);
void GR_Texture_Set(int id);
void GR_Texture_Preload(int id);
void GR_Texture_Set_Priority(int id, double priority);
void GR_Texture_Free(int id);
// draw_texture_flush: every GL texture is dropped (re-made on its next
// bind) and every surface is marked as not existing.
void GR_Texture_Flush();
// Start-up: forgets every entry without freeing textures.
void GR_Texture_Clear_Table();
// Shutdown: frees every used entry's texture and the table.
void GR_Texture_Free_All();
int GR_Texture_Count();
// The entry of a valid id, else null (the emitters and the tests).
TextureEntry* GR_Texture_Get_Entry(int id);

// ---------------------------------------------------------------------------
// Texture page entries

struct TPageEntry {
  int16_t x, y, width, height;             // the image on its page, in page pixels
  int16_t xOffset, yOffset;                // where the stored (trimmed) image starts in the untrimmed one
  int16_t targetWidth, targetHeight;       // what the stored image covers, in image pixels
  int16_t originalWidth, originalHeight;   // the untrimmed image
  int16_t texture;                         // in the file: the page's TXTR index; once loaded: its texture id
};

constexpr int32_t kTPageHandleBase = 65537;

// The registry of page entries: those of the game data file first, in TPAG
// order (handle 65537 + TPAG index), then entries made at run time.
// Reads the TPAG records at the given file offsets (0: no record); false
// with a console line when a record leaves the image.
bool TPage_Load(const GameImage& image, const uint32_t* offsets, int count);
// Rewrites every page entry of the file from TXTR index to texture id; an
// index outside the list stays and writes "what!!!!\n".
void TPage_SetTextures(const int32_t* textureIds, int count);
// The file's entry whose record lies at a file offset (the SPRT, BGND and
// FONT records name their entries by offset); null for none.
TPageEntry* TPage_FromFileOffset(uint32_t offset);
// The file's entry of TPAG index i; null outside.
TPageEntry* TPage_Get(int index);
int TPage_FileCount();
// A new zeroed entry owned by the registry (sprites and backgrounds made at
// run time describe their own textures with it); freed with TPage_Free.
TPageEntry* TPage_Create();
void TPage_Free(TPageEntry* entry);
// The handle game code holds for an entry; -1 for null or an entry that is
// not registered.
int32_t TPage_Handle(const TPageEntry* entry);
// The entry a handle names; null for anything else.
TPageEntry* TPage_FromHandle(int64_t handle);
// Forgets every entry (a new game, tests).
void TPage_Clear();

// A texture argument of game code: below 65537 a texture id, from 65537 a
// page-entry handle.  Answers the texture id (-1 for none) and the page
// entry when there is one.
int GR_Texture_From_Argument(int64_t argument, TPageEntry** page);

// ---------------------------------------------------------------------------
// Textured-quad emitters.  Angles in radians; colours 0xBBGGRR; alpha 0..1.

// By texture id: the whole texture entry, width x height pixels.
void GR_Texture_Draw(int id, float x, float y);
void GR_Texture_Draw_Ext(int id, float xorig, float yorig, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha);
void GR_Texture_Draw_Part(int id, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour, float alpha);
void GR_Texture_Draw_General(int id, float left, float top, float width, float height, float x, float y,
                             float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha);
void GR_Texture_Draw_Tiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale,
                           bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth,
                           float viewHeight, uint32_t colour, float alpha);
// Two triangles P1 P2 P3, P3 P4 P1 with the corner colours as given (alpha
// included).
void GR_Texture_Draw_Quad(GLTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3,
                          float x4, float y4, float uL, float vT, float uR, float vB, uint32_t c1, uint32_t c2,
                          uint32_t c3, uint32_t c4);

// By texture page entry: a rectangle of a page, possibly trimmed.
void GR_TPage_Draw_Simple(TPageEntry* e, float x, float y);
void GR_TPage_Draw_Pos(TPageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, uint32_t colour, float alpha);
void GR_TPage_Draw_Ext(TPageEntry* e, float xorig, float yorig, float x, float y, float xscale, float yscale,
                       float angle, uint32_t colour, float alpha);
void GR_TPage_Draw_Part(TPageEntry* e, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t colour, float alpha);
void GR_TPage_Draw_General(TPageEntry* e, float left, float top, float width, float height, float x, float y,
                           float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                           uint32_t c4, float alpha);
void GR_TPage_Draw_Tiled(TPageEntry* e, float xorig, float yorig, float x, float y, float xscale, float yscale,
                         bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth,
                         float viewHeight, uint32_t colour, float alpha);
