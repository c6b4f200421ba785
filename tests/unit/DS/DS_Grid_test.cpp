// Grids: bounds messages, regions, disks, grid-to-grid copies with overlap,
// statistics, searches, shuffle and sort.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Base/Random.h"
#include "DS_TestUtil.h"
#include "TestSupport.h"

namespace {

// Row-major picture of a grid: "1 2 3 / a b c" style, one token per cell.
std::string Picture(const CDS_Grid& g) {
  std::string out;
  for (int y = 0; y < g.Height(); ++y) {
    if (y > 0) out += " / ";
    for (int x = 0; x < g.Width(); ++x) {
      if (x > 0) out += " ";
      // Kind 1 is printed as its text, or as <null> when it has none; every other kind is printed
      // with %g, so a fresh 3 by 2 grid reads "0 0 0 / 0 0 0".
      const CValue* c = g.Cell(x, y);
      if (c->kind == 1) {
        out += c->str ? c->str : "<null>";
      } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%g", c->val);
        out += buf;
      }
    }
  }
  return out;
}

void Fill(CDS_Grid& g, std::initializer_list<const char*> cells) {
  int i = 0;
  for (const char* c : cells) {
    // Tokens fill the grid in row-major order: on a width-3 grid the fifth token (i = 4) lands at
    // x = 1, y = 1.
    int x = i % g.Width(), y = i / g.Width();
    // A leading '#' makes a real from the rest through atof; anything else, even "2", is stored as
    // a string, which the statistics test relies on.
    if (c[0] == '#')
      g.SetCell(0, x, y, Ref(Real(atof(c + 1))));
    else
      g.SetCell(0, x, y, Ref(Str(c)));
    ++i;
  }
}

TEST_F(DsTest, GridSingleCellsOutOfRangeOnlyWriteALine) {
  CDS_Grid g(3, 2);
  ConsoleCapture out;
  // x = 3 equals the width, so it is out of range. The first argument is only the grid number
  // echoed in the message, as GetCell's 4 shows below.
  g.SetCell(0, 3, 0, Ref(Real(5)));
  EXPECT_EQ(out.Text(), "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n");
  out.Clear();
  EXPECT_EQ(g.GetCell(4, -1, 0), nullptr);
  EXPECT_EQ(out.Text(), "Grid 4, index out of bounds reading [-1,0] - size is [3,2]\n");
  out.Clear();
  // y = 2 equals the height. ApplyCell reports as a write, and the final picture shows none of the
  // three calls touched a cell.
  g.ApplyCell(0, kDsOpAdd, 0, 2, Ref(Real(1)));
  EXPECT_EQ(out.Text(), "Grid 0, index out of bounds writing [0,2] - size is [3,2]\n");
  EXPECT_EQ(Picture(g), "0 0 0 / 0 0 0");
}

