// The relief textures: the generator, the lattice and brickwork patterns,
// sand, cord, chain, the shape library and the shape list with its
// catalogue. Expected values are worked by hand from the textures' rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "platform/window.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/chain_texture.h"
#include "relief/texture/cord_texture.h"
#include "relief/texture/lattice_textures.h"
#include "relief/texture/sand_texture.h"
#include "relief/texture/shape_library.h"
#include "relief/texture/shape_list.h"
#include "relief/texture/texture_random.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;

constexpr int16_t kEmpty = -32767;

void ExpectRecord(const TElementRec& r, uint8_t op, float x, float y, float z, size_t i) {
  EXPECT_EQ(r.Op, op) << i;
  EXPECT_NEAR(r.X, x, 1e-4) << i;
  EXPECT_NEAR(r.Y, y, 1e-4) << i;
  EXPECT_NEAR(r.Z, z, 1e-4) << i;
}

void ExpectRecords(const Records& got, const Records& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    ExpectRecord(got[i], want[i].Op, want[i].X, want[i].Y, want[i].Z, i);
}

// A flat relief of 20 x 20 cells of 1 mm (origin 0, 0; step 0.01 mm) with
// the relief layer and view set up as the relief module has them.
class ReliefTexturesTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    area_ = DrawingArea();
    grid_ = GridActive;
    GridActive = 0;
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, -1, -1}, {5, 21, 21}});
    TReliefHeader h{};
    FillReliefHeader(h, 20, 20, 0, 0, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    WriteRelief(CurrentReliefName(), h, Flat());
    testing::PutRecords(kSelectionFile, {});
    testing::PutRecords(ReliefDrawingLayerFile, {});
    SelectionActive = 0;
    PendingErrorCode = 0;
  }
  void TearDown() override {
    testing::SettleInput();
    platform::UseHeadlessBackend(800, 600);
    ResetConstructionFrameRoutines();
    ResetTextureRandomClock();
    SetDrawingArea(area_);
    GridActive = grid_;
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    SelectionActive = 0;
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  void ResetRelief() const {
    TReliefHeader h{};
    FillReliefHeader(h, 20, 20, 0, 0, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    WriteRelief(CurrentReliefName(), h, Flat());
  }
  static std::vector<std::vector<int16_t>> Flat() {
    return std::vector<std::vector<int16_t>>(20, std::vector<int16_t>(20, 0));
  }
  // The relief, top row first.
  std::vector<std::vector<int16_t>> Cells() const { return RowsOf(CurrentReliefName(), 20); }
  // A construction raster of the current relief.
  static TReliefRaster NewRaster() {
    TReliefRaster raster;
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
    return raster;
  }
  static std::vector<std::vector<int16_t>> RasterCells(const TReliefRaster& raster) {
    std::vector<std::vector<int16_t>> out;
    for (int32_t r = 0; r < raster.RowCount(); ++r)
      out.emplace_back(raster.Rows[size_t(r)].get(), raster.Rows[size_t(r)].get() + 20);
    return out;
  }
  // The menus answered by item number, one a round; 0 closes without a choice.
  void AnswerMenus(std::vector<int16_t> choices) {
    ConstructionFrameRoutines().RunMenu = [this, choices](TMenuRec& menu) {
      menus_.push_back(menu);
      const size_t round = menus_.size() - 1;
      menu.Selected = round < choices.size() ? choices[round] : 0;
    };
  }

  std::vector<TMenuRec> menus_;
  TScreenAreaRec area_{};
  uint8_t grid_ = 0;
  int16_t layer_ = 0;
  std::string layerFile_;
};

// --- The generator ----------------------------------------------------------------------

TEST(TextureRandomTest, StateSevenDrawsTheWorkedValues) {
  SetTextureRandomState(7);
  EXPECT_NEAR(TextureRandom(), 943430692.0 / 4294967296.0, 1e-12);
  EXPECT_NEAR(TextureRandom(), 0.8390596, 1e-7);
  EXPECT_NEAR(TextureRandom(), 0.2517760, 1e-7);
  // A seed above 0 sets the state, any other the clock.
  SeedTextureRandom(7);
  EXPECT_EQ(TextureRandomState(), 7u);
  TextureRandomClock() = [] { return 12345u; };
  SeedTextureRandom(0);
  EXPECT_EQ(TextureRandomState(), 12345u);
  ResetTextureRandomClock();
}

// --- Lattice and brickwork ----------------------------------------------------------------

TEST_F(ReliefTexturesTest, BrickPatternWritesCoursesInRunningBond) {
  WriteBrickPattern("Bricks.TMP", TBoxRec{{1, 0, 0}, {5, 10, 4}}, 5, 2, 0);
  ExpectRecords(testing::GetRecords("Bricks.TMP"),
                {Move(0, 4), Draw(10, 4),  // the first course: joints at 0, 5, 10
                 Move(0, 4), Draw(0, 2), Move(5, 4), Draw(5, 2), Move(10, 4), Draw(10, 2),
                 Move(0, 2), Draw(10, 2),  // shifted by half a brick
                 Move(2.5f, 2), Draw(2.5f, 0), Move(7.5f, 2), Draw(7.5f, 0),
                 Move(0, 0), Draw(10, 0),
                 Move(0, 0), Draw(0, -2), Move(5, 0), Draw(5, -2), Move(10, 0), Draw(10, -2)});
  // A brick length and course height below 0.1 are used as 0.1.
  WriteBrickPattern("Small.TMP", TBoxRec{{1, 0, 0}, {5, 1, 1}}, 0.01f, 0.0f, 0);
  WriteBrickPattern("Least.TMP", TBoxRec{{1, 0, 0}, {5, 1, 1}}, 0.1f, 0.1f, 0);
  ExpectRecords(testing::GetRecords("Small.TMP"), testing::GetRecords("Least.TMP"));
}

TEST_F(ReliefTexturesTest, LatticeStrandsAreWovenAtEveryCrossing) {
  // Box 4 x 4, pitch 2, no plateau, crossing height 1: one row at Y 2 and
  // one column at X 2; where they cross the row is up and the column down.
  WriteLatticePattern("Lattice.TMP", TBoxRec{{1, 0, 0}, {5, 4, 4}}, 0, 2, 0, 1, 0);
  ExpectRecords(testing::GetRecords("Lattice.TMP"),
                {Move(0, 2), Draw3D(0, 2, 0), Draw3D(2, 2, 1), Draw3D(4, 2, 0),
                 Move(2, 4), Draw3D(2, 4, 1), Draw3D(2, 2, 0), Draw3D(2, 0, 1)});
  // A pitch of 0.04 is used as 0.1.
  WriteLatticePattern("Fine.TMP", TBoxRec{{1, 0, 0}, {5, 1, 1}}, 0, 0.04f, 0, 1, 0);
  WriteLatticePattern("Least.TMP", TBoxRec{{1, 0, 0}, {5, 1, 1}}, 0, 0.1f, 0, 1, 0);
  ExpectRecords(testing::GetRecords("Fine.TMP"), testing::GetRecords("Least.TMP"));
  // A plateau of 3 on a pitch of 2: the box grows by 3 to -3..7, the
  // plateau is then 2. The first row (Y 5) starts 1 inside the box; its
  // stations lie at X -3, -1, 1 ..., each giving a point 1 before it and one
  // 1 after it, the first station only the one after.
  WriteLatticePattern("Wide.TMP", TBoxRec{{1, 0, 0}, {5, 4, 4}}, 0, 2, 0, 1, 3);
  const Records wide = testing::GetRecords("Wide.TMP");
  ASSERT_GE(wide.size(), 5u);
  ExpectRecords(Records(wide.begin(), wide.begin() + 5),
                {Move(-2, 5), Draw3D(-2, 5, 0), Draw3D(-2, 5, 1), Draw3D(0, 5, 1),
                 Draw3D(0, 5, 0)});
}

TEST_F(ReliefTexturesTest, SmoothedStrandsWithoutPlateauAreQuadraticCurvesOverTheCrossings) {
  // Box 4 x 4, pitch 2, crossing height 1, smoothed: the row at Y 2 has
  // stations at X 0, 2, 4, 6 (one pitch beyond the box), heights 0, 1, 0, 1.
  // It runs straight to the midpoint (1, 0.5), then by quadratic curves of
  // 10 points through the midpoints (3, 0.5) and (5, 0.5), the crossings
  // their control points, and ends at its last station.
  WriteLatticePattern("Smooth.TMP", TBoxRec{{1, 0, 0}, {5, 4, 4}}, 1, 2, 0, 1, 0);
  const Records all = testing::GetRecords("Smooth.TMP");
  const std::vector<Records> strands = testing::SplitContours(all);
  ASSERT_EQ(strands.size(), 2u);
  const Records& row = strands[0];
  ASSERT_EQ(row.size(), 24u);
  ExpectRecords(Records(row.begin(), row.begin() + 3),
                {Move(0, 2), Draw3D(0, 2, 0), Draw3D(1, 2, 0.5f)});
  ExpectRecord(row[7], kOpDraw3D, 2, 2, 0.75f, 7);    // the first curve at t = 1/2
  ExpectRecord(row[12], kOpDraw3D, 3, 2, 0.5f, 12);   // its end, the next midpoint
  ExpectRecord(row[17], kOpDraw3D, 4, 2, 0.25f, 17);  // the second curve at t = 1/2
  ExpectRecord(row[23], kOpDraw3D, 6, 2, 1, 23);
}

TEST_F(ReliefTexturesTest, FlatStrandsAndTurnedPatterns) {
  // A crossing height of 0 gives flat strands, smoothed or not.
  for (uint8_t smooth : {0, 1}) {
    WriteLatticePattern("Flat.TMP", TBoxRec{{1, 0, 0}, {5, 10, 8}}, smooth, 2, 30, 0, 1);
    const Records flat = testing::GetRecords("Flat.TMP");
    ASSERT_FALSE(flat.empty());
    for (const TElementRec& r : flat) EXPECT_EQ(+r.Z, 0.0f);
  }
  // The box of a square turned by 45 degrees, and a point turned a quarter.
  TBoxRec box{{1, 0, 0}, {5, 2, 2}};
  RotatedBoxBounds(box, 45);
  EXPECT_NEAR(box.Min.X, 1 - std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(box.Max.Y, 1 + std::sqrt(2.0), 1e-5);
  testing::PutRecords("Turn.TMP", {Move(2, 1), TElementRec{kOpBoxMin, 2, 1, 0}});
  RotatePatternFile("Turn.TMP", PointXY{1, 1}, std::acos(-1.0) / 2);
  ExpectRecords(testing::GetRecords("Turn.TMP"),
                {Move(1, 2), TElementRec{kOpBoxMin, 2, 1, 0}});
}

TEST_F(ReliefTexturesTest, LatticeChangesNothingOutsideItsContours) {
  testing::PutRecords(kSelectionFile, testing::Square(4.4f, 4.4f, 14.6f, 12.6f));
  std::string profile = "#Rad003.000";
  ResolveStandardProfile(profile, 255, 10);
  ComputeLattice(0, profile, 1, 3, 20, 1, 1, 0.5f, 4, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  const auto cells = Cells();
  int raised = 0;
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c) {
      const int y = 19 - r;
      const bool inside = c >= 5 && c <= 14 && y >= 5 && y <= 12;
      if (!inside) {
        EXPECT_EQ(cells[size_t(r)][size_t(c)], 0) << c << " " << y;
      }
      if (inside && cells[size_t(r)][size_t(c)] > 0) ++raised;
    }
  EXPECT_GT(raised, 40);
  // A missing profile file: pending error 1, nothing merged.
  const std::string before = ReadFile(CurrentReliefName());
  ComputeBrickwork("Missing.PLI", 0, 4, 5, 2, 0, 0, 0);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
}

// --- Sand -----------------------------------------------------------------------------

TEST_F(ReliefTexturesTest, SandFillsEveryInsideCellAtDensityOneAndRepeatsFromOneState) {
  // A square over the cells of columns and rows 3 to 12.
  testing::PutRecords(kSelectionFile, testing::Square(2.6f, 2.6f, 12.4f, 12.4f));
  TextureRandomClock() = [] { return 99u; };
  TReliefRaster a = NewRaster();
  SandRaster(a, 1, 0, 0.5f, 0);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c) {
      const bool inside = c >= 3 && c <= 12 && r >= 3 && r <= 12;
      EXPECT_EQ(a.Rows[size_t(r)][size_t(c)], inside ? 50 : kEmpty) << c << " " << r;
    }
  // The same state twice: the same grains; another: other grains.
  TReliefRaster b = NewRaster(), c = NewRaster(), d = NewRaster();
  SandRaster(b, 3, 0, 0, 2);
  SandRaster(c, 3, 0, 0, 2);
  TextureRandomClock() = [] { return 100u; };
  SandRaster(d, 3, 0, 0, 2);
  EXPECT_EQ(RasterCells(b), RasterCells(c));
  EXPECT_NE(RasterCells(b), RasterCells(d));
  int grains = 0;
  for (const auto& row : RasterCells(b))
    for (int16_t v : row)
      if (v != kEmpty) {
        ++grains;
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 200);
      }
  EXPECT_GT(grains, 15);  // about one cell in three of 100
  EXPECT_LT(grains, 60);
}

