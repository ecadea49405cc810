#include "geometry/point_reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/element_records.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using testing::SplitContours;

class PointReduction : public testing::TempProgramFolder {
 protected:
  Records Reduce(const Records& in, float tolerance = 0.001f, float mode = -5.0f, float factor = 0.0f) {
    PutRecords("SRC.TMP", in);
    ReduceContourPoints("SRC.TMP", "DST.TMP", 0, tolerance, mode, factor, 0.0f);
    return GetRecords("DST.TMP");
  }
};

TEST_F(PointReduction, TinySourcesGiveAnEmptyTargetThatExists) {
  for (const Records& in : {Records{}, Records{Move(0, 0)}, Records{Move(0, 0), Draw(5, 0)}}) {
    PutRecords("DST.TMP", {Move(1, 1), Draw(2, 2)});
    EXPECT_TRUE(Reduce(in).empty()) << in.size();
    EXPECT_TRUE(Exists("DST.TMP"));
  }
}

TEST_F(PointReduction, MissingSourceLeavesTheTargetAlone) {
  PutRecords("DST.TMP", {Move(1, 1), Draw(2, 2)});
  ReduceContourPoints("NONE.TMP", "DST.TMP", 0, 0.001f, 0, 0, 0);
  EXPECT_EQ(GetRecords("DST.TMP").size(), 2u);
}

TEST_F(PointReduction, ClosedTriangleSurvivesWithFourPoints) {
  const Records out = Reduce({Move(0, 0, -1), Draw(10, 0, -2), Draw(5, 8, -3), Draw(0, 0, -4)});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(+out[0].Op, kOpMove);
  EXPECT_EQ(+out[0].Z, -1.0f);  // depths pass unchanged
  EXPECT_EQ(+out[1].Z, -2.0f);
  EXPECT_EQ(+out[2].Z, -3.0f);
  EXPECT_EQ(+out[3].Op, kOpDraw);
  EXPECT_EQ(+out[3].X, 0.0f);
  EXPECT_EQ(+out[3].Y, 0.0f);
}

TEST_F(PointReduction, OpenContoursComeOutClosed) {
  // Far end: the first point is appended as a draw-to.
  Records out = Reduce({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10)});
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(+out.back().Op, kOpDraw);
  EXPECT_EQ(+out.back().X, 0.0f);
  EXPECT_EQ(+out.back().Y, 0.0f);
  // An end within the spacing of the start is replaced by the start.
  out = Reduce({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 1), Draw(0.002f, 0.003f)});
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(+out.back().X, 0.0f);
  EXPECT_EQ(+out.back().Y, 0.0f);
  EXPECT_NE(+out[out.size() - 2].X, 0.002f);
}

TEST_F(PointReduction, CollinearAndCrowdedPointsGo) {
  // The middle of three collinear points, and a point within the spacing of
  // the candidate even though it bends the path.
  const Records out = Reduce({Move(0, 0), Draw(5, 0), Draw(10, 0), Draw(10, 10), Draw(10.004f, 10.004f),
                              Draw(0, 10), Draw(0, 0)});
  ASSERT_EQ(out.size(), 5u);
  for (const TElementRec& r : out) EXPECT_FALSE(+r.X == 5.0f && +r.Y == 0.0f);
  for (const TElementRec& r : out) EXPECT_NE(+r.X, 10.004f);
}

TEST_F(PointReduction, OnlyMovesAndDrawsReachTheTarget) {
  const Records out = Reduce({TElementRec{kOpBoxMin, 0, 0, 0}, Move(0, 0), Draw(10, 0),
                              TElementRec{kOpDraw3D, 10, 5, -1}, Draw(10, 10), Draw(0, 10),
                              TElementRec{kOpLayer, 3, 0, 0}, Draw(0, 0)});
  ASSERT_FALSE(out.empty());
  for (const TElementRec& r : out) EXPECT_TRUE(+r.Op == kOpMove || +r.Op == kOpDraw);
  for (const TElementRec& r : out) EXPECT_FALSE(+r.X == 10.0f && +r.Y == 5.0f);
}

