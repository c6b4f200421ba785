// Extension packages read from their stream form: the records, the names
// the reader gives the functions, the data part with its files and scripts,
// and streams that are cut short, hostile or inflate too far.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Extension/Extension_Class.h"
#include "ExtensionStream.h"
#include "Support/Linux/Support_FileM.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

StreamFunction Fn(const char* name, int32_t argCount = 0, std::vector<int32_t> kinds = {}, int32_t result = 2) {
  StreamFunction f;
  f.name = name;
  f.external = "stored_external";
  f.argCount = argCount;
  for (size_t i = 0; i < kinds.size(); ++i) f.argKinds[i] = kinds[i];
  f.result = result;
  return f;
}

StreamFile LibraryFile(std::string name, std::string contents) {
  StreamFile f;
  f.name = std::move(name);
  f.kind = EXTENSION_FILE_LIBRARY;
  f.contents = std::move(contents);
  return f;
}

// A library with three functions and a constant, a script file split into
// two functions, a file without a block and a data file.
StreamPackage WholePackage() {
  StreamPackage p;
  p.name = "Tools";
  p.folder = "tools_pkg";
  // The explicit length of 17 keeps the embedded NUL byte; without it the std::string constructor
  // would stop at that byte and the file would be shorter.
  StreamFile lib = LibraryFile("libtools.so", std::string("\x7f" "ELF\0\r\n\x01\x02 library", 17));
  lib.init = "tools_init";
  lib.final = "tools_end";
  // The first name carries spaces, a tab and a CR around it so trimming can be checked; the second
  // declares five arguments, more than four, so the reals-only rule applies; the third is blank
  // once trimmed.
  lib.functions = {Fn(" \tpadded \r", 2, {1, 2}, 1), Fn("five", 5, {1, 1, 1, 1, 1}, 1), Fn("   ")};
  lib.functions[0].id = 3;
  lib.functions[0].kind = 7;
  lib.constants = {{700, "TOOLS_MAX", "10"}};
  StreamFile script;
  script.name = "tools.gml";
  script.kind = EXTENSION_FILE_SCRIPT;
  script.functions = {Fn("tools_a"), Fn("tools_b", 1, {1})};
  // Lines end in CR alone. The section named after the stored external name must match no
  // function, because the package reader makes the trimmed names the external names. The text
  // before the first definition belongs to no function.
  script.contents = "// header\r#define tools_a\rreturn 1;\r\r#define stored_external\rreturn 9;\r#define tools_b\rreturn argument0;\r";
  StreamFile readme;
  readme.name = "readme.txt";
  readme.kind = EXTENSION_FILE_EMPTY;
  StreamFile data;
  data.name = "data.bin";
  data.kind = EXTENSION_FILE_DATA;
  // The 600 values of i * 7 wrap modulo 256 when cast to char, so the data file holds every kind
  // of byte.
  for (int i = 0; i < 600; ++i) data.contents += static_cast<char>(i * 7);
  p.files = {lib, script, readme, data};
  return p;
}

