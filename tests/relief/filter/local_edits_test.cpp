// Local relief edits: ramps across the shorter side of a rectangle (the
// wide case from the row above, the tall case kept at column 0 with halves
// rounded to even), the closing that fills a narrow pit and keeps a wide
// basin and never lowers a cell, the paste that writes every column at its
// absolute height, the valley patterns, and the
// crest lines of a V-groove that land after the outlines already in
// VekArZw.TMP while the user's scan stays as it was.
#include "relief/filter/local_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/settings_file.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "support/element_file_io.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;

class LocalEditsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    ZWarning = 0;
    PendingErrorCode = 0;
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  void WriteCurrent(const Rows& rows, float cell = 1.0f, float step = 0.01f) {
    int16_t lo = 32767, hi = -32767;
    for (const auto& r : rows)
      for (int16_t v : r) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows.size()), uint16_t(rows[0].size()), lo, hi, cell, cell, step,
                     0, 0, 0, "Edit");
    WriteRelief(CurrentReliefName(), h, rows);
  }
};

TEST_F(LocalEditsTest, WideRectangleRampsEachColumnFromTheRowAbove) {
  // 8 x 5; the rectangle is columns 1..6 (6 wide) and rows 1..2 (2 high).
  WriteCurrent({Rows::value_type(8, 0), Rows::value_type(8, 7), Rows::value_type(8, 90),
                Rows::value_type(8, 5), Rows::value_type(8, 5)});
  ASSERT_TRUE(RampReliefFileRectangle(CurrentReliefName(), {1, 1, 6, 2}, false));
  const Rows rows = RowsOf(CurrentReliefName(), 8);
  EXPECT_EQ(rows[0], Rows::value_type(8, 0));
  EXPECT_EQ(rows[1], (Rows::value_type{7, 45, 45, 45, 45, 45, 45, 7}));
  EXPECT_EQ(rows[2], Rows::value_type(8, 90));
}

TEST_F(LocalEditsTest, TallRectangleAtColumnZeroStartsItsRampThere) {
  // Columns 0..2, rows 0..3: each row ramps from column 0 to column 2.
  WriteCurrent({{10, 99, 30, 7, 7}, {0, 99, 9, 7, 7}, {0, 99, 11, 7, 7}, {4, 99, 4, 7, 7}});
  ASSERT_TRUE(RampReliefFileRectangle(CurrentReliefName(), {0, 0, 2, 3}, false));
  const Rows rows = RowsOf(CurrentReliefName(), 5);
  EXPECT_EQ(rows[0], (Rows::value_type{10, 20, 30, 7, 7}));
  EXPECT_EQ(rows[1], (Rows::value_type{0, 4, 9, 7, 7}));  // 4.5 to even
  EXPECT_EQ(rows[2], (Rows::value_type{0, 6, 11, 7, 7}));  // 5.5 to even
  EXPECT_EQ(rows[3], (Rows::value_type{4, 4, 4, 7, 7}));
}

TEST_F(LocalEditsTest, ClosingFillsANarrowPitAndKeepsAWideBasin) {
  // Cells of 0.2 mm, surface 1 mm (1000 x 0.001): a groove 1 mm wide
  // (columns 10..14) and a basin 10 mm wide (columns 30..79), both at 0.
  Rows rows(15, Rows::value_type(100, 1000));
  for (auto& r : rows) {
    for (int c = 10; c <= 14; ++c) r[size_t(c)] = 0;
    for (int c = 30; c <= 79; ++c) r[size_t(c)] = 0;
  }
  WriteCurrent(rows, 0.2f, 0.001f);
  CloseReliefCells({0, 0, 99, 14});
  ASSERT_EQ(PendingErrorCode, 0);
  const Rows after = RowsOf(CurrentReliefName(), 100);
  ASSERT_EQ(after.size(), 15u);
  for (int c = 10; c <= 14; ++c) EXPECT_EQ(after[7][size_t(c)], 1000) << c;
  for (int c = 40; c <= 70; ++c) EXPECT_EQ(after[7][size_t(c)], 0) << c;
  EXPECT_EQ(after[7][5], 1000);
  // The relief before the command is kept.
  EXPECT_EQ(RowsOf(ReliefBackupName(), 100), rows);
}

