// The mirrored profile surface: the span rule (ridge position, tilt), the
// even-odd spans of nested contours, the combination of the two passes and
// the warning for contours of mixed turning.
#include "relief/construct/mirrored_profile_surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/message_boxes.h"
#include "surface_kinds_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

// A profile whose height equals its relative position (0 .. 1 over length 1).
std::unique_ptr<TProfileTableRec> RampProfile() {
  auto t = std::make_unique<TProfileTableRec>();
  t->Length = 1;
  t->Step = 1.0f / 9999;
  t->EndHeight = 1;
  for (int32_t j = 0; j < kProfileSamples; ++j) t->Heights[size_t(j)] = float(j) / 9999;
  return t;
}

// Every height 1.
std::unique_ptr<TProfileTableRec> FlatProfile() {
  auto t = RampProfile();
  t->Heights.fill(1);
  return t;
}

// The counts of the span 0 .. 10 on a line of 0.5 mm cells, step 0.01.
std::vector<int16_t> Span(const TProfileTableRec& p, float asymmetry, float tilt) {
  std::vector<int16_t> cells(21, -32767);
  MirrorSpan(0, 10, 0, 0.5, 21, p, asymmetry, tilt, 0, 0.01f,
             [&](int32_t i, int16_t v) { cells[size_t(i)] = v; });
  return cells;
}

class MirroredProfileSurfaceTest : public testing::SurfaceKindsFixture {};

TEST_F(MirroredProfileSurfaceTest, NegativeAsymmetryPutsTheRidgeAQuarterFromTheLeftEnd) {
  const std::vector<int16_t> cells = Span(*RampProfile(), -0.5f, 1);
  // Ridge at 2.5 mm (index 5): rising over 2.5 mm, falling over 7.5 mm.
  EXPECT_EQ(cells[0], 0);
  EXPECT_EQ(cells[4], 80);   // 2 / 2.5
  EXPECT_EQ(cells[5], 100);
  EXPECT_EQ(cells[6], 93);   // 7 / 7.5
  EXPECT_EQ(cells[20], 0);
  EXPECT_EQ(std::max_element(cells.begin(), cells.end()) - cells.begin(), 5);
}

TEST_F(MirroredProfileSurfaceTest, TiltZeroScalesFromNothingAtTheLeftToTwiceAtTheRight) {
  const std::vector<int16_t> cells = Span(*FlatProfile(), 0, 0);
  EXPECT_EQ(cells[0], 0);
  EXPECT_EQ(cells[10], 100);
  EXPECT_EQ(cells[20], 200);
  EXPECT_EQ(cells[5], 50);
}

TEST_F(MirroredProfileSurfaceTest, NestedSquaresGiveHeightsOnlyBetweenThem) {
  testing::PutRecords(kSelectionFile, testing::Joined({testing::Square(5, 5, 45, 25),
                                                      testing::Square(15, 10, 35, 20)}));
  TReliefRaster raster;
  EmptyRaster(raster);
  int32_t row = 0;
  MirrorProfileSurface(raster, row, *FlatProfile(), kMirrorRows, 0, 0, 1, 1, 0, 0);
  EXPECT_EQ(RasterCell(raster, 25, 15), -32767);  // inside the inner square
  EXPECT_EQ(RasterCell(raster, 10, 15), 100);     // between them
  EXPECT_EQ(RasterCell(raster, 25, 7), 100);
  EXPECT_EQ(RasterCell(raster, 2, 15), -32767);   // outside
  FreeRaster(raster);
}

TEST_F(MirroredProfileSurfaceTest, UniLeavesCellsOnlyTheColumnPassReachesEmpty) {
  // A strip so thin that no scan row crosses it; its columns do.
  testing::PutRecords(kSelectionFile, testing::Square(10, 10.1f, 40, 10.3f));
  for (uint8_t direction : {kMirrorBoth, kMirrorColumns}) {
    TReliefRaster raster;
    EmptyRaster(raster);
    int32_t row = 0;
    MirrorProfileSurface(raster, row, *FlatProfile(), direction, 0, 0, 1, 1, 0, 0);
    const int16_t cell = RasterCell(raster, 20, 10);
    if (direction == kMirrorBoth)
      EXPECT_EQ(cell, -32767);
    else
      EXPECT_GE(cell, 0);
    FreeRaster(raster);
  }
}

TEST_F(MirroredProfileSurfaceTest, UniCombinesRowAndColumnByTheirGeometricMean) {
  testing::PutRecords(kSelectionFile, testing::Square(5, 5, 25, 25));
  TReliefRaster raster;
  EmptyRaster(raster);
  int32_t row = 0;
  MirrorProfileSurface(raster, row, *RampProfile(), kMirrorBoth, 0, 0, 1, 1, 0, 0);
  // (10, 15): the row span gives 5 / 10 = 50, the column span 100.
  EXPECT_EQ(RasterCell(raster, 10, 15), 71);
  EXPECT_EQ(RasterCell(raster, 15, 15), 100);
  FreeRaster(raster);
}

TEST_F(MirroredProfileSurfaceTest, MixedTurningWarnsAndTheCommandGoesOn) {
  testing::Records circle;
  for (int i = 0; i <= 36; ++i) {
    const double w = -i * 10.0 * 3.14159265358979 / 180;  // clockwise
    circle.push_back(TElementRec{uint8_t(i == 0 ? kOpMove : kOpDraw),
                                 float(35 + 4 * std::cos(w)), float(15 + 4 * std::sin(w)), 0});
  }
  const testing::Records picked = testing::Joined({testing::Square(5, 5, 15, 15), circle});
  int menus = 0;
  ConstructionFrameRoutines().PickContours = [picked] {
    testing::PutRecords(kSelectionFile, picked);
  };
  ConstructionFrameRoutines().RunMenu = [&menus](TMenuRec& menu) {
    ++menus;
    menu.Selected = 0;
  };
  EXPECT_EQ(testing::CountMessageBoxes([] { MirrorProfileTool(1); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Attention!\r\nThe contours turn different ways.");
  EXPECT_EQ(menus, 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
