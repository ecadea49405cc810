// The whole-relief transforms: mirrors (streamed and in memory, empty cells
// kept empty), the quarter turn, header scaling of both cell kinds, the
// tilt, the resampling and its dialogs, and the range rescan.
#include "relief/filter/relief_transforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../model/kept_relief_cases.h"
#include "../model/relief_fixture.h"
#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_scaling.h"
#include "relief/model/raster/raster_helpers.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int16_t E = kEmptyReliefCell;
constexpr float EF = kEmptyFloatCell;

class ReliefTransformsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    ResetReliefFileRoutines();
    ReliefFileRoutines().RedrawDrawing = [this](const std::string&, uint8_t type) {
      redraws.push_back(type);
    };
    PendingErrorCode = 0;
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  std::string Current() const { return CurrentReliefName(); }
  // A 16-bit raster in memory: rows as given (memory order), cells a x b.
  static TReliefRaster Raster(const std::vector<std::vector<int16_t>>& rows, float cellX,
                              float cellY) {
    TReliefRaster r;
    FillReliefHeader(r.Header, uint16_t(rows.size()), int32_t(rows[0].size()), -100, 100, cellX,
                     cellY, 0.01f, 0, 0, 0, "T");
    EXPECT_TRUE(AllocReliefRaster(r));
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t c = 0; c < rows[i].size(); ++c) r.Rows[i][c] = rows[i][c];
    return r;
  }
  static std::vector<std::vector<int16_t>> Cells(const TReliefRaster& r) {
    std::vector<std::vector<int16_t>> out;
    for (int32_t i = 0; i < r.RowCount(); ++i)
      out.emplace_back(r.Rows[size_t(i)].get(), r.Rows[size_t(i)].get() + r.CellColumns);
    return out;
  }
  std::vector<float> FloatCells(const std::string& name, size_t n) const {
    const std::string b = ReadFile(name);
    std::vector<float> out(n);
    std::memcpy(out.data(), b.data() + 128, n * 4);
    return out;
  }
  std::vector<int> redraws;
};

using Rows = std::vector<std::vector<int16_t>>;

// --- Mirrors --------------------------------------------------------------------------------