TEST_F(ReliefTexturesTest, SandDrawsItsGrainsInScanOrderFromTheSeededState) {
  // Stored sand objects are recomputed from their grains: the order of the
  // draws is part of the texture. Seed 7, density 3, grain height 1 (100
  // counts): the scan starts at the top inside row (12) from the left; per
  // cell one draw below 3 (0 = grain), then, for a grain, one draw for its
  // height. Draws: 0.2197 (x 3 = 0) 0.8391 -> 84; 0.2518 (0) 0.6950 -> 69;
  // 0.0641 (0) 0.2009 -> 20; 0.2204 (0) 0.6349 -> 63; 0.7463 (x 3 = 2.24:
  // no grain); 0.0200 (0) 0.8315 -> 83.
  testing::PutRecords(kSelectionFile, testing::Square(2.6f, 2.6f, 12.4f, 12.4f));
  TextureRandomClock() = [] { return 7u; };
  TReliefRaster raster = NewRaster();
  SandRaster(raster, 3, 0, 0, 1);
  const int16_t want[6] = {84, 69, 20, 63, kEmpty, 83};
  for (int c = 3; c <= 8; ++c) EXPECT_EQ(raster.Rows[12][size_t(c)], want[c - 3]) << c;
}

TEST_F(ReliefTexturesTest, SandOverManyCellsIsTheSequenceOfSingleDraws) {
  // 150 x 150 cells and a triangle, so that the lines inside have every
  // length and the draws run over tens of thousands of cells. The grains
  // must be those of drawing one after the other: scan order (rows from
  // the top, cells from the left), per cell one draw below the density
  // (below 2: none), then a grain's height.
  TReliefHeader h{};
  FillReliefHeader(h, 150, 150, 0, 0, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
  WriteRelief(CurrentReliefName(), h,
              std::vector<std::vector<int16_t>>(150, std::vector<int16_t>(150, 0)));
  const Records triangle = {Move(1.3f, 1.7f), Draw(148.6f, 2.2f), Draw(60.4f, 147.9f),
                            Draw(1.3f, 1.7f)};
  testing::PutRecords(kSelectionFile, triangle);
  TReliefRaster inside = NewRaster();
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  int32_t row = 0;
  ScanFillContour(inside, row, records, count, box, 1, true, false);
  for (const int32_t density : {1, 3, 7}) {
    TextureRandomClock() = [] { return 123456789u; };
    TReliefRaster raster = NewRaster();
    SandRaster(raster, density, 0, 0.25f, 1.7f);
    const uint32_t after = TextureRandomState();
    SetTextureRandomState(123456789u);
    int grains = 0;
    for (int32_t r = 149; r >= 0; --r)
      for (int32_t c = 0; c < 150; ++c) {
        if (inside.Rows[size_t(r)][size_t(c)] != 1) {
          ASSERT_EQ(raster.Rows[size_t(r)][size_t(c)], kEmpty) << c << " " << r;
          continue;
        }
        int16_t want = kEmpty;
        if (density < 2 || TextureRandomBelow(density) == 0) {
          const double height = TextureRandom() * 1.7f + 0.25f;
          want = int16_t(std::nearbyint(height / double(0.01f)));
          ++grains;
        }
        ASSERT_EQ(raster.Rows[size_t(r)][size_t(c)], want) << density << ": " << c << " " << r;
      }
    EXPECT_EQ(after, TextureRandomState()) << density;
    EXPECT_GT(grains, 10000 / density);
  }
}

TEST_F(ReliefTexturesTest, SandSplitOverThreadsIsTheSequenceOfSingleDraws) {
  // 700 x 700 cells and a square with a slot cut from the top, so that the
  // work is split over threads and the upper rows hold two spans each: the
  // grains must still be those of one draw after the other in scan order
  // (rows from the top, a row's spans from the right, as the scan pairs
  // its crossings), and the generator left where the single draws leave it.
  constexpr int32_t kSide = 700;
  TReliefHeader h{};
  FillReliefHeader(h, kSide, kSide, 0, 0, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
  WriteRelief(CurrentReliefName(), h,
              std::vector<std::vector<int16_t>>(kSide, std::vector<int16_t>(kSide, 0)));
  testing::PutRecords(kSelectionFile,
                      {Move(5.5f, 5.5f), Draw(690.5f, 5.5f), Draw(690.5f, 690.5f),
                       Draw(400.5f, 690.5f), Draw(400.5f, 200.5f), Draw(300.5f, 200.5f),
                       Draw(300.5f, 690.5f), Draw(5.5f, 690.5f), Draw(5.5f, 5.5f)});
  TReliefRaster inside = NewRaster();
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  int32_t row = 0;
  ScanFillContour(inside, row, records, count, box, 1, true, false);
  const int32_t threadsBefore = DistanceFieldThreads;
  // 0: the machine's own split (four parts), 4: 64 parts on four threads.
  for (const int32_t threads : {0, 4}) {
    for (const int32_t density : {1, 3, 7}) {
      DistanceFieldThreads = threads;
      TextureRandomClock() = [] { return 271828182u; };
      TReliefRaster raster = NewRaster();
      SandRaster(raster, density, 0, 0.25f, 1.7f);
      const uint32_t after = TextureRandomState();
      SetTextureRandomState(271828182u);
      int64_t insideCells = 0;
      for (int32_t r = kSide - 1; r >= 0; --r) {
        // The spans of a row from the right, the cells of a span from the left.
        const int16_t* in = inside.Rows[size_t(r)].get();
        std::vector<int16_t> want(kSide, kEmpty);
        for (int32_t end = kSide; end > 0;) {
          if (in[end - 1] != 1) {
            --end;
            continue;
          }
          int32_t first = end - 1;
          while (first > 0 && in[first - 1] == 1) --first;
          for (int32_t c = first; c < end; ++c) {
            ++insideCells;
            if (density < 2 || TextureRandomBelow(density) == 0)
              want[size_t(c)] =
                  int16_t(std::nearbyint((TextureRandom() * 1.7f + 0.25f) / double(0.01f)));
          }
          end = first;
        }
        for (int32_t c = 0; c < kSide; ++c)
          ASSERT_EQ(raster.Rows[size_t(r)][size_t(c)], want[size_t(c)])
              << threads << " " << density << ": " << c << " " << r;
      }
      EXPECT_EQ(after, TextureRandomState()) << threads << " " << density;
      // About 685 x 685 less the 100 x 490 slot: well above the 2^18 cells
      // below which the work is not split.
      EXPECT_GT(insideCells, 400000) << density;
    }
  }
  DistanceFieldThreads = threadsBefore;
}

TEST_F(ReliefTexturesTest, SandGivesTheSameCellsWithEveryWayOfFindingTheGrains) {
  // The processor's widest way is checked against single draws above; the
  // narrower ways must give its cells and leave the generator where it
  // does, over several batches of draws, for falling heights, and for
  // heights beyond a cell's counts (base 400 at 0.01 a count: held to
  // 32767).
  TReliefHeader h{};
  FillReliefHeader(h, 130, 130, 0, 0, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
  WriteRelief(CurrentReliefName(), h,
              std::vector<std::vector<int16_t>>(130, std::vector<int16_t>(130, 0)));
  testing::PutRecords(kSelectionFile, {Move(2.2f, 64.9f), Draw(64.1f, 1.4f), Draw(127.7f, 65.3f),
                                       Draw(63.8f, 128.6f), Draw(2.2f, 64.9f)});
  struct Case {
    int32_t density;
    float base, grain;
  };
  const TSandKernel widest = SandKernelLimit();
  for (const Case& k : {Case{1, 0.25f, 1.7f}, Case{3, 0.25f, -1.7f}, Case{7, 0, 0.2f},
                        Case{2, 400, 5}}) {
    std::vector<std::vector<int16_t>> first;
    uint32_t firstState = 0;
    for (const TSandKernel kernel : {widest, TSandKernel::Avx2, TSandKernel::Plain}) {
      SandKernelLimit() = kernel;
      TextureRandomClock() = [] { return 987654321u; };
      TReliefRaster raster = NewRaster();
      SandRaster(raster, k.density, 0, k.base, k.grain);
      std::vector<std::vector<int16_t>> cells;
      for (const auto& row : raster.Rows) cells.emplace_back(row.get(), row.get() + 130);
      if (kernel == widest) {
        first = cells;
        firstState = TextureRandomState();
        continue;
      }
      EXPECT_EQ(cells, first) << k.density << " " << int(kernel);
      EXPECT_EQ(TextureRandomState(), firstState) << k.density << " " << int(kernel);
    }
  }
  SandKernelLimit() = widest;
  EXPECT_EQ(SandKernelLimit(), TSandKernel::Widest);
}

TEST_F(ReliefTexturesTest, SandObjectRecomputesFromItsCachedRasterCellForCell) {
  testing::PutRecords(kIntermediateFile, testing::Square(2.6f, 2.6f, 12.4f, 12.4f));
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, testing::GetRecords(kIntermediateFile));
    testing::PutRecords(kIntermediateFile, {});
    SelectionActive = 1;
  };
  AnswerMenus({11});  // accept (entries 1 to 3, modes 4 to 9, toggle 10)
  TextureRandomClock() = [] { return 4711u; };
  SandCommand(1);
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const auto sanded = Cells();
  EXPECT_NE(sanded, Flat());
  // From an empty relief with the object files kept: the cached grains.
  ResetRelief();
  testing::PutRecords(kSelectionFile, testing::GetRecords(ReliefDrawingLayerFile));
  TextureRandomClock() = [] { return 1u; };
  RecomputeSand(1);
  EXPECT_EQ(Cells(), sanded);
  // Without the object file the grains are strewn anew.
  std::remove("RO000001.TMR");
  ResetRelief();
  testing::PutRecords(kSelectionFile, testing::GetRecords(ReliefDrawingLayerFile));
  RecomputeSand(1);
  EXPECT_NE(Cells(), sanded);
  EXPECT_NE(Cells(), Flat());
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

// --- Cord ----------------------------------------------------------------------------

TEST(CordSizesTest, SizesFollowTheCrossCourseAndSpacing) {
  struct Case {
    double w, v, a, halfBand, step, band;
  } cases[] = {
      {4, 30, -25, 2.8, 2.41, 1.2},   // the negative spacing floored at 0.01
      {4, 30, 50, 2.8, 3.6, 1.2},
      {4, 100, 0, 0.01, 8.01, 4},     // V 100: the band's half length at its floor
      {4, 10, -90, 3.6, 0.81, 0.4},   // the step held at W / 10 is below 0.81
      {10, 10, -90, 9, 2.01, 1},
  };
  for (const Case& c : cases) {
    const TCordSizes s = CordSizes(c.w, c.v, c.a);
    EXPECT_NEAR(s.HalfBand, c.halfBand, 1e-9) << c.v << " " << c.a;
    EXPECT_NEAR(s.Step, c.step, 1e-9) << c.v << " " << c.a;
    EXPECT_NEAR(s.BandValue, c.band, 1e-9) << c.v << " " << c.a;
  }
}

TEST(CordStationsTest, ShortSelectionMeasuresItsEndFromItsOwnFirstPoint) {
  // 2 mm long, step 2.41: the end lies less than 0.9 t from the first
  // point, so no station (the drawing's origin lies 100 mm away).
  EXPECT_TRUE(CordStations({Move(100, 0), Draw(102, 0)}, 2, 2.41).empty());
  // 2.3 mm: 0.9 t is 2.169, so the end becomes a station.
  const auto one = CordStations({Move(100, 0), Draw(102.3f, 0)}, 2, 2.41);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].At.X, 102.3f, 1e-4);
  // A straight line of 4 periods of 2: stations at 1, 3, 5 and 7.
  const auto four = CordStations({Move(0, 0), Draw(8, 0)}, 2, 2);
  std::vector<float> xs;
  for (const TCordStation& s : four) xs.push_back(+s.At.X);
  // The last piece is followed by the closing gap: the end (1 from 7) is
  // no station of its own.
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_NEAR(xs[0], 1, 1e-4);
  EXPECT_NEAR(xs[1], 3, 1e-4);
  EXPECT_NEAR(xs[2], 5, 1e-4);
  EXPECT_NEAR(xs[3], 7, 1e-4);
}