// The closing over 60 x 60 reliefs of 0.25 mm cells (the tool's radius is
// 4 cells), counts of 0.01 mm. It never lowers a cell; a surface with
// nothing to close stays as it was; a pit wider than the tool keeps its
// floor wherever the tool fits (4 cells and more from its edge cells); a
// narrow groove is closed up to the rectangle's last row and column.
TEST_F(LocalEditsTest, ClosingNeverLowersACellAndClosesTheWholeRectangle) {
  constexpr int kSide = 60;
  constexpr int16_t kHole = kEmptyReliefCell;
  using Height = std::function<int16_t(int row, int column)>;
  auto within = [](int v, int first, int last) { return v >= first && v <= last; };
  auto slope = [](int column) { return int16_t(200 + 10 * column); };  // 2 .. 7.9 mm
  struct Case {
    const char* what;
    Height height;
    TReliefCellRange cells;
    // Cells that must keep their height, and cells that must reach at
    // least a height (else no bound beyond the height before).
    std::function<bool(int row, int column)> kept;
    std::function<int16_t(int row, int column)> atLeast;
  };
  const auto whole = TReliefCellRange{0, 0, kSide - 1, kSide - 1};
  const Case cases[] = {
      {"flat at 10 mm", [](int, int) { return int16_t(1000); }, whole,
       [](int, int) { return true; }, nullptr},
      {"flat at 10 mm with a hole",
       [&](int r, int c) { return within(r, 30, 32) && within(c, 30, 32) ? kHole : int16_t(1000); },
       whole, [](int, int) { return true; }, nullptr},
      {"a 2 .. 7.9 mm slope with a 1 mm groove 1 mm deep, inside the relief",
       [&](int r, int c) { return int16_t(slope(c) - (within(r, 28, 31) ? 100 : 0)); },
       {5, 5, 54, 54},
       [&](int r, int c) { return !within(r, 5, 54) || !within(c, 5, 54); },
       [&](int r, int c) {
         return within(r, 28, 31) && within(c, 5, 54) ? slope(std::max(c - 4, 5)) : kHole;
       }},
      {"a 0 surface with a 5 mm pocket engraved 5 mm",
       [&](int r, int c) { return within(r, 20, 39) && within(c, 20, 39) ? int16_t(-500) : 0; },
       whole, [&](int r, int c) { return !within(r, 20, 39) || !within(c, 20, 39) ||
                                        (within(r, 24, 35) && within(c, 24, 35)); },
       nullptr},
      {"a relief at -3 mm with a cross of 1 mm grooves to -8 mm",
       [&](int r, int c) { return within(r, 28, 31) || within(c, 28, 31) ? int16_t(-800)
                                                                          : int16_t(-300); },
       whole, [&](int r, int c) { return !within(r, 28, 31) && !within(c, 28, 31); },
       [](int, int) { return int16_t(-300); }},
      {"a 10 mm surface with a 10 mm pit 3 mm deep",
       [&](int r, int c) { return within(r, 10, 49) && within(c, 10, 49) ? int16_t(700)
                                                                          : int16_t(1000); },
       whole, [&](int r, int c) { return !within(r, 10, 49) || !within(c, 10, 49) ||
                                        (within(r, 14, 45) && within(c, 14, 45)); },
       nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Rows before(kSide, Rows::value_type(kSide));
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) before[size_t(r)][size_t(c)] = k.height(r, c);
    WriteCurrent(before, 0.25f, 0.01f);
    PendingErrorCode = 0;
    CloseReliefCells(k.cells);
    ASSERT_EQ(PendingErrorCode, 0);
    const Rows after = RowsOf(CurrentReliefName(), kSide);
    ASSERT_EQ(after.size(), size_t(kSide));
    int wrong = 0;
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const int16_t was = before[size_t(r)][size_t(c)], is = after[size_t(r)][size_t(c)];
        const int16_t least = k.atLeast ? k.atLeast(r, c) : kHole;
        const bool right = was == kHole ? is == kHole
                                        : is >= was && is >= least && (!k.kept(r, c) || is == was);
        if (!right && ++wrong <= 5)
          ADD_FAILURE() << "row " << r << ", column " << c << ": " << was << " -> " << is;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(RowsOf(ReliefBackupName(), kSide), before);
  }
}

TEST_F(LocalEditsTest, PasteWritesEveryColumnOfTheRectangle) {
  WriteCurrent({Rows::value_type(6, 0), Rows::value_type(6, 0)});
  TReliefHeader h{};
  FillReliefHeader(h, 1, 3, 1, 3, 1, 1, 0.01f, 0, 0, 0, "Src");
  WriteRelief(Path("src.tmr"), h, {{1, 2, 3}});
  TReliefCellRange cells{2, 1, 4, 5};  // clamped to row 1
  PasteReliefRectangle(CurrentReliefName(), Path("src.tmr"), cells);
  EXPECT_EQ(cells.lastRow, 1);
  const Rows rows = RowsOf(CurrentReliefName(), 6);
  EXPECT_EQ(rows[0], Rows::value_type(6, 0));
  EXPECT_EQ(rows[1], (Rows::value_type{0, 0, 1, 2, 3, 0}));
  // A source 0.5 mm higher in its Z offset, a hole in each: each cell at
  // its own height (0.51, 0.52, 0.53 mm), the holes kept.
  h.ZOffset = 0.5f;
  WriteRelief(Path("src.tmr"), h, {{1, kEmptyReliefCell, 3}});
  WriteCurrent({Rows::value_type(6, 0), {0, 0, 0, 0, kEmptyReliefCell, 0}});
  PasteReliefRectangle(CurrentReliefName(), Path("src.tmr"), cells);
  EXPECT_EQ(RowsOf(CurrentReliefName(), 6)[1],
            (Rows::value_type{0, 0, 51, kEmptyReliefCell, kEmptyReliefCell, 0}));
}