TEST_F(ReliefTransformsTest, MirrorInZTurnsHeightsBetweenTheHeaderRangeAndKeepsEmptyCells) {
  TReliefHeader h = Header16(1, 5, -100, 900, 0.01f);
  WriteRelief("a.TMR", h, {{0, 900, -100, 250, E}});
  MirrorReliefFile(Path("a.TMR"), Path("b.TMR"), 3);
  EXPECT_EQ(RowsOf("b.TMR", 5), (Rows{{800, -100, 900, 550, E}}));
  // The range is not rescanned here.
  EXPECT_EQ(HeaderOf("b.TMR").MinHeight, -100);
  EXPECT_EQ(HeaderOf("b.TMR").MaxHeight, 900);
  // Twice gives every count back, the empty cell included.
  MirrorReliefFile(Path("b.TMR"), Path("c.TMR"), 3);
  EXPECT_EQ(ReadFile("c.TMR"), ReadFile("a.TMR"));

  // A range of 33000 counts negates.
  WriteRelief("w.TMR", Header16(1, 2, -16000, 17000, 0.01f), {{5000, E}});
  MirrorReliefFile(Path("w.TMR"), Path("x.TMR"), 4);
  EXPECT_EQ(RowsOf("x.TMR", 2), (Rows{{E, -5000}}));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ReliefTransformsTest, MirrorInYWritesTheRowsLastFirstAndReverseRowsIsTheSame) {
  WriteRelief("a.TMR", Header16(4, 2, 0, 8, 0.01f), {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
  MirrorReliefFile(Path("a.TMR"), Path("b.TMR"), 2);
  EXPECT_EQ(RowsOf("b.TMR", 2), (Rows{{7, 8}, {5, 6}, {3, 4}, {1, 2}}));
  ReverseReliefRows(Path("a.TMR"), Path("r.TMR"));
  EXPECT_EQ(ReadFile("r.TMR"), ReadFile("b.TMR"));
  MirrorReliefFile(Path("a.TMR"), Path("x.TMR"), 1);
  EXPECT_EQ(RowsOf("x.TMR", 2), (Rows{{2, 1}, {4, 3}, {6, 5}, {8, 7}}));

  // A missing source is silent; a header cut short is an error.
  MirrorReliefFile(Path("none.TMR"), Path("n.TMR"), 1);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_FALSE(Exists("n.TMR"));
  WriteFile("short.TMR", std::string(60, '\0'));
  ReverseReliefRows(Path("short.TMR"), Path("s.TMR"));
  EXPECT_FALSE(Exists("s.TMR"));
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(testing::CountMessageBoxes(
                [&] { MirrorReliefFile(Path("short.TMR"), Path("s.TMR"), 1); }),
            1u);
  EXPECT_EQ(PendingErrorCode, 102);
}

TEST_F(ReliefTransformsTest, MirrorReliefKeepsABackupAndRescansTheMirroredFile) {
  // Not the current relief: <name>.BAK, and the range of that file.
  // (A rescan skips files of 256 bytes or less: 70 cells make it rescan.)
  std::vector<int16_t> row(70, 20);
  row[0] = 10;
  row[1] = 40;
  WriteRelief("RELAR2.TMR", Header16(1, 70, -500, 500, 0.01f), {row});
  const std::string before = ReadFile("RELAR2.TMR");
  MirrorRelief(Path("RELAR2.TMR"), 3);
  EXPECT_EQ(ReadFile("RELAR2.BAK"), before);
  EXPECT_EQ(RowsOf("RELAR2.TMR", 70)[0][0], -10);
  EXPECT_EQ(HeaderOf("RELAR2.TMR").MinHeight, -40);
  EXPECT_EQ(HeaderOf("RELAR2.TMR").MaxHeight, -10);
  EXPECT_TRUE(redraws.empty());

  // The current relief: RELAR0.BAK and a redraw; kind 1 goes through memory.
  WriteRelief("RELAR0.TMR", Header16(2, 3, 0, 6, 0.01f), {{1, 2, 3}, {4, 5, 6}});
  MirrorRelief(Current(), 1);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3), (Rows{{3, 2, 1}, {6, 5, 4}}));
  EXPECT_TRUE(Exists("RELAR0.BAK"));
  EXPECT_EQ(redraws, std::vector<int>{7});
}

TEST_F(ReliefTransformsTest, FloatMirrorInZKeepsEmptyCellsAndMirrorsBetweenMinAndMaxZ) {
  TReliefHeader h = HeaderFloat(1, 4, 1.0f, 3.0f);
  WriteFloatRelief("f.TMR", h, {1.0f, 2.5f, EF, 3.0f});
  MirrorRelief(Path("f.TMR"), 3);
  EXPECT_EQ(FloatCells("f.TMR", 4), (std::vector<float>{3.0f, 1.5f, EF, 1.0f}));
  EXPECT_EQ(HeaderOf("f.TMR").Flag, kFloatReliefFlag);
}

// --- Quarter turn ---------------------------------------------------------------------------

