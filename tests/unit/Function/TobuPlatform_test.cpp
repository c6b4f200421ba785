// The Linux layer behind the device and online built-ins, with real child
// processes: url_open through a fake opener that records its arguments, the
// OS version from a fake "lsb_release" found on PATH, and the language from
// locales compiled for the test, with the process locale left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BuiltinTest.h"
#include "Function/Function_Services.h"
#include "Function/Tobu_Platform.h"
#include "Linux/ProcessM.h"
#include "TestSupport.h"
#include "Variable/Variable_Main.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOBU_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOBU_TEST_LSAN 1
#endif
#endif
#ifdef TOBU_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// While LOCPATH is set, the C library's newlocale splits it into a list that
// it never frees, on every call: blocks that are not the program's to free
// are kept out of the leak report.
class IgnoreLibraryLeaks {
 public:
#ifdef TOBU_TEST_LSAN
  IgnoreLibraryLeaks() { __lsan_disable(); }
  ~IgnoreLibraryLeaks() { __lsan_enable(); }
#endif
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// An environment variable set for one test and put back afterwards.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    Set(value);
  }
  ~EnvironmentVariable() { Set(had_ ? old_.c_str() : nullptr); }
  void Set(const char* value) {
    if (value != nullptr) setenv(name_, value, 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

class UrlOpenTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitTobuFunctions();
    dir_ = TestTempDir() + "opener/";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    record_ = dir_ + "record.txt";
    release_ = dir_ + "release";
    ASSERT_EQ(mkfifo(release_.c_str(), 0600), 0);
    // Records the argument count and each argument on a line, then waits
    // until the test lets it end.
    opener_ = dir_ + "xdg-open";
    WriteScript(opener_, "printf '%s\\n' \"$#\" \"$@\" >> '" + record_ + "'\nread line < '" + release_ + "'\n");
    g_ProcessPrograms.urlOpener = opener_.c_str();
  }
  void TearDown() override {
    g_ProcessPrograms = kDefaultProcessPrograms;
    BuiltinTest::TearDown();
  }
  // Lets every waiting opener end and waits until all are collected.
  void ReleaseAll() {
    while (Process_PendingChildren() > 0) {
      int fd = open(release_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ASSERT_EQ(write(fd, "\n", 1), 1);
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Process_ReapChildren();
    }
  }

  std::string dir_, record_, release_, opener_;
};

TEST_F(UrlOpenTest, StartsTheOpenerWithTheAddressAsItsOneArgumentAndDoesNotWait) {
  const char* url = "https://example.org/a b?q=$(touch pwned)&r=`id`;x|y";
  EXPECT_EQ(Real("url_open", {S(url)}), 0);
  // The opener is still running (it waits for the release): url_open did not.
  EXPECT_EQ(Process_PendingChildren(), 1);
  ASSERT_TRUE(WaitUntil([&] { return ReadAll(record_).size() > 2; }));
  EXPECT_EQ(ReadAll(record_), std::string("1\n") + url + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  ReleaseAll();
  EXPECT_EQ(Process_PendingChildren(), 0);
}

TEST_F(UrlOpenTest, OnlyWebAndMailAddressesAreOpened) {
  ConsoleCapture console;
  for (const char* refused : {"file:///etc/passwd", "-http://example.org", "javascript:alert(1)", "",
                              "ftp://example.org", "mailtox", "/usr/bin/xterm", "httpx://a"}) {
    EXPECT_EQ(Real("url_open", {S(refused)}), 0) << refused;
    EXPECT_EQ(Reported(), "") << refused;
  }
  EXPECT_EQ(Process_PendingChildren(), 0);
  EXPECT_NE(console.Text().find("only http, https and mailto addresses are opened\n"), std::string::npos);

  EXPECT_EQ(Real("url_open_ext", {S("HTTP://EXAMPLE.ORG"), S("_blank")}), 0);
  EXPECT_EQ(Real("Tobu_OpenURL_full", {S("mailto:someone@example.org"), S("_self"), S("")}), 0);
  ASSERT_TRUE(WaitUntil([&] { return ReadAll(record_).size() >= 2 + 19 + 2 + 27; }));
  const std::string record = ReadAll(record_);
  EXPECT_NE(record.find("1\nHTTP://EXAMPLE.ORG\n"), std::string::npos);
  EXPECT_NE(record.find("1\nmailto:someone@example.org\n"), std::string::npos);
  ReleaseAll();
}

TEST_F(UrlOpenTest, MissingOpenerAnswersZeroAndLeavesNoChild) {
  g_ProcessPrograms.urlOpener = "/nonexistent/xdg-open";
  EXPECT_EQ(Real("url_open", {S("https://example.org")}), 0);
  EXPECT_EQ(Process_PendingChildren(), 0);
  EXPECT_EQ(Reported(), "");
}

class OsVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestTempDir() + "release/";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    TobuPlatform_ForgetOSVersion();
  }
  void TearDown() override { TobuPlatform_ForgetOSVersion(); }
  // A fake lsb_release on PATH printing the text (and chatter on stderr);
  // PATH holds only its folder, so it names the programs it runs in full.
  void Release(const std::string& output) {
    std::ofstream(dir_ + "output") << output;
    WriteScript(dir_ + "lsb_release",
                "[ \"$1\" = -r ] || exit 3\necho 'No LSB modules are available.' >&2\n/bin/cat '" + dir_ +
                    "output'\necho run >> '" + dir_ + "runs'\n");
  }
  std::string dir_;
};