TEST_F(DsTest, GridRegionsClipAndApplyByKind) {
  CDS_Grid g(3, 2);
  ConsoleCapture out;
  // The corners are given reversed, yet the whole grid is set, so the region is normalised before
  // use.
  g.ApplyRegion(kDsOpSet, 2, 1, 0, 0, Ref(Real(1)));
  EXPECT_EQ(Picture(g), "1 1 1 / 1 1 1");
  // Corners far outside are clipped to the grid with no message, so every cell gets 2 added: 1 + 2
  // = 3.
  g.ApplyRegion(kDsOpAdd, -5, -5, 10, 10, Ref(Real(2)));
  EXPECT_EQ(Picture(g), "3 3 3 / 3 3 3");
  EXPECT_EQ(out.Text(), "");

  Fill(g, {"a", "a", "#1", "#2", "#2", "#2"});
  // This touches row 0 only. Adding a string to a string joins the texts ("a" becomes "ab"), and
  // adding it to the real 1 leaves the string "b".
  g.ApplyRegion(kDsOpAdd, 0, 0, 2, 0, Ref(Str("b")));
  EXPECT_EQ(Picture(g), "ab ab b / 2 2 2");
  // Multiplying by a real changes only real cells: row 0's strings keep their texts while row 1
  // goes from 2 to 4.
  g.ApplyRegion(kDsOpMultiply, 0, 0, 2, 1, Ref(Real(2)));
  EXPECT_EQ(Picture(g), "ab ab b / 4 4 4");
  g.ApplyRegion(kDsOpSet, 1, 1, 1, 1, Ref(Str("s")));
  EXPECT_EQ(Picture(g), "ab ab b / 4 s 4");
  // A string over a real keeps the cell's number; a string over a string is
  // a whole copy (the stored form shows the number).
  EXPECT_EQ(g.Cell(1, 1)->val, 4);
  g.ApplyRegion(kDsOpSet, 1, 1, 1, 1, Ref(Str("t")));
  EXPECT_EQ(Describe(g.Cell(1, 1)), "s:t");
  // After "t" is set over "s", the number is 0, not the 4 kept by the earlier string-over-real
  // set.
  EXPECT_EQ(g.Cell(1, 1)->val, 0);

  // Joined texts are cut to 1023 bytes.
  std::string long_text(1000, 'x');
  CDS_Grid t(1, 1);
  t.SetCell(0, 0, 0, Ref(Str(long_text.c_str())));
  // Joining two 1000-byte texts would give 2000 bytes; the check shows 1023 are kept.
  t.ApplyCell(0, kDsOpAdd, 0, 0, Ref(Str(long_text.c_str())));
  EXPECT_EQ(strlen(t.Cell(0, 0)->str), 1023u);

  // A string then a real in the same cell leaves no text behind.
  t.SetCell(0, 0, 0, Ref(Real(3)));
  EXPECT_EQ(t.Cell(0, 0)->str, nullptr);
  EXPECT_EQ(t.Cell(0, 0)->kind, 0);
}

TEST_F(DsTest, GridDisks) {
  CDS_Grid g(3, 3);
  // With radius 1 around (1,1), only the centre and its four neighbours are covered; the corners
  // lie at sqrt(2) ≈ 1.414 and stay 0.
  g.ApplyDisk(kDsOpSet, 1, 1, 1, Ref(Real(1)));
  EXPECT_EQ(Picture(g), "0 1 0 / 1 1 1 / 0 1 0");
  // Radius 1.5 takes in the corners too (1.414 ≤ 1.5), so the corners go from 0 to 1 and the plus
  // shape from 1 to 2.
  g.ApplyDisk(kDsOpAdd, 1, 1, 1.5, Ref(Real(1)));
  EXPECT_EQ(Picture(g), "1 2 1 / 2 2 2 / 1 2 1");
  // The radius-1 disk sums the centre and its four neighbours: 5 × 2 = 10.
  EXPECT_EQ(g.DiskSum(1, 1, 1), 10);
  // Centres and radii far outside the integer range, or NaN, touch nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  g.ApplyDisk(kDsOpSet, 1e300, 1, 1, Ref(Real(9)));
  g.ApplyDisk(kDsOpSet, nan, 1, 1, Ref(Real(9)));
  g.ApplyDisk(kDsOpSet, 1, 1, nan, Ref(Real(9)));
  g.ApplyDisk(kDsOpSet, -1e300, -1e300, 1, Ref(Real(9)));
  EXPECT_EQ(Picture(g), "1 2 1 / 2 2 2 / 1 2 1");
  // A huge radius covers the grid without overflowing.
  g.ApplyDisk(kDsOpSet, 1, 1, 1e300, Ref(Real(7)));
  EXPECT_EQ(Picture(g), "7 7 7 / 7 7 7 / 7 7 7");
}

