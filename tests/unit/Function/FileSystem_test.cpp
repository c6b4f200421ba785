/*
 * Exercises the File group's file, directory, search, file-name, environment and program built-ins
 * through the FileBuiltins fixture, which points them at a temporary save area and a separate
 * bundle folder. Each test writes files directly with WriteFile, calls built-ins by name through
 * Real, Text or Call, and then checks the disk itself with std::filesystem, so a built-in that
 * answers correctly but touches the wrong folder still fails. Console output is read with
 * NewConsole, which returns only the text printed since its previous call.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FileTest.h"

namespace {

using FileSystem = FileBuiltins;

TEST_F(FileSystem, ChangesHappenInTheSaveAreaOnly) {
  WriteFile(Bundle("shipped.txt"), "B");
  // The capital S is deliberate: a bundle name is found without regard to case, unlike the save
  // area, where the *.TXT search at the end of the find test matches nothing.
  EXPECT_EQ(Real("file_exists", {S("Shipped.txt")}), 1);
  // Delete answers 0 on a bundle file, yet the following check requires the file to still be
  // there.
  EXPECT_EQ(Real("file_delete", {S("shipped.txt")}), 0);
  EXPECT_TRUE(std::filesystem::exists(Bundle("shipped.txt")));
  // Rename also answers 0 but moves nothing: the bundle keeps the file and no save-area copy
  // appears.
  EXPECT_EQ(Real("file_rename", {S("shipped.txt"), S("moved.txt")}), 0);
  EXPECT_TRUE(std::filesystem::exists(Bundle("shipped.txt")));
  EXPECT_FALSE(std::filesystem::exists(Saved("moved.txt")));

  // Copying out of the bundle makes a save-area file that can change.
  EXPECT_EQ(Real("file_copy", {S("shipped.txt"), S("copy.txt")}), 0);
  EXPECT_EQ(ReadFile(Saved("copy.txt")), "B");
  EXPECT_EQ(Real("file_rename", {S("copy.txt"), S("renamed.txt")}), 0);
  EXPECT_EQ(ReadFile(Saved("renamed.txt")), "B");
  EXPECT_EQ(Real("file_exists", {S("copy.txt")}), 0);
  // 10000 bytes gives the copy more than a trivial amount to move, and renamed.txt already exists,
  // so the copy must overwrite it completely.
  WriteFile(Saved("big.bin"), std::string(10000, 'z'));
  EXPECT_EQ(Real("file_copy", {S("big.bin"), S("renamed.txt")}), 0);  // replaces, chunk by chunk
  EXPECT_EQ(ReadFile(Saved("renamed.txt")), std::string(10000, 'z'));
  EXPECT_EQ(Real("file_delete", {S("renamed.txt")}), 0);
  EXPECT_EQ(Real("file_exists", {S("renamed.txt")}), 0);

  // A missing source answers -1 and prints one console line; NewConsole consumes it so later
  // checks see only new text.
  EXPECT_EQ(Real("file_copy", {S("none.txt"), S("x.txt")}), -1);
  EXPECT_EQ(NewConsole(), "Unable to open source file none.txt\n");
  EXPECT_EQ(Real("file_copy", {S("big.bin"), S("no/such/folder/x.bin")}), -1);  // folders are not made

  // One directory_create call must build both nested levels.
  EXPECT_EQ(Real("directory_exists", {S("made/deep")}), 0);
  EXPECT_EQ(Real("directory_create", {S("made/deep")}), 0);
  EXPECT_EQ(Real("directory_exists", {S("made/deep")}), 1);
  std::filesystem::create_directories(Bundle("levels"));
  // A directory that exists only in the bundle counts, again matched without regard to case.
  EXPECT_EQ(Real("directory_exists", {S("Levels")}), 1);
  EXPECT_EQ(Real("file_attributes", {S("big.bin"), R(0)}), 0);
  // None of the failures above went through the error reporter; they only answered -1 or printed
  // to the console.
  EXPECT_EQ(Reported(), "");
}

TEST_F(FileSystem, NamesOutsideTheFoldersAreLeftAlone) {
  WriteFile(m_Root + "/victim.txt", "keep");
  // A relative name that climbs out of the save area; with the absolute path below, both must
  // answer as if nothing were there.
  const std::string up = "../../../victim.txt";
  EXPECT_EQ(Real("file_exists", {S(up.c_str())}), 0);
  EXPECT_EQ(Real("file_exists", {S((m_Root + "/victim.txt").c_str())}), 0);
  // Results of these calls are ignored; only the disk state checked at the end matters.
  Call("file_delete", {S(up.c_str())});
  Call("file_rename", {S("../../../victim.txt"), S("mine.txt")});
  WriteFile(Saved("mine.txt"), "mine");
  Call("file_rename", {S("mine.txt"), S(up.c_str())});
  Call("file_copy", {S("mine.txt"), S(up.c_str())});
  // Reading from outside the folders fails the same way as a missing source.
  EXPECT_EQ(Real("file_copy", {S(up.c_str()), S("stolen.txt")}), -1);
  Call("directory_create", {S("../../../made")});
  // "../.." names a real directory, yet it is reported as absent.
  EXPECT_EQ(Real("directory_exists", {S("../..")}), 0);
  EXPECT_EQ(Text("file_find_first", {S("../../../*.txt"), R(0)}), "");
  EXPECT_EQ(ReadFile(m_Root + "/victim.txt"), "keep");
  EXPECT_EQ(ReadFile(Saved("mine.txt")), "mine");
  EXPECT_FALSE(std::filesystem::exists(Saved("stolen.txt")));
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/made"));
}

// a.sav comes before b.sav although b.sav was written first, so the listing is in name order
// rather than creation order.
TEST_F(FileSystem, FindListsTheSaveAreaThenTheBundleOnce) {
  WriteFile(Saved("b.sav"), "");
  WriteFile(Saved("a.sav"), "");
  WriteFile(Saved("x.txt"), "");
  WriteFile(Bundle("a.sav"), "");
  WriteFile(Bundle("c.sav"), "");
  WriteFile(Bundle(".hidden.sav"), "");
  // The search lists a.sav once although both folders hold it, skips .hidden.sav and ignores
  // x.txt, which does not match the pattern.
  EXPECT_EQ(Text("file_find_first", {S("*.sav"), R(0)}), "a.sav");
  std::vector<std::string> found;
  // Four calls: two names remain, and an exhausted search keeps answering the empty text.
  for (int i = 0; i < 4; ++i) found.push_back(Text("file_find_next", {}));
  EXPECT_EQ(found, (std::vector<std::string>{"b.sav", "c.sav", "", ""}));
  Call("file_find_close", {});
  // Closing clears g_FileFind.active, after which file_find_next answers empty.
  EXPECT_FALSE(g_FileFind.active);
  EXPECT_EQ(Text("file_find_next", {}), "");
  // A pattern with no match leaves the search inactive from the start.
  EXPECT_EQ(Text("file_find_first", {S("*.none"), R(0)}), "");
  EXPECT_FALSE(g_FileFind.active);
  EXPECT_EQ(Text("file_find_first", {S("*.TXT"), R(0)}), "");  // the save area keeps its case
}

// Mixed-separator rows show a backslash taking precedence over a later slash: "a\\b/c" splits
// after the backslash, both for the name and for the path.
TEST_F(FileSystem, FileNamesTakenApart) {
  struct Case {
    const char* call;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"filename_name", "a/b\\c.txt", "c.txt"},     {"filename_name", "plain", "plain"},
      {"filename_name", "a\\b/c", "b/c"},           {"filename_path", "a/b/c.txt", "a/b"},
      {"filename_path", "/c.txt", ""},              {"filename_path", "c.txt", ""},
      {"filename_path", "a\\b/c", "a"},             {"filename_dir", "a//b", "a"},
      {"filename_dir", "a/b/c.txt", "a/b"},         {"filename_drive", "x/y.z", "x/y.z"},
      {"filename_ext", "a.b/c", ".b/c"},            {"filename_ext", "noext", ""},
      {"filename_ext", "x.tar.gz", ".gz"},
  };
  // The streamed name and path identify which row failed.
  for (const Case& c : cases) EXPECT_EQ(Text(c.call, {S(c.path)}), c.expected) << c.call << " " << c.path;
  // The same Case shape, read here as name, new extension, expected result.
  const Case changes[] = {
      {"a.txt", ".dat", "a.dat"}, {"x.tar.gz", ".zip", "x.tar.zip"}, {"a", ".dat", "a..dat"}, {"a.b", "", "a"}};
  for (const Case& c : changes)
    EXPECT_EQ(Text("filename_change_ext", {S(c.call), S(c.path)}), c.expected) << c.call;
  // A non-string argument answers the empty text instead of being converted.
  EXPECT_EQ(Text("filename_change_ext", {R(1), S(".x")}), "");
  for (const char* call : {"filename_name", "filename_path", "filename_dir", "filename_drive", "filename_ext"})
    EXPECT_EQ(Text(call, {R(4)}), "") << call;
}

TEST_F(FileSystem, EnvironmentAndCommandLineAndPrograms) {
  // The third argument 1 overwrites any existing value; the '=' inside the value must come back
  // unsplit.
  setenv("BRICKLOOM_TEST_VALUE", "v=1", 1);
  EXPECT_EQ(Text("environment_get_variable", {S("BRICKLOOM_TEST_VALUE")}), "v=1");
  unsetenv("BRICKLOOM_TEST_VALUE");
  EXPECT_EQ(Text("environment_get_variable", {S("BRICKLOOM_TEST_VALUE")}), "");
  EXPECT_EQ(Text("environment_get_variable", {R(1)}), "");
  // The tests start the program with no parameters, so the count is 0 and parameter 0 answers
  // empty.
  EXPECT_EQ(Real("parameter_count", {}), 0);
  EXPECT_EQ(Text("parameter_string", {R(0)}), "");
  // Neither call starts anything: each answers -1 and prints "Cannot execute" with its first
  // argument, checked in order below.
  EXPECT_EQ(Real("execute_shell", {S("ls"), S("-l")}), -1);
  EXPECT_EQ(Real("execute_program", {S("game2"), S(""), R(1)}), -1);
  EXPECT_EQ(NewConsole(), "Cannot execute ls\nCannot execute game2\n");
}

}  // namespace