TEST_F(ReliefTransformsTest, QuarterTurnsExchangeRowsColumnsAndCellSizes) {
  TReliefRaster r = Raster({{1, 2, 3}, {4, 5, 6}}, 0.1f, 0.2f);
  TurnReliefRaster(r, 1);
  EXPECT_EQ(Cells(r), (Rows{{3, 6}, {2, 5}, {1, 4}}));
  EXPECT_FLOAT_EQ(r.Header.CellX, 0.2f);
  EXPECT_FLOAT_EQ(r.Header.CellY, 0.1f);
  EXPECT_EQ(r.Header.Rows, 3);
  EXPECT_EQ(r.Header.Columns, 2);
  TurnReliefRaster(r, 0);
  EXPECT_EQ(Cells(r), (Rows{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_FLOAT_EQ(r.Header.CellX, 0.1f);
  FreeReliefRaster(r);

  TReliefRaster s = Raster({{1, 2, 3}, {4, 5, 6}}, 0.1f, 0.2f);
  TurnReliefRaster(s, 0);
  EXPECT_EQ(Cells(s), (Rows{{4, 1}, {5, 2}, {6, 3}}));
  FreeReliefRaster(s);
}

TEST_F(ReliefTransformsTest, TurnCommandTurnsTheCurrentReliefAndKeepsItsBackup) {
  TReliefHeader h = Header16(2, 3, 1, 6, 0.01f);
  h.CellX = 0.1f;
  h.CellY = 0.2f;
  WriteRelief("RELAR0.TMR", h, {{1, 2, 3}, {4, 5, 6}});
  const std::string before = ReadFile("RELAR0.TMR");
  TurnReliefCommand(1);  // +90 degrees
  EXPECT_EQ(RowsOf("RELAR0.TMR", 2), (Rows{{3, 6}, {2, 5}, {1, 4}}));
  TReliefHeader t = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(t.Rows, 3);
  EXPECT_EQ(t.Columns, 2);
  EXPECT_FLOAT_EQ(t.CellX, 0.2f);
  EXPECT_FLOAT_EQ(t.CellY, 0.1f);
  EXPECT_EQ(ReadFile("RELAR0.BAK"), before);
  EXPECT_EQ(redraws, std::vector<int>{7});

  // -90 degrees from the start; a float relief stays a float relief.
  WriteRelief("RELAR0.TMR", h, {{1, 2, 3}, {4, 5, 6}});
  TurnReliefCommand(0);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 2), (Rows{{4, 1}, {5, 2}, {6, 3}}));
  WriteFloatRelief("RELAR0.TMR", HeaderFloat(2, 3, 0.5f, 3), {0.5f, 1, 1.5f, EF, 2.5f, 3});
  TurnReliefCommand(0);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Flag, kFloatReliefFlag);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Rows, 3);
  EXPECT_EQ(FloatCells("RELAR0.TMR", 6), (std::vector<float>{EF, 0.5f, 2.5f, 1, 3, 1.5f}));
}

TEST_F(ReliefTransformsTest, QuarterTurnsMoveEmptyCellsAsTheyAre) {
  // Turned and turned back gives the start byte for byte, holes included;
  // the header's range still holds the cells.
  TReliefHeader h = Header16(2, 3, 10, 60, 0.01f);
  h.CellX = 0.1f;
  h.CellY = 0.2f;
  WriteRelief("a.TMR", h, {{10, E, 30}, {E, 50, 60}});
  TurnReliefFile(Path("a.TMR"), Path("b.TMR"), 1);
  EXPECT_EQ(RowsOf("b.TMR", 2), (Rows{{30, 60}, {E, 50}, {10, E}}));
  EXPECT_EQ(HeaderOf("b.TMR").MinHeight, 10);
  EXPECT_EQ(HeaderOf("b.TMR").MaxHeight, 60);
  TurnReliefFile(Path("b.TMR"), Path("c.TMR"), 0);
  EXPECT_EQ(ReadFile("c.TMR"), ReadFile("a.TMR"));

  // A Z mirror after the turn command mirrors between 10 and 60 and leaves
  // the holes empty.
  WriteRelief("RELAR0.TMR", h, {{10, E, 30}, {E, 50, 60}});
  TurnReliefCommand(1);
  MirrorRelief(Current(), 3);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 2), (Rows{{40, 10}, {E, 20}, {60, E}}));
}

