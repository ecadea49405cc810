// The curve builder of the element ops 25 and 26 and its B-spline
// evaluator, checked against curves worked out by hand.
#include "geometry/curve_builder.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/settings_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TElementRec P(float x, float y) { return TElementRec{10, x, y, 0}; }

class CurveBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurveQuality;
    CurveQuality = 10;
    b_ = std::make_unique<TCurveBuilder>();
  }
  void TearDown() override { CurveQuality = saved_; }
  uint8_t saved_ = 10;
  std::unique_ptr<TCurveBuilder> b_;
};

TEST_F(CurveBuilderTest, NoControlPointGivesTheEndPoint) {
  CurveEmitSegment(*b_, P(0, 0), P(3, 4));
  ASSERT_EQ(b_->ResultCount, 1);
  EXPECT_EQ(b_->Result[0].Op, 10);
  EXPECT_EQ(+(b_->Result[0].X), 3.0f);
  EXPECT_EQ(+(b_->Result[0].Y), 4.0f);
  EXPECT_EQ(b_->CollectedCount, 1);
}

TEST_F(CurveBuilderTest, OneControlPointGivesAQuadraticBezier) {
  CurveAddControlPoint(*b_, P(1, 2));
  CurveEmitSegment(*b_, P(0, 0), P(2, 0));
  ASSERT_EQ(b_->ResultCount, 10);
  for (int j = 1; j <= 10; ++j) {
    const double t = j / 10.0;
    EXPECT_NEAR(+(b_->Result[j - 1].X), 2 * t, 1e-5) << j;                  // 2(1-t)t*1 + t^2*2
    EXPECT_NEAR(+(b_->Result[j - 1].Y), 2 * (1 - t) * t * 2, 1e-5) << j;
    EXPECT_EQ(+(b_->Result[j - 1].Z), 0.0f);
  }
  EXPECT_EQ(+(b_->Result[9].X), 2.0f);
  EXPECT_EQ(+(b_->Result[9].Y), 0.0f);
  EXPECT_EQ(b_->CollectedCount, 1);
}

TEST_F(CurveBuilderTest, TwoControlPointsGiveTwoQuadraticPiecesThroughTheirMidpoint) {
  CurveAddControlPoint(*b_, P(0, 4));
  CurveAddControlPoint(*b_, P(4, 4));
  CurveEmitSegment(*b_, P(0, 0), P(4, 0));
  ASSERT_EQ(b_->ResultCount, 20);
  EXPECT_NEAR(+(b_->Result[9].X), 2.0f, 1e-5);  // the q-th record: the midpoint
  EXPECT_NEAR(+(b_->Result[9].Y), 4.0f, 1e-5);
  // The first piece is the Bezier start, c1, midpoint; the second midpoint, c2, end.
  EXPECT_NEAR(+(b_->Result[4].X), 0.25 * 0 + 0.5 * 0 + 0.25 * 2, 1e-5);
  EXPECT_NEAR(+(b_->Result[4].Y), 0.5 * 4 + 0.25 * 4, 1e-5);
  EXPECT_NEAR(+(b_->Result[14].X), 0.25 * 2 + 0.5 * 4 + 0.25 * 4, 1e-5);
  EXPECT_NEAR(+(b_->Result[14].Y), 0.25 * 4 + 0.5 * 4, 1e-5);
  EXPECT_EQ(+(b_->Result[19].X), 4.0f);
  EXPECT_EQ(+(b_->Result[19].Y), 0.0f);
}

TEST_F(CurveBuilderTest, ThreeToEightControlPointsGiveAClampedBSpline) {
  // Three control points make an order-3 spline over (start, c1, c2, c3, end)
  // with knots 0 0 0 1 2 3 3 3: at t = 1 it is (c1 + c2) / 2, at t = 2
  // (c2 + c3) / 2.
  CurveAddControlPoint(*b_, P(0, 2));
  CurveAddControlPoint(*b_, P(2, 2));
  CurveAddControlPoint(*b_, P(4, 2));
  CurveEmitSegment(*b_, P(0, 0), P(4, 0));
  ASSERT_EQ(b_->ResultCount, 30);
  EXPECT_NEAR(+(b_->Result[9].X), 1.0f, 1e-5);
  EXPECT_NEAR(+(b_->Result[9].Y), 2.0f, 1e-5);
  EXPECT_NEAR(+(b_->Result[19].X), 3.0f, 1e-5);
  EXPECT_EQ(+(b_->Result[29].X), 4.0f);
  EXPECT_EQ(+(b_->Result[29].Y), 0.0f);

  // Eight control points: order 8, still 3q records ending on the end point.
  for (int i = 1; i <= 8; ++i) CurveAddControlPoint(*b_, P(float(i), float(i % 2)));
  CurveEmitSegment(*b_, P(0, 0), P(9, 0));
  ASSERT_EQ(b_->ResultCount, 30);
  EXPECT_EQ(+(b_->Result[29].X), 9.0f);
  EXPECT_EQ(+(b_->Result[29].Y), 0.0f);
}

