// Background resource built-ins: queries, backgrounds added from files and
// made from colours, gradients, surfaces and the screen, copies, and the
// image saved as a PNG file in the save area.
#include <memory>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Screen.h"
#include "Graphics_API/Graphics_Bitmap32.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Platform/Console.h"
#include "Support/TBitmap.h"

namespace {

// The messages of the rows shared with the other families.
constexpr char kDuplicateMissing[] = "Trying to duplicate non-existing background.";
constexpr char kAssignFailed[] = "Error assigning a background.";
constexpr char kDeleteMissing[] = "Trying to delete non-existing background.";

CBackground* BackgroundArg(int argc, const CValue* args, int i = 0) {
  const int32_t index = ArgInt(argc, args, i);
  return Background_Exists(index) ? Background_Get(index) : nullptr;
}

// A preload flag that a call may add after the registered arguments (> 0.5);
// without it the background is preloaded.
bool OptionalPreload(int argc, const CValue* args, int i) { return argc > i ? ArgStrictFlag(argc, args, i) : true; }

// A setting of the background, -1 without one.
template <int32_t (*Read)(const CBackground&)>
void F_BackgroundQuery(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const CBackground* background = BackgroundArg(argc, args);
  result.SetReal(background != nullptr ? Read(*background) : -1);
}
int32_t Width(const CBackground& b) { return b.GetWidth(); }
int32_t Height(const CBackground& b) { return b.GetHeight(); }
int32_t Transparent(const CBackground& b) { return b.GetTransparent() ? 1 : 0; }
int32_t Smooth(const CBackground& b) { return b.GetSmooth() ? 1 : 0; }
int32_t Preload(const CBackground& b) { return b.GetPreload() ? 1 : 0; }

// (fname, removeback, smooth[, preload])
void F_BackgroundAdd(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Background_Add(ArgText(argc, args, 0), ArgFlag(argc, args, 1), ArgFlag(argc, args, 2),
                                OptionalPreload(argc, args, 3)));
}

// (ind, fname, removeback, smooth[, preload])
void F_BackgroundReplace(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t index = ArgInt(argc, args, 0);
  if (!Background_Exists(index)) {
    Error_ReportRunTime("Trying to replace non-existing background.", false);
    return;
  }
  const bool replaced = Background_Replace(index, ArgText(argc, args, 1), ArgFlag(argc, args, 2),
                                           ArgFlag(argc, args, 3), OptionalPreload(argc, args, 4));
  result.SetReal(replaced ? 1.0 : 0.0);
}

// Appends an empty background and answers its index.
CBackground* AppendEmpty(CValue& result) {
  const int32_t index = Background_AddEmpty();
  result.SetReal(index);
  return Background_Get(index);
}

// (w, h, col[, preload])
void F_BackgroundCreateColor(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  AppendEmpty(result)->CreateColor(ArgInt(argc, args, 0), ArgInt(argc, args, 1), ArgInt(argc, args, 2),
                                   OptionalPreload(argc, args, 3));
}

// (w, h, col1, col2, kind[, preload])
void F_BackgroundCreateGradient(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  AppendEmpty(result)->CreateGradient(ArgInt(argc, args, 0), ArgInt(argc, args, 1), ArgInt(argc, args, 2),
                                      ArgInt(argc, args, 3), ArgInt(argc, args, 4), OptionalPreload(argc, args, 5));
}

// (id, x, y, w, h, removeback, smooth[, preload])
void F_BackgroundCreateFromSurface(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  CBackground* background = AppendEmpty(result);
  std::unique_ptr<TBitmap> image(GR_Surface_To_Bitmap(ArgInt(argc, args, 0), ArgInt(argc, args, 1),
                                                      ArgInt(argc, args, 2), ArgInt(argc, args, 3),
                                                      ArgInt(argc, args, 4)));
  if (image == nullptr) return;
  const bool transparent = ArgStrictFlag(argc, args, 5);
  background->CreateFromBitmap(image.get(), transparent, ArgStrictFlag(argc, args, 6), OptionalPreload(argc, args, 7),
                               !transparent);
}

