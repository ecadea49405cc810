// Arc fitting and the arc filters: arcs found where points lie on circles,
// and never outside the tolerance band of the points they replace.
#include "geometry/arc_fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "foundation/element_file_utils.h"
#include "geometry/record_lists.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
constexpr double kPi = std::numbers::pi;

TArcSettingsRec Settings() {
  TArcSettingsRec s{};
  s.BaseFeed = 10;
  const float steps[14] = {0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
  const float pct[14] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100, 100, 100};
  std::copy(steps, steps + 14, s.RadiusSteps);
  std::copy(pct, pct + 14, s.FeedPercent);
  return s;
}

// n points on a circle about (cx, cy) from angle a0 over the sweep.
Records ArcPoints(double cx, double cy, double r, double a0, double sweep, int n) {
  Records out{Move(float(cx + r * std::cos(a0)), float(cy + r * std::sin(a0)))};
  for (int i = 1; i < n; ++i) {
    const double a = a0 + sweep * i / (n - 1);
    out.push_back(Draw(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
  }
  return out;
}

Records Fit(const Records& in, uint8_t mode, float tol, float maxSweep = float(2 * kPi)) {
  std::vector<TElementRec> out;
  FitArcsCore(in.data(), int32_t(in.size()), out, Settings(), 10000, tol, maxSweep,
              uint8_t(mode | kFitNoProgress));
  return out;
}

int CountOp(const Records& r, uint8_t op) {
  return int(std::count_if(r.begin(), r.end(), [op](const TElementRec& e) { return e.Op == op; }));
}

TEST(FitArcs, TwentyPointsOnACircleBecomeOneArcAndTheEndPoint) {
  const Records in = ArcPoints(0, 0, 10, 0, kPi / 2, 20);
  const Records out = Fit(in, kFitFormArcs, 0.01f);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].Op, kOpMove);
  EXPECT_EQ(out[1].Op, kOpArc);
  EXPECT_NEAR(+out[1].X, 10, 0.01);
  EXPECT_NEAR(+out[1].Y, 0, 0.01);
  EXPECT_NEAR(+out[1].Z, kPi / 2, 0.01);
  EXPECT_EQ(out[2].Op, kOpDraw);
  EXPECT_EQ(+out[2].X, +in.back().X);
  EXPECT_EQ(+out[2].Y, +in.back().Y);
}

TEST(FitArcs, ThreeQuartersSplitAtAQuarterGiveThreeCentres) {
  const Records in = ArcPoints(5, 5, 10, 0, 1.5 * kPi, 55);
  const Records out = Fit(in, kFitFormCentres, 0.01f, float(kPi / 2));
  EXPECT_EQ(CountOp(out, kOpArcCentre), 3);
  EXPECT_EQ(CountOp(out, kOpDraw), 3);  // two between the pieces and the end point
  for (const TElementRec& r : out) {
    if (r.Op == kOpArcCentre) {
      EXPECT_NEAR(+r.X, 5, 0.01);
      EXPECT_NEAR(+r.Y, 5, 0.01);
      EXPECT_EQ(+r.Z, 1.0f);  // counter-clockwise
    } else if (r.Op == kOpDraw) {
      EXPECT_NEAR(std::hypot(+r.X - 5, +r.Y - 5), 10, 0.01);
    }
  }
  EXPECT_EQ(+out.back().X, +in.back().X);
}

TEST(FitArcs, CornersTinyRadiiAndFlatArcsKeepPoints) {
  // A square's corner is never inside an arc.
  Records square{Move(0, 0), Draw(5, 0), Draw(10, 0), Draw(10, 5), Draw(10, 10)};
  Records out = Fit(square, kFitFormArcs, 0.01f);
  EXPECT_EQ(CountOp(out, kOpArc), 0);
  EXPECT_EQ(out.size(), square.size());
  // Radius below 0.2: the points themselves.
  const Records tiny = ArcPoints(0, 0, 0.1, 0, kPi, 10);
  out = Fit(tiny, kFitFormArcs, 0.01f);
  EXPECT_EQ(CountOp(out, kOpArc), 0);
  EXPECT_EQ(out.size(), tiny.size());
  // Under one degree: thinned to points more than 0.05 apart.
  const Records flat = ArcPoints(0, 0, 100, 0, 0.01, 40);
  out = Fit(flat, kFitFormArcs, 0.01f);
  EXPECT_EQ(CountOp(out, kOpArc), 0);
  EXPECT_LT(out.size(), flat.size());
  for (size_t i = 2; i + 1 < out.size(); ++i) {  // the end point is always kept
    EXPECT_GT(std::hypot(+out[i].X - +out[i - 1].X, +out[i].Y - +out[i - 1].Y), 0.05);
  }
  EXPECT_EQ(+out.back().X, +flat.back().X);
}