// Each test gets a fresh folder under TestTempDir, with a tmp subfolder set as the temporary
// directory that package files are written into; TearDown clears that setting before it removes
// the tree.
class ExtensionStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = TestTempDir() + "extstream_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the folder it
    // created.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    temp = root + "/tmp";
    fs::create_directories(temp);
    SupportFile_SetTempDirectory(temp.c_str());
  }
  void TearDown() override {
    SupportFile_SetTempDirectory(nullptr);
    fs::remove_all(root);
  }

  // Loads the bytes through a fresh stream under the given inflation limit; when position is given
  // it receives where reading stopped, which lets a test check that the whole stream was consumed.
  bool Load(CExtensionPackage* package, const std::vector<uint8_t>& bytes, int64_t limit = kExtensionFileLimit,
            int32_t* position = nullptr) {
    std::unique_ptr<CStream> stream(StreamOf(bytes));
    const bool ok = package->LoadFromStream(stream.get(), limit);
    if (position != nullptr) *position = stream->GetPosition();
    return ok;
  }

  // Everything under the test's root, relative to it, sorted.
  std::vector<std::string> Tree() const {
    // The iterator yields folders as well as files, so every expected list names the folders too,
    // such as "tmp".
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      out.push_back(entry.path().lexically_relative(root).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root, temp;
  // Collects the console output, whose last character and line count some tests check.
  ConsoleCapture capture;
};

TEST_F(ExtensionStreamTest, AWholePackageGivesItsRecordsFilesAndScripts) {
  const StreamPackage spec = WholePackage();
  const std::vector<uint8_t> bytes = PackageBytes(spec);
  CExtensionPackage package;
  int32_t position = 0;
  ASSERT_TRUE(Load(&package, bytes, kExtensionFileLimit, &position));
  // A position equal to the byte count shows the reader went through the data part to its very
  // end.
  EXPECT_EQ(position, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(package.name, "Tools");
  EXPECT_EQ(package.folder, "tools_pkg");
  ASSERT_EQ(package.GetFileCount(), 4);

  const CExtensionFile& lib = package.files[0];
  EXPECT_EQ(lib.fileName, "libtools.so");
  EXPECT_EQ(lib.kind, EXTENSION_FILE_LIBRARY);
  EXPECT_EQ(lib.initFunction, "tools_init");
  EXPECT_EQ(lib.finalFunction, "tools_end");
  ASSERT_EQ(lib.GetFunctionCount(), 3);
  // Names are trimmed and stand as the external names; the stored ones go.
  const CExtensionFunction& padded = lib.functions[0];
  EXPECT_EQ(padded.name, "padded");
  EXPECT_EQ(padded.externalName, "padded");
  EXPECT_EQ(padded.id, 3);
  EXPECT_EQ(padded.kind, 7);
  EXPECT_EQ(padded.argCount, 2);
  // Stored kind 1 reads as EXTENSION_KIND_STRING and 2 as EXTENSION_KIND_REAL, the mapping the
  // other tests rely on too.
  EXPECT_EQ(padded.GetArgKind(0), EXTENSION_KIND_STRING);
  EXPECT_EQ(padded.GetArgKind(1), EXTENSION_KIND_REAL);
  EXPECT_EQ(padded.resultKind, EXTENSION_KIND_STRING);
  // More than four arguments: reals only.
  const CExtensionFunction& five = lib.functions[1];
  EXPECT_EQ(five.argCount, 5);
  // Every one of the kExtensionArgKinds slots reads as real, not only the five declared, and the
  // stored string result becomes real as well.
  for (int32_t i = 0; i < kExtensionArgKinds; ++i) EXPECT_EQ(five.GetArgKind(i), EXTENSION_KIND_REAL) << i;
  EXPECT_EQ(five.resultKind, EXTENSION_KIND_REAL);
  // A blank name leaves the package's name as the external name.
  EXPECT_EQ(lib.functions[2].name, "");
  EXPECT_EQ(lib.functions[2].externalName, "Tools");
  ASSERT_EQ(lib.GetConstantCount(), 1);
  EXPECT_EQ(lib.constants[0].name, "TOOLS_MAX");
  EXPECT_EQ(lib.constants[0].value, "10");

  // The script file is split at its definitions by the functions' names.
  const CExtensionFile& script = package.files[1];
  // The lines of a section are joined with "\n" between them, with none after the last; the blank
  // line after "return 1;" therefore leaves one trailing "\n".
  EXPECT_EQ(script.functions[0].scriptText, "return 1;\n");
  EXPECT_EQ(script.functions[1].scriptText, "return argument0;");
  EXPECT_EQ(package.files[2].kind, EXTENSION_FILE_EMPTY);

  // Library and data files are written into the package's folder, nothing else.
  const std::vector<std::string> expected = {"tmp", "tmp/tools_pkg", "tmp/tools_pkg/data.bin",
                                             "tmp/tools_pkg/libtools.so"};
  EXPECT_EQ(Tree(), expected);
  EXPECT_EQ(Contents(temp + "/tools_pkg/libtools.so"), spec.files[0].contents);
  EXPECT_EQ(Contents(temp + "/tools_pkg/data.bin"), spec.files[3].contents);
  // Every log line the loader printed is ended with a newline.
  EXPECT_EQ(capture.Text().back(), '\n');
}

TEST_F(ExtensionStreamTest, InnerRecordsOfAnotherVersionAreSkippedAndReadingGoesOn) {
  StreamPackage spec;
  spec.name = "P";
  spec.folder = "p";
  StreamFile old;
  // A file record of version 600 writes only its version word; DataPart still gives it a block,
  // because such a file reads as kind 0.
  old.version = 600;
  StreamFile lib = LibraryFile("lib.so", "library");
  lib.functions = {Fn("gone"), Fn("kept", 1, {1})};
  // The 500 version word is all that is written for this function, and the same holds for the
  // version-0 constant below.
  lib.functions[0].version = 500;
  lib.constants = {{0, "", ""}, {700, "C", "1"}};
  spec.files = {old, lib};
  CExtensionPackage package;
  ASSERT_TRUE(Load(&package, PackageBytes(spec)));
  ASSERT_EQ(package.GetFileCount(), 2);
  // The file of another version comes back reset to kind 0 with no name, and reading goes on with
  // the next file record.
  EXPECT_EQ(package.files[0].kind, 0);
  EXPECT_EQ(package.files[0].fileName, "");
  const CExtensionFile& file = package.files[1];
  ASSERT_EQ(file.GetFunctionCount(), 2);
  // The skipped function keeps argCount -1, the default of a fresh CExtensionFunction.
  EXPECT_EQ(file.functions[0].argCount, -1);
  EXPECT_EQ(file.functions[1].name, "kept");
  EXPECT_EQ(file.functions[1].GetArgKind(0), EXTENSION_KIND_STRING);
  EXPECT_EQ(file.constants[0].name, "");
  EXPECT_EQ(file.constants[1].value, "1");
  // The kind-0 file's block was passed over, and the library's written.
  EXPECT_EQ(Contents(temp + "/p/lib.so"), "library");

  // Each reader answers false for another version, its object reset.
  StreamWriter w;
  // 699 is not 700, so this lone version word is a complete record of another version for every
  // reader.
  w.Word(699);
  const std::vector<uint8_t> other = w.bytes;
  std::unique_ptr<CStream> stream(StreamOf(other));
  CExtensionConstant constant;
  constant.name = "old";
  EXPECT_FALSE(constant.LoadFromStream(stream.get()));
  EXPECT_EQ(constant.name, "");
  // Each reader gets a fresh stream, because the previous reader has already consumed the word.
  stream.reset(StreamOf(other));
  CExtensionFunction function;
  function.argCount = 3;
  EXPECT_FALSE(function.LoadFromStream(stream.get()));
  EXPECT_EQ(function.argCount, -1);
  stream.reset(StreamOf(other));
  CExtensionFile loose;
  loose.kind = 2;
  EXPECT_FALSE(loose.LoadFromStream(stream.get()));
  EXPECT_EQ(loose.kind, 0);
  CExtensionPackage outer;
  outer.name = "old";
  EXPECT_FALSE(Load(&outer, other));
  EXPECT_EQ(outer.name, "");
  // A failed package load resets the folder to its default, which starts with "temp".
  EXPECT_EQ(outer.folder.rfind("temp", 0), 0u);
}

TEST_F(ExtensionStreamTest, ResultKindsOtherThanStringOrRealReadAsReal) {
  const struct {
    int32_t stored, loaded;
  } cases[] = {{0, 2}, {1, 1}, {2, 2}, {3, 2}, {-1, 2}, {700, 2}};
  for (const auto& c : cases) {
    StreamWriter w;
    // Five string-kind arguments: a lone function record keeps them, so slot 4 stays a string at
    // the check below.
    w.Function(Fn("f", 5, {1, 1, 1, 1, 1}, c.stored));
    std::unique_ptr<CStream> stream(StreamOf(w.bytes));
    CExtensionFunction function;
    ASSERT_TRUE(function.LoadFromStream(stream.get()));
    EXPECT_EQ(function.resultKind, c.loaded) << c.stored;
    // The reals-only rule belongs to the package: the record keeps its kinds.
    EXPECT_EQ(function.GetArgKind(4), EXTENSION_KIND_STRING);
    // Read on its own, the record keeps its stored external name; only the package reader replaces
    // it with the trimmed name.
    EXPECT_EQ(function.externalName, "stored_external");
  }
}

// The record's reader answers false for every proper prefix of its bytes.
template <typename T>
void ExpectEveryPrefixFails(const std::vector<uint8_t>& bytes) {
  // cut runs from 0 up to one short of the full length, so the empty stream and every prefix are
  // tried, each with a fresh record.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    std::unique_ptr<CStream> stream(StreamOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))));
    T record;
    EXPECT_FALSE(record.LoadFromStream(stream.get())) << cut << " of " << bytes.size();
  }
}

TEST_F(ExtensionStreamTest, AStreamCutShortAnywhereAnswersFalseKeepingWhatWasRead) {
  const std::vector<uint8_t> bytes = PackageBytes(WholePackage());
  // Every cut from 0 bytes to one short of the whole stream, so a load must fail inside records,
  // texts, the data part's length and its blocks alike.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CExtensionPackage package;
    EXPECT_FALSE(Load(&package, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))))
        << cut;
  }
  const StreamFile lib = WholePackage().files[0];
  StreamWriter fileRecord, functionRecord, constantRecord;
  fileRecord.File(lib);
  functionRecord.Function(lib.functions[0]);
  constantRecord.Constant(lib.constants[0]);
  ExpectEveryPrefixFails<CExtensionFile>(fileRecord.bytes);
  ExpectEveryPrefixFails<CExtensionFunction>(functionRecord.bytes);
  ExpectEveryPrefixFails<CExtensionConstant>(constantRecord.bytes);

  // Cut after the function's name: the name stays, the rest keeps its defaults.
  StreamWriter w;
  w.Function(Fn("named", 2, {1, 1}, 1));
  // 13 bytes are the version word, the name's length word and the five bytes of "named", so the
  // stream ends right after the name.
  std::unique_ptr<CStream> stream(StreamOf(std::vector<uint8_t>(w.bytes.begin(), w.bytes.begin() + 13)));
  CExtensionFunction function;
  EXPECT_FALSE(function.LoadFromStream(stream.get()));
  EXPECT_EQ(function.name, "named");
  // The external name that would come next is never read, so it stays empty.
  EXPECT_EQ(function.externalName, "");
  EXPECT_EQ(function.argCount, -1);
  EXPECT_EQ(function.GetArgKind(0), EXTENSION_KIND_REAL);

  // Counts and lengths larger than what is left size nothing.
  StreamWriter huge;
  huge.Word(700);
  huge.Text("P");
  huge.Text("p");
  // The file count of 0x7FFFFFFF is followed by no records; the test expects the count to size no
  // list, and the name already read to remain.
  huge.Word(0x7FFFFFFF);
  CExtensionPackage package;
  EXPECT_FALSE(Load(&package, huge.bytes));
  EXPECT_EQ(package.name, "P");
  EXPECT_EQ(package.GetFileCount(), 0);
  StreamWriter longText;
  longText.Word(700);
  // A name length of 2^30 with only a short text left; then a negative name length of -5.
  longText.Word(1 << 30);
  longText.Text("x");
  EXPECT_FALSE(Load(&package, longText.bytes));
  StreamWriter negative;
  negative.Word(700);
  negative.Word(-5);
  EXPECT_FALSE(Load(&package, negative.bytes));
  // A data part that claims more bytes than remain.
  StreamPackage empty;
  empty.name = "E";
  empty.folder = "e";
  // A package with no files, then a data part length of 100 followed by only the four bytes of the
  // word 0.
  StreamWriter data;
  data.Records(empty);
  data.Word(100);
  data.Word(0);
  EXPECT_FALSE(Load(&package, data.bytes));
  // None of these failed loads wrote anything into the temporary folder.
  EXPECT_EQ(Tree(), std::vector<std::string>{"tmp"});
  // A null stream answers false.
  EXPECT_FALSE(package.LoadFromStream(nullptr));
}

