#include "geometry/arc_points.h"
#include "geometry/arc_point_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/settings_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr double kPi = std::numbers::pi;

double Rad(double degrees) { return degrees * kPi / 180.0; }

// Keeps the arc-step globals of each test to itself.
class ArcPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedResolution_ = ArcResolution;
    savedMin_ = ArcStepMin;
    savedMax_ = ArcStepMax;
    ArcResolution = 10;
    ArcStepMin = float(12.0 / kPi);
    ArcStepMax = 80.0f;
  }
  void TearDown() override {
    ArcResolution = savedResolution_;
    ArcStepMin = savedMin_;
    ArcStepMax = savedMax_;
  }
  std::vector<TElementRec> buf_ = std::vector<TElementRec>(kCurvePointsMax);

 private:
  int16_t savedResolution_ = 0;
  float savedMin_ = 0, savedMax_ = 0;
};

TEST_F(ArcPointsTest, FullCircleOfRadiusTenAtResolutionTen) {
  // 25 segments per radian: 157 steps, 156 intermediate points and the end.
  uint16_t n = 0;
  AppendArcPoints(10, 0, -2.5f, 10, 10, 0, float(2 * kPi), buf_, n);
  ASSERT_EQ(n, 157);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(+buf_[i].Op, kOpDraw);
    EXPECT_EQ(+buf_[i].Z, -2.5f);
    EXPECT_NEAR(std::hypot(buf_[i].X, buf_[i].Y), 10.0, 1e-4);  // centre (0, 0)
  }
  // The first point is one step (1/25 rad) on, not the start.
  EXPECT_NEAR(buf_[0].X, 10 * std::cos(0.04), 1e-5);
  EXPECT_NEAR(buf_[0].Y, 10 * std::sin(0.04), 1e-5);
  EXPECT_NEAR(buf_[n - 1].X, 10, 1e-4);
  EXPECT_NEAR(buf_[n - 1].Y, 0, 1e-4);

  // The twins agree.
  int32_t n32 = 0;
  std::vector<TElementRec> other(kCurvePointsMax);
  AppendArcPointsLong(10, 0, -2.5f, 10, 10, 0, float(2 * kPi), other, n32);
  EXPECT_EQ(n32, 157);
  uint16_t n2 = 0;
  ArcPoints(TArcSpec{10, 0, -2.5f, 10, 10, 0, float(2 * kPi)}, other, n2);
  EXPECT_EQ(n2, 157);
  EXPECT_EQ(+other[77].X, +buf_[77].X);
  EXPECT_EQ(+other[77].Y, +buf_[77].Y);
}

TEST_F(ArcPointsTest, StepRuleA) {
  // Radius 1 at resolution 8 wants 2 segments per radian, below ArcStepMin
  // (12/pi = 3.82), so the rate is 3.82 unless the radii are large.
  struct Case {
    const char* what;
    float radius;
    float sweep;
    int expected;
  };
  const Case cases[] = {
      {"zero sweep: the end point only", 1, 0, 1},
      {"t = 1.15: the end point only", 1, 0.3f, 1},
      {"t = 1.91: the midpoint and the end", 1, 0.5f, 2},
      {"t = 2.29: round(t) - 1 = 1 step point", 1, 0.6f, 2},
      {"t = 3.82: 3 step points", 1, 1.0f, 4},
      {"backwards, t = 3.82", 1, -1.0f, 4},
      {"tiny radius, full turn at ArcStepMin: 24 steps", 0.0001f, float(2 * kPi), 24},
      {"radii above 500, wanted rate above ArcStepMax: 159 per radian", 300, float(2 * kPi), 999},
      {"radii up to 500, wanted rate above ArcStepMax: ArcStepMax", 200, float(2 * kPi), 503},
      {"two turns at 159 per radian stop at 1000", 300, float(4 * kPi), 1000},
  };
  ArcResolution = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t n = 77;
    AppendArcPoints(c.radius, 0, 0, c.radius, c.radius, 0, c.sweep, buf_, n);
    EXPECT_EQ(n, c.expected);
    // The count alone, as the readers' caps take it.
    EXPECT_EQ(ArcPointCount(c.radius, c.radius, c.sweep), c.expected);
    // The last record is the end of the arc unless the cap dropped it.
    if (c.expected < kCurvePointsMax) {
      EXPECT_NEAR(buf_[n - 1].X, c.radius * std::cos(c.sweep), 1e-3 * c.radius);
      EXPECT_NEAR(buf_[n - 1].Y, c.radius * std::sin(c.sweep), 1e-3 * c.radius);
    }
  }
}

