/*
 * Tests how LoadSave maps game file names onto disk and reads and writes whole files. The save
 * area is HOME/.config/<game>/, built once and created, and bundle files sit under assets/ in the
 * working directory. A name that would leave either folder or holds control characters maps to an
 * empty path. Writes create parent folders, reads and existence checks accept only regular files,
 * and CStream loads the save area before the bundle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileRootsFixture.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Support_Stream.h"
#include "TestSupport.h"

namespace {

// Returns the mapped path, or an empty string where the name is refused, since a refusal leaves
// the buffer empty.
std::string SavePath(const char* name)
{
    char buffer[2048];
    LoadSave_SavePath(buffer, sizeof(buffer), name);
    return buffer;
}

std::string BundlePath(const char* name)
{
    char buffer[2048];
    LoadSave_BundlePath(buffer, sizeof(buffer), name);
    return buffer;
}

} // namespace

TEST_F(FileRootsTest, SaveAreaPrefixIsBuiltOnceAndCreated)
{
    ConsoleCapture console;
    std::string prefix = GetSavePrePend();
    EXPECT_EQ(prefix, SaveDir());
    EXPECT_TRUE(std::filesystem::is_directory(SaveDir()));
    // The prefix is printed when it is built, so the unchanged capture after the second call shows
    // it came from the cache.
    EXPECT_EQ(console.Text(), "SavePrePend " + SaveDir() + " \n");
    GetSavePrePend();
    EXPECT_EQ(console.Text(), "SavePrePend " + SaveDir() + " \n");  // built once
}

TEST_F(FileRootsTest, GameNameBecomesOneSafeFolderName)
{
    // Slashes, backslashes and tabs become '_', a name made only of dots has each dot replaced,
    // and spaces are kept.
    struct { const char* name; const char* folder; } cases[] = {
        {"My Game", "My Game"}, {"a/b\\c", "a_b_c"}, {"..", "__"}, {".", "_"}, {"x\ty", "x_y"},
    };
    for (const auto& c : cases) {
        SetGameName(c.name);
        EXPECT_EQ(std::string(GetSavePrePend()), m_Home + "/.config/" + c.folder + "/") << c.name;
    }
    SetGameName("");
    EXPECT_STREQ(GetSavePrePend(), "");
}

TEST_F(FileRootsTest, NamesMapIntoTheirFolderOrAreRefused)
{
    const std::string save = SaveDir();
    // Both maps turn backslashes into slashes; only the bundle map lowercases ASCII letters, and
    // non-ASCII bytes pass unchanged. A leading "assets" is cut whether or not a separator
    // follows. "..name" is allowed because only a whole ".." part is refused.
    struct { const char* name; std::string saved; std::string bundled; } cases[] = {
        {"score.txt", save + "score.txt", "assets/score.txt"},
        {"Data\\Level1.TXT", save + "Data/Level1.TXT", "assets/data/level1.txt"},
        {"a/b/c.ini", save + "a/b/c.ini", "assets/a/b/c.ini"},
        {"assets\\x.txt", save + "/x.txt", "assets//x.txt"},
        {"assetsX.TXT", save + "X.TXT", "assets/x.txt"},
        {"..name", save + "..name", "assets/..name"},
        {"\xC3\x89t\xC3\xA9.txt", save + "\xC3\x89t\xC3\xA9.txt", "assets/\xC3\x89t\xC3\xA9.txt"},
        // Refused: they would leave the folder.
        {"..", "", ""},
        {"../x", "", ""},
        {"a/../../x", "", ""},
        {"a\\..\\x", "", ""},
        {"a\x01" "b", "", ""},
        {"a\x7f", "", ""},
        // A name that begins with a separator is appended too: it stays inside.
        {"/etc/passwd", save + "/etc/passwd", "assets//etc/passwd"},
        {"\\etc\\passwd", save + "/etc/passwd", "assets//etc/passwd"},
        // The folder itself, which no file operation can open as a file.
        {"", save, "assets/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SavePath(c.name), c.saved) << c.name;
        EXPECT_EQ(BundlePath(c.name), c.bundled) << c.name;
    }
    EXPECT_EQ(SavePath(nullptr), "");
    EXPECT_EQ(BundlePath(nullptr), "");

    // A path the save area produced maps onto itself; as a bundle name it
    // lies inside the bundle.
    std::string mapped = save + "Sub/f.dat";
    // The save prefix is recognised and cut before mapping, so the same path comes back; the
    // bundle map keeps it as a plain name, giving assets// and the full path.
    EXPECT_EQ(SavePath(mapped.c_str()), mapped);
    EXPECT_EQ(BundlePath(mapped.c_str()).rfind("assets//", 0), 0u);
    // ".." may not follow a cut prefix either.
    EXPECT_EQ(SavePath((save + "../x").c_str()), "");
}

TEST_F(FileRootsTest, MappedPathsMustFit)
{
    // 2100 characters cannot fit the 2048-byte buffer, so both maps refuse the name.
    std::string longName(2100, 'n');
    EXPECT_EQ(SavePath(longName.c_str()), "");
    EXPECT_EQ(BundlePath(longName.c_str()), "");
    char small[16];
    // "assets/a_rather_long_name.txt" needs 30 bytes against 16, so the call fails and empties the
    // buffer; "assets/abc.txt" needs 15 and fits.
    EXPECT_FALSE(LoadSave_BundlePath(small, sizeof(small), "a_rather_long_name.txt"));
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(LoadSave_BundlePath(small, sizeof(small), "abc.txt"));
}

TEST_F(FileRootsTest, WithoutHomeNamesStayInTheWorkingDirectory)
{
    // With no home set and HOME unset the prefix is empty, so save names become paths relative to
    // the working directory, with a leading assets/ or separator dropped.
    SupportFile_SetHome(nullptr);
    unsetenv("HOME");
    EXPECT_STREQ(GetSavePrePend(), "");
    EXPECT_EQ(SavePath("a\\b.txt"), "a/b.txt");
    EXPECT_EQ(SavePath("assets/b.txt"), "b.txt");  // never absolute
    EXPECT_EQ(SavePath("/b.txt"), "b.txt");
    EXPECT_EQ(LoadSave_WriteSaveFile("w.txt", "hi", 2), 1);
    // The working directory is the program folder, so the write lands there.
    EXPECT_EQ(ReadFile(m_Prog + "/w.txt"), "hi");
}

TEST_F(FileRootsTest, WritesGoToTheSaveAreaWithTheirFolders)
{
    EXPECT_EQ(LoadSave_WriteSaveFile("deep\\er/file.bin", "abc", 3), 1);
    EXPECT_EQ(ReadFile(SaveDir() + "deep/er/file.bin"), "abc");
    EXPECT_TRUE(LoadSave_SaveFileExists("deep/er/file.bin"));
    EXPECT_TRUE(FileExists("deep/er/file.bin"));
    EXPECT_FALSE(LoadSave_BundleFileExists("deep/er/file.bin"));

    int size = -1;
    void* data = LoadSave_ReadSaveFile("deep/er/file.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(static_cast<char*>(data), 3), "abc");
    MemoryManager::Free(data);

    EXPECT_EQ(LoadSave_WriteSaveFile("empty.txt", nullptr, 0), 1);
    data = LoadSave_ReadSaveFile("empty.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    // An empty file still yields a non-null block, one byte long, with size 0.
    EXPECT_EQ(MemoryManager::GetSize(data), 1);
    MemoryManager::Free(data);
}

TEST_F(FileRootsTest, RefusedAndImpossibleWritesTouchNothing)
{
    EXPECT_EQ(LoadSave_WriteSaveFile("../escape.txt", "x", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(m_Home + "/.config/escape.txt"));
    // A name that begins with a separator lies inside the save area too.
    EXPECT_EQ(LoadSave_WriteSaveFile("/tmp/inside.txt", "x", 1), 1);
    EXPECT_EQ(ReadFile(SaveDir() + "tmp/inside.txt"), "x");
    EXPECT_EQ(LoadSave_WriteSaveFile("", "x", 1), 0);  // the folder is not a file

    // A parent that is a file cannot become a folder.
    ASSERT_EQ(LoadSave_WriteSaveFile("plain", "x", 1), 1);
    // "plain" is now a file, so the folder for the child cannot be created and the write returns
    // 0.
    EXPECT_EQ(LoadSave_WriteSaveFile("plain/child", "x", 1), 0);

    testing::internal::CaptureStderr();
    // _WriteFile takes the path as given, without mapping; a missing folder or an empty path fails
    // with a message on stderr starting "_WriteFile: ".
    EXPECT_EQ(_WriteFile((m_Root + "/no/such/dir/f").c_str(), "x", 1), 0);
    EXPECT_EQ(_WriteFile("", "x", 1), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("_WriteFile: ", 0), 0u) << err;
    EXPECT_EQ(_WriteFile((m_Root + "/direct").c_str(), "xy", 2), 1);
    EXPECT_EQ(ReadFile(m_Root + "/direct"), "xy");
}

TEST_F(FileRootsTest, ReadsFindOnlyRegularFiles)
{
    std::filesystem::create_directories(SaveDir() + "folder");
    std::filesystem::create_directories(m_Prog + "/assets/bfolder");
    EXPECT_FALSE(LoadSave_SaveFileExists("folder"));
    // Folders count as files in neither area, and neither does the empty name, which maps to the
    // save folder itself.
    EXPECT_FALSE(LoadSave_BundleFileExists("bfolder"));
    EXPECT_FALSE(LoadSave_SaveFileExists(""));
    int size = 0;
    EXPECT_EQ(LoadSave_ReadSaveFile("folder", &size), nullptr);
    EXPECT_EQ(LoadSave_ReadFile((m_Prog + "/assets").c_str(), &size), nullptr);
    EXPECT_EQ(LoadSave_ReadFile(nullptr, &size), nullptr);
    EXPECT_EQ(LoadSave_ReadBundleFile("missing.txt", &size), nullptr);

    WriteFile(m_Prog + "/assets/data/level1.txt", "L1");
    // The bundle read lowercases the name and converts separators, so this finds data/level1.txt.
    void* data = LoadSave_ReadBundleFile("Data\\Level1.TXT", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(data), size_t(size)), "L1");
    MemoryManager::Free(data);
    EXPECT_TRUE(FileExists("DATA/LEVEL1.TXT"));  // found in the bundle
    EXPECT_FALSE(FileExists("../prog/assets/data/level1.txt"));
}

TEST_F(FileRootsTest, StreamLoadsSaveAreaFirstThenBundle)
{
    WriteFile(m_Prog + "/assets/both.dat", "bundle");
    WriteFile(m_Prog + "/assets/only.dat", "0123456789");
    WriteFile(SaveDir() + "both.dat", "saved");

    // A failed load leaves the stream empty: size 0 and null memory.
    CStream s(0);
    EXPECT_TRUE(s.LoadFromFile("both.dat", 0));
    ASSERT_EQ(s.GetSize(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetMemory()), 5), "saved");

    // The second argument is a byte offset into the file: skipping 4 of 10 bytes leaves 6.
    EXPECT_TRUE(s.LoadFromFile("only.dat", 4));
    ASSERT_EQ(s.GetSize(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetMemory()), 6), "456789");

    // 11 is past the 10-byte file, so nothing is loaded.
    EXPECT_FALSE(s.LoadFromFile("only.dat", 11));  // offset past the end
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_FALSE(s.LoadFromFile("missing.dat", 0));
    EXPECT_EQ(s.GetMemory(), nullptr);

    // SaveToFile writes the first position bytes to the path as given.
    CStream out(0);
    out.Write("abcdef", 6);
    out.SetPosition(4);
    out.SaveToFile((m_Root + "/saved.bin").c_str());
    EXPECT_EQ(ReadFile(m_Root + "/saved.bin"), "abcd");
}
