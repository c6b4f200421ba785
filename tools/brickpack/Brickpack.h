// The game builder: reads a game description (JSON naming the game, its
// options, constants, scripts and rooms, with every piece of code in its own
// text file) and writes the game data file with its debug side file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PackScript {
  std::string name;
  std::string file;  // as written in the description
  std::string text;  // the code text read from the file
};

struct PackRoom {
  std::string name;
};

struct PackGame {
  std::string name;
  std::string displayName;
  std::string configName = "Default";
  int32_t dataVersion = 8;
  int32_t gameId = 0;
  int32_t windowWidth = 640;
  int32_t windowHeight = 480;
  uint32_t optionFlags = 0;  // header option flags
  bool debug = false;

  // Options chunk.
  bool fullScreen = false;
  bool newAudio = false;
  bool showCursor = true;
  uint32_t windowColor = 0xFFFFFF;
  bool setDisplayMode = false;
  bool allErrorsFatal = false;
  bool errorOnUnsetVariable = false;
  bool createEventFirst = false;
  std::vector<std::pair<std::string, std::string>> constants;

  std::vector<PackScript> scripts;
  std::vector<PackRoom> rooms;
};

// Reads the description and the code files it names (paths relative to the
// description's folder).  False with a message in `error`.
bool Pack_ReadDescription(const std::string& path, PackGame* game, std::string* error);

// Writes the game data file and its debug side file.  With compile set the
// code is compiled to bytecode (CODE, VARI, FUNC and the string table),
// otherwise stored as text.  False with a message in `error`.
bool Pack_Build(const PackGame& game, bool compile, std::vector<uint8_t>* gameFile,
                std::vector<uint8_t>* debugFile, std::string* error);