TEST_F(ExtensionStreamTest, HostileFileNamesAreNotWrittenAndTheNextFileIs) {
  fs::create_directories(temp + "/pkg");
  // link.so points out of the test's folder at a file that does not exist yet; a write through the
  // link would create outside.so.
  fs::create_symlink(root + "/outside.so", temp + "/pkg/link.so");
  // Absolute, parent and nested names with either separator, dot names, the empty name, a 7-byte
  // name holding a NUL, "a..b", a 300-character name, and the name of the existing link; none of
  // them is written.
  const std::string names[] = {root + "/abs.so", "../up.so", "sub/x.so", "sub\\x.so", "..", ".", "",
                               std::string("nul\0.so", 7), "a..b", std::string(300, 'n'), "link.so"};
  StreamPackage spec;
  spec.name = "P";
  spec.folder = "pkg";
  for (const std::string& name : names) spec.files.push_back(LibraryFile(name, "bad"));
  // This file comes after all the refused ones, so it shows that refusing a name does not stop the
  // files that follow.
  spec.files.push_back(LibraryFile("good.so", "good"));
  CExtensionPackage package;
  ASSERT_TRUE(Load(&package, PackageBytes(spec)));
  // link.so is still only the link made above; good.so is the one new file.
  const std::vector<std::string> expected = {"tmp", "tmp/pkg", "tmp/pkg/good.so", "tmp/pkg/link.so"};
  EXPECT_EQ(Tree(), expected);
  EXPECT_FALSE(fs::exists(root + "/outside.so"));
  EXPECT_EQ(Contents(temp + "/pkg/good.so"), "good");
}

