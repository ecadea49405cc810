// The scan-line fill: inside and outside fills of the 16-bit and float
// twins, the retry of a line that touches a vertex, more crossings on one
// line than the old fixed list held, the crossing rules themselves, the scan
// range and the cell box, and the sorted sweep against the plain rule on
// contours full of touching vertices.
#include "relief/model/raster/scan_fill.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "../relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::Square;

constexpr int16_t E = kEmptyReliefCell;

class ScanFillTest : public testing::ReliefFixture {
 protected:
  // A 16-bit raster made from a current relief of rows x columns cells of
  // the given size at the origin (0, 0).
  void MakeRaster(TReliefRaster& raster, uint16_t rows, uint16_t columns, float cell = 1.0f) {
    TReliefHeader h = Header16(rows, columns, 0, 100, 0.01f);
    h.CellX = h.CellY = cell;
    WriteRelief("RELAR0.TMR", h, std::vector<std::vector<int16_t>>(rows, std::vector<int16_t>(columns, 0)));
    int32_t copyFlag = 0;
    ReliefRasterCreate(raster, copyFlag);
    ASSERT_TRUE(raster.HasRows());
  }
  void MakeFloatRaster(TReliefRaster& raster, uint16_t rows, uint16_t columns) {
    WriteFloatRelief("SRELAR0.TMR", HeaderFloat(rows, columns, 0, 10),
                     std::vector<float>(size_t(rows) * columns, 0.0f));
    BeginFloatConstruction(raster);
    ASSERT_TRUE(raster.HasRows());
  }
  static TPointBoxRec BoxOf(const Records& r) {
    TPointBoxRec box{};
    Records copy = r;
    ElementBufferBox(copy, int32_t(copy.size()), box);
    return box;
  }
  // Row r (from the bottom) as 'x' (the fill) and '.' (anything else).
  static std::string RowText(const TReliefRaster& raster, int32_t r) {
    std::string s;
    for (int32_t c = 0; c < raster.Header.Columns; ++c) {
      const bool set = raster.Rows.empty() ? raster.FloatRows[size_t(r)][size_t(c)] == 2.5f
                                           : raster.Rows[size_t(r)][size_t(c)] == 7;
      s += set ? 'x' : '.';
    }
    return s;
  }
};

TEST_F(ScanFillTest, SquareInsideAndOutsideInBothFamilies) {
  // The square (1, 1)-(3, 3) on 5 x 5 cells of 1 mm. The scan lines run 0.1
  // (16-bit) or 0.2 cell (float) above the row centres, so the line of row
  // 3 passes above the square's top edge. With the frame the even-odd rule
  // fills everything but the square's inside, where only column 2 lies
  // between the crossings of the square and of the frame.
  struct Case {
    bool floatFamily;
    bool insideOnly;
    std::vector<std::string> rowsFromTop;
  };
  const std::vector<Case> cases = {
      {false, true, {".....", ".....", ".xxx.", ".xxx.", "....."}},
      {false, false, {"xxxxx", "xxxxx", "xx.xx", "xx.xx", "xxxxx"}},
      {true, true, {".....", ".....", ".xxx.", ".xxx.", "....."}},
      {true, false, {"xxxxx", "xxxxx", "xx.xx", "xx.xx", "xxxxx"}},
  };
  const Records square = Square(1, 1, 3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.floatFamily ? "float" : "16-bit") +
                 (c.insideOnly ? " inside only" : " with the frame"));
    TReliefRaster raster;
    if (c.floatFamily) {
      MakeFloatRaster(raster, 5, 5);
      FillContourIntoRaster(raster, square, 5, BoxOf(square), 2.5f, c.insideOnly, false);
      EXPECT_EQ(ReliefState, 0);
    } else {
      MakeRaster(raster, 5, 5);
      int32_t row = -1;
      ScanFillContour(raster, row, square, 5, BoxOf(square), 7, c.insideOnly, false);
      EXPECT_EQ(PendingErrorCode, 0);
      // The last filled line lies in row 1 inside, in row 0 with the frame.
      EXPECT_EQ(row, c.insideOnly ? 1 : 0);
      // Nothing but the fill value was written.
      for (auto& r : raster.Rows)
        for (int32_t k = 0; k < 5; ++k) EXPECT_TRUE(r[size_t(k)] == 7 || r[size_t(k)] == E);
    }
    for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(RowText(raster, r), c.rowsFromTop[size_t(4 - r)]) << r;
  }
}

