// Sprite resource built-ins: queries, origin and box settings, sprites added
// from files, web addresses, surfaces and the screen, copies, merges, and
// frames saved as PNG files in the save area.
#include <cstring>
#include <memory>
#include <vector>

#include "Code/Code_Error.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Screen.h"
#include "Graphics_API/Graphics_Bitmap32.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/TBitmap.h"

namespace {

// The messages of the rows shared with the other families.
constexpr char kDuplicateMissing[] = "Trying to duplicate non-existing sprite.";
constexpr char kAssignFailed[] = "Error assigning a sprite.";
constexpr char kDeleteMissing[] = "Trying to delete non-existing sprite.";

CSprite* SpriteArg(int argc, const CValue* args, int i = 0) {
  const int32_t index = ArgInt(argc, args, i);
  return Sprite_Exists(index) ? Sprite_Get(index) : nullptr;
}

// Instances of the current room (active and deactivated) that show the
// sprite get their boxes recomputed at their next use; those that only use
// it as their mask do not.
void MarkShowingInstances(int32_t sprite) {
  if (g_CurrentRoom == nullptr) return;
  for (CInstance* head : {g_CurrentRoom->activeHead, g_CurrentRoom->inactiveHead})
    for (CInstance* i = head; i != nullptr; i = i->i_next)
      if (i->i_spriteindex == sprite) i->MarkMoved();
}

// --- Queries ----------------------------------------------------------------------

// A field of the sprite, -1 without one.
template <int32_t (*Read)(const CSprite&)>
void F_SpriteQuery(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const CSprite* sprite = SpriteArg(argc, args);
  result.SetReal(sprite != nullptr ? Read(*sprite) : -1);
}
int32_t Number(const CSprite& s) { return s.frameCount; }
int32_t Width(const CSprite& s) { return s.width; }
int32_t Height(const CSprite& s) { return s.height; }
int32_t XOffset(const CSprite& s) { return s.xorigin; }
int32_t YOffset(const CSprite& s) { return s.yorigin; }
int32_t BoxMode(const CSprite& s) { return s.bboxMode; }
int32_t BoxLeft(const CSprite& s) { return s.bboxLeft; }
int32_t BoxRight(const CSprite& s) { return s.bboxRight; }
int32_t BoxTop(const CSprite& s) { return s.bboxTop; }
int32_t BoxBottom(const CSprite& s) { return s.bboxBottom; }
int32_t Transparent(const CSprite& s) { return s.transparent ? 1 : 0; }
int32_t Smooth(const CSprite& s) { return s.smooth ? 1 : 0; }
int32_t Preload(const CSprite& s) { return s.preload ? 1 : 0; }
int32_t Precise(const CSprite& s) { return s.precise ? 1 : 0; }

// --- Settings ---------------------------------------------------------------------

// A setting that changes the sprite's geometry: nothing without the sprite,
// else the change and the marking of the instances that show it.
template <void (*Write)(CSprite&, int, const CValue*)>
void F_SpriteGeometry(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  CSprite* sprite = SpriteArg(argc, args);
  if (sprite == nullptr) return;
  Write(*sprite, argc, args);
  MarkShowingInstances(ArgInt(argc, args, 0));
}
void SetOffset(CSprite& s, int argc, const CValue* args) {
  s.xorigin = ArgInt(argc, args, 1);
  s.yorigin = ArgInt(argc, args, 2);
}
void SetBoxMode(CSprite& s, int argc, const CValue* args) {
  s.SetBoundingBoxMode(static_cast<uint32_t>(ArgInt(argc, args, 1)));
}
void SetBox(CSprite& s, int argc, const CValue* args) {
  s.SetBoundingBox(SpriteRect{ArgInt(argc, args, 1), ArgInt(argc, args, 2), ArgInt(argc, args, 3),
                              ArgInt(argc, args, 4)});
}
void SetPrecise(CSprite& s, int argc, const CValue* args) { s.SetPrecise(ArgFlag(argc, args, 1)); }

void F_SpriteSetAlphaFromSprite(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  CSprite* sprite = SpriteArg(argc, args);
  const CSprite* other = SpriteArg(argc, args, 1);
  if (sprite != nullptr && other != nullptr) sprite->SetAlphaFromSprite(other);
}

// Every argument after the index is left unused: the masks are rebuilt
// precise.
void F_SpriteCollisionMask(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  CSprite* sprite = SpriteArg(argc, args);
  if (sprite == nullptr) {
    Error_ReportRunTime("Trying to save non-existing sprite bitmap.", false);
    return;
  }
  sprite->precise = true;
  sprite->UpdateMask();
}

// --- Creation and replacement -----------------------------------------------------

// (fname, imgnumb, removeback, smooth, xorig, yorig), or with eight
// arguments (fname, imgnumb, precise, transparent, smooth, preload, xorig,
// yorig).
void F_SpriteAdd(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = ArgText(argc, args, 0);
  const int32_t frames = ArgInt(argc, args, 1);
  int32_t index;
  if (argc >= 8) {
    index = Sprite_Add(name, frames, ArgFlag(argc, args, 2), ArgFlag(argc, args, 3), ArgStrictFlag(argc, args, 4),
                       ArgStrictFlag(argc, args, 5), ArgInt(argc, args, 6), ArgInt(argc, args, 7));
  } else {
    index = Sprite_Add(name, frames, false, ArgFlag(argc, args, 2), ArgStrictFlag(argc, args, 3), false,
                       ArgInt(argc, args, 4), ArgInt(argc, args, 5));
  }
  result.SetReal(index);
}

// (ind, fname, imgnumb, removeback, smooth, xorig, yorig), or with nine
// arguments (ind, fname, imgnumb, precise, transparent, smooth, preload,
// xorig, yorig).
void F_SpriteReplace(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t index = ArgInt(argc, args, 0);
  if (!Sprite_Exists(index)) {
    Error_ReportRunTime("Trying to replace non-existing sprite.", false);
    return;
  }
  const char* name = ArgText(argc, args, 1);
  const int32_t frames = ArgInt(argc, args, 2);
  bool replaced;
  if (argc >= 9) {
    replaced = Sprite_Replace(index, name, frames, ArgFlag(argc, args, 3), ArgFlag(argc, args, 4),
                              ArgStrictFlag(argc, args, 5), ArgStrictFlag(argc, args, 6), ArgInt(argc, args, 7),
                              ArgInt(argc, args, 8));
  } else {
    replaced = Sprite_Replace(index, name, frames, true, ArgStrictFlag(argc, args, 3), ArgStrictFlag(argc, args, 4),
                              true, ArgInt(argc, args, 5), ArgInt(argc, args, 6));
  }
  result.SetReal(replaced ? 1.0 : 0.0);
}

// The load flags of a sprite made from an image read back at run time.
struct ImageFlags {
  bool precise, transparent, smooth, preload, keepAlpha;
};

// Appends an empty sprite, answers its index and fills it from the image
// when one came back (which is then released).
void CreateFromImage(CValue& result, TBitmap* image, const ImageFlags& f, int32_t xorig, int32_t yorig) {
  std::unique_ptr<TBitmap> owned(image);
  const int32_t index = Sprite_AddEmpty();
  result.SetReal(index);
  if (owned != nullptr)
    Sprite_Get(index)->CreateFromBitmap(owned.get(), f.precise, f.transparent, f.smooth, f.preload, xorig, yorig,
                                        f.keepAlpha);
}

// (id, x, y, w, h, removeback, smooth, xorig, yorig), or with eleven
// arguments (id, x, y, w, h, precise, transparent, smooth, preload, xorig,
// yorig), which keep the image's alpha.
void F_SpriteCreateFromSurface(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TBitmap* image = GR_Surface_To_Bitmap(ArgInt(argc, args, 0), ArgInt(argc, args, 1), ArgInt(argc, args, 2),
                                        ArgInt(argc, args, 3), ArgInt(argc, args, 4));
  if (argc == 11) {
    const ImageFlags f{ArgStrictFlag(argc, args, 5), ArgStrictFlag(argc, args, 6), ArgStrictFlag(argc, args, 7),
                       ArgStrictFlag(argc, args, 8), true};
    CreateFromImage(result, image, f, ArgInt(argc, args, 9), ArgInt(argc, args, 10));
  } else {
    const bool transparent = ArgStrictFlag(argc, args, 5);
    const ImageFlags f{true, transparent, ArgStrictFlag(argc, args, 6), false, !transparent};
    CreateFromImage(result, image, f, ArgInt(argc, args, 7), ArgInt(argc, args, 8));
  }
}

// (x, y, w, h, removeback, smooth, xorig, yorig), or with ten arguments (x,
// y, w, h, precise, transparent, smooth, preload, xorig, yorig).
void F_SpriteCreateFromScreen(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TBitmap* image =
      GR_Screen_Grab_Bitmap(ArgInt(argc, args, 0), ArgInt(argc, args, 1), ArgInt(argc, args, 2), ArgInt(argc, args, 3));
  if (argc >= 10) {
    const ImageFlags f{ArgStrictFlag(argc, args, 4), ArgStrictFlag(argc, args, 5), ArgStrictFlag(argc, args, 6),
                       ArgStrictFlag(argc, args, 7), false};
    CreateFromImage(result, image, f, ArgInt(argc, args, 8), ArgInt(argc, args, 9));
  } else {
    const bool transparent = ArgStrictFlag(argc, args, 4);
    const ImageFlags f{true, transparent, ArgStrictFlag(argc, args, 5), true, !transparent};
    CreateFromImage(result, image, f, ArgInt(argc, args, 6), ArgInt(argc, args, 7));
  }
}

// Appends a frame read back from a surface or the screen; `flags` is the
// position of removeback (smooth follows it).
void AddFrame(int argc, const CValue* args, TBitmap* (*read)(int argc, const CValue* args), int flags) {
  CSprite* sprite = SpriteArg(argc, args);
  if (sprite == nullptr) {
    Error_ReportRunTime("Trying to add to non-existing sprite.", false);
    return;
  }
  std::unique_ptr<TBitmap> image(read(argc, args));
  if (image == nullptr) return;
  const bool transparent = ArgStrictFlag(argc, args, flags);
  sprite->AddFrameFromBitmap(image.get(), transparent, ArgStrictFlag(argc, args, flags + 1), !transparent);
}

// (ind, id, x, y, w, h, removeback, smooth)
void F_SpriteAddFromSurface(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  AddFrame(argc, args, [](int n, const CValue* a) {
    return GR_Surface_To_Bitmap(ArgInt(n, a, 1), ArgInt(n, a, 2), ArgInt(n, a, 3), ArgInt(n, a, 4), ArgInt(n, a, 5));
  }, 6);
}

// (ind, x, y, w, h, removeback, smooth)
void F_SpriteAddFromScreen(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  AddFrame(argc, args, [](int n, const CValue* a) {
    return GR_Screen_Grab_Bitmap(ArgInt(n, a, 1), ArgInt(n, a, 2), ArgInt(n, a, 3), ArgInt(n, a, 4));
  }, 5);
}

// --- Copies, deletion and saving --------------------------------------------------

void F_SpriteMerge(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  CSprite* sprite = SpriteArg(argc, args);
  if (sprite == nullptr) {
    Error_ReportRunTime("Trying to merge to non-existing sprite.", false);
    return;
  }
  const CSprite* other = SpriteArg(argc, args, 1);
  if (other == nullptr) {
    Error_ReportRunTime("Trying to merge from non-existing sprite.", false);
    return;
  }
  sprite->Merge(other);
}

// The sprite and file name of the save rows, or null after the message.
CSprite* SaveTarget(int argc, const CValue* args, int nameArg, const char** name) {
  CSprite* sprite = SpriteArg(argc, args);
  if (sprite == nullptr) {
    Error_ReportRunTime("Trying to save non-existing sprite bitmap.", false);
    return nullptr;
  }
  *name = ArgText(argc, args, nameArg);
  if (*name == nullptr || (*name)[0] == '\0') {
    Error_ReportRunTime("Trying to save sprite bitmap to empty image file name.", false);
    return nullptr;
  }
  return sprite;
}

// The own pixels of a frame (no wrapping), or null.
const CBitmap32* OwnFrame(const CSprite& sprite, int32_t frame) {
  if (frame < 0 || frame >= sprite.frameCount || static_cast<size_t>(frame) >= sprite.bitmaps.size()) return nullptr;
  const CBitmap32* bitmap = sprite.bitmaps[static_cast<size_t>(frame)].get();
  return bitmap != nullptr && bitmap->Exists() ? bitmap : nullptr;
}

// (ind, subimg, fname): one frame, at its own size.
void F_SpriteSave(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = nullptr;
  const CSprite* sprite = SaveTarget(argc, args, 2, &name);
  if (sprite == nullptr) return;
  const CBitmap32* frame = OwnFrame(*sprite, ArgInt(argc, args, 1));
  if (frame == nullptr) {
    g_Console.Output("sprite_save() failed - no bitmap data available\n");
    return;
  }
  write_png_file(name, frame->Pixels(), frame->GetWidth(), frame->GetHeight());
}

// (ind, fname): every frame side by side on opaque black.
void F_SpriteSaveStrip(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = nullptr;
  const CSprite* sprite = SaveTarget(argc, args, 1, &name);
  if (sprite == nullptr || sprite->frameCount <= 0) return;
  const int64_t stripWidth = static_cast<int64_t>(sprite->frameCount) * sprite->width;
  const int32_t height = sprite->height;
  // A strip too large to hold in memory cannot be saved either.
  if (stripWidth <= 0 || height <= 0 || stripWidth * height > (int64_t{1} << 28)) {
    g_Console.Output("sprite_save_strip() failed - Missing bitmap data\n");
    return;
  }
  std::vector<uint32_t> strip(static_cast<size_t>(stripWidth * height), 0xFF000000u);
  for (int32_t f = 0; f < sprite->frameCount; ++f) {
    const CBitmap32* frame = OwnFrame(*sprite, f);
    if (frame == nullptr) {
      g_Console.Output("sprite_save_strip() failed - Missing bitmap data\n");
      return;
    }
    const int32_t w = frame->GetWidth() < sprite->width ? frame->GetWidth() : sprite->width;
    const int32_t rows = frame->GetHeight() < height ? frame->GetHeight() : height;
    for (int32_t y = 0; y < rows; ++y)
      memcpy(&strip[static_cast<size_t>(y * stripWidth + static_cast<int64_t>(f) * sprite->width)],
             frame->Pixels() + static_cast<size_t>(y) * frame->GetWidth(), sizeof(uint32_t) * w);
  }
  write_png_file(name, strip.data(), static_cast<int>(stripWidth), height);
}

}  // namespace

