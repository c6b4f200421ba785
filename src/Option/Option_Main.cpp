/*
 * Reads the options chunk into the option globals and its name/value pairs into owned text copies
 * that the constant table sees through g_GameConstants. OPTN_Load reads fixed 32-bit words at set
 * offsets from the chunk body, then a counted list of string pairs. Option_SetDefaults and
 * Option_Free release the copies through FreeConstants, which also unpublishes them, so the copies
 * are only published between a successful load and the next reset.
 */
#include "Option/Option_Main.h"

#include <cstdlib>
#include <cstring>

#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/MemoryManager.h"
#include "Sound/Sound_Services.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"
#include "Support/Support_RunOptions.h"
#include "Variable/Variable_Class.h"

bool g_OptionFullScreen = false;
bool g_ShowCursor = true;
uint32_t g_OptionWindowColor = 0xFFFFFF;
bool g_OptionSetDisplayMode = false;
bool g_OptionShowLoadingImages = true;
uint32_t g_OptionLoadingImage = 0;
bool g_CreateEventFirst = false;
const void* g_LoadingImages[2] = {nullptr, nullptr};

namespace {

// The constants as owned texts, handed to the constant table through
// g_GameConstants.
std::vector<ConstantDefinition> g_Constants;

// A null offset empties the slot: it holds the empty text.
char* CopyText(const char* text) {
  // A null text is copied as the empty text.
  if (text == nullptr) text = "";
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
  std::memcpy(copy, text, length);
  return copy;
}

void FreeConstants() {
  for (ConstantDefinition& c : g_Constants) {
    MemoryManager::Free(const_cast<char*>(c.name));
    MemoryManager::Free(const_cast<char*>(c.value));
  }
  g_Constants.clear();
  g_GameConstants = nullptr;
  g_GameConstantCount = 0;
}

bool Flag(const GameImage& image, uint32_t body, uint32_t offset) {
  uint32_t word = 0;
  // A failed read leaves the word at 0, so the flag reads false.
  image.ReadU32(body + offset, &word);
  return word != 0;
}

}  // namespace

void Option_Free() { FreeConstants(); }

void Option_SetDefaults() {
  g_OptionFullScreen = false;
  g_UseNewAudio = false;
  g_ShowCursor = true;
  g_OptionWindowColor = 0xFFFFFF;
  g_OptionSetDisplayMode = false;
  g_OptionShowLoadingImages = true;
  g_OptionLoadingImage = 0;
  g_AllErrorsFatal = 0;
  g_ErrorOnUnsetVariable = false;
  g_LoadingImages[0] = nullptr;
  g_LoadingImages[1] = nullptr;
  FreeConstants();
}

bool OPTN_Load(uint32_t body, uint32_t size, const GameImage& image) {
  // The fixed part runs to the constant count at 140.
  if (size < 144) {
    Loader_Error("the OPTN chunk is too short (%u bytes)", size);
    return false;
  }
  // A run that was asked to stay in a window never starts full screen, whatever the chunk says.
  g_OptionFullScreen = Flag(image, body, 0) && !g_InAWindow;
  g_UseNewAudio = Flag(image, body, 8);
  g_ShowCursor = Flag(image, body, 16);
  image.ReadU32(body + 32, &g_OptionWindowColor);
  g_OptionSetDisplayMode = Flag(image, body, 36);
  g_OptionShowLoadingImages = Flag(image, body, 92);
  if (g_OptionShowLoadingImages) {
    g_LoadingImages[0] = nullptr;
    g_LoadingImages[1] = nullptr;
  }
  image.ReadU32(body + 104, &g_OptionLoadingImage);
  // The loading-image offset must lie inside the image file.
  if (g_OptionLoadingImage >= image.Size()) {
    Loader_Error("the OPTN loading image lies outside the file");
    return false;
  }
  g_AllErrorsFatal = Flag(image, body, 128) ? 1 : 0;
  g_ErrorOnUnsetVariable = Flag(image, body, 132);
  // Only newer data sets the create-event order; older data keeps the value it already had, which
  // Option_SetDefaults does not reset.
  if (g_DataVersion > 4) g_CreateEventFirst = Flag(image, body, 136);
  Window_SetColor(g_OptionWindowColor);

  int32_t count;
  image.ReadI32(body + 140, &count);
  // Each constant takes 8 bytes after the fixed 144, so a 160-byte chunk allows up to 2. The
  // 64-bit product keeps a large count from wrapping.
  if (count < 0 || static_cast<uint64_t>(count) * 8 > size - 144) {
    Loader_Error("the OPTN chunk's %d constants do not fit the chunk", count);
    return false;
  }
  // Constants from an earlier load are released before the new ones are copied.
  FreeConstants();
  for (int32_t i = 0; i < count; i++) {
    const char* name = nullptr;
    const char* value = nullptr;
    uint32_t pair = body + 144 + 8 * static_cast<uint32_t>(i);
    if (!image.StringField(pair, &name) || !image.StringField(pair + 4, &value)) {
      Loader_Error("constant %d of the OPTN chunk is malformed", i);
      FreeConstants();
      return false;
    }
    g_Constants.push_back({CopyText(name), CopyText(value)});
    if (name != nullptr && value != nullptr) {
      // strtol reads leading decimal digits, so "2" gives 2 and a value without digits gives 0.
      if (std::strcmp(name, "VersionMajor") == 0) g_GameVersionMajor = static_cast<int32_t>(std::strtol(value, nullptr, 10));
      if (std::strcmp(name, "VersionMinor") == 0) g_GameVersionMinor = static_cast<int32_t>(std::strtol(value, nullptr, 10));
    }
  }
  // Points into the vector's storage; FreeConstants clears the vector and nulls this pointer
  // together.
  g_GameConstants = g_Constants.data();
  g_GameConstantCount = static_cast<int32_t>(g_Constants.size());
  return true;
}