TEST_F(ScanFillTest, LinesThatTouchCornersAreRetriedAndFillTheirOwnRow) {
  // Cells of 10 mm: the 16-bit lines lie at 10 k + 1, exactly on the
  // square's corners at Y 11 and 31. Each such line is moved down a
  // twentieth of a cell: the top one then crosses the sides and fills the
  // row that holds its first position (without the retry it would cross
  // nothing), the bottom one passes below the square.
  TReliefRaster raster;
  MakeRaster(raster, 5, 5, 10.0f);
  const Records square = Square(10, 11, 30, 31);
  int32_t row = 0;
  ScanFillContour(raster, row, square, 5, BoxOf(square), 7, true, false);
  EXPECT_EQ(RowText(raster, 4), ".....");
  EXPECT_EQ(RowText(raster, 3), ".xxx.");
  EXPECT_EQ(RowText(raster, 2), ".xxx.");
  EXPECT_EQ(RowText(raster, 1), ".....");
  EXPECT_EQ(RowText(raster, 0), ".....");

  // The plain rule: the line at 31 is retried at 30.5.
  std::vector<TCrossingRec> list;
  int16_t n = -1;
  ScanRowCrossings(square, 5, list, n, 0.5f, 31.0f);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(+list[0].Value, 30.0f);
  EXPECT_EQ(+list[1].Value, 10.0f);
}

TEST_F(ScanFillTest, CombWithThreeThousandTeethFillsEverySpan) {
  // 3000 teeth from X 4k + 0.6 to 4k + 2.4 rise from a spine below the
  // raster up to Y 1.5: the lines at Y 1.1 and 0.1 cross 6000 edges each.
  // Every tooth fills columns 4k + 1 and 4k + 2; the gaps stay empty.
  constexpr int32_t kTeeth = 3000;
  Records comb = {Move(0.6f, -3), Draw(4 * (kTeeth - 1) + 2.4f, -3)};
  for (int32_t k = kTeeth - 1; k >= 0; --k) {
    comb.push_back(Draw(4 * k + 2.4f, 1.5f));
    comb.push_back(Draw(4 * k + 0.6f, 1.5f));
    comb.push_back(Draw(4 * k + 0.6f, k == 0 ? -3.0f : -2.0f));
    if (k > 0) comb.push_back(Draw(4 * (k - 1) + 2.4f, -2));
  }
  TReliefRaster raster;
  MakeRaster(raster, 3, 4 * kTeeth);
  int32_t row = 0;
  ScanFillContour(raster, row, comb, int32_t(comb.size()), BoxOf(comb), 7, true, false);
  std::string tooth;
  for (int32_t k = 0; k < kTeeth; ++k) tooth += ".xx.";
  EXPECT_EQ(RowText(raster, 0), tooth);
  EXPECT_EQ(RowText(raster, 1), tooth);
  EXPECT_EQ(RowText(raster, 2), std::string(4 * kTeeth, '.'));
}

