/*
 * Keeps a table of surface records indexed by id, each holding the texture id of a render-target
 * texture from the texture table. Setting a surface as target saves the current view port and
 * view, pushes its texture as render target and sizes the view and port to the surface; PopTarget
 * undoes all three. Only one surface can be the target at a time, tracked by g_SurfaceTarget and
 * g_SurfaceTargetActive, and s_SavedView holds a single saved view. Queued drawing is flushed
 * before any target change, so it lands on the target it was drawn for.
 */
#include "Graphics_API/Graphics_Surface.h"

#include <vector>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/MemoryManager.h"
#include "Support/TBitmap.h"

int32_t g_SurfaceTarget = -1;

namespace {

// The draw calls take degrees and the texture drawers take radians: 90 degrees becomes about
// 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

std::vector<SurfaceEntry> s_Surfaces;

// The port and view that were current when the target was set.
struct SavedView {
  int px, py, pw, ph;
  float vx, vy, vw, vh, angle;
} s_SavedView = {0, 0, 0, 0, 0, 0, 0, 0, 0};

bool Valid(int id) { return id >= 0 && size_t(id) < s_Surfaces.size() && s_Surfaces[size_t(id)].exists; }

// Back to the previous render target with the saved port and view.
void PopTarget() {
  // Flushing before the pop sends pending drawing into the surface, not the restored target.
  Graphics::Flush();
  Graphics::PopRenderTarget();
  GR_D3D_Set_View_Port(s_SavedView.px, s_SavedView.py, s_SavedView.pw, s_SavedView.ph);
  GR_D3D_Set_View(s_SavedView.vx, s_SavedView.vy, s_SavedView.vw, s_SavedView.vh, s_SavedView.angle);
  g_SurfaceTarget = -1;
  g_SurfaceTargetActive = 0;
}

int Texture(int id) { return Valid(id) ? s_Surfaces[size_t(id)].texture : -1; }

}  // namespace

int GR_Surface_Create(int width, int height) {
  size_t slot = 0;
  while (slot < s_Surfaces.size() && s_Surfaces[slot].exists) slot++;
  int texture = GR_Texture_Create_Render_Target(width, height, 1);
  // When the texture fails, the table is left unchanged, because the record is only added after
  // success.
  if (texture < 0) return -1;
  if (slot == s_Surfaces.size()) s_Surfaces.emplace_back();
  s_Surfaces[slot] = {texture, width, height, true};
  return int(slot);
}

bool GR_Surface_Exists(int id) { return Valid(id); }
int GR_Surface_Get_Width(int id) { return Valid(id) ? s_Surfaces[size_t(id)].width : -1; }
int GR_Surface_Get_Height(int id) { return Valid(id) ? s_Surfaces[size_t(id)].height : -1; }
int GR_Surface_Get_Texture(int id) { return Texture(id); }

void GR_Surface_Free(int id) {
  if (!Valid(id)) return;
  Graphics::Flush();
  // The current target is popped before its texture is freed. When graphics are not ready,
  // g_SurfaceTarget is left set.
  if (id == g_SurfaceTarget && g_GraphicsReady) PopTarget();
  SurfaceEntry& s = s_Surfaces[size_t(id)];
  GR_Texture_Free(s.texture);
  s.texture = -1;
  s.exists = false;
}

void GR_Surface_Free_All() {
  // Records are kept and only marked unused, so the count is unchanged and ids get reused.
  for (size_t i = 0; i < s_Surfaces.size(); i++) GR_Surface_Free(int(i));
}

