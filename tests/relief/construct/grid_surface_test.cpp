// The surface over a control grid: the grid's making over the picked
// contours, its editing helpers, the two interpolations, and the object's
// outline with the grid behind its split marker.
#include "relief/construct/grid_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/control_grid.h"
#include "relief/construct/relief_recompute.h"
#include "relief/filter/relief_resampling.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/texture/relief_pickers.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/world_view.h"
#include "ui/picture_menus.h"
#include "../model/relief_fixture.h"
#include "construction_test_support.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

TBoxRec Box(float x1, float y1, float x2, float y2) {
  TBoxRec b{};
  b.Min.X = x1, b.Min.Y = y1, b.Max.X = x2, b.Max.Y = y2;
  return b;
}

// A grid file of rows of points with heights z(column, row).
void PutGrid(const std::vector<float>& xs, const std::vector<float>& ys,
             const std::function<float(size_t, size_t)>& z) {
  Records g;
  for (size_t r = 0; r < ys.size(); ++r) {
    g.push_back(Move(xs[0], ys[r]));
    for (size_t c = 0; c < xs.size(); ++c)
      g.push_back(TElementRec{kOpDraw3D, xs[c], ys[r], z(c, r)});
  }
  testing::PutRecords(kGridFile, g);
}

class GridSurfaceTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{29, "Abort the current operation?"},
                                                    {8830, "Move points"},
                                                    {787, "OK"},
                                                    {1027, "Surface over a control grid"},
                                                    {1028, "View direction"},
                                                    {1950, "Calculate"},
                                                    {1969, "Base height"},
                                                    {8701, "Control grid:"},
                                                    {9913, "Linear"},
                                                    {10007, "Spline"}},
                                                   10010));
    OpenTextFile();
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    Fill(0.5f, 0);
    WriteFile(kPropertyStoreName, "");
    // The grid's creation without its dialog: flat unless a test says.
    ControlGridRoutines().Dialog = [this](TGridCreation& c) { c.Source = source_; };
  }
  void TearDown() override {
    testing::SettleInput();
    ResetControlGridRoutines();
    ResetConstructionFrameRoutines();
    ResetReliefPickers();
    ReliefLayerHooks() = {};
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }

  // A 40 x 40 relief of the given cells, every cell at count.
  void Fill(float cell, int16_t count) {
    TReliefHeader h{};
    FillReliefHeader(h, 40, 40, 0, 2000, cell, cell, 0.01f, 0.0f, 0.0f, 0.0f, "Filled");
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(40, std::vector<int16_t>(40, count)));
  }
  // The square contour from 1.75 to 18.25 (edges between cell rows) and
  // the grid of kGridFile into a fresh construction raster.
  void Surface(int16_t columns, int16_t rows, uint8_t interpolation, float base) {
    testing::PutRecords(kSelectionFile, testing::Square(1.75f, 1.75f, 18.25f, 18.25f));
    raster_ = TReliefRaster{};
    int32_t copy = 0;
    ReliefRasterCreate(raster_, copy);
    FillGridSurface(raster_, columns, rows, interpolation, base, false);
  }
  int16_t Cell(float x, float y) const {
    return raster_.Rows[size_t(std::lround(y / 0.5f))][size_t(std::lround(x / 0.5f))];
  }
  int16_t At(float x, float y) const {
    return RowsOf(CurrentReliefName(), 40)[size_t(39 - std::lround(y / 0.5f))]
                                          [size_t(std::lround(x / 0.5f))];
  }

  TReliefRaster raster_;
  uint8_t source_ = 0;
  std::vector<TMenuRec> menus_;
  int16_t layer_ = 0;
  std::string layerFile_;
};

// --- Making the grid -----------------------------------------------------------------

