// The whole-relief filters (smoothing, doubling, spikes, median, the
// numbered methods) and the filter menu's commands: the values they pass
// on, the tool closing, and the mend that a filter which writes nothing
// leaves the relief exactly as it was.
#include "relief/filter/relief_filter_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../model/relief_fixture.h"
#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/tooling/tool_shape_filter.h"
#include "relief/model/raster/raster_helpers.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int16_t E = kEmptyReliefCell;
using Rows = std::vector<std::vector<int16_t>>;

class ReliefFiltersTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    ResetReliefFileRoutines();
    ReliefFileRoutines().RedrawDrawing = [this](const std::string&, uint8_t type) {
      redraws.push_back(type);
    };
    ReliefFileRoutines().SetViewAndRedraw = [this](const std::string&, const TBoxRec&,
                                                   uint8_t type) { redraws.push_back(type); };
    ResetReliefFilterDialogs();
    ReliefFilterDialogs().RunMenu = [this](TMenuRec& menu) {
      menuShown = menu;
      menu.Selected = item;
    };
    ReliefFilterDialogs().AskOneValue = [this](const std::string&, const std::string&,
                                               float& value, uint8_t& exit) {
      asked.push_back(value);
      value = answer;
      exit = 2;
    };
    ReliefFilterDialogs().AskRealSpinner = [this](const std::string& caption, int16_t,
                                                  float& value, float, float, float,
                                                  uint8_t& exit) {
      spinnerCaption = caption;
      asked.push_back(value);
      exit = 2;
    };
    PendingErrorCode = 0;
    ModuleMode = 1;
  }
  void TearDown() override {
    ResetReliefFilterDialogs();
    PendingErrorCode = 0;
    ModuleMode = 0;
    ReliefFixture::TearDown();
  }
  static TReliefRaster Raster(const Rows& rows) {
    TReliefRaster r;
    FillReliefHeader(r.Header, uint16_t(rows.size()), int32_t(rows[0].size()), 0, 0, 1, 1,
                     0.01f, 0, 0, 0, "T");
    EXPECT_TRUE(AllocReliefRaster(r));
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t c = 0; c < rows[i].size(); ++c) r.Rows[i][c] = rows[i][c];
    return r;
  }
  static Rows Cells(const TReliefRaster& r) {
    Rows out;
    for (int32_t i = 0; i < r.RowCount(); ++i)
      out.emplace_back(r.Rows[size_t(i)].get(), r.Rows[size_t(i)].get() + r.CellColumns);
    return out;
  }
  // n x n cells of `value`, cells of `cell` mm, step 0.01.
  void WriteFlat(const std::string& name, int n, int16_t value, float cell,
                 const std::function<void(Rows&)>& change = nullptr) {
    Rows rows(size_t(n), std::vector<int16_t>(size_t(n), value));
    if (change) change(rows);
    int16_t low = 32767, high = -32767;
    for (auto& r : rows)
      for (int16_t v : r) {
        low = std::min(low, v);
        high = std::max(high, v);
      }
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(n), n, low, high, cell, cell, 0.01f, 0, 0, 0, "F");
    WriteRelief(name, h, rows);
  }
  static TReliefRaster FloatRaster(const std::vector<std::vector<float>>& rows) {
    TReliefRaster r;
    r.Header = HeaderFloat(uint16_t(rows.size()), uint16_t(rows[0].size()), 0, 0);
    EXPECT_TRUE(AllocReliefRaster(r));
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t c = 0; c < rows[i].size(); ++c) r.FloatRows[i][c] = rows[i][c];
    return r;
  }
  static std::vector<std::vector<float>> FloatCells(const TReliefRaster& r) {
    std::vector<std::vector<float>> out;
    for (const auto& row : r.FloatRows) out.emplace_back(row.get(), row.get() + r.CellColumns);
    return out;
  }
  std::vector<float> FloatFileCells(const std::string& name, size_t n) const {
    const std::string b = ReadFile(name);
    std::vector<float> out(n);
    if (b.size() >= 128 + n * 4) std::memcpy(out.data(), b.data() + 128, n * 4);
    return out;
  }
  std::vector<int> redraws;
  TMenuRec menuShown;
  int16_t item = 0;
  float answer = 0;
  std::vector<float> asked;
  std::string spinnerCaption;
};