TEST_F(ReliefTransformsTest, TransformsOfReliefsOneCellWide) {
  // Counts 7; 1, 2, 4 along the row; 1, 2, 4 down the column: cells of 0.1
  // x 0.2 mm, step 0.01, the header's range that of the cells.
  struct Shape {
    const char* name;
    Rows cells;
  } const shapes[] = {{"1 x 1", {{7}}}, {"1 x 3", {{1, 2, 4}}}, {"3 x 1", {{1}, {2}, {4}}}};
  const auto range = [](const Rows& cells, bool high) {
    int16_t v = cells[0][0];
    for (const auto& r : cells)
      for (int16_t c : r) v = high ? std::max(v, c) : std::min(v, c);
    return v;
  };
  const auto make = [&](const Rows& cells) {
    TReliefRaster r = Raster(cells, 0.1f, 0.2f);
    r.Header.MinHeight = range(cells, false);
    r.Header.MaxHeight = range(cells, true);
    return r;
  };
  struct Case {
    const char* name;
    std::function<void(TReliefRaster&)> run;
    Rows want[3];  // for the three shapes in turn
  } const cases[] = {
      {"mirror in X", [](TReliefRaster& r) { MirrorRasterInMemory(r, 1); },
       {{{7}}, {{4, 2, 1}}, {{1}, {2}, {4}}}},
      {"mirror in Y", [](TReliefRaster& r) { MirrorRasterInMemory(r, 2); },
       {{{7}}, {{1, 2, 4}}, {{4}, {2}, {1}}}},
      {"mirror in Z: min + max - h", [](TReliefRaster& r) { MirrorRasterInMemory(r, 3); },
       {{{7}}, {{4, 3, 1}}, {{4}, {3}, {1}}}},
      {"mirror in X and Z", [](TReliefRaster& r) { MirrorRasterInMemory(r, 4); },
       {{{7}}, {{1, 3, 4}}, {{4}, {3}, {1}}}},
      {"turn +90", [](TReliefRaster& r) { TurnReliefRaster(r, 1); },
       {{{7}}, {{4}, {2}, {1}}, {{1, 2, 4}}}},
      {"turn -90", [](TReliefRaster& r) { TurnReliefRaster(r, 0); },
       {{{7}}, {{1}, {2}, {4}}, {{4, 2, 1}}}},
      {"tilt by 45 degrees both ways: heights under half a cell lean nowhere",
       [](TReliefRaster& r) {
         TReliefRaster d;
         d.Header = r.Header;
         ASSERT_TRUE(AllocReliefRaster(d));
         ClearReliefRaster(d, r.Header.MinHeight);
         TiltReliefRaster(r, d, 0, float(M_PI / 4), float(M_PI / 4), 0);
         FreeReliefRaster(r);
         r = std::move(d);
       },
       {{{7}}, {{1, 2, 4}}, {{1}, {2}, {4}}}},
  };
  for (const Case& c : cases)
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(c.name) + ", " + shapes[i].name);
      TReliefRaster r = make(shapes[i].cells);
      c.run(r);
      EXPECT_EQ(Cells(r), c.want[i]);
      EXPECT_EQ(r.Header.Rows, c.want[i].size());
      EXPECT_EQ(r.Header.Columns, c.want[i][0].size());
      FreeReliefRaster(r);
    }

  // Scaling to 10 x 20 x 3 mm: a single column or row keeps its cell size;
  // a single count has no range, so the step is the size itself.
  const struct {
    float cellX, cellY, step;
  } scaled[3] = {{0.1f, 0.2f, 3.0f}, {5.0f, 0.2f, 1.0f}, {0.1f, 10.0f, 1.0f}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(shapes[i].name);
    TReliefRaster r = make(shapes[i].cells);
    ScaleHeaderSizes("", r.Header, 'M', 10, 20, 3);
    EXPECT_FLOAT_EQ(r.Header.CellX, scaled[i].cellX);
    EXPECT_FLOAT_EQ(r.Header.CellY, scaled[i].cellY);
    EXPECT_FLOAT_EQ(r.Header.HeightStep, scaled[i].step);
    FreeReliefRaster(r);
  }
}

// --- Header scaling -------------------------------------------------------------------------

