// The contour raster grid (sizing, thin, fat and thick lines, dots,
// clearing, clipping at the grid's edges) and the automatic kerning (the
// pair formula, the factor byte, a measured pair, Esc). Every expected
// value is worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "fonts/auto_kerning.h"
#include "fonts/font_file.h"
#include "fonts/font_format.h"
#include "fonts/raster_grid.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "shell/screen_layout.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Compact;
using testing::FontFixture;

TRasterGridRec Grid(float xMin, float yMin, float xMax, float yMax, float cell) {
  TRasterGridRec g;
  g.XMin = xMin;
  g.YMin = yMin;
  g.XMax = xMax;
  g.YMax = yMax;
  g.CellWidth = g.CellHeight = cell;
  g.FitMode = 1;
  InitRasterGrid(g);
  return g;
}

std::vector<std::pair<int, int>> SetCells(const TRasterGridRec& g) {
  std::vector<std::pair<int, int>> cells;
  for (int r = 0; r < g.Rows; ++r)
    for (int c = 0; c < g.Columns; ++c)
      if (RasterCellSet(g, c, r)) cells.emplace_back(c, r);
  return cells;
}

TEST(RasterGrid, SizesTheWindowInCellsAndBlocks) {
  const struct {
    float xMin, yMin, xMax, yMax, cell;
    int columns, bytesPerRow, rows, bytesPerBlock;
  } cases[] = {
      // 80 + 3 = 83 columns, up to 88; 32 + 3 rows; one block of 11 x 35.
      {0, 0, 20, 8, 0.25f, 88, 11, 35, 385},
      // 0.1 in single precision is a little above 0.1: trunc 269.99 = 269.
      {-3, -3.75f, 24, 12, 0.1f, 272, 34, 160, 5440},
  };
  for (const auto& c : cases) {
    TRasterGridRec g = Grid(c.xMin, c.yMin, c.xMax, c.yMax, c.cell);
    EXPECT_EQ(g.Status, 0);
    EXPECT_EQ(g.Columns, c.columns);
    EXPECT_EQ(g.BytesPerRow, c.bytesPerRow);
    EXPECT_EQ(g.Rows, c.rows);
    EXPECT_EQ(g.BlockCount, 1);
    EXPECT_EQ(g.BytesPerBlock, c.bytesPerBlock);
    FreeRasterGrid(g);
  }
  TRasterGridRec g = Grid(0, 0, 20, 8, 0.25f);
  const TRasterCellPoint p = RasterCellOf(g, 0, 0);
  EXPECT_EQ(p.Column, 0);
  EXPECT_EQ(p.Row, 33);
  TRasterGridRec empty = Grid(0, 0, 0, 8, 0.25f);
  EXPECT_EQ(empty.Status, 1);
  EXPECT_TRUE(empty.Blocks.empty());
}

TEST(RasterGrid, ThinLineSetsEveryCellButTheStart) {
  TRasterGridRec g = Grid(0, 0, 20, 8, 0.25f);
  RasterMoveToPixel(g, 10, 5);
  RasterLineToPixel(g, 13, 5);
  const std::vector<std::pair<int, int>> want = {{11, 5}, {12, 5}, {13, 5}};
  EXPECT_EQ(SetCells(g), want);
  RasterLineToPixel(g, 13, 5);  // to the same cell: nothing
  EXPECT_EQ(SetCells(g).size(), 3u);
}

TEST(RasterGrid, ClearingKeepsTheCellsOutsideTheColumns) {
  TRasterGridRec g = Grid(0, 0, 20, 8, 0.25f);
  for (int r = 0; r < g.Rows; ++r) {
    RasterMoveToPixel(g, 0, r);
    g.Column = -1;  // so that column 0 is set as well
    RasterLineToPixel(g, 87, r);
  }
  ASSERT_EQ(SetCells(g).size(), size_t(88 * 35));
  // Within two bytes: columns 3 up to 12 of row 4 go.
  RasterClearRect(g, 3, 4, 4, 12);
  for (int c = 0; c < 88; ++c) EXPECT_EQ(RasterCellSet(g, c, 4), c < 3 || c >= 12) << c;
  // All columns up to, not including, 87: the last column stays.
  RasterClearRect(g, 0, 0, g.Rows - 1, 87);
  const auto left = SetCells(g);
  ASSERT_EQ(left.size(), 35u);
  for (const auto& cell : left) EXPECT_EQ(cell.first, 87);
}

// Its line file is written in a folder of its own.
class RasterGridFile : public testing::TempProgramFolder {};