// Distance from (x, y) to the path of the records' points.
double PathDistance(double x, double y, const Records& path) {
  double best = 1e300;
  for (size_t i = 1; i < path.size(); ++i) {
    const double x0 = path[i - 1].X, y0 = path[i - 1].Y, dx = path[i].X - x0, dy = path[i].Y - y0;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - x0 - t * dx, y - y0 - t * dy));
  }
  return best;
}

// Every point replaced by an arc lies within the tolerance of its circle,
// and the arc itself runs along the points: no point of it lies farther from
// their path than the window test lets a chord's middle lie (the tolerance
// times the chord factor) plus the tolerance of the points. Half the trials
// carry repeated points, some of them a hair apart.
TEST(FitArcs, FittedArcsStayInTheToleranceBand) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-0.004, 0.004), radius(1, 60), sweep(0.3, 3);
  for (int trial = 0; trial < 40; ++trial) {
    const double r = radius(rng), s = sweep(rng);
    Records in = ArcPoints(3, -2, r, 0.5, s, 40);
    for (size_t i = 1; i + 1 < in.size(); ++i) {
      in[i].X += float(noise(rng));
      in[i].Y += float(noise(rng));
    }
    if (trial % 2 == 1) {  // points repeated, or nearly (by 0.00002)
      const float near = trial % 4 == 3 ? 2e-5f : 0.0f;
      Records doubled;
      for (const TElementRec& p : in) {
        doubled.push_back(p);
        if (rng() % 2 == 0) doubled.push_back(Draw(p.X + near, p.Y));
      }
      in = doubled;
    }
    const float tol = 0.01f;
    const Records out = Fit(in, kFitFormArcs, tol);
    // Walk the output: every replaced input point lies within the band of
    // the arc that replaced it.
    size_t next = 1;
    TElementRec cur = out[0];
    for (size_t k = 1; k < out.size(); ++k) {
      if (out[k].Op == kOpArc) {
        const double cx = cur.X - out[k].X * std::cos(out[k].Y);
        const double cy = cur.Y - out[k].X * std::sin(out[k].Y);
        const TElementRec end = out[k + 1];
        while (next < in.size() && !(in[next].X == end.X && in[next].Y == end.Y)) {
          EXPECT_LT(std::fabs(std::hypot(+in[next].X - cx, +in[next].Y - cy) - +out[k].X), tol + 1e-4)
              << "trial " << trial;
          ++next;
        }
        const double band = tol * (ChordToleranceFactor(out[k].X) + 1) + 2e-4;
        for (int j = 0; j <= 32; ++j) {
          const double a = out[k].Y + out[k].Z * j / 32;
          const double x = cx + out[k].X * std::cos(a), y = cy + out[k].X * std::sin(a);
          EXPECT_LT(PathDistance(x, y, in), band) << "trial " << trial << " at " << x << " " << y;
        }
      } else {
        while (next < in.size() && !(in[next].X == out[k].X && in[next].Y == out[k].Y)) ++next;
        cur = out[k];
        ++next;
      }
    }
  }
}

// A quarter circle whose every point comes twice (or three times) is fitted
// as the plain one in every output form; a path of one point stays a move-to
// and a draw-to.
TEST(FitArcs, RepeatedPointsGiveTheFitOfThePlainPoints) {
  const Records plain = ArcPoints(0, 0, 10, 0, kPi / 2, 20);
  for (const int times : {2, 3}) {
    Records repeated;
    for (const TElementRec& p : plain) {
      repeated.push_back(p);
      for (int k = 1; k < times; ++k) repeated.push_back(Draw(p.X, p.Y));
    }
    for (const uint8_t mode : {kFitFormArcs, kFitFormCentres, kFitFormPoints, kFitFeedByRadius}) {
      const Records want = Fit(plain, mode, 0.01f), got = Fit(repeated, mode, 0.01f);
      ASSERT_EQ(got.size(), want.size()) << "mode " << int(mode) << " times " << times;
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(+got[i].Op, +want[i].Op) << i;
        EXPECT_EQ(+got[i].X, +want[i].X) << i;
        EXPECT_EQ(+got[i].Y, +want[i].Y) << i;
        EXPECT_EQ(+got[i].Z, +want[i].Z) << i;
      }
    }
  }
  const Records point = Fit({Move(3, 4), Draw(3, 4), Draw(3, 4)}, kFitFormArcs, 0.01f);
  ASSERT_EQ(point.size(), 2u);
  EXPECT_EQ(+point[0].Op, kOpMove);
  EXPECT_EQ(+point[1].Op, kOpDraw);
  EXPECT_EQ(+point[1].X, 3.0f);
  EXPECT_EQ(+point[1].Y, 4.0f);
}

