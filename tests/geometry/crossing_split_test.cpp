/*
 * Checks the splitting of vector files at the points where their lines cross, along with outlining
 * and grid snapping. Each test writes a record file, runs one operation on it and reads the
 * records back. Hand-made shapes pin exact record counts, while random lines are judged by a
 * separate crossing count and by their total length. The fixture sets two globals, ReliefState and
 * SilentMode, before each test.
 */
#include "geometry/crossing_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/silent_files.h"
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
using testing::Records;
using testing::SplitContours;

class CrossingSplit : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    ReliefState = 0;
    SilentMode = 1;  // the outline's chaining reports an empty result in a box
  }
  void TearDown() override {
    // The mode is global, so it is switched back for tests outside this fixture.
    SilentMode = 0;
    TempProgramFolder::TearDown();
  }
  Records Split(const Records& in) {
    PutRecords("SRC.TMP", in);
    SplitAtCrossings("SRC.TMP", "DST.TMP");
    return GetRecords("DST.TMP");
  }
};

TEST_F(CrossingSplit, TileCounts) {
  EXPECT_EQ(CrossingTileCount(10000), 10);
  // The count does not simply grow with the input: 9999 gives one tile more than 10000. Tiny and
  // empty inputs still get one tile.
  EXPECT_EQ(CrossingTileCount(9999), 11);
  EXPECT_EQ(CrossingTileCount(9000), 11);
  EXPECT_EQ(CrossingTileCount(5), 1);
  EXPECT_EQ(CrossingTileCount(0), 1);
}

TEST_F(CrossingSplit, FigureEightSplitsAtItsCrossing) {
  const Records out = Split({Move(0, 0), Draw(10, 10), Draw(10, 0), Draw(0, 10), Draw(0, 0)});
  EXPECT_EQ(ReliefState, 0);
  const auto pieces = SplitContours(out);
  // The first and third draws are the diagonals that meet at (5, 5). Cutting the path once there
  // gives two pieces, not three.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_FLOAT_EQ(+pieces[0].back().X, 5.0f);  // the first piece ends at the crossing
  EXPECT_FLOAT_EQ(+pieces[0].back().Y, 5.0f);
  EXPECT_FLOAT_EQ(+pieces[1].front().X, 5.0f);  // and the next begins there
  EXPECT_FLOAT_EQ(+pieces[1].front().Y, 5.0f);
  EXPECT_EQ(out.size(), 7u);  // no point lost: 5 records, one crossing written twice
}

TEST_F(CrossingSplit, ClosedSquareAndCleaning) {
  const Records square = {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)};
  // The shared start and end point of a closed contour is not a crossing, so the square stays
  // whole.
  EXPECT_EQ(Split(square).size(), 5u);
  // Records before the first point, repeated moves, near draws and other ops go.
  const Records out = Split({{kOpBoxMin, 0, 0, 0}, Move(5, 5), Move(0, 0), Draw(10, 0),
                             Draw(10.001f, 0), {kOpLayer, 1, 1, 1}, Draw(10, 10), Draw(0, 10),
                             Draw(0, 0)});
  EXPECT_EQ(out.size(), 5u);
  // The contour starts at the second of the two moves; the move to (5, 5) is the one dropped.
  EXPECT_EQ(+out[0].X, 0.0f);
}

// Brute-force oracle: the proper crossings of segments of different paths.
int BruteCrossings(const Records& r) {
  std::vector<std::array<double, 4>> segs;
  for (size_t k = 1; k < r.size(); ++k)
    if (r[k].Op == kOpDraw) segs.push_back({r[k - 1].X, r[k - 1].Y, r[k].X, r[k].Y});
  int n = 0;
  for (size_t i = 0; i < segs.size(); ++i)
    for (size_t j = i + 1; j < segs.size(); ++j) {
      const auto& p = segs[i];
      const auto& q = segs[j];
      const double dx1 = p[2] - p[0], dy1 = p[3] - p[1], dx2 = q[2] - q[0], dy2 = q[3] - q[1];
      // Cross product of the two directions; it is zero for parallel lines and for a segment
      // without length, which are skipped before the division.
      const double den = dx1 * dy2 - dy1 * dx2;
      if (den == 0) continue;
      const double u = ((q[0] - p[0]) * dy2 - (q[1] - p[1]) * dx2) / den;
      const double v = ((q[0] - p[0]) * dy1 - (q[1] - p[1]) * dx1) / den;
      // u and v are the positions of the meeting point along the two segments, from 0 to 1. For
      // (0,0)-(10,10) and (10,0)-(0,10), den is 200 and both are 0.5. The margin leaves out
      // meetings at an end point, which are what a split leaves behind.
      if (u > 1e-6 && u < 1 - 1e-6 && v > 1e-6 && v < 1 - 1e-6) ++n;
    }
  return n;
}

