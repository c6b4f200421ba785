// Surface built-ins: offscreen images that game code creates, draws into
// and draws with, copies between, reads pixels of and saves, and saving the
// screen.  Every image written goes to the save area as a PNG file through
// write_png_file, which keeps the name inside it.
#include <cmath>

#include "Code/Code_Error.h"
#include "Function/Function_Graphic.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"

namespace {

// Spells out the built-in signature with self and other unnamed, since none of the surface
// handlers read the calling instances.
#define HANDLER(name) void name(CValue& result, CInstance*, CInstance*, int argc, CValue* args)

// Shorthand that keeps the long draw calls readable: argument i read through ArgFloat. C on the
// next line does the same through ArgColour.
float F(int argc, const CValue* args, int i) { return ArgFloat(argc, args, i); }
uint32_t C(int argc, const CValue* args, int i) { return ArgColour(argc, args, i); }

// The surface of an argument, or -1 after reporting that it does not exist.
int32_t Existing(int argc, const CValue* args, int i) {
  const int32_t id = ArgInt(argc, args, i);
  if (GR_Surface_Exists(id)) return id;
  // The report is made here, once. Each caller only tests for a negative answer and returns, so
  // naming a missing surface has no other effect.
  Error_ReportRunTime("Trying to use non-existing surface.", false);
  return -1;
}

// Goes from a surface id to its texture id and then to the GL texture object. The creation check
// and the pixel readers and copier all reach the texture this way.
GLTexture* SurfaceTexture(int32_t id) { return GR_Texture_Get_Object(GR_Surface_Get_Texture(id)); }

// A missing text argument and an empty one both count as no name.
bool EmptyName(const char* name) { return name == nullptr || name[0] == '\0'; }

// Writes the pixels (freed here) as a PNG in the save area.
void WritePixels(const char* name, uint32_t* pixels, int width, int height) {
  // Null pixels mean the read gave nothing, so nothing is written. Otherwise this function owns
  // the buffer and frees it after the write, so callers must not free it themselves.
  if (pixels == nullptr) return;
  write_png_file(name, pixels, width, height);
  MemoryManager::Free(pixels);
}

HANDLER(F_SurfaceCreate) {
  const double w = ArgReal(argc, args, 0), h = ArgReal(argc, args, 1);
  // Written as !(w > 0) rather than w <= 0 so that NaN, which compares false with everything, is
  // also reported as invalid.
  if (!(w > 0) || !(h > 0)) {
    Error_ReportRunTime("Invalid surface dimensions", false);
    return;
  }
  // A size that rounds to nothing, or that no render target can have,
  // makes no surface.
  const int32_t width = ArgInt(argc, args, 0), height = ArgInt(argc, args, 1);
  // From here on every failure answers -1. On the invalid-dimensions path above, result is left as
  // it was. A width of 0.3 passes that earlier test but, rounding to 0 here, returns -1.
  result.SetReal(-1);
  if (width < 1 || height < 1) return;
  const int id = GR_Surface_Create(width, height);
  // A negative id means GR_Surface_Create made no surface.
  if (id < 0) return;
  const GLTexture* texture = SurfaceTexture(id);
  // A texture without a framebuffer cannot serve as a render target. The surface is therefore
  // freed at once, so no live id is left behind that the caller never receives.
  if (texture == nullptr || texture->framebuffer <= 0) {
    GR_Surface_Free(id);
    return;
  }
  result.SetReal(id);
}
// This handler does not go through Existing, so freeing a missing surface never produces the
// non-existing surface report from here.
HANDLER(F_SurfaceFree) {
  (void)result;
  GR_Surface_Free(ArgInt(argc, args, 0));
}
// Answers 1 or 0 as a real. The width, height and texture queries below pass the raw id on without
// an existence check.
HANDLER(F_SurfaceExists) { result.SetReal(GR_Surface_Exists(ArgInt(argc, args, 0)) ? 1 : 0); }
HANDLER(F_SurfaceGetWidth) { result.SetReal(GR_Surface_Get_Width(ArgInt(argc, args, 0))); }
HANDLER(F_SurfaceGetHeight) { result.SetReal(GR_Surface_Get_Height(ArgInt(argc, args, 0))); }
HANDLER(F_SurfaceGetTexture) { result.SetReal(GR_Surface_Get_Texture(ArgInt(argc, args, 0))); }
// Answers 1 when GR_Surface_Set_Target reports success, else 0. surface_reset_target answers the
// same way.
HANDLER(F_SurfaceSetTarget) { result.SetReal(GR_Surface_Set_Target(ArgInt(argc, args, 0)) ? 1 : 0); }
HANDLER(F_SurfaceResetTarget) {
  (void)argc;
  (void)args;
  result.SetReal(GR_Surface_Reset_Target() ? 1 : 0);
}

// Opens each draw handler and leaves result untouched. A missing surface ends the handler right
// after Existing's report. Because it declares id, it can be used once per handler, and only at
// the start.
#define WITH_SURFACE                          \
  (void)result;                               \
  const int32_t id = Existing(argc, args, 0); \
  if (id < 0) return

HANDLER(F_DrawSurface) {
  WITH_SURFACE;
  // Only the plain draw snaps the position to whole pixels with floor: 10.7 draws at 10 and -0.5
  // at -1. All the other draw forms pass fractional positions through.
  GR_Surface_Draw(id, std::floor(F(argc, args, 1)), std::floor(F(argc, args, 2)));
}
HANDLER(F_DrawSurfaceExt) {
  WITH_SURFACE;
  GR_Surface_Draw_Ext(id, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
                      C(argc, args, 6), F(argc, args, 7));
}
HANDLER(F_DrawSurfaceStretched) {
  WITH_SURFACE;
  // Without _ext, the colour is fixed to kWhite and the alpha to the current draw alpha, in place
  // of the two arguments the _ext form reads.
  GR_Surface_Draw_Stretched(id, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), kWhite,
                            GR_Draw_Get_Alpha());
}
HANDLER(F_DrawSurfaceStretchedExt) {
  WITH_SURFACE;
  GR_Surface_Draw_Stretched(id, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                            C(argc, args, 5), F(argc, args, 6));
}
HANDLER(F_DrawSurfacePart) {
  WITH_SURFACE;
  // The two 1s stand where the _ext form passes arguments 7 and 8. They are fixed here, along with
  // kWhite and the current draw alpha.
  GR_Surface_Draw_Part(id, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
                       F(argc, args, 6), 1, 1, kWhite, GR_Draw_Get_Alpha());
}
HANDLER(F_DrawSurfacePartExt) {
  WITH_SURFACE;
  GR_Surface_Draw_Part(id, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
                       F(argc, args, 6), F(argc, args, 7), F(argc, args, 8), C(argc, args, 9), F(argc, args, 10));
}
HANDLER(F_DrawSurfaceGeneral) {
  WITH_SURFACE;
  // Takes four separate colour arguments (10 to 13) and the alpha last, at 14, which makes it the
  // longest registered row at 15 arguments.
  GR_Surface_Draw_General(id, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                          F(argc, args, 5), F(argc, args, 6), F(argc, args, 7), F(argc, args, 8), F(argc, args, 9),
                          C(argc, args, 10), C(argc, args, 11), C(argc, args, 12), C(argc, args, 13),
                          F(argc, args, 14));
}
HANDLER(F_DrawSurfaceTiled) {
  WITH_SURFACE;
  // Uses the same fixed flags and the same area as the _ext form: from 0, 0 to Graphic_AreaWidth
  // by Graphic_AreaHeight. The differences are that arguments 3 and 4 become 1, and the colour and
  // alpha are kWhite and the draw alpha.
  GR_Surface_Draw_Tiled(id, F(argc, args, 1), F(argc, args, 2), 1, 1, true, true, 0, 0, Graphic_AreaWidth(), Graphic_AreaHeight(),
                        kWhite, GR_Draw_Get_Alpha());
}
HANDLER(F_DrawSurfaceTiledExt) {
  WITH_SURFACE;
  GR_Surface_Draw_Tiled(id, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), true, true, 0, 0,
                        Graphic_AreaWidth(), Graphic_AreaHeight(), C(argc, args, 5), F(argc, args, 6));
}

