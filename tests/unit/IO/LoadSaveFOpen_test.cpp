/*
 * Tests LoadSave_fopen and the stdio-like readers on a LoadSaveFile. A name is looked up in the
 * bundle's assets folder before the save area, and text mode skips a UTF-8 byte order mark. fseek,
 * ftell, fread, fgetc, feof, feol and ReadReal are checked inside the data, past its end and
 * before its start. Files are laid out with the FileRootsTest roots.
 */
#include <gtest/gtest.h>

#include <string>

#include "FileRootsFixture.h"
#include "Support/LoadSaveFOpen.h"

using LoadSaveFOpenTest = FileRootsTest;

TEST_F(LoadSaveFOpenTest, OpensBundleFirstThenSaveArea)
{
    WriteFile(m_Prog + "/assets/both.txt", "B");
    WriteFile(SaveDir() + "both.txt", "S");
    WriteFile(SaveDir() + "Only.txt", "s");

    // Both copies exist and the bundle copy wins; the mixed-case name still finds the lower-case
    // file in assets.
    LoadSaveFile* f = LoadSave_fopen("Both.TXT", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LoadSave_fgetc(f), 'B');
    LoadSave_fclose(f);

    f = LoadSave_fopen("Only.txt", "rb");  // the save area keeps its case
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LoadSave_fgetc(f), 's');
    LoadSave_fclose(f);

    EXPECT_EQ(LoadSave_fopen("missing.txt", "rt"), nullptr);
    EXPECT_EQ(LoadSave_fopen("../prog/assets/both.txt", "rt"), nullptr);
    LoadSave_fclose(nullptr);
}

TEST_F(LoadSaveFOpenTest, TextModeSkipsByteOrderMark)
{
    WriteFile(m_Prog + "/assets/bom.txt", "\xEF\xBB\xBF" "A");
    WriteFile(m_Prog + "/assets/short.txt", "\xEF\xBB");

    LoadSaveFile* f = LoadSave_fopen("bom.txt", "rt");
    ASSERT_NE(f, nullptr);
    // The three mark bytes are skipped, so reading starts at 'A'; binary mode and a file holding
    // only two mark bytes start at 0 below.
    EXPECT_EQ(LoadSave_ftell(f), 3);
    EXPECT_EQ(LoadSave_fgetc(f), 65);
    EXPECT_EQ(LoadSave_fgetc(f), 255);
    EXPECT_TRUE(LoadSave_feof(f));
    EXPECT_EQ(LoadSave_ftell(f), 5);  // reading at the end still moves on by one
    EXPECT_EQ(LoadSave_fgetc(f), 255);
    EXPECT_EQ(LoadSave_ftell(f), 6);
    EXPECT_TRUE(LoadSave_feof(f));
    EXPECT_TRUE(LoadSave_feol(f));
    char none[4] = {};
    EXPECT_EQ(LoadSave_fread(none, 1, 4, f), 0);
    double v = 7;
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 0);
    EXPECT_EQ(v, 7);
    // fseek returns the position it left, here 6, and moves 2 back to 4.
    EXPECT_EQ(LoadSave_fseek(f, -2, 1), 6);  // back from past the end
    EXPECT_EQ(LoadSave_ftell(f), 4);
    LoadSave_fclose(f);

    f = LoadSave_fopen("bom.txt", "rb");
    EXPECT_EQ(LoadSave_ftell(f), 0);
    LoadSave_fclose(f);
    f = LoadSave_fopen("short.txt", "rt");
    EXPECT_EQ(LoadSave_ftell(f), 0);
    LoadSave_fclose(f);
}

