// The start-up steps around the game data file: finding and reading it with
// its options.ini and debug side file, the chunk pass, the graphics start
// and the preparation of every resource kind.
#pragma once

#include <cstdint>
#include <string>

class IniFile;

// The paths the game was looked up under (set by RunnerLoadGame).
extern std::string g_GameDataPath;
extern std::string g_OptionsIniPath;
extern std::string g_DebugFilePath;
// options.ini beside the game, when it exists (kept for the run).
extern IniFile* g_OptionsIni;
// options.ini's "DisplayName" (read by the window).
extern char* g_OptionsDisplayName;

// Finds and reads the game data file (into g_GameImage), options.ini and
// the debug side file.  Always 0; g_GameImage stays empty when the file
// cannot be read.  Without a game file name the program ends with status 1.
int RunnerLoadGame();
// The chunk pass over the loaded image.
bool LoadGameData();
// The "Init Graphics" stage.
bool Runner_InitGraphics();
// Compiles and prepares every resource kind; the first failure shows its
// message and ends it.
bool PrepareGame();
// The "Linux" section of options.ini.
void ReadLinuxOptions(IniFile* ini);

// The path helpers RunnerLoadGame uses: the bundle path of a game file name
// (lower-cased, below "assets/"), the options.ini beside it ("" when the
// path has no folder), and the debug side file ("" when it has no ".").
std::string Runner_OptionsPath(const std::string& gamePath);
std::string Runner_DebugPath(const std::string& gamePath);

// The graphics calls of the start, replaceable so that the start-up can be
// run without a display (tests).  createWindow answers false when there is
// no window to play in.
struct RunnerGraphicsSeam {
  bool (*createWindow)(int width, int height);
  bool (*initDevice)(int width, int height, uint32_t flags);
  bool (*startFrame)();
};
extern RunnerGraphicsSeam g_RunnerGraphics;
