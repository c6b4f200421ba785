// Shared helpers for the tests.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