TEST_F(RasterGridFile, SmallPenDrawsFatTwoByTwoLines) {
  TRasterGridRec g = Grid(0, 0, 20, 8, 0.25f);
  SaveRecordList("Line.TMP", {{kOpMove, 2, 2, 0}, {kOpDraw, 4, 2, 0}});
  // 0.1 is 0.4 cells: no thick pen, fat cells. (2, 2) is cell (8, 25).
  RasterizeElementFile(g, "Line.TMP", false, 0.1f);
  std::vector<std::pair<int, int>> want;
  for (int r = 25; r <= 26; ++r)
    for (int c = 9; c <= 17; ++c) want.emplace_back(c, r);
  EXPECT_EQ(SetCells(g), want);
  EXPECT_EQ(g.FatCells, 0);
}

TEST(RasterGrid, PenDotsAreFilledPolygonsOfTheirCorners) {
  // Radius 4: 24 corners at 15 degree steps, (4,0) (4,1) (3,2) (3,3) (2,3)
  // (1,4) (0,4) ... Scans at row + 0.1 (row - 0.1 for the lowest row)
  // give these spans of columns, from the top row (-4) down.
  const int halfWidths[9] = {1, 3, 3, 4, 4, 4, 3, 2, 1};
  TRasterGridRec g = Grid(0, 0, 20, 8, 0.25f);
  g.PenColumn = 40;
  g.PenRow = 15;
  RasterPenDot(g, 4);
  for (int dy = -5; dy <= 5; ++dy)
    for (int dx = -6; dx <= 6; ++dx) {
      const bool inside = std::abs(dy) <= 4 && std::abs(dx) <= halfWidths[dy + 4];
      EXPECT_EQ(RasterCellSet(g, 40 + dx, 15 + dy), inside) << dx << "," << dy;
    }
  // Radius 3: 12 corners, seven rows, the middle one from -3 to 3.
  TRasterGridRec h = Grid(0, 0, 20, 8, 0.25f);
  h.PenColumn = 40;
  h.PenRow = 15;
  RasterPenDot(h, 3);
  int lowest = 99, highest = -99;
  for (const auto& cell : SetCells(h)) {
    lowest = std::min(lowest, cell.second - 15);
    highest = std::max(highest, cell.second - 15);
  }
  EXPECT_EQ(lowest, -3);
  EXPECT_EQ(highest, 3);
  for (int dx = -4; dx <= 4; ++dx) EXPECT_EQ(RasterCellSet(h, 40 + dx, 15), std::abs(dx) <= 3);
}

TEST(RasterGrid, ThickLinesNeverSetCellsOutsideTheGrid) {
  TRasterGridRec g = Grid(0, 0, 20, 8, 0.25f);
  // A pen of 1 unit (4 cells) out over the left edge and below the bottom.
  RasterThickMoveTo(g, 1.0f, 4.0f, 1.0f);
  RasterThickLineTo(g, -5.0f, 4.0f, 1.0f);
  RasterThickMoveTo(g, 10.0f, 0.5f, 1.0f);
  RasterThickLineTo(g, 10.0f, -3.0f, 1.0f);
  const auto cells = SetCells(g);
  ASSERT_FALSE(cells.empty());
  for (const auto& cell : cells) {
    // Nothing wrapped into the right end of a row from the left edge.
    EXPECT_LT(cell.first, 50) << cell.second;
  }
  // The row of y = 4 (row 17) is ink from column 0 to column 8 (x = 1 plus
  // the dot of 4 cells).
  for (int c = 0; c <= 8; ++c) EXPECT_TRUE(RasterCellSet(g, c, 17)) << c;
  EXPECT_FALSE(RasterCellSet(g, 9, 17));
  // The second line fills down to the lowest row a polygon reaches (33).
  EXPECT_TRUE(RasterCellSet(g, 40, 33));
}

TEST(AutoKerning, PairValueFollowsTheFreeShareOfTheBand) {
  struct Case {
    int32_t left, right;
    float factor;
    int32_t value;
  } cases[] = {
      // S = 158 x 5 = 790, q = 790 / 3140 = 0.2516, k = round(0.5 x 0.2516 x 10) = 1.
      {3, 2, 0.5f, 3},   // round((0.7484 x 0.5 - 0.1) x 10) = round(2.74)
      {3, 2, 0.0f, -1},  // round(-0.1 x 10)
      {0, 0, 0.0f, 0},   // no free space at all, no factor
      {0, 0, 1.0f, 10},  // no free space: apart by the whole factor
  };
  for (const Case& c : cases) {
    std::vector<int32_t> left(158, c.left), right(158, c.right);
    EXPECT_EQ(KerningPairValue(left.data(), right.data(), 158, 157.0 * 10, 157.0 * 10, 10.0,
                               c.factor),
              c.value)
        << c.left << " " << c.right << " " << c.factor;
  }
}

