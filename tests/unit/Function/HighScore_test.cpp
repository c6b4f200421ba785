// The high-score table, its built-ins, hiscore.dat and draw_highscore.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../IO/FileRootsFixture.h"
#include "BuiltinTest.h"
#include "Function/Function_HighScore.h"
#include "Function/Function_Services.h"
#include "Run/Run_Global.h"

namespace {

// The table as "name:score" per place, "-" for an absent name.
std::string Table() {
  // The places are read one by one and joined into a single text, so a test compares the whole
  // table, order included, in one check.
  std::string out;
  for (int place = 1; place <= kHighScorePlaces; ++place) {
    const char* name = HighScore_GetName(place);
    // A null name prints as "-", which keeps a nameless entry apart from the "<nobody>"
    // placeholder.
    out += std::string(place > 1 ? "," : "") + (name != nullptr ? name : "-") + ":" +
           std::to_string(HighScore_GetScore(place));
  }
  return out;
}

// Appends count "<nobody>:0" entries after before, with a comma only once the text is non-empty.
// For example, Nobodies(2, "a:1") gives "a:1,<nobody>:0,<nobody>:0", and Nobodies(10) is a fresh
// table.
std::string Nobodies(int count, const std::string& before = "") {
  std::string out = before;
  for (int i = 0; i < count; ++i) out += std::string(out.empty() ? "" : ",") + "<nobody>:0";
  return out;
}

// Settings and the table are reset both before and after each test, so strings set by
// highscore_set_strings or a score in g_Score do not carry into the next test.
class HighScoreTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    g_HighScoreSettings = HighScoreSettings{};
    HighScore_Init();
    HighScore_AddFunctions();
  }
  void TearDown() override {
    g_HighScoreSettings = HighScoreSettings{};
    HighScore_Init();
    g_Score = 0;
    BuiltinTest::TearDown();
  }
};

// Checks that an equal score goes after the one already there, and that a score only equal to the
// tenth place does not enter.
TEST_F(HighScoreTest, AddingKeepsTheTenBestInOrder) {
  EXPECT_EQ(Table(), Nobodies(10));
  Call("highscore_add", {S("zero"), R(0)});  // only equals the tenth
  EXPECT_EQ(Table(), Nobodies(10));
  Call("highscore_add", {S("one"), R(1)});
  Call("highscore_add", {S("a"), R(50)});
  Call("highscore_add", {S("b"), R(40)});
  Call("highscore_add", {S("c"), R(50)});  // after the equal one
  Call("highscore_add", {R(7), R(30)});    // a real names nobody
  g_Score = 20;
  Call("highscore_add_current", {});
  // The scores are 50, 50, 40, 30, 20 and 1; the four places left are still placeholders. The real
  // name gives an absent "-", and highscore_add_current uses the default name "DEFAULT".
  EXPECT_EQ(Table(), Nobodies(4, "a:50,c:50,b:40,-:30,DEFAULT:20,one:1"));
  EXPECT_EQ(Text("highscore_name", {R(4)}), "");
  for (int i = 0; i < 4; ++i) Call("highscore_add", {S("late"), R(2 + i)});
  EXPECT_EQ(Table(), "a:50,c:50,b:40,-:30,DEFAULT:20,late:5,late:4,late:3,late:2,one:1");
  // After rounding to 2 it ties late:2 and goes after it, which pushes one:1 out of the ten
  // places.
  Call("highscore_add", {S("new"), R(2.5)});  // rounds to 2: after the equal one, and the tenth drops out
  EXPECT_EQ(Table(), "a:50,c:50,b:40,-:30,DEFAULT:20,late:5,late:4,late:3,late:2,new:2");
  // The place argument is rounded too, so 1.4 reads place 1.
  EXPECT_EQ(Real("highscore_value", {R(1.4)}), 50.0);
  EXPECT_EQ(Text("highscore_name", {R(3)}), "b");
}

TEST_F(HighScoreTest, PlacesOutsideTheTableAnswerZeroAndTheEmptyText) {
  Call("highscore_add", {S("top"), R(9)});
  // 0 and negative places fall below place 1; 11 and 1e12 fall past the last place.
  for (double place : {0.0, 11.0, -1.0, 1e12}) {
    EXPECT_EQ(Real("highscore_value", {R(place)}), 0.0) << place;
    EXPECT_EQ(Text("highscore_name", {R(place)}), "") << place;
  }
}

