/*
 * Runs the hatch engine on small contour files and checks the lines it writes. Each test builds
 * rings of points, saves them as the input file, calls the engine with a parameter record and
 * reads the output file back. Without linking, the output is a list of move and draw pairs, which
 * are turned into segments that keep their direction; linked output is examined record by record.
 * The expected values come from the geometry of the rings, so spacing, islands, box limits, tilt
 * and banding are each checked without a stored reference result.
 */
#include "toolpaths/hatch_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/engine_files.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Points = std::vector<TProfilePointRec>;

// Runs from the move to the draw, so x0 > x1 means a line hatched towards -X.
struct Seg {
  float x0, y0, x1, y1;
};

// Writes the first point again at the end to close the ring: four corners give five records. The
// ring must not be empty. The leading move separates it from a ring added before.
void AddRing(Points& p, const std::vector<std::pair<float, float>>& ring) {
  for (size_t i = 0; i < ring.size(); ++i)
    p.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), ring[i].first, ring[i].second});
  p.push_back({kOpDraw, ring[0].first, ring[0].second});
}

std::vector<std::pair<float, float>> Square(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Unlinked output: every move-to followed by exactly one draw.
std::vector<Seg> Segments(const Points& out) {
  // A record left over at the end is not paired here; the check for an even count reports it.
  std::vector<Seg> s;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    EXPECT_EQ(out[i].Op, kOpMove);
    EXPECT_EQ(out[i + 1].Op, kOpDraw);
    s.push_back({out[i].X, out[i].Y, out[i + 1].X, out[i + 1].Y});
  }
  EXPECT_EQ(out.size() % 2, 0u);
  return s;
}

// Counts the contour edges that a ray from the point towards +X crosses; an odd number means
// inside. In three nested squares the innermost is inside again, with three crossings.
bool InsideEvenOdd(const Points& contours, double x, double y) {
  bool in = false;
  for (size_t i = 1; i < contours.size(); ++i) {
    if (contours[i].Op != kOpDraw) continue;
    const TProfilePointRec& a = contours[i - 1];
    const TProfilePointRec& b = contours[i];
    // Comparing with > on both ends counts a corner at height y once and leaves out horizontal
    // edges, so the division by b.Y - a.Y never meets a zero.
    if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
  }
  return in;
}

class HatchEngine : public testing::TempProgramFolder {
 protected:
  // The angle is in radians. Fields not set here, Offset among them, stay 0, so by default the
  // lines end on the contour itself.
  THatchParamRec Params(float step, float angle = 0.0f, uint8_t linked = 0, uint8_t oneWay = 0) {
    THatchParamRec p{};
    p.Step = step;
    p.Angle = angle;
    p.BoxFromContours = 1;
    p.Linked = linked;
    p.OneDirection = oneWay;
    return p;
  }
  // The parameters are passed by reference because the engine writes the box it worked out back
  // into them.
  uint8_t Run(const Points& in, THatchParamRec& p, int16_t colour = -1) {
    SaveWorkRecords("IN.Z2R", in);
    // A start value of 99 shows up in the comparison if the engine returns without setting a code.
    uint8_t code = 99;
    HatchContours("IN.Z2R", "OUT.Z2R", colour, p, code);
    return code;
  }
  Points Out() { return LoadWorkRecords<TProfilePointRec>("OUT.Z2R"); }
};

TEST_F(HatchEngine, SquareGivesAlternatingLinesAStepApartFromAnEighthBelowTheTop) {
  Points in;
  AddRing(in, Square(0, 0, 10, 10));
  THatchParamRec p = Params(1.0f);
  ASSERT_EQ(Run(in, p), kHatchDone);
  // The box taken from the contours is 0.01 wider than they are on each side: 10 becomes 10.01 and
  // 0 becomes -0.01.
  EXPECT_FLOAT_EQ(p.MaxY, 10.01f);
  EXPECT_FLOAT_EQ(p.MinX, -0.01f);
  const std::vector<Seg> s = Segments(Out());
  // Lines at 9.885, 8.885 ... 0.885, and the last one moved up to the
  // bottom extent plus an eighth (-0.01 + 0.125) since 0.885 - 1 falls less
  // than half a step below it.
  ASSERT_EQ(s.size(), 11u);
  for (size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    // Index 0 gives 9.885 and index 9 gives 0.885; index 10 is the line moved up to 0.115.
    const double y = i < 10 ? 10.01 - 0.125 - double(i) : -0.01 + 0.125;
    EXPECT_NEAR(s[i].y0, y, 1e-4);
    EXPECT_EQ(s[i].y0, s[i].y1);
    // Lines alternate in direction, starting towards +X, and the moved last line keeps the
    // alternation.
    const bool plus = i % 2 == 0;
    EXPECT_FLOAT_EQ(s[i].x0, plus ? 0.0f : 10.0f);
    EXPECT_FLOAT_EQ(s[i].x1, plus ? 10.0f : 0.0f);
  }
}

