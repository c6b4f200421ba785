#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Base/Common.h"
#include "Brickloom/Brickloom.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "DialogTestSupport.h"
#include "Extension/Extension_Services.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_DLL.h"
#include "Sound/Sound_Services.h"
#include "Steam/Steam_Services.h"
#include "Support/Linux/Support_FileM.h"
#include "TestSupport.h"

namespace {

// Puts every run option back to its start value, including the ones that
// ParseCommandLine itself leaves alone.
void ResetRunOptions() {
  MemoryManager::Free(g_GameFileName);
  g_GameFileName = nullptr;
  MemoryManager::Free(g_InputRecordFileName);
  g_InputRecordFileName = nullptr;
  g_TraceEnabled = false;
  g_ShowErrors = 1;
  g_SteamEnabled = false;
  ParseCommandLine(nullptr);
}

// The run options as one text, so a table row can state all of them at once.
std::string DescribeRunOptions() {
  std::string s;
  s += "game=" + std::string(g_GameFileName ? g_GameFileName : "(null)");
  s += " input=" + std::string(g_InputRecordFileName ? g_InputRecordFileName : "(null)");
  if (g_DebugMode) s += " debug";
  if (g_DebugOverlayFlags != 0) s += " overlay=" + std::to_string(g_DebugOverlayFlags);
  if (g_TraceEnabled) s += " trace";
  if (g_NoExternalCalls) s += " ext";
  if (!g_ShowErrors) s += " noerrors";
  if (!g_UseVM) s += " oldexec";
  if (g_NoAudio) s += " noaudio";
  if (g_InAWindow) s += " inawindow";
  if (g_RecordInput) s += " record";
  if (g_PlaybackInput) s += " playback";
  if (g_SteamEnabled) s += " steam";
  return s;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunOptions(); }
  void TearDown() override { ResetRunOptions(); }
};

TEST_F(CommandLineTest, OptionsFromJoinedCommandLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      // No arguments: only the appended default.
      {"-game game.unx", "game=game.unx input=(null)"},
      // The first -game wins; the second name is read and dropped.
      {"-game a.unx -game b.unx -game game.unx", "game=a.unx input=(null)"},
      // A quoted name with a blank is one token, without its quotes.
      {"-game \"my game.unx\" -game game.unx", "game=my game.unx input=(null)"},
      {"-game my\" \"game.unx", "game=my game.unx input=(null)"},
      // -record and -playback share one file name; the later wins.
      {"-record r.dat -playback p.dat -game game.unx", "game=game.unx input=p.dat record playback"},
      {"-playback p.dat -record r.dat -game game.unx", "game=game.unx input=r.dat record playback"},
      // -steam does not end the parsing.
      {"-steam -noaudio -game game.unx", "game=game.unx input=(null) noaudio steam"},
      {"-debug -trace -ext -noerrors -oldexec -noaudio -inawindow -game g.unx",
       "game=g.unx input=(null) debug overlay=2 trace ext noerrors oldexec noaudio inawindow"},
      // Unknown words, case variants and partial matches are skipped.
      {"-DEBUG -debugx debug -x -game game.unx", "game=game.unx input=(null)"},
      // An option's file name is taken even when it looks like an option.
      {"-game -noaudio -game game.unx", "game=-noaudio input=(null)"},
      // A -game at the very end takes the empty name.
      {"-game", "game= input=(null)"},
      {"   \t -inawindow\t-game\tt.unx  ", "game=t.unx input=(null) inawindow"},
  };
  for (const Case& c : cases) {
    ResetRunOptions();
    ParseCommandLine(c.text);
    EXPECT_EQ(DescribeRunOptions(), c.expected) << "command line: " << c.text;
  }
}

TEST_F(CommandLineTest, LaterParseClearsOnlyTheClearedOptions) {
  ParseCommandLine("-debug -trace -ext -noerrors -oldexec -noaudio -inawindow -steam -record r -game a.unx");
  ParseCommandLine("-game b.unx");
  // trace, noerrors and steam keep their state; the game name stays the first one.
  EXPECT_EQ(DescribeRunOptions(), "game=a.unx input=r trace noerrors steam");
  ParseCommandLine(nullptr);
  EXPECT_EQ(DescribeRunOptions(), "game=a.unx input=r trace noerrors steam");
}

TEST_F(CommandLineTest, NameBlocksComeFromTheMemoryManager) {
  ParseCommandLine("-record r.dat -playback p.dat -game game.unx");
  ASSERT_NE(g_GameFileName, nullptr);
  EXPECT_TRUE(MemoryManager::IsOwnBlock(g_GameFileName));
  EXPECT_EQ(MemoryManager::GetSize(g_GameFileName), 9);
  EXPECT_EQ(MemoryManager::GetSize(g_InputRecordFileName), 6);
}

TEST_F(CommandLineTest, LongArgumentsAreKeptWhole) {
  std::string name(9000, 'n');
  std::string text = "-game " + name + " -game game.unx";
  ParseCommandLine(text.c_str());
  ASSERT_NE(g_GameFileName, nullptr);
  EXPECT_EQ(std::string(g_GameFileName), name);
}

