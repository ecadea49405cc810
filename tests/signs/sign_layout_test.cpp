/*
 * Checks the sign layout arithmetic and the files it produces. Most tests start from the settings'
 * default plate, change a few fields, let the engine fill a row or column list, and compare the
 * resulting heights, gaps and positions with values worked out by hand. Others go on to write the
 * text-line file or a border layer and read the records back. Row and column lists come either
 * from the fixture's own arrays or from the global LayoutState, which a test must initialise
 * before using it. CurrentLayer is global as well, so tests that check a line's layer set it
 * first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "signs/layout/layout_dialogs.h"
#include "signs/layout/layout_engine.h"
#include "signs/layout/layout_lines.h"
#include "signs/layout/sign_matrix.h"
#include "support/paced_input.h"
#include "support/sign_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The plate of the settings' defaults: 100 x 100, margins left 10, bottom 11,
// right 10, top 9 (usable 80 x 80).
TSignLayoutRec Plate() {
  // Each caller gets its own copy, so a test can change fields freely without affecting what the
  // next call reads from the settings.
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  return s;
}

// A file that cannot be opened gives an empty vector, so a missing file shows up as a wrong size
// in the caller's check.
std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SignLayoutTest : public testing::SignFolder {
 protected:
  void SetUp() override {
    SignFolder::SetUp();
    // LayoutState is global and would otherwise carry lists over from an earlier test. Tests that
    // need it call InitLayoutState themselves.
    FreeLayoutState();
  }
  void TearDown() override {
    // Input is settled and the layout state freed before the base class tears down, the reverse of
    // the order in SetUp.
    testing::SettleInput();
    FreeLayoutState();
    SignFolder::TearDown();
  }
  // Row n stands at entry n of the list, counted from 1, whereas PlaceRowLine takes a row index
  // counted from 0. The columns are counted from 1 in the same way.
  std::unique_ptr<TLayoutRowRec[]> rows_ = std::make_unique<TLayoutRowRec[]>(kLayoutRowEntries);
  std::unique_ptr<TLayoutColumnRec[]> columns_ =
      std::make_unique<TLayoutColumnRec[]>(kLayoutColumnEntries);
};

// The later expectations rest on these margins: 100 - 10 - 10 leaves 80 of width, and 100 - 11 - 9
// leaves 80 of height.
TEST_F(SignLayoutTest, SettingsDefaultsAreTheSectionsCreationValues) {
  const TSignLayoutRec s = Plate();
  EXPECT_FLOAT_EQ(s.PlateWidth, 100);
  EXPECT_FLOAT_EQ(s.MarginBottom, 11);
  EXPECT_FLOAT_EQ(s.MarginTop, 9);
  EXPECT_EQ(LayoutFontName(s), "G1500010.ZZE");
  // The unary plus hands EXPECT_EQ a promoted copy of the value instead of a reference to the
  // record's field.
  EXPECT_EQ(+s.RowCount, 4);
  EXPECT_FLOAT_EQ(s.Percent, 45);
  EXPECT_EQ(+s.Alignment, 'Z');
  EXPECT_EQ(+s.ColumnCount, 3);
  EXPECT_EQ(+s.TableRows, 5);
  EXPECT_EQ(+s.BorderLayer, 8);
  EXPECT_EQ(+s.SignCount, 1);
  EXPECT_EQ(+s.FillOrder, 1);
}

TEST_F(SignLayoutTest, RowTemplateOfFiveRowsAtHalfShare) {
  TSignLayoutRec s = Plate();
  s.RowCount = 5;
  s.Percent = 50;
  s.Alignment = 'Z';
  InitLayoutRows(s, rows_.get());
  // Half of the usable 80 is text, so each row is 40 / 5 = 8 high, and the other 40 gives each row
  // a gap of 8. Half a gap lies above the first row: 100 - 9 - 4 - 8 = 79. Each further row is 16
  // lower, and the last at 15 leaves the other half gap above the bottom margin of 11.
  const float ys[] = {79, 63, 47, 31, 15};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(rows_[size_t(i + 1)].Height, 8) << i;
    EXPECT_FLOAT_EQ(rows_[size_t(i + 1)].Gap, 8) << i;
    const TLayoutField f = PlaceRowLine(s, rows_.get(), i, 0, 0);
    EXPECT_NEAR(f.Y, ys[i], 1e-4) << i;
    EXPECT_FLOAT_EQ(f.X, 50);
    EXPECT_FLOAT_EQ(f.MaxWidth, 80);
    EXPECT_FLOAT_EQ(f.Height, 8);
    EXPECT_FLOAT_EQ(f.LineSpacing, 20);
    // 'Z' has the character code 90, so this is the template's alignment carried over unchanged.
    EXPECT_EQ(+f.Alignment, 90);
  }

  // Written over one existing line: its text stays, four placeholders follow,
  // all on the current layer with width mode 'T'.
  CurrentLayer = 3;
  TTextLineRec old = testing::SignLine("AB");
  // A layer other than the current one, so the check for layer 3 below also proves that the
  // existing line was moved.
  old.Layer = 7;
  WriteSign({old});
  WriteRowLayoutLines(rows_.get(), s);
  const TDrawingHeaderRec h = StoredHeader();
  ASSERT_EQ(+h.LineCount, 5);
  EXPECT_EQ(FileBytes(kTextLineFileName).size(), size_t(379 + 5 * 219));
  EXPECT_EQ(TextLineText(StoredLine(1)), "AB");
  for (int n = 1; n <= 5; ++n) {
    const TTextLineRec l = StoredLine(n);
    EXPECT_NEAR(l.Y, ys[n - 1], 1e-4);
    EXPECT_EQ(+l.FrameType, 'T');
    EXPECT_FLOAT_EQ(l.FrameWidth, 80);
    EXPECT_EQ(+l.Alignment, 90);
    EXPECT_EQ(+l.Layer, 3);
    if (n > 1) {
      EXPECT_EQ(TextLineText(l), std::string(1, '\x01'));
    }
  }
}

TEST_F(SignLayoutTest, TableTemplateRowsAndColumns) {
  TSignLayoutRec s = Plate();
  s.ColumnCount = 2;
  s.TableRows = 4;
  s.Percent = 50;
  const float h = TableRowHeight(s);
  EXPECT_FLOAT_EQ(h, 10);
  // A table has gaps only between its rows, unlike the row template: four rows of 80 / 4 x 50 % =
  // 10 leave 40 for three gaps.
  EXPECT_NEAR(TableRowGap(s, h), 13.333f, 0.001f);
  InitLayoutColumns(s, 0.8f, columns_.get());
  // Each of the two columns gets 80 / 2 x 0.8 = 32. The remaining 16 is the one gap between them,
  // so the last column's gap is 0.
  EXPECT_FLOAT_EQ(columns_[1].Width, 32);
  EXPECT_FLOAT_EQ(columns_[1].Gap, 16);
  EXPECT_FLOAT_EQ(columns_[2].Width, 32);
  EXPECT_FLOAT_EQ(columns_[2].Gap, 0);
  EXPECT_EQ(+columns_[1].Alignment, 'Z');
  // Cell 5 is column 2, row 2: X = 10 + 32 + 16 + 16, Y = 100 - 9 - 20 - 13.333.
  const TLayoutField f = PlaceTableLine(s, columns_.get(), h, TableRowGap(s, h), 5, 0, 0);
  // Cells are counted from 0 and run down each column: 0 to 3 fill column 1, 4 is the top of
  // column 2 and 5 the cell below it.
  EXPECT_FLOAT_EQ(f.X, 74);
  EXPECT_NEAR(f.Y, 57.667f, 0.001f);
  EXPECT_FLOAT_EQ(f.MaxWidth, 32);

  // With a single row or column there is nothing to divide the spare space between, and the gap
  // must come out as 0.
  s.TableRows = 1;
  EXPECT_FLOAT_EQ(TableRowGap(s, TableRowHeight(s)), 0);
  s.ColumnCount = 1;
  InitLayoutColumns(s, 0.8f, columns_.get());
  EXPECT_FLOAT_EQ(columns_[1].Width, 64);
  EXPECT_FLOAT_EQ(columns_[1].Gap, 0);
}

TEST_F(SignLayoutTest, RowHeightAgainstLockedRowsIsReportedAndMovesNoOtherRow) {
  TSignLayoutRec s = Plate();
  s.RowCount = 5;
  s.Percent = 50;
  InitLayoutRows(s, rows_.get());
  // With every other row locked, no row can take up the 2 mm that row 2 loses when it goes from 8
  // to 6. The edit is still carried out, and the true result reports the mismatch.
  for (int k : {1, 3, 4, 5}) rows_[size_t(k)].HeightLocked = 1;
  std::vector<TLayoutRowRec> before(rows_.get(), rows_.get() + kLayoutRowEntries);
  EXPECT_TRUE(ApplyRowEdit(s, rows_.get(), RowField::Height, 2, 6));
  EXPECT_FLOAT_EQ(rows_[2].Height, 6);
  for (int k : {1, 3, 4, 5})
    EXPECT_EQ(std::memcmp(&rows_[size_t(k)], &before[size_t(k)], sizeof(TLayoutRowRec)), 0) << k;
}

TEST_F(SignLayoutTest, RowRulesKeepTheTextShareAndGapBudget) {
  TSignLayoutRec s = Plate();
  s.RowCount = 4;
  s.Percent = 50;  // text share 40, gap budget 40
  InitLayoutRows(s, rows_.get());
  // Row 1 twice the weight: free heights 40 / 5 per weight unit.
  EXPECT_FALSE(SetRowWeight(s, rows_.get(), 1, 2));
  EXPECT_FLOAT_EQ(rows_[1].Height, 16);
  EXPECT_FLOAT_EQ(rows_[4].Height, 8);
  // Its gap twice the others': 40 / (2 + 3) = 8 each, 16 for row 1.
  EXPECT_FLOAT_EQ(rows_[1].Gap, 16);
  EXPECT_FLOAT_EQ(rows_[2].Gap, 8);
  // Row 2 set to 4 (locked): the other free heights 16, 8, 8 scale to 36.
  EXPECT_FALSE(SetRowHeight(s, rows_.get(), 2, 4));
  EXPECT_EQ(+rows_[2].HeightLocked, 1);
  // The locked 4 leaves 36 for free heights that add up to 32, so each grows by 36 / 32: 16
  // becomes 18 and 8 becomes 9. The weights stay as they were.
  EXPECT_FLOAT_EQ(rows_[1].Height, 18);
  EXPECT_FLOAT_EQ(rows_[3].Height, 9);
  EXPECT_FLOAT_EQ(rows_[1].Weight, 2);
  // A gap above the budget is cut to what is left and reported.
  EXPECT_TRUE(SetRowGap(s, rows_.get(), 3, 50));
  // No gap has been set by hand yet, so the whole budget of 40 is still available to row 3.
  EXPECT_FLOAT_EQ(rows_[3].Gap, 40);
}

TEST_F(SignLayoutTest, ColumnWidthBeyondEverythingFreeIsCutBack) {
  TSignLayoutRec s = Plate();
  s.ColumnCount = 3;
  InitLayoutColumns(s, 0.8f, columns_.get());  // widths 21.333, gaps 8, 8, 0
  columns_[2].WidthLocked = 1;
  columns_[3].WidthLocked = 1;
  float v = 60;  // 38.667 more than now: the gaps give 16, nothing free is left
  EXPECT_TRUE(SetColumnWidth(s, columns_.get(), 1, v));
  // The accepted width is written back through v: the old 21.333 plus the two gaps of 8.
  EXPECT_NEAR(v, 21.333f + 16, 0.001f);
  EXPECT_FLOAT_EQ(columns_[1].Gap, 0);
  EXPECT_FLOAT_EQ(columns_[2].Gap, 0);
  // Narrower again: the 10 mm go to the two free gaps.
  v -= 10;
  EXPECT_FALSE(SetColumnWidth(s, columns_.get(), 1, v));
  EXPECT_FLOAT_EQ(columns_[1].Gap, 5);
  EXPECT_FLOAT_EQ(columns_[2].Gap, 5);
}

TEST_F(SignLayoutTest, TablePercentAbove99IsCapped) {
  TSignLayoutRec s = Plate();
  s.TableRows = 4;
  float h = 30, gap = 0;
  // Four rows of 30 would need 120 of the usable 80, or 150 %. At the cap of 99 % each row gets
  // 79.2 / 4 = 19.8, and both h and gap are rewritten to match.
  EXPECT_TRUE(TablePercentFromHeight(s, h, gap));
  EXPECT_FLOAT_EQ(s.Percent, 99);
  EXPECT_FLOAT_EQ(h, 19.8f);
  EXPECT_NEAR(gap, (80 - 4 * 19.8f) / 3, 1e-4);
}

// What the row dialog keeps for Cancel: heights, weights, gaps and locks
// changed by several edits all come back exactly.
TEST_F(SignLayoutTest, RowListBackupUndoesEditsExactly) {
  TSignLayoutRec s = Plate();
  s.RowCount = 5;
  InitLayoutRows(s, rows_.get());
  // Done before the backup, so that the backup has to bring back uneven weights and heights and
  // not just the initial list.
  SetRowWeight(s, rows_.get(), 3, 2.5f);
  const std::vector<TLayoutRowRec> before(rows_.get(), rows_.get() + kLayoutRowEntries);
  const RowListBackup backup(rows_.get());
  ApplyRowEdit(s, rows_.get(), RowField::Height, 2, 3);
  ApplyRowEdit(s, rows_.get(), RowField::Gap, 4, 1);
  ApplyRowEdit(s, rows_.get(), RowField::Count, 0, 7);
  // Makes sure the edits really changed the list; without this the comparison after Restore could
  // pass without proving anything.
  ASSERT_NE(std::memcmp(rows_.get(), before.data(), sizeof(TLayoutRowRec) * kLayoutRowEntries), 0);
  backup.Restore(rows_.get());
  EXPECT_EQ(std::memcmp(rows_.get(), before.data(), sizeof(TLayoutRowRec) * kLayoutRowEntries), 0);
}

// --- The matrix ---------------------------------------------------------------

TSignLayoutRec Sheet() {
  TSignLayoutRec s = Plate();
  s.SheetWidth = 200;
  s.SheetHeight = 120;
  s.SheetLeft = s.SheetBottom = s.SheetRight = s.SheetTop = 10;
  s.SpacingX = s.SpacingY = 4;
  s.PlateWidth = 60;
  s.PlateHeight = 25;
  s.SignCount = 7;
  s.FillOrder = 1;
  return s;
}

TEST_F(SignLayoutTest, MatrixFitsAndFillsInEachOrder) {
  TSignLayoutRec s = Sheet();
  // The margins leave 180 x 100. Two columns need 2 x 60 + 4 = 124 and a third would need 188;
  // three rows need 3 x 25 + 2 x 4 = 83 and a fourth would need 112. Only 6 of the 7 requested
  // signs therefore get a place.
  const TMatrixFit fit = FitSignMatrix(s);
  EXPECT_EQ(fit.Columns, 2);
  EXPECT_EQ(fit.Rows, 3);
  // Places are the lower left corners of the signs, starting at the top left: Y is 120 - 10 - 25 =
  // 85, then 29 less per row, and X steps by 64. Order 1 goes back and forth along the rows, order
  // 2 runs each row from the left, and order 3 goes down each column.
  struct Case {
    int16_t order;
    std::vector<std::pair<float, float>> places;
  } cases[] = {
      {1, {{10, 85}, {74, 85}, {74, 56}, {10, 56}, {10, 27}, {74, 27}}},
      {2, {{10, 85}, {74, 85}, {10, 56}, {74, 56}, {10, 27}, {74, 27}}},
      {3, {{10, 85}, {10, 56}, {10, 27}, {74, 85}, {74, 56}, {74, 27}}},
  };
  for (const Case& c : cases) {
    s.FillOrder = c.order;
    const std::vector<TFramePoint> p = SignMatrixPlaces(s);
    ASSERT_EQ(p.size(), c.places.size()) << c.order;
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_FLOAT_EQ(p[i].X, c.places[i].first) << c.order << " " << i;
      EXPECT_FLOAT_EQ(p[i].Y, c.places[i].second) << c.order << " " << i;
    }
  }
  s.SignCount = 3;  // one row of two, one sign below
  EXPECT_EQ(SignMatrixPlaces(s).size(), 3u);
  EXPECT_EQ(FitSignMatrix(s).Rows, 2);
}

std::vector<TElementRec> Records(const std::string& file) {
  const std::vector<uint8_t> b = FileBytes(file);
  // The division drops an incomplete record at the end of the file, and the copy below uses the
  // rounded count.
  std::vector<TElementRec> r(b.size() / sizeof(TElementRec));
  std::memcpy(r.data(), b.data(), r.size() * sizeof(TElementRec));
  return r;
}

TEST_F(SignLayoutTest, CornerMarksOfASmallSign) {
  std::string file;
  LayerFileName(8, file);
  TSignLayoutRec s = Plate();
  s.PlateWidth = 60;
  s.PlateHeight = 9;
  s.SpacingX = s.SpacingY = 2;
  WriteBorderRecords(2, file, 4, MatrixBorderBox(s, TFramePoint{0, 0}));
  const std::vector<TElementRec> r = Records(file);
  // Each of the four corners takes three records: the end of one leg, the corner itself, and the
  // end of the other leg. Records 6 to 8 are the top right corner.
  ASSERT_EQ(r.size(), 12u);
  // The box is (-1, -1)-(61, 10): legs of 0.45 x 11.
  EXPECT_EQ(+r[0].Op, 11);
  EXPECT_FLOAT_EQ(r[0].X, -1 + 4.95f);
  EXPECT_FLOAT_EQ(r[0].Y, -1);
  EXPECT_FLOAT_EQ(r[1].X, -1);
  EXPECT_FLOAT_EQ(r[2].Y, -1 + 4.95f);
  EXPECT_FLOAT_EQ(r[6].X, 61 - 4.95f);
  EXPECT_FLOAT_EQ(r[6].Y, 10);
  EXPECT_FLOAT_EQ(r[8].Y, 10 - 4.95f);
}

TEST_F(SignLayoutTest, MatrixWithCutLinesWritesLinesAndOneGrid) {
  InitLayoutState();
  // Must follow InitLayoutState and come before the first use of LayoutState->Rows, which is the
  // list handed to the engine here.
  EnsureLayoutRows();
  TSignLayoutRec s = Sheet();
  // Six signs fill the 2 x 3 grid exactly, and with two rows each they give the 12 lines expected
  // below.
  s.SignCount = 6;
  s.RowCount = 2;
  s.BorderKind = 4;
  s.BorderLayer = 8;
  InitLayoutRows(s, LayoutState->Rows.get());
  WriteSign({testing::SignLine("AB"), testing::SignLine("B")});
  int32_t lines = 0;
  CurrentLayer = 2;
  ASSERT_TRUE(BuildSignMatrix(0, nullptr, LayoutState->Rows.get(), s, &lines));
  EXPECT_EQ(lines, 12);
  EXPECT_EQ(+StoredHeader().LineCount, 12);
  EXPECT_EQ(FileBytes(kTextLineFileName).size(), size_t(379 + 12 * 219));
  EXPECT_EQ(TextLineText(StoredLine(1)), "AB");
  EXPECT_EQ(TextLineText(StoredLine(2)), "B");
  // Only the first sign keeps the existing texts; the lines of the further signs start as
  // placeholders.
  EXPECT_EQ(TextLineText(StoredLine(3)), std::string(1, '\x01'));
  // Sign 2 (serpentine: at 74, 85) holds lines 3 and 4, moved by its place.
  const TLayoutField first = PlaceRowLine(s, LayoutState->Rows.get(), 0, 74, 85);
  EXPECT_FLOAT_EQ(StoredLine(3).X, first.X);
  EXPECT_FLOAT_EQ(StoredLine(3).Y, first.Y);
  EXPECT_EQ(+StoredLine(12).Layer, 2);

  std::string file;
  LayerFileName(8, file);
  const std::vector<TElementRec> r = Records(file);
  // Each line is two records, its start and its end. Edges shared by neighbouring signs appear
  // once, so the six boxes need 7 lines and not 24 sides.
  ASSERT_EQ(r.size(), 14u);  // 4 horizontal and 3 vertical lines
  // Horizontal from the top: y 112, 83, 54, 25 over x 8..136.
  const float ys[] = {112, 83, 54, 25};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(+r[size_t(2 * i)].Op, 11);
    EXPECT_FLOAT_EQ(r[size_t(2 * i)].Y, ys[i]);
    EXPECT_FLOAT_EQ(r[size_t(2 * i)].X, 8);
    EXPECT_FLOAT_EQ(r[size_t(2 * i + 1)].X, 136);
  }
  // The vertical lines follow the horizontal ones, from right to left, each drawn upwards from 25
  // to 112.
  const float xs[] = {136, 72, 8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(r[size_t(8 + 2 * i)].X, xs[i]);
    EXPECT_FLOAT_EQ(r[size_t(8 + 2 * i)].Y, 25);
    EXPECT_FLOAT_EQ(r[size_t(9 + 2 * i)].Y, 112);
  }
}

TEST_F(SignLayoutTest, MatrixOverNoLinesWritesNothing) {
  InitLayoutState();
  EnsureLayoutRows();
  TSignLayoutRec s = Sheet();
  InitLayoutRows(s, LayoutState->Rows.get());
  WriteSign({});
  // Starts at -1 so that the 0 checked below must have been written by the call.
  int32_t lines = -1;
  BuildSignMatrix(0, nullptr, LayoutState->Rows.get(), s, &lines);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(+StoredHeader().LineCount, 0);
  EXPECT_EQ(FileBytes(kTextLineFileName).size(), size_t(379));
}

// Damaged lines among those already there are repaired, keep their texts,
// and the lines after them stay; the cut after the last field remains.
TEST_F(SignLayoutTest, DamagedExistingLinesAreRepairedNotCut) {
  TSignLayoutRec s = Plate();
  s.RowCount = 3;
  InitLayoutRows(s, rows_.get());
  TTextLineRec bad = testing::SignLine("B");
  bad.Height = -5;  // invalid
  TTextLineRec high = testing::SignLine("z");
  high.Layer = 77;
  // Four lines meet a template of three rows, so the last one is dropped while the two damaged
  // ones keep their places.
  WriteSign({testing::SignLine("A"), bad, high, testing::SignLine("AB")});
  CurrentLayer = 1;
  WriteRowLayoutLines(rows_.get(), s);
  EXPECT_EQ(+StoredHeader().LineCount, 3);
  EXPECT_EQ(TextLineText(StoredLine(2)), "B");
  EXPECT_EQ(TextLineText(StoredLine(3)), "z");
  EXPECT_FLOAT_EQ(StoredLine(2).Height, rows_[2].Height);
  EXPECT_EQ(+StoredLine(3).Layer, 1);
  EXPECT_EQ(FileBytes(kTextLineFileName).size(), size_t(379 + 3 * 219));

  // A file cut inside line 2: the part that is there is repaired and kept.
  WriteSign({testing::SignLine("A"), testing::SignLine("B")});
  std::vector<uint8_t> b = FileBytes(kTextLineFileName);
  b.resize(b.size() - 100);
  // The stream is a temporary, closed at the end of this statement, so the shortened file is
  // complete on disk before the layout reads it.
  std::ofstream(kTextLineFileName, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  WriteRowLayoutLines(rows_.get(), s);
  EXPECT_EQ(+StoredHeader().LineCount, 3);
  EXPECT_EQ(TextLineText(StoredLine(2)), "B");
}


// Text sizing over all lines (usable width 80): the sign font's "z" is 50 mm
// and "A" 6 mm wide at height 10.
TEST_F(SignLayoutTest, TextSizeModesShrinkToTheUsableWidth) {
  // At height 20 "z" is 100 wide, giving 80 / 100 = 0.8. Mode 3 treats height 10 separately, where
  // "z" is 50 wide and is stretched by 80 / 50 = 1.6.
  struct Case {
    int16_t mode;
    float factors[3];
  } cases[] = {
      {2, {0.8f, 0.8f, 0.8f}},  // the widest (100) sets one factor
      {3, {0.8f, 0.8f, 1.6f}},  // per height: 100 at 20, 50 at 10
  };
  for (const Case& c : cases) {
    TSignLayoutRec s = Plate();
    s.SizeMode = c.mode;
    s.SizeScope = 2;
    // FitLayoutTexts is not given the record, so the mode and scope have to reach it through the
    // settings.
    WriteLayoutSettings(s);
    WriteSign({testing::SignLine("z", 10, 50, 20), testing::SignLine("A", 10, 30, 20),
               testing::SignLine("z", 10, 10, 10)});
    FitLayoutTexts(false);
    for (int n = 1; n <= 3; ++n)
      EXPECT_NEAR(StoredLine(n).WidthFactor, c.factors[n - 1], 1e-4) << c.mode << " " << n;
  }
}


// The table dialog's edits: a new row count starts the columns afresh; a
// width edit stays in the column list (Cancel keeps it, nothing restores).
TEST_F(SignLayoutTest, TableEditsReinitialiseOnARowCountChange) {
  TSignLayoutRec s = Plate();
  s.ColumnCount = 2;
  s.TableRows = 4;
  s.Percent = 50;
  InitLayoutState();
  EnsureLayoutColumns();
  TLayoutStateRec& state = *LayoutState;
  InitLayoutColumns(s, state.ColumnShare, state.Columns.get());
  EXPECT_FALSE(ApplyTableEdit(s, state, TableField::Width, 1, 40));  // the gap gives 8
  EXPECT_FLOAT_EQ(state.Columns[1].Width, 40);
  EXPECT_FLOAT_EQ(state.Columns[1].Gap, 8);
  ApplyTableEdit(s, state, TableField::Rows, 0, 2);
  EXPECT_EQ(+s.TableRows, 2);
  // The hand-set width of 40 is gone: the new row count has put the columns back to 80 / 2 x 0.8 =
  // 32 with a gap of 16.
  EXPECT_FLOAT_EQ(state.Columns[1].Width, 32);
  EXPECT_FLOAT_EQ(state.Columns[1].Gap, 16);
  EXPECT_FLOAT_EQ(state.TableRowHeight, 20);  // 80 / 2 x 50 %
  // Two rows of 20 leave 40 of the usable 80, all of it in the one gap between them.
  EXPECT_FLOAT_EQ(state.TableRowGap, 40);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
