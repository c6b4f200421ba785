// Games made by the game builder load through both passes: compiled code
// is bound (variables, calls, strings) and carries its debug source; text
// games keep their scripts' text.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "Code/Code_Code.h"
#include "Code/VMBuffer.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Main.h"
#include "LoaderFixture.h"
#include "Option/Option_Main.h"
#include "Steam/Steam_Services.h"
#include "Support/Linux/LoadSave.h"
#include "TestSupport.h"
#include "Variable/Code_Variable.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, because the
// stream reaches its end at once.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs the brickpack executable as a child process, then hands the bytes it wrote to the loader
// passes of the LoaderTest fixture.
class BrickpackTest : public LoaderTest {
 protected:
  // Builds a game (by default the small game beside these tests) and loads
  // its side file; the game file's bytes come back.
  std::vector<uint8_t> Build(bool text,
                             const std::string& description = BRICKLOOM_SOURCE_DIR "/tests/unit/Loader/games/game.json",
                             const std::string& name = "hello") {
    // Text builds get a "_text" suffix, so a compiled build and a text build of the same game go
    // to different files, e.g. "hello.unx" and "hello_text.unx".
    std::string out = TestTempDir() + name + (text ? "_text.unx" : ".unx");
    std::string command =
        std::string(BRICKLOOM_BINARY_DIR "/brickpack ") + (text ? "--text " : "") + description + " " + out;
    // std::system returns a wait status; WIFEXITED and WEXITSTATUS decode it, so a crash or a
    // nonzero exit fails the test. Because this is an EXPECT, the method still reads whatever
    // files exist.
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    // Drops the four-character ".unx" suffix, so ".../hello.unx" becomes ".../hello.tbdebug".
    std::string debug = out.substr(0, out.size() - 4) + ".tbdebug";
    // The debug image is installed and loaded here, before the caller runs the loader passes on
    // the returned bytes.
    g_DebugImage.Assign(ReadAll(debug));
    LoadDebugInfo(g_DebugImage);
    return ReadAll(out);
  }
};

