// Import post-processing: curve records expanded into points, layer
// numbers reduced, and depths shifted.
#include "drawing/import_postprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing/element_ops.h"
#include "foundation/element_file_utils.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

// The routine under test takes file names, so each case passes its records through two scratch
// files in the temporary program folder.
class ImportPostprocess : public testing::TempProgramFolder {
 protected:
  // Returns what the expansion wrote to T.TMP; the flags choose variations such as closing arcs
  // onto the start or writing 3D draws.
  Records Expand(const Records& in, uint8_t flags) {
    testing::PutRecords("S.TMP", in);
    ExpandCurveRecords("S.TMP", "T.TMP", 15, flags);
    return testing::GetRecords("T.TMP");
  }
};

TEST_F(ImportPostprocess, FullSweepArcGivesAFullCircle) {
  // An arc starts at the point before it, and its third value is the sweep in radians. Starting at
  // (10, 0) with the values 10 and 0, the centre is the origin, so every point must lie 10 away
  // from it.
  const Records out =
      Expand({Move(10, 0), TElementRec{kOpArc, 10, 0, float(2 * std::numbers::pi)}}, 0);
  ASSERT_GT(out.size(), 10u);
  EXPECT_EQ(out[0].Op, kOpMove);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  // Starts at 1 because record 0 is the move that opens the contour.
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_EQ(out[i].Op, kOpDraw);
    EXPECT_NEAR(std::hypot(+out[i].X, +out[i].Y), 10, 1e-3);
    minX = std::min(minX, double(out[i].X));
    maxX = std::max(maxX, double(out[i].X));
    minY = std::min(minY, double(out[i].Y));
    maxY = std::max(maxY, double(out[i].Y));
  }
  // The points need not hit the extremes exactly: 10 * (1 - cos 0.1) is about 0.05, so some point
  // must lie within roughly 0.1 radian of each one.
  EXPECT_NEAR(minX, -10, 0.05);
  EXPECT_NEAR(maxY, 10, 0.05);
  EXPECT_NEAR(minY, -10, 0.05);
  EXPECT_NEAR(+out.back().X, 10, 1e-3);
  EXPECT_NEAR(+out.back().Y, 0, 1e-3);
}

TEST_F(ImportPostprocess, RepeatedPointsAreDroppedButStillStartTheArc) {
  const Records out = Expand({Move(0, 0), Draw(10, 0), Draw(10, 0),
                              TElementRec{kOpArc, 10, 0, float(std::numbers::pi / 2)}},
                             0);
  // Stops here if there are too few records, since out[1] and out[2] are read below.
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(+out[1].X, 10.0f);
  // The repeat is gone; the arc starts from it.
  EXPECT_GT(+out[2].Y, 0.0f);
  EXPECT_NEAR(std::hypot(+out[2].X, +out[2].Y), 10, 1e-3);
  // A positive sweep turns counterclockwise: a quarter turn from (10, 0) ends at (0, 10).
  EXPECT_NEAR(+out.back().X, 0, 1e-3);
  EXPECT_NEAR(+out.back().Y, 10, 1e-3);
}

TEST_F(ImportPostprocess, ArcsCloseOntoTheStartOnlyWhenNear) {
  // The two gaps lie on either side of the closing distance: 0.01 must close, 0.03 must not.
  for (const float gap : {0.01f, 0.03f}) {
    // A half circle about (0, 0) from (10, 0) ends at (-10, 0); the contour
    // started beside that end.
    const Records out = Expand({Move(-10, gap), TElementRec{kOpDraw, 10, 0, 0},
                                TElementRec{kOpArc, 10, 0, float(std::numbers::pi)}},
                               kExpandCloseArcs);
    // Exact comparison is intended. A closed contour ends on the very coordinates of its move,
    // while an unclosed arc ends at a Y near 0 instead of at the gap.
    const bool closed = out.back().X == -10.0f && out.back().Y == gap;
    EXPECT_EQ(closed, gap < 0.02f) << gap;
  }
}

