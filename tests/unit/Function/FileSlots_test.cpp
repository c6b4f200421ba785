/*
 * Tests the file built-ins through the FileBuiltins fixture, which provides a bundle folder
 * (Bundle) and a save area (Saved) plus file helpers. Text and binary files each use a slot table:
 * handles 1 to 31 are handed out lowest free first, and text slot 0 belongs to the older file_
 * family, which takes no handle. Reads try the save area before the bundle, and writes always land
 * in the save area. Failures show up either through Reported() or as console lines read with
 * NewConsole(), depending on the call.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "FileTest.h"

namespace {

using FileSlots = FileBuiltins;

TEST_F(FileSlots, TextReadersStopAtLineEndsAndTheEnd) {
  // Each step: built-in, expected result ("" with real for eof/eoln/real).
  struct Step {
    const char* call;
    const char* text;
    double real;
  };
  struct Case {
    const char* content;
    std::vector<Step> steps;
  };
  // read_string stops before a line end and readln returns the rest of the line including it. In
  // the numeric case, the second read_real fails on "x" and returns 0 without moving, so
  // read_string then gets "x 3e2". The next read_real skips the newline and reads -7.
  const Case cases[] = {
      {"ab", {{"file_text_read_string", "ab", 0}, {"file_text_eof", nullptr, 1}, {"file_text_read_string", "", 0}}},
      {"ab\r\ncd", {{"file_text_readln", "ab\r\n", 0}, {"file_text_eof", nullptr, 0}, {"file_text_readln", "cd", 0},
                     {"file_text_readln", "", 0}, {"file_text_eof", nullptr, 1}}},
      {"ab\r\ncd", {{"file_text_read_string", "ab", 0}, {"file_text_eoln", nullptr, 1},
                     {"file_text_read_string", "", 0}, {"file_text_readln", "\r\n", 0},
                     {"file_text_eoln", nullptr, 0}, {"file_text_read_string", "cd", 0}}},
      {"  12.5x 3e2\n-7", {{"file_text_read_real", nullptr, 12.5}, {"file_text_read_real", nullptr, 0},
                            {"file_text_read_string", "x 3e2", 0}, {"file_text_read_real", nullptr, -7},
                            {"file_text_eof", nullptr, 1}, {"file_text_read_real", nullptr, 0}}},
      {"\xEF\xBB\xBFhi", {{"file_text_read_string", "hi", 0}}},  // the byte order mark is skipped
      {"", {{"file_text_eof", nullptr, 1}, {"file_text_eoln", nullptr, 1}, {"file_text_readln", "", 0}}},
  };
  for (const Case& c : cases) {
    WriteFile(Bundle("t.txt"), c.content);
    const double slot = Real("file_text_open_read", {S("t.txt")});
    // Each case closes its slot at the end, so every open gets slot 1 again.
    ASSERT_EQ(slot, 1) << c.content;
    for (const Step& step : c.steps) {
      CValue v = Call(step.call, {R(slot)});
      if (step.text != nullptr) {
        EXPECT_EQ(v.kind, VALUE_STRING) << c.content << " " << step.call;
        EXPECT_EQ(std::string(v.Text()), step.text) << c.content << " " << step.call;
      } else {
        EXPECT_EQ(v.val, step.real) << c.content << " " << step.call;
      }
    }
    Call("file_text_close", {R(slot)});
  }
  EXPECT_EQ(Reported(), "");
}

TEST_F(FileSlots, LongLinesComeInPiecesOfTheLimit) {
  std::string line(40000, 'x');
  WriteFile(Bundle("long.txt"), line + "\nend");
  double slot = Real("file_text_open_read", {S("long.txt")});
  // readln hands back at most 32767 characters per call. The 40000 x's arrive as 32767, then the
  // remaining 7233 with the newline.
  EXPECT_EQ(Text("file_text_readln", {R(slot)}).size(), 32767u);
  EXPECT_EQ(Text("file_text_readln", {R(slot)}), std::string(40000 - 32767, 'x') + "\n");
  EXPECT_EQ(Text("file_text_readln", {R(slot)}), "end");
  Call("file_text_close", {R(slot)});
  slot = Real("file_text_open_read", {S("long.txt")});
  EXPECT_EQ(Text("file_text_read_string", {R(slot)}), line);  // no limit here
}

TEST_F(FileSlots, TextFromAStringReadsLikeAFile) {
  double slot = Real("file_text_open_from_string", {S("1.5 two\nthree")});
  EXPECT_EQ(slot, 1);
  // Mode 1 is reading, and the slot's name holds the text itself instead of a path.
  EXPECT_EQ(g_TextFiles[1].mode, 1);
  EXPECT_STREQ(g_TextFiles[1].name, "1.5 two\nthree");
  EXPECT_EQ(Real("file_text_read_real", {R(slot)}), 1.5);
  EXPECT_EQ(Text("file_text_readln", {R(slot)}), " two\n");
  EXPECT_EQ(Text("file_text_read_string", {R(slot)}), "three");
  EXPECT_EQ(Real("file_text_eof", {R(slot)}), 1);
  Call("file_text_write_string", {R(slot), S("x")});
  // A write to a read slot is reported, and the slot stays open until file_text_close.
  EXPECT_EQ(Reported(), "File not opened for writing.");
  Call("file_text_close", {R(slot)});
  EXPECT_EQ(g_TextFiles[1].mode, 0);

  NewConsole();
  // A non-string argument gives -1 and a console message instead of a report.
  EXPECT_EQ(Real("file_text_open_from_string", {R(3)}), -1);
  EXPECT_EQ(NewConsole(), "ERROR!!! :: wrong type for filename\n");
}

TEST_F(FileSlots, WritersGoToTheSaveArea) {
  double slot = Real("file_text_open_write", {S("sub/dir/out.txt")});
  ASSERT_EQ(slot, 1);
  // The folders sub/dir are made as needed, and the slot name records the full save path.
  EXPECT_EQ(std::string(g_TextFiles[1].name), Saved("sub/dir/out.txt"));
  Call("file_text_write_string", {R(slot), S("a")});
  Call("file_text_write_string", {R(slot), R(5)});  // a real writes nothing
  // file_text_write_real follows each number with a space, so 0.1 and 3.5 give "0.1 3.5 ". The
  // real passed to write_string adds nothing.
  Call("file_text_write_real", {R(slot), R(0.1)});
  Call("file_text_write_real", {R(slot), R(3.5)});
  Call("file_text_writeln", {R(slot)});
  Call("file_text_read_string", {R(slot)});
  EXPECT_EQ(Reported(), "File is not opened for reading.");
  Call("file_text_close", {R(slot)});
  EXPECT_EQ(ReadFile(Saved("sub/dir/out.txt")), "a0.1 3.5 \n");

  slot = Real("file_text_open_append", {S("sub/dir/out.txt")});
  Call("file_text_write_string", {R(slot), S("more")});
  Call("file_text_close", {R(slot)});
  EXPECT_EQ(ReadFile(Saved("sub/dir/out.txt")), "a0.1 3.5 \nmore");

  // Opening for writing empties an existing file.
  slot = Real("file_text_open_write", {S("sub/dir/out.txt")});  // emptied
  Call("file_text_close", {R(slot)});
  EXPECT_EQ(ReadFile(Saved("sub/dir/out.txt")), "");

  // Slot 1 is closed by now, and 40 lies outside the table; both are reported the same way.
  for (const char* call : {"file_text_write_string", "file_text_write_real"}) {
    Call(call, {R(1), S("x")});
    EXPECT_EQ(Reported(), "File not opened for writing.") << call;
  }
  Call("file_text_writeln", {R(40)});
  EXPECT_EQ(Reported(), "File not opened for writing.");
}

TEST_F(FileSlots, SaveAreaIsReadBeforeTheBundleAndMissingFilesSayWhy) {
  WriteFile(Bundle("both.txt"), "bundle");
  WriteFile(Saved("both.txt"), "save");
  double slot = Real("file_text_open_read", {S("both.txt")});
  EXPECT_EQ(Text("file_text_read_string", {R(slot)}), "save");
  // The copy in the save area wins, and the slot name records its path.
  EXPECT_EQ(std::string(g_TextFiles[1].name), Saved("both.txt"));
  WriteFile(Bundle("only.txt"), "b");
  slot = Real("file_text_open_read", {S("Only.TXT")});  // the bundle is lower-cased
  EXPECT_EQ(Text("file_text_read_string", {R(slot)}), "b");
  // The bundle lookup lower-cases the name, so "Only.TXT" finds only.txt, and the slot records the
  // assets path.
  EXPECT_EQ(std::string(g_TextFiles[2].name), "assets/only.txt");

  EXPECT_EQ(Real("file_text_open_read", {S("missing.txt")}), -1);
  EXPECT_EQ(Real("file_text_open_read", {R(1)}), -1);
  // These failures go to the console, not to Reported(), and the slot they would have used stays
  // free.
  EXPECT_EQ(NewConsole(), "ERROR!!! :: Failed to open file: missing.txt\nERROR!!! :: wrong type for filename\n");
  EXPECT_EQ(g_TextFiles[3].mode, 0);
  EXPECT_EQ(Reported(), "");
}

TEST_F(FileSlots, ThirtyOneSlotsOfEachKindLowestFreeFirst) {
  WriteFile(Bundle("f.txt"), "x");
  struct Kind {
    const char* open;
    CValue second;
    const char* close;
  };
  // Text opens take only the name, while bin_open also gets mode 0 for reading.
  const Kind kinds[] = {{"file_text_open_read", CValue(), "file_text_close"},
                        {"file_bin_open", CValue(0.0), "file_bin_close"}};
  for (const Kind& kind : kinds) {
    auto open = [&] {
      std::vector<CValue> args{S("f.txt")};
      if (kind.open == std::string("file_bin_open")) args.push_back(kind.second);
      return CallWith(kind.open, args).val;
    };
    // Handles come out as 1 to 31 in order; the 32nd open fails with a report.
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(open(), i) << kind.open;
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(open(), -1) << kind.open;
    EXPECT_EQ(Reported(), "Cannot open another file (maximum exceeded).");
    Call(kind.close, {R(3)});
    Call(kind.close, {R(2.5)});  // rounds to 2
    // After 3 and 2 are freed, lowest-free-first gives 2 before 3.
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(open(), 3);
  }
  // open_from_string and open_write take slots from the same full text table, so they fail as
  // well.
  EXPECT_EQ(Real("file_text_open_from_string", {S("s")}), -1);
  EXPECT_EQ(Real("file_text_open_write", {S("w.txt")}), -1);
  EXPECT_EQ(Reported(), "Cannot open another file (maximum exceeded).");

  File_CloseAll();
  // With every slot freed, these closes test the range only: 0, 32 and -1 lie outside 1 to 31.
  // Text and binary slots report different messages.
  for (double bad : {0.0, 32.0, -1.0}) {
    Call("file_text_close", {R(bad)});
    EXPECT_EQ(Reported(), "Trying to close unexisting text file.") << bad;
    Call("file_bin_close", {R(bad)});
    EXPECT_EQ(Reported(), "Trying to close unopened file.") << bad;
  }
  Call("file_text_close", {R(5)});  // free but in range: nothing
  EXPECT_EQ(Reported(), "");
}

TEST_F(FileSlots, OlderFamilyUsesOneHiddenSlot) {
  // The older family works on text slot 0.
  Call("file_open_write", {S("old.txt")});
  Call("file_write_string", {S("line one")});
  Call("file_writeln", {});
  Call("file_write_real", {R(0.1)});
  Call("file_write_real", {R(-12345.5)});
  Call("file_writeln", {});
  Call("file_read_string", {});
  EXPECT_EQ(Reported(), "File not opened for reading.");
  Call("file_close", {});
  // file_write_real in this family prints four decimals, padded to at least ten characters: 0.1
  // becomes "    0.1000".
  EXPECT_EQ(ReadFile(Saved("old.txt")), "line one\n    0.1000-12345.5000\n");
  EXPECT_EQ(g_TextFiles[0].mode, 0);

  Call("file_open_append", {S("old.txt")});
  Call("file_write_string", {S("ab\r\ncd")});
  // The writer is closed first, so the appended "ab\r\ncd" is on disk before the read starts.
  Call("file_open_read", {S("old.txt")});  // closes the writer first
  EXPECT_EQ(g_TextFiles[0].mode, 1);
  EXPECT_STREQ(g_TextFiles[0].name, "old.txt");
  EXPECT_EQ(Text("file_read_string", {}), "line one");
  EXPECT_EQ(Real("file_read_real", {}), 0.1);
  EXPECT_EQ(Real("file_read_real", {}), -12345.5);
  EXPECT_EQ(Text("file_readln", {}), "\n");
  EXPECT_EQ(Text("file_read_string", {}), "ab");
  EXPECT_EQ(Text("file_read_string", {}), "");  // the LF after the CR
  EXPECT_EQ(Real("file_eof", {}), 0);
  EXPECT_EQ(Text("file_readln", {}), "cd");
  EXPECT_EQ(Real("file_eof", {}), 1);
  Call("file_write_real", {R(1)});
  EXPECT_EQ(Reported(), "File not opened for writing.");
  Call("file_close", {});
  // Once slot 0 is closed, file_eof reports that nothing is open.
  Call("file_eof", {});
  EXPECT_EQ(Reported(), "File is not opened for reading.");

  WriteFile(Bundle("shipped.txt"), "from the bundle");
  Call("file_open_read", {S("shipped.txt")});
  EXPECT_EQ(Text("file_read_string", {}), "from the bundle");
  // Unlike file_text_open_read, a missing file here prints no console line.
  Call("file_open_read", {S("nothing.txt")});  // stays closed, no message
  EXPECT_EQ(g_TextFiles[0].mode, 0);
  EXPECT_EQ(Reported(), "");
}

TEST_F(FileSlots, BinaryModesReadWriteAndKeep) {
  // A missing file in read mode gives -1 and a console line.
  EXPECT_EQ(Real("file_bin_open", {S("missing.bin"), R(0)}), -1);
  EXPECT_EQ(NewConsole(), "Error opening binary file missing.bin\n");

  double slot = Real("file_bin_open", {S("data/new.bin"), R(2)});  // created in the save area
  ASSERT_EQ(slot, 1);
  EXPECT_TRUE(std::filesystem::exists(Saved("data/new.bin")));
  // 66.4 is stored as 66, and -1 reads back as 255; the 323 at position 2 is overwritten later.
  for (double b : {65.0, 66.4, 323.0, -1.0}) Call("file_bin_write_byte", {R(slot), R(b)});
  EXPECT_EQ(Real("file_bin_size", {R(slot)}), 4);
  EXPECT_EQ(Real("file_bin_position", {R(slot)}), 4);
  Call("file_bin_seek", {R(slot), R(1)});
  EXPECT_EQ(Real("file_bin_read_byte", {R(slot)}), 66);
  // The read left the position at 2, so 90 overwrites it. The next read gets the 255 at position
  // 3, and the one after fails at the end, giving 0 and a report.
  Call("file_bin_write_byte", {R(slot), R(90)});  // a write right after a read
  EXPECT_EQ(Real("file_bin_read_byte", {R(slot)}), 255);
  EXPECT_EQ(Real("file_bin_read_byte", {R(slot)}), 0);
  EXPECT_EQ(Reported(), "Error reading byte.");
  Call("file_bin_close", {R(slot)});
  EXPECT_EQ(ReadFile(Saved("data/new.bin")), "ABZ\xFF");

  slot = Real("file_bin_open", {S("data/new.bin"), R(0)});  // read only, whole file in memory
  // Mode 0 keeps the whole file in memory, and writes to it are dropped silently.
  Call("file_bin_write_byte", {R(slot), R(1)});             // changes nothing, says nothing
  EXPECT_EQ(Reported(), "");
  struct Seek {
    double to;
    double byte;  // -1: the read fails
  };
  // Seeks outside the file, such as -5, 1000 or 4 (the size), still set the reported position, but
  // a read there fails.
  for (const Seek& s : {Seek{2, 'Z'}, Seek{-5, -1}, Seek{4, -1}, Seek{1000, -1}, Seek{0, 'A'}}) {
    Call("file_bin_seek", {R(slot), R(s.to)});
    EXPECT_EQ(Real("file_bin_position", {R(slot)}), s.to);
    EXPECT_EQ(Real("file_bin_read_byte", {R(slot)}), s.byte < 0 ? 0 : s.byte) << s.to;
    EXPECT_EQ(Reported(), s.byte < 0 ? "Error reading byte." : "") << s.to;
  }
  EXPECT_EQ(Real("file_bin_size", {R(slot)}), 4);
  // Rewrite empties the file and leaves it writable but not readable.
  Call("file_bin_rewrite", {R(slot)});  // starts again from empty, write only
  Call("file_bin_write_byte", {R(slot), R(7)});
  Call("file_bin_read_byte", {R(slot)});
  EXPECT_EQ(Reported(), "Error reading byte.");
  Call("file_bin_close", {R(slot)});
  EXPECT_EQ(ReadFile(Saved("data/new.bin")), "\x07");

  // Mode 1 also empties the file.
  slot = Real("file_bin_open", {S("data/new.bin"), R(1)});  // write only, emptied
  EXPECT_EQ(Real("file_bin_size", {R(slot)}), 0);
  Call("file_bin_close", {R(slot)});

  // After close, each slot query reports the same message.
  for (const char* call : {"file_bin_position", "file_bin_size", "file_bin_read_byte"}) {
    Call(call, {R(slot)});
    EXPECT_EQ(Reported(), "File is not opened.") << call;
  }
  Call("file_bin_rewrite", {R(9)});
  EXPECT_EQ(Reported(), "Trying to rewrite unopened file.");
}

TEST_F(FileSlots, BundleFilesAreChangedOnlyAsCopiesInTheSaveArea) {
  WriteFile(Bundle("level.bin"), "LVL");
  double slot = Real("file_bin_open", {S("level.bin"), R(2)});
  EXPECT_EQ(Real("file_bin_read_byte", {R(slot)}), 'L');
  Call("file_bin_seek", {R(slot), R(3)});
  Call("file_bin_write_byte", {R(slot), R('!')});
  Call("file_bin_close", {R(slot)});
  // The save copy starts from the bundle's bytes, so the write at offset 3 yields "LVL!" while the
  // bundle stays as it was.
  EXPECT_EQ(ReadFile(Saved("level.bin")), "LVL!");
  EXPECT_EQ(ReadFile(Bundle("level.bin")), "LVL");

  slot = Real("file_bin_open", {S("shipped.bin"), R(0)});  // neither place: -1
  EXPECT_EQ(slot, -1);
  WriteFile(Bundle("shipped.bin"), "S");
  slot = Real("file_bin_open", {S("shipped.bin"), R(0)});
  // A rewrite of a bundle file writes only to a save copy.
  Call("file_bin_rewrite", {R(slot)});
  Call("file_bin_write_byte", {R(slot), R('N')});
  Call("file_bin_close", {R(slot)});
  EXPECT_EQ(ReadFile(Bundle("shipped.bin")), "S");
  EXPECT_EQ(ReadFile(Saved("shipped.bin")), "N");

  WriteFile(Bundle("text.txt"), "T");
  // Mode 1 on a bundle file creates an empty save copy and leaves the original alone.
  slot = Real("file_bin_open", {S("text.txt"), R(1)});
  Call("file_bin_close", {R(slot)});
  EXPECT_EQ(ReadFile(Bundle("text.txt")), "T");
  EXPECT_TRUE(std::filesystem::exists(Saved("text.txt")));
}

TEST_F(FileSlots, ClosingAllBinarySlotsLeavesTextSlotsOpen) {
  WriteFile(Bundle("f.txt"), "x");
  Call("file_bin_open", {S("a.bin"), R(1)});
  Call("file_bin_open", {S("f.txt"), R(0)});
  Call("file_text_open_read", {S("f.txt")});
  File_CloseAllBinary();
  // Every binary slot ends closed with a null name, while text slot 1 stays in read mode.
  for (const BinaryFileSlot& slot : g_BinaryFiles) {
    EXPECT_FALSE(slot.open);
    EXPECT_EQ(slot.name, nullptr);
  }
  EXPECT_EQ(g_TextFiles[1].mode, 1);
}

// No name from a game reaches outside the save area and the bundle: each of
// these opens, tests or changes nothing outside.
TEST_F(FileSlots, NamesThatLeaveTheirFolderAreRefused) {
  // m_Root and m_Prog lie outside both folders. Files placed there with known content show whether
  // any call read or changed them.
  WriteFile(m_Root + "/outside.txt", "secret");
  WriteFile(m_Prog + "/outside.txt", "secret");
  const std::string outside = m_Root + "/outside.txt";
  // The names climb out with either path separator, carry an escaped byte, or step back out of the
  // assets prefix.
  const std::string names[] = {"../../../outside.txt", "a/../../../../outside.txt",
                               "..\\..\\..\\outside.txt", "x\x01.txt", "assets/../outside.txt"};
  for (const std::string& name : names) {
    const CValue n = S(name.c_str());
    EXPECT_EQ(Real("file_text_open_read", {n}), -1) << name;
    EXPECT_EQ(Real("file_text_open_write", {n}), -1) << name;
    EXPECT_EQ(Real("file_text_open_append", {n}), -1) << name;
    EXPECT_EQ(Real("file_bin_open", {n, R(0)}), -1) << name;
    EXPECT_EQ(Real("file_bin_open", {n, R(1)}), -1) << name;
    EXPECT_EQ(Real("file_bin_open", {n, R(2)}), -1) << name;
    Call("file_open_write", {n});
    // The older family also refuses them, leaving slot 0 free.
    EXPECT_EQ(g_TextFiles[0].mode, 0) << name;
    Call("file_open_read", {n});
    EXPECT_EQ(g_TextFiles[0].mode, 0) << name;
  }
  // An absolute name is appended to the save area like any other: writing it
  // makes a file inside and leaves the file it names elsewhere alone.
  const double slot = Real("file_text_open_write", {S(outside.c_str())});
  ASSERT_GE(slot, 1);
  Call("file_text_write_string", {R(slot), S("inside")});
  Call("file_text_close", {R(slot)});
  // GetSavePrePend is put in front of the absolute name, so the file lands inside the save area.
  EXPECT_EQ(ReadFile(std::string(GetSavePrePend()) + outside), "inside");
  EXPECT_EQ(ReadFile(m_Root + "/outside.txt"), "secret");
  EXPECT_EQ(ReadFile(m_Prog + "/outside.txt"), "secret");
  // The name with the escaped byte created nothing in m_Home either.
  EXPECT_FALSE(std::filesystem::exists(m_Home + "/x\x01.txt"));
}

}  // namespace
