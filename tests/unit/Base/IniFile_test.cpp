/*
 * Tests IniFile end to end. It loads text, reads and writes values, and flushes back to text with
 * CRLF line ends, newest section and key first. The fixture tests also load files from the bundle
 * or save area and flush to the save area. Stored flushes and frees the returned block, and Parsed
 * loads text into a fresh IniFile; flushing clears m_Dirty, as the tests show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../IO/FileRootsFixture.h"
#include "Platform/MemoryManager.h"
#include "Support/IniFile.h"
#include "TestSupport.h"

namespace {

// Flush returns a block the caller must free, or null; "<null>" makes a null result show up in a
// failed comparison.
std::string Stored(IniFile& ini)
{
    char* text = ini.Flush();
    std::string s = text != nullptr ? text : "<null>";
    MemoryManager::Free(text);
    return s;
}

std::string Parsed(const char* text)
{
    IniFile ini;
    ini.LoadFromString(text);
    return Stored(ini);
}

} // namespace

using IniFileTest = FileRootsTest;

TEST(IniFile, SectionsAndKeysAreKeptNewestFirst)
{
    IniFile ini;
    EXPECT_EQ(ini.LoadFromString("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n"), 1);
    EXPECT_EQ(ini.WriteString("a", "w", "5"), 1);
    EXPECT_TRUE(ini.m_Dirty);
    // Sections and keys come out in reverse of the order they were added: b before a, and the
    // written w before y and x.
    EXPECT_EQ(Stored(ini), "[b]\r\nz=3\r\n[a]\r\nw=5\r\ny=2\r\nx=1\r\n");
    EXPECT_FALSE(ini.m_Dirty);
}

TEST(IniFile, LayoutVariantsParseAlike)
{
    const std::string expected = "[b]\r\nz=3\r\n[a]\r\ny=2\r\nx=1\r\n";
    // Each variant yields the same store: LF or CRLF line ends, comment lines, padding around
    // names and values, a leading byte order mark and lines before the first section all make no
    // difference.
    const char* texts[] = {
        "[a]\nx=1\ny=2\n[b]\nz=3\n",
        "[a]\n; a comment\nx=1\ny=2\n[b]\nz=3",
        "# header comment\n\n[a]\n  x = 1   \n\ty=2 # note\n[b]\r\nz=3\r\n",
        "\xEF\xBB\xBF[a]\nx=1\ny=2\n[b]\nz=3\n",       // byte order mark
        "k=0\nstray text\n[a]\nx=1\ny=2\n[b]\nz=3\n",  // before the first section: ignored
    };
    for (const char* text : texts)
        EXPECT_EQ(Parsed(text), expected) << text;
}

TEST(IniFile, ValuesQuotesAndComments)
{
    IniFile ini;
    ini.LoadFromString("[s]\n"
                       "q=\" a;b \"\n"
                       "u=a ;note\n"
                       "h=x#y\n"
                       "s='p#q'  rest of line\n"
                       "e=\"\"\n"
                       "open=\"abc\n"
                       "sp=  spaced value \t\n"
                       "=nameless\n");
    // Quotes keep ';' and '#' in the value; an unquoted ';' or '#' ends it, text after a closing
    // quote is dropped, an unclosed quote runs to the line end, and a key name may be empty.
    struct { const char* key; const char* value; } cases[] = {
        {"q", " a;b"}, {"u", "a"}, {"h", "x"}, {"s", "p#q"}, {"e", ""},
        {"open", "abc"}, {"sp", "spaced value"}, {"", "nameless"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ini.ReadString("s", c.key, "<none>"), c.value) << c.key;
}

TEST(IniFile, MalformedLinesAreDroppedOrMerged)
{
    IniFile ini;
    ini.LoadFromString("[s]\n"
                       "empty=\n"
                       "commented= ; only a comment\n"
                       "kept=1\n"
                       "noequals\n"
                       "next=2\n"
                       "[broken\n"
                       "k=3");
    // A key whose value is empty, or only a comment, is not stored at all.
    EXPECT_EQ(ini.FindKey("s", "empty"), nullptr);
    EXPECT_EQ(ini.FindKey("s", "commented"), nullptr);
    EXPECT_STREQ(ini.ReadString("s", "kept", nullptr), "1");
    // A line without '=' becomes the start of the next key's name.
    EXPECT_STREQ(ini.ReadString("s", "noequals\nnext", nullptr), "2");
    // A '[' without ']' opens no section; what follows has no home.
    EXPECT_EQ(ini.FindSection("broken"), nullptr);

    // Without a section nothing is stored, so the flush is empty; "[]" makes a section with an
    // empty name, a section name may span lines, and only the first '=' splits name from value.
    EXPECT_EQ(Parsed("no sections at all\nk=v\n"), "");
    EXPECT_EQ(Parsed(""), "");
    EXPECT_EQ(Parsed("[]\nk=v"), "[]\r\nk=v\r\n");
    EXPECT_EQ(Parsed("[multi\nline]\nk=v"), "[multi\nline]\r\nk=v\r\n");
    EXPECT_EQ(Parsed("[s]\nk=v=w\n"), "[s]\r\nk=v=w\r\n");
}

TEST(IniFile, DuplicateNamesFindTheLastOne)
{
    IniFile ini;
    ini.LoadFromString("[a]\nonly=1\nk=first\nk=second\n[a]\nother=2\n");
    // Lookups find the later [a] and the later k; names are compared case-sensitively.
    EXPECT_EQ(ini.FindKey("a", "only"), nullptr);  // the first [a] is hidden
    EXPECT_STREQ(ini.ReadString("a", "other", nullptr), "2");

    IniFile keys;
    keys.LoadFromString("[a]\nk=first\nk=second\n");
    EXPECT_STREQ(keys.ReadString("a", "k", nullptr), "second");
    EXPECT_STREQ(keys.ReadString("A", "k", "dflt"), "dflt");  // case matters
}

TEST(IniFile, NumbersFromValues)
{
    IniFile ini;
    ini.LoadFromString("[n]\ni=12abc\nbad=abc\nneg=-7\nbig=99999999999\nf=2.5\nfbad=x\nhuge=1e300\n");
    // ReadInteger takes the leading digits ("12abc" gives 12), gives 0 when there are none and
    // clamps overflow to INT32_MAX; the default is used only when the key or section is missing.
    // ReadFloat likewise gives 0 for text, and 1e300 overflows a float to infinity.
    EXPECT_EQ(ini.ReadInteger("n", "i", 5), 12);
    EXPECT_EQ(ini.ReadInteger("n", "bad", 5), 0);
    EXPECT_EQ(ini.ReadInteger("n", "neg", 5), -7);
    EXPECT_EQ(ini.ReadInteger("n", "big", 5), INT32_MAX);
    EXPECT_EQ(ini.ReadInteger("n", "missing", 5), 5);
    EXPECT_EQ(ini.ReadInteger("nosection", "i", -1), -1);
    EXPECT_EQ(ini.ReadFloat("n", "f", 1.0f), 2.5f);
    EXPECT_EQ(ini.ReadFloat("n", "fbad", 1.0f), 0.0f);
    EXPECT_EQ(ini.ReadFloat("n", "missing", 1.5f), 1.5f);
    EXPECT_TRUE(std::isinf(ini.ReadFloat("n", "huge", 0.0f)));
}

TEST(IniFile, WritesAndDeletes)
{
    IniFile ini;
    // A null section or key is refused with 0; a null value is stored as an empty one.
    EXPECT_EQ(ini.WriteString(nullptr, "k", "v"), 0);
    EXPECT_EQ(ini.WriteString("s", nullptr, "v"), 0);
    EXPECT_EQ(ini.WriteString("s", "k", "v1"), 1);
    EXPECT_EQ(ini.WriteString("s", "k", "v2"), 1);
    EXPECT_EQ(ini.WriteString("s", "j", nullptr), 1);
    EXPECT_EQ(Stored(ini), "[s]\r\nj=\r\nk=v2\r\n");

    EXPECT_EQ(ini.DeleteKey("s", "k"), 1);
    EXPECT_EQ(ini.DeleteKey("s", "k"), 0);
    EXPECT_EQ(ini.DeleteKey("t", "k"), 0);
    // Each successful delete marks the file changed; deleting what is not there returns 0.
    EXPECT_TRUE(ini.m_Dirty);
    ini.WriteString("t", "x", "1");
    EXPECT_EQ(ini.DeleteSection("s"), 1);
    EXPECT_EQ(ini.DeleteSection("s"), 0);
    EXPECT_EQ(Stored(ini), "[t]\r\nx=1\r\n");
}

TEST_F(IniFileTest, IniReadsSaveAreaFirstAndFlushesThere)
{
    // With no copy in the save area, the bundle asset is read and its contents are logged; the
    // flush then writes to the save area, and the next open reads that copy.
    WriteFile(m_Prog + "/assets/cfg/opts.ini", "[v]\nfrom=bundle\n");
    {
        ConsoleCapture console;
        IniFile ini("cfg/opts.ini", true);
        EXPECT_STREQ(ini.ReadString("v", "from", nullptr), "bundle");
        EXPECT_NE(console.Text().find("cfg/opts.ini file contents: [v]\nfrom=bundle\n\n"), std::string::npos);
        ini.WriteString("v", "from", "save");
        MemoryManager::Free(ini.Flush());
    }
    EXPECT_EQ(ReadFile(SaveDir() + "cfg/opts.ini"), "[v]\r\nfrom=save\r\n");
    IniFile again("cfg/opts.ini", false);
    EXPECT_STREQ(again.ReadString("v", "from", nullptr), "save");

    // Not changed: a flush writes nothing.
    std::filesystem::remove(SaveDir() + "cfg/opts.ini");
    MemoryManager::Free(again.Flush());
    EXPECT_FALSE(std::filesystem::exists(SaveDir() + "cfg/opts.ini"));

    IniFile missing("nothing.ini", false);
    // A file found nowhere leaves no sections, and parsing it reports 0.
    EXPECT_EQ(missing.m_Sections, nullptr);
    EXPECT_EQ(missing.Parse(), 0);
}

TEST_F(IniFileTest, SystemCommandFlushesAndStoresNothing)
{
    IniFile ini("forced.ini", false);
    ini.WriteString("s", "k", "v");
    // This section, key and value together force a write to disk; SYSTEM_COMMAND is never stored
    // as a section, whatever the key.
    EXPECT_EQ(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"), 1);
    EXPECT_EQ(ReadFile(SaveDir() + "forced.ini"), "[s]\r\nk=v\r\n");
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_EQ(ini.WriteString("SYSTEM_COMMAND", "other", "x"), 1);
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
}

TEST_F(IniFileTest, FailedFlushKeepsChangesAndSaysSo)
{
    // A folder in the file's place makes the write fail: the text is still returned, the changes
    // stay marked and one message is printed.
    std::filesystem::create_directories(SaveDir() + "blocked.ini");  // a folder where the file goes
    IniFile ini("blocked.ini", false);
    ini.WriteString("s", "k", "v");
    GetSavePrePend();
    ConsoleCapture console;
    EXPECT_EQ(Stored(ini), "[s]\r\nk=v\r\n");
    EXPECT_TRUE(ini.m_Dirty);
    EXPECT_EQ(console.Text(), "Failed to write INI file blocked.ini\n");

    // With the folder gone the same flush succeeds and clears the changed flag.
    std::filesystem::remove(SaveDir() + "blocked.ini");
    Stored(ini);
    EXPECT_FALSE(ini.m_Dirty);
    EXPECT_EQ(ReadFile(SaveDir() + "blocked.ini"), "[s]\r\nk=v\r\n");

    // A name that climbs out of the save area with ".." is not written, and its changes stay
    // pending.
    IniFile refused("../outside.ini", false);
    refused.WriteString("s", "k", "v");
    Stored(refused);
    EXPECT_TRUE(refused.m_Dirty);
    EXPECT_FALSE(std::filesystem::exists(m_Home + "/.config/outside.ini"));
}