void Resource_AddSpriteFunctions() {
  static const ResourceRow kRows[] = {
      {"sprite_exists", F_ResourceExists<Sprite_Exists>, 1},
      {"sprite_name", F_ResourceName<Sprite_GetName>, 1},
      {"sprite_get_name", F_ResourceName<Sprite_GetName>, 1},
      {"sprite_get_number", F_SpriteQuery<Number>, 1},
      {"sprite_get_width", F_SpriteQuery<Width>, 1},
      {"sprite_get_height", F_SpriteQuery<Height>, 1},
      {"sprite_get_xoffset", F_SpriteQuery<XOffset>, 1},
      {"sprite_get_yoffset", F_SpriteQuery<YOffset>, 1},
      {"sprite_get_bbox_mode", F_SpriteQuery<BoxMode>, 1},
      {"sprite_get_bbox_left", F_SpriteQuery<BoxLeft>, 1},
      {"sprite_get_bbox_right", F_SpriteQuery<BoxRight>, 1},
      {"sprite_get_bbox_top", F_SpriteQuery<BoxTop>, 1},
      {"sprite_get_bbox_bottom", F_SpriteQuery<BoxBottom>, 1},
      {"sprite_get_transparent", F_SpriteQuery<Transparent>, 1},
      {"sprite_get_smooth", F_SpriteQuery<Smooth>, 1},
      {"sprite_get_preload", F_SpriteQuery<Preload>, 1},
      {"sprite_get_precise", F_SpriteQuery<Precise>, 1},
      {"sprite_get_tpe", F_ResourceNothing, 2},
      {"sprite_set_cache_size", F_ResourceNothing, 2},
      {"sprite_set_cache_size_ext", F_ResourceNothing, 3},
      {"font_set_cache_size", F_ResourceNothing, 2},
      {"sprite_set_offset", F_SpriteGeometry<SetOffset>, 3},
      {"sprite_set_bbox_mode", F_SpriteGeometry<SetBoxMode>, 2},
      {"sprite_set_bbox", F_SpriteGeometry<SetBox>, 5},
      {"sprite_set_precise", F_SpriteGeometry<SetPrecise>, 2},
      {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
      {"sprite_collision_mask", F_SpriteCollisionMask, 9},
      {"sprite_add", F_SpriteAdd, 6},
      {"sprite_replace", F_SpriteReplace, 7},
      {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
      {"sprite_create_from_screen", F_SpriteCreateFromScreen, 8},
      {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
      {"sprite_add_from_screen", F_SpriteAddFromScreen, 7},
      {"sprite_add_sprite", F_ResourceUnsupported, 1},
      {"sprite_replace_sprite", F_ResourceUnsupported, 2},
      {"sprite_duplicate", F_ResourceDuplicate<Sprite_Exists, Sprite_Duplicate, kDuplicateMissing>, 1},
      {"sprite_assign", F_ResourceAssign<Sprite_Assign, kAssignFailed>, 2},
      {"sprite_merge", F_SpriteMerge, 2},
      {"sprite_delete", F_ResourceDelete<Sprite_Exists, Sprite_Delete, kDeleteMissing>, 1},
      {"sprite_save", F_SpriteSave, 3},
      {"sprite_save_strip", F_SpriteSaveStrip, 2},
  };
  Resource_AddRows(kRows);
}
