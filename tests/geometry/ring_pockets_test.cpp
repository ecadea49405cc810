/*
 * Checks the pocketing functions that clear an area with rings stepping inward from a contour.
 * Most tests write element records to a named file, run one file-to-file function, read the target
 * back and measure its points against the input polygon with plain geometry, so they do not depend
 * on exact point order. Two tests replace global function hooks to force a ring outside its box or
 * a crossing that stays. Those hooks, PendingErrorCode and ProgressShown are global state shared
 * with the code under test, so a replaced hook has to be put back before another test runs.
 */
#include "geometry/ring_pockets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/element_files.h"
#include "foundation/record_defaults.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_oracle.h"
#include "geometry/tool_radius_correction.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"
#include "ui/progress_bar.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

TEST(RingPocketSteps, PointToleranceAndRingsPerPass) {
  struct Case {
    float step, tol;
  };
  // The limits are inclusive: a step of 0.25 still gets 0.001, while 0.2501 already gets 0.002.
  // From 0.5 upward the expected values equal 0.004 times the step, for example 2.5 * 0.004 =
  // 0.01.
  for (const Case c : {Case{0.25f, 0.001f}, Case{0.2501f, 0.002f}, Case{0.5f, 0.002f},
                       Case{0.75f, 0.003f}, Case{1.0f, 0.004f}, Case{2.0f, 0.008f},
                       Case{2.5f, 0.01f}}) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(PointTolForStep(c.step), c.tol);
  }
  EXPECT_EQ(RingsPerPass(10.0f, 0.04f), 100);  // 250 held to 100
  // The quotient 0.01 is raised to 1, so a pass has at least one ring even when the step exceeds
  // the width.
  EXPECT_EQ(RingsPerPass(0.01f, 1.0f), 1);
  EXPECT_EQ(RingsPerPass(2.0f, 0.5f), 4);
  // No division by a step of 0 or less.
  EXPECT_EQ(RingsPerPass(10.0f, 0.0f), 1);
  EXPECT_EQ(RingsPerPass(10.0f, -1.0f), 1);
}

class RingPockets : public TempProgramFolder {
 protected:
  // A test may have set OffsetRetryStep to a lambda that refers to its own local variables.
  // Restoring the real function here keeps a later test from calling into variables that are gone.
  void TearDown() override {
    OffsetRetryStep = OffsetAndAssemble;
    ProgressShown = 1;
    TempProgramFolder::TearDown();
  }
  TCorrectionSettingsRec Settings(uint8_t side) {
    TCorrectionSettingsRec s;
    InitCorrectionSettings(s);
    s.Side = side;
    return s;
  }
};

// Gives n corners starting at angle 0, without repeating the first one at the end. The sign of the
// angle sets the turning direction, which separates an outer contour (counter-clockwise) from a
// hole (clockwise).
Ring Circle(double cx, double cy, double r, int n, bool ccw) {
  Ring out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n * (ccw ? 1 : -1);
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return out;
}

TEST_F(RingPockets, ClipByWeightCutsWhereTheRatioPassesTheLevel) {
  // Up from 0 to 1 over 100 units: the piece starts 49 % along. Down from 1
  // to 0: it ends 51 % along, and the next kept point starts a new piece.
  PutRecords("RAW.TMP", {Move(0, 0, 0), Draw(100, 0, 1), Draw(100, 100, 1), Draw(0, 100, 0),
                         Draw(0, 50, 0), Draw(0, 40, 1), Draw(0, 0, 1)});
  // Z carries the weight here. Both kinds of cut lie where the interpolated weight is 0.49:
  // rising, that is 49 % along the segment; falling from 1, it is 51 % along.
  ClipPathByWeight("RAW.TMP", "OUT.TMP", -1);
  const Records r = GetRecords("OUT.TMP");
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_NEAR(float(r[0].X), 49.0f, 1e-3);
  EXPECT_EQ(r[1].Op, kOpDraw);
  EXPECT_EQ(float(r[1].X), 100.0f);
  EXPECT_EQ(float(r[2].Y), 100.0f);
  EXPECT_NEAR(float(r[3].X), 49.0f, 1e-3);  // left 51 % along from (100, 100)
  EXPECT_EQ(float(r[3].Y), 100.0f);
  // Re-entering on the segment from (0, 50, 0) to (0, 40, 1): a new piece
  // at 49 % of it.
  EXPECT_EQ(r[4].Op, kOpMove);
  // 49 % of the way from y = 50 to y = 40 is 50 - 4.9 = 45.1.
  EXPECT_NEAR(float(r[4].Y), 45.1f, 1e-3);
  EXPECT_EQ(float(r[6].Y), 0.0f);
  // The weights are used up by the clipping; the target carries Z = 0 throughout.
  for (const TElementRec& e : r) EXPECT_EQ(float(e.Z), 0.0f);
}