TEST_F(HatchEngine, IslandsAreLeftOutAndIslandsInIslandsHatchedAgain) {
  Points in;
  AddRing(in, Square(0, 0, 30, 30));
  AddRing(in, Square(5, 5, 25, 25));
  AddRing(in, Square(10, 10, 20, 20));
  THatchParamRec p = Params(1.0f, 0.0f, 0, 1);
  p.Offset = 0.5f;
  ASSERT_EQ(Run(in, p), kHatchDone);
  std::map<float, int> perLine;
  for (const Seg& s : Segments(Out())) {
    EXPECT_LT(s.x0, s.x1);  // one direction
    // Pieces of one hatch line share exactly the same Y, so the float can serve as the key for
    // counting them.
    ++perLine[s.y0];
    // The offset keeps every end half a unit from the contours along X.
    for (float x : {s.x0, s.x1}) {
      double nearest = 1e9;
      for (float c : {0.0f, 5.0f, 10.0f, 20.0f, 25.0f, 30.0f}) nearest = std::min(nearest, std::fabs(double(x) - c));
      EXPECT_NEAR(nearest, 0.5, 1e-4);
    }
    // The middle of each piece must lie in hatched area; a piece bridging the gap between the 5
    // and 10 squares would fail here.
    EXPECT_TRUE(InsideEvenOdd(in, (s.x0 + s.x1) / 2.0, s.y0));
  }
  for (const auto& [y, n] : perLine) {
    SCOPED_TRACE(y);
    // Between Y 10 and 20 a line is cut into 0-5, 10-20 and 25-30. Between 5 and 10, or 20 and 25,
    // only the two outer pieces remain, and beyond that the line is whole.
    const int expected = (y > 10 && y < 20) ? 3 : (y > 5 && y < 25) ? 2 : 1;
    EXPECT_EQ(n, expected);
  }
}

