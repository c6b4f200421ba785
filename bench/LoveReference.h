// Running the reference side of a benchmark: a LÖVE program of two texts
// (conf.lua and main.lua) played from a temporary folder of its own.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Writes the two files, runs `love` on their folder and answers the first
// line it printed; empty when LÖVE is not installed, cannot open a window
// or printed nothing.  The folder is removed afterwards.
inline std::string RunLove(const std::string& conf, const std::string& main) {
  char folder[] = "/tmp/bench_love_XXXXXX";
  if (mkdtemp(folder) == nullptr) return {};
  const std::string dir = folder;
  auto write = [&](const char* name, const std::string& text) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
    if (f == nullptr) return false;
    const bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && whole;
  };
  std::string line;
  if (write("conf.lua", conf) && write("main.lua", main)) {
    if (FILE* pipe = popen(("love " + dir + " 2>/dev/null").c_str(), "r")) {
      char buffer[256];
      if (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) line = buffer;
      pclose(pipe);
    }
  }
  std::remove((dir + "/conf.lua").c_str());
  std::remove((dir + "/main.lua").c_str());
  rmdir(folder);
  return line;
}