// Four whole-number arguments from the first given: a rectangle.
struct Rect {
  // The fields are signed, so a part rectangle may start left of or above the origin. SaveScreen
  // clips such rectangles, while the surface save and copy paths pass them on as given.
  int32_t x, y, w, h;
};
// Reads x, y, w and h, in that order, from arguments first to first + 3.
Rect ArgRect(int argc, const CValue* args, int first) {
  return {ArgInt(argc, args, first), ArgInt(argc, args, first + 1), ArgInt(argc, args, first + 2),
          ArgInt(argc, args, first + 3)};
}

// (id, name [, x, y, w, h]): the whole surface, or the rectangle as a w x h
// image.
void SaveSurface(int argc, const CValue* args, bool part) {
  // The surface is checked before the name. A missing surface with an empty name therefore gives
  // only the surface report.
  const int32_t id = Existing(argc, args, 0);
  if (id < 0) return;
  const char* name = ArgText(argc, args, 1);
  if (EmptyName(name)) {
    Error_ReportRunTime("Trying to save surface to empty image file name.", false);
    return;
  }
  // A whole save takes its size from the surface. A part save takes the rectangle as given,
  // unclipped, and the image is written as exactly w by h.
  const Rect r = part ? ArgRect(argc, args, 2) : Rect{0, 0, GR_Surface_Get_Width(id), GR_Surface_Get_Height(id)};
  WritePixels(name, Graphics::ReadTexturePixels(SurfaceTexture(id), r.x, r.y, r.w, r.h), r.w, r.h);
}
HANDLER(F_SurfaceSave) {
  (void)result;
  SaveSurface(argc, args, false);
}
HANDLER(F_SurfaceSavePart) {
  (void)result;
  SaveSurface(argc, args, true);
}

