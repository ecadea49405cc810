/*
 * Checks the contour offsetting on small record lists whose results can be worked out by hand.
 * Each list is turned into an element array, offset by a signed distance, and read back as records
 * to compare corners, counts or distances from the source. A positive distance moves a contour to
 * the left of its direction of travel, a negative one to the right. The file forms get similar
 * checks, passing their data through named files in a temporary program folder.
 */
#include "geometry/parallel_contour.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/texts.h"
#include "geometry/vector_services.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::ArrayOf;
using testing::Records;
using testing::RecordsOf;

Records Offset(const Records& in, float d, uint8_t flags = 0) {
  TElementArray out;
  OffsetElementArray(ArrayOf(in), out, flags, d);
  return RecordsOf(out);
}

// Runs counterclockwise and repeats its first point to close, so the left side, where positive
// distances go, is the inside.
const Records kUnitSquare = {Move(0, 0), Draw(1, 0), Draw(1, 1), Draw(0, 1), Draw(0, 0)};

TEST(ParallelContour, UnitSquareInAndOut) {
  for (const float d : {0.1f, -0.1f}) {
    const Records out = Offset(kUnitSquare, d);
    ASSERT_EQ(out.size(), 5u) << d;
    // With d = 0.1 the corners lie at 0.1 and 0.9, with d = -0.1 at -0.1 and 1.1.
    const float lo = d > 0 ? 0.1f : -0.1f, hi = d > 0 ? 0.9f : 1.1f;
    const float want[5][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
    EXPECT_EQ(+out[0].Op, kOpMove);  // the move-to sits at the closing corner
    for (size_t k = 0; k < 5; ++k) {
      if (k > 0) {
        EXPECT_EQ(+out[k].Op, kOpDraw);
      }
      EXPECT_NEAR(+out[k].X, want[k][0], 1e-6) << d << " " << k;
      EXPECT_NEAR(+out[k].Y, want[k][1], 1e-6) << d << " " << k;
      EXPECT_EQ(+out[k].Z, 0.0f);
    }
  }
}

TEST(ParallelContour, OpenEndsOp12PointsAndSquares) {
  // An open polyline: its ends move by the normals of the end segments.
  Records out = Offset({Move(0, 0), Draw(2, 0), Draw(2, 3)}, 0.5f);
  // The first segment runs along +x, so its left normal lifts (0, 0) to (0, 0.5); the second runs
  // along +y and shifts to x = 1.5, ending at (1.5, 3).
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(+out[0].X, 0.0f, 1e-6);
  EXPECT_NEAR(+out[0].Y, 0.5f, 1e-6);
  EXPECT_NEAR(+out[1].X, 1.5f, 1e-6);
  EXPECT_NEAR(+out[2].X, 1.5f, 1e-6);
  EXPECT_NEAR(+out[2].Y, 3.0f, 1e-6);
  // Op-12 records take no part.
  EXPECT_TRUE(Offset({Move(0, 0), {kOpDraw3D, 1, 0, 0}, {kOpDraw3D, 1, 1, 0}}, 0.1f).empty());
  // One repeated point: nothing, or a square of side 2|d| with flag 8.
  EXPECT_TRUE(Offset({Move(3, 3), Draw(3, 3)}, 0.5f).empty());
  out = Offset({Move(3, 3), Draw(3, 3)}, 0.5f, kParallelPointSquare);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(+out[0].X, 2.5f);
  EXPECT_EQ(+out[2].X, 3.5f);
  EXPECT_EQ(+out[2].Y, 3.5f);
  EXPECT_EQ(+out[4].X, +out[0].X);
}

// Distance from the point to the contour's segments.
double DistanceToPath(const Records& path, double x, double y) {
  // A path without a draw record gives infinity, which passes any lower bound.
  double best = INFINITY;
  for (size_t k = 1; k < path.size(); ++k) {
    // A move starts a new piece, so no segment joins it to the point before.
    if (path[k].Op == kOpMove) continue;
    const double ax = path[k - 1].X, ay = path[k - 1].Y, dx = path[k].X - ax, dy = path[k].Y - ay;
    const double len2 = dx * dx + dy * dy;
    // Clamping keeps the foot on the segment rather than its endless line; a segment of no length
    // counts as its single point.
    const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
  }
  return best;
}

TEST(ParallelContour, CleanUpLeavesNoSegmentNearTheSource) {
  // A U-turn narrower than the distance: its corners cannot join.
  const Records src = {Move(0, 0), Draw(10, 0), Draw(10, 0.5f), Draw(0, 0.5f), Draw(0, 10)};
  const float d = 1.0f;
  const Records out = Offset(src, d, kParallelCleanUp | kParallelQuiet);
  ASSERT_FALSE(out.empty());
  for (size_t k = 1; k < out.size(); ++k) {
    if (out[k].Op == kOpMove) continue;
    const double mx = (double(out[k - 1].X) + out[k].X) / 2, my = (double(out[k - 1].Y) + out[k].Y) / 2;
    // Only midpoints are measured, and about one percent of shortfall is allowed: for d = 1 the
    // bound is roughly 0.990.
    EXPECT_GE(DistanceToPath(src, mx, my), d / 1.01 - 1e-5) << k;
  }
  EXPECT_LT(out.size(), Offset(src, d).size());  // the clean-up dropped something
  // The last source segment climbs along x = 0, so its left side is x = -1, a full distance from
  // the whole source.
  EXPECT_GE(out.size(), 2u);                     // the far side x = -1 stays
}

class ParallelFiles : public testing::SilentProgramFolder {};

TEST_F(ParallelFiles, FileFormThinsAndDamagedInputDoesNotCrash) {
  PutRecords("S.TMP", {{kOpBoxMin, 0, 0, 0}, Move(0, 0), Draw(1, 0), Draw(1.0004f, 0), Draw(1, 1),
                       Draw(0, 1), Draw(0, 0)});
  OffsetElementFile("S.TMP", "T.TMP", 0, 0.1f);
  // The points at x = 1 and 1.0004 end as one corner and the box record is not among the results,
  // leaving a move and four draws.
  EXPECT_EQ(GetRecords("T.TMP").size(), 5u);
  PutRecords("S.TMP", {Draw(NAN, 1), Move(INFINITY, 0), Draw(1, 1), Draw(1e30f, 1e30f), Draw(2, 2)});
  OffsetElementFile("S.TMP", "T.TMP", kParallelCleanUp | kParallelQuiet, 0.1f);
  // An infinite X passes through the second test; NaN fails both.
  for (const TElementRec& r : GetRecords("T.TMP")) EXPECT_TRUE(std::isfinite(+r.X) || std::fabs(+r.X) > 1e29f);
  // Empty offset gives an empty target; an empty source leaves the target alone.
  PutRecords("T.TMP", {Move(9, 9), Draw(8, 8)});
  PutRecords("E.TMP", {});
  // The arguments are offset, target, source. The empty source comes first here, so the two
  // records just put in the target must survive; the next call then has something to clear.
  DropSegmentsNearContourFile("S.TMP", "T.TMP", "E.TMP", 1.0f);
  EXPECT_EQ(GetRecords("T.TMP").size(), 2u);
  DropSegmentsNearContourFile("E.TMP", "T.TMP", "S.TMP", 1.0f);
  EXPECT_TRUE(GetRecords("T.TMP").empty());
}

TEST(ParallelContour, FiveStepsEndNearTheFullDistance) {
  TElementArray out;
  OffsetInFiveSteps(ArrayOf(kUnitSquare), out, 0, -0.5f);
  const Records r = RecordsOf(out);
  ASSERT_EQ(r.size(), 5u);
  // Outward by 0.5, the start corner goes to (-0.5, -0.5) and the opposite one, record 2, to (1.5,
  // 1.5).
  EXPECT_NEAR(+r[0].X, -0.5f, 1e-5);
  EXPECT_NEAR(+r[2].Y, 1.5f, 1e-5);
}

TEST(ParallelContour, ThinningKeepsTheTrueEnd) {
  TElementArray a = ArrayOf({Move(0, 0), Draw(0.0005f, 0), Draw(1, 0), Draw(1.0005f, 0), {kOpLayer, 0, 0, 0}});
  ThinElementArray(a, 0.001f);
  const Records r = RecordsOf(a);
  // The draw at 1 gives way to the end point 1.0005, which is closer to it than 0.001, and the
  // layer record is not in the result.
  ASSERT_EQ(r.size(), 3u);  // a draw right after a move stays
  EXPECT_EQ(+r[2].X, 1.0005f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
