// The background table (see Background_Main.h).
#include "Background/Background_Main.h"

#include <vector>

#include "Background/Background_Class.h"
#include "Code/Code_Constant.h"
#include "Graphics/Graphics_ResourceTable.h"
#include "Graphics/Graphics_Services.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

namespace {

// Backgrounds made at run time get this prefix on their names.
CResourceTable<CBackground> s_Backgrounds("__newbackground");

// The name is resolved before any slot is made, so an unknown file adds nothing. A failed load
// drops the slot it just appended, so failures return -1 and leave the count unchanged.
int32_t AddFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha) {
  char path[kResourcePathSize];
  if (!Resource_ResolveFile(name, path)) return -1;
  const int32_t index = s_Backgrounds.Append();
  if (!s_Backgrounds.Last()->LoadFromFile(path, transparent, smooth, preload, keepAlpha)) {
    s_Backgrounds.DropLast();
    return -1;
  }
  return index;
}

bool Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha) {
  char path[kResourcePathSize];
  // An out-of-range index or an unresolvable name returns false before the slot is touched.
  if (!s_Backgrounds.InRange(index) || !Resource_ResolveFile(name, path)) return false;
  return s_Backgrounds.Fill(index)->LoadFromFile(path, transparent, smooth, preload, keepAlpha);
}

}  // namespace

bool Background_Load(uint32_t body, uint32_t size, const GameImage& image) {
  return s_Backgrounds.LoadChunk(body, size, image, "background");
}

void Background_DeleteAll() { s_Backgrounds.Clear(); }
void Background_DeleteBackgrounds() { s_Backgrounds.ClearRecords(); }

void Background_InitTextures() {
  s_Backgrounds.ForEach([](CBackground& b) { b.InitTexture(); });
}

void Background_FreeTextures() {
  s_Backgrounds.ForEach([](CBackground& b) { b.FreeTexture(); });
}

// Names are cleared first, then textures are freed through each background, then the entries
// themselves are cleared.
void Background_Shutdown() {
  s_Backgrounds.ClearNames();
  Background_FreeTextures();
  s_Backgrounds.Clear();
}

int32_t Background_Count() { return s_Backgrounds.Count(); }
bool Background_Exists(int index) { return s_Backgrounds.Exists(index); }
CBackground* Background_Get(int index) { return s_Backgrounds.Get(index); }
const char* Background_GetName(int index) { return s_Backgrounds.GetName(index); }
int Background_Find(const char* name) { return s_Backgrounds.Find(name); }

namespace {

// Code finds backgrounds by name as constants through the constant table's
// finders, installed when this code starts.
struct ConstantFinderInstaller {
  // This runs during static initialization, before any code looks up a background constant.
  ConstantFinderInstaller() { g_ConstantResourceFinders[eCRK_Background] = Background_Find; }
} s_Background_FindConstantInstaller;

}  // namespace

bool Background_GetSize(int32_t index, int32_t* width, int32_t* height) {
  const CBackground* b = s_Backgrounds.Get(index);
  if (b == nullptr) return false;
  *width = b->GetWidth();
  *height = b->GetHeight();
  return true;
}

int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload) {
  // keepAlpha is the inverse of transparent: an opaque background keeps the file's alpha.
  return AddFromFile(name, transparent, smooth, preload, !transparent);
}

// Alpha variants force transparent on, smooth off, and keep the file's alpha.
int32_t Background_AddAlpha(const char* name, bool preload) { return AddFromFile(name, true, false, preload, true); }

bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload) {
  return Replace(index, name, transparent, smooth, preload, !transparent);
}

bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload) {
  return Replace(index, name, true, false, preload, true);
}

int32_t Background_AddEmpty() { return s_Backgrounds.Append(); }

bool Background_Delete(int32_t index) { return s_Backgrounds.Delete(index); }

int32_t Background_Duplicate(int32_t index) {
  const CBackground* source = s_Backgrounds.Get(index);
  if (source == nullptr) return -1;
  const int32_t copyIndex = s_Backgrounds.Append();
  CBackground* copy = s_Backgrounds.Last();
  copy->Assign(source);
  // If the source has its own bitmap, Assign has already copied it and CreateLocalBitmap returns
  // false, leaving that copy in place.
  copy->CreateLocalBitmap();  // a copy of a game-data background owns its pixels
  return copyIndex;
}

bool Background_Assign(int32_t destination, int32_t source) {
  const CBackground* from = s_Backgrounds.Get(source);
  // Unlike Duplicate, no pixels are read back, so a destination filled from a game-data background
  // shares its page entry.
  if (from == nullptr || !s_Backgrounds.InRange(destination)) return false;
  s_Backgrounds.Fill(destination)->Assign(from);
  return true;
}