TEST_F(ExtensionStreamTest, HostileFoldersWriteNothing) {
  fs::create_directories(root + "/elsewhere");
  // linked is a folder link inside the temporary folder that leads out of it to elsewhere.
  fs::create_directory_symlink(root + "/elsewhere", temp + "/linked");
  // Parent, absolute and nested folders with either separator, the empty folder, dot folders, a
  // 3-byte folder holding a NUL, an 1100-character folder and the folder link.
  const std::string folders[] = {"../escape", root + "/abs", "a/b", "a\\b", "", ".", "..",
                                 std::string("x\0y", 3), std::string(1100, 'f'), "linked"};
  for (const std::string& folder : folders) {
    StreamPackage spec;
    spec.name = "P";
    spec.folder = folder;
    spec.files = {LibraryFile("lib.so", "bytes")};
    CExtensionPackage package;
    ASSERT_TRUE(Load(&package, PackageBytes(spec))) << folder;
    // The folder is kept as read, even though nothing is written under it.
    EXPECT_EQ(package.folder, folder);
    // elsewhere stays empty, and nothing appears under tmp besides the link.
    const std::vector<std::string> expected = {"elsewhere", "tmp", "tmp/linked"};
    EXPECT_EQ(Tree(), expected) << folder;
  }
}

TEST_F(ExtensionStreamTest, WithoutATemporaryFolderScriptsStillApplyAndNothingIsWritten) {
  // With no temporary directory set, no package has anywhere to write.
  SupportFile_SetTempDirectory(nullptr);
  StreamPackage spec = WholePackage();
  // The process id makes the folder name unique to this run, so the check below at the filesystem
  // root sees only this run's folder.
  spec.folder = "brickloom_ext_stream_" + std::to_string(getpid());
  CExtensionPackage package;
  ASSERT_TRUE(Load(&package, PackageBytes(spec)));
  EXPECT_EQ(package.files[1].functions[0].scriptText, "return 1;\n");
  EXPECT_FALSE(fs::exists("/" + spec.folder));
  EXPECT_EQ(Tree(), std::vector<std::string>{"tmp"});
}

