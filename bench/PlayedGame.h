// Benchmarks that time the program players run: a game description written
// into a scratch folder, built by the game builder, and played by a copy of
// the real program (its start-up, main loop and frame pacing).  The game
// times itself with get_timer and reports its figures as console lines
// "BENCH <name> <value>", then ends; the benchmark reads them back.
//
// Both sides of a comparison run in the same process tree, so pinning the
// benchmark (taskset) pins the program and the reference alike.  The
// renderer rasterizes in the calling thread (LP_NUM_THREADS=0) unless the
// environment says otherwise, so that a pinned run measures one CPU.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "LoveReference.h"

namespace bench {

// A scratch folder holding a game's description (game.json and the files it
// names) and a program folder (prog/brickloom, prog/assets/game.unx).
class PlayedGame {
 public:
  PlayedGame() {
    char folder[] = "/tmp/bench_game_XXXXXX";
    if (mkdtemp(folder) != nullptr) dir_ = folder;
  }
  ~PlayedGame() {
    if (!dir_.empty() && std::getenv("BENCH_KEEP") == nullptr)
      std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  PlayedGame(const PlayedGame&) = delete;
  PlayedGame& operator=(const PlayedGame&) = delete;

  const std::string& Folder() const { return dir_; }

  // Writes a file of the description (its folders made as needed).
  bool Write(const std::string& name, const std::string& text) {
    if (dir_.empty()) return false;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      mkdir((dir_ + "/" + name.substr(0, slash)).c_str(), 0755);
    FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
    if (f == nullptr) return false;
    const bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && whole;
  }

  // Builds game.json into the program folder beside a copy of the program
  // built with this benchmark (or the one BENCH_PROGRAM names, to time
  // another build of it); false (with a line on stderr) when it fails.
  bool Build() {
    if (dir_.empty()) return false;
    const std::string bin = BRICKLOOM_BINARY_DIR;
    mkdir((dir_ + "/prog").c_str(), 0755);
    mkdir((dir_ + "/prog/assets").c_str(), 0755);
    mkdir((dir_ + "/home").c_str(), 0755);
    const char* program = std::getenv("BENCH_PROGRAM");
    const std::string copy = "cp '" + (program != nullptr ? std::string(program) : bin + "/brickloom") + "' '" + dir_ +
                             "/prog/brickloom'";
    const std::string pack = "'" + bin + "/brickpack' '" + dir_ + "/game.json' '" + dir_ + "/prog/assets/game.unx' >/dev/null";
    if (std::system(copy.c_str()) != 0 || std::system(pack.c_str()) != 0) {
      std::fprintf(stderr, "the game in %s could not be built\n", dir_.c_str());
      return false;
    }
    return true;
  }

  // Puts another build of the program beside the copy (prog/<name>), to
  // be played as `Play(options, name)`: a comparison of two builds in one
  // run.
  bool AddProgram(const std::string& path, const std::string& name) {
    return !dir_.empty() && std::system(("cp '" + path + "' '" + dir_ + "/prog/" + name + "'").c_str()) == 0;
  }

  // Plays the built game with the program options given (sound off unless
  // asked) and answers the figures it reported; empty when it reported none
  // (its output is then copied to stderr).  `program` names the program in
  // prog/ (the copy Build made unless another was added).
  std::map<std::string, double> Play(const std::string& options = "-noaudio",
                                     const std::string& program = "brickloom") const {
    std::map<std::string, double> figures;
    const std::string command = "cd / && HOME='" + dir_ + "/home' LP_NUM_THREADS=${LP_NUM_THREADS:-0} ALSOFT_DRIVERS=null '" +
                                dir_ + "/prog/" + program + "' " + options + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        output += line;
        char name[128];
        double value = 0;
        if (std::sscanf(line, "BENCH %127s %lf", name, &value) == 2) figures[name] = value;
      }
      pclose(pipe);
    }
    if (figures.empty()) std::fprintf(stderr, "the game reported nothing; its output:\n%s", output.c_str());
    return figures;
  }

 private:
  std::string dir_;
};

// The reference: a LÖVE program that prints "name value" pairs on its first
// line ("update 1.25 frame 3.5"); empty when LÖVE is not there.
inline std::map<std::string, double> PlayLove(const std::string& conf, const std::string& main) {
  std::map<std::string, double> figures;
  setenv("LP_NUM_THREADS", std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "0", 1);
  const std::string line = RunLove(conf, main);
  char name[128];
  double value = 0;
  int used = 0;
  for (const char* p = line.c_str(); std::sscanf(p, "%127s %lf%n", name, &value, &used) == 2; p += used)
    figures[name] = value;
  return figures;
}

// A LÖVE window of the size given, without sound or vsync.
inline std::string LoveConf(int width, int height) {
  return "function love.conf(t)\n  t.window.width = " + std::to_string(width) + "\n  t.window.height = " +
         std::to_string(height) + "\n  t.window.vsync = 0\n  t.modules.audio = false\n  t.modules.sound = false\nend\n";
}

// The game code that times windows of steps, for a controller object: the
// create event's code sets its counters; the step code (end step is best)
// reports the best milliseconds a step over `windows` windows of `steps`
// steps as "BENCH <name> <ms>", after `warm` steps, then ends the game.
inline std::string StepWindowTimerCreate() { return "bench_n = 0\nbench_best = 1000000000\nbench_t = 0\n"; }
inline std::string StepWindowTimer(const std::string& name, int warm, int steps, int windows) {
  return "bench_n += 1\n"
         "var k; k = bench_n - " + std::to_string(warm) + "\n"
         "if (k == 0) bench_t = get_timer()\n"
         "if (k > 0 && k mod " + std::to_string(steps) + " == 0) {\n"
         "  var now; now = get_timer()\n"
         "  bench_best = min(bench_best, (now - bench_t) / " + std::to_string(steps) + " / 1000)\n"
         "  bench_t = now\n"
         "  if (k == " + std::to_string(steps * windows) + ") { show_debug_message(\"BENCH " + name +
         " \" + string_format(bench_best, 1, 4)); game_end() }\n"
         "}\n";
}

// The same windows in Lua, for a LÖVE program: `StepTimer(name)` returns a
// function to call once a frame; after the last window it answers the text
// "name best" to print.
inline std::string LoveStepTimer(int warm, int steps, int windows) {
  return "local function StepTimer(name)\n"
         "  local n, best, t = 0, 1e9, 0\n"
         "  return function()\n"
         "    n = n + 1\n"
         "    local k = n - " + std::to_string(warm) + "\n"
         "    if k == 0 then t = love.timer.getTime() end\n"
         "    if k > 0 and k % " + std::to_string(steps) + " == 0 then\n"
         "      local now = love.timer.getTime()\n"
         "      best = math.min(best, (now - t) / " + std::to_string(steps) + " * 1000)\n"
         "      t = now\n"
         "      if k == " + std::to_string(steps * windows) + " then return string.format('%s %.4f', name, best) end\n"
         "    end\n"
         "  end\n"
         "end\n";
}

}  // namespace bench