TEST_F(ArcPointsTest, MidpointAndStepPositionsAndDirection) {
  ArcResolution = 8;
  uint16_t n = 0;
  // t = 1.91: one point at half the sweep.
  AppendArcPoints(1, 0, 0, 1, 1, 0, 0.5f, buf_, n);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(buf_[0].X, std::cos(0.25), 1e-6);
  EXPECT_NEAR(buf_[0].Y, std::sin(0.25), 1e-6);
  // Backwards: the step points go clockwise, 1/g apart.
  AppendArcPoints(1, 0, 0, 1, 1, 0, -1.0f, buf_, n);
  ASSERT_EQ(n, 4);
  const double g = 12.0 / kPi;
  EXPECT_NEAR(buf_[0].Y, -std::sin(1 / g), 1e-6);
  EXPECT_NEAR(buf_[2].Y, -std::sin(3 / g), 1e-6);
  // An elliptic arc starting at 90 degrees: the centre lies radius Y below.
  AppendArcPoints(0, 2, 0, 4, 2, float(kPi / 2), float(kPi / 2), buf_, n);
  EXPECT_NEAR(buf_[n - 1].X, -4, 1e-5);
  EXPECT_NEAR(buf_[n - 1].Y, 0, 1e-5);
}

TEST_F(ArcPointsTest, SmallBufferCapsTheCount) {
  std::vector<TElementRec> small(10);
  uint16_t n = 0;
  AppendArcPoints(10, 0, 0, 10, 10, 0, float(2 * kPi), small, n);
  EXPECT_EQ(n, 10);
}