TEST_F(ReliefTransformsTest, HeaderScalingByAbsoluteSizesAndPercentages) {
  TReliefHeader h{};
  FillReliefHeader(h, 51, 101, 0, 400, 0.1f, 0.3f, 0.01f, 0, 0, 0, "S");
  TReliefHeader m = h;
  EXPECT_FLOAT_EQ(ScaleHeaderSizes("", m, 'M', 20, 10, 8), 2.0f);
  EXPECT_FLOAT_EQ(m.CellX, 0.2f);
  EXPECT_FLOAT_EQ(m.CellY, 0.2f);
  EXPECT_FLOAT_EQ(m.HeightStep, 0.02f);
  TReliefHeader p = h;
  EXPECT_FLOAT_EQ(ScaleHeaderSizes("", p, 'S', 200, 100, 150), 1.5f);
  EXPECT_FLOAT_EQ(p.CellX, 0.2f);
  EXPECT_FLOAT_EQ(p.CellY, 0.3f);
  EXPECT_FLOAT_EQ(p.HeightStep, 0.015f);
  // A range of 200 counts to 10 mm: a step of 0.05.
  TReliefHeader d = h;
  d.MaxHeight = 200;
  ScaleHeaderSizes("", d, 'M', 20, 10, 10);
  EXPECT_FLOAT_EQ(d.HeightStep, 0.05f);
  // One column and one row keep their cell sizes.
  TReliefHeader one{};
  FillReliefHeader(one, 1, 1, 0, 1, 0.4f, 0.7f, 0.01f, 0, 0, 0, "1");
  ScaleHeaderSizes("", one, 'M', 20, 10, 1);
  EXPECT_FLOAT_EQ(one.CellX, 0.4f);
  EXPECT_FLOAT_EQ(one.CellY, 0.7f);
  EXPECT_TRUE(std::isfinite(one.HeightStep));
}

TEST_F(ReliefTransformsTest, FloatHeightsAreRewrittenByTheFactorAndEmptyCellsStay) {
  TReliefHeader h = HeaderFloat(2, 2, 1.0f, 3.0f);
  WriteFloatRelief("f.TMR", h, {1.0f, 3.0f, EF, 2.0f});
  float factor = 0;
  ScaleReliefFile(Path("f.TMR"), 'M', 1, 1, 5, factor);
  EXPECT_FLOAT_EQ(factor, 2.5f);
  EXPECT_EQ(FloatCells("f.TMR", 4), (std::vector<float>{2.5f, 7.5f, EF, 5.0f}));
  EXPECT_FLOAT_EQ(HeaderOf("f.TMR").MinZ, 2.5f);
  EXPECT_FLOAT_EQ(HeaderOf("f.TMR").MaxZ, 7.5f);
  // 100 percent leaves the file as it was, byte for byte.
  const std::string before = ReadFile("f.TMR");
  ScaleReliefFile(Path("f.TMR"), 'S', 100, 100, 100, factor);
  EXPECT_FLOAT_EQ(factor, 1.0f);
  EXPECT_EQ(ReadFile("f.TMR"), before);
}