TEST_F(ExtensionStreamTest, BlocksThatInflateTooFarOrNotAtAllAreSkipped) {
  StreamPackage spec;
  spec.name = "P";
  spec.folder = "pkg";
  // big.so inflates to 1 MiB of zeros yet packs small; junk.so's block (set below) is five raw
  // bytes that are not a zlib stream; small.so fits under any cap.
  spec.files = {LibraryFile("big.so", std::string(1 << 20, '\0')), LibraryFile("junk.so", ""),
                LibraryFile("small.so", "small")};
  spec.files[1].block = {1, 2, 3, 4, 5};
  StreamFile script;
  script.name = "s.gml";
  script.kind = EXTENSION_FILE_SCRIPT;
  script.functions = {Fn("f")};
  // The script's text is over 100000 bytes, so its block also inflates past the 64 KiB cap used
  // below.
  script.contents = "#define f\r" + std::string(100000, 'x') + "\r";
  spec.files.push_back(script);
  const std::vector<uint8_t> bytes = PackageBytes(spec);

  CExtensionPackage package;
  // The cap is 64 * 1024 = 65536 bytes of inflated output per block.
  ASSERT_TRUE(Load(&package, bytes, 64 * 1024));
  const std::vector<std::string> expected = {"tmp", "tmp/pkg", "tmp/pkg/small.so"};
  EXPECT_EQ(Tree(), expected);
  // The script's block went over the cap, so its function gets no text.
  EXPECT_EQ(package.files[3].functions[0].scriptText, "");
  // Four blocks were started and one inflated, each line ended.
  const std::string& text = capture.Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  EXPECT_EQ(text.rfind("ZDecompressStream ", 0), 0u);
  EXPECT_EQ(text.back(), '\n');

  // Under the default cap the same package writes every file that inflates.
  ASSERT_TRUE(Load(&package, bytes));
  EXPECT_EQ(fs::file_size(temp + "/pkg/big.so"), 1u << 20);
  // The junk block fails to inflate under any cap, so it is skipped again.
  EXPECT_FALSE(fs::exists(temp + "/pkg/junk.so"));
  EXPECT_EQ(package.files[3].functions[0].scriptText.size(), 100000u);

  // A block longer than the data part's rest cuts the package short.
  StreamPackage cut;
  cut.name = "C";
  cut.folder = "cut";
  cut.files = {LibraryFile("a.so", "a")};
  StreamWriter w;
  w.Records(cut);
  StreamWriter data;
  // The data part is built by hand and left unscrambled: the seed word 0, one byte, then a block
  // length of 1000 with only four bytes after it.
  data.Word(0);
  data.bytes.push_back(0);
  data.Word(1000);
  data.Word(0);
  // The data part's own length matches its real size, so only the block's claimed length runs past
  // the end.
  w.Word(static_cast<int32_t>(data.bytes.size()));
  w.Bytes(data.bytes);
  EXPECT_FALSE(Load(&package, w.bytes));
  EXPECT_FALSE(fs::exists(temp + "/cut/a.so"));
}