TEST_F(ScanFillTest, CrossingRulesAndTheirPairing) {
  // A triangle with a vertex on the line: retried; the crossings of the
  // moved line are those of its new position.
  const Records triangle = {Move(0, 0), Draw(4, 2), Draw(0, 4), Draw(0, 0)};
  std::vector<TCrossingRec> list;
  int16_t n = 0;
  ScanRowCrossings(triangle, 4, list, n, 1.0f, 2.0f);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(+list[0].Value, 2.0f);  // edge (0,0)-(4,2) at y 1
  EXPECT_FLOAT_EQ(+list[1].Value, 0.0f);
  // The column twin exchanges X and Y.
  ScanColumnCrossings(triangle, 4, list, n, 1.0f, 1.0f);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(+list[0].Value, 0.5f);
  EXPECT_FLOAT_EQ(+list[1].Value, 3.5f);
  // A line through vertices on every try crosses nothing.
  const Records zigzag = {Move(0, 0), Draw(1, 1), Draw(2, 0), Draw(3, 1)};
  int32_t m = -1;
  FloatRowCrossings(zigzag, 4, list, m, 0.0f, 1.0f);
  EXPECT_EQ(m, 0);
  EXPECT_TRUE(list.empty());

  // The greatest unused value; of equal values the later; never one below
  // -10000; the count when nothing qualifies.
  const std::vector<TCrossingRec> values = {
      {1, 3.0f}, {1, 5.0f}, {0, 9.0f}, {1, 5.0f}, {1, -10001.0f}, {1, -10000.0f}};
  int32_t index = -1;
  HighestCrossing(values, 6, index);
  EXPECT_EQ(index, 3);
  const std::vector<TCrossingRec> low = {{1, -20000.0f}, {0, 4.0f}};
  MaxCrossingIndex(low, 2, index);
  EXPECT_EQ(index, 2);
  MaxCrossingIndex(values, 6, index);
  EXPECT_EQ(index, 3);
}

TEST_F(ScanFillTest, SpansLeftOfTheRasterOrNarrowerThanACell) {
  TReliefRaster raster;
  MakeRaster(raster, 3, 6);
  // A sliver from X 2.8 to 3.2 (one column) and a square left of the raster.
  const Records shapes = {Move(2.8f, 0.5f), Draw(3.2f, 0.5f), Draw(3.2f, 1.5f), Draw(2.8f, 1.5f),
                          Draw(2.8f, 0.5f), Move(-9, 0.5f), Draw(-7, 0.5f), Draw(-7, 1.5f),
                          Draw(-9, 1.5f), Draw(-9, 0.5f)};
  int32_t row = 0;
  ScanFillContour(raster, row, shapes, 10, BoxOf(shapes), 7, true, false);
  EXPECT_EQ(RowText(raster, 1), "...x..");
  EXPECT_EQ(RowText(raster, 0), "......");
  EXPECT_EQ(RowText(raster, 2), "......");
}

TEST_F(ScanFillTest, ScanRangeSnapsAndCellBoxes) {
  TReliefRaster raster;
  MakeRaster(raster, 10, 20, 0.5f);  // 5 mm high, 10 mm wide
  struct Case {
    float minY, maxY;
    double top16, bottom16, topFloat, bottomFloat;
  };
  const std::vector<Case> cases = {
      // Inside: top = snapped max Y + k cell, bottom = min Y - k cell.
      {1.1f, 3.3f, 3.5 + 0.05, 1.1f - 0.05, 3.5 + 0.1, 1.1f - 0.1},
      // Below the origin: the bottom stops k cell below it.
      {-2.0f, 1.0f, 1.0 + 0.05, -0.05, 1.0 + 0.1, -0.1},
      // Above the raster: the top row's line only.
      {7.0f, 8.0f, 4.5 + 0.05, 4.5 + 0.05, 4.5 + 0.1, 4.5 + 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minY);
    const TPointBoxRec box{{kOpBoxMin, 0, c.minY}, {kOpBoxMax, 1, c.maxY}};
    double top = 0, bottom = 0;
    ScanLineRange(top, bottom, raster, box);
    EXPECT_NEAR(top, c.top16, 1e-6);
    EXPECT_NEAR(bottom, c.bottom16, 1e-6);
    ScanRangeY(top, bottom, raster, box);
    EXPECT_NEAR(top, c.topFloat, 1e-6);
    EXPECT_NEAR(bottom, c.bottomFloat, 1e-6);
  }
  EXPECT_FLOAT_EQ(SnapToColumn(raster, 3.3f), 3.5f);
  EXPECT_FLOAT_EQ(SnapToColumn(raster, -4.0f), 0.0f);
  EXPECT_FLOAT_EQ(SnapToRasterRow(raster, 99.0f), 4.5f);

  // Rows counted from the top: Y 4.5 is row 10 - 9 = 1.
  TRasterCellBox cells;
  BoxToRasterCells(raster, {{kOpBoxMin, 1.0f, 1.0f}, {kOpBoxMax, 3.0f, 4.5f}}, cells);
  EXPECT_EQ(cells.LeftColumn, 2);
  EXPECT_EQ(cells.RightColumn, 6);
  EXPECT_EQ(cells.TopRow, 1);
  EXPECT_EQ(cells.BottomRow, 8);
  BoxToRasterCells(raster, {{kOpBoxMin, -50, -50}, {kOpBoxMax, 50, 50}}, cells);
  EXPECT_EQ(cells.LeftColumn, 0);
  EXPECT_EQ(cells.RightColumn, 19);
  EXPECT_EQ(cells.TopRow, 0);
  EXPECT_EQ(cells.BottomRow, 9);
  TReliefRaster empty;
  BoxToRasterCells(empty, {{kOpBoxMin, 1, 1}, {kOpBoxMax, 3, 3}}, cells);
  EXPECT_EQ(cells.RightColumn, 0);
  EXPECT_EQ(cells.BottomRow, 0);
}