TEST_F(ReliefTransformsTest, FloatHeightScalingThatCannotReadOrWriteLeavesTheReliefAsItWas) {
  // 3 rows of 2 float cells (8 bytes a row); 300 percent in Z rewrites every
  // height.
  TReliefHeader h = HeaderFloat(3, 2, 1.0f, 6.0f);
  WriteFloatRelief(Current(), h, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
  const std::string whole = ReadFile(Current());
  testing::ExpectReliefKept(
      {
          // The header and row 0 fit, rows 1 and 2 do not.
          {"a write failing after one row", whole, 128 + 8, "Error writing the file!"},
          {"a relief cut inside row 1", whole.substr(0, 128 + 8 + 4), RLIM_INFINITY,
           "The file cannot be read!"},
      },
      [] { ScaleReliefHeader('S', 200, 100, 300); });
}

// --- Tilt -----------------------------------------------------------------------------------

TEST_F(ReliefTransformsTest, TiltAlongTheRowLeansARaisedCellWithItsRamp) {
  TReliefRaster src;
  src.Header = HeaderFloat(1, 6, 0.0f, 2.0f);
  ASSERT_TRUE(AllocReliefRaster(src));
  const float cells[6] = {0, 0, 2, 0, 0, 0};
  for (int c = 0; c < 6; ++c) src.FloatRows[0][size_t(c)] = cells[c];
  TReliefRaster dst;
  dst.Header = src.Header;
  ASSERT_TRUE(AllocReliefRaster(dst));
  const float deg45 = float(M_PI / 4);
  TiltReliefRaster(src, dst, 0, deg45, 0, 0);
  const float want[6] = {0, 0, 0.70718f, 2, 0, 0};
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(dst.FloatRows[0][size_t(c)], want[c], 1e-4) << c;

  // 90 degrees is taken as 89: with the cosine the top, Round(2 sin 89) = 2
  // cells on, keeps 2 cos 89 of its height (cos 90 would flatten it).
  TiltReliefRaster(src, dst, 1, float(M_PI / 2), 0, 0);
  EXPECT_NEAR(dst.FloatRows[0][4], 2 * std::cos(89 * M_PI / 180), 1e-5);
  EXPECT_NEAR(dst.FloatRows[0][5], 0.0f, 1e-6);
  // Both angles 0 copy.
  TiltReliefRaster(src, dst, 0, 0, 0, 0);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(dst.FloatRows[0][size_t(c)], cells[c]);
  FreeReliefRaster(src);
  FreeReliefRaster(dst);
}

// --- Resampling -----------------------------------------------------------------------------

TEST_F(ReliefTransformsTest, ResamplingPicksRowsAndTakesTheHighestOfEachColumnGroup) {
  Rows rows(8, std::vector<int16_t>(12, 0));
  rows[0] = {1, 9, 2, 3, 4, 5, 6, 20, 7, 50, 60, 70};
  rows[3] = {2, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 5};
  rows[1] = std::vector<int16_t>(12, 999);  // never taken
  TReliefRaster r = Raster(rows, 0.1f, 0.2f);
  ResampleRaster(r, 0.25f);
  ASSERT_EQ(r.Header.Rows, 2);
  ASSERT_EQ(r.Header.Columns, 3);
  EXPECT_FLOAT_EQ(r.Header.CellX, 0.4f);
  EXPECT_FLOAT_EQ(r.Header.CellY, 0.8f);
  EXPECT_EQ(Cells(r), (Rows{{1, 9, 20}, {2, 8, 0}}));
  FreeReliefRaster(r);
  // A factor above 1 leaves the raster as it is.
  TReliefRaster same = Raster({{1, 2}}, 1, 1);
  ResampleRaster(same, 2.0f);
  EXPECT_EQ(Cells(same), (Rows{{1, 2}}));
  FreeReliefRaster(same);
}

TEST_F(ReliefTransformsTest, RangeRescanLeavesAHeaderOnlyFileAlone) {
  TReliefHeader h = Header16(0, 0, 5, 6, 0.01f);
  WriteRelief("h.TMR", h, {});
  const std::string before = ReadFile("h.TMR");
  RecomputeReliefFileRange(Path("h.TMR"));
  EXPECT_EQ(ReadFile("h.TMR"), before);
  std::vector<int16_t> row(70, 4);
  row[5] = E;
  row[69] = 9;
  WriteRelief("e.TMR", Header16(1, 70, 0, 0, 0.01f), {row});
  RecomputeReliefFileRange(Path("e.TMR"));
  EXPECT_EQ(HeaderOf("e.TMR").MinHeight, E);
  EXPECT_EQ(HeaderOf("e.TMR").MaxHeight, 9);
}

TEST_F(ReliefTransformsTest, ReductionDialogsReduceOnlyForARealReduction) {
  Rows rows(12, std::vector<int16_t>(12, 0));
  for (int i = 0; i < 12; ++i) rows[size_t(i)][size_t(i)] = int16_t(10 * i);
  TReliefHeader h = Header16(12, 12, 0, 110, 0.01f);
  h.CellX = h.CellY = 0.1f;
  WriteRelief("RELAR0.TMR", h, rows);
  const std::string before = ReadFile("RELAR0.TMR");
  // 100 percent: nothing happens.
  std::deque<platform::Message> keys = testing::KeyStrokeOf("Enter");
  testing::UseFieldFeed(keys);
  AskReductionPercent();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_TRUE(redraws.empty());
  // A cell size of 0.3 on cells of 0.1: a third of the rows and columns.
  std::deque<platform::Message> typed = testing::KeyStrokeOf("Ctrl+Y");
  testing::AppendTyped(typed, "0.3");
  for (const auto& m : testing::KeyStrokeOf("Enter")) typed.push_back(m);
  testing::UseFieldFeed(typed);
  AskReductionCellSize();
  const TReliefHeader t = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(t.Rows, 4);
  EXPECT_EQ(t.Columns, 4);
  EXPECT_NEAR(t.CellX, 0.3f, 1e-6);
  EXPECT_EQ(redraws, std::vector<int>{7});
  testing::SettleInput();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
