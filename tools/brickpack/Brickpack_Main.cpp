// brickpack [--text] DESCRIPTION.json OUTPUT
//
// Builds the game data file OUTPUT and its debug side file (OUTPUT with its
// extension replaced by ".tbdebug") from a game description.  Code is
// compiled to bytecode unless --text asks for it to be stored as text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Brickpack.h"

namespace {

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string DebugPath(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".tbdebug";
  return path.substr(0, dot) + ".tbdebug";
}

int Usage() {
  std::fprintf(stderr, "usage: brickpack [--text] DESCRIPTION.json OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool compile = true;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--text") == 0) {
      compile = false;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return Usage();
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  if (paths.size() != 2) return Usage();

  PackGame game;
  std::string error;
  if (!Pack_ReadDescription(paths[0], &game, &error)) {
    std::fprintf(stderr, "brickpack: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> gameFile, debugFile;
  if (!Pack_Build(game, compile, &gameFile, &debugFile, &error)) {
    std::fprintf(stderr, "brickpack: %s\n", error.c_str());
    return 1;
  }
  if (!WriteAll(paths[1], gameFile) || !WriteAll(DebugPath(paths[1]), debugFile)) {
    std::fprintf(stderr, "brickpack: cannot write %s\n", paths[1].c_str());
    return 1;
  }
  if (!Pack_PlaceMusic(game, paths[1], &error)) {
    std::fprintf(stderr, "brickpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
