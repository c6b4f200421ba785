/*
 * Exercises the INI and registry built-ins through the FileBuiltins fixture by calling each by
 * name and checking the returned value, the last reported error text and the files left in the
 * bundle and save directories. The INI tests work on one open file at a time, held in g_IniFile: a
 * call with nothing open fails, and opening another file first writes the changed one back. The
 * registry test works on a key store that Registry_Free empties.
 */
#include <filesystem>
#include <string>

#include "FileTest.h"
#include "Support/IniFile.h"

namespace {

using IniBuiltins = FileBuiltins;
using RegistryBuiltins = FileBuiltins;

// Before any ini_open, ini_close returns the empty text and reports nothing, while every other INI
// call here returns the real 0 and reports an error. Writes and existence checks share the read
// message; deletes have their own.
TEST_F(IniBuiltins, WithoutAFileEveryCallSaysSo) {
  EXPECT_EQ(Text("ini_close", {}), "");
  EXPECT_EQ(Reported(), "");
  struct Case {
    const char* call;
    std::initializer_list<CValue> args;
    const char* message;
  };
  const Case cases[] = {
      {"ini_read_string", {S("s"), S("k"), S("d")}, "Trying to read from undefined INI file"},
      {"ini_write_string", {S("s"), S("k"), S("v")}, "Trying to read from undefined INI file"},
      {"ini_write_real", {S("s"), S("k"), R(1)}, "Trying to read from undefined INI file"},
      {"ini_key_exists", {S("s"), S("k")}, "Trying to read from undefined INI file"},
      {"ini_section_exists", {S("s")}, "Trying to read from undefined INI file"},
      {"ini_key_delete", {S("s"), S("k")}, "Trying to change undefined INI file"},
      {"ini_section_delete", {S("s")}, "Trying to change undefined INI file"},
  };
  for (const Case& c : cases) {
    CValue v = Call(c.call, c.args);
    EXPECT_EQ(v.kind, VALUE_REAL) << c.call;
    EXPECT_EQ(v.val, 0) << c.call;
    EXPECT_EQ(Reported(), c.message) << c.call;
  }
  // ini_read_real still reports the error but hands back its default. A string default such as
  // "2.5" is read as the number 2.5, and a real default such as 7 comes back as is.
  EXPECT_EQ(Real("ini_read_real", {S("s"), S("k"), S("2.5")}), 2.5);
  EXPECT_EQ(Reported(), "Trying to read from undefined INI file");
  EXPECT_EQ(Real("ini_read_real", {S("s"), S("k"), R(7)}), 7);
}

// Opening from a string gives a file with no path, so ini_close returns its text instead of saving
// it.
TEST_F(IniBuiltins, ReadsWritesAndArgumentKinds) {
  Call("ini_open_from_string", {S("[s]\r\nk=abc\r\nn=12.5x\r\n")});
  EXPECT_EQ(Text("ini_read_string", {S("s"), S("k"), S("d")}), "abc");
  EXPECT_EQ(Text("ini_read_string", {S("s"), S("none"), S("d")}), "d");
  // A value is read as the number its leading characters form, so "12.5x" gives 12.5.
  EXPECT_EQ(Real("ini_read_real", {S("s"), S("n"), R(0)}), 12.5);
  EXPECT_EQ(Real("ini_read_real", {S("s"), S("k"), R(7)}), 0);  // 'abc' is no number
  EXPECT_EQ(Real("ini_read_real", {S("s"), S("none"), R(7)}), 7);
  // With the key missing and an empty string default, the result is 0.
  EXPECT_EQ(Real("ini_read_real", {S("s"), S("none"), S("")}), 0);
  EXPECT_EQ(Real("ini_key_exists", {S("s"), S("k")}), 1);
  EXPECT_EQ(Real("ini_key_exists", {S("S"), S("k")}), 0);  // exact names
  EXPECT_EQ(Real("ini_section_exists", {S("s")}), 1);
  EXPECT_EQ(Reported(), "");

  struct Bad {
    const char* call;
    std::initializer_list<CValue> args;
    const char* message;
  };
  // The read built-ins and the write built-ins word their argument errors differently, and each
  // wrong call here returns a value with empty text.
  const Bad bad[] = {
      {"ini_read_string", {S("s"), R(1), S("d")}, "ini_read_string wrong type of arguments"},
      {"ini_read_real", {R(1), S("k"), R(0)}, "ini_read_real wrong type of arguments"},
      {"ini_write_string", {S("s"), S("k"), R(1)}, "Wrong argument types for ini_write_string"},
      {"ini_write_real", {S("s"), S("k"), S("0.1")}, "Wrong argument types for ini_write_real"},
  };
  for (const Bad& b : bad) {
    CValue v = Call(b.call, b.args);
    EXPECT_EQ(Reported(), b.message) << b.call;
    EXPECT_EQ(std::string(v.Text()), "") << b.call;
  }
  // Even with wrong arguments, ini_read_string returns a string rather than a real.
  EXPECT_EQ(Call("ini_read_string", {S("s"), R(1), S("d")}).kind, VALUE_STRING);

  // 0.1 is stored with six decimals as 0.100000. The later write of k changes the existing key,
  // which stays behind the newer w in the closed text.
  Call("ini_write_real", {S("s"), S("w"), R(0.1)});
  Call("ini_write_real", {S("t"), S("two"), R(2)});
  Call("ini_write_string", {S("s"), S("k"), S("new")});
  Call("ini_key_delete", {S("s"), S("n")});
  // Deleting a section that does not exist leaves the text returned by ini_close unchanged.
  Call("ini_section_delete", {S("none")});
  // Sections and keys newest first, CR LF line ends; from a string nothing
  // is written anywhere.
  EXPECT_EQ(Text("ini_close", {}), "[t]\r\ntwo=2.000000\r\n[s]\r\nw=0.100000\r\nk=new\r\n");
  // Closing clears g_IniFile.
  EXPECT_EQ(g_IniFile, nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(SaveDir()));
}

// A file found only in the bundle is read from there, while every write goes to the save area.
TEST_F(IniBuiltins, OpeningAnotherFileWritesTheFirstBackFirst) {
  WriteFile(Bundle("b.ini"), "[x]\nfrom=bundle\n");
  Call("ini_open", {S("cfg/a.ini")});
  Call("ini_write_string", {S("s"), S("k"), S("1")});
  // Opening b.ini while a.ini is open and changed writes a.ini to the save area first, including
  // its cfg directory.
  Call("ini_open", {S("b.ini")});
  EXPECT_EQ(ReadFile(Saved("cfg/a.ini")), "[s]\r\nk=1\r\n");
  EXPECT_EQ(Text("ini_read_string", {S("x"), S("from"), S("")}), "bundle");
  EXPECT_EQ(Text("ini_close", {}), "[x]\r\nfrom=bundle\r\n");
  EXPECT_FALSE(std::filesystem::exists(Saved("b.ini")));  // unchanged: not written
  EXPECT_EQ(ReadFile(Bundle("b.ini")), "[x]\nfrom=bundle\n");

  Call("ini_open", {S("b.ini")});
  Call("ini_write_string", {S("x"), S("from"), S("save")});
  Ini_CloseAtEnd();  // the end of the game keeps the change
  EXPECT_EQ(ReadFile(Saved("b.ini")), "[x]\r\nfrom=save\r\n");
  Call("ini_open", {S("b.ini")});  // the save area wins from now on
  EXPECT_EQ(Text("ini_read_string", {S("x"), S("from"), S("")}), "save");

  // A path that climbs out of the save area is not written at m_Root/escape.ini, even after a
  // change and a close.
  Call("ini_open", {S("../../../escape.ini")});
  Call("ini_write_string", {S("s"), S("k"), S("v")});
  Call("ini_close", {});
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/escape.ini"));
}

// Registry keys match without regard to case. A real is stored as text with six decimals, and
// reading text that is no number as a real gives 0.
TEST_F(RegistryBuiltins, KeysIgnoreCaseAndKeepTheirFirstSpelling) {
  Call("registry_write_real", {S("Score"), R(1.5)});
  EXPECT_EQ(Text("registry_read_string", {S("SCORE")}), "1.500000");
  Call("registry_write_string", {S("score"), S("abc")});
  EXPECT_EQ(Real("registry_read_real", {S("Score")}), 0);
  EXPECT_EQ(Text("registry_read_string", {S("sCoRe")}), "abc");
  for (const char* key : {"a", "b", "c"}) Call("registry_write_string", {S(key), S(key)});
  // Adding 32 to an upper-case ASCII letter gives its lower-case form, so reading key A must
  // return the text a.
  for (const char* key : {"A", "B", "C"}) EXPECT_EQ(Text("registry_read_string", {S(key)}), std::string(1, key[0] + 32));
  Call("registry_write_real", {S("n"), R(-2.25)});
  EXPECT_EQ(Real("registry_read_real", {S("N")}), -2.25);
  EXPECT_EQ(Real("registry_exists", {S("N")}), 1);
  EXPECT_EQ(Real("registry_exists", {S("missing")}), 0);
  EXPECT_EQ(Text("registry_read_string", {S("missing")}), "");
  EXPECT_EQ(Real("registry_read_real", {S("missing")}), 0);

  // Reals are no keys; a real value is stored as the empty text.
  Call("registry_write_string", {R(1), S("x")});
  // The write with a real key left no entry behind.
  EXPECT_EQ(Real("registry_exists", {R(1)}), 0);
  Call("registry_write_string", {S("r"), R(5)});
  EXPECT_EQ(Real("registry_exists", {S("r")}), 1);
  EXPECT_EQ(Text("registry_read_string", {S("r")}), "");

  // The _ext variants and registry_set_root only return 0 here; the k written through
  // registry_write_string_ext does not appear as a plain key.
  EXPECT_EQ(Real("registry_exists_ext", {S("p"), S("Score")}), 0);
  EXPECT_EQ(Text("registry_read_string_ext", {S("p"), S("Score")}), "");
  EXPECT_EQ(Real("registry_read_real_ext", {S("p"), S("n")}), 0);
  EXPECT_EQ(Real("registry_write_string_ext", {S("p"), S("k"), S("v")}), 0);
  EXPECT_EQ(Real("registry_write_real_ext", {S("p"), S("k"), R(1)}), 0);
  EXPECT_EQ(Real("registry_set_root", {R(1)}), 0);
  EXPECT_EQ(Real("registry_exists", {S("k")}), 0);

  // After Registry_Free, keys written earlier are gone, and none of the calls above reported an
  // error.
  Registry_Free();
  EXPECT_EQ(Real("registry_exists", {S("score")}), 0);
  EXPECT_EQ(Reported(), "");
}

}  // namespace