TEST(AutoKerning, FactorIsStoredAsItsLowEightBits) {
  EXPECT_EQ(KerningFactorByte(0.35f), 35);
  EXPECT_EQ(KerningFactorByte(1.5f), 150);
  EXPECT_EQ(KerningFactorByte(2.55f), 255);
  EXPECT_EQ(KerningFactorByte(2.56f), 0);
}

class AutoKerningTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(1024, 768);
    testing::OpenShippedTexts();
    WriteDefaultSettings();
    InitOwnWindows();
    BuildBasePalette();
    SetupScreen();
    ClearKeyQueue();
    InitFontUnit();
    ResetCurrentFont();
  }
  void TearDown() override {
    testing::SettleInput();
    FreeFontData();
    ResetCurrentFont();
    TempProgramFolder::TearDown();
  }

  // "I" and "L" as vertical bars 10 high at X = 0, advance 1.0; "A" the
  // same bar with an advance of 0.04.
  void WriteBars(int16_t widthA) {
    FontFixture f;
    for (int ch : {'I', 'L', 'A'}) {
      f.glyphs[ch] = Compact(kGlyphMove, 0, 0) + Compact(kGlyphDraw, 0, 1000);
      f.widths[ch] = ch == 'A' ? widthA : 100;
    }
    f.Write("BARS.ZZE");
  }

  TFontEditState Loaded() {
    TFontEditState s;
    s.FontPath = "BARS.ZZE";
    s.FontState = 1;
    LoadFontFile("BARS.ZZE");
    return s;
  }

  int8_t StoredClassValue(uint8_t a, uint8_t b) {
    std::ifstream in("BARS.ZZE", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TFontFileHeaderRec h;
    std::memcpy(&h, bytes.data(), sizeof h);
    const size_t at = size_t(kFontHeaderSize + CharOffset(h, 256));
    EXPECT_EQ(bytes.size(), at + kClassTableSize);
    const int32_t index = KerningTableIndex(true, a, b);
    if (bytes.size() < at + kClassTableSize || index < 0) return 99;
    return int8_t(bytes[at + size_t(index)]);
  }
};

TEST_F(AutoKerningTest, TwoBarsAreMeasuredAsWorkedOut) {
  WriteBars(4);
  TFontEditState s = Loaded();
  ASSERT_NE(KerningClassOf('I'), KerningClassOf('L'));
  ASSERT_NE(KerningClassOf('I'), KerningClassOf('A'));
  RunAutoKerning(s, 0.0f);
  // "I" ends at X = 10 (column 120 < left limit 125): left gap 4 in every
  // row. The second bar sits in column 130 (right gap 1) over 100 rows, the
  // right limit is 135 (gap 6) in the 58 others. S = 100 x 5 + 58 x 10 =
  // 1080, areas 157 x 4 + 157 x 6 = 1570, q = 0.688, k = round(0.5 x 0.688
  // x 10) = 3, value round((0 - 0.3) x 10) = -3.
  EXPECT_EQ(StoredClassValue('I', 'I'), -3);
  EXPECT_EQ(StoredClassValue('I', 'L'), -3);
  // "A" advances 0.04: no pair starts with it. As a second character its
  // half width 0.02 puts the right limit on the bar's column 130: gap 1 in
  // every row, S = 158 x 5 = 790 over 628 + 157, q = 1.006, k = 5, value
  // round((1 - 1.006) x 0 - 0.5) x 10 = -5.
  EXPECT_EQ(StoredClassValue('A', 'I'), 0);
  EXPECT_EQ(StoredClassValue('L', 'A'), -5);
  EXPECT_EQ(CurrentFontHeader.KerningFactor, 0);
}

TEST_F(AutoKerningTest, FactorGoesIntoTheHeaderByte) {
  WriteBars(100);
  TFontEditState s = Loaded();
  RunAutoKerning(s, 0.35f);
  std::ifstream in("BARS.ZZE", std::ios::binary);
  in.seekg(1654);
  EXPECT_EQ(in.get(), 35);
}

TEST_F(AutoKerningTest, EscStopsAndKeepsTheValuesSoFar) {
  WriteBars(100);
  TFontEditState s = Loaded();
  // All three advance 1.0: (A, A) is the first pair, then the abort is
  // confirmed.
  ASSERT_NE(KerningClassOf('A'), KerningClassOf('I'));
  PushKey(27);
  PushKey('J');
  RunAutoKerning(s, 0.0f);
  EXPECT_EQ(StoredClassValue('A', 'A'), -3);
  EXPECT_EQ(StoredClassValue('I', 'I'), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