TEST_F(RingPockets, FirstDistanceBelowTheLimitWritesNothing) {
  TCorrectionSettingsRec s = Settings(0);
  TBoxRec box;
  InitBox(box);
  ContourParallelPocket("RES.TMP", "", 1, 1.0f, 0.005f, 0.5f, 1.0f, s, box, -1);
  ToolPocketFromContour("C.TMP", "RES.TMP", s, 0.005f, 0.5f, -1);
  // Both calls name the same target, so one check covers them. The file must not exist at all; an
  // empty one would fail too.
  EXPECT_FALSE(std::ifstream("RES.TMP").good());
}

TEST_F(RingPockets, WidthMarkerIsAppendedAsALayerSwitch) {
  PutRecords("F.TMP", {Move(1, 2)});
  AppendWidthMarker("F.TMP", 2.5f);
  const Records r = GetRecords("F.TMP");
  ASSERT_EQ(r.size(), 2u);
  // The width travels in Z of the layer record, and the record already in the file stays in front
  // of it.
  EXPECT_EQ(r[1].Op, kOpLayer);
  EXPECT_EQ(float(r[1].Z), 2.5f);
  EXPECT_EQ(float(r[1].X), 0.0f);
}

// The letter O: an outer circle (counter-clockwise) with a hole (clockwise).
// Every ring stays in the material and keeps the tool radius from both
// contours, so the island is left untouched.
TEST_F(RingPockets, PocketOfTheLetterOLeavesTheIslandUntouched) {
  const std::vector<Ring> letter{Circle(0, 0, 10, 120, true), Circle(0, 0, 4, 60, false)};
  PutRecords("O.TMP", ToRecords(letter));
  TCorrectionSettingsRec s = Settings(0);
  const float radius = 1.0f, step = 0.5f;
  ToolPocketFromContour("O.TMP", "RES.TMP", s, radius, step, -1);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ProgressShown, 1);
  const Records r = GetRecords("RES.TMP");
  ASSERT_GT(r.size(), 50u);
  EXPECT_EQ(r[0].Op, kOpLayer);
  // The leading layer record holds the tool width, twice the radius of 1.
  EXPECT_EQ(float(r[0].Z), 2.0f);
  size_t rings = 0;
  for (const TElementRec& e : r) {
    if (e.Op == kOpMove) ++rings;
    // The layer record's coordinates are no path point, so it must not enter the distance checks.
    if (e.Op != kOpMove && e.Op != kOpDraw) continue;
    const Pt p{e.X, e.Y};
    EXPECT_GT(std::hypot(p.x, p.y), 4.0) << "inside the island";
    EXPECT_TRUE(Inside(p, letter));
    // The 0.01 leaves room for rounding and for arcs approximated by short edges.
    EXPECT_GE(BoundaryDistance(p, letter), radius - 0.01) << p.x << " " << p.y;
  }
  // The band between the circles is 6 wide: rings at 1, 1.5, 2 and 2.5
  // from each side meet in the middle.
  EXPECT_GE(rings, 6u);
  // The first ring was kept for the caller's finishing pass.
  EXPECT_GT(GetRecords(kPocketFirstRingFile).size(), 10u);
}

TEST_F(RingPockets, RingSeriesStepsInwardUntilNothingIsLeft) {
  // A square of side 20 prepared for side 0 (counter-clockwise, inside on
  // the left); rings at 1, 2, 3 ... from the contour.
  const std::vector<Ring> square{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
  PutRecords("SQ.TMP", ToRecords(square));
  TCorrectionSettingsRec s = Settings(0);
  ToolPocketFromContour("SQ.TMP", "RES.TMP", s, 1.0f, 1.0f, -1);
  EXPECT_EQ(PendingErrorCode, 0);
  std::vector<double> levels;
  for (const Ring& ring : Rings(GetRecords("RES.TMP"))) {
    // Fragments of fewer than four points are passed over, since they enclose too little to stand
    // for a level.
    if (ring.size() < 4) continue;
    double lo = 1e9, hi = 0;
    for (const Pt& p : ring) {
      const double d = BoundaryDistance(p, square);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    // The smallest distance of a ring from the square is its level. With first distance and step
    // both 1, it has to be close to a whole number.
    EXPECT_NEAR(lo, std::round(lo), 0.02);
    levels.push_back(std::round(lo));
  }
  ASSERT_GE(levels.size(), 8u);
  // Level i + 1 at index i proves the order as well: a skipped, doubled or swapped ring would
  // shift the sequence. The centre is 10 from each side, so at least eight levels must fit.
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i], double(i + 1));
}

