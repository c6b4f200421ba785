// Shared helpers for the tests.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"

namespace {

std::string* s_TempDir = nullptr;

void RemoveTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(*s_TempDir, ignored);
}

}  // namespace

std::string TestTempDir() {
  if (s_TempDir == nullptr) {
    std::string pattern = ::testing::TempDir() + "brickloom_test_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    s_TempDir = new std::string(pattern + "/");
    std::atexit(RemoveTempDir);
  }
  return *s_TempDir;
}

bool OpenTestWindow(int width, int height, int flags) {
  if (!getenv("DISPLAY")) return false;
  ConsoleCapture quiet;
  if (g_XDisplay == nullptr) Window_Create(width, height);
  return g_XDisplay && g_XWindow && Window_WaitMapped(5000) && GR_D3D_Init(nullptr, width, height, flags);
}