TEST_F(CrossingSplit, RandomLinesSplitIntoPiecesWithoutProperCrossings) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0, 100);
  for (int n : {12, 150}) {  // one tile, and a grid of tiles
    Records in;
    for (int k = 0; k < n; ++k) {
      in.push_back(Move(u(rng), u(rng)));
      in.push_back(Draw(u(rng), u(rng)));
    }
    const int before = BruteCrossings(in);
    // Without crossings in the input, the zero expected after the split would prove nothing.
    ASSERT_GT(before, 0);
    const Records out = Split(in);
    EXPECT_EQ(BruteCrossings(out), 0) << n;
    // Every piece lies on an input line: total length is kept.
    auto length = [](const Records& r) {
      double s = 0;
      for (size_t k = 1; k < r.size(); ++k)
        if (r[k].Op == kOpDraw) s += std::hypot(r[k].X - r[k - 1].X, r[k].Y - r[k - 1].Y);
      return s;
    };
    // Guards against lost pieces, because an empty result would also have no crossings.
    EXPECT_NEAR(length(out), length(in), 1e-3 * length(in)) << n;
  }
}

TEST_F(CrossingSplit, TooFewAndDamagedRecords) {
  EXPECT_EQ(Split({Move(0, 0), Draw(1, 1)}).size(), 2u);
  // Broken coordinates only have to get through without an error state; the records that come out
  // are not checked.
  Split({Draw(NAN, 0), Move(INFINITY, 1), Draw(1e30f, -1e30f), Draw(0, 0), Move(1, 1), Draw(2, 2)});
  EXPECT_EQ(ReliefState, 0);
  SplitAtCrossings("NONE.TMP", "DST.TMP");
  // Starts at a value other than 0, so the check below shows that the call has set it.
  uint8_t code = 9;
  PutRecords("SRC.TMP", {Move(0, 0), Draw(10, 10), Draw(10, 0), Draw(0, 10)});
  SplitAtCrossingsChecked("SRC.TMP", "DST.TMP", code);
  EXPECT_EQ(code, 0);
}

TEST_F(CrossingSplit, OutlineOfAnEmptyResultLeavesTheTarget) {
  PutRecords("T.TMP", {Move(1, 1), Draw(2, 2)});
  PutRecords("S.TMP", {});
  OutlineAtDistance("S.TMP", "T.TMP", 2.0f);
  EXPECT_EQ(GetRecords("T.TMP").size(), 2u);
}

TEST_F(CrossingSplit, WideLineOfASegmentIsAClosedOutline) {
  PutRecords("C.TMP", {Move(0, 0), Draw(10, 0)});
  WideLineOutline("C.TMP", "W.TMP", 2.0f);
  const auto contours = SplitContours(GetRecords("W.TMP"));
  ASSERT_FALSE(contours.empty());
  // Width 2 puts each side 1 from the centre line. No point may lie between the sides, so the ends
  // are straight across.
  for (const auto& c : contours)
    for (const TElementRec& r : c) EXPECT_NEAR(std::fabs(+r.Y), 1.0f, 1e-4);  // both sides at 1
}

TEST_F(CrossingSplit, SnapToGrid) {
  PutRecords("G.TMP", {Move(0, 0), Draw(0.4f, 0), Draw(0.2f, 0)});
  SnapVectorFileToGrid("G.TMP", 0, 1.0f);
  // On a grid of 1, both 0.4 and 0.2 round to 0, so the draws fall onto the start and only the
  // move is left.
  EXPECT_EQ(GetRecords("G.TMP").size(), 1u);
  PutRecords("G.TMP", {Move(0, 0), Draw(0.4f, 0), Move(5, 0)});
  SnapVectorFileToGrid("G.TMP", 0, 1.0f);
  // Here the single draw also rounds onto its start, yet all three records stay.
  EXPECT_EQ(GetRecords("G.TMP").size(), 3u);
  PutRecords("G.TMP", {Move(0.26f, 0), Draw(1.24f, 0), {kOpLayer, 1, 0, 0}, Draw(3, 3)});
  // On a grid of 0.5, 0.26 goes up to 0.5 and 1.24 goes down to 1.0. The flag removes the layer
  // record, leaving three of four.
  SnapVectorFileToGrid("G.TMP", kSnapDropLayerSwitches, 0.5f);
  const Records r = GetRecords("G.TMP");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(+r[0].X, 0.5f);
  EXPECT_EQ(+r[1].X, 1.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
