// Runs the real program and reads what it prints.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

extern char** environ;

namespace {

struct ProgramRun {
  std::string output;
  int waitStatus = 0;
};

// A copy of the program in a folder of its own: the program reads its game
// from "assets/" beside itself, and the build folder's may hold a game that
// plays until its window is closed.
const std::string& ProgramCopy() {
  static const std::string path = [] {
    const std::filesystem::path folder = std::filesystem::path(TestTempDir()) / "program_test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "brickloom";
    std::filesystem::copy_file(BRICKLOOM_PROGRAM, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
  }();
  return path;
}

// Starts the program with exactly these arguments and collects its standard
// output until it exits.
ProgramRun RunProgram(const std::vector<std::string>& args) {
  ProgramRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

  const std::string& program = ProgramCopy();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
    waitpid(pid, &run.waitStatus, 0);
  }
  close(pipeEnds[0]);
  return run;
}

TEST(ProgramTest, PrintsBannerAndJoinedCommandLine) {
  ProgramRun run = RunProgram({"-noaudio", "my game.unx", "-x"});
  ASSERT_TRUE(WIFEXITED(run.waitStatus)) << run.output;
  const std::string expectedStart =
      "\n***************************************\n"
      "*     Tobu Games Linux Runner V0.1    *\n"
      "***************************************\t \n"
      "CommandLine: -noaudio my game.unx -x -game game.unx\n";
  EXPECT_EQ(run.output.substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(run.output.find("\nMemoryManager allocated: "), std::string::npos) << run.output;
}

TEST(ProgramTest, NoArgumentsGiveOnlyTheDefaultGame) {
  ProgramRun run = RunProgram({});
  ASSERT_TRUE(WIFEXITED(run.waitStatus)) << run.output;
  EXPECT_NE(run.output.find("***\t \nCommandLine: -game game.unx\n"), std::string::npos) << run.output;
}

}  // namespace
