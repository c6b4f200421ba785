// Extension packages: the EXTN chunk, lookups, preparation, calls, and the
// initialisation and finalisation functions.
#include <algorithm>
#include <climits>
#include <cstring>

#include "ExtensionFixture.h"
#include "Object/Object_Instance.h"

namespace {

// Builds a function spec with the given name and id; its argument kinds come from the kinds given.
FunctionSpec Fn(const char* name, int32_t id, std::vector<int32_t> kinds = {}) {
  FunctionSpec f;
  f.name = name;
  f.id = id;
  f.kinds = std::move(kinds);
  return f;
}

// Library kind unless another kind is given.
FileSpec File(std::vector<FunctionSpec> functions, int32_t kind = EXTENSION_FILE_LIBRARY) {
  FileSpec f;
  f.kind = kind;
  f.functions = std::move(functions);
  return f;
}

// The folder defaults to the package's own name.
PackageSpec Package(const char* name, std::vector<FileSpec> files, const char* folder = nullptr) {
  PackageSpec p;
  p.name = name;
  p.folder = folder != nullptr ? folder : name;
  p.files = std::move(files);
  return p;
}

// A package spec marked not present, whose slot the chunk keeps empty.
PackageSpec Absent() {
  PackageSpec p;
  p.present = false;
  return p;
}

// --- The EXTN chunk ------------------------------------------------------------------

TEST_F(ExtensionTest, ChunkRecordsBecomePackagesWithAbsentEntriesKept) {
  // Three kinds give ext_a an argument count of 3; ext_b has none.
  FileSpec lib = File({Fn("ext_a", 0, {1, 2, 1}), Fn("ext_b", 1)});
  lib.file = "libtool.so";
  lib.init = "tool_init";
  lib.final = "tool_final";
  lib.functions[0].kind = 11;
  lib.functions[0].result = EXTENSION_KIND_STRING;
  lib.functions[0].external = "a_symbol";
  FileSpec absent;
  absent.present = false;
  // A package with no files, an absent package, and a tool package whose second file is absent.
  Load({Package("ext_empty", {}), Absent(), Package("ext_tool", {lib, absent}, "toolfolder")});

  // The absent package still takes its slot, so indices follow the chunk's list.
  ASSERT_EQ(g_ExtensionPackages.size(), 3u);
  EXPECT_EQ(Loaded(1), nullptr);
  EXPECT_EQ(Loaded(0)->name, "ext_empty");
  EXPECT_EQ(Loaded(0)->GetFileCount(), 0);
  CExtensionPackage* tool = Loaded(2);
  EXPECT_EQ(tool->folder, "toolfolder");
  ASSERT_EQ(tool->GetFileCount(), 2);
  // A file record of offset 0 leaves the file at its defaults.
  EXPECT_EQ(tool->GetFile(1)->kind, 0);
  EXPECT_EQ(tool->GetFile(1)->GetFunctionCount(), 0);
  // An index past the file count answers null.
  EXPECT_EQ(tool->GetFile(2), nullptr);
  const CExtensionFile& file = *tool->GetFile(0);
  EXPECT_EQ(file.fileName, "libtool.so");
  EXPECT_EQ(file.initFunction, "tool_init");
  EXPECT_EQ(file.finalFunction, "tool_final");
  EXPECT_EQ(file.kind, EXTENSION_FILE_LIBRARY);
  ASSERT_EQ(file.GetFunctionCount(), 2);
  const CExtensionFunction& a = file.functions[0];
  EXPECT_EQ(a.externalName, "a_symbol");
  EXPECT_EQ(a.kind, 11);
  EXPECT_EQ(a.resultKind, EXTENSION_KIND_STRING);
  // The argument count is the number of kinds stored.
  EXPECT_EQ(a.argCount, 3);
  EXPECT_EQ(a.GetArgKind(0), EXTENSION_KIND_STRING);
  EXPECT_EQ(a.GetArgKind(1), EXTENSION_KIND_REAL);
  EXPECT_EQ(a.GetArgKind(2), EXTENSION_KIND_STRING);
  EXPECT_EQ(file.functions[1].argCount, 0);
}

TEST_F(ExtensionTest, ArgumentKindsBeyondTheSixteenthAreReadAndNotKept) {
  std::vector<int32_t> kinds(20, EXTENSION_KIND_STRING);
  kinds[15] = 7;  // kinds are not checked
  Load({Package("ext_wide", {File({Fn("ext_wide", 0, kinds)})})});
  const CExtensionFunction& f = Loaded(0)->files[0].functions[0];
  // The count stays 20 although only 16 kinds are kept.
  EXPECT_EQ(f.argCount, 20);
  EXPECT_EQ(f.GetArgKind(0), EXTENSION_KIND_STRING);
  EXPECT_EQ(f.GetArgKind(15), 7);
  // Indices past the sixteenth slot, a negative index and INT32_MAX all answer the default kind,
  // real.
  for (int32_t i : {16, 19, -1, INT32_MAX}) EXPECT_EQ(f.GetArgKind(i), EXTENSION_KIND_REAL) << i;
}

TEST_F(ExtensionTest, MalformedRecordsFailTheLoadWithALine) {
  struct Case {
    const char* what;
    void (*patch)(std::vector<uint8_t>& bytes, const ExtensionMarks& m);
  };
  // Writes value as a little-endian 32-bit word at byte offset at.
  auto put = [](std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) bytes[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  // The table's lambdas capture nothing, so they can be stored as plain function pointers; a
  // static local is something they may still name.
  static decltype(put) Put = put;
  const Case cases[] = {
      {"package record at the very end",
       [](std::vector<uint8_t>& b, const ExtensionMarks& m) { Put(b, m.packageList, static_cast<uint32_t>(b.size() - 4)); }},
      {"file list past the end", [](std::vector<uint8_t>& b, const ExtensionMarks& m) { Put(b, m.fileCount, 0x0FFFFFFF); }},
      {"file record at the end",
       [](std::vector<uint8_t>& b, const ExtensionMarks& m) { Put(b, m.firstFile, static_cast<uint32_t>(b.size() - 12)); }},
      {"function offset 0", [](std::vector<uint8_t>& b, const ExtensionMarks& m) { Put(b, m.functionList, 0); }},
      {"function offset outside",
       [](std::vector<uint8_t>& b, const ExtensionMarks& m) { Put(b, m.functionList, 0xFFFFFFF0u); }},
      {"function record past the end",
       [](std::vector<uint8_t>& b, const ExtensionMarks& m) { Put(b, m.functionList, static_cast<uint32_t>(b.size() - 8)); }},
      {"argument kinds past the end", [](std::vector<uint8_t>& b, const ExtensionMarks& m) { Put(b, m.argCount, 0x7FFFFFFF); }},
      {"name offset outside", [](std::vector<uint8_t>& b, const ExtensionMarks& m) { Put(b, m.packageName, 0xFFFFFF00u); }},
      // The last text of the file is the function's name: without its end
      // it runs to the end of the file.
      {"unterminated name",
       [](std::vector<uint8_t>& b, const ExtensionMarks&) {
         // This name is the last text in the game data, so filling from its start to the end
         // leaves it with no terminator.
         const std::string name = "zz_last_text_of_the_file";
         auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
         std::fill(at, b.end(), 'x');
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from a reset loader and an empty capture, so only its own line is checked.
    Loader_Reset();
    capture.Clear();
    ExtensionMarks marks;
    // Two kinds make the argument count at the argCount mark 2 before patching.
    FunctionSpec f = Fn("zz_last_text_of_the_file", 0, {2, 2});
    std::vector<uint8_t> bytes = ExtensionGame({Package("ext_bad", {File({f})})}, {}, &marks);
    c.patch(bytes, marks);
    EXPECT_FALSE(BothPasses(bytes)) << c.what;
    // Every patched field fails package 0 with the same line.
    EXPECT_TRUE(Logged("Bad game data: extension package 0 is malformed\n")) << c.what << "\n" << capture.Text();
  }
  // A package offset outside the file fails the chunk's list.
  Loader_Reset();
  capture.Clear();
  ExtensionMarks marks;
  std::vector<uint8_t> bytes = ExtensionGame({Package("ext_bad", {})}, {}, &marks);
  // An offset equal to the file's size points just past its end.
  Put(bytes, marks.packageList, static_cast<uint32_t>(bytes.size()));
  EXPECT_FALSE(BothPasses(bytes));
  // Unlike the cases above, this one fails the chunk's own offset list instead of the package.
  EXPECT_TRUE(Logged("Bad game data: the offset list of chunk EXTN is malformed\n")) << capture.Text();
}

TEST_F(ExtensionTest, NegativeCountsReadAsNoneAndNegativeArgumentCountsStay) {
  ExtensionMarks marks;
  std::vector<uint8_t> bytes = ExtensionGame({Package("ext_neg", {File({Fn("ext_any", 0, {2})})})}, {}, &marks);
  // Four 0xFF bytes are the little-endian word -1, which is kept as the argument count.
  bytes[marks.argCount] = 0xFF;
  bytes[marks.argCount + 1] = 0xFF;
  bytes[marks.argCount + 2] = 0xFF;
  bytes[marks.argCount + 3] = 0xFF;  // -1: any number
  ASSERT_TRUE(BothPasses(bytes)) << capture.Text();
  EXPECT_EQ(Loaded(0)->files[0].functions[0].argCount, -1);
  // Extension_GetArgCount reports the stored -1 for id 0.
  EXPECT_EQ(Extension_GetArgCount(0), -1);

  Loader_Reset();
  bytes = ExtensionGame({Package("ext_neg", {File({Fn("ext_any", 0)})})}, {}, &marks);
  // Setting the top bit of the little-endian count's high byte makes the count negative.
  bytes[marks.fileCount + 3] = 0x80;  // a negative file count
  ASSERT_TRUE(BothPasses(bytes)) << capture.Text();
  // A negative file count loads as no files, and the load still succeeds.
  EXPECT_EQ(Loaded(0)->GetFileCount(), 0);
}

// --- Lookups ---------------------------------------------------------------------------

TEST_F(ExtensionTest, LookupsFollowPackageOrder) {
  FunctionSpec anyCount = Fn("ext_count", 4);
  // ext_one holds ext_shared with id 3, ext_skipped with id -5 and an unnamed function with id 7;
  // after an absent slot, ext_two holds the same names with ids 9 and 6, and ext_named with id 7.
  Load({Package("ext_one", {File({Fn("ext_shared", 3, {2}), Fn("ext_skipped", -5), Fn("", 7, {2})})}),
        Absent(),
        Package("ext_two", {File({Fn("ext_shared", 9, {2, 2}), Fn("ext_skipped", 6, {2, 2, 2}), Fn("ext_named", 7)})})});
  // The first package that has the name wins; a negative id there lets the
  // search go on.
  EXPECT_EQ(Extension_FindFunction("ext_shared"), 3);
  // The negative id in ext_one lets the search go on to ext_two's id 6.
  EXPECT_EQ(Extension_FindFunction("ext_skipped"), 6);
  // Names are matched case for case.
  EXPECT_EQ(Extension_FindFunction("EXT_SHARED"), -1);
  EXPECT_EQ(Extension_FindFunction("nothing"), -1);
  // The compiler finds them at 500000 + id, after scripts.
  int32_t id = -1;
  ASSERT_TRUE(Code_Function_Find("ext_skipped", &id));
  // EXTENSION_ID_BASE + 6, that is 500006.
  EXPECT_EQ(id, EXTENSION_ID_BASE + 6);
  // The compiler's count comes from the three kinds of ext_two's ext_skipped.
  EXPECT_EQ(Code_Function_GetArgCount(id), 3);
  EXPECT_EQ(Extension_GetArgCount(3), 1);
  // Id -5 belongs to ext_one's ext_skipped, which has no kinds, so its count is 0.
  EXPECT_EQ(Extension_GetArgCount(-5), 0);
  // -100 is the answer for an id that no function has.
  EXPECT_EQ(Extension_GetArgCount(100), -100);
  // The first function of that id with a name gives the name.
  EXPECT_STREQ(Extension_GetFunctionName(7), "ext_named");
  EXPECT_EQ(Extension_GetFunctionName(100), nullptr);
}

TEST_F(ExtensionTest, NoPackagesAnswerNothing) {
  Load({});
  ASSERT_TRUE(Extension_Prepare());
  EXPECT_EQ(Extension_FindFunction("x"), -1);
  EXPECT_EQ(Extension_GetArgCount(0), -100);
  EXPECT_EQ(Extension_GetFunctionName(0), nullptr);
  // The highest id is 0 when nothing is loaded.
  EXPECT_EQ(g_ExtensionMaxId, 0);
  EXPECT_TRUE(Extension_RunInitFunctions());
  EXPECT_TRUE(Extension_RunFinalFunctions());
  CValue result(5.0);
  // Id 0 is inside the table and has no function: a call of nothing.
  EXPECT_TRUE(Extension_CallExternal(0, 0, nullptr, &result));
  EXPECT_EQ(result.val, 0.0);
  result.SetReal(5.0);
  // Id 1 is past the table, and so is -1: both calls answer false and leave the result as it was.
  EXPECT_FALSE(Extension_CallExternal(1, 0, nullptr, &result));
  EXPECT_FALSE(Extension_CallExternal(-1, 0, nullptr, &result));
  EXPECT_EQ(result.val, 5.0);
}

// --- Preparation and calls -------------------------------------------------------------

TEST_F(ExtensionTest, TheMakersOwnPackagesAreDroppedAndIdsAreKeptSparsely) {
  // Ids 0 to 18, then 100000, then -1, one past kExtensionMaxId, and kExtensionMaxId itself.
  std::vector<FunctionSpec> many;
  for (int32_t i = 0; i < 19; i++) many.push_back(Fn(("ext_f" + std::to_string(i)).c_str(), i));
  many.push_back(Fn("ext_far", 100000, {2}));
  many.push_back(Fn("ext_negative", -1));
  many.push_back(Fn("ext_overflow", kExtensionMaxId + 1));
  many.push_back(Fn("ext_last", kExtensionMaxId));
  // The maker's package in kExtensionMakerFolder comes first and holds both an id of 999999 and
  // its own ext_far with id 3.
  Load({Package("maker", {File({Fn("ext_hidden", 999999), Fn("ext_far", 3)})}, kExtensionMakerFolder),
        Package("ext_many", {File(many)})});
  // Even before preparation drops it, the binding of compiled code finds
  // nothing in the maker's package.
  EXPECT_EQ(Extension_FindFunction("ext_far"), 100000);
  // The maker's id 999999 already gives -100, the answer for no function.
  EXPECT_EQ(Extension_GetArgCount(999999), -100);
  ASSERT_TRUE(Extension_Prepare()) << capture.Text();
  // Preparation leaves the maker's slot empty.
  EXPECT_EQ(Loaded(0), nullptr);
  EXPECT_EQ(Extension_FindFunction("ext_hidden"), -1);
  // The highest id kept is kExtensionMaxId; the negative id and the one past it are logged and
  // skipped.
  EXPECT_EQ(g_ExtensionMaxId, kExtensionMaxId);
  EXPECT_EQ(Extension_FindFunction("ext_far"), 100000);
  EXPECT_EQ(Extension_FindFunction("ext_last"), kExtensionMaxId);
  EXPECT_EQ(Extension_FindFunction("ext_negative"), -1);
  EXPECT_EQ(Extension_FindFunction("ext_overflow"), -1);
  EXPECT_TRUE(Logged("Extension function ext_negative of package ext_many has the id -1, which cannot be called: "
                     "skipped\n"))
      << capture.Text();
  // The logged id is kExtensionMaxId + 1, so this message ties kExtensionMaxId to 2146983647.
  EXPECT_TRUE(Logged("Extension function ext_overflow of package ext_many has the id 2146983648, which cannot be "
                     "called: skipped\n"));
  // Library functions are never defined on this platform: calls answer 0.
  for (int32_t id : {0, 18, 100000, kExtensionMaxId}) {
    CValue result(9.0);
    CValue arg(1.0);
    EXPECT_TRUE(Extension_CallExternal(id, 1, &arg, &result)) << id;
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 0.0);
    EXPECT_FALSE(Extension_IsScript(id));
    EXPECT_EQ(Extension_GetCode(id), nullptr);
  }
}

// A package of script-coded functions whose texts are set as a script file
// would give them, then prepared.
class ScriptedExtensionTest : public ExtensionTest {
 protected:
  // Each function gets its index as its id and takes any number of arguments, in a script-kind
  // file; the texts are set on the loaded functions directly, as a script file's block would set
  // them, and probe is registered with -1 arguments before both preparations.
  void Prepare(std::vector<std::pair<std::string, std::string>> functions,
               std::vector<std::pair<std::string, std::string>> scripts = {}) {
    std::vector<FunctionSpec> specs;
    for (size_t i = 0; i < functions.size(); i++) {
      specs.push_back(Fn(functions[i].first.c_str(), static_cast<int32_t>(i)));
      specs.back().anyCount = true;
    }
    Load({Package("ext_code", {File(specs, EXTENSION_FILE_SCRIPT)})}, scripts);
    for (size_t i = 0; i < functions.size(); i++) Loaded(0)->files[0].functions[i].scriptText = functions[i].second;
    Code_Function_Add("probe", Probe, -1);
    ASSERT_TRUE(Extension_Prepare()) << capture.Text();
    ASSERT_TRUE(Script_Prepare()) << capture.Text();
  }
  // The built-in "probe" records the argument slots (kind and real, a
  // string as its length plus 1000) and argument_count.
  static void Probe(CValue& result, CInstance*, CInstance*, int, CValue*) {
    // One entry per argument slot, then argument_count at index kArgumentSlots.
    std::vector<double> seen;
    for (const CValue& slot : g_Arguments)
      seen.push_back(slot.kind == VALUE_STRING ? 1000.0 + static_cast<double>(std::strlen(slot.Text())) : slot.val);
    seen.push_back(g_VMArgCount);
    probes.push_back(seen);
    result.SetReal(0);
  }
  void TearDown() override {
    probes.clear();
    ExtensionTest::TearDown();
  }
  // Static, because Probe is a plain function with no fixture; TearDown clears it so tests do not
  // see each other's records.
  static std::vector<std::vector<double>> probes;
};
std::vector<std::vector<double>> ScriptedExtensionTest::probes;

TEST_F(ScriptedExtensionTest, ACallSeesItsArgumentsAndTheSlotsComeBack) {
  // With the arguments given below, ext_sum returns 1 + 3 = 4.
  Prepare({{"ext_sum", "probe(); return argument0 + argument2;"}});
  ASSERT_TRUE(Extension_IsScript(0));
  ASSERT_NE(Extension_GetCode(0), nullptr);
  // The code's name joins "Extension", the package name and the function name with dots.
  EXPECT_STREQ(Extension_GetCode(0)->name, "Extension.ext_code.ext_sum");
  // The VM does not run it through the external call.
  CValue result(4.0);
  EXPECT_FALSE(Extension_CallExternal(0, 0, nullptr, &result));
  EXPECT_EQ(result.val, 4.0);

  // The caller's slots get a string in slot 0, 101 and up in the others, and a count of 16, so
  // that their return after each call can be checked.
  g_Arguments[0].SetString("caller's");
  g_Arguments[0].kind = VALUE_STRING;
  for (int i = 1; i < kArgumentSlots; i++) g_Arguments[i].SetReal(100 + i);
  g_VMArgCount = 16;
  CInstance* self = new CInstance(0, 0, 0, 0, false);
  // The call runs under the VM (1) and then under the tree interpreter (0), with g_UseVM put back
  // after each run.
  for (uint8_t vm : {1, 0}) {
    probes.clear();
    const uint8_t saved = g_UseVM;
    g_UseVM = vm;
    CValue args[3] = {CValue(1.0), CValue("text"), CValue(3.0)};
    EXPECT_TRUE(Extension_CallScript(0, self, self, 3, args, &result)) << capture.Text();
    g_UseVM = saved;
    EXPECT_EQ(result.val, 4.0);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0][0], 1.0);
    // "text" has 4 characters, so the probe records 1004.
    EXPECT_EQ(probes[0][1], 1004.0);
    EXPECT_EQ(probes[0][2], 3.0);
    // Slots past the three arguments read 0 inside the call, not the caller's values.
    for (int i = 3; i < kArgumentSlots; i++) EXPECT_EQ(probes[0][static_cast<size_t>(i)], 0.0) << i;
    // argument_count inside the call is 3.
    EXPECT_EQ(probes[0][kArgumentSlots], 3.0);
    // Every slot is back, strings included, and the count.
    EXPECT_EQ(g_Arguments[0].kind, VALUE_STRING);
    EXPECT_STREQ(g_Arguments[0].Text(), "caller's");
    for (int i = 1; i < kArgumentSlots; i++) EXPECT_EQ(g_Arguments[i].val, 100 + i);
    EXPECT_EQ(g_VMArgCount, 16);
  }
  delete self;
}

TEST_F(ScriptedExtensionTest, MoreThanSixteenArgumentsKeepTheFirstSixteen) {
  Prepare({{"ext_wide", "probe();"}});
  std::vector<CValue> args;
  for (int i = 0; i < 20; i++) args.emplace_back(static_cast<double>(i + 1));
  CValue result;
  CInstance* self = new CInstance(0, 0, 0, 0, false);
  // Twenty arguments keep the first sixteen; a count of -3 passes none at all.
  ASSERT_TRUE(Extension_CallScript(0, self, self, 20, args.data(), &result));
  ASSERT_TRUE(Extension_CallScript(0, self, self, -3, args.data(), &result));
  delete self;
  ASSERT_EQ(probes.size(), 2u);
  for (int i = 0; i < kArgumentSlots; i++) EXPECT_EQ(probes[0][static_cast<size_t>(i)], i + 1.0);
  // The count is capped at 16 as well.
  EXPECT_EQ(probes[0][kArgumentSlots], 16.0);
  for (int i = 0; i < kArgumentSlots; i++) EXPECT_EQ(probes[1][static_cast<size_t>(i)], 0.0);
  EXPECT_EQ(probes[1][kArgumentSlots], 0.0);
}

TEST_F(ScriptedExtensionTest, TheVirtualMachineEntersTheFunctionLikeAScript) {
  // scr_caller probes, calls ext_twice(21, "x"), probes again, and adds ext_empty()'s result.
  Prepare({{"ext_twice", "probe(); return argument0 * 2;"}, {"ext_empty", ""}},
          {{"scr_caller", "probe(); var r; r = ext_twice(21, \"x\"); probe(); return r + ext_empty();"}});
  // Empty text keeps the function a library one: a call of nothing.
  EXPECT_FALSE(Extension_IsScript(1));
  // Slot 0 is set to -8 beforehand, so its return after Script_Perform can be checked.
  g_Arguments[0].SetReal(-8);
  CValue args[1] = {CValue(5.0)};
  CValue result;
  ASSERT_TRUE(Script_Perform(0, nullptr, nullptr, 1, &result, args)) << capture.Text();
  // 21 * 2 + 0 = 42, with ext_empty answering 0.
  EXPECT_EQ(result.val, 42.0);
  ASSERT_EQ(probes.size(), 3u);
  EXPECT_EQ(probes[0][0], 5.0);
  EXPECT_EQ(probes[1][0], 21.0);
  // "x" is one character, so the probe records 1001; the count is 2.
  EXPECT_EQ(probes[1][1], 1001.0);
  EXPECT_EQ(probes[1][kArgumentSlots], 2.0);
  // The caller's slot and count after the call.
  EXPECT_EQ(probes[2][0], 5.0);
  // Back in the caller, slot 1 is 0 because the script got one argument, and the count is 1.
  EXPECT_EQ(probes[2][1], 0.0);
  EXPECT_EQ(probes[2][kArgumentSlots], 1.0);
  // The slot set before Script_Perform is back as well.
  EXPECT_EQ(g_Arguments[0].val, -8.0);
}

TEST_F(ScriptedExtensionTest, AFailingFunctionNamesItselfAndACompileErrorStopsPreparation) {
  // Assigning to x needs an instance.
  Prepare({{"ext_fails", "x = 1;"}});
  CValue result;
  const uint8_t saved = g_UseVM;
  g_UseVM = 0;
  // The tree interpreter refuses code without an instance.
  EXPECT_FALSE(Extension_CallScript(0, nullptr, nullptr, 0, nullptr, &result));
  g_UseVM = saved;
  ASSERT_NE(g_LastError, nullptr);
  // The error text starts with a line that names the function.
  EXPECT_EQ(std::string(g_LastError).rfind("In extension function ext_fails: \n", 0), 0u) << g_LastError;

  Loader_Reset();
  // The package name with a space appears as it is in the log line below.
  Load({Package("ext broken", {File({Fn("ext_bad", 0)}, EXTENSION_FILE_SCRIPT)})});
  // "if (" cannot compile, so preparation stops.
  Loaded(0)->files[0].functions[0].scriptText = "if (";
  capture.Clear();
  EXPECT_FALSE(Extension_Prepare());
  EXPECT_TRUE(Logged("ERROR!!! :: COMPILATION ERROR in extension package ext broken\n")) << capture.Text();
}

// --- Initialisation and finalisation ---------------------------------------------------

TEST_F(ExtensionTest, InitAndFinalFunctionsRunInPackageAndFileOrder) {
  // ext_a's first file has an init and a final script, its second only an init script; ext_b's
  // single library file follows an absent slot.
  FileSpec first = File({Fn("ext_lib_init", 0)});
  first.init = "scr_init_a";
  first.final = "scr_final";
  FileSpec second = File({});
  second.init = "scr_init_b";
  FileSpec library = File({Fn("ext_lib_init", 1), Fn("scr_both", 2)});
  library.init = "ext_lib_init";  // a library function of the package: called, does nothing
  library.final = "scr_both";     // a script and a function of the package: the script
  LoadAndPrepare({Package("ext_a", {first, second}), Absent(), Package("ext_b", {library})},
                 {{"scr_init_a", "show_debug_message(\"init a \" + string(id) + \" \" + string(argument_count));"},
                  {"scr_init_b", "show_debug_message(\"init b\");"},
                  {"scr_final", "show_debug_message(\"final a\");"},
                  {"scr_both", "show_debug_message(\"final b\");"}});
  capture.Clear();
  EXPECT_TRUE(Extension_RunInitFunctions());
  EXPECT_TRUE(Extension_RunFinalFunctions());
  // Inits run first in package and file order, then the finals; the absent slot and the library
  // init print nothing, and scr_init_a sees id 0 and an argument count of 0.
  EXPECT_EQ(capture.Text(), "init a 0 0\ninit b\nfinal a\nfinal b\n");
}

TEST_F(ExtensionTest, AMissingFunctionIsFatalAndStopsThePass) {
  // Neither "nowhere" nor "gone" names a script or a function of the package.
  FileSpec missing = File({});
  missing.init = "nowhere";
  missing.final = "gone";
  FileSpec after = File({});
  after.init = "scr_after";
  LoadAndPrepare({Package("ext_a", {missing, after})}, {{"scr_after", "show_debug_message(\"after\");"}});
  capture.Clear();
  EXPECT_FALSE(Extension_RunInitFunctions());
  // Only the first error is printed: scr_after never runs after it.
  EXPECT_EQ(capture.Text(), "ERROR!!! :: Could not locate initialization function nowhere\n");
  // The error is cleared so the finalisation pass starts fresh.
  Error_Reset();
  capture.Clear();
  EXPECT_FALSE(Extension_RunFinalFunctions());
  EXPECT_EQ(capture.Text(), "ERROR!!! :: Could not locate finalization function gone\n");
}

// --- The script splitter ------------------------------------------------------------------

TEST(ExtensionScriptText, DefinitionsSplitAtCarriageReturnLines) {
  // Each case's text is split among functions named a, b and a again.
  struct Case {
    const char* text;
    const char* a;
    const char* b;
  };
  // The text before the first definition is ignored, a blank line inside a section is kept, a name
  // padded with spaces matches, and "#definea" matches a with no space.
  const Case cases[] = {
      {"ignored\r#define a\rone\r\rtwo\r#define  b \rthree\r", "one\n\ntwo", "three"},
      {"#define a\r\r\rone\r#define b\rthree", "one", ""},      // no final CR: the last line is lost
      {"#define a\n one\n#define b\n", "", ""},                 // no CR: no lines at all
      {"#define a\r\n one\r\n#define b\r\nx\r\n", " one", "x"},  // CR LF line ends
      {"#define a\rfirst\r#define a\rsecond\r", "second", ""},   // a later definition replaces
      {"#definea\rglued\r", "glued", ""},
  };
  for (const Case& c : cases) {
    CExtensionFile file;
    file.kind = EXTENSION_FILE_SCRIPT;
    // The third function shares the name a and must receive the same text as the first.
    file.SetFunctionCount(3);
    file.functions[0].externalName = "a";
    file.functions[1].externalName = "b";
    file.functions[2].externalName = "a";  // two functions share a definition
    // The stale text for b must be replaced, with "" when b has no definition.
    file.functions[1].scriptText = "stale";
    file.ApplyScriptText(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text));
    EXPECT_EQ(file.functions[0].scriptText, c.a) << c.text;
    EXPECT_EQ(file.functions[1].scriptText, c.b) << c.text;
    EXPECT_EQ(file.functions[2].scriptText, c.a) << c.text;
  }
  // A library file only loses its texts.
  CExtensionFile library;
  library.kind = EXTENSION_FILE_LIBRARY;
  library.SetFunctionCount(1);
  library.functions[0].externalName = "a";
  library.functions[0].scriptText = "old";
  // 12 is the length of "#define a\rx\r": 9 + 1 + 1 + 1.
  library.ApplyScriptText(reinterpret_cast<const uint8_t*>("#define a\rx\r"), 12);
  EXPECT_EQ(library.functions[0].scriptText, "");
}