TEST_F(HighScoreTest, ClearingUsesTheNobodyText) {
  Call("highscore_add", {S("x"), R(3)});
  Call("highscore_clear", {});
  EXPECT_EQ(Table(), Nobodies(10));
  Call("highscore_set_strings", {S("Best"), S("nobody yet"), S("esc")});
  Call("highscore_clear", {});
  EXPECT_EQ(Text("highscore_name", {R(10)}), "nobody yet");
  EXPECT_EQ(g_HighScoreSettings.caption, "Best");
  Call("highscore_set_font", {S("Sans"), R(14.5), R(0)});
  // The font call prints a no-implementation line but still stores the size, 14.5 cut to 14.
  EXPECT_EQ(Console(), "Function F_HighscoreSetFont has no implementation.\n\n");
  EXPECT_EQ(g_HighScoreSettings.fontSize, 14);
}

TEST_F(HighScoreTest, FileLayout) {
  const std::string fresh = HighScore_Encode();
  // The header is 8 bytes and each placeholder takes 4 + 8 + 4 bytes: 8 + 10 × 16 = 168.
  ASSERT_EQ(fresh.size(), 168u);
  // "HISC", then the total length as a 32-bit little-endian value: 0xA8 = 168.
  EXPECT_EQ(fresh.substr(0, 8), std::string("HISC\xA8\0\0\0", 8));
  EXPECT_EQ(fresh.substr(8, 16), std::string("\x08\0\0\0<nobody>\0\0\0\0", 16));
  Call("highscore_add", {S("ab"), R(-2)});  // a negative score does not enter
  Call("highscore_add", {R(0), R(258)});    // absent name: length 0, its score kept
  Call("highscore_add", {S(std::string(300, 'n').c_str()), R(1)});
  const std::string bytes = HighScore_Encode();
  // Place 1 holds the absent name with length 0 and score 258 = 0x0102, stored little-endian.
  EXPECT_EQ(bytes.substr(8, 8), std::string("\0\0\0\0\x02\x01\0\0", 8));
  // Place 2 has a name length of 256 = 0x100.
  EXPECT_EQ(bytes.substr(16, 4), std::string("\0\x01\0\0", 4));  // the long name is cut to 256
  // The sizes are 8 (header) + 8 (absent name) + 264 (long name) + 8 × 16 (placeholders) = 408
  // bytes.
  EXPECT_EQ(bytes.size(), 168u - 16 + 256);
  // The length field repeats the whole size: 408 = 0x198.
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x98\x01\0\0", 4));
}