TEST_F(ArcPointsTest, SparseRuleHasTenStepsAndDropsNearPoints) {
  struct Case {
    const char* what;
    float radius;
    float sweep;
    int expected;
  };
  const Case cases[] = {
      // 3.82 per radian would give no step at all; raised to 10 / 0.1.
      {"short arc: at least ten steps", 1, 0.1f, 10},
      {"zero sweep: the end point only", 1, 0, 1},
      // The whole circle is 0.0002 across: every step point is within 0.001.
      {"tiny radius: only the end point", 0.0001f, float(kPi), 1},
      {"large arc: rule A's 159 per radian", 300, float(2 * kPi), 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t n = 0;
    AppendArcPointsSparse(c.radius, 0, 1.5f, c.radius, c.radius, 0, c.sweep, buf_, n);
    EXPECT_EQ(n, c.expected);
    EXPECT_EQ(+buf_[n - 1].Op, kOpDraw);
    EXPECT_EQ(+buf_[n - 1].Z, 1.5f);
  }
  // Radius 0.003 over a half turn: 12 steps with chords of 0.00078, so
  // every other step point lies within 0.001 of the one kept before it.
  uint16_t n = 0;
  AppendArcPointsSparse(0.003f, 0, 0, 0.003f, 0.003f, 0, float(kPi), buf_, n);
  EXPECT_EQ(n, 6);
  float lastX = 0.003f, lastY = 0;
  for (int i = 0; i + 1 < n; ++i) {
    EXPECT_GE(std::hypot(+buf_[i].X - lastX, +buf_[i].Y - lastY), 0.001 - 1e-7);
    lastX = buf_[i].X;
    lastY = buf_[i].Y;
  }
  // The 9-byte form holds the same points.
  std::vector<TProfilePointRec> profile(kCurvePointsMax);
  uint16_t m = 0;
  AppendArcPointsSparse(TArcSpec{0.003f, 0, 0, 0.003f, 0.003f, 0, float(kPi)}, profile, m);
  ASSERT_EQ(m, n);
  EXPECT_EQ(+profile[m - 1].X, +buf_[n - 1].X);
  EXPECT_EQ(+profile[m - 1].Op, kOpDraw);
}

TEST_F(ArcPointsTest, BoxEllipseIsAClosedContour) {
  const TBoxRec box{{1, 0, 0}, {5, 20, 10}};
  uint16_t n = 0;
  AppendBoxEllipse(box, buf_, n);
  ASSERT_GT(n, 3);
  EXPECT_EQ(+buf_[0].Op, kOpMove);
  EXPECT_EQ(+buf_[n - 1].Op, kOpDraw);
  EXPECT_EQ(+buf_[n - 1].X, +buf_[0].X);
  EXPECT_EQ(+buf_[n - 1].Y, +buf_[0].Y);
  for (int i = 0; i < n; ++i) {
    const double u = (buf_[i].X - 10) / 10, v = (buf_[i].Y - 5) / 5;
    EXPECT_NEAR(u * u + v * v, 1.0, 1e-4);
    EXPECT_EQ(+buf_[i].Z, 0.0f);
  }
  // Rule A for radii 10 and 5: 18.75 per radian over a full turn.
  EXPECT_EQ(n, 118 + 1);
}

TEST(BezierPoints, CurvesThroughTheirEndsAndWeights) {
  std::vector<TElementRec> buf(kCurvePointsMax);
  uint16_t n = 0;
  const TElementRec p0{kOpMove, 0, 0, 9}, p1{kOpDraw, 0, 1, 9}, p2{kOpDraw, 1, 1, 9},
      p3{kOpDraw, 1, 0, 9};
  AppendCubicBezier(p0, p1, p2, p3, 4, buf, n);
  ASSERT_EQ(n, 4);
  EXPECT_NEAR(buf[1].X, 0.5, 1e-6);
  EXPECT_NEAR(buf[1].Y, 0.75, 1e-6);
  EXPECT_EQ(+buf[3].X, 1.0f);
  EXPECT_EQ(+buf[3].Y, 0.0f);
  EXPECT_EQ(+buf[3].Op, kOpDraw);
  EXPECT_EQ(+buf[3].Z, 0.0f);
  std::vector<TElementRec> twin(kCurvePointsMax);
  uint16_t m = 0;
  CubicBezierPoints(p0, p1, p2, p3, 4, twin, m);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(+twin[0].X, +buf[0].X);

  // 9-byte points read the same.
  const TProfilePointRec q0{kOpMove, 0, 0}, q3{kOpDraw, 1, 0};
  std::vector<TProfilePointRec> profile(kCurvePointsMax);
  int32_t k = 0;
  AppendCubicBezierProfile(q0, p1, p2, q3, 4, profile, k);
  ASSERT_EQ(k, 4);
  EXPECT_EQ(+profile[1].X, +buf[1].X);
  EXPECT_EQ(+profile[1].Op, kOpDraw);

  AppendQuadBezier(PointXY(0, 0), PointXY(1, 2), PointXY(2, 0), 2, buf, n);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(buf[0].X, 1, 1e-6);
  EXPECT_NEAR(buf[0].Y, 1, 1e-6);
  QuadBezierPoints(PointXY(0, 0), PointXY(1, 2), PointXY(2, 0), 2, twin, m);
  EXPECT_EQ(+twin[0].Y, +buf[0].Y);

  // Quartic at t = 1/2: weights 1, 4, 6, 4, 1 over 16.
  AppendQuarticBezier(PointXY(0, 0), PointXY(0, 16), PointXY(0, 0), PointXY(16, 0),
                      PointXY(0, 16), 2, buf, n);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(buf[0].X, 4, 1e-5);
  EXPECT_NEAR(buf[0].Y, 5, 1e-5);

  const TElementRec z0{kOpMove, 0, 0, 0}, z1{kOpDraw, 1, 1, 2}, z2{kOpDraw, 2, 0, 8};
  QuadBezierPoints3D(z0, z1, z2, 2, buf, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(+buf[0].Op, kOpDraw3D);
  EXPECT_NEAR(buf[0].Z, 3, 1e-6);  // (0 + 2 * 2 + 8) / 4
  EXPECT_EQ(+buf[1].Z, 8.0f);
}

TEST(BezierPoints, CountLimits) {
  std::vector<TElementRec> buf(kCurvePointsMax);
  for (int32_t n : {0, -3}) {
    uint16_t count = 5;
    AppendCubicBezier(PointXY(0, 0), PointXY(1, 1), PointXY(2, 1), PointXY(3, 0), n, buf, count);
    EXPECT_EQ(count, 0);
  }
  uint16_t count = 0;
  AppendQuadBezier(PointXY(0, 0), PointXY(1, 1), PointXY(2, 0), 5000, buf, count);
  EXPECT_EQ(count, kCurvePointsMax);
  EXPECT_NEAR(buf[999].X, 2 * 1000.0 / 5000, 1e-5);
}

TEST(ArcConstruction, EndPointAndPointAtAngle) {
  float x = 0, y = 0;
  // Start (3, 0) on a circle of radius 2 at angle 0: centre (1, 0).
  ArcEndPoint(3, 0, 2, 0, float(kPi / 2), x, y);
  EXPECT_NEAR(x, 1, 1e-6);
  EXPECT_NEAR(y, 2, 1e-6);
  ArcPointAtAngle(3, 0, 2, 0, float(kPi), x, y);
  EXPECT_NEAR(x, -1, 1e-6);
  EXPECT_NEAR(y, 0, 1e-6);
}

TEST(ArcConstruction, PointAngleOnCircle) {
  struct Case {
    float px, py, cx, r, cy;
    double expected;
  };
  const Case cases[] = {
      {1, 0, 0, 1, 0, 0},
      {0, 1, 0, 1, 0, kPi / 2},
      {-1, 0, 0, 1, 0, kPi},
      {0, -1, 0, 1, 0, 3 * kPi / 2},
      {5, 0, 0, 1, 0, 0},           // off the circle to the right
      {-5, 0, 0, 1, 0, kPi},        // to the left
      {-5, -1, 0, 1, 0, kPi},       // below: 2 pi - pi
      {1, 4, 1, 2, 2, kPi / 2},     // centre (1, 2), radius 2: the order is cx, r, cy
      {3, 2, 1, 2, 2, 0},
      {0, 0, 0, 0, 0, 0},           // zero radius
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.px << "," << c.py);
    const float a = PointAngleOnCircle(c.px, c.py, c.cx, c.r, c.cy);
    EXPECT_NEAR(a, c.expected, 1e-6);
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, float(2 * kPi));
  }
}