TEST_F(GridSurfaceTest, GridOverTheBoxByItsDefaults) {
  struct Case {
    TBoxRec box;
    int16_t columns, rows;
    float left, bottom, stepX, stepY;
  };
  const std::vector<Case> cases = {
      // W = 66, H = 33, spacing 16.5: 4 columns, round(2) raised to 3 rows.
      {Box(10, 20, 70, 50), 4, 3, 7, 18.5f, 22, 16.5f},
      // W takes H = 66: 4 columns and 4 rows, X from min X - 1.5.
      {Box(10, 20, 40, 80), 4, 4, 8.5f, 17, 22, 22},
      // W = 110, H = 44, spacing 27.5: round(1.6) = 2 raised to 3 rows.
      {Box(0, 0, 100, 40), 4, 3, -5, -2, 110.0f / 3, 22},
  };
  for (const Case& c : cases) {
    int16_t columns = 0, rows = 0;
    CreateControlGrid(c.box, columns, rows);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
    const Records g = testing::GetRecords(kGridFile);
    ASSERT_EQ(g.size(), size_t(rows) * size_t(columns + 1));
    EXPECT_EQ(g[0].Op, kOpMove);
    EXPECT_FLOAT_EQ(g[0].X, c.left);
    EXPECT_FLOAT_EQ(g[0].Y, c.bottom);
    EXPECT_FLOAT_EQ(g[0].Z, 0);
    const TElementRec& last = g.back();
    EXPECT_EQ(last.Op, kOpDraw3D);
    EXPECT_NEAR(last.X, c.left + (columns - 1) * c.stepX, 1e-4);
    EXPECT_NEAR(last.Y, c.bottom + (rows - 1) * c.stepY, 1e-4);
    EXPECT_FLOAT_EQ(last.Z, 0);
    // Every row starts with its move-to at its first point.
    for (int32_t r = 0; r < rows; ++r) {
      const size_t i = size_t(r) * size_t(columns + 1);
      EXPECT_EQ(g[i].Op, kOpMove);
      EXPECT_FLOAT_EQ(g[i].X, g[i + 1].X);
      EXPECT_FLOAT_EQ(g[i].Y, g[i + 1].Y);
    }
  }
}

TEST_F(GridSurfaceTest, SpacingsAndLimitsBoundThePointCounts) {
  // Spacing 1 on a 60 x 30 box: round(66) and round(33) held at the
  // limits 10 and 5; spacing 100: round(0.66) raised to 3.
  ControlGridRoutines().Dialog = [](TGridCreation& c) {
    c.Source = 0;
    c.SpacingX = 1;
    c.SpacingY = 100;
    c.ColumnsLimit = 10;
    c.RowsLimit = 5;
  };
  int16_t columns = 0, rows = 0;
  CreateControlGrid(Box(0, 0, 60, 30), columns, rows);
  EXPECT_EQ(columns, 10);
  EXPECT_EQ(rows, 3);
}

TEST_F(GridSurfaceTest, ReliefHeightsSampledFromAResampledReliefPutBackWhole) {
  // Cells of 0.05 mm and spacing 16.5: f = 0.825 resamples first; cells
  // of 0.1 mm: f = 1.65 resamples nothing. Every cell 10 mm high.
  source_ = 1;
  ReliefPickers().HeightAtPoint = HeightAtPoint;
  std::vector<float> factors;
  ReliefLayerHooks().ReduceCurrentRelief = [&factors](float f) {
    factors.push_back(f);
    ReduceCurrentRelief(f);
  };
  for (const float cell : {0.05f, 0.1f}) {
    Fill(cell, 1000);
    const std::string before = ReadFile(CurrentReliefName());
    int16_t columns = 0, rows = 0;
    CreateControlGrid(Box(10, 20, 70, 50), columns, rows);
    EXPECT_EQ(ReadFile(CurrentReliefName()), before);
    EXPECT_FALSE(Exists(ReliefBackupName()));
    for (const TElementRec& r : testing::GetRecords(kGridFile))
      EXPECT_FLOAT_EQ(float(r.Z), r.Op == kOpMove ? 0 : 10);
  }
  ASSERT_EQ(factors.size(), 1u);
  EXPECT_FLOAT_EQ(factors[0], 0.825f);
}

