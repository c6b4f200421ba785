#include "Linux/ProcessM.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

const ProcessPrograms kDefaultProcessPrograms = {"/usr/bin/xdg-open", "lsb_release"};
ProcessPrograms g_ProcessPrograms = kDefaultProcessPrograms;

namespace {

// Children of Process_StartDetached not collected yet.  Only these are ever
// waited for, so the waits of other parts of the program (and of the query
// below) are never disturbed.
std::vector<pid_t>& Pending() {
  static std::vector<pid_t> pending;
  return pending;
}

// File actions every child gets: nothing beyond the standard descriptors.
bool CloseOthers(posix_spawn_file_actions_t* actions) {
  return posix_spawn_file_actions_addclosefrom_np(actions, 3) == 0;
}

}  // namespace

bool Process_StartDetached(const char* path, const char* const argv[]) {
  if (path == nullptr || argv == nullptr) return false;
  Process_ReapChildren();
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  pid_t pid = -1;
  // posix_spawn reports a program that cannot be started as an error, and
  // then no child is left behind.
  const bool started = CloseOthers(&actions) &&
                       posix_spawn(&pid, path, &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  Pending().push_back(pid);
  return true;
}

void Process_ReapChildren() {
  std::vector<pid_t>& pending = Pending();
  for (size_t i = 0; i < pending.size();) {
    const pid_t done = waitpid(pending[i], nullptr, WNOHANG);
    // Ended (collected now), or no longer ours to collect.
    if (done == pending[i] || (done < 0 && errno == ECHILD)) {
      pending[i] = pending.back();
      pending.pop_back();
    } else {
      ++i;
    }
  }
}

int Process_PendingChildren() { return static_cast<int>(Pending().size()); }

bool Process_ReadOutput(const char* program, const char* const argv[], std::string* output, size_t maxBytes) {
  output->clear();
  if (program == nullptr || argv == nullptr) return false;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return false;
  }
  pid_t pid = -1;
  const bool started =
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO) == 0 &&
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
      CloseOthers(&actions) &&
      posix_spawnp(&pid, program, &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (!started) {
    close(pipeEnds[0]);
    return false;
  }
  char chunk[512];
  for (;;) {
    const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const size_t room = maxBytes > output->size() ? maxBytes - output->size() : 0;
    output->append(chunk, static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room);
  }
  close(pipeEnds[0]);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}
