// The 3D effect's raster computation: the prism of forms 0 and 1, the
// turned relief of form 2, the rotation and the polygon fill.
#include "relief/construct/effect_3d.h"

#include <gtest/gtest.h>

#include <vector>

#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class Effect3DTest : public testing::ReliefFixture {
 protected:
  // 16 x 16 cells of 1 mm from (-3, -3), step 0.01, all empty.
  void SetUp() override {
    ReliefFixture::SetUp();
    TReliefHeader h = Header16(16, 16, 0, 0, 0.01f);
    h.OriginX = h.OriginY = -3;
    raster_.Header = h;
    ASSERT_TRUE(AllocRasterRows(raster_));
    FillRaster(raster_, kEmptyReliefCell);
  }
  void TearDown() override {
    FreeRaster(raster_);
    ReliefFixture::TearDown();
  }
  static TElementRec Rec(uint8_t op, float x, float y, float z = 0) {
    TElementRec r{};
    r.Op = op;
    r.X = x;
    r.Y = y;
    r.Z = z;
    return r;
  }
  static std::vector<TElementRec> Square() {
    return {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)};
  }
  // The cell at world (x, y).
  int16_t At(int x, int y) const { return raster_.Rows[size_t(y + 3)][size_t(x + 3)]; }
  TReliefRaster raster_;
};

TEST_F(Effect3DTest, BlockWithoutTurnIsAFlatPrismAtDepthTimesScalePlusLimit) {
  const auto square = Square();
  FillEffect3DFromContours(raster_, square, 5, true, 0, 0, 0.3f, 0.5f, 0, 0, 2);
  for (int y = -3; y <= 12; ++y)
    for (int x = -3; x <= 12; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      // The scan lines lie 0.1 cell above the rows: the row at Y 10 has none.
      const bool inside = x >= 0 && x <= 10 && y >= 0 && y <= 9;
      EXPECT_EQ(At(x, y), inside ? 130 : kEmptyReliefCell);
    }
}

TEST_F(Effect3DTest, WallsWithoutTurnStandEdgeOnAlongTheNonHorizontalEdges) {
  const auto square = Square();
  FillEffect3DFromContours(raster_, square, 5, false, 0, 0, 0, 1, 0, 0, 1);
  for (int y = 0; y <= 9; ++y) {
    EXPECT_EQ(At(0, y), 100);
    EXPECT_EQ(At(10, y), 100);  // the wall of the last segment is filled too
    for (int x = 1; x <= 9; ++x) EXPECT_EQ(At(x, y), kEmptyReliefCell);
  }
}

TEST_F(Effect3DTest, FewerThanTwoRecordsBuildNothing) {
  const auto square = Square();
  FillEffect3DFromContours(raster_, square, 1, true, 0, 0, 0, 1, 0, 0, 1);
  for (int y = 0; y <= 9; ++y) EXPECT_EQ(At(5, y), kEmptyReliefCell);
}

TEST_F(Effect3DTest, TurnIsCounterClockwiseAndTiltLiftsY) {
  std::vector<TElementRec> r{Rec(10, 1, 0, 0), Rec(10, 0, 1, 0)};
  const TElementRec centre = Rec(10, 0, 0, 0);
  RotateModel(r, 2, centre, 90, 0, false);
  EXPECT_NEAR(float(r[0].X), 0, 1e-6);
  EXPECT_NEAR(float(r[0].Y), 1, 1e-6);
  RotateModel(r, 2, centre, 0, 90, false);
  EXPECT_NEAR(float(r[0].Y), 0, 1e-6);
  EXPECT_NEAR(float(r[0].Z), 1, 1e-6);
  // With the flip the highest point ends at 0 and the rest below it count
  // upwards: Z 1 and 0 become 0 and 1; a move-to starts at Z 0.
  std::vector<TElementRec> f{Rec(11, 0, 0, 5), Rec(12, 0, 0, 1), Rec(12, 0, 0, 0)};
  RotateModel(f, 3, centre, 0, 0, true);
  EXPECT_EQ(float(f[0].Z), 1);
  EXPECT_EQ(float(f[1].Z), 0);
  EXPECT_EQ(float(f[2].Z), 1);
}

