/*
 * Tests the execute_string and execute_file built-ins by calling their handlers directly and
 * through compiled game code. SetUp makes a temporary program folder the current working
 * directory, so the relative "assets" folder is where execute_file looks for code. The tests check
 * that arguments are handed over and the caller's argument slots come back, that calls nest, and
 * that compile errors are recorded and printed. They also check how a file's lines are spaced
 * before compiling, and how the g_ExecuteCount and g_ExecuteFileCount counters move. TearDown
 * restores the working directory before deleting the folder.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../Compiler/CompilerFixture.h"
#include "Function/Function_Code.h"
#include "Function/Function_Services.h"
#include "TestSupport.h"

namespace {

using compiler_test::AsInstance;

// Compiles and runs code that calls execute_string and execute_file, in a
// temporary program folder whose "assets" folder holds the code files.
class ExecuteBuiltins : public compiler_test::CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    // Registers both handlers by name so that code compiled in CallsNestFromRunningCode can call
    // them.
    Code_Function_Add("execute_string", F_ExecuteString, -1);
    Code_Function_Add("execute_file", F_ExecuteFile, -1);
    g_ShowErrors = 0;
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array; on failure
    // ASSERT ends SetUp before any path is used.
    char pattern[] = "/tmp/brickloom_execute_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "assets");
    // Saved before the directory change so that TearDown can return to it.
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    // Leaves the temporary folder before removing it, so that the process is not left in a deleted
    // directory.
    std::filesystem::current_path(oldCwd_);
    std::filesystem::remove_all(root_);
    // Resets every global argument slot to real 0 so that values set by one test cannot show up in
    // the next.
    for (CValue& slot : g_Arguments) slot.SetReal(0.0);
    g_ShowErrors = 1;
    CompilerTest::TearDown();
  }
  void WriteAsset(const char* name, const std::string& bytes) {
    // The temporary ofstream is flushed and closed at the end of this statement, so the file is
    // complete before any call reads it.
    std::ofstream(root_ / "assets" / name, std::ios::binary) << bytes;
  }
  // Calls a handler directly as game code would, with the fixture's self.
  CValue Call(FunctionHandler handler, std::vector<CValue> args) {
    // Clears the last error so that LastError reflects only this call.
    Error_Reset();
    CValue result;
    handler(result, AsInstance(&selfInstance), AsInstance(&otherInstance), static_cast<int>(args.size()),
            args.data());
    return result;
  }
  static CValue S(const char* s) { return CValue(s); }
  static CValue R(double v) { return CValue(v); }
  // A null g_ErrorLast means nothing was reported, and it reads as "".
  std::string LastError() const { return g_ErrorLast != nullptr ? g_ErrorLast : ""; }

  std::filesystem::path root_;
  std::filesystem::path oldCwd_;
  ConsoleCapture console_;
};

TEST_F(ExecuteBuiltins, ArgumentsAreHandedOverAndTheCallersSlotsComeBack) {
  g_Arguments[0].SetString("mine");
  g_Arguments[1].SetReal(9);
  g_Arguments[2].SetReal(77);
  // The values after the code string become argument0 and argument1 (2 + 3 = 5), while the
  // caller's slots hold "mine", 9 and 77, which must not leak in.
  EXPECT_EQ(Call(F_ExecuteString, {S("return argument0 + argument1;"), R(2), R(3)}).val, 5.0);
  // Slots past the given arguments are cleared for the run.
  EXPECT_EQ(Call(F_ExecuteString, {S("return argument2;"), R(1), R(2)}).val, 0.0);
  // After both runs, the caller's three slots hold their old values again.
  EXPECT_STREQ(g_Arguments[0].Text(), "mine");
  EXPECT_EQ(g_Arguments[1].val, 9.0);
  EXPECT_EQ(g_Arguments[2].val, 77.0);

  CValue text = Call(F_ExecuteString, {S("return argument0 + \"!\";"), S("hey")});
  EXPECT_EQ(text.kind, VALUE_STRING);
  EXPECT_STREQ(text.Text(), "hey!");
  // The expected value is spelled out as self 100001 and other 100002; the factor 10 makes swapped
  // instances give 1100021 instead of 1100012.
  EXPECT_EQ(Call(F_ExecuteString, {S("return self_id() * 10 + other_id() - 1000000;")}).val,
            100001.0 * 10 + 100002 - 1000000);
  // Code without a return statement answers 0.
  EXPECT_EQ(Call(F_ExecuteString, {S("counter = 1;")}).val, 0.0);
  // A call with no code string at all answers 0.
  EXPECT_EQ(Call(F_ExecuteString, {}).val, 0.0);
}

TEST_F(ExecuteBuiltins, CallsNestFromRunningCode) {
  // The outer code gets 4 and passes 4 + 1 = 5 to the inner string, which doubles it to 10; the
  // result is read back through global.r.
  ASSERT_TRUE(Run("global.r = execute_string('return execute_string(\"return argument0 * 2;\", argument0 + 1);', 4);",
                  true));
  CValue r;
  Variable_GetGlobal(Code_Variable_Id("r"), 0, &r);
  EXPECT_EQ(r.val, 10.0);
}

TEST_F(ExecuteBuiltins, CompileErrorsAreShownAndEachTextGetsTheNextName) {
  int32_t before = g_ExecuteCount;
  // A failed compile answers 0 but still advances g_ExecuteCount.
  EXPECT_EQ(Call(F_ExecuteString, {S("x = ")}).val, 0.0);
  EXPECT_EQ(g_ExecuteCount, before + 1);
  const std::string prefix = "COMPILATION ERROR in string to be executed\nError in code at line 1:\n   x = ";
  EXPECT_EQ(LastError().substr(0, prefix.size()), prefix);
  // The same message is also printed to the console with the "ERROR!!! :: " prefix.
  EXPECT_NE(console_.Text().find("ERROR!!! :: " + prefix), std::string::npos);
  Call(F_ExecuteString, {S("return 1;")});
  EXPECT_EQ(g_ExecuteCount, before + 2);
  // Call resets the error first, so a successful run leaves no message behind.
  EXPECT_EQ(LastError(), "");
}

// Code_ExecuteFileText doubles each "\n" and appends one more at the end; for example, "\n"
// becomes "\n\n" plus "\n", which is three line ends.
TEST(ExecuteFileText, EveryLineIsFollowedByAnEmptyLine) {
  struct Case {
    std::string file;
    std::string text;
  };
  const Case cases[] = {
      {"a = 1\nb = 2\nreturn a + b\n", "a = 1\n\nb = 2\n\nreturn a + b\n\n\n"},
      {"return 1", "return 1\n"},
      {"", "\n"},
      {"\n", "\n\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Code_ExecuteFileText(c.file.data(), c.file.size()), c.text);
  // Long files are kept whole.
  std::string big(20000, 'x');
  // 20000 bytes with no line end gain only the final "\n", giving 20001.
  EXPECT_EQ(Code_ExecuteFileText(big.data(), big.size()).size(), 20001u);
}

TEST_F(ExecuteBuiltins, FilesRunFromTheBundle) {
  WriteAsset("sum.txt", "a = 1\nb = argument0\nreturn a + b\n");
  int32_t before = g_ExecuteFileCount;
  EXPECT_EQ(Call(F_ExecuteFile, {S("sum.txt"), R(41)}).val, 42.0);
  // The counter counts files that were read, whether or not their code compiles.
  EXPECT_EQ(g_ExecuteFileCount, before + 1);

  // Line k of the file is line 2k - 1 of the compiled text.
  WriteAsset("bad.txt", "a = 1\nb = = 2\n");
  EXPECT_EQ(Call(F_ExecuteFile, {S("bad.txt")}).val, 0.0);
  const std::string prefix = "COMPILATION ERROR in file to be executed\nError in code at line 3:\n   b = = 2";
  EXPECT_EQ(LastError().substr(0, prefix.size()), prefix);
  EXPECT_EQ(g_ExecuteFileCount, before + 2);
}

TEST_F(ExecuteBuiltins, MissingFilesAreReported) {
  int32_t before = g_ExecuteFileCount;
  EXPECT_EQ(Call(F_ExecuteFile, {S("nowhere.txt"), R(1)}).val, 0.0);
  EXPECT_NE(LastError().find("Trying to execute non-existing file."), std::string::npos);
  // A file that is never found leaves g_ExecuteFileCount unchanged.
  EXPECT_EQ(g_ExecuteFileCount, before);
  // A name that climbs out of the assets folder is reported exactly like a missing file.
  EXPECT_EQ(Call(F_ExecuteFile, {S("../outside.txt")}).val, 0.0);
  EXPECT_NE(LastError().find("Trying to execute non-existing file."), std::string::npos);
}

}  // namespace