TEST_F(GridSurfaceTest, RandomHeightsFollowTheSeedWithinTheAmplitude) {
  ControlGridRoutines().Dialog = [](TGridCreation& c) {
    c.Source = 2;
    c.Amplitude = 2;
  };
  ControlGridRoutines().Seed = [] { return 7u; };
  auto heights = [] {
    int16_t columns = 0, rows = 0;
    CreateControlGrid(Box(0, 0, 60, 30), columns, rows);
    std::vector<float> z;
    for (const TElementRec& r : testing::GetRecords(kGridFile))
      if (r.Op == kOpDraw3D) z.push_back(float(r.Z));
    return z;
  };
  const std::vector<float> first = heights();
  EXPECT_EQ(heights(), first);
  ASSERT_EQ(first.size(), 12u);
  for (float z : first) {
    EXPECT_GE(z, 0);
    EXPECT_LT(z, 2);
  }
  EXPECT_NE(*std::min_element(first.begin(), first.end()),
            *std::max_element(first.begin(), first.end()));
}

TEST_F(GridSurfaceTest, PickAndWriteAPointTakesTheRowsMoveToAlong) {
  PutGrid({0, 10, 20}, {0, 10, 20}, [](size_t, size_t) { return 0.0f; });
  TGridEdit e;
  LoadGridRecords(e);
  ScaleX = 10;  // a pick radius of 10 pixels: 1 mm
  TElementRec p{kOpDraw3D, 0.6f, 10.5f, 0};
  const int32_t index = PickGridPoint(e, p);
  EXPECT_EQ(index, 5);  // row 1: its move-to at 4, its first point at 5
  EXPECT_FLOAT_EQ(p.X, 0);
  EXPECT_FLOAT_EQ(p.Y, 10);
  TElementRec far{kOpDraw3D, 5, 5, 0};
  EXPECT_EQ(PickGridPoint(e, far), -1);
  EXPECT_FALSE(e.Changed);
  WriteGridPoint(e, index, TElementRec{kOpDraw3D, 1, 11, 3});
  EXPECT_TRUE(e.Changed);
  const Records g = testing::GetRecords(kGridFile);
  ASSERT_EQ(g.size(), 12u);
  EXPECT_EQ(g[4].Op, kOpMove);
  EXPECT_FLOAT_EQ(g[4].X, 1);
  EXPECT_FLOAT_EQ(g[4].Y, 11);
  EXPECT_FLOAT_EQ(g[4].Z, 0);
  EXPECT_FLOAT_EQ(g[5].Z, 3);
  EXPECT_FLOAT_EQ(e.Records[4].X, 1);
  // A point inside its row leaves the move-to alone.
  WriteGridPoint(e, 6, TElementRec{kOpDraw3D, 12, 10, 1});
  EXPECT_FLOAT_EQ(testing::GetRecords(kGridFile)[5].X, 1);
}

TEST_F(GridSurfaceTest, PreviewProjectionTurnsAboutTheCentreAndTilts) {
  // Turned 90 degrees about (10, 10): (20, 10) goes to (10, 20); tilted 30
  // degrees: Y' = 20 cos 30 + 2 sin 30.
  const TProfilePointRec p = ProjectGridPoint(TElementRec{kOpDraw3D, 20, 10, 2}, 10, 10, 90, 30);
  EXPECT_NEAR(p.X, 10, 1e-4);
  EXPECT_NEAR(p.Y, 20 * 0.8660254 + 1, 1e-4);
}

// --- The surface -------------------------------------------------------------------