TEST_F(DsTest, GridToGridRegionsHandleOverlapAndNegativeTargets) {
  CDS_Grid g(3, 1);
  Fill(g, {"#1", "#2", "#3"});
  // Copying source x 0..2 to start at x = 1 gives "1 1 2": each target gets the value its source
  // held before the copy began, and the third source cell falls off the grid.
  g.ApplyGridRegion(kDsOpSet, &g, 0, 0, 2, 0, 1, 0);
  EXPECT_EQ(Picture(g), "1 1 2");

  Fill(g, {"#1", "#2", "#3"});
  // Shifting the other way reads x 1..2 into x 0..1, giving "2 3 3" with the last cell untouched.
  g.ApplyGridRegion(kDsOpSet, &g, 1, 0, 2, 0, 0, 0);
  EXPECT_EQ(Picture(g), "2 3 3");

  CDS_Grid src(2, 3);
  Fill(src, {"#1", "#2", "#3", "#4", "#5", "#6"});
  CDS_Grid dst(2, 3);
  // The 2 by 3 source is placed one row up: its row 0 falls above the grid, rows 1 and 2 land in
  // rows 0 and 1, and dst row 2 stays 0.
  dst.ApplyGridRegion(kDsOpSet, &src, 0, 0, 1, 2, 0, -1);
  EXPECT_EQ(Picture(dst), "3 4 / 5 6 / 0 0");

  // Adding a cell's text to itself reads the old text.
  CDS_Grid s(1, 1);
  s.SetCell(0, 0, 0, Ref(Str("ab")));
  s.ApplyGridRegion(kDsOpAdd, &s, 0, 0, 0, 0, 0, 0);
  EXPECT_STREQ(s.Cell(0, 0)->str, "abab");

  // Extreme corners clip instead of overflowing.
  dst.ApplyGridRegion(kDsOpSet, &src, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX);
  dst.ApplyGridRegion(kDsOpSet, &src, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN);
  // Both calls put the copied block wholly off the grid, so dst keeps the picture from the earlier
  // copy.
  EXPECT_EQ(Picture(dst), "3 4 / 5 6 / 0 0");
}

TEST_F(DsTest, GridResizeKeepsOverlapAndCopyTakesSize) {
  CDS_Grid g(3, 3);
  Fill(g, {"#1", "#2", "a", "#4", "#5", "#6", "#7", "#8", "#9"});
  // Width 2 drops column x = 2, the string "a" with it; rows 0..2 are kept and the new fourth row
  // starts at 0.
  g.Resize(2, 4);
  EXPECT_EQ(Picture(g), "1 2 / 4 5 / 7 8 / 0 0");
  CDS_Grid c(1, 1);
  c.Copy(&g);
  EXPECT_EQ(Picture(c), Picture(g));
  c.Copy(&c);
  EXPECT_EQ(Picture(c), Picture(g));
  // A self-copy changes nothing, while copying from nullptr leaves a 0 by 0 grid.
  c.Copy(nullptr);
  EXPECT_EQ(c.Width(), 0);
  EXPECT_EQ(c.Height(), 0);
  // Zero sides are accepted; a negative side, a side past kDsMaxGridSide, or 65536 by 65536 is
  // refused.
  EXPECT_TRUE(DsGridSizeOk(0, 0));
  EXPECT_FALSE(DsGridSizeOk(-1, 3));
  EXPECT_FALSE(DsGridSizeOk(1, kDsMaxGridSide + 1));
  EXPECT_FALSE(DsGridSizeOk(kDsMaxGridSide + 1, 0));
  EXPECT_FALSE(DsGridSizeOk(65536, 65536));
}

TEST_F(DsTest, GridStatisticsLookAtRealsOnly) {
  CDS_Grid g(3, 2);
  Fill(g, {"#-200000000", "#-300000000", "x", "#1", "2", "#3"});
  EXPECT_EQ(g.RegionMax(0, 0, 2, 0), -100000000);
  EXPECT_EQ(g.RegionMin(2, 0, 2, 0), 100000000);
  EXPECT_EQ(g.RegionMean(2, 0, 2, 0), 0);
  // Row 1 holds the reals 1 and 3 and the string "2", which is skipped: the sum is 4 and the mean
  // 4 / 2 = 2, dividing by the count of reals.
  EXPECT_EQ(g.RegionSum(0, 1, 2, 1), 4);
  EXPECT_EQ(g.RegionMean(0, 1, 2, 1), 2);
  EXPECT_EQ(g.RegionMin(0, 0, 2, 1), -300000000);
  EXPECT_EQ(g.RegionSum(5, 5, 9, 9), 0);
  // A 0.5 radius at (0,1) covers only that cell, whose real is 1.
  EXPECT_EQ(g.DiskMax(0, 1, 0.5), 1);
}