TEST(ExtensionClasses, ListsResizeAndLookupsAnswerTheFirstMatch) {
  CExtensionPackage package;
  // A fresh package's folder starts with "temp".
  EXPECT_EQ(package.folder.rfind("temp", 0), 0u);
  package.SetFileCount(2);
  package.files[1].SetFunctionCount(2);
  package.files[1].functions[0].name = "f";
  package.files[1].functions[0].id = 4;
  package.files[1].functions[1].name = "f";
  package.files[1].functions[1].id = 5;
  package.files[1].SetConstantCount(1);
  package.files[1].constants[0].name = "C";
  // Two functions are named f; the first, with id 4, wins.
  EXPECT_EQ(package.FindFunction("f")->id, 4);
  EXPECT_EQ(package.FindFunctionById(5), &package.files[1].functions[1]);
  EXPECT_EQ(package.FindConstant("C"), &package.files[1].constants[0]);
  // A null name finds nothing.
  EXPECT_EQ(package.FindFunction(nullptr), nullptr);
  EXPECT_EQ(package.files[1].GetFunction(2), nullptr);
  EXPECT_EQ(package.files[1].GetFunction(-1), nullptr);
  package.files[1].SetFunctionCount(-4);
  // A negative count leaves an empty list.
  EXPECT_EQ(package.files[1].GetFunctionCount(), 0);
  CExtensionFunction f;
  // A fresh function's argument count is -1.
  EXPECT_EQ(f.argCount, -1);
  // Indices 16 and -1 lie outside the sixteen slots, so both sets are ignored and every slot stays
  // real.
  f.SetArgKind(16, 1);
  f.SetArgKind(-1, 1);
  for (int32_t i = 0; i < kExtensionArgKinds; i++) EXPECT_EQ(f.GetArgKind(i), EXTENSION_KIND_REAL);
}

}  // namespace