// The colour 0xBBGGRR of the pixel asked for, 0 when it cannot be read.
HANDLER(F_SurfaceGetpixel) {
  // Result is set to 0 only after the surface is found. A missing surface leaves result as the
  // caller set it.
  const int32_t id = Existing(argc, args, 0);
  if (id < 0) return;
  result.SetReal(0);
  uint32_t* pixel = Graphics::ReadTexturePixels(SurfaceTexture(id), ArgInt(argc, args, 1), ArgInt(argc, args, 2), 1, 1);
  if (pixel == nullptr) return;
  // The mask keeps the low 24 bits and drops the top byte, so a read pixel of 0x80FF0000 answers
  // 0xFF0000. The one-pixel buffer is freed right after.
  result.SetReal(pixel[0] & 0xFFFFFF);
  MemoryManager::Free(pixel);
}

// (dest, x, y, src [, xs, ys, ws, hs]): both surfaces must exist.
void CopySurface(int argc, const CValue* args, bool part) {
  // The destination is checked first. If it is missing, the source is never looked at, so at most
  // one report comes out.
  const int32_t destination = Existing(argc, args, 0);
  if (destination < 0) return;
  const int32_t source = Existing(argc, args, 3);
  if (source < 0) return;
  // A whole copy takes the full source from 0, 0 and places it at arguments 1 and 2 of the
  // destination. A part copy takes its rectangle from arguments 4 to 7.
  const Rect r =
      part ? ArgRect(argc, args, 4) : Rect{0, 0, GR_Surface_Get_Width(source), GR_Surface_Get_Height(source)};
  Graphics::CopyTexture(SurfaceTexture(destination), ArgInt(argc, args, 1), ArgInt(argc, args, 2),
                        SurfaceTexture(source), r.x, r.y, r.w, r.h);
}
HANDLER(F_SurfaceCopy) {
  (void)result;
  CopySurface(argc, args, false);
}
HANDLER(F_SurfaceCopyPart) {
  (void)result;
  CopySurface(argc, args, true);
}