TEST(FitArcs, FormSevenRestepsTheArcAndFeedModeKeepsEveryPoint) {
  const Records in = ArcPoints(0, 0, 10, 0, kPi / 2, 20);
  Records out = Fit(in, kFitFormPoints, 0.01f);
  EXPECT_EQ(CountOp(out, kOpArc), 0);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_NEAR(std::hypot(+out[i].X, +out[i].Y), 10, 0.01);
  EXPECT_EQ(+out.back().X, +in.back().X);
  out = Fit(in, kFitFeedByRadius, 0.01f);
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(+out[i].X, +in[i].X);
    EXPECT_EQ(+out[i].Y, +in[i].Y);
  }
}

class ArcFilters : public testing::TempProgramFolder {};

TEST_F(ArcFilters, ArcsToBeziersSplitsIntoPiecesOfAtMost35Degrees) {
  const struct {
    double degrees;
    int pieces;
  } cases[] = {{90, 3}, {35, 1}, {36, 2}};
  for (const auto& c : cases) {
    const double s = c.degrees * kPi / 180;
    testing::PutRecords("A.TMP", {Move(10, 0), TElementRec{kOpArc, 10, 0, float(s)},
                                  Draw(float(10 * std::cos(s)), float(10 * std::sin(s)))});
    ArcsToBeziers("A.TMP");
    const Records out = testing::GetRecords("A.TMP");
    EXPECT_EQ(CountOp(out, kOpBezierEnd), c.pieces) << c.degrees;
    EXPECT_EQ(out.size(), 1u + 3u * c.pieces);
    // Each piece passes through the arc at its middle.
    for (size_t i = 1; i + 2 < out.size(); i += 3) {
      const TElementRec s0 = out[i - 1];
      const double mx = 0.125 * s0.X + 0.375 * out[i].X + 0.375 * out[i + 1].X + 0.125 * out[i + 2].X;
      const double my = 0.125 * s0.Y + 0.375 * out[i].Y + 0.375 * out[i + 1].Y + 0.125 * out[i + 2].Y;
      EXPECT_NEAR(std::hypot(mx, my), 10, 0.001) << c.degrees;
    }
  }
}

TEST_F(ArcFilters, TwoClosingSemicirclesBecomeOneFullCircle) {
  testing::PutRecords("C.TMP", {Move(10, 0), TElementRec{kOpArc, 10, 0, float(kPi)},
                                Draw(-10, 0), TElementRec{kOpArc, 10, float(kPi), float(kPi)},
                                Draw(10, 0)});
  MergeFullCircles("C.TMP", 0.01f);
  const Records out = testing::GetRecords("C.TMP");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].Op, kOpMove);
  EXPECT_EQ(out[1].Op, kOpArc);
  EXPECT_NEAR(+out[1].X, 10, 1e-4);
  EXPECT_NEAR(+out[1].Z, 2 * kPi, 1e-5);
  EXPECT_EQ(out[2].Op, kOpDraw);
  EXPECT_EQ(+out[2].X, 10.0f);
  EXPECT_TRUE(FileExists("C.BAK"));

  // Nine records are never merged.
  Records nine{Move(10, 0)};
  for (int i = 0; i < 4; ++i) {
    const double a0 = i * kPi / 2, a1 = (i + 1) * kPi / 2;
    nine.push_back(TElementRec{kOpArc, 10, float(a0), float(kPi / 2)});
    nine.push_back(Draw(float(10 * std::cos(a1)), float(10 * std::sin(a1))));
  }
  testing::PutRecords("N.TMP", nine);
  MergeFullCircles("N.TMP", 0.01f);
  EXPECT_EQ(testing::GetRecords("N.TMP").size(), 9u);
}

TEST_F(ArcFilters, RoundCornersKeepsTheFirstAndClosingCornersSharp) {
  testing::PutRecords("S.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)});
  RoundCorners("S.TMP", "R.TMP", 0, 1);
  const Records out = testing::GetRecords("R.TMP");
  ASSERT_EQ(out.size(), 1u + 1u + 5u + 5u + 1u);
  EXPECT_EQ(+out[1].X, 10.0f);
  EXPECT_EQ(+out[1].Y, 0.0f);  // first corner sharp
  EXPECT_NEAR(+out[2].Y, 9, 1e-5);  // A of the corner at (10, 10)
  EXPECT_NEAR(+out[6].X, 9, 1e-5);  // B of it
  EXPECT_EQ(+out.back().X, 0.0f);
  EXPECT_EQ(+out.back().Y, 0.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