TEST_F(ScanFillTest, SortedSweepFillsWhatThePlainRuleFills) {
  // Random closed polygons on a grid of a twentieth of a cell, so that many
  // lines and retries land on vertices. The reference applies the plain
  // rule line by line: every record, the row crossings with their retries,
  // the pairing from the greatest value.
  std::mt19937 random(76);
  std::uniform_int_distribution<int> coordinate(-20, 240);
  for (int round = 0; round < 40; ++round) {
    Records records;
    const int contours = 1 + round % 3;
    for (int k = 0; k < contours; ++k) {
      const int points = 3 + int(random() % 9);
      const float x0 = float(coordinate(random)) / 20, y0 = float(coordinate(random)) / 20;
      records.push_back(Move(x0, y0));
      for (int p = 1; p < points; ++p)
        records.push_back(Draw(float(coordinate(random)) / 20, float(coordinate(random)) / 20));
      records.push_back(Draw(x0, y0));
    }
    const int32_t count = int32_t(records.size());
    const TPointBoxRec box = BoxOf(records);
    TReliefRaster raster;
    MakeRaster(raster, 10, 10);
    int32_t row = 0;
    ScanFillContour(raster, row, records, count, box, 7, true, false);

    std::vector<std::vector<int16_t>> expected(10, std::vector<int16_t>(10, E));
    double top = 0, bottom = 0;
    ScanLineRange(top, bottom, raster, box);
    for (double i = 0; top - i >= bottom; ++i) {
      const float y = float(top - i);
      std::vector<TCrossingRec> list;
      int16_t n = 0;
      ScanRowCrossings(records, count, list, n, 0.05f, y);
      if (n == 0) continue;
      const int32_t r = std::clamp(int32_t(std::nearbyint(y)), 0, 9);
      for (;;) {
        int32_t a = 0, b = 0;
        HighestCrossing(list, n, a);
        if (a == n) break;
        list[size_t(a)].Flag = 0;
        HighestCrossing(list, n, b);
        if (b == n) break;
        list[size_t(b)].Flag = 0;
        int32_t c = int32_t(std::nearbyint(double(list[size_t(b)].Value)));
        int32_t d = int32_t(std::nearbyint(double(list[size_t(a)].Value)));
        c = std::max(c, 0);
        d = std::min(d, 9);
        for (int32_t k = c; k <= d; ++k) expected[size_t(r)][size_t(k)] = 7;
      }
    }
    for (int32_t r = 0; r < 10; ++r)
      for (int32_t k = 0; k < 10; ++k)
        ASSERT_EQ(raster.Rows[size_t(r)][size_t(k)], expected[size_t(r)][size_t(k)])
            << "round " << round << " row " << r << " column " << k;
  }
}