// Ring 7 leaves the box on the first run: the pass prepares again with 1.2
// times the working tolerance and resumes at ring 7; rings 1 to 6 are not
// written twice.
TEST_F(RingPockets, ARingOutsideItsBoxResumesThePassAtThatRing) {
  const std::vector<Ring> square{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
  PutRecords("SQ.TMP", ToRecords(square));
  std::vector<std::pair<float, float>> calls;  // (working tolerance, distance)
  bool failed = false;
  // The replacement writes a plain inset square instead of computing an offset, and records what
  // it was asked for. At distance 3.5, ring 7, it moves one corner to (100, 100), far outside the
  // part; the flag makes this happen once, so the repeat succeeds.
  OffsetRetryStep = [&](const std::string&, const std::string& target, uint8_t, float w, float r,
                        uint8_t, int16_t) {
    calls.push_back({w, r});
    Ring ring{{r, r}, {20 - r, r}, {20 - r, 20 - r}, {r, 20 - r}};
    if (std::fabs(r - 3.5f) < 1e-4f && !failed) {
      failed = true;
      ring[1] = {100, 100};
    }
    PutRecords(target, ToRecords({ring}));
  };
  TCorrectionSettingsRec s = Settings(0);
  OffsetRingPass("SQ.TMP", "RES.TMP", "NEXT.TMP", 0.5f, 0.5f, 10, -1, 'V', s);
  EXPECT_EQ(PendingErrorCode, 0);
  // Ten rings plus the one repeated.
  ASSERT_EQ(calls.size(), 11u);
  // 5.0 is the distance of the tenth and last ring, 10 * 0.5.
  const float w = RadiusTolerance(5.0f);
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(calls[i].first, i < 7 ? w : 1.2f * w);
    // Index 6 is the failing call at 3.5 and index 7 asks for 3.5 again; from there the index
    // equals the ring number, ending with 10 * 0.5 = 5.
    EXPECT_FLOAT_EQ(calls[i].second, 0.5f * float(i < 7 ? i + 1 : i));
  }
  std::vector<double> levels;
  // Each replacement ring starts at (r, r), so the first X gives back its distance.
  for (const Ring& ring : Rings(GetRecords("RES.TMP"))) levels.push_back(ring[0].x);
  ASSERT_EQ(levels.size(), 10u);
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_FLOAT_EQ(float(levels[i]), 0.5f * float(i + 1));
}

TEST_F(RingPockets, WindowedPocketKeepsOnlyThePartsAtFullDistance) {
  const std::vector<Ring> square{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
  PutRecords("SQ.TMP", ToRecords(square));
  TCorrectionSettingsRec s = Settings(0);
  WindowedToolPocket("SQ.TMP", "RES.TMP", s, 1.0f, 1.0f, -1);
  EXPECT_EQ(PendingErrorCode, 0);
  const Records r = GetRecords("RES.TMP");
  ASSERT_GT(r.size(), 20u);
  std::set<long> levels;
  for (const TElementRec& e : r) {
    if (e.Op != kOpMove && e.Op != kOpDraw) continue;
    const Pt p{e.X, e.Y};
    EXPECT_TRUE(Inside(p, square));
    const double d = BoundaryDistance(p, square);
    EXPECT_GE(d, 1.0 - 0.02);
    // Rounding sorts each point to its nearest whole distance, and the set counts how many
    // different depths were reached.
    levels.insert(std::lround(d));
  }
  EXPECT_GE(levels.size(), 5u);
}

TEST_F(RingPockets, CorrectionRingsAtNoDistanceStopAtOnce) {
  const std::vector<Ring> square{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
  PutRecords("SQ.TMP", ToRecords(square));
  TCorrectionSettingsRec s = Settings(1);
  TBoxRec box;
  InitBox(box);
  // The source is a valid square, so the zero distances are what keeps the target from being
  // created.
  CorrectionRings("SQ.TMP", "RES.TMP", "", s, 1.0f, 0.0f, 0.0f, 0, box, -1);
  EXPECT_FALSE(std::ifstream("RES.TMP").good());
}

TEST_F(RingPockets, CrossingRingsThatCannotBeCleanedEndTheSeries) {
  const std::vector<Ring> square{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
  PutRecords("SQ.TMP", ToRecords(square));
  TCorrectionSettingsRec s = Settings(0);
  int asked = 0;
  // Crossings are reported on each call, and the cleaning replacement returns true without
  // touching the file, so the crossing can never go away.
  HasContourCrossingsHook = [&](const std::string&, uint8_t) {
    ++asked;
    return true;
  };
  CleanContourFileHook = [](const std::string&, float) { return true; };
  ToolPocketFromContour("SQ.TMP", "RES.TMP", s, 1.0f, 1.0f, -1);
  EXPECT_EQ(PendingErrorCode, kRingsCrossing);
  // One question means the series ended at the first ring instead of trying the deeper ones.
  EXPECT_EQ(asked, 1);
  // The fixture does not reset these two hooks, and the first refers to the local counter. The
  // checks above use EXPECT, which does not leave the test on failure, so these lines are reached.
  HasContourCrossingsHook = nullptr;
  CleanContourFileHook = nullptr;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