// Reading stops at the first entry that is not whole in the data (or longer
// than 256); that entry and the later ones keep what they held.
TEST_F(HighScoreTest, DamagedFilesNeverReadPastTheirData) {
  // Writes v as four little-endian bytes; the cast to uint32_t makes a negative value come out in
  // two's complement.
  auto le = [](int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
  };
  // Each entry is its name length, then the name bytes without a terminator, then its score.
  auto entry = [&](const std::string& name, int32_t score) { return le(int32_t(name.size())) + name + le(score); };
  // The length in the header counts the 8 header bytes as well as the body.
  auto file = [&](const std::string& body) { return "HISC" + le(int32_t(8 + body.size())) + body; };
  // The empty name reads back as an absent name, which prints as "-".
  const std::string two = entry("ann", 5) + entry("", 4);
  struct Case {
    const char* what;
    std::string bytes;
    std::string table;
  } cases[] = {
      {"short", "HIS", Nobodies(10)},
      {"foreign", "HXSC" + le(8), Nobodies(10)},
      {"length past the data", "HISC" + le(9), Nobodies(10)},
      {"no entries", file(""), Nobodies(10)},
      {"two entries", file(two), Nobodies(8, "ann:5,-:4")},
      {"name past the end", file(two + le(40) + "abc"), Nobodies(8, "ann:5,-:4")},
      {"score cut short", file(two + le(1) + "z" + "\x01\x02"), Nobodies(8, "ann:5,-:4")},
      {"length cut short", file(two + "\x01\x02"), Nobodies(8, "ann:5,-:4")},
      {"name of 257", file(entry("a", 1) + entry(std::string(257, 'x'), 2)), Nobodies(9, "a:1")},
      {"negative length", file(le(-4) + "abcd" + le(1)), Nobodies(10)},
      {"name with a zero byte", file(entry(std::string("ab\0cd", 5), 3)), Nobodies(9, "ab:3")},
      {"name of 256", file(entry(std::string(256, 'y'), 6)), Nobodies(9, std::string(256, 'y') + ":6")},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh table, because a decode that stops early leaves the remaining
    // places untouched.
    HighScore_Init();
    // A copy of exactly the file's bytes, so a read past them is caught by
    // the sanitizers.
    std::vector<uint8_t> data(c.bytes.begin(), c.bytes.end());
    HighScore_Decode(data.data(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(Table(), c.table) << c.what;
  }
}

// TearDown rebuilds the table so that entries saved or loaded here do not reach other tests.
class HighScoreFileTest : public FileRootsTest {
 protected:
  void TearDown() override {
    HighScore_Init();
    FileRootsTest::TearDown();
  }
};

TEST_F(HighScoreFileTest, SavedTableLoadsBackWithItsConsoleLines) {
  HighScore_Init();
  HighScore_Add("Ann", 300);
  HighScore_Add(nullptr, 200);
  HighScore_Save();
  const std::string path = m_Home + "/.config/game/hiscore.dat";
  ASSERT_TRUE(std::filesystem::exists(path));
  // Ann takes 4 + 3 + 4 = 11 bytes and the absent name 8, in place of two 16-byte placeholders:
  // 168 − 8 − 8 + 3.
  EXPECT_EQ(std::filesystem::file_size(path), 168u - 8 - 8 + 3);
  HighScore_Init();
  ConsoleCapture console;
  HighScore_Load();
  EXPECT_EQ(Table(), Nobodies(8, "Ann:300,-:200"));
  const std::string& text = console.Text();
  // The entries ending in "= " are prefixes only, so the value printed after them is not checked.
  const std::string lines[] = {"filename = " + path + "\n", "Reading highscore file\n",
                               "Finished reading highscore file = ", "Free previous name = ",
                               "Alloc new name = 4\nname is = Ann\n", "Free previous name = ",
                               "Free previous name = ", "Alloc new name = 9\nname is = <nobody>\n",
                               "finished reading HighScores!!\n"};
  // Each search starts after the previous match, which enforces the order; the final check then
  // allows nothing after the last line.
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found + line.size();
  }
  EXPECT_EQ(at, text.size());
}

TEST_F(HighScoreFileTest, MissingFileKeepsThePlaceholders) {
  HighScore_Init();
  ConsoleCapture console;
  HighScore_Load();
  EXPECT_EQ(Table(), Nobodies(10));
  EXPECT_NE(console.Text().find("Finished reading highscore file = 00000000\nfinished reading HighScores!!\n"),
            std::string::npos);
}

// Every draw call is recorded as "x,y text separation width", with the coordinates truncated and
// "(none)" for null text.
std::vector<std::string> g_Drawn;
void RecordDraw(float x, float y, const char* text, int separation, int width) {
  g_Drawn.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + " " + (text ? text : "(none)") +
                    " " + std::to_string(separation) + " " + std::to_string(width));
}
// A fixed width of 7 pixels per character makes the right-aligned positions predictable.
int SevenPerChar(const char* text, int, int) { return 7 * int(std::strlen(text)); }

TEST_F(HighScoreTest, DrawingPutsNamesLeftAndScoresRightInTenRows) {
  const HighScoreTextOps recorder = {RecordDraw, SevenPerChar};
  // SetTextOps returns the ops it replaces, and these are put back at the end of the test.
  const HighScoreTextOps previous = HighScore_SetTextOps(&recorder);
  Call("highscore_add", {S("Ann"), R(1234)});
  Call("highscore_add", {R(0), R(56)});
  g_Drawn.clear();
  Call("draw_highscore", {R(0), R(0), R(200), R(100)});
  // One name and one score for each of the ten places.
  ASSERT_EQ(g_Drawn.size(), 20u);
  EXPECT_EQ(g_Drawn[0], "0,0 Ann -1 -1");
  // The score ends at the right edge: 200 − 7 × 4 = 172.
  EXPECT_EQ(g_Drawn[1], "172,0 1234 -1 -1");
  EXPECT_EQ(g_Drawn[2], "0,10 (none) -1 -1");
  EXPECT_EQ(g_Drawn[3], "186,10 56 -1 -1");
  // Place 10 lies nine rows of 10 pixels down, and its "0" starts at 200 − 7 = 193.
  EXPECT_EQ(g_Drawn[19], "193,90 0 -1 -1");
  // Corners and row height round to the nearest integer, ties to even.
  g_Drawn.clear();
  Call("draw_highscore", {R(2.5), R(1.5), R(102.4), R(46.5)});
  // The corners round as 2.5 → 2, 1.5 → 2 and 102.4 → 102, so the score 1234 starts at 102 − 28 =
  // 74.
  EXPECT_EQ(g_Drawn[0], "2,2 Ann -1 -1");
  EXPECT_EQ(g_Drawn[1], "74,2 1234 -1 -1");
  // Rows fall 4 pixels apart here, which puts place 10 at 2 + 9 × 4 = 38.
  EXPECT_EQ(g_Drawn[18], "2,38 <nobody> -1 -1");
  HighScore_SetTextOps(&previous);
}

}  // namespace