// --- The filters ----------------------------------------------------------------------------

TEST_F(ReliefFiltersTest, SmoothingSpreadsASpikeByTheKernelWeights) {
  Rows rows(7, std::vector<int16_t>(7, 0));
  rows[3][3] = 7188;
  TReliefRaster r = Raster(rows);
  SmoothReliefRaster(r, 5);
  const Rows out = Cells(r);
  for (int i : {0, 1, 5, 6}) EXPECT_EQ(out[size_t(i)], std::vector<int16_t>(7, 0)) << i;
  EXPECT_EQ(out[3], (std::vector<int16_t>{0, 0, 700, 1000, 700, 0, 0}));
  EXPECT_EQ(out[2], (std::vector<int16_t>{0, 0, 487, 700, 487, 0, 0}));
  EXPECT_EQ(out[4], out[2]);
  EXPECT_EQ(r.Header.MinHeight, 0);
  EXPECT_EQ(r.Header.MaxHeight, 1000);
  EXPECT_EQ(ReliefState, 0);
  FreeReliefRaster(r);

  // 7 x 7 needs 8 rows: a relief of 7 rows stays as it was.
  TReliefRaster small = Raster(rows);
  SmoothReliefRaster(small, 7);
  EXPECT_EQ(Cells(small), rows);
  FreeReliefRaster(small);
}

TEST_F(ReliefFiltersTest, DoublingInterpolatesRowsAndCellsAndKeepsEmptyCellsOut) {
  TReliefHeader h = Header16(2, 2, 10, 30, 0.01f);
  h.CellX = 0.4f;
  h.CellY = 0.2f;
  WriteRelief("a.TMR", h, {{10, 20}, {30, E}});
  DoubleReliefFile(Path("a.TMR"), Path("d.TMR"));
  EXPECT_EQ(RowsOf("d.TMR", 4),
            (Rows{{10, 10, 15, 20}, {10, 10, 15, 20}, {20, 20, 25, E}, {30, 30, E, E}}));
  const TReliefHeader t = HeaderOf("d.TMR");
  EXPECT_EQ(t.Rows, 4);
  EXPECT_EQ(t.Columns, 4);
  EXPECT_FLOAT_EQ(t.CellX, 0.2f);
  EXPECT_FLOAT_EQ(t.CellY, 0.1f);
}

TEST_F(ReliefFiltersTest, SpikeRemovalFillsAPitOnlyAboveTheThreshold) {
  WriteFlat("p.TMR", 5, 100, 1, [](Rows& r) { r[2][2] = 20; });
  int32_t count = -1;
  RemoveReliefSpikes(Path("p.TMR"), Path("a.TMR"), count, 0.6f);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(RowsOf("a.TMR", 5), Rows(5, std::vector<int16_t>(5, 100)));
  RemoveReliefSpikes(Path("p.TMR"), Path("b.TMR"), count, 1.0f);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadFile("b.TMR"), ReadFile("p.TMR"));
  // Four rows: nothing is written.
  WriteRelief("four.TMR", Header16(4, 5, 0, 0, 0.01f), Rows(4, std::vector<int16_t>(5, 0)));
  RemoveReliefSpikes(Path("four.TMR"), Path("c.TMR"), count, 0.6f);
  EXPECT_FALSE(Exists("c.TMR"));
}

TEST_F(ReliefFiltersTest, MedianFilterRemovesALoneCellButKeepsARidgeAlongTheRow) {
  Rows spike(5, std::vector<int16_t>(5, 0));
  spike[2][2] = 90;
  TReliefRaster a = Raster(spike);
  int32_t count = -1;
  MedianFilterRaster(a, count, false);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Cells(a), Rows(5, std::vector<int16_t>(5, 0)));
  FreeReliefRaster(a);

  Rows ridge(5, std::vector<int16_t>(5, 0));
  ridge[2] = {0, 90, 90, 90, 0};
  TReliefRaster b = Raster(ridge);
  MedianFilterRaster(b, count, false);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Cells(b), ridge);
  FreeReliefRaster(b);
}

