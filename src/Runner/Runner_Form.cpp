/*
 * Loads a game and readies it to run. RunnerLoadGame resolves the bundle path, reads the options
 * ini next to it and applies its "Linux" keys, then reads the optional debug file and the game
 * file into images. LoadGameData parses g_GameImage and checks the room order. Runner_InitGraphics
 * starts the device through the g_RunnerGraphics function table and then creates the textures.
 * PrepareGame runs its compile and prepare stages in a fixed order, stopping at the first failure.
 */
#include "Runner/Runner_Form.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Linux/BrickloomM.h"
#include "Linux/DialogWindowM.h"
#include "Networking/Http_Client.h"
#include "Networking/Network_Socket.h"
#include "Option/Option_Main.h"
#include "Physics/Physics_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_Game.h"
#include "Runner/Runner_Load.h"
#include "Runner/Runner_Services.h"
#include "Script/Script_Main.h"
#include "Sound/Sound_Services.h"
#include "Support/IniFile.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Support_RunOptions.h"

// Set by RunnerLoadGame to the resolved bundle path; the options and debug paths are derived from
// it.
std::string g_GameDataPath;
std::string g_OptionsIniPath;
std::string g_DebugFilePath;
// Owned here: each load that finds an options file deletes the previous one and creates a new one.
IniFile* g_OptionsIni = nullptr;

namespace {

bool RealCreateWindow(int width, int height) { return Window_Create(width, height); }
bool RealInitDevice(int width, int height, uint32_t flags) {
  // The GLX context is passed as an opaque pointer and the flags as int.
  return GR_D3D_Init(reinterpret_cast<void*>(g_GLXContext), width, height, static_cast<int>(flags));
}
bool RealStartFrame() { return GR_D3D_Start_Frame(); }

// The whole bundle file as an image; empty when it cannot be read.
bool ReadBundleImage(const char* path, GameImage* image) {
  int size = 0;
  void* block = LoadSave_ReadBundleFile(path, &size);
  // A null block returns false and leaves the image as it was. A size of 0 or less gives an empty
  // image but still returns true.
  if (block == nullptr) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(block);
  image->Assign(std::vector<uint8_t>(bytes, bytes + (size > 0 ? size : 0)));
  MemoryManager::Free(block);
  return true;
}

// A key of the "Linux" section is true when absent, else when its decimal
// value is not 0.
bool IniFlag(IniFile* ini, const char* key, bool absent) {
  const char* value = ini->ReadString("Linux", key, nullptr);
  // A missing key returns the caller's `absent` default. strtol reads a leading decimal, so "2" is
  // true and "abc" parses as 0, which is false.
  if (value == nullptr) return absent;
  return std::strtol(value, nullptr, 10) != 0;
}

}  // namespace

RunnerGraphicsSeam g_RunnerGraphics = {RealCreateWindow, RealInitDevice, RealStartFrame};

std::string Runner_OptionsPath(const std::string& gamePath) {
  // A backslash is looked for only when there is no '/'. "/d/game.dat" gives "/d/options.ini"; a
  // path with no separator gives an empty string, and the ini is skipped.
  size_t slash = gamePath.rfind('/');
  if (slash == std::string::npos) slash = gamePath.rfind('\\');
  if (slash == std::string::npos) return std::string();
  return gamePath.substr(0, slash) + "/options.ini";
}

std::string Runner_DebugPath(const std::string& gamePath) {
  // The cut is at the last '.' anywhere in the path, so "a.b/game" gives "a.tbdebug". A path
  // without a dot gives an empty string.
  size_t dot = gamePath.rfind('.');
  if (dot == std::string::npos) return std::string();
  return gamePath.substr(0, dot) + ".tbdebug";
}