TEST_F(LoadSaveFOpenTest, SeekReadAndLineEnds)
{
    WriteFile(m_Prog + "/assets/data.bin", "0123456789\r\nxy");
    LoadSaveFile* f = LoadSave_fopen("data.bin", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->size, 14);

    // Rows are offset, whence, the old position fseek returns and the new ftell. Whence 2 counts
    // back from the end: 14 - (-5) = 19, 14 - 2 = 12, and 14 - 20 clamps to 0. Any result below 0
    // clamps to 0 (7 - 100), a place past the end is kept (100), and the unknown whence 7 leaves
    // the position alone.
    struct { int64_t offset; int whence; int32_t before; int32_t after; } seeks[] = {
        {0, 2, 0, 14},  {4, 0, 14, 4},  {3, 1, 4, 7},   {-100, 1, 7, 0},
        {100, 0, 0, 100}, {-5, 2, 100, 19}, {20, 2, 19, 0}, {3, 7, 0, 0},
        {-3, 1, 0, 0},  {2, 2, 0, 12},
    };
    for (const auto& s : seeks) {
        EXPECT_EQ(LoadSave_fseek(f, s.offset, s.whence), s.before) << s.offset << "/" << s.whence;
        EXPECT_EQ(LoadSave_ftell(f), s.after);
    }

    LoadSave_fseek(f, 8, 0);
    char buf[16] = {};
    // The result counts bytes, not items.
    EXPECT_EQ(LoadSave_fread(buf, 4, 4, f), 6);  // 4 items of 4 with 6 left
    EXPECT_EQ(std::string(buf, 6), "89\r\nxy");
    EXPECT_EQ(LoadSave_fread(buf, 1, 1, f), 0);
    LoadSave_fseek(f, 0, 0);
    EXPECT_EQ(LoadSave_fread(buf, -1, 4, f), 0);
    // A negative size reads nothing, and a size times count that overflows 64 bits still reads all
    // 14 bytes.
    EXPECT_EQ(LoadSave_fread(buf, int64_t(1) << 40, int64_t(1) << 40, f), 14);

    LoadSave_fseek(f, 9, 0);
    EXPECT_FALSE(LoadSave_feol(f));
    LoadSave_fseek(f, 10, 0);
    // feol is true on '\r' at 10, on '\n' at 11 and at the end, and false on '9' at 9.
    EXPECT_TRUE(LoadSave_feol(f));
    LoadSave_fseek(f, 11, 0);
    EXPECT_TRUE(LoadSave_feol(f));
    LoadSave_fseek(f, 0, 2);
    EXPECT_TRUE(LoadSave_feol(f));

    // file_bin_seek keeps any position, one before the start too: nothing
    // is read from before the data.
    f->position = -3;
    EXPECT_EQ(LoadSave_fread(buf, 1, 4, f), 0);
    EXPECT_FALSE(LoadSave_feol(f));
    double v = 7;
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(LoadSave_ftell(f), -3);
    EXPECT_EQ(LoadSave_fgetc(f), 255);
    LoadSave_fclose(f);
}

TEST_F(LoadSaveFOpenTest, ReadRealStopsAfterTheNumber)
{
    WriteFile(m_Prog + "/assets/nums.txt", "  12.5x \t-3e2\n  abc");
    WriteFile(m_Prog + "/assets/tail.txt", "7.25");
    LoadSaveFile* f = LoadSave_fopen("nums.txt", "rt");
    ASSERT_NE(f, nullptr);
    double v = 0;
    // ReadReal skips blanks, returns how many characters the number took ("12.5" is 4) and leaves
    // the position on the next character.
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 4);
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(LoadSave_fgetc(f), 'x');
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 4);
    EXPECT_EQ(v, -300.0);
    v = 99;
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 0);  // no number: rests after the blanks
    EXPECT_EQ(v, 99);
    // The skipped blanks include the newline: 13 to 15 hold '\n' and two spaces, so it rests on
    // 'a' at 16.
    EXPECT_EQ(LoadSave_ftell(f), 16);
    LoadSave_fseek(f, 0, 2);
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 0);
    LoadSave_fclose(f);

    // A number that runs to the very end of the data.
    f = LoadSave_fopen("tail.txt", "rt");
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 4);
    EXPECT_EQ(v, 7.25);
    EXPECT_TRUE(LoadSave_feof(f));
    LoadSave_fclose(f);
}