TEST(ArcConstruction, CircleThroughThreePoints) {
  auto on = [](double deg) {
    return PointXY(float(3 + 5 * std::cos(Rad(deg))), float(4 + 5 * std::sin(Rad(deg))));
  };
  const TElementRec c = CircleThrough3Points(on(10), on(100), on(200));
  EXPECT_EQ(+c.Op, kOpDraw);
  EXPECT_NEAR(c.X, 3, 1e-4);
  EXPECT_NEAR(c.Y, 4, 1e-4);
  EXPECT_NEAR(c.Z, 5, 1e-4);
  EXPECT_NEAR(RadialDeviation(c, on(300)), 0, 1e-4);
  EXPECT_NEAR(RadialDeviation(c, PointXY(3, 12)), 3, 1e-4);

  const TElementRec line = CircleThrough3Points(PointXY(0, 1), PointXY(1, 2), PointXY(2, 3));
  EXPECT_EQ(+line.Op, kOpEmpty);
  EXPECT_EQ(+line.X, 0.0f);
  EXPECT_EQ(+line.Y, 0.0f);
  EXPECT_EQ(+line.Z, 9999.999f);

  // P0 level with P2: P0 is raised 0.001 on a copy before the centre is found.
  const TElementRec p0{kOpDraw, 1, 0, 0};
  const TElementRec r = CircleThrough3Points(p0, PointXY(0, 1), PointXY(-1, 0));
  EXPECT_EQ(+r.Op, kOpDraw);
  EXPECT_NEAR(r.Z, 1, 1e-3);
  EXPECT_NEAR(RadialDeviation(r, PointXY(1, 0.001f)), 0, 1e-5);
}