TEST_F(PointReduction, SmallContoursAreDropped) {
  // A move-to with two draw-tos, and a sliver that thins below four points.
  const Records out = Reduce({Move(0, 0), Draw(1, 0), Draw(1, 1), Move(20, 0), Draw(21, 0),
                              Draw(22, 0.00001f), Draw(20, 0), Move(40, 0), Draw(45, 0),
                              Draw(45, 5), Draw(40, 0)});
  const auto contours = SplitContours(out);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(+contours[0][0].X, 40.0f);
}

TEST_F(PointReduction, CopyModeLeavesTheFileByteIdentical) {
  const Records in = {Move(0, 0, 3), Draw(1, 1, 2), TElementRec{kOpLayer, 2, 0, 0}, Draw(1, 1, 2)};
  PutRecords("SRC.TMP", in);
  ReduceContourPoints("SRC.TMP", "DST.TMP", 0, 0.001f, -6, 0, 0);
  EXPECT_EQ(ReadFile("DST.TMP"), ReadFile("SRC.TMP"));
}

TEST_F(PointReduction, ScaleFromTheExtent) {
  const Records box = {Move(0, 0), Draw(500, 0), Draw(500, 100), Move(0, 0)};
  EXPECT_FLOAT_EQ(ScaleFromExtent(box, -1), 10.0f);
  EXPECT_FLOAT_EQ(ScaleFromExtent(box, -2), 5.0f);
  EXPECT_FLOAT_EQ(ScaleFromExtent(box, -3), 2.5f);
  EXPECT_FLOAT_EQ(ScaleFromExtent(box, -4), 1.0f);
  EXPECT_FLOAT_EQ(ScaleFromExtent(box, 0), 1.0f);
  // A drawing of one point has no extent: the reduction works at scale 1
  // instead of dividing by zero.
  const Records out = Reduce({Move(3, 3), Draw(3, 3), Draw(3, 3), Draw(3, 3)}, 0.001f, -1);
  for (const TElementRec& r : out) EXPECT_TRUE(std::isfinite(+r.X));
}

TEST_F(PointReduction, ToleranceGrowth) {
  EXPECT_FLOAT_EQ(GrowTolerance(0.001f, 2.0f), 0.003333f);
  EXPECT_FLOAT_EQ(GrowTolerance(0.005f, 2.0f), 0.01f);
  EXPECT_FLOAT_EQ(GrowTolerance(0.005f, 1.5f), 0.0075f);
}

TEST_F(PointReduction, LongContourEndsWithinTheThinnedLimit) {
  // 60,000 points on a wavy ring: too many for memory and for the tables.
  Records in;
  constexpr int kPoints = 60000;
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2.0 * std::numbers::pi * i / kPoints;
    const double r = 100.0 + 3.0 * std::sin(a * 2000.0);
    const float x = float(r * std::cos(a)), y = float(r * std::sin(a));
    in.push_back(i == 0 ? Move(x, y) : Draw(x, y));
  }
  in.push_back(Draw(in[0].X, in[0].Y));
  const Records out = Reduce(in, 0.001f, 0);
  ASSERT_GE(out.size(), 4u);
  EXPECT_LE(out.size(), size_t(kThinnedPointsMax));
  EXPECT_EQ(+out.front().Op, kOpMove);
  EXPECT_EQ(+out.back().X, +out.front().X);
  EXPECT_EQ(+out.back().Y, +out.front().Y);
  // The shape stays: every kept point lies on the ring.
  for (const TElementRec& r : out) {
    const double d = std::hypot(double(r.X), double(r.Y));
    EXPECT_GT(d, 96.9);
    EXPECT_LT(d, 103.1);
  }
}

TEST_F(PointReduction, DamagedRecordsDoNotCrash) {
  // A draw-to before any move-to, not-a-number coordinates and a torn record.
  PutRecords("SRC.TMP", {Draw(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 0),
                         Move(std::nanf(""), 1), Draw(1, std::nanf("")), Draw(2, 2), Draw(3, 9)});
  WriteFile("SRC.TMP", ReadFile("SRC.TMP") + "xyz");
  ReduceContourPoints("SRC.TMP", "DST.TMP", 0, 0.001f, 0, 0, 0);
  const auto contours = SplitContours(GetRecords("DST.TMP"));
  ASSERT_GE(contours.size(), 1u);
  EXPECT_EQ(+contours[0][0].Op, kOpMove);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