TEST_F(BrickpackTest, CompiledGameBindsItsNamesAndCarriesItsSource) {
  ASSERT_TRUE(BothPasses(Build(false))) << capture.Text();
  EXPECT_TRUE(g_HasBytecode);
  EXPECT_STREQ(g_GameName, "hello");
  EXPECT_EQ(g_WindowWidth, 640);
  EXPECT_EQ(g_HeaderRoomOrder.size(), 1u);
  EXPECT_EQ(g_GameVersionMajor, 1);
  // ASSERT rather than EXPECT, because the Script_Get calls below index the first three scripts.
  ASSERT_EQ(g_ScriptCount, 3);
  EXPECT_EQ(Script_Find("scr_greeting"), 2);
  // Every script's code is read only after this preparation succeeds.
  ASSERT_TRUE(Script_Prepare());

  // scr_lives_left calls scr_add: the call operand is the script's id.
  CCode* lives = Script_Get(1)->GetCode();
  ASSERT_NE(lives, nullptr);
  ASSERT_NE(lives->code, nullptr);
  bool callsAdd = false;
  // code->size counts bytes and each instruction word is 4 bytes. Stopping at i + 1 keeps the
  // operand read inside the code: a size of 40 gives 10 words, so i goes up to 8.
  for (int32_t i = 0; i + 1 < lives->code->size / 4; i++) {
    // Script index 0 is scr_add (the text-game test finds it as "Script.scr_add"), so its call
    // operand is SCRIPT_ID_BASE + 0.
    if (VM_Opcode(lives->code->data[i]) == eOp_Call && lives->code->data[i + 1] == SCRIPT_ID_BASE + 0u) callsAdd = true;
  }
  EXPECT_TRUE(callsAdd);
  EXPECT_NE(std::string(lives->text).find("var left;"), std::string::npos);
  // Each statement has its debug line: the last instruction is the return
  // on the text's seventh line.
  ASSERT_NE(lives->debugInfo, nullptr);
  // Each debug entry takes 8 bytes (see the loop in the next test), so a size above 8 means more
  // than one entry.
  EXPECT_GT(lives->debugInfo->size, 8);
  // code->size - 4 is the byte offset of the last instruction word.
  const VMDebugInfo* last = VM_FindDebugInfo(lives->debugInfo, lives->code->size - 4);
  ASSERT_NE(last, nullptr);
  // Lines are counted from 0, so 6 is the seventh line of the text.
  EXPECT_EQ(VM_GetSourceLine(last, lives->sourceText), 6);
  EXPECT_STREQ(VM_GetSourceText(last, lives->sourceText), "return left;");
  // "var left;" makes no code: the code starts with the assignment below it.
  const VMDebugInfo* first = VM_FindDebugInfo(lives->debugInfo, 0);
  EXPECT_EQ(VM_GetSourceLine(first, lives->sourceText), 2);

  // scr_greeting reads global.greetings and pushes its greeting text.
  CCode* greeting = Script_Get(2)->GetCode();
  int32_t id = Code_Variable_Find("greetings");
  // The test requires the id to be at least 100000 before matching operands against it.
  ASSERT_GE(id, 100000);
  bool readsGreetings = false, pushesText = false;
  for (int32_t i = 0; i + 1 < greeting->code->size / 4; i++) {
    uint32_t word = greeting->code->data[i];
    // The operand word of a variable push holds more than the id, so it is masked with
    // kVarRefIdMask before the comparison.
    if (VM_Opcode(word) == eOp_Push && VM_Type1(word) == eVMT_Variable &&
        (greeting->code->data[i + 1] & kVarRefIdMask) == static_cast<uint32_t>(id))
      readsGreetings = true;
    if (VM_Opcode(word) == eOp_Push && VM_Type1(word) == eVMT_String) {
      bool valid = false;
      // A string push's operand is an index into the code's string table; Get reports through
      // valid whether that index resolves.
      const char* s = greeting->code->strings->Get(static_cast<int32_t>(greeting->code->data[i + 1]), &valid);
      if (valid && s != nullptr && std::string(s) == "Hello, ") pushesText = true;
    }
  }
  EXPECT_TRUE(readsGreetings);
  EXPECT_TRUE(pushesText);
}

// Builds a script that nests each kind of control statement, then checks that the debug table
// covers exactly the lines whose statements emit code.
TEST_F(BrickpackTest, EveryStatementThatMakesCodeHasADebugLineNestedOnesToo) {
  std::string dir = TestTempDir() + "brickpack_lines/";
  std::filesystem::create_directories(dir);
  // A minimal description: one room and one script read from all.txt in the same folder.
  std::ofstream(dir + "game.json") << "{\"name\": \"lines\", \"rooms\": [{\"name\": \"r\"}], "
                                      "\"scripts\": [{\"name\": \"scr_all\", \"file\": \"all.txt\"}]}";
  // One statement a line (lines counted from 0); the comment names the
  // lines whose statements make code.
  std::ofstream(dir + "all.txt") << "var a;\n"                          // 0
                                    "a = 0;\n"                          // 1
                                    "repeat (2) {\n"                    // 2
                                    "  a += 1;\n"                       // 3
                                    "}\n"                               // 4
                                    "do {\n"                            // 5
                                    "  a -= 1;\n"                       // 6
                                    "} until (a <= 0);\n"               // 7
                                    "while (a < 1)\n"                   // 8
                                    "  a += 1;\n"                       // 9
                                    "with (noone)\n"                    // 10
                                    "  a = 5;\n"                        // 11
                                    "switch (a) {\n"                    // 12
                                    "  case 1:\n"                       // 13
                                    "    a = 2;\n"                      // 14
                                    "    break;\n"                      // 15
                                    "  default:\n"                      // 16
                                    "    a = 3;\n"                      // 17
                                    "}\n"                               // 18
                                    "for (a = 0; a < 2; a += 1) {\n"    // 19
                                    "  if (a == 1) exit;\n"             // 20
                                    "}\n"                               // 21
                                    "return a;\n";                      // 22
  ASSERT_TRUE(BothPasses(Build(false, dir + "game.json", "lines"))) << capture.Text();
  ASSERT_TRUE(Script_Prepare());
  CCode* all = Script_Get(0)->GetCode();
  ASSERT_NE(all, nullptr);
  ASSERT_NE(all->code, nullptr);
  ASSERT_NE(all->debugInfo, nullptr);

  // The entries rise through the code, and the line of the code at each
  // entry is that entry's line.
  std::set<int32_t> lines;
  // The debug data is read as pairs of int32. The first of each pair is a byte offset into the
  // code, and count is size / 8.
  const auto* entries = reinterpret_cast<const int32_t*>(all->debugInfo->data);
  const int32_t count = all->debugInfo->size / 8;
  for (int32_t k = 0; k < count; k++) {
    const int32_t offset = entries[2 * k];
    // An entry must point inside the code bytes.
    EXPECT_LT(offset, all->code->size);
    if (k > 0) {
      // Offsets must rise strictly, e.g. 0, 12, 20; two entries at the same offset would fail
      // here.
      EXPECT_GT(offset, entries[2 * k - 2]);
    }
    // Looking an entry up by its own offset must find an entry whose source line is then
    // collected.
    const VMDebugInfo* entry = VM_FindDebugInfo(all->debugInfo, offset);
    ASSERT_NE(entry, nullptr);
    lines.insert(VM_GetSourceLine(entry, all->sourceText));
  }
  // A do-loop's code begins with its body's, so line 5 gives way to line 6.
  EXPECT_EQ(lines, (std::set<int32_t>{1, 2, 3, 6, 8, 9, 10, 11, 12, 14, 15, 17, 19, 20, 22}));
  // The last word of the code belongs to the final return statement.
  const VMDebugInfo* last = VM_FindDebugInfo(all->debugInfo, all->code->size - 4);
  EXPECT_STREQ(VM_GetSourceText(last, all->sourceText), "return a;");
}