TEST(ArcConstruction, ArcThroughThreePoints) {
  auto on = [](double deg) {
    return TElementRec{kOpDraw, float(2 * std::cos(Rad(deg))), float(2 * std::sin(Rad(deg))), 0};
  };
  struct Case {
    double a0, a1, a2;
    double start, sweep;
  };
  const Case cases[] = {
      {10, 90, 160, 10, 150},     // left turn
      {160, 90, 10, 160, -150},   // right turn
      {10, 180, 350, 10, 340},    // left, more than half a turn
      {350, 180, 10, 350, -340},  // right, more than half a turn
      {300, 30, 60, 300, 120},    // left across angle 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a0);
    TElementRec p0 = on(c.a0);
    float r = 0, start = 0, sweep = 0;
    ArcThrough3Points(p0, on(c.a1), on(c.a2), r, start, sweep);
    EXPECT_NEAR(r, 2, 1e-4);
    EXPECT_NEAR(start, Rad(c.start), 1e-4);
    EXPECT_NEAR(sweep, Rad(c.sweep), 1e-4);
  }
}

TEST(ArcConstruction, ArcThroughThreePointsDegenerateCases) {
  float r = 0, start = 1, sweep = 1;
  // Level points: the caller's P0 keeps the raise.
  TElementRec p0{kOpDraw, 1, 0, 5};
  ArcThrough3Points(p0, PointXY(0, 1), PointXY(-1, 0), r, start, sweep);
  EXPECT_EQ(+p0.Y, float(0.0L + 0.001L));
  EXPECT_EQ(+p0.Z, 5.0f);
  EXPECT_NEAR(start, std::atan2(0.001, 1.0), 1e-4);
  EXPECT_GT(sweep, 0);
  TProfilePointRec q0{kOpDraw, 1, 1};
  ArcThrough3Points(q0, PointXY(2, 1), PointXY(3, 1), r, start, sweep);
  // Raised out of level with both, then collinear no more but far away.
  EXPECT_GT(+q0.Y, 1.0f);

  TElementRec c0{kOpDraw, 0, 1, 0};
  ArcThrough3Points(c0, PointXY(1, 2), PointXY(2, 3), r, start, sweep);
  EXPECT_EQ(r, 9999.999f);
  EXPECT_EQ(start, 0.0f);
  EXPECT_EQ(sweep, 0.0f);

  // A sagitta of 0.01 over 2000: radius about 5e7.
  TElementRec h0{kOpDraw, 0, 0.5f, 0};
  ArcThrough3Points(h0, PointXY(1000, 0.51f), PointXY(2000, 0.5001f), r, start, sweep);
  EXPECT_EQ(r, 100000.0f);
  EXPECT_EQ(start, 0.0f);
  EXPECT_EQ(sweep, 0.0f);
}