TEST_F(ReliefFiltersTest, NumberedMethodsAreTheSmoothingOfThatKernel) {
  WriteFlat("s.TMR", 9, 0, 1, [](Rows& r) { r[4][4] = 5000; });
  FilterReliefFile(Path("m7.TMR"), Path("s.TMR"), 7);
  SmoothReliefFile(Path("s.TMR"), Path("k7.TMR"), 7);
  EXPECT_EQ(ReadFile("m7.TMR"), ReadFile("k7.TMR"));
  FilterReliefFile(Path("m9.TMR"), Path("s.TMR"), 9);  // any other number: 5
  SmoothReliefFile(Path("s.TMR"), Path("k5.TMR"), 5);
  EXPECT_EQ(ReadFile("m9.TMR"), ReadFile("k5.TMR"));
  EXPECT_NE(ReadFile("k5.TMR"), ReadFile("k7.TMR"));
}

TEST_F(ReliefFiltersTest, CurvatureLimitHoldsACellToTheCircleThroughItsNeighbours) {
  // 3 x 3 cells of 1 mm, step 0.01: only the centre is worked, first
  // between the cells above and below, then along the row both ways. The
  // circle's radius is x squared. With x = 2 and neighbours at 0 the circle
  // of radius 4 through (-1, 0) and (1, 0) has its centre sqrt(15) below
  // the chord and tops out at 4 - 3.873 = 0.127 mm, 13 counts; with
  // neighbours 0 and 2 mm its centre is (2.646, -1.646) and above the
  // middle it reaches -1.646 + 3 = 1.354 mm. With x = 1 no circle of
  // radius 1 passes through two cells 2 mm apart: the cell takes the mean.
  struct Case {
    const char* name;
    float x;
    int16_t above, left, centre, right, below;
    int16_t want;
  } const cases[] = {
      {"a bump is lowered to the arc", 2, 0, 0, 100, 0, 0, 13},
      {"a pit is raised to the arc", 2, 0, 0, -100, 0, 0, -13},
      {"a cell inside the arc stays", 2, 0, 0, 10, 0, 0, 10},
      {"a slope: the arc through 0 and 2 mm", 2, E, 0, 300, 200, 0, 135},
      {"no such circle: the mean of above and below", 1, 100, E, 0, 40, 300, 200},
      {"an empty cell stays empty", 1, 100, 0, E, 0, 300, E},
  };
  for (const Case& c : cases) {
    WriteFlat("c.TMR", 3, 0, 1, [&](Rows& r) {
      r[0][1] = c.above;
      r[1] = {c.left, c.centre, c.right};
      r[2][1] = c.below;
    });
    LimitReliefCurvature(Path("c.TMR"), Path("l.TMR"), c.x);
    const Rows out = RowsOf("l.TMR", 3);
    ASSERT_EQ(out.size(), 3u) << c.name;
    EXPECT_EQ(out[1][1], c.want) << c.name;
    EXPECT_EQ(out[0], (std::vector<int16_t>{0, c.above, 0})) << c.name;
    EXPECT_EQ(out[2], (std::vector<int16_t>{0, c.below, 0})) << c.name;
  }

  // Along the row, each cell sees its left neighbour as already worked:
  // left to right 400 stays (0 | 800), 800 becomes (400 + 0) / 2 = 200;
  // right to left 200 stays (0 | 400), 400 becomes (200 + 0) / 2 = 100.
  Rows row = {{E, E, E, E}, {0, 400, 800, 0}, {E, E, E, E}};
  TReliefHeader h = Header16(3, 4, 0, 800, 0.01f);
  WriteRelief("r.TMR", h, row);
  LimitReliefCurvature(Path("r.TMR"), Path("rl.TMR"), 1);
  row[1] = {0, 100, 200, 0};
  EXPECT_EQ(RowsOf("rl.TMR", 4), row);

  // Down a column, the row above is the one already worked: 300 becomes
  // (0 + 800) / 2 = 400, then 800 becomes (400 + 0) / 2 = 200.
  WriteRelief("v.TMR", Header16(4, 3, 0, 800, 0.01f),
              {{E, 0, E}, {E, 300, E}, {E, 800, E}, {E, 0, E}});
  LimitReliefCurvature(Path("v.TMR"), Path("vl.TMR"), 1);
  EXPECT_EQ(RowsOf("vl.TMR", 3), (Rows{{E, 0, E}, {E, 400, E}, {E, 200, E}, {E, 0, E}}));

  // Two rows are too few: nothing is written.
  WriteRelief("two.TMR", Header16(2, 3, 0, 100, 0.01f), {{0, 100, 0}, {0, 100, 0}});
  LimitReliefCurvature(Path("two.TMR"), Path("tl.TMR"), 1);
  EXPECT_FALSE(Exists("tl.TMR"));
}