TEST_F(BrickpackTest, DebugLinePositionsCountCharactersNotBytes) {
  std::string dir = TestTempDir() + "brickpack_utf8/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "game.json") << "{\"name\": \"utf8\", \"rooms\": [{\"name\": \"r\"}], "
                                      "\"scripts\": [{\"name\": \"scr_text\", \"file\": \"text.txt\"}]}";
  // "\xC3\xA9" is one character in two bytes, "\xE2\x82\xAC" one in three.
  const std::string first = "a = \"\xC3\xA9\xE2\x82\xAC\";\n";  // 10 characters, 13 bytes
  std::ofstream(dir + "text.txt") << first << "b = 2;\n";
  ASSERT_TRUE(BothPasses(Build(false, dir + "game.json", "utf8"))) << capture.Text();
  ASSERT_TRUE(Script_Prepare());
  CCode* code = Script_Get(0)->GetCode();
  ASSERT_NE(code, nullptr);
  ASSERT_NE(code->debugInfo, nullptr);
  const VMDebugInfo* last = VM_FindDebugInfo(code->debugInfo, code->code->size - 4);
  ASSERT_NE(last, nullptr);
  // The second line begins after 10 characters. Counting bytes would give 13, so 10 shows that
  // positions count characters.
  EXPECT_EQ(last->textPosition, 10);
  EXPECT_EQ(VM_GetSourceLine(last, code->sourceText), 1);
  EXPECT_STREQ(VM_GetSourceText(last, code->sourceText), "b = 2;");
}

// With --text the game carries script texts instead of bytecode, and Script_Prepare compiles them
// when the game loads.
TEST_F(BrickpackTest, TextGameKeepsTheScriptTextsAndCompilesThem) {
  ASSERT_TRUE(BothPasses(Build(true))) << capture.Text();
  EXPECT_FALSE(g_HasBytecode);
  ASSERT_EQ(g_ScriptCount, 3);
  EXPECT_NE(std::string(Script_Get(0)->GetText()).find("return argument0 + argument1;"), std::string::npos);
  EXPECT_TRUE(Script_Prepare()) << capture.Text();
  EXPECT_STREQ(Script_Get(0)->GetCode()->name, "Script.scr_add");
}

// The app id lies at byte 120 of a data version 13 header; the header pass
// hands it, with the Steam bit of the option flags, to the Steam start-up
// (which finds no library here).
TEST_F(BrickpackTest, TheSteamAppIdAndBitReachTheHeaderPass) {
  // Version 13 is required for steam_app_id; the bad-description test refuses the id without it.
  std::string dir = TestTempDir() + "brickpack_steam/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "game.json") << "{\"name\": \"g\", \"data_version\": 13, \"steam_app_id\": -480, "
                                      "\"options\": {\"flags\": 4096}, \"rooms\": [{\"name\": \"r\"}]}";
  // Cleared first, so that the check below proves the header pass set the flag.
  g_SteamEnabled = false;
  // Only the header pass runs; the Steam start-up happens there.
  ASSERT_TRUE(Header(Build(false, dir + "game.json", "steam"))) << capture.Text();
  EXPECT_EQ(g_SteamAppId, -480);
  EXPECT_TRUE(g_SteamEnabled);
  // With no Steam library present, start-up logs its failure, yet the flag stays set.
  EXPECT_TRUE(Logged("Networking..Steam_Init\nError: Failed to load libsteam_api.so: "));
  // The flag is cleared by hand. Loader_Reset is then expected to set the app id back to 0.
  g_SteamEnabled = false;
  Loader_Reset();
  EXPECT_EQ(g_SteamAppId, 0);
}

TEST_F(BrickpackTest, ExtensionPackagesReachTheRunnerAndTheirCallsAreBound) {
  std::string dir = TestTempDir() + "brickpack_ext/";
  std::filesystem::create_directories(dir);
  // Three packages with the middle one null; package "e" has a null first file. ext_b appears in
  // two packages, and ext_c gives no id or external name.
  std::ofstream(dir + "game.json") << R"({"name": "g", "rooms": [{"name": "r"}],
    "scripts": [{"name": "s", "file": "s.txt"}],
    "extensions": [
      {"name": "maker", "folder": "TobuGames", "files": [{"functions": [{"name": "ext_b", "args": []}]}]},
      null,
      {"name": "e", "folder": "ef", "files": [null, {"file": "lib.so", "kind": "script", "init": "i", "final": "f",
        "functions": [{"name": "ext_a", "external": "a_sym", "convention": "stdcall", "result": "string",
                       "args": ["string", "real", 7]},
                      {"name": "ext_b", "id": 100000, "args": [2]},
                      {"name": "ext_c"}]}]}]})";
  // The argument counts match the declarations: ext_a takes three and ext_b one.
  std::ofstream(dir + "s.txt") << "return ext_a(\"x\", 1, 2) + ext_b(3);";
  // The same description is checked as a compiled build and as a text build. Loader_Reset clears
  // the previous iteration's load.
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "compiled");
    Loader_Reset();
    ASSERT_TRUE(BothPasses(Build(text, dir + "game.json", "ext"))) << capture.Text();
    ASSERT_EQ(g_ExtensionPackages.size(), 3u);
    // A null package keeps its slot, so later packages keep their indices.
    EXPECT_EQ(g_ExtensionPackages[1], nullptr);
    const CExtensionPackage& e = *g_ExtensionPackages[2];
    EXPECT_EQ(e.folder, "ef");
    ASSERT_EQ(e.files.size(), 2u);
    // A null file still takes a slot, with kind 0.
    EXPECT_EQ(e.files[0].kind, 0);
    const CExtensionFile& file = e.files[1];
    EXPECT_EQ(file.kind, EXTENSION_FILE_SCRIPT);
    EXPECT_EQ(file.initFunction, "i");
    EXPECT_EQ(file.finalFunction, "f");
    ASSERT_EQ(file.functions.size(), 3u);
    // Ids run on from the largest before them; the maker's function took 0.
    EXPECT_EQ(file.functions[0].id, 1);
    EXPECT_EQ(file.functions[0].externalName, "a_sym");
    EXPECT_EQ(file.functions[0].kind, 11);
    EXPECT_EQ(file.functions[0].resultKind, EXTENSION_KIND_STRING);
    // An argument kind given as a number is kept as that number.
    EXPECT_EQ(file.functions[0].GetArgKind(2), 7);
    EXPECT_EQ(file.functions[1].id, 100000);
    // ext_c takes the next id after the largest before it: 100000 + 1.
    EXPECT_EQ(file.functions[2].id, 100001);
    EXPECT_EQ(file.functions[2].externalName, "ext_c");
    ASSERT_TRUE(Extension_Prepare());
    ASSERT_TRUE(Script_Prepare()) << capture.Text();
    if (!text) {
      // The script's calls are bound to the functions' ids.
      const CodeEntryInfo& code = g_CodeEntries[0];
      std::set<uint32_t> called;
      for (int32_t i = 0; i + 1 < code.size / 4; i++)
        if (VM_Opcode(code.words[i]) == eOp_Call) called.insert(code.words[i + 1]);
      // The call to ext_b binds to package "e"'s id 100000, not to the maker's id 0.
      EXPECT_EQ(called, (std::set<uint32_t>{EXTENSION_ID_BASE + 1, EXTENSION_ID_BASE + 100000}));
    }
  }
}