TEST_F(ImportPostprocess, BezierSplineAndBSplineRecordsBecomePoints) {
  // The Bezier runs from (0, 0) to (10, 0), and the B-spline carries on from there to (20, 0), so
  // one contour mixes both kinds.
  const Records out = Expand({Move(0, 0), TElementRec{kOpBezierControl1, 0, 5, 0},
                              TElementRec{kOpBezierControl2, 10, 5, 0},
                              TElementRec{kOpBezierEnd, 10, 0, 0}, TElementRec{kOpBSplineControl, 15, 5, 0},
                              TElementRec{kOpBSplineEnd, 20, 0, 0}},
                             kExpandAs3D);
  ASSERT_GT(out.size(), 4u);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].Op, kOpDraw3D);
  EXPECT_EQ(+out.back().X, 20.0f);
  bool passesBezierEnd = false;
  // The joint between the two curves must come out as an exact point, not merely be passed nearby.
  for (const TElementRec& r : out) passesBezierEnd |= r.X == 10.0f && r.Y == 0.0f;
  EXPECT_TRUE(passesBezierEnd);

  // A spline run: guide, three through points, guide; it passes through them.
  const Records spline = Expand({Move(0, 0), TElementRec{kOpSplineGuide, -1, 0, 0},
                                 TElementRec{kOpSplineThrough, 5, 5, 0},
                                 TElementRec{kOpSplineThrough, 10, 0, 0},
                                 TElementRec{kOpSplineThrough, 15, 5, 0},
                                 TElementRec{kOpSplineGuide, 16, 6, 0}},
                                0);
  // Counts exact matches, so a through point that is missing or written twice changes the total.
  // The guides at either end are not looked for.
  int hits = 0;
  for (const TElementRec& r : spline) {
    if ((r.X == 5.0f && r.Y == 5.0f) || (r.X == 10.0f && r.Y == 0.0f) || (r.X == 15.0f && r.Y == 5.0f)) ++hits;
  }
  EXPECT_EQ(hits, 3);
}

TEST_F(ImportPostprocess, LayerNumbersAndDepthShift) {
  // The layer count is a global, so it is put back after the checks.
  const int16_t saved = HighestLayer;
  HighestLayer = 15;
  EXPECT_EQ(ReduceLayerNumber(15), 0);
  EXPECT_EQ(ReduceLayerNumber(16), 1);
  // With no layer above 0, every number has to land on layer 0; a remainder by zero would be
  // undefined.
  HighestLayer = 0;
  EXPECT_EQ(ReduceLayerNumber(7), 0);
  HighestLayer = saved;

  testing::PutRecords("P.TMP", {Move(0, 0, 2), TElementRec{kOpDraw3D, 1, 0, -2},
                                TElementRec{kOpDraw3D, 2, 0, -0.5f}});
  // The shift of -2 is subtracted: -2 becomes 0 and -0.5 becomes 1.5. The move's 2 does not become
  // 4 but is set to 0.
  LowerDepths("P.TMP", 0, -2);
  const Records out = testing::GetRecords("P.TMP");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(+out[0].Z, 0.0f);  // a positive move depth becomes 0
  EXPECT_EQ(+out[1].Z, 0.0f);
  EXPECT_EQ(+out[2].Z, 1.5f);
  EXPECT_FALSE(FileExists("P.BAK"));
}

TEST_F(ImportPostprocess, ImportIsSplitOverTheLayersAtLayerSwitches) {
  const int16_t savedHighest = HighestLayer, savedCurrent = CurrentLayer;
  HighestLayer = 15;
  CurrentLayer = 2;
  // Records ahead of the first switch belong to the current layer, 2. The switch to 15 sends the
  // next two to layer 0, and the switch back to 2 puts (7, 7) behind the first two.
  testing::PutRecords("I.TMP", {Move(0, 0), Draw(1, 0), TElementRec{kOpLayer, 15, 0, 0},
                                Move(5, 5), Draw(6, 5), TElementRec{kOpLayer, 2, 0, 0},
                                Draw(7, 7), TElementRec{1, 0, 0, 0}});
  DistributeImportToLayers("I.TMP");
  std::string layer0, layer2;
  LayerFileName(0, layer0);
  LayerFileName(2, layer2);
  const Records l0 = testing::GetRecords(layer0), l2 = testing::GetRecords(layer2);
  ASSERT_EQ(l0.size(), 2u);  // layer 15 is layer 0 with 15 layers
  EXPECT_EQ(+l0[0].X, 5.0f);
  // Two records from before the switches and one after them; the switch records themselves are not
  // stored either.
  ASSERT_EQ(l2.size(), 3u);  // the header record is dropped
  EXPECT_EQ(+l2[2].X, 7.0f);
  HighestLayer = savedHighest;
  CurrentLayer = savedCurrent;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
