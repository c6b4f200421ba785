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

// One event of an object: its address and its code.
struct PackEvent {
  int32_t type = 0;
  int32_t number = 0;
  std::string file;
  std::string text;
};

struct PackObject {
  std::string name;
  int32_t sprite = -1;
  bool visible = true;
  bool solid = false;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1;
  int32_t mask = -1;
  std::vector<PackEvent> events;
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
  std::vector<PackObject> objects;
  std::vector<PackRoom> rooms;
};

// Reads the description and the code files it names (paths relative to the
// description's folder).  False with a message in `error`.
bool Pack_ReadDescription(const std::string& path, PackGame* game, std::string* error);

// Reads the "objects" array of the description (Brickpack_Objects.cpp).
struct json_object;
bool Pack_ReadObjects(json_object* objects, const std::string& folder, PackGame* game, std::string* error);
// Lets the compiler resolve the game's object names while it builds.
void Pack_InstallObjectNames(const PackGame& game);
// The name under which an object's event code is compiled.
std::string Pack_EventCodeName(const PackGame& game, const PackObject& object, const PackEvent& event);
// Writes the OBJT chunk; with compiled code the events' code indices run
// from firstCode in object and event order.
class GameFileWriter;
void Pack_WriteObjects(const PackGame& game, bool compile, int32_t firstCode, GameFileWriter& w);

// Writes the game data file and its debug side file.  With compile set the
// code is compiled to bytecode (CODE, VARI, FUNC and the string table),
// otherwise stored as text.  False with a message in `error`.
bool Pack_Build(const PackGame& game, bool compile, std::vector<uint8_t>* gameFile,
                std::vector<uint8_t>* debugFile, std::string* error);