TEST_F(GridSurfaceTest, FlatGridSetsEveryInsideCellToTheBase) {
  PutGrid({0, 10, 20}, {0, 10, 20}, [](size_t, size_t) { return 0.0f; });
  for (const uint8_t interpolation : {0, 1}) {
    SCOPED_TRACE(int(interpolation));
    Surface(3, 3, interpolation, 1.5f);
    for (float x : {2.0f, 10.0f, 18.0f})
      for (float y : {2.0f, 7.5f, 18.0f}) EXPECT_EQ(Cell(x, y), 150) << x << " " << y;
    EXPECT_EQ(Cell(1, 10), kEmptyReliefCell);
    EXPECT_EQ(Cell(10, 19), kEmptyReliefCell);
  }
}

TEST_F(GridSurfaceTest, TiltedPlaneGridGivesThePlaneWithEitherInterpolation) {
  // z = 0.2 x + 0.2 y at the points; rows computed a tenth of a cell above
  // theirs: (6, 4) at y 4.05 gives 1.2 + 0.81, (12.5, 15) 2.5 + 3.01.
  PutGrid({0, 10, 20}, {0, 10, 20}, [](size_t c, size_t r) { return 2.0f * float(c + r); });
  for (const uint8_t interpolation : {0, 1}) {
    SCOPED_TRACE(int(interpolation));
    Surface(3, 3, interpolation, 0);
    EXPECT_EQ(Cell(6, 4), 201);
    EXPECT_EQ(Cell(12.5f, 15), 551);
  }
}

TEST_F(GridSurfaceTest, RaisedMiddlePointGivesATentOrABump) {
  PutGrid({0, 10, 20}, {0, 10, 20},
          [](size_t c, size_t r) { return c == 1 && r == 1 ? 4.0f : 0.0f; });
  // Linear: along the middle row 4 (1 - |x - 10| / 10), faded to the rows
  // at 0 and 20. The row at 10 is computed at 10.05, the one at 5 at 5.05;
  // x = 10 lies on a grid point and is looked up at 9.9999.
  Surface(3, 3, 0, 0);
  EXPECT_EQ(Cell(10, 10), 398);  // 3.99996 x 0.995
  EXPECT_EQ(Cell(5, 10), 199);   // 2 x 0.995
  EXPECT_EQ(Cell(15, 10), 199);
  EXPECT_EQ(Cell(10, 5), 202);   // 3.99996 x 0.505
  EXPECT_EQ(Cell(5, 5), 101);    // 2 x 0.505
  EXPECT_EQ(Cell(10, 9.5f), 382);  // 3.99996 x 0.955
  // Spline: a smooth bump, highest at the raised point and falling off.
  Surface(3, 3, 1, 0);
  int16_t highest = kEmptyReliefCell;
  for (size_t r = 0; r < 40; ++r)
    for (size_t c = 0; c < 40; ++c) highest = std::max(highest, raster_.Rows[r][c]);
  EXPECT_EQ(Cell(10, 10), highest);
  EXPECT_GT(Cell(10, 10), Cell(7, 10));
  EXPECT_GT(Cell(7, 10), Cell(4, 10));
  EXPECT_GT(Cell(10, 10), Cell(10, 4));
  EXPECT_GT(Cell(4, 10), 0);
}

TEST_F(GridSurfaceTest, LinearLeavesCellsWithoutGridLinesAboveAndBelow) {
  // Rows at 5 and 15 only: the cells below 5 or above 15 keep their value.
  PutGrid({0, 10, 20}, {5, 15}, [](size_t, size_t) { return 1.0f; });
  Surface(3, 2, 0, 0);
  EXPECT_EQ(Cell(10, 10), 100);
  EXPECT_EQ(Cell(10, 3), kEmptyReliefCell);
  EXPECT_EQ(Cell(10, 16), kEmptyReliefCell);
}

TEST_F(GridSurfaceTest, SplineOverFewerThanTwoColumnsSetsNoCell) {
  // A damaged record reads 1 and 1.
  PutGrid({0, 10, 20}, {0, 10, 20}, [](size_t, size_t) { return 1.0f; });
  Surface(1, 1, 1, 0);
  EXPECT_EQ(Cell(10, 10), kEmptyReliefCell);
}