bool GR_Surface_Set_Target(int id) {
  if (!g_GraphicsReady) return false;
  Graphics::Flush();
  if (!Valid(id)) return false;
  // The same surface again returns true without saving the view a second time.
  if (id == g_SurfaceTarget) return true;
  const SurfaceEntry& s = s_Surfaces[size_t(id)];
  GLTexture* texture = GR_Texture_Get_Object(s.texture);
  if (texture == nullptr) return false;
  // The previous surface is popped first, so the view saved below is the one from before any
  // surface.
  if (g_SurfaceTarget >= 0) PopTarget();
  SavedView saved;
  GR_D3D_Get_View_Port(&saved.px, &saved.py, &saved.pw, &saved.ph);
  GR_D3D_Get_View(&saved.vx, &saved.vy, &saved.vw, &saved.vh, &saved.angle);
  // On failure, a previous surface has already been popped and s_SavedView keeps its old value.
  if (!Graphics::PushRenderTarget(0, texture)) return false;
  s_SavedView = saved;
  // The view matches the surface size, so each coordinate maps to one surface pixel.
  GR_D3D_Set_View(0, 0, float(s.width), float(s.height), 0);
  GR_D3D_Set_View_Port(0, 0, s.width, s.height);
  g_SurfaceTargetActive = 1;
  g_SurfaceTarget = id;
  return true;
}

bool GR_Surface_Reset_Target() {
  if (!g_GraphicsReady) return false;
  Graphics::Flush();
  // Only a surface target is undone: with none, the frame's own target stays.
  if (g_SurfaceTarget < 0) return false;
  PopTarget();
  return true;
}

void GR_Surface_Draw(int id, float x, float y) { GR_Texture_Draw(Texture(id), x, y); }

void GR_Surface_Draw_Ext(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                         float alpha) {
  GR_Texture_Draw_Ext(Texture(id), 0, 0, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
}

void GR_Surface_Draw_Stretched(int id, float x, float y, float width, float height, uint32_t colour, float alpha) {
  if (!Valid(id) || width <= 0 || height <= 0) return;
  const SurfaceEntry& s = s_Surfaces[size_t(id)];
  if (s.width <= 0 || s.height <= 0) return;
  // The scale is the drawn size over the surface size: a 64 x 32 surface drawn at 128 x 128 gets
  // xscale 2 and yscale 4. The checks above keep these divisors nonzero.
  GR_Texture_Draw_Ext(s.texture, 0, 0, x, y, width / float(s.width), height / float(s.height), 0, colour, alpha);
}

void GR_Surface_Draw_Part(int id, float left, float top, float width, float height, float x, float y, float xscale,
                          float yscale, uint32_t colour, float alpha) {
  GR_Texture_Draw_Part(Texture(id), left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

void GR_Surface_Draw_General(int id, float left, float top, float width, float height, float x, float y,
                             float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha) {
  GR_Texture_Draw_General(Texture(id), left, top, width, height, x, y, xscale, yscale, angle * kDegreesToRadians,
                          c1, c2, c3, c4, alpha);
}

void GR_Surface_Draw_Tiled(int id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                           float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                           float alpha) {
  GR_Texture_Draw_Tiled(Texture(id), 0, 0, x, y, xscale, yscale, htiled, vtiled, areaLeft, areaTop, areaWidth,
                        areaHeight, colour, alpha);
}

TBitmap* GR_Surface_To_Bitmap(int id, int x, int y, int width, int height) {
  if (!g_GraphicsReady) return nullptr;
  Graphics::Flush();
  // An invalid id gives texture -1, which yields a null object.
  GLTexture* texture = GR_Texture_Get_Object(Texture(id));
  if (texture == nullptr) return nullptr;
  uint32_t* block = Graphics::ReadTexturePixels(texture, x, y, width, height);
  if (block == nullptr) return nullptr;
  TBitmap* bitmap = TBitmap_FromPixels(block, width, height);
  // The pixel block is freed here whether or not the bitmap was made.
  MemoryManager::Free(block);
  return bitmap;
}

void GR_Surface_Lose_All() {
  // The target is popped before its texture goes. Records stay, marked as not existing.
  if (g_SurfaceTarget >= 0 && g_GraphicsReady) PopTarget();
  for (SurfaceEntry& s : s_Surfaces) {
    if (!s.exists) continue;
    GR_Texture_Free(s.texture);
    s.texture = -1;
    s.exists = false;
  }
}

void GR_Surface_Clear_Table() {
  // No textures are freed here.
  s_Surfaces.clear();
  g_SurfaceTarget = -1;
}

// The count includes freed records.
int GR_Surface_Count() { return int(s_Surfaces.size()); }