void ReadLinuxOptions(IniFile* ini) {
  if (ini == nullptr) return;
  const char* display = ini->ReadString("Linux", "DisplayName", nullptr);
  if (display != nullptr) {
    MemoryManager::Free(g_OptionsDisplayName);
    size_t length = std::strlen(display);
    g_OptionsDisplayName = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
    std::memcpy(g_OptionsDisplayName, display, length);
    g_DebugConsole->Output("INI DisplayName=%s\n", g_OptionsDisplayName);
  }
  // Each orientation is allowed when its key is missing.
  Platform_SetOrientation(IniFlag(ini, "OrientLandscape", true), IniFlag(ini, "OrientLandscapeFlipped", true),
                          IniFlag(ini, "OrientPortrait", true), IniFlag(ini, "OrientPortraitFlipped", true));
  // Debug is read only when the key is present, so a missing key leaves g_DebugMode unchanged.
  // Enabling it also sets overlay flags 2 and installs the physics assert handler.
  if (ini->ReadString("Linux", "Debug", nullptr) != nullptr) {
    g_DebugMode = IniFlag(ini, "Debug", false);
    if (g_DebugMode) {
      g_DebugOverlayFlags = 2;
      Physics_InstallAssertHandler();
    }
  }
  if (ini->ReadString("Linux", "Trace", nullptr) != nullptr) g_TraceEnabled = IniFlag(ini, "Trace", false);
  // Limits of the HTTP client: the largest response in bytes and the time
  // allowed to connect and for a whole transfer, in milliseconds.
  auto limit = [ini](const char* key, int64_t* value) {
    // Only values that parse as greater than 0 replace the current setting; 0, negative or
    // non-numeric text keeps it.
    const char* text = ini->ReadString("Linux", key, nullptr);
    if (text != nullptr && std::strtoll(text, nullptr, 10) > 0) *value = std::strtoll(text, nullptr, 10);
  };
  int64_t bytes = g_HttpSettings.maxResponseBytes;
  int64_t connect = g_HttpSettings.connectTimeoutMs;
  int64_t transfer = g_HttpSettings.timeoutMs;
  limit("HttpMaxResponseBytes", &bytes);
  limit("HttpConnectTimeout", &connect);
  limit("HttpTimeout", &transfer);
  g_HttpSettings.maxResponseBytes = bytes;
  // The timeouts are stored as 32-bit values and clamped, so 5000000000 becomes 2147483647. The
  // response limit stays 64-bit.
  g_HttpSettings.connectTimeoutMs = static_cast<int32_t>(connect < INT32_MAX ? connect : INT32_MAX);
  g_HttpSettings.timeoutMs = static_cast<int32_t>(transfer < INT32_MAX ? transfer : INT32_MAX);
  // The longest a network connect may wait for its peer, in milliseconds.
  int64_t connectDeadline = g_NetworkSettings.connectTimeoutMs;
  limit("NetworkConnectTimeout", &connectDeadline);
  g_NetworkSettings.connectTimeoutMs = static_cast<int32_t>(connectDeadline < INT32_MAX ? connectDeadline : INT32_MAX);
}

// Returns 0 on every path. Callers learn of failure only through the log and an empty g_GameImage,
// which is why the image is cleared first.
int RunnerLoadGame() {
  g_DebugConsole->Output("RunnerLoadGame: %s\n", g_GameFileName != nullptr ? g_GameFileName : "(null)");
  g_GameImage.Clear();
  if (g_GameFileName == nullptr || g_GameFileName[0] == '\0') {
    // Without a name the platform would offer a default game file; this one
    // knows none, so the program ends here with status 1.
    Error_ExitProcess(1);
    return 0;
  }
  char path[2048];
  if (!LoadSave_BundlePath(path, sizeof path, g_GameFileName)) {
    g_DebugConsole->Output("FAILED to load File %s\n", g_GameFileName);
    return 0;
  }
  g_GameDataPath = path;
  g_DebugConsole->Output("RunnerLoadGame() - %s\n", path);
  // g_GameFileName is replaced with a copy of the resolved path.
  MemoryManager::Free(g_GameFileName);
  g_GameFileName = static_cast<char*>(MEM_ALLOC(static_cast<int>(g_GameDataPath.size() + 1), true));
  std::memcpy(g_GameFileName, g_GameDataPath.data(), g_GameDataPath.size());

  // The bundle functions take names below "assets/"; the name without that
  // folder finds the same file.
  const std::string bundle = GetBundlePrePend();
  auto bundleName = [&](const std::string& full) {
    // Strips the prefix only when the path starts with it. For example, with the prefix "assets/",
    // "assets/options.ini" becomes "options.ini".
    return full.compare(0, bundle.size(), bundle) == 0 ? full.substr(bundle.size()) : full;
  };

  g_OptionsIniPath = Runner_OptionsPath(g_GameDataPath);
  if (!g_OptionsIniPath.empty()) {
    g_DebugConsole->Output("Checking if INIFile %s Exists\n", g_OptionsIniPath.c_str());
    std::string name = bundleName(g_OptionsIniPath);
    if (LoadSave_BundleFileExists(name.c_str())) {
      int size = 0;
      char* text = static_cast<char*>(LoadSave_ReadBundleFile(name.c_str(), &size));
      // When the file exists but cannot be read, the ini stays empty, yet the three readers below
      // still run on it.
      delete g_OptionsIni;
      g_OptionsIni = new IniFile();
      if (text != nullptr) {
        // The block holds the file's bytes without a terminating zero.
        std::string contents(text, static_cast<size_t>(size > 0 ? size : 0));
        MemoryManager::Free(text);
        g_OptionsIni->LoadFromString(contents.c_str());
      }
      // The virtual buttons, the options hook and the "Linux" keys all read the same ini, in this
      // order.
      IO_LoadVirtualButtons(g_OptionsIni);
      LoadSave_OptionsHook();
      ReadLinuxOptions(g_OptionsIni);
    } else {
      g_DebugConsole->Output("!!!!No INI File %s\n", g_OptionsIniPath.c_str());
    }
  }

  g_DebugFilePath = Runner_DebugPath(g_GameDataPath);
  if (!g_DebugFilePath.empty()) {
    std::string name = bundleName(g_DebugFilePath);
    // The debug info is loaded only when the file exists and reads; a missing debug file is
    // silent.
    if (LoadSave_BundleFileExists(name.c_str()) && ReadBundleImage(name.c_str(), &g_DebugImage))
      LoadDebugInfo(g_DebugImage);
  }

  g_DebugConsole->Output("Reading File %s\n", g_GameDataPath.c_str());
  if (!ReadBundleImage(bundleName(g_GameDataPath).c_str(), &g_GameImage)) {
    g_DebugConsole->Output("FAILED to load File %s\n", g_GameDataPath.c_str());
    return 0;
  }
  g_DebugConsole->Output("Loaded File %s\n", g_GameDataPath.c_str());
  // IsForm only changes the log; both kinds of image are kept.
  if (g_GameImage.IsForm()) g_DebugConsole->Output("IFF wad found\n");
  return 0;
}