TEST_F(ReliefFiltersTest, FloatSmoothingWorksOnHeightsWithBothKernels) {
  using FRows = std::vector<std::vector<float>>;
  const auto expectNear = [](const FRows& got, const FRows& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r)
      for (size_t c = 0; c < want[r].size(); ++c)
        EXPECT_NEAR(got[r][c], want[r][c], 1e-5) << r << "," << c;
  };
  // 5 x 5: a spike of 7.188 mm spreads by the weights themselves, in mm.
  FRows spike(7, std::vector<float>(7, 0));
  spike[3][3] = 7.188f;
  TReliefRaster a = FloatRaster(spike);
  SmoothFloatReliefRaster(a, 5);
  FRows want(7, std::vector<float>(7, 0));
  want[3] = {0, 0, 0.7f, 1, 0.7f, 0, 0};
  want[2] = want[4] = {0, 0, 0.487f, 0.7f, 0.487f, 0, 0};
  expectNear(FloatCells(a), want);
  EXPECT_NEAR(a.Header.MinZ, 0, 1e-6);
  EXPECT_NEAR(a.Header.MaxZ, 1, 1e-5);
  FreeReliefRaster(a);

  // 7 x 7 on 8 rows: only rows 3 and 4 are computed, and in them only the
  // middle cell; rows 0..2 and 5..7 and the three cells at either end stay.
  // Row 3: (12.96 + 0.123 x 5) / 12.96; row 4: (0.815 x 12.96 + 0.088 x 5)
  // / 12.96.
  FRows seven(8, std::vector<float>(7, 0));
  seven[3][3] = 12.96f;
  seven[3][0] = 5;
  TReliefRaster b = FloatRaster(seven);
  SmoothFloatReliefRaster(b, 7);
  FRows want7(8, std::vector<float>(7, 0));
  want7[3] = {5, 0, 0, 13.575f / 12.96f, 0, 0, 0};
  want7[4][3] = 11.0024f / 12.96f;
  expectNear(FloatCells(b), want7);
  EXPECT_NEAR(b.Header.MaxZ, 5, 1e-6);
  FreeReliefRaster(b);

  // Through the files: the float file comes back a float file.
  TReliefHeader h = HeaderFloat(7, 7, 0, 7.188f);
  std::vector<float> cells(49, 0);
  cells[24] = 7.188f;
  WriteFloatRelief("f.TMR", h, cells);
  SmoothFloatReliefFile(Path("f.TMR"), Path("fs.TMR"), 5);
  EXPECT_EQ(HeaderOf("fs.TMR").Flag, kFloatReliefFlag);
  const std::vector<float> out = FloatFileCells("fs.TMR", 49);
  EXPECT_NEAR(out[24], 1, 1e-5);
  EXPECT_NEAR(out[17], 0.7f, 1e-5);
}