// --- The command -------------------------------------------------------------------

TEST_F(GridSurfaceTest, NewSurfaceStoresOneObjectAndItsRecomputeMatches) {
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, testing::Square(1.75f, 1.75f, 18.25f, 18.25f));
  };
  // The base typed as 1.5.
  ReliefPickers().InputHeightOrPick = [](const std::string&, float& value, int16_t, uint8_t) {
    value = 1.5f;
  };
  // Closed without a choice, the question answered no: the menu goes on.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('N'));
  testing::AnswerConstructionMenu(menus_, {"", "Spline", "Base height 0.000", "Calculate"});
  GridSurfaceCommand(1);
  ASSERT_EQ(menus_.size(), 4u);
  EXPECT_EQ(menus_[0].Title, "Surface over a control grid");
  EXPECT_EQ(menus_[0].Items[1], "View direction");
  EXPECT_EQ(menus_[0].Icons[2], "RelLCUBIC");
  EXPECT_EQ(menus_[2].Items[2], "Linear");
  EXPECT_EQ(menus_[3].Items[3], "Base height 1.500");
  TSplineSurfaceProps p;
  ASSERT_TRUE(ReadSplineSurfaceProperties(1, p));
  // The 16.5 box: W = H = 18.15, spacing 4.5375: 4 x 4 points.
  EXPECT_EQ(p.Value2, 4);
  EXPECT_EQ(p.Value3, 4);
  EXPECT_EQ(p.Interpolation, 0);
  EXPECT_EQ(p.Mode, 4);
  EXPECT_FLOAT_EQ(p.LowerLimit, 1.5f);
  // Flat grid, base 1.5, ADD onto 0: every inside cell 150.
  EXPECT_EQ(At(10, 10), 150);
  EXPECT_EQ(At(2, 18), 150);
  EXPECT_EQ(At(1, 10), 0);
  // The layer file: the contour, the marker and the 4 rows as pen-up
  // links under the one tag.
  const Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(layer.size(), 5u + 4u * 5u);
  EXPECT_EQ(std::count_if(layer.begin(), layer.end(),
                          [](const TElementRec& r) { return r.Op == kOpMove; }),
            1);
  EXPECT_FLOAT_EQ(layer[0].Z, -1001);
  EXPECT_FLOAT_EQ(layer[5].Z, -10001);  // the split marker
  // A recompute from the stored outline without the cached raster gives
  // the same relief.
  const std::string made = ReadFile(CurrentReliefName());
  Fill(0.5f, 0);
  std::filesystem::remove(Path(ObjectReliefFileName(1)));
  testing::PutRecords(kSelectionFile, layer);
  RecomputeGridSurface(1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), made);
  EXPECT_TRUE(Exists(ObjectReliefFileName(1)));
  // A re-edit that switches to the spline and moves no point: the record
  // changes, the layer file stays byte for byte, the cached raster goes.
  const std::string layerBytes = ReadFile(ReliefDrawingLayerFile);
  testing::PutRecords(kSelectionFile, layer);
  menus_.clear();
  testing::AnswerConstructionMenu(menus_, {"Linear", "OK"});
  GridSurfaceCommand(0);
  ASSERT_EQ(menus_.size(), 2u);
  ASSERT_TRUE(ReadSplineSurfaceProperties(1, p));
  EXPECT_EQ(p.Interpolation, 1);
  EXPECT_EQ(p.Value2, 4);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layerBytes);
  EXPECT_FALSE(Exists(ObjectReliefFileName(1)));
}