// (x, y, w, h, removeback, smooth), or with seven arguments (x, y, w, h,
// transparent, smooth, preload), which do not keep the image's alpha; with
// any other count the image is not used.
void F_BackgroundCreateFromScreen(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  CBackground* background = AppendEmpty(result);
  std::unique_ptr<TBitmap> image(
      GR_Screen_Grab_Bitmap(ArgInt(argc, args, 0), ArgInt(argc, args, 1), ArgInt(argc, args, 2), ArgInt(argc, args, 3)));
  if (image == nullptr) return;
  const bool transparent = ArgStrictFlag(argc, args, 4);
  const bool smooth = ArgStrictFlag(argc, args, 5);
  if (argc == 6) background->CreateFromBitmap(image.get(), transparent, smooth, false, !transparent);
  if (argc == 7) background->CreateFromBitmap(image.get(), transparent, smooth, ArgStrictFlag(argc, args, 6), false);
}

void F_BackgroundSetAlphaFromBackground(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  CBackground* background = BackgroundArg(argc, args);
  const CBackground* other = BackgroundArg(argc, args, 1);
  if (background != nullptr && other != nullptr) background->SetAlphaFromBackground(other);
}

// (ind, fname): the background's own image; those read from the game data
// file have none until duplicated.
void F_BackgroundSave(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  const CBackground* background = BackgroundArg(argc, args);
  if (background == nullptr) {
    Error_ReportRunTime("Trying to save non-existing background bitmap.", false);
    return;
  }
  const char* name = ArgText(argc, args, 1);
  if (name == nullptr || name[0] == '\0') {
    Error_ReportRunTime("Trying to save background bitmap to empty image file name.", false);
    return;
  }
  const CBitmap32* image = background->GetBitmap();
  if (image == nullptr || !image->Exists()) {
    g_Console.Output("background_save() failed - no bitmap data available\n");
    return;
  }
  write_png_file(name, image->Pixels(), image->GetWidth(), image->GetHeight());
}

}  // namespace

void Resource_AddBackgroundFunctions() {
  static const ResourceRow kRows[] = {
      {"background_exists", F_ResourceExists<Background_Exists>, 1},
      {"background_name", F_ResourceName<Background_GetName>, 1},
      {"background_get_name", F_ResourceName<Background_GetName>, 1},
      {"background_get_width", F_BackgroundQuery<Width>, 1},
      {"background_get_height", F_BackgroundQuery<Height>, 1},
      {"background_get_transparent", F_BackgroundQuery<Transparent>, 1},
      {"background_get_smooth", F_BackgroundQuery<Smooth>, 1},
      {"background_get_preload", F_BackgroundQuery<Preload>, 1},
      {"background_add", F_BackgroundAdd, 3},
      {"background_replace", F_BackgroundReplace, 4},
      {"background_create_color", F_BackgroundCreateColor, 3},
      {"background_create_gradient", F_BackgroundCreateGradient, 5},
      {"background_create_from_surface", F_BackgroundCreateFromSurface, 7},
      {"background_create_from_screen", F_BackgroundCreateFromScreen, 6},
      {"background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2},
      {"background_add_background", F_ResourceUnsupported, 1},
      {"background_replace_background", F_ResourceUnsupported, 2},
      {"background_duplicate", F_ResourceDuplicate<Background_Exists, Background_Duplicate, kDuplicateMissing>, 1},
      {"background_assign", F_ResourceAssign<Background_Assign, kAssignFailed>, 2},
      {"background_delete", F_ResourceDelete<Background_Exists, Background_Delete, kDeleteMissing>, 1},
      {"background_save", F_BackgroundSave, 2},
  };
  Resource_AddRows(kRows);
}