TEST_F(ReliefTexturesTest, CordKeepsOnlyWhatItsCrossBandsCover) {
  // A cone of reach W 2 and height 1 (100 counts) along Y 10 from X 2.25
  // to 18.25. V 50, A 100: band half length o = 2 - 1 = 1, strand step
  // t = 2 + 2 = 4, band profile a quarter circle of radius u = 1. The line
  // holds exactly four periods, so the stations lie at the ends of the
  // drawn pieces, X 4.25, 8.25, 12.25 and 16.25 (the end, 2 from the last
  // station, is less than 0.9 t away). With cross angle 0 each band runs
  // from Y 9 to 11 at its station; along row 10 it spans X s - 1 to s + 1,
  // i.e. the cells s - 1.25 (beyond its reach: height 0), s - 0.25
  // (sqrt(1 - 0.25^2) = 0.968) and s + 0.75 (sqrt(1 - 0.75^2) = 0.661).
  testing::PutRecords("Cord.TMP", {Move(0, 1), Draw(2, 0)});
  testing::PutRecords(kSelectionFile, {Move(2.25f, 10), Draw(18.25f, 10)});
  TReliefRaster raster = NewRaster();
  CordRaster(raster, "Cord.TMP", 0, 0, 50, 100, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  const auto cells = RasterCells(raster);
  // Row 10: the cord's height plus the band's, only under a band. The
  // cord's scan starts on its top edge (Y 12), which lies on a row, so the
  // sweep takes its rows a twentieth of a cell higher: row 10 is sampled at
  // 10.05, where the cone stands 1 - 0.05 / 2 = 0.975 (97.5 counts).
  std::vector<int> want(20, kEmpty);
  for (int s : {4, 8, 12, 16}) {
    want[size_t(s - 1)] = 97;
    want[size_t(s)] = 97 + 97;
    want[size_t(s + 1)] = 97 + 66;
  }
  for (int c = 0; c < 20; ++c) {
    if (want[size_t(c)] == kEmpty)
      EXPECT_EQ(cells[10][size_t(c)], kEmpty) << c;
    else
      EXPECT_NEAR(cells[10][size_t(c)], want[size_t(c)], 1) << c;
  }
  for (int r = 0; r < 20; ++r) {
    // Between two bands (1.75 from each axis) the cord is cut away in
    // every row.
    for (int c : {6, 10, 14}) EXPECT_EQ(cells[size_t(r)][size_t(c)], kEmpty) << c << " " << r;
  }
  // An empty profile name computes nothing.
  TReliefRaster none = NewRaster();
  CordRaster(none, "", 0, 0, 30, -25, 30);
  for (const auto& row : RasterCells(none))
    for (int16_t v : row) EXPECT_EQ(v, kEmpty);
}

// --- Chain ---------------------------------------------------------------------------

TChainParams Chain(float radius, float straight, float wire, int16_t fitting) {
  TChainParams p;
  p.Radius = radius;
  p.Straight = straight;
  p.Wire = wire;
  p.Fitting = fitting;
  return p;
}

TEST(ChainFitTest, FittingChoosesAnEvenLinkCount) {
  const Records line30 = {Move(0, 0), Draw(30, 0)};
  const Records line28 = {Move(0, 0), Draw(28, 0)};
  struct Case {
    const Records* line;
    float straight;
    int16_t fitting;
    double pitch, radius, fitted;
  } cases[] = {
      {&line30, 2, 0, 7, 3, 2},         // l = 2 (3 - 0.5) + 2
      {&line30, 2, 1, 7.5, 3, 2.5},     // 4 links
      {&line30, 2, 2, 7.5, 3, 2.5},
      {&line30, 2, 3, 5, 3, 0},         // 6 links: the straight part used up
      {&line28, 0, 3, 28.0 / 6, 3 - (5 - 28.0 / 6) / 2, 0},  // then the radius
  };
  for (const Case& c : cases) {
    const TChainFit fit = FitChainPitch(c.line->data(), 2, Chain(3, c.straight, 0.5f, c.fitting));
    EXPECT_NEAR(fit.Pitch, c.pitch, 1e-6) << c.fitting;
    EXPECT_NEAR(fit.Radius, c.radius, 1e-6) << c.fitting;
    EXPECT_NEAR(fit.Straight, c.fitted, 1e-6) << c.fitting;
  }
  // Fitting 2 on a line shorter than 2 l: no link count, pitch 0.
  const Records line10 = {Move(0, 0), Draw(10, 0)};
  EXPECT_EQ(FitChainPitch(line10.data(), 2, Chain(3, 2, 0.5f, 2)).Pitch, 0);
}

TEST(ChainPlaceTest, LinksAlternateFlatAndUprightAlongEachContour) {
  const Records line = {Move(0, 0), Draw(30, 0)};
  TChainLinks links;
  PlaceChainLinks(line.data(), 2, 7, Chain(3, 2, 0.5f, 1), links);
  // Each link's first record: the flat oval at (-L'/2, R') from its centre,
  // the upright side view at (-c/2, 0), c = 2 R' + L' = 8.5.
  std::vector<float> flat, upright;
  for (const TElementRec& r : links.Flat)
    if (r.Op == kOpMove) {
      flat.push_back(r.X + 1.25f);
      EXPECT_NEAR(r.Y, 3, 1e-4);
    }
  for (const TElementRec& r : links.Upright)
    if (r.Op == kOpMove) {
      upright.push_back(r.X + 4.25f);
      EXPECT_EQ(+r.Z, 0.0f);
    }
  ASSERT_EQ(flat.size(), 2u);
  ASSERT_EQ(upright.size(), 2u);
  EXPECT_NEAR(flat[0], 3.75, 1e-4);
  EXPECT_NEAR(upright[0], 11.25, 1e-4);
  EXPECT_NEAR(flat[1], 18.75, 1e-4);
  EXPECT_NEAR(upright[1], 26.25, 1e-4);
  // Form 2 rises from Z 0 at the left end and ends at Z s on the right.
  EXPECT_NEAR(links.Upright[size_t(links.Upright.size() / 2) - 1].Z, 0.5, 1e-6);
  // A first contour too short for fitting 2 gets none, the next its four.
  TChainLinks two;
  const Records shortLine = {Move(0, 5), Draw(10, 5)};
  PlaceChainLinks(shortLine.data(), 2, 7, Chain(3, 2, 0.5f, 2), two);
  EXPECT_TRUE(two.Flat.empty());
  PlaceChainLinks(line.data(), 2, 7, Chain(3, 2, 0.5f, 2), two);
  EXPECT_EQ(std::count_if(two.Flat.begin(), two.Flat.end(),
                          [](const TElementRec& r) { return r.Op == kOpMove; }),
            2);
}

TEST_F(ReliefTexturesTest, ChainRefusesAWireThickerThanAThirdOfTheRadius) {
  testing::PutRecords(kSelectionFile, {Move(1, 10), Draw(19, 10)});
  // s = R / 3 exactly is accepted.
  ComputeChain(2, 0, 1, 3, 2, 1, 0.5f, 0, 3, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_NE(Cells(), Flat());
  const std::string before = ReadFile(CurrentReliefName());
  ComputeChain(2, 0, 1, 3, 2, 1.0001f, 0.5f, 0, 3, 0);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
}

TEST_F(ReliefTexturesTest, StudBarsOnlyWithAStudShare) {
  // One flat link centred at (10, 10): radius 3, no straight part, wire 0.5;
  // its centre cell is reached only by the stud bar.
  testing::PutRecords(kSelectionFile, {Move(7.5f, 10), Draw(12.5f, 10)});
  for (float stud : {0.0f, 1.0f}) {
    TChainParams p = Chain(3, 0, 0.5f, 0);
    p.Stud = stud;
    TReliefRaster raster = NewRaster();
    ChainRaster(raster, p, 0, 3, 0);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(raster.Rows[10][10] != kEmpty, stud > 0) << stud;
    EXPECT_NE(raster.Rows[10][13], kEmpty);  // the ring itself
  }
}

// --- Shape library -----------------------------------------------------------------------

TEST(ShapeLibraryTest, StrokesAndOutlinesOfTheCodedShapes) {
  // Symbol 34, a "T" of size 3: S 6 on a grid of 2 mm.
  ExpectRecords(StrokedShapeRecords(34 - 23, 0, 0, 3),
                {Move(-2, 2), Draw(2, 2), Move(0, 2), Draw(0, -2)});
  // Shape 6: a triangle with a corner on +X; shape 13 a decagon.
  const Records triangle = OutlineShapeRecords(6 - 5, 0, 0, 2);
  ASSERT_EQ(triangle.size(), 4u);
  ExpectRecord(triangle[0], kOpMove, 2, 0, 0, 0);
  ExpectRecord(triangle[1], kOpDraw, -1, std::sqrt(3.0f), 0, 1);
  EXPECT_EQ(OutlineShapeRecords(13 - 5, 0, 0, 2).size(), 11u);
  // Shape 14: a three-pointed star, inner radius a third.
  const Records star = OutlineShapeRecords(14 - 5, 0, 0, 3);
  ASSERT_EQ(star.size(), 7u);
  ExpectRecord(star[1], kOpDraw, 0.5f, std::sqrt(3.0f) / 2, 0, 1);
  // Shape 23: a ring, its inner circle at two thirds of the outer radius.
  const Records ring = OutlineShapeRecords(23 - 5, 1, 1, 3);
  std::vector<TElementRec> starts;
  for (const TElementRec& r : ring)
    if (r.Op == kOpMove) starts.push_back(r);
  ASSERT_EQ(starts.size(), 2u);
  ExpectRecord(starts[0], kOpMove, 4, 1, 0, 0);
  ExpectRecord(starts[1], kOpMove, 3, 1, 0, 1);
  // Symbol 48: a circle of diameter 2.83 x size.
  const Records circle = StrokedShapeRecords(48 - 23, 0, 0, 1);
  float lo = 1e9f, hi = -1e9f;
  for (const TElementRec& r : circle) {
    lo = std::min(lo, +r.X);
    hi = std::max(hi, +r.X);
  }
  EXPECT_NEAR(hi - lo, 2.828, 0.01);
  // The three-cell symbols span 4/3 x size, the hash 1.5 x size.
  for (int32_t number : {34, 38}) {
    float a = 1e9f, b = -1e9f;
    for (const TElementRec& r : StrokedShapeRecords(number - 23, 0, 0, 3)) {
      a = std::min(a, +r.X);
      b = std::max(b, +r.X);
    }
    EXPECT_NEAR(b - a, number == 38 ? 4.5 : 4, 1e-4) << number;
  }
  EXPECT_TRUE(StrokedShapeRecords(35, 0, 0, 1).empty());
  // Turning a quarter and scaling by 2 about (1, 1).
  Records t = {Move(2, 1)};
  TransformShapeRecords(t.data(), 1, 1, 1, std::acos(-1.0f) / 2, 2, 2);
  ExpectRecord(t[0], kOpMove, 1, 3, 0, 0);
}

TEST_F(ReliefTexturesTest, ShapesRaiseTheirCellsAndATinySizeBuildsNothing) {
  // A dome of size 3 at (10, 10): its top about 3 mm, nothing beyond 3 mm.
  BuildShapeRelief(1, PointXY{10, 10}, 4, 3, 0, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  auto cells = Cells();
  EXPECT_NEAR(cells[9][10], 300, 1);
  EXPECT_EQ(cells[9][14], 0);
  // A stroked symbol with a profile of reach 1: the bar of symbol 24.
  testing::PutRecords(kProfilePreviewFile, {Move(0, 1), Draw(1, 0)});
  ResetRelief();
  BuildShapeRelief(24, PointXY{10, 10}, 4, 3, 0, 0);
  cells = Cells();
  EXPECT_GT(cells[9][7], 0);
  EXPECT_GT(cells[9][13], 0);
  EXPECT_EQ(cells[7][10], 0);
  // Size 0.005: nothing is built, no raster is kept.
  const std::string before = ReadFile(CurrentReliefName());
  std::remove("ROSICH.TMR");
  BuildShapeRelief(1, PointXY{10, 10}, 4, 0.005f, 0, 0);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

// --- Shape list ------------------------------------------------------------------------

TEST_F(ReliefTexturesTest, CatalogueStopsAtItsEndsAndEscapeKeepsTheNumber) {
  testing::OpenShippedTexts();  // the menu in the words shown
  AnswerMenus({1, 1, 3});
  int32_t number = 56;
  ShapeCatalogue(number);
  EXPECT_EQ(number, 57);
  EXPECT_EQ(menus_.back().Items[3], "Accept: #57");
  menus_.clear();
  AnswerMenus({2, 2, 3});
  number = 2;
  ShapeCatalogue(number);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(menus_[0].Title, "Choose a shape");
  EXPECT_EQ(menus_[0].Items[1], "Next shape");
  menus_.clear();
  AnswerMenus({1, 1, 0});
  number = 20;
  ShapeCatalogue(number);
  EXPECT_EQ(number, 20);
  EXPECT_EQ(ShapePictureName(7), "FUP007.GIF");
}

TEST_F(ReliefTexturesTest, EachClickPlacesAShapeObjectUntilTheRightButton) {
  auto at = [](float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, x, y);
    return std::pair<int32_t, int32_t>{sx, sy};
  };
  // Each click only once the shape before it is stored: a click during the
  // computation is not a placement.
  std::deque<testing::GatedInput::Step> steps;
  auto stored = [](size_t shapes) {
    return [shapes] { return testing::GetRecords(ReliefDrawingLayerFile).size() == 2 * shapes; };
  };
  size_t placed = 0;
  for (const auto& [x, y] : {at(5, 5), at(10, 10), at(15, 5)}) {
    for (const platform::Message& m : testing::ClickAt(x, y))
      steps.push_back({stored(placed), m});
    ++placed;
  }
  for (const platform::Message& m : testing::RightClickAt(at(1, 1).first, at(1, 1).second))
    steps.push_back({stored(placed), m});
  testing::UseInput(std::make_unique<testing::GatedInput>(std::move(steps)));
  PlaceShapes(1, "", 4, 2, 0);
  testing::SettleInput();
  const std::vector<Records> outlines =
      testing::SplitContours(testing::GetRecords(ReliefDrawingLayerFile));
  ASSERT_EQ(outlines.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const Records& o = outlines[size_t(n - 1)];
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(+o[0].X, +o[1].X);
    EXPECT_EQ(+o[0].Y, +o[1].Y);
    EXPECT_EQ(ObjectNumberFromZ(o[0].Z), n);
    EXPECT_TRUE(Exists(ObjectReliefFileName(n))) << n;
    TShapePointProps p;
    ASSERT_TRUE(ReadShapePointProperties(n, p));
    EXPECT_EQ(p.Shape, 1);
    EXPECT_FLOAT_EQ(p.Size, 2);
  }
  EXPECT_NEAR(outlines[1][0].X, 10, 0.1);
  EXPECT_NEAR(outlines[1][0].Y, 10, 0.1);
  // Three domes in the relief.
  EXPECT_GT(Cells()[19 - 10][10], 150);
}

// The disk fills up only at the shape's outline: the layer file holds a
// free contour of 100 records (1 300 bytes, more than any other file the
// placement writes) and the point outline (26 bytes) is cut in its first,
// in its second or in its last byte. The shape goes whole: the relief,
// the layer file and the property store are byte for byte as before, no
// raster is kept, and the write error is the one message.
TEST_F(ReliefTexturesTest, AShapeWhoseOutlineTheDiskCannotHoldIsTakenBackWhole) {
  Records older(100, Draw(1, 1));
  older[0] = Move(1, 1);
  testing::PutRecords(ReliefDrawingLayerFile, older);
  WriteFile(kPropertyStoreName, "#000003\r\nKONTUR 4\r\n");
  const std::string layer = ReadFile(ReliefDrawingLayerFile);
  const std::string relief = ReadFile(CurrentReliefName());
  for (const rlim_t limit : {1301, 1313, 1325}) {
    SCOPED_TRACE(limit);
    uint32_t boxes = 0;
    {
      testing::FileSizeLimit disk(limit);
      boxes = testing::CountBoxesAnsweringEach([] { PlaceShape(1, PointXY{10, 10}, 4, 3, 0, ""); });
    }
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, ErrorText(8));
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layer);
    EXPECT_EQ(ReadFile(kPropertyStoreName), "#000003\r\nKONTUR 4\r\n");
    EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
    EXPECT_FALSE(Exists(ObjectReliefFileName(4)));
    EXPECT_FALSE(Exists(ObjectCopyName()));
    PendingErrorCode = 0;
  }
  // With room the same shape stands, as object 4.
  PlaceShape(1, PointXY{10, 10}, 4, 3, 0, "");
  EXPECT_EQ(testing::GetRecords(ReliefDrawingLayerFile).size(), 102u);
  EXPECT_TRUE(Exists(ObjectReliefFileName(4)));
  EXPECT_NE(ReadFile(CurrentReliefName()), relief);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