TEST(ArcConstruction, ArcFromCentreTakesTheShortWay) {
  struct Case {
    PointXY p0, p1, c;
    double radius, start, sweep;
  };
  const Case cases[] = {
      {{1, 0}, {0, 1}, {0, 0}, 1, 0, kPi / 2},
      {{1, 0}, {0, -1}, {0, 0}, 1, 0, -kPi / 2},
      {{0, -1}, {1, 0}, {0, 0}, 1, 3 * kPi / 2, kPi / 2},  // across angle 0
      {{1, 0}, {-1, 0}, {0, 0}, 1, 0, kPi},               // a half turn: not clockwise
      {{5, 2}, {3, 4}, {3, 2}, 2, 0, kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    float r = 0, start = 0, sweep = 0;
    ArcFromCentre(c.p0, c.p1, c.c, r, start, sweep);
    EXPECT_NEAR(r, c.radius, 1e-6);
    EXPECT_NEAR(start, c.start, 1e-6);
    EXPECT_NEAR(sweep, c.sweep, 1e-6);
    float s2 = 0, w2 = 0;
    ArcAnglesFromCentre(c.p0, c.c, c.p1, float(c.radius), s2, w2);
    EXPECT_EQ(s2, start);
    EXPECT_EQ(w2, sweep);
  }
  float r = 0, start = 0, sweep = 0;
  ArcFromCentre(PointXY(0, 0), PointXY(1, 0), PointXY(0, 200000), r, start, sweep);
  EXPECT_EQ(r, 100000.0f);
}

TEST(ArcConstruction, OvershootPoint) {
  auto on = [](double r, double deg) {
    return PointXY(float(r * std::cos(Rad(deg))), float(r * std::sin(Rad(deg))));
  };
  // Radius 10: one degree is 0.17 away, nothing to push.
  TElementRec p{kOpMove, 0, 0, 7};
  ArcOvershootPoint(on(10, 10), on(10, 45), on(10, 80), true, p);
  EXPECT_EQ(+p.Op, kOpDraw);
  EXPECT_EQ(+p.Z, 7.0f);
  EXPECT_NEAR(p.X, 10 * std::cos(Rad(9)), 1e-4);
  EXPECT_NEAR(p.Y, 10 * std::sin(Rad(9)), 1e-4);
  ArcOvershootPoint(on(10, 10), on(10, 45), on(10, 80), false, p);
  EXPECT_NEAR(p.X, 10 * std::cos(Rad(81)), 1e-4);
  EXPECT_NEAR(p.Y, 10 * std::sin(Rad(81)), 1e-4);
  // Clockwise: beyond the end is further clockwise.
  ArcOvershootPoint(on(10, 80), on(10, 45), on(10, 10), false, p);
  EXPECT_NEAR(p.X, 10 * std::cos(Rad(9)), 1e-4);

  // Radius 1: one degree is 0.0175 away and is pushed out to 0.02.
  const PointXY s = on(1, 10);
  const TElementRec q = ArcOvershootPoint(s, on(1, 45), on(1, 80), true);
  const double dx = q.X - s.X, dy = q.Y - s.Y;
  EXPECT_NEAR(std::max(std::fabs(dx), std::fabs(dy)), 0.02, 1e-6);
  EXPECT_NEAR(std::atan2(dy, dx), std::atan2(-std::cos(Rad(9.5)), std::sin(Rad(9.5))), 1e-3);

  // Collinear points: the line goes on by 0.02.
  const TElementRec l = ArcOvershootPoint(PointXY(0, 0), PointXY(1, 2), PointXY(2, 4), false);
  EXPECT_NEAR(l.X, 2.01, 1e-6);
  EXPECT_NEAR(l.Y, 4.02, 1e-6);
  const TElementRec b = ArcOvershootPoint(PointXY(0, 0), PointXY(1, 2), PointXY(2, 4), true);
  EXPECT_NEAR(b.X, -0.01, 1e-6);
  EXPECT_NEAR(b.Y, -0.02, 1e-6);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