TEST_F(OsVersionTest, ReadsTheReleaseNumberOfTheLastLine) {
  EnvironmentVariable path("PATH", dir_.c_str());
  const struct {
    std::string output;
    double version;
  } cases[] = {
      {"Release:\t14.04\n", 14.04},
      {"Distributor ID:\tDebian\nRelease:\t12\n", 12},
      {std::string(300, 'x') + "\nRelease:\t9.5", 9.5},
      {"Release:\t12.04 LTS\n", 12.04},
      {"", -1},  // nothing printed: no version
  };
  for (const auto& c : cases) {
    Release(c.output);
    TobuPlatform_ForgetOSVersion();
    EXPECT_DOUBLE_EQ(TobuPlatform_GetOSVersion(), c.version) << c.output;
  }
}

TEST_F(OsVersionTest, AskedOnceAndMinusOneWithoutTheProgram) {
  {
    EnvironmentVariable path("PATH", dir_.c_str());
    Release("Release:\t11\n");
    Variable_BuiltIn_Init();
    const VariableEntry& row = g_BuiltinVariables[Variable_BuiltIn_Find("os_version")];
    for (int i = 0; i < 3; ++i) {
      CValue v;
      ASSERT_TRUE(row.getter(nullptr, 0, &v));
      EXPECT_EQ(v.val, 11);
    }
    EXPECT_EQ(ReadAll(dir_ + "runs"), "run\n");
  }
  std::filesystem::remove(dir_ + "lsb_release");
  EnvironmentVariable path("PATH", dir_.c_str());
  TobuPlatform_ForgetOSVersion();
  EXPECT_EQ(TobuPlatform_GetOSVersion(), -1);
}

TEST(TobuLanguage, EnvironmentLanguageIsAnsweredWhileNumbersStayC) {
  const std::string locales = TestLocales();
  if (locales.empty()) GTEST_SKIP() << "the build made no test locales (no locales package)";
  [[maybe_unused]] IgnoreLibraryLeaks ignore;
  EnvironmentVariable locpath("LOCPATH", locales.c_str());
  EnvironmentVariable all("LC_ALL", nullptr);
  EnvironmentVariable messages("LC_MESSAGES", nullptr);
  EnvironmentVariable numeric("LC_NUMERIC", nullptr);
  EnvironmentVariable lang("LANG", "de_DE.UTF-8");
  const std::string before = setlocale(LC_ALL, nullptr);

  EXPECT_STREQ(TobuPlatform_GetLanguage(), "de");
  lang.Set("fr_FR.UTF-8");
  EXPECT_STREQ(TobuPlatform_GetLanguage(), "fr");
  // A locale the system does not have keeps the last answer.
  lang.Set("xx_YY.UTF-8");
  EXPECT_STREQ(TobuPlatform_GetLanguage(), "fr");
  lang.Set("de_DE.UTF-8");
  EXPECT_STREQ(TobuPlatform_GetLanguage(), "de");

  // The process still formats and reads numbers with ".".
  EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
  char text[32];
  snprintf(text, sizeof text, "%.2f", 2.5);
  EXPECT_STREQ(text, "2.50");
  EXPECT_EQ(strtod("1.25", nullptr), 1.25);
  EXPECT_STREQ(localeconv()->decimal_point, ".");

  lang.Set("C");
  EXPECT_STREQ(TobuPlatform_GetLanguage(), "C");
}

}  // namespace