bool LoadGameData() {
  g_DebugConsole->Output("LoadGameData()\n");
  // The room order comes with the header, the rooms with a later chunk:
  // only once every chunk is read can the order be checked against them.
  return ProcessGameChunks(g_GameImage) && Room_CheckOrder();
}

bool Runner_InitGraphics() {
  if (g_OptionSetDisplayMode) Display_SetAll(-1, -1, -1, -1);
  g_DebugConsole->Output("GR_D3D_Init()\n");
  // A device failure returns before any textures are made. Background, sprite and font textures
  // follow in that order.
  if (!g_RunnerGraphics.initDevice(g_WindowWidth, g_WindowHeight, g_GameOptionFlags)) return false;
  g_DebugConsole->Output("Background_InitTextures()\n");
  Background_InitTextures();
  g_DebugConsole->Output("Sprite_InitTextures()\n");
  Sprite_InitTextures();
  g_DebugConsole->Output("Font_InitTextures()\n");
  Font_InitTextures();
  return true;
}

namespace {

// A missing prepare hook counts as success.
bool PrepareExtensions() { return g_ExtensionHooks.prepare == nullptr || g_ExtensionHooks.prepare(); }

}  // namespace

bool PrepareGame() {
  struct Stage {
    const char* line;
    bool (*run)();
    const char* failure;
  };
  // The stages run in this order, and a failure shows its own message and skips every later stage.
  // The sound stage starts the sound hardware before Sound_Prepare.
  static const Stage kStages[] = {
      {"Extension_Prepare() \n", PrepareExtensions, "Failed to prepare extension packages."},
      {"Code_Constant_Prepare() \n", Code_Constant_Prepare, "Failed to define the constants."},
      {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
      {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
      {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
      {"Room_Prepare() \n", Room_Prepare, "Failed to compile the actions in the objects."},
      {"Sound_Prepare() \n",
       [] {
         SoundHardware_Init();
         return Sound_Prepare();
       },
       "Failed to prepare the sounds."},
  };
  for (const Stage& stage : kStages) {
    g_DebugConsole->Output("%s", stage.line);
    if (!stage.run()) {
      ShowErrorDialog(stage.failure);
      return false;
    }
  }
  // Audio buffers are created only after every stage has succeeded.
  Audio_CreateBuffers();
  g_DebugConsole->Output("InitGraphics() \n");
  g_DebugConsole->Output("Finished PrepareGame() \n");
  return true;
}