TEST_F(GridSurfaceTest, PointMovedInTheEditorIsWrittenBackWholeAndRecomputed) {
  // A drawing area showing the 20 x 20 mm relief, put back afterwards.
  const TScreenAreaRec area = DrawingArea();
  const uint8_t grid = GridActive;
  SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
  FitViewToBox(TBoxRec{{1, -1, -1}, {5, 21, 21}});
  GridActive = 0;
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, testing::Square(1.75f, 1.75f, 18.25f, 18.25f));
  };
  // The 16.5 box: W = H = 18.15; spacing 9.075 gives round(2) = 2 points,
  // raised to 3: the grid runs 0.925, 10, 19.075 in X and in Y, flat.
  ControlGridRoutines().Dialog = [](TGridCreation& c) {
    c.Source = 0;
    c.SpacingX = c.SpacingY = 9.075f;
  };
  testing::AnswerConstructionMenu(menus_, {"Spline", "Calculate"});
  GridSurfaceCommand(1);
  // The middle point (record 11: the contour's 5, the marker and row 0's 3
  // points, row 1's link and first point) raised to 1 as a former edit
  // left it.
  Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(layer.size(), 5u + 3u * 4u);
  ASSERT_FLOAT_EQ(layer[11].X, 10);
  ASSERT_FLOAT_EQ(layer[11].Y, 10);
  layer[11].Z = 1;
  testing::PutRecords(ReliefDrawingLayerFile, layer);

  // Re-edit: "Move points"; the middle point picked where it is drawn,
  // (14, 12) typed while it follows the pointer and a click to place it,
  // the right button to end the editor; then OK.
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, 10, 10);
  std::deque<platform::Message> steps;
  testing::Click(steps, sx, sy);
  testing::AppendTyped(steps, "14;12");
  testing::Click(steps, sx + 30, sy + 30);
  testing::RightClick(steps);
  // Every typed key read before the click that places the point.
  testing::UseInput(std::make_unique<testing::PacedInput>(
      std::move(steps), nullptr, std::deque<platform::Message>{}, testing::Pacing(true)));
  testing::PutRecords(kSelectionFile, layer);
  menus_.clear();
  testing::AnswerConstructionMenu(menus_, {"Move points", "OK"});
  GridSurfaceCommand(0);
  SetDrawingArea(area);
  GridActive = grid;
  ASSERT_EQ(menus_.size(), 2u);

  // The whole outline written back in place: only the moved point differs.
  const Records after = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(after.size(), layer.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (i == 11) continue;
    EXPECT_EQ(after[i].Op, layer[i].Op) << i;
    EXPECT_FLOAT_EQ(after[i].X, layer[i].X) << i;
    EXPECT_FLOAT_EQ(after[i].Y, layer[i].Y) << i;
    EXPECT_FLOAT_EQ(after[i].Z, layer[i].Z) << i;
  }
  EXPECT_EQ(after[11].Op, kOpDraw3D);
  EXPECT_FLOAT_EQ(after[11].X, 14);
  EXPECT_FLOAT_EQ(after[11].Y, 12);
  EXPECT_FLOAT_EQ(after[11].Z, 1);

  // The recompute from the stored outline, linear. The scan line of a cell
  // row lies a tenth of a cell (0.05) above its centre. At X 14 the grid
  // point itself moves the look-up to 13.9999, where row 1 crosses at
  // Y 11.99998 with Z 0.99999, and row 2 at Y 19.075 with Z 0:
  //  (14, 12): 0.99999 - 0.99999 x (12.05 - 11.99998) / 7.075 = 0.9929, 99;
  //  (14, 16): 1 - 4.05 / 7.075 = 0.428, 43.
  // (10, 10), where the point stood: row 0's point moves the look-up to
  // 9.9999, where row 1 crosses at Y 11.388 with Z 0.694 and row 0 at 0.925
  // with Z 0: 0.694 x (10.05 - 0.925) / 10.463 = 0.605, 61.
  Fill(0.5f, 0);
  std::filesystem::remove(Path(ObjectReliefFileName(1)));
  testing::PutRecords(kSelectionFile, after);
  RecomputeGridSurface(1);
  EXPECT_EQ(At(14, 12), 99);
  EXPECT_EQ(At(14, 16), 43);
  EXPECT_EQ(At(10, 10), 61);
  EXPECT_EQ(At(1, 10), 0);  // outside the contour
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