// Each description must make brickpack exit with status 1 and print a message containing the
// expected text to stderr.
TEST_F(BrickpackTest, BadDescriptionsAreRefusedWithAMessage) {
  std::string dir = TestTempDir() + "brickpack_bad/";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* json;
    const char* message;
  };
  // The compilation-error case uses s.txt, whose assignment has no value. The last case uses
  // e.txt, which calls ext_two with one argument though two are declared.
  const Case cases[] = {
      {"{", "is not valid JSON"},
      {"{\"name\": \"g\"}", "at least one room"},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"scripts\": [{\"name\": \"s\", \"file\": \"none.txt\"}]}",
       "cannot read"},
      {"{\"name\": 5, \"rooms\": [{\"name\": \"r\"}]}", "\"name\" must be a string"},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"scripts\": [{\"name\": \"s\", \"file\": \"s.txt\"}]}",
       "COMPILATION ERROR in Script.s"},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"paths\": [{\"name\": \"p\", \"precision\": 9}]}",
       "path p: \"precision\" must be 0 to 8"},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"paths\": [{\"name\": \"p\", \"points\": [[1, 2], [3]]}]}",
       "path p: point 1 must be [x, y] or [x, y, speed]"},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"paths\": [{\"name\": \"p\"}, {\"name\": \"p\"}]}",
       "two paths are named p"},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"steam_app_id\": 480}",
       "\"steam_app_id\" needs \"data_version\" 13"},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"extensions\": [{\"folder\": \"f\"}]}",
       "an extension package must be null or an object with a \"name\""},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"extensions\": [{\"name\": \"e\", \"files\": "
       "[{\"functions\": [{\"name\": \"f\", \"args\": [\"text\"]}]}]}]}",
       "extension \"e\": file \"\": function \"f\": each argument kind must be"},
      {"{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"scripts\": [{\"name\": \"s\", \"file\": \"e.txt\"}], "
       "\"extensions\": [{\"name\": \"e\", \"files\": [{\"functions\": [{\"name\": \"ext_two\", \"args\": [2, 2]}]}]}]}",
       "Wrong number of arguments to function or script."},
  };
  // Both script files are written once, before the loop, and are shared by the cases that name
  // them.
  std::ofstream(dir + "e.txt") << "ext_two(1);";
  std::ofstream(dir + "s.txt") << "x = ;";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The temporary stream truncates game.json, so no text is left from the previous case.
    std::ofstream(dir + "game.json") << c.json;
    // stderr is redirected to err.txt so the message can be searched after the run.
    std::string command = std::string(BRICKLOOM_BINARY_DIR "/brickpack ") + dir + "game.json " + dir + "out.unx 2>" +
                          dir + "err.txt";
    int status = std::system(command.c_str());
    // Exactly status 1: a crash or any other exit code fails the case.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    std::ifstream err(dir + "err.txt");
    std::string text((std::istreambuf_iterator<char>(err)), {});
    // The message only needs to appear somewhere in the output; the whole text is printed when it
    // does not.
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

}  // namespace