TEST(ValleyPatterns, EachOfTheFourPatternsCountsOnce) {
  const struct {
    int16_t a, b, c, d, e, f, m;
    int32_t counted;
  } cases[] = {
      {3, 2, 1, 1, 2, 3, 0, 1},   // pattern 1 (and 2, 3, 4): one count
      {1, 1, 1, 1, 2, 3, 0, 1},   // 1: A >= B >= C >= M, M < D < E < F
      {3, 2, 1, 0, 0, 0, 0, 1},   // 2: falling strictly, rising weakly
      {1, 1, 1, 2, 2, 2, 0, 1},   // 3
      {2, 2, 1, 0, 1, 1, 0, 1},   // 4
      {1, 1, 1, 1, 1, 1, 1, 0},   // flat
      {0, 1, 2, 3, 4, 5, 2, 0},   // a slope
      {3, 2, 1, 0, 1, 2, 5, 0},   // a peak
  };
  for (const auto& k : cases) {
    int32_t count = 0;
    IsValleyAlongLine(k.a, k.b, k.c, k.d, k.e, k.f, k.m, count);
    EXPECT_EQ(count, k.counted) << k.a << k.b << k.c << " " << k.m << " " << k.d << k.e << k.f;
  }
}

class CrestLinesTest : public LocalEditsTest {
 protected:
  // 20 columns x 12 rows of 1 mm: a V-groove along the columns with its
  // bottom in column 10.
  Rows Groove() const {
    Rows rows(12, Rows::value_type(20));
    for (auto& r : rows)
      for (int c = 0; c < 20; ++c) r[size_t(c)] = int16_t(std::abs(c - 10) * 10);
    return rows;
  }
};

TEST_F(CrestLinesTest, GrooveBottomIsMarkedAndTheOuterRowsAndColumnsStayZero) {
  WriteCurrent(Groove());
  MarkGrooveCells(CurrentReliefName(), Path("marks.tmr"), 0);
  const TReliefHeader h = HeaderOf("marks.tmr");
  EXPECT_EQ(h.Rows, 12);
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 1000);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.001f);
  const Rows marks = RowsOf("marks.tmr", 20);
  ASSERT_EQ(marks.size(), 12u);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 20; ++c) {
      const bool marked = c == 10 && r >= 3 && r <= 8;
      EXPECT_EQ(marks[size_t(r)][size_t(c)], marked ? 1000 : 0) << r << " " << c;
    }
}

TEST_F(CrestLinesTest, MarkerOfAReliefUnderThreeRowsHasTheSourcesRows) {
  // Too small for the window: nothing marked, as many rows as the source
  // and as its own header says.
  const Rows sources[] = {{{5}}, {{0, 9, 0}}, {{0, 9, 0, 9}, {9, 0, 9, 0}}, {{4}, {2}}};
  for (const Rows& source : sources) {
    SCOPED_TRACE(std::to_string(source.size()) + " x " + std::to_string(source[0].size()));
    WriteCurrent(source);
    MarkGrooveCells(CurrentReliefName(), Path("marks.tmr"), 0);
    EXPECT_EQ(HeaderOf("marks.tmr").Rows, source.size());
    EXPECT_EQ(ReadFile("marks.tmr").size(), 128 + source.size() * source[0].size() * 2);
    EXPECT_EQ(RowsOf("marks.tmr", source[0].size()),
              Rows(source.size(), Rows::value_type(source[0].size(), 0)));
  }
}

TEST_F(CrestLinesTest, CrestLinesFollowTheOutlinesAndLeaveScanAndReliefAlone) {
  const Rows groove = Groove();
  WriteCurrent(groove);
  const std::string relief = ReadFile(CurrentReliefName());
  const testing::Records outline = testing::Square(0, 0, 5, 5);
  testing::PutRecords(kIntermediateFile, outline);
  WriteFile("Scan0.TMP", std::string("\x12\x34\x56\x78", 4));
  const std::string section8(64, '\x5a');
  WriteSection(8, section8.data(), uint16_t(section8.size()));

  SaveReliefBackup();
  TraceCrestLines(0);
  RestoreReliefBackup();

  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_EQ(ReadFile("Scan0.TMP"), std::string("\x12\x34\x56\x78", 4));
  std::string now(64, '\0');
  ReadSection(8, now.data(), uint16_t(now.size()));
  EXPECT_EQ(now, section8);
  const testing::Records all = testing::GetRecords(kIntermediateFile);
  ASSERT_GT(all.size(), outline.size() + 1);
  for (size_t i = 0; i < outline.size(); ++i) {
    EXPECT_EQ(all[i].Op, outline[i].Op);
    EXPECT_EQ(float(all[i].X), float(outline[i].X));
  }
  // The new line runs along column 10 (X = 10 mm).
  for (size_t i = outline.size(); i < all.size(); ++i) EXPECT_NEAR(float(all[i].X), 10.0, 0.6) << i;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
