// The relief insert tool's placement rules: the interactive steps and the
// numeric dialog's choice between percent and size.
#include "relief/construct/relief_insert.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TElementRec Vec(float x, float y, float z) {
  TElementRec r{};
  r.X = x;
  r.Y = y;
  r.Z = z;
  return r;
}

struct InsertPlacementTest : ::testing::Test {
  void SetUp() override {
    E[0] = Vec(0, 0, 0);
    E[1] = Vec(20, 10, 2);
    p = NewPlacement();
    p.P = Vec(5, 5, 0);
    p.S = Vec(2, 4, 3);
  }
  TReliefBox E;
  TReliefPlacement p;
};

TEST_F(InsertPlacementTest, NewPlacementStartsAtTheOriginUnscaled) {
  const TReliefPlacement n = NewPlacement();
  EXPECT_EQ(+n.P.X, 0);
  EXPECT_EQ(+n.S.X, 1);
  EXPECT_EQ(+n.S.Z, 1);
  EXPECT_EQ(n.Theta, 0);
  EXPECT_EQ(n.Mode, 4);
  EXPECT_EQ(n.Mirror, 0);
}

TEST_F(InsertPlacementTest, TypedPercentagesScaleFromTheStartOfTheStep) {
  const TElementRec S0 = p.S;
  ApplyPlacementStep(2, 2, 50, 50, 0, S0, E, p);
  EXPECT_FLOAT_EQ(+p.S.X, 1.0f);
  EXPECT_FLOAT_EQ(+p.S.Y, 2.0f);
  EXPECT_FLOAT_EQ(+p.S.Z, 3.0f);
  ApplyPlacementStep(2, 3, 50, 50, 200, S0, E, p);
  EXPECT_FLOAT_EQ(+p.S.X, 1.0f);  // again from S0, not from the last point
  EXPECT_FLOAT_EQ(+p.S.Z, 6.0f);
}

TEST_F(InsertPlacementTest, MouseStepsFollowThePoint) {
  const TElementRec S0 = p.S;
  ApplyPlacementStep(2, 0, 25, 10, 0, S0, E, p);  // free: (25 - 5) / 20, (10 - 5) / 10
  EXPECT_FLOAT_EQ(+p.S.X, 1.0f);
  EXPECT_FLOAT_EQ(+p.S.Y, 0.5f);
  p.S = S0;
  // Uniform: the smaller of 20 / 40 and 10 / 40 times S0 in all three.
  ApplyPlacementStep(5, 0, 25, 15, 0, S0, E, p);
  EXPECT_FLOAT_EQ(+p.S.X, 0.5f);
  EXPECT_FLOAT_EQ(+p.S.Y, 1.0f);
  EXPECT_FLOAT_EQ(+p.S.Z, 0.75f);
  ApplyPlacementStep(1, 0, -3, 7, 0, S0, E, p);
  EXPECT_FLOAT_EQ(+p.P.X, -3.0f);
  EXPECT_FLOAT_EQ(+p.P.Y, 7.0f);
  ApplyPlacementStep(7, 1, 2, 0, 0, S0, E, p);  // typed: a shift
  EXPECT_FLOAT_EQ(+p.P.X, -1.0f);
  ApplyPlacementStep(8, 0, 2, 9, 0, S0, E, p);  // mouse: the position
  EXPECT_FLOAT_EQ(+p.P.Y, 9.0f);
  ApplyPlacementStep(1, 0, NAN, 7, 0, S0, E, p);  // refused
  EXPECT_FLOAT_EQ(+p.P.X, -1.0f);
}

TEST_F(InsertPlacementTest, ChangedPercentWinsOverTheSizeField) {
  EXPECT_FLOAT_EQ(ScaleFromFields(1.0f, 150, 20, 20), 1.5f);
  EXPECT_FLOAT_EQ(ScaleFromFields(1.0f, 100.1f, 30, 20), 1.5f);  // within 0.0015: the size
  EXPECT_FLOAT_EQ(ScaleFromFields(1.0f, -200, 30, 20), 2.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