TEST_F(CurveBuilderTest, NineOrMoreControlPointsGiveALineAndTheTwelfthReplacesTheTenth) {
  for (int i = 1; i <= 9; ++i) CurveAddControlPoint(*b_, P(float(i), 5));
  CurveEmitSegment(*b_, P(0, 0), P(9, 0));
  ASSERT_EQ(b_->ResultCount, 1);
  EXPECT_EQ(+(b_->Result[0].X), 9.0f);

  for (int i = 1; i <= 11; ++i) CurveAddControlPoint(*b_, P(float(i), 5));
  EXPECT_EQ(b_->CollectedCount, 10);
  EXPECT_EQ(+(b_->Collected[10].X), 10.0f);  // the eleventh is not stored
  CurveAddControlPoint(*b_, P(12, 5));
  EXPECT_EQ(b_->CollectedCount, 11);
  EXPECT_EQ(+(b_->Collected[10].X), 12.0f);  // the twelfth replaces the tenth
  EXPECT_EQ(+(b_->Collected[9].X), 9.0f);
  CurveEmitSegment(*b_, P(0, 0), P(12, 0));
  ASSERT_EQ(b_->ResultCount, 1);
  EXPECT_EQ(b_->CollectedCount, 1);
}

TEST_F(CurveBuilderTest, EvaluatorModesCoverTheirParameterRanges) {
  // Order 3 over five points on a line with uniform knots in the middle: the
  // spans give known points at the knots.
  const struct {
    uint16_t mode;
    int count;
    float lastX;
  } cases[] = {{1, 4, 1.5f}, {2, 8, 4.0f}, {3, 4, 4.0f}, {4, 12, 4.0f},
               {5, 4, 2.5f}, {6, 8, 2.5f}, {9, 4, 1.5f}};
  for (const auto& c : cases) {
    BSplineInit(*b_, 3, 4);
    for (int i = 0; i < 5; ++i) b_->ControlPoints[i] = P(float(i), 0);
    b_->Mode = c.mode;
    BSplineEvaluate(*b_);
    EXPECT_EQ(b_->SpanPointCount, c.count) << c.mode;
    EXPECT_NEAR(+(b_->SpanPoints[b_->SpanPointCount - 1].X), c.lastX, 1e-5) << c.mode;
  }
  // At most 151 span points.
  BSplineInit(*b_, 3, 100);
  b_->Mode = 4;
  BSplineEvaluate(*b_);
  EXPECT_EQ(b_->SpanPointCount, 151);
}

TEST_F(CurveBuilderTest, FeedingFillsTheWindowThenEvaluatesEachStep) {
  BSplineInit(*b_, 3, 2);
  b_->Mode = 5;
  BSplineFeedPoint(P(1, 0), *b_);
  EXPECT_EQ(b_->FeedCount, 1);
  EXPECT_EQ(+(b_->ControlPoints[3].X), 1.0f);
  EXPECT_EQ(+(b_->ControlPoints[4].X), 1.0f);
  BSplineFeedPoint(P(2, 0), *b_);
  EXPECT_EQ(b_->FeedCount, 2);
  BSplineFeedPoint(P(3, 0), *b_);
  EXPECT_EQ(b_->FeedCount, kFeedWindowFull);
  EXPECT_EQ(b_->SpanPointCount, 0);
  BSplineFeedPoint(P(4, 0), *b_);
  EXPECT_EQ(b_->FeedCount, kFeedEvaluating);
  EXPECT_EQ(b_->SpanPointCount, 2);
  EXPECT_EQ(+(b_->ControlPoints[4].X), 4.0f);
  EXPECT_EQ(+(b_->ControlPoints[3].X), 3.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