TEST_F(Effect3DTest, DegenerateModelGetsAOneMillimetreBox) {
  // Only the draw records count: the box is the point (2, 7) widened.
  std::vector<TElementRec> model{Rec(11, 2, 2), Rec(10, 2, 7)};
  TElementRec box[2], centre;
  Effect3DBox(model, box, centre);
  EXPECT_FLOAT_EQ(float(box[0].X), 1.5f);
  EXPECT_FLOAT_EQ(float(box[1].X), 2.5f);
  EXPECT_FLOAT_EQ(float(box[1].Y), 7.5f);
  EXPECT_FLOAT_EQ(float(centre.Y), 7.0f);
}

TEST_F(Effect3DTest, PolygonFillRunsLinearAndKeepsTheLarger) {
  // A square 0..4 rising from Z 0 at its left edge to Z 0.04 at its right.
  const std::vector<TElementRec> q{Rec(11, 0, 0, 0), Rec(12, 4, 0, 0.04f), Rec(12, 4, 4, 0.04f),
                                   Rec(12, 0, 4, 0), Rec(12, 0, 0, 0)};
  raster_.Rows[size_t(5)][size_t(5)] = 50;  // (2, 2) already higher
  std::vector<TCrossing3D> list;
  ScanFillPolygonMax(q, 5, raster_, 0, list);
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 4; ++x)
      EXPECT_EQ(At(x, y), (x == 2 && y == 2) ? 50 : x) << x << "," << y;
}

TEST_F(Effect3DTest, PolygonFillKeepsTheFacesSlopeAcrossTheReliefsEdges) {
  // 20 columns of 0.5 mm from X 0, step 0.01; each face rises from Z 0 at
  // its left edge by 1 mm a column (100 counts). Value at column c = left Z
  // / step + (c - left column) x 100, the columns unclamped.
  struct Case {
    const char* name;
    float left, right, rightZ;  // X of the face's edges; Z 0 at the left
    int32_t leftColumn, firstColumn, lastColumn;
  } const cases[] = {
      {"past column 0: 1000 at column 0, 2000 at column 10", -5, 5, 20, -10, 0, 10},
      {"past the last column: 900 at column 19", 5, 15, 20, 10, 10, 19},
      {"inside: 0 at column 2, 1000 at column 12", 1, 6, 10, 2, 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReliefRaster raster;
    raster.Header = Header16(3, 20, 0, 0, 0.01f);
    raster.Header.CellX = raster.Header.CellY = 0.5f;
    ASSERT_TRUE(AllocRasterRows(raster));
    FillRaster(raster, kEmptyReliefCell);
    const std::vector<TElementRec> face{Rec(11, c.left, 0, 0), Rec(12, c.right, 0, c.rightZ),
                                        Rec(12, c.right, 1, c.rightZ), Rec(12, c.left, 1, 0),
                                        Rec(12, c.left, 0, 0)};
    std::vector<TCrossing3D> list;
    ScanFillPolygonMax(face, 5, raster, 0, list);
    int filledRows = 0;
    for (size_t r = 0; r < 3; ++r) {
      const int16_t* row = raster.Rows[r].get();
      if (row[c.firstColumn] == kEmptyReliefCell) continue;
      ++filledRows;
      for (int32_t k = 0; k < 20; ++k) {
        const bool inside = k >= c.firstColumn && k <= c.lastColumn;
        EXPECT_EQ(row[k], inside ? (k - c.leftColumn) * 100 : kEmptyReliefCell)
            << "row " << r << ", column " << k;
      }
    }
    EXPECT_GE(filledRows, 1);
    FreeRaster(raster);
  }
}

TEST_F(Effect3DTest, EmptyReliefInsideTheContoursGivesNoQuadrilateral) {
  TReliefRaster cut;
  cut.Header = Header16(3, 3, -1, 0, 0.01f);
  ASSERT_TRUE(AllocRasterRows(cut));
  FillRaster(cut, -1);
  EXPECT_TRUE(ReliefQuadrilaterals(cut).empty());
  cut.Rows[1][1] = 10;
  // The centre cell is a corner of four quadrilaterals.
  const auto quads = ReliefQuadrilaterals(cut);
  ASSERT_EQ(quads.size(), 20u);
  EXPECT_EQ(+quads[0].Op, kModelPoint);
  FreeRaster(cut);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
