/*
 * Checks the file-name helpers: splitting a path into folder, name and extension, creating folder
 * chains, and reading the executable's name. Helpers that return new text go through Take, which
 * copies the text and then frees it. ForceDirectories is tested against the fixture's folders, and
 * the executable name is tested both with a set value and with the process's own link.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../IO/FileRootsFixture.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/Support_FileM.h"
#include "TestSupport.h"

namespace {

// Calls a helper that returns a new text and frees it.
std::string Take(char* text)
{
    // A null return becomes "<null>", so the test reports a plain mismatch instead of building a
    // string from a null pointer.
    std::string s = text != nullptr ? text : "<null>";
    // The copy is taken first because the helper's text is owned by the caller and is freed here.
    MemoryManager::Free(text);
    return s;
}

} // namespace

TEST(SupportFile, NameSplitting)
{
    // The extension comes from the last '.' in the whole path, even inside the folder part:
    // "dir.x/file" gives ".x/file".
    struct { const char* path; const char* dir; const char* name; const char* ext; } cases[] = {
        {"a/b\\c/d", "a/b", "c/d", ""},   // the last '\' wins over later '/'
        {"dir.x/file", "dir.x", "file", ".x/file"},
        {"/top", "", "top", ""},          // a separator in first place gives no folder
        {"x/y.tar.gz", "x", "y.tar.gz", ".gz"},
        {"plain", "", "plain", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Take(ExtractFileDir(c.path)), c.dir) << c.path;
        EXPECT_EQ(Take(ExtractFileName(c.path)), c.name) << c.path;
        EXPECT_EQ(Take(ExtractFileExt(c.path)), c.ext) << c.path;
    }
    const char* p = "c/d";
    // The drive helper hands back the very pointer it was given, with no new text to free.
    EXPECT_EQ(ExtractFileDrive(p), p);
    EXPECT_EQ(Take(NewEmptyString()), "");
    EXPECT_EQ(GetTempDirectory(), nullptr);
}

TEST_F(FileRootsTest, ForceDirectoriesCreatesParentsAndDropsOneSeparator)
{
    // A writable two-character buffer: the call reports success, yet nothing appears under the
    // program folder.
    char shortPath[] = "ab";
    EXPECT_TRUE(ForceDirectories(shortPath));
    EXPECT_FALSE(std::filesystem::exists(m_Prog + "/ab"));
    EXPECT_FALSE(ForceDirectories(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(ForceDirectories(""));

    std::string nested = m_Root + "/n1/n2/n3/";
    std::string text = nested;
    // A writable buffer is needed because the trailing separator is cut off in place.
    EXPECT_TRUE(ForceDirectories(text.data()));
    EXPECT_EQ(std::string(text.c_str()), m_Root + "/n1/n2/n3");  // one separator removed in place
    EXPECT_TRUE(DirectoryExists((m_Root + "/n1/n2/n3").c_str()));
    // A chain that already exists still counts as success.
    EXPECT_TRUE(ForceDirectories(nested.c_str()));  // already there

    WriteFile(m_Root + "/file", "x");
    // A regular file in the chain makes creation fail and is left as a file.
    EXPECT_FALSE(ForceDirectories((m_Root + "/file/sub").c_str()));
    EXPECT_FALSE(DirectoryExists((m_Root + "/file").c_str()));

    // Only the text before the last '\' counts as the parent, so p1 is made but p1/p2 is not.
    ForceParentDirectories((m_Root + "/p1\\p2/f.txt").c_str());  // cut at the last '\'
    EXPECT_TRUE(DirectoryExists((m_Root + "/p1").c_str()));
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/p1/p2"));
    ForceParentDirectories((m_Root + "/q1/q2/f.txt").c_str());
    EXPECT_TRUE(DirectoryExists((m_Root + "/q1/q2").c_str()));
    // A bare file name has no parent folder to create.
    ForceParentDirectories("nofolder.txt");
}

TEST(SupportFile, ExeNameIsReadOnceAndLogged)
{
    // A set name takes the place of the link lookup.
    SupportFile_SetExeName("/opt/game/brickloom");
    {
        ConsoleCapture console;
        EXPECT_STREQ(GetExeName(), "/opt/game/brickloom");
        // The second call logs nothing, so the captured text holds a single line.
        GetExeName();
        EXPECT_EQ(console.Text(), "ExeName= /opt/game/brickloom\n");
    }
    // Clearing the set name makes the next call read the target of /proc/self/exe.
    SupportFile_SetExeName(nullptr);
    ConsoleCapture console;
    std::string real = GetExeName();
    EXPECT_EQ(real, std::filesystem::read_symlink("/proc/self/exe").string());
}
