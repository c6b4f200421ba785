// Shared helpers for the tests.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"

namespace {

// Made once by TestTempDir and never freed, so RemoveTempDir can still read it at exit.
std::string* s_TempDir = nullptr;

void RemoveTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(*s_TempDir, ignored);
}

// Nanoseconds the calling thread has waited, ready to run, for a processor
// (the scheduler's own count; 0 where the kernel does not keep it).
long long QueuedNanoseconds() {
  // The first two numbers are nanoseconds spent running and nanoseconds spent waiting to run. An
  // unreadable file gives 0, and Milliseconds then equals the wall time.
  std::ifstream in("/proc/thread-self/schedstat");
  long long running = 0, queued = 0;
  if (!(in >> running >> queued)) return 0;
  return queued;
}

}  // namespace

void OwnTime::Restart() {
  queuedAtStart_ = QueuedNanoseconds();
  start_ = std::chrono::steady_clock::now();
}

double OwnTime::WallMilliseconds() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

// 50 ms on the clock with 30000000 ns queued since Restart gives 20 ms.
double OwnTime::Milliseconds() const {
  const long long queued = QueuedNanoseconds() - queuedAtStart_;
  return WallMilliseconds() - double(queued) / 1e6;
}

std::string TestTempDir() {
  if (s_TempDir == nullptr) {
    std::string pattern = ::testing::TempDir() + "brickloom_test_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder it created.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    s_TempDir = new std::string(pattern + "/");
    std::atexit(RemoveTempDir);
  }
  return *s_TempDir;
}

std::string TestLocales() {
  const std::string dir = TEST_LOCALES_DIR;
  std::error_code ignored;
  // Only the de_DE LC_NUMERIC file is checked, as a sign that the locales were built.
  return std::filesystem::exists(dir + "/de_DE.UTF-8/LC_NUMERIC", ignored) ? dir : std::string();
}

bool OpenTestWindow(int width, int height, int flags) {
  if (!getenv("DISPLAY")) return false;
  ConsoleCapture quiet;
  if (g_XDisplay == nullptr) Window_Create(width, height);
  // The window must exist and be mapped within the patience before the graphics device is started
  // on it.
  return g_XDisplay && g_XWindow && Window_WaitMapped(kTestPatienceSeconds * 1000) && GR_D3D_Init(nullptr, width, height, flags);
}