TEST_F(ReliefFiltersTest, FloatDoublingTakesRealMeansAndKeepsEmptyCellsOut) {
  constexpr float EF = kEmptyFloatCell;
  TReliefHeader h = HeaderFloat(2, 2, 1, 4);
  h.CellX = 0.4f;
  h.CellY = 0.2f;
  WriteFloatRelief("a.TMR", h, {1, 2, 4, EF});
  DoubleFloatReliefFile(Path("a.TMR"), Path("d.TMR"));
  const TReliefHeader t = HeaderOf("d.TMR");
  EXPECT_EQ(t.Flag, kFloatReliefFlag);
  EXPECT_EQ(t.Rows, 4);
  EXPECT_EQ(t.Columns, 4);
  EXPECT_FLOAT_EQ(t.CellX, 0.2f);
  EXPECT_FLOAT_EQ(t.CellY, 0.1f);
  // Halves stay halves (counts would be cut to whole numbers); the cell
  // between 1.5 and an empty cell takes the diagonal pair 2 and 4.
  EXPECT_EQ(FloatFileCells("d.TMR", 16),
            (std::vector<float>{1, 1, 1.5f, 2, 1, 1, 1.5f, 2, 2.5f, 2.5f, 3, EF, 4, 4, EF, EF}));

  // Refining a float relief stays in floats: doubled, smoothed 7 x 7, the
  // work file gone; a flat relief stays flat.
  WriteFloatRelief("flat.TMR", HeaderFloat(4, 4, 2.5f, 2.5f), std::vector<float>(16, 2.5f));
  RefineReliefFile(Path("flat.TMR"), Path("fine.TMR"), 7);
  const TReliefHeader f = HeaderOf("fine.TMR");
  EXPECT_EQ(f.Flag, kFloatReliefFlag);
  EXPECT_EQ(f.Rows, 8);
  EXPECT_EQ(f.Columns, 8);
  for (float v : FloatFileCells("fine.TMR", 64)) EXPECT_NEAR(v, 2.5f, 1e-5);
  EXPECT_FALSE(Exists("SRELAR1.BAK"));
}

// --- The menu -------------------------------------------------------------------------------

TEST_F(ReliefFiltersTest, EveryMenuFilterKeepsAFlatReliefOneCellWideFlat) {
  // A relief narrower than a filter's kernel comes back as it was; refining
  // doubles it, and doubling a flat relief is flat. The curvature limit
  // once ran before its row on a relief of one column. Heights in mm: the
  // tool correction crops with the lowest cell as its new zero.
  ReliefFilterDialogs().RunFieldDialog = [](const std::string&, TFieldDescArray& f, uint16_t) {
    f[0].Value = 0.5f;
    f[kFieldRecordCount - 1].Decimals = 2;
  };
  answer = 0.1f;
  struct Shape {
    uint16_t rows, columns;
  } const shapes[] = {{1, 1}, {1, 9}, {9, 1}};
  for (const Shape& shape : shapes) {
    for (int16_t filter = 1; filter <= 8; ++filter) {
      SCOPED_TRACE(std::to_string(shape.rows) + " x " + std::to_string(shape.columns) +
                   ", item " + std::to_string(filter));
      WriteRelief("RELAR0.TMR", Header16(shape.rows, shape.columns, 50, 50, 0.01f),
                  Rows(shape.rows, std::vector<int16_t>(shape.columns, 50)));
      item = filter;
      ReliefFilterMenu();
      EXPECT_EQ(PendingErrorCode, 0);
      const size_t scale = filter == 5 ? 2 : 1;
      const TReliefHeader h = HeaderOf("RELAR0.TMR");
      EXPECT_EQ(h.Rows, shape.rows * scale);
      ASSERT_EQ(h.Columns, shape.columns * scale);
      const Rows out = RowsOf("RELAR0.TMR", h.Columns);
      ASSERT_EQ(out.size(), shape.rows * scale);
      for (const auto& row : out)
        for (int16_t v : row) EXPECT_NEAR(v * double(h.HeightStep) + h.ZOffset, 0.5, 1e-6);
      PendingErrorCode = 0;
    }
  }
}


TEST_F(ReliefFiltersTest, SpikeThresholdOutOfRangeEndsBeforeTheBackup) {
  WriteFlat("RELAR0.TMR", 5, 100, 1, [](Rows& r) { r[2][2] = 20; });
  const std::string before = ReadFile("RELAR0.TMR");
  item = 1;
  answer = 12;
  ReliefFilterMenu();
  EXPECT_EQ(asked, std::vector<float>{0.1f});
  EXPECT_EQ(menuShown.Icons[1], "BAHNGLAE");
  EXPECT_EQ(menuShown.Icons[8], "STL3DSystems");
  EXPECT_EQ(menuShown.Colours[9], 34);
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
}