// Inflation writes 16 KiB at a time into a stream that doubles as it grows;
// a written file must hold the inflated bytes alone, not the zeros up to
// the stream's capacity.
TEST_F(ExtensionStreamTest, WrittenFilesHoldExactlyTheirInflatedBytes) {
  // Sizes sit around the 16384-byte inflation chunk: empty, one below it, exactly on it, one above
  // it, just past two chunks, and larger ones.
  const size_t sizes[] = {0, 1, 16383, 16384, 16385, 32769, 40000, 65536, 300001};
  StreamPackage spec;
  spec.name = "Sizes";
  spec.folder = "sizes";
  for (const int32_t kind : {EXTENSION_FILE_LIBRARY, EXTENSION_FILE_DATA}) {
    for (const size_t size : sizes) {
      std::string contents(size, '\0');
      // Every byte is between 1 and 255 and never zero, so zero padding left at the end would
      // change both the size and the contents.
      for (size_t i = 0; i < size; ++i) contents[i] = static_cast<char>(1 + (i * 131 + size) % 255);
      // Naming files by kind and size keeps each name unique in the shared folder.
      StreamFile file = LibraryFile("k" + std::to_string(kind) + "_" + std::to_string(size), contents);
      file.kind = kind;
      spec.files.push_back(file);
    }
  }
  // A script longer than one inflation chunk: its last definition keeps its text.
  StreamFile script;
  script.name = "long.gml";
  script.kind = EXTENSION_FILE_SCRIPT;
  script.functions = {Fn("first"), Fn("last")};
  // The first body of 40000 bytes spans more than two inflation chunks, so the last definition
  // starts in a later chunk.
  script.contents = "#define first\r" + std::string(40000, 'x') + "\r#define last\rreturn 2;\r";
  spec.files.push_back(script);

  CExtensionPackage package;
  ASSERT_TRUE(Load(&package, PackageBytes(spec)));
  for (const StreamFile& file : spec.files) {
    if (file.kind == EXTENSION_FILE_SCRIPT) continue;
    const std::string path = temp + "/sizes/" + file.name;
    ASSERT_TRUE(fs::exists(path)) << file.name;
    EXPECT_EQ(fs::file_size(path), file.contents.size()) << file.name;
    EXPECT_TRUE(Contents(path) == file.contents) << file.name;
  }
  const CExtensionFile& loaded = package.files.back();
  // The first text is the 40000 x's alone, with no newline after them.
  EXPECT_EQ(loaded.functions[0].scriptText, std::string(40000, 'x'));
  EXPECT_EQ(loaded.functions[1].scriptText, "return 2;");
}