TEST(CommandLineTokenTest, NextToken) {
  struct Case {
    const char* text;
    int32_t start;
    const char* token;
    int32_t end;
  };
  const Case cases[] = {
      {"  abc def", 0, "abc", 5},
      {"  abc def", 5, "def", 9},
      {"abc", 3, "", 3},
      {"   ", 0, "", 3},
      {"a\"b c\"d e", 0, "ab cd", 7},
      {"\"a b", 0, "a b", 4},
      {"\"\" x", 0, "", 2},
      {"\x01\x1f" "x\x7fy", 0, "x\x7fy", 5},
      // Bytes from 128 up count as separators.
      {"ab\xc3\xa9" "cd", 0, "ab", 2},
      {"ab\xc3\xa9" "cd", 2, "cd", 6},
      // Inside quotes they are copied.
      {"\"ab\xc3\xa9\"", 0, "ab\xc3\xa9", 6},
  };
  for (const Case& c : cases) {
    int32_t end = CommandLine_NextToken(c.start, c.text);
    EXPECT_EQ(g_CommandLineToken, c.token) << "text: " << c.text << " from " << c.start;
    EXPECT_EQ(end, c.end) << "text: " << c.text << " from " << c.start;
  }
}

TEST(IntToStringTest, Radixes) {
  struct Case {
    int32_t value;
    int32_t radix;
    const char* text;
  };
  const Case cases[] = {
      {-255, 16, "-ff"},
      {0, 10, "0"},
      {5, 1, ""},
      {5, 37, ""},
      {5, 0, ""},
      {-1, 10, "-1"},
      {123456, 10, "123456"},
      {35, 36, "z"},
      {INT32_MAX, 36, "zik0zj"},
      {INT32_MIN, 16, "-80000000"},
      {INT32_MIN, 2, "-10000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    char buffer[34];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(IntToString(c.value, buffer, c.radix), buffer);
    EXPECT_STREQ(buffer, c.text) << c.value << " in radix " << c.radix;
  }
}

TEST(ErrorFormTest, ShowAsksToStopUnlessIgnored) {
  struct Case {
    bool ignorable;
    int button;
    bool stop;
  };
  const Case cases[] = {{false, 1, true}, {true, 1, true}, {true, 0, false}};
  ErrorForm form;
  form.text = "boom";
  for (const Case& c : cases) {
    DialogHarness dialog;
    dialog.answer = c.button;
    form.ignorable = c.ignorable;
    EXPECT_EQ(form.Show(), c.stop) << "ignorable " << c.ignorable << " button " << c.button;
    ASSERT_EQ(dialog.boxes.size(), 1u);
    EXPECT_EQ(dialog.boxes[0], "Code Error...|boom|modal");
    EXPECT_EQ(g_DialogWindow->box.widgetCount, c.ignorable ? 3 : 2);
  }
}

TEST(ShowErrorDialogTest, ShowsAModalMessageBoxUnderTheDialogCaption) {
  DialogHarness dialog;
  Dialog_SetCaption("My Game");
  ShowErrorDialog("Constant name 1x  is not valid.");
  EXPECT_FALSE(g_DialogWindow->visible);
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_EQ(dialog.boxes[0], "My Game|Constant name 1x  is not valid.|modal");
  Dialog_SetCaption(nullptr);
}

// The entry in this process: banner, joined command line, the change into
// the program's folder and the parsed options.
TEST_F(CommandLineTest, EntryJoinsArgumentsAndChangesIntoProgramFolder) {
  namespace fs = std::filesystem;
  fs::path before = fs::current_path();
  fs::path folder = fs::temp_directory_path() / ("brickloom_main_" + std::to_string(getpid()));
  fs::create_directories(folder / "bin");
  std::string exe = (folder / "bin" / "brickloom").string();
  SupportFile_SetExeName(exe.c_str());

  char arg0[] = "brickloom";
  char arg1[] = "-noaudio";
  char arg2[] = "-game";
  char arg3[] = "first.unx";
  char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
  ConsoleCapture capture;
  Brickloom_Enter(4, argv);
  fs::path after = fs::current_path();
  fs::current_path(before);
  SupportFile_SetExeName(nullptr);
  fs::remove_all(folder);

  EXPECT_EQ(g_CommandLine, "-noaudio -game first.unx -game game.unx");
  EXPECT_EQ(after, folder / "bin");
  EXPECT_EQ(DescribeRunOptions(), "game=first.unx input=(null) noaudio");
  const std::string expectedStart =
      "\n***************************************\n"
      "*     Tobu Games Linux Runner V0.1    *\n"
      "***************************************\t \n"
      "CommandLine: -noaudio -game first.unx -game game.unx\n";
  EXPECT_EQ(capture.Text().substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(capture.Text().find("MemoryManager allocated: "), std::string::npos);
}

}  // namespace