TEST_F(ReliefFiltersTest, AFilterThatWritesNothingLeavesTheReliefAsItWas) {
  // Four rows: too few for the spike removal, and for the 5 x 5 smoothing.
  WriteRelief("RELAR0.TMR", Header16(4, 5, 0, 40, 0.01f),
              Rows(4, std::vector<int16_t>{0, 10, 40, 10, 0}));
  const std::string before = ReadFile("RELAR0.TMR");
  item = 1;
  answer = 0.1f;
  ReliefFilterMenu();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_FALSE(Exists("RELAR0.BAK"));  // renamed back
  item = 3;
  ReliefFilterMenu();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  item = 2;
  ReliefFilterMenu();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
}

TEST_F(ReliefFiltersTest, AFilterWrittenShortBringsTheReliefBackAndSaysSo) {
  // 40 x 40 cells (3328 bytes) where no file may pass 2000 bytes: the
  // smoothing's result comes out short, and so would any copy of the relief.
  for (int16_t filter : {int16_t(3), int16_t(4), int16_t(2)}) {
    SCOPED_TRACE(filter);
    WriteFlat("RELAR0.TMR", 40, 100, 1, [](Rows& r) {
      for (size_t i = 0; i < r.size(); ++i) r[i][i] = int16_t(200 + i);
    });
    const std::string before = ReadFile("RELAR0.TMR");
    item = filter;
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit limit(2000);
      boxes = testing::CountBoxesAnsweringEach([] { ReliefFilterMenu(); });
    }
    // The undo copy cannot be made either (its warning comes first), then
    // the filter's own write fails.
    EXPECT_EQ(boxes, 2u);
    EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
    EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
    EXPECT_EQ(testing::FilesBeginning(".", "RELAR0"), (std::vector<std::string>{"RELAR0.TMR"}));
    PendingErrorCode = 0;
  }
}

TEST_F(ReliefFiltersTest, CurvatureAndBallOffsetTakeTheirSizesFromTheCells) {
  const auto hill = [](Rows& r) {
    for (size_t i = 0; i < r.size(); ++i)
      for (size_t c = 0; c < r.size(); ++c) r[i][c] = int16_t(i == 4 || c == 4 ? 300 : 0);
  };
  // Item 6: preset 25 on cells of 0.1 mm gives x = (250 + 2) x 0.1 / 2.
  WriteFlat("RELAR0.TMR", 9, 0, 0.1f, hill);
  WriteFlat("same.TMR", 9, 0, 0.1f, hill);
  LimitReliefCurvature(Path("same.TMR"), Path("want.TMR"), 12.6f);
  RecomputeReliefFileRange(Path("want.TMR"));
  item = 6;
  ReliefFilterMenu();
  EXPECT_EQ(asked, std::vector<float>{25});
  EXPECT_EQ(spinnerCaption, "1%..100%");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), ReadFile("want.TMR"));
  EXPECT_NE(ReadFile("RELAR0.TMR"), ReadFile("same.TMR"));

  // Item 7: preset 10 (here 20 given) on cells of 0.05: a ball of 0.55 mm.
  asked.clear();
  WriteFlat("RELAR0.TMR", 9, 0, 0.05f, hill);
  WriteFlat("same.TMR", 9, 0, 0.05f, hill);
  ToolShapeFilter(Path("same.TMR"), Path("ball.TMR"), 2, 0, 0, 0.55f, 0.55f);
  ASSERT_EQ(TakeReliefResult(), 0);
  RecomputeReliefFileRange(Path("ball.TMR"));
  ReliefFilterDialogs().AskRealSpinner = [this](const std::string&, int16_t, float& value,
                                                float, float, float, uint8_t& exit) {
    asked.push_back(value);
    value = 20;
    exit = 2;
  };
  item = 7;
  ReliefFilterMenu();
  EXPECT_EQ(asked, std::vector<float>{10});
  EXPECT_EQ(ReadFile("RELAR0.TMR"), ReadFile("ball.TMR"));
}