// The fuzz target's seeds are these fixtures; BRICKLOOM_WRITE_SEEDS=<folder>
// writes them afresh.
TEST_F(ExtensionStreamTest, FuzzSeedsAreWholePackages) {
  StreamPackage hostile;
  hostile.name = "H";
  hostile.folder = "h";
  // One refused name followed by a file that is written.
  hostile.files = {LibraryFile("../up.so", "x"), LibraryFile("ok.so", "ok")};
  StreamPackage other = WholePackage();
  // The library file becomes a record of version 600, and the script's first function one of
  // version 5.
  other.files[0].version = 600;
  other.files[1].functions[0].version = 5;
  // Files that inflate past one 16 KiB chunk, and to exactly one.
  StreamPackage large;
  large.name = "L";
  large.folder = "l";
  std::string text;
  // 4000 CR LF lines of text, which inflate past one chunk.
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i % 97) + "\r\n";
  // chunk.so holds exactly 16384 bytes, one chunk; it becomes a data file below.
  large.files = {LibraryFile("text.so", text), LibraryFile("chunk.so", std::string(16384, 'c'))};
  large.files[1].kind = EXTENSION_FILE_DATA;
  const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
      {"whole_package", PackageBytes(WholePackage())},
      {"other_versions", PackageBytes(other)},
      {"hostile_names", PackageBytes(hostile)},
      {"large_files", PackageBytes(large)},
  };
  // When the variable is set, each seed is written into that folder before the comparison; the
  // comparison is always against the corpus stored in the source tree, so changing the writer
  // fails here until the seeds are rewritten.
  const char* out = std::getenv("BRICKLOOM_WRITE_SEEDS");
  for (const auto& seed : seeds) {
    const std::string path = std::string(BRICKLOOM_SOURCE_DIR "/tests/fuzz/corpus/extension_stream/") + seed.first;
    if (out != nullptr)
      std::ofstream(std::string(out) + "/" + seed.first, std::ios::binary)
          .write(reinterpret_cast<const char*>(seed.second.data()), static_cast<std::streamsize>(seed.second.size()));
    const std::string stored = Contents(path);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), seed.second) << path;
    CExtensionPackage package;
    // Each seed must also load completely.
    EXPECT_TRUE(Load(&package, seed.second)) << seed.first;
  }
}

}  // namespace