TEST_F(ScanFillTest, SelectionBufferBoxesAndFrames) {
  // Pen-up draws become moves; op 12 becomes op 10; the box of every record.
  testing::PutRecords("VekAR1.TMP", {Move(1, 2), TElementRec{kOpDraw3D, 5, 3, -2},
                                     Draw(7, -1, -10000), Draw(8, 8)});
  std::vector<TElementRec> buffer;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(buffer, box, count);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(buffer[2].Op, kOpMove);
  EXPECT_EQ(buffer[1].Op, kOpDraw3D);
  OpsTwelveToTen(buffer, count);
  EXPECT_EQ(buffer[1].Op, kOpDraw);
  EXPECT_EQ(testing::V(box.Min.X), 1.0f);
  EXPECT_EQ(testing::V(box.Min.Y), -1.0f);
  EXPECT_EQ(testing::V(box.Max.X), 8.0f);
  EXPECT_EQ(testing::V(box.Max.Y), 8.0f);

  // The float twin refuses 200000 records with state 1101; the frame of
  // the float family needs room for five more.
  std::vector<TElementRec> many(size_t(kFillRecordsMax), Move(0, 0));
  ElementBlockBox(many, kFillRecordsMax, box);
  EXPECT_EQ(ReliefState, kFillTooManyRecords);
  ReliefState = 0;
  int32_t newCount = 0;
  AppendBoxOutline(many, box, box, newCount, kFillRecordsMax - 4);
  EXPECT_EQ(ReliefState, kFillTooManyRecords);
  EXPECT_EQ(newCount, kFillRecordsMax - 4);
  ReliefState = 0;

  // The outline: the box grown by 0.01, united with the second box.
  std::vector<TElementRec> records = {Move(0, 0)};
  TPointBoxRec own{{kOpBoxMin, 1, 1}, {kOpBoxMax, 2, 2}};
  const TPointBoxRec second{{kOpBoxMin, 0, 1.5f}, {kOpBoxMax, 1.5f, 5}};
  AppendBoxOutline(records, own, second, newCount, 1);
  ASSERT_EQ(newCount, 6);
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[1].Op, kOpMove);
  EXPECT_FLOAT_EQ(records[1].X, 0.0f);
  EXPECT_FLOAT_EQ(records[1].Y, 0.99f);
  EXPECT_FLOAT_EQ(records[3].X, 2.01f);
  EXPECT_FLOAT_EQ(records[3].Y, 5.0f);
  EXPECT_FLOAT_EQ(records[5].X, records[1].X);
  EXPECT_FLOAT_EQ(records[5].Y, records[1].Y);

  // 200000 records read: warning 1097.
  testing::PutRecords("VekAR1.TMP", Records(size_t(kFillRecordsMax) + 3, Move(1, 1)));
  const uint32_t boxes = testing::CountMessageBoxes([&] { LoadSelectionBuffer(buffer, count); });
  EXPECT_EQ(count, kFillRecordsMax);
  EXPECT_EQ(boxes, 1u);
}

TEST_F(ScanFillTest, EscAfterAScanLineStopsTheFill) {
  // Esc, confirmed, waits before the fill. It is looked at after the first
  // scan line, which passes above the square: the fill stops there with its
  // code, and the rows the square covers stay empty.
  const Records square = Square(1, 1, 3, 3);
  TReliefRaster raster;
  MakeRaster(raster, 5, 5);
  ClearKeyQueue();
  PushKey(27);
  PushKey(13);
  int32_t row = -1;
  ScanFillContour(raster, row, square, 5, BoxOf(square), 7, true, false);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(RowText(raster, 2), ".....");
  EXPECT_EQ(RowText(raster, 1), ".....");
  PendingErrorCode = 0;
  // The float twin reports through the relief state word.
  TReliefRaster floats;
  MakeFloatRaster(floats, 5, 5);
  PushKey(27);
  PushKey(13);
  FillContourIntoRaster(floats, square, 5, BoxOf(square), 2.5f, true, false);
  EXPECT_EQ(ReliefState, 1);
  EXPECT_EQ(RowText(floats, 1), ".....");
  ReliefState = 0;
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