TEST_F(ReliefFiltersTest, ToolClosingFillsANarrowGrooveAndKeepsASpike) {
  // 100 everywhere (1 mm), a groove of 0 along column 2, a spike of 200.
  WriteFlat("RELAR0.TMR", 11, 100, 0.1f, [](Rows& r) {
    for (auto& row : r) row[2] = 0;
    r[6][7] = 200;
  });
  const TReliefHeader before = HeaderOf("RELAR0.TMR");
  uint8_t section[kToolClosingBytes + 4]{};
  ReadSection(kToolClosingSection, section, sizeof section);
  const int16_t storedMode = 3;
  const float radius = 0.25f;
  std::memcpy(section + kClosingModeByte, &storedMode, 2);
  std::memcpy(section + kClosingRadiusByte, &radius, 4);
  section[kClosingShapeByte] = 0;
  section[kToolClosingBytes] = 77;  // not the closing's: kept
  WriteSection(kToolClosingSection, section, sizeof section);
  float shown[3] = {};
  ReliefFilterDialogs().RunFieldDialog = [&](const std::string&, TFieldDescArray& f, uint16_t) {
    for (int i = 0; i < 3; ++i) shown[i] = f[size_t(i)].Value;
    f[2].Value = 1;  // the full kernel
    f[kFieldRecordCount - 1].Decimals = 2;
  };
  item = 8;
  ReliefFilterMenu();
  EXPECT_FLOAT_EQ(shown[0], 0.25f);
  EXPECT_EQ(shown[1], 1.0f);  // flat
  EXPECT_EQ(shown[2], 2.0f);  // stored mode 3
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ModuleMode, 1);
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  ASSERT_EQ(h.Rows, 11);
  ASSERT_EQ(h.Columns, 11);
  EXPECT_FLOAT_EQ(h.OriginX, before.OriginX);
  EXPECT_FLOAT_EQ(h.OriginY, before.OriginY);
  const Rows out = RowsOf("RELAR0.TMR", 11);
  for (size_t r = 0; r < 11; ++r)
    for (size_t c = 0; c < 11; ++c) {
      const double mm = out[r][c] * double(h.HeightStep) + h.ZOffset;
      EXPECT_NEAR(mm, r == 6 && c == 7 ? 2.0 : 1.0, 1e-5) << r << "," << c;
    }
  uint8_t after[kToolClosingBytes + 4]{};
  ReadSection(kToolClosingSection, after, sizeof after);
  int16_t mode = 0;
  std::memcpy(&mode, after + kClosingModeByte, 2);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(after[kToolClosingBytes], 77);
  EXPECT_FALSE(Exists("RELAR1.TMR"));
  EXPECT_FALSE(Exists("RELAR1.BAK"));
}

TEST_F(ReliefFiltersTest, AFailedToolClosingSetsModuleModeBackAndTheCommandRestores) {
  WriteFlat("RELAR0.TMR", 6, 100, 0.1f);
  // A kernel mode above 3 is refused by the offset: text 58, code 10.
  EXPECT_EQ(testing::CountMessageBoxes([] { ReliefToolClosing(5, 1, 0, 0.2f); }), 1u);
  EXPECT_EQ(PendingErrorCode, 10);
  EXPECT_EQ(ModuleMode, 1);

  // A stored mode other than 3 shows field 3 as 1; confirmed unchanged, 2
  // is stored. Cancelled, the section stays as it was.
  PendingErrorCode = 0;
  WriteFlat("RELAR0.TMR", 6, 100, 0.1f);
  uint8_t section[kToolClosingBytes]{};
  const int16_t storedMode = 7;
  std::memcpy(section + kClosingModeByte, &storedMode, 2);
  WriteSection(kToolClosingSection, section, sizeof section);
  float shown = 0;
  uint8_t exit = 3;
  ReliefFilterDialogs().RunFieldDialog = [&](const std::string&, TFieldDescArray& f, uint16_t) {
    shown = f[2].Value;
    f[kFieldRecordCount - 1].Decimals = exit;
  };
  item = 8;
  ReliefFilterMenu();
  uint8_t after[kToolClosingBytes]{};
  ReadSection(kToolClosingSection, after, sizeof after);
  EXPECT_EQ(std::memcmp(after, section, sizeof after), 0);
  exit = 2;
  ReliefFilterMenu();
  EXPECT_EQ(shown, 1.0f);
  ReadSection(kToolClosingSection, after, sizeof after);
  int16_t mode = 0;
  std::memcpy(&mode, after + kClosingModeByte, 2);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(PendingErrorCode, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