TEST_F(HatchEngine, RefusedRunsLeaveTheFilesAlone) {
  Points in;
  AddRing(in, Square(0, 0, 10, 10));
  struct Case {
    float step, angle;
    uint8_t code;
  };
  // A step of 0 would never advance the lines; angles of a full turn are out of range.
  for (const Case c : {Case{0.0f, 0.0f, kHatchNoData}, Case{-1.0f, 0.0f, kHatchNoData},
                       Case{1e-7f, 0.0f, kHatchNoData},
                       Case{1.0f, float(2 * std::numbers::pi), kHatchBadAngle},
                       Case{1.0f, -7.0f, kHatchBadAngle}}) {
    SCOPED_TRACE(c.code);
    // Removed before each run, so a file found afterwards can only come from the refused call.
    std::remove("OUT.Z2R");
    THatchParamRec p = Params(c.step, c.angle);
    EXPECT_EQ(Run(in, p), c.code);
    EXPECT_FALSE(std::ifstream("OUT.Z2R").good());
    // Run has just written the input afresh, so a difference here would be the engine's doing.
    const Points after = LoadWorkRecords<TProfilePointRec>("IN.Z2R");
    ASSERT_EQ(after.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(float(after[i].X), float(in[i].X));
  }
  THatchParamRec p = Params(1.0f);
  // An input file without records is refused as well, even though the step and angle are valid.
  SaveWorkRecords("IN.Z2R", Points{});
  uint8_t code = 0;
  HatchContours("IN.Z2R", "OUT.Z2R", -1, p, code);
  EXPECT_EQ(code, kHatchNoData);
}

TEST_F(HatchEngine, OutsideModeRunsFromBoxEdgeToBoxEdgeAroundTheContour) {
  Points in;
  AddRing(in, Square(4, 4, 6, 6));
  THatchParamRec p = Params(1.0f);
  // With a given box the area between box and contour is hatched, and the box is used as it
  // stands, without the 0.01 margin: the ends are exactly 0 and 10.
  p.BoxFromContours = 0;
  p.MinX = 0;
  p.MaxX = 10;
  p.MinY = 0;
  p.MaxY = 10;
  ASSERT_EQ(Run(in, p), kHatchDone);
  for (const Seg& s : Segments(Out())) {
    // Directions alternate, so the ends are sorted before they are compared.
    const float lo = std::min(s.x0, s.x1), hi = std::max(s.x0, s.x1);
    if (s.y0 > 4 && s.y0 < 6) {
      EXPECT_TRUE((lo == 0.0f && hi == 4.0f) || (lo == 6.0f && hi == 10.0f)) << lo << " " << hi;
    } else {
      EXPECT_EQ(lo, 0.0f);
      EXPECT_EQ(hi, 10.0f);
    }
  }
  // Contours reaching out of the given box: code 20, no line file.
  std::remove("OUT.Z2R");
  // The square reaches to X 6, one unit past the new box edge.
  p.MaxX = 5;
  EXPECT_EQ(Run(in, p), kHatchOutsideBox);
  EXPECT_FALSE(std::ifstream("OUT.Z2R").good());
}

TEST_F(HatchEngine, TiltedLinesStayInsideAndRunAtTheAngle) {
  Points in;
  AddRing(in, Square(0, 0, 10, 10));
  const float angle = float(std::numbers::pi / 4);
  THatchParamRec p = Params(0.5f, angle);
  ASSERT_EQ(Run(in, p), kHatchDone);
  const std::vector<Seg> s = Segments(Out());
  // Across the lines the square measures its diagonal, about 14.14, which at a step of 0.5 gives
  // some 28 lines.
  ASSERT_GT(s.size(), 20u);
  for (const Seg& g : s) {
    for (float v : {g.x0, g.y0, g.x1, g.y1}) {
      EXPECT_GE(v, -1e-3);
      EXPECT_LE(v, 10 + 1e-3);
    }
    const double dir = std::atan2(double(g.y1) - g.y0, double(g.x1) - g.x0);
    // The sine is 0 for the angle and for its opposite, so lines running either way pass.
    EXPECT_NEAR(std::fabs(std::sin(dir - angle)), 0.0, 1e-3);
  }
}

TEST_F(HatchEngine, LinkedLinesMakeOneChainAndNeverCrossAnIsland) {
  Points in;
  AddRing(in, Square(0, 0, 10, 10));
  THatchParamRec p = Params(1.0f, 0.0f, 1);
  p.Offset = 0.25f;
  ASSERT_EQ(Run(in, p), kHatchDone);
  Points out = Out();
  int moves = 0;
  // A single move means that all the lines hang together in one chain of draws.
  for (const auto& r : out) moves += r.Op == kOpMove;
  EXPECT_EQ(moves, 1);

  // A ring: the chains go round the island, no link crosses it.
  Points ring;
  AddRing(ring, Square(0, 0, 20, 20));
  AddRing(ring, Square(5, 5, 15, 15));
  THatchParamRec q = Params(1.0f, 0.0f, 1);
  q.Offset = 0.25f;
  ASSERT_EQ(Run(ring, q), kHatchDone);
  out = Out();
  // Makes sure there are links to look at; an empty output would pass the loop below unnoticed.
  ASSERT_GT(out.size(), 10u);
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i].Op != kOpDraw) continue;
    // Samples ten points along each draw, from 0.05 to 0.95 of its length. The island is taken
    // 0.001 smaller on each side, so rounding on its edge does not count as a crossing.
    for (double t = 0.05; t < 1.0; t += 0.1) {
      const double x = out[i - 1].X + (out[i].X - out[i - 1].X) * t;
      const double y = out[i - 1].Y + (out[i].Y - out[i - 1].Y) * t;
      EXPECT_FALSE(x > 5.001 && x < 14.999 && y > 5.001 && y < 14.999) << x << " " << y;
    }
  }
}

TEST_F(HatchEngine, LargeFilesAreHatchedBandByBandWithTheSameCoverage) {
  // A circle of 20000 points: banded; every segment lies inside and the
  // lines cover the height at the step.
  Points in;
  // The last of the 20001 records falls on the first again and closes the circle.
  const int n = 20000;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    in.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), float(50 * std::cos(a)), float(50 * std::sin(a))});
  }
  THatchParamRec p = Params(2.0f);
  ASSERT_EQ(Run(in, p), kHatchDone);
  const std::vector<Seg> s = Segments(Out());
  // A height of 100 at a step of 2 gives about 50 lines, and a circle cuts each line into a single
  // chord.
  EXPECT_GE(s.size(), 49u);
  EXPECT_LE(s.size(), 53u);
  for (const Seg& g : s) {
    EXPECT_LE(std::hypot(g.x0, g.y0), 50.001);
    EXPECT_LE(std::hypot(g.x1, g.y1), 50.001);
    // Both ends on the circle: the full chord.
    EXPECT_NEAR(std::hypot(g.x0, g.y0), 50.0, 0.01);
  }
  // Strictly falling heights show that no line is written twice or out of order where one band
  // meets the next.
  for (size_t i = 1; i < s.size(); ++i) EXPECT_LT(s[i].y0, s[i - 1].y0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