// (name [, x, y, w, h]): the window's worth of the current frame, or a
// rectangle of it clipped to the window first (nothing left, nothing saved).
void SaveScreen(int argc, const CValue* args, bool part) {
  const char* name = ArgText(argc, args, 0);
  if (EmptyName(name)) {
    Error_ReportRunTime("Trying to save screen to empty image file name.", false);
    return;
  }
  // The frame size comes from the window, so a whole save is exactly W by H. ReadScreenPixels is
  // also given W and H alongside the clipped rectangle.
  const int W = Window_GetWidth(), H = Window_GetHeight();
  const Rect r = part ? ArgRect(argc, args, 1) : Rect{0, 0, W, H};
  // Widened to 64 bits so that x + w and y + h cannot overflow when game code passes values near
  // the 32-bit limits.
  int64_t x = r.x, y = r.y, w = r.w, h = r.h;
  // A negative start shortens the span by the same amount: x = -10 with w = 50 becomes x = 0 with
  // w = 40.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  // The far edges are then cut to the window. With W = 640, x = 600 and w = 100, w becomes 40.
  if (y + h > H) h = H - y;
  if (x + w > W) w = W - x;
  // A rectangle wholly outside the window, or one left with zero or negative size, saves nothing
  // and makes no report.
  if (h <= 0 || w <= 0) return;
  WritePixels(name, Graphics::ReadScreenPixels(W, H, int(x), int(y), int(w), int(h)), int(w), int(h));
}
HANDLER(F_ScreenSave) {
  (void)result;
  SaveScreen(argc, args, false);
}
HANDLER(F_ScreenSavePart) {
  (void)result;
  SaveScreen(argc, args, true);
}

}  // namespace

void GraphicSurface_AddFunctions() {
  // The number in each row is the number of arguments its handler reads, one more than the highest
  // index used. For example, draw_surface_general reads indices 0 to 14, giving 15.
  static const GraphicRow kRows[] = {
      {"surface_create", F_SurfaceCreate, 2},
      {"surface_free", F_SurfaceFree, 1},
      {"surface_exists", F_SurfaceExists, 1},
      {"surface_get_width", F_SurfaceGetWidth, 1},
      {"surface_get_height", F_SurfaceGetHeight, 1},
      {"surface_get_texture", F_SurfaceGetTexture, 1},
      {"surface_set_target", F_SurfaceSetTarget, 1},
      {"surface_reset_target", F_SurfaceResetTarget, 0},
      {"draw_surface", F_DrawSurface, 3},
      {"draw_surface_ext", F_DrawSurfaceExt, 8},
      {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
      {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
      {"draw_surface_part", F_DrawSurfacePart, 7},
      {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
      {"draw_surface_general", F_DrawSurfaceGeneral, 15},
      {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
      {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
      {"surface_save", F_SurfaceSave, 2},
      {"surface_save_part", F_SurfaceSavePart, 6},
      {"surface_getpixel", F_SurfaceGetpixel, 3},
      {"surface_copy", F_SurfaceCopy, 4},
      {"surface_copy_part", F_SurfaceCopyPart, 8},
      {"screen_save", F_ScreenSave, 1},
      {"screen_save_part", F_ScreenSavePart, 5},
  };
  // The row count comes from the array size, so a row added to kRows is registered with no other
  // change.
  Graphic_AddRows(kRows, sizeof kRows / sizeof kRows[0]);
}