TEST_F(DsTest, GridSearchesReturnFirstInColumnOrder) {
  CDS_Grid g(3, 4);
  g.SetCell(0, 2, 0, Ref(Real(5)));
  g.SetCell(0, 1, 3, Ref(Real(5)));
  g.SetCell(0, 0, 2, Ref(Real(0.10000001)));
  // Both (2,0) and (1,3) hold 5. The search walks column by column, so column 1 comes first,
  // giving X = 1 and Y = 3; when nothing matches, X comes back 0.
  EXPECT_EQ(g.RegionValueX(0, 0, 2, 3, Ref(Real(5))), 1);
  EXPECT_EQ(g.RegionValueY(0, 0, 2, 3, Ref(Real(5))), 3);
  EXPECT_FALSE(g.RegionValueExists(0, 0, 2, 3, Ref(Real(6))));
  EXPECT_EQ(g.RegionValueX(0, 0, 2, 3, Ref(Real(6))), 0);
  // 0.10000001 counts as 0.1 under the default precision, while the string "5" never equals the
  // real 5.
  EXPECT_TRUE(g.RegionValueExists(0, 0, 2, 3, Ref(Real(0.1))));
  EXPECT_FALSE(g.RegionValueExists(0, 0, 2, 3, Ref(Str("5"))));
  EXPECT_TRUE(g.DiskValueExists(2, 0, 0.5, Ref(Real(5))));
  EXPECT_EQ(g.DiskValueX(2, 0, 0.5, Ref(Real(5))), 2);
  EXPECT_FALSE(g.DiskValueExists(0, 0, 0.5, Ref(Real(5))));
}

TEST_F(DsTest, GridSortOrdersStringsBeforeReals) {
  CDS_Grid g(2, 4);
  Fill(g, {"#3", "r0", "b", "r1", "#1", "r2", "a", "r3"});
  // Rows are ordered by column 0 and move whole, so column 1 follows its key: strings come first
  // in text order, then reals ascending.
  g.Sort(0, 1);
  EXPECT_EQ(Picture(g), "a r3 / b r1 / 1 r2 / 3 r0");
  g.Sort(0, -1);
  EXPECT_EQ(Picture(g), "3 r0 / 1 r2 / b r1 / a r3");
  std::string before = Picture(g);
  // A column outside the grid on either side leaves the rows as they were.
  g.Sort(2, 1);
  g.Sort(-1, 1);
  EXPECT_EQ(Picture(g), before);
}

// Keys that the plain row comparison cannot order consistently (NaN, strings
// without text, values of other kinds) get a fixed place.
TEST_F(DsTest, GridSortIsATotalOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CDS_Grid g(2, 7);
  CValue noText;
  noText.kind = VALUE_STRING;
  CValue other = Real(1);
  other.kind = kDsMarkList;
  CValue keys[] = {Real(2), Real(nan), Str("b"), noText, other, Real(-1), Str("a")};
  for (int y = 0; y < 7; ++y) {
    g.SetCell(0, 0, y, &keys[y]);
    g.SetCell(0, 1, y, Ref(Real(y)));
  }
  g.Sort(0, 1);
  std::vector<int> rows;
  for (int y = 0; y < 7; ++y) rows.push_back(static_cast<int>(g.Cell(1, y)->val));
  // Ascending order puts the string without text first (row 3), then "a" and "b", the value of
  // another kind (row 4), the reals -1 and 2, and NaN last; descending is the exact reverse.
  EXPECT_EQ(rows, (std::vector<int>{3, 6, 2, 4, 5, 0, 1}));
  g.Sort(0, -1);
  rows.clear();
  for (int y = 0; y < 7; ++y) rows.push_back(static_cast<int>(g.Cell(1, y)->val));
  EXPECT_EQ(rows, (std::vector<int>{1, 0, 5, 4, 2, 6, 3}));
}

TEST_F(DsTest, GridShuffleDrawsFourNumbersPerSwap) {
  CDS_Grid g(2, 3);
  Fill(g, {"#1", "#2", "#3", "#4", "#5", "#6"});
  Random_SetSeed(3);
  g.Shuffle();
  RandomState after = g_RandomState;
  Random_SetSeed(3);
  // 192 draws at four per swap is 48 swaps over six cells. The state must match exactly, and the
  // sum 1+2+…+6 = 21 shows values were only moved.
  for (int i = 0; i < 192; ++i) Random_Next();
  EXPECT_EQ(0, memcmp(&after, &g_RandomState, sizeof after));
  EXPECT_EQ(g.RegionSum(0, 0, 1, 2), 21);
}

}  // namespace
