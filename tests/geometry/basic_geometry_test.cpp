/*
 * Checks small plane-geometry functions against hand-worked numbers: lines and turns, record
 * copies, distances, rounding, contour sense, tool width and the rise of a plane. Where a test has
 * a table of cases, its loop names the current row through SCOPED_TRACE, so a failed check can be
 * tied to its input. Output arguments are often preset to values that no row expects, which shows
 * both that a success writes them and that a refusal leaves them alone. The tests share only the
 * constant and the two record builders below, so they can run in any order.
 */
#include "geometry/basic_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr double kPi = std::numbers::pi;

TElementRec Move(float x, float y) { return TElementRec{kOpMove, x, y, 0}; }
TElementRec Draw(float x, float y) { return TElementRec{kOpDraw, x, y, 0}; }

TEST(GeometryLines, NormalVectorIsLeftHanded) {
  float nx = 9, ny = 9;
  // Heading along +X, left is +Y, so a length of 3 gives (0, 3). The starting 9s prove that both
  // outputs are written.
  NormalVector(0, 0, 2, 0, 3, nx, ny);
  EXPECT_FLOAT_EQ(nx, 0);
  EXPECT_FLOAT_EQ(ny, 3);
  NormalVector(1, 1, 1, -4, 2, nx, ny);  // heading down: left is +X
  EXPECT_FLOAT_EQ(nx, 2);
  EXPECT_FLOAT_EQ(ny, 0);
  // A segment without length has no direction. The result must be a zero vector, not the (2, 0)
  // left from the call before.
  NormalVector(5, 5, 5, 5, 3, nx, ny);
  EXPECT_EQ(nx, 0.0f);
  EXPECT_EQ(ny, 0.0f);
}

TEST(GeometryLines, SegmentAndLineIntersection) {
  struct Case {
    const char* what;
    float a[4], b[4];
    // The two answers are separate because lines can meet where the segments do not. A true
    // segment always comes with a true line here.
    bool segment, line;
    float x, y;  // expected crossing where one is found
  };
  // In "beyond the end of A", A stops at x = 1 and B stands at x = 2: the lines cross at (2, 0),
  // the segments do not. Touching counts as a segment crossing, while a collinear overlap counts
  // as none, since it has no single point.
  const Case cases[] = {
      {"crossing", {0, 0, 2, 2}, {0, 2, 2, 0}, true, true, 1, 1},
      {"touching at the ends", {0, 0, 1, 0}, {1, 0, 1, 1}, true, true, 1, 0},
      {"touching inside", {0, 0, 2, 0}, {1, 0, 1, 3}, true, true, 1, 0},
      {"beyond the end of A", {0, 0, 1, 0}, {2, -1, 2, 1}, false, true, 2, 0},
      {"beyond the end of B", {0, 0, 4, 0}, {2, 1, 2, 3}, false, true, 2, 0},
      {"parallel", {0, 0, 1, 0}, {0, 1, 1, 1}, false, false, 0, 0},
      {"collinear overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, false, false, 0, 0},
      {"zero-length B", {0, 0, 2, 0}, {1, 0, 1, 0}, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No row expects -7, so a value still at -7 means that the function did not write it.
    float x = -7, y = -7;
    EXPECT_EQ(SegmentIntersection(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3],
                                  x, y),
              c.segment);
    float lx = -7, ly = -7;
    EXPECT_EQ(LineIntersection(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3],
                               lx, ly),
              c.line);
    if (c.line) {
      EXPECT_FLOAT_EQ(lx, c.x);
      EXPECT_FLOAT_EQ(ly, c.y);
      // This also runs for rows where the segments miss each other: SegmentIntersection returns
      // false there but still hands back the crossing of the lines. Callers must go by the return
      // value, not by changed outputs.
      EXPECT_EQ(x, lx);
      EXPECT_EQ(y, ly);
    } else {
      // Parallel lines leave the outputs alone.
      EXPECT_EQ(lx, -7.0f);
      EXPECT_EQ(x, -7.0f);
    }
  }
}

TEST(GeometryLines, PerpendicularDistanceAndNearestPoint) {
  struct Case {
    float px, py;
    bool inside;
    // Compared only in rows where the foot lies on the segment. The other rows list the squared
    // distance to the endless line: 9 for (-1, 3) and 1 for (12, 1).
    float distSq;
    float nx, ny;
  };
  const PointXY a(0, 0), b(10, 0);
  const Case cases[] = {
      {5, 3, true, 9, 5, 0},
      {0, 2, true, 4, 0, 0},      // the foot at the start: ends count
      {10, -1, true, 1, 10, 0},
      {-1, 3, false, 9, 0, 0},    // before A
      {12, 1, false, 1, 10, 0},   // beyond B
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.px << "," << c.py);
    // Starts as the opposite of the expected answer, so a function that forgot to set the flag
    // would fail.
    bool inside = !c.inside;
    const float d = PerpendicularDistanceSq(a, b, c.px, c.py, inside);
    EXPECT_EQ(inside, c.inside);
    if (c.inside) {
      EXPECT_FLOAT_EQ(d, c.distSq);
    }
    float x = -1, y = -1;
    // The nearest point is held to the ends: (12, 1) has its foot at x = 12, beyond B, and gets
    // (10, 0).
    EXPECT_TRUE(NearestPointOnSegment(a, b, c.px, c.py, x, y));
    EXPECT_FLOAT_EQ(x, c.nx);
    EXPECT_FLOAT_EQ(y, c.ny);
  }
  bool inside = true;
  // With A equal to B there is no line to drop a foot on: the flag turns false, and the
  // nearest-point call refuses and leaves x as it was.
  PerpendicularDistanceSq(a, a, 3, 4, inside);
  EXPECT_FALSE(inside);
  float x = -1, y = -1;
  EXPECT_FALSE(NearestPointOnSegment(a, a, 3, 4, x, y));
  EXPECT_EQ(x, -1.0f);
}

TEST(GeometryLines, SideOfLine) {
  struct Case {
    float px, py;
    bool right;
  };
  // The last two points lie on the line, one beyond each end. Both count as right, so a point is
  // left only when strictly to that side, and the two functions stay exact opposites.
  const Case cases[] = {{1, 1, false}, {1, -1, true}, {5, 0, true}, {-3, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.px << "," << c.py);
    EXPECT_EQ(IsPointRightOfLine(0, 0, 2, 0, c.px, c.py), c.right);
    EXPECT_EQ(IsPointLeftOfLine(0, 0, 2, 0, c.px, c.py), !c.right);
  }
}

TEST(GeometryLines, SharpTurns) {
  // The expected values fit 2 + 2 cos(angle), the squared length of the sum of two unit vectors
  // that far apart: 120 degrees gives 2 - 1 = 1. A larger angle therefore gives a smaller
  // threshold.
  EXPECT_FLOAT_EQ(TurnThresholdForAngle(0), 4);
  EXPECT_FLOAT_EQ(TurnThresholdForAngle(90), 2);
  EXPECT_NEAR(TurnThresholdForAngle(180), 0, 1e-7);
  EXPECT_NEAR(TurnThresholdForAngle(120), 1, 1e-6);
  struct Case {
    const char* what;
    PointXY p0, p1, p2;
    float degrees;
    bool sharp;
  };
  const double c120 = std::cos(2 * kPi / 3), s120 = std::sin(2 * kPi / 3);
  // The second leg has length 1 like the first, so the leg-length rule stays out of it. A turn of
  // 120 gives 1, which is below the 1.65 for 100 degrees (sharp) but above the 0.27 for 150 (not
  // sharp).
  const PointXY turn120(float(1 + c120), float(s120));
  const Case cases[] = {
      {"straight on", {0, 0}, {1, 0}, {2, 0}, 100, false},
      {"turn of 120 against 100", {0, 0}, {1, 0}, turn120, 100, true},
      {"turn of 120 against 150", {0, 0}, {1, 0}, turn120, 150, false},
      {"a leg more than ten times the other", {0, 0}, {1, 0}, {12, 0}, 179, true},
      {"exactly ten times", {0, 0}, {1, 0}, {11, 0}, 179, false},
      {"zero-length leg", {0, 0}, {0, 0}, {-1, 0}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsSharpTurn(c.p0, c.p1, c.p2, TurnThresholdForAngle(c.degrees)), c.sharp);
  }
}

TEST(GeometryLines, Rotation) {
  struct Case {
    float x, y;
    PointXY c;
    double angle;
    float ex, ey;
  };
  // Positive angles turn counter-clockwise: (2, 1) lies one unit right of the centre (1, 1), and a
  // quarter turn puts it one unit above, at (1, 2).
  const Case cases[] = {
      {2, 1, {1, 1}, kPi / 2, 1, 2},
      {1, 0, {1, 1}, kPi / 2, 2, 1},    // dx = 0, below the centre
      {1, 3, {1, 1}, kPi / 2, -1, 1},   // dx = 0, above
      {0, 1, {1, 1}, kPi / 2, 1, 0},    // dx < 0
      {3, 4, {0, 0}, -kPi, -3, -4},
      {1, 1, {1, 1}, 1.0, 1, 1},        // the centre itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    float x = c.x, y = c.y;
    RotatePointAbout(x, y, c.c, float(c.angle));
    EXPECT_NEAR(x, c.ex, 1e-6);
    EXPECT_NEAR(y, c.ey, 1e-6);
    float x2 = c.x, y2 = c.y;
    RotateAboutPoint(x2, y2, TElementRec{kOpDraw, c.c.X, c.c.Y, 0}, float(c.angle));
    // Exact equality on purpose: both functions must give the same floats, not merely close ones.
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
  }
  float vx = 1, vy = 0;
  RotateVector(vx, vy, float(kPi / 6));
  EXPECT_NEAR(vx, std::cos(kPi / 6), 1e-6);
  EXPECT_NEAR(vy, 0.5, 1e-6);
}

TEST(GeometryRecords, SmallCopiesAndSwaps) {
  TElementRec m{kOpMove, 0, 0, 42};
  // The target starts as a move with Z = 42. Afterwards it is a draw at the midpoint (2, 4), and Z
  // is untouched.
  MidPointRec(PointXY(1, 2), TProfilePointRec{kOpDraw, 3, 6}, m);
  // The unary plus passes a plain value, so gtest binds no reference to the record's field.
  EXPECT_EQ(+m.Op, kOpDraw);
  EXPECT_EQ(+m.X, 2.0f);
  EXPECT_EQ(+m.Y, 4.0f);
  EXPECT_EQ(+m.Z, 42.0f);
  TElementRec e{0, 0, 0, 9};
  ElementFromPoint(TProfilePointRec{kOpMove, 1.5f, 2.5f}, e);
  EXPECT_EQ(+e.Op, kOpMove);
  EXPECT_EQ(+e.X, 1.5f);
  EXPECT_EQ(+e.Z, 0.0f);
  // The source has Z = 6, yet the result has 0: only the operation and the plane coordinates carry
  // over.
  ElementFromPoint(TElementRec{kOpDraw3D, 4, 5, 6}, e);
  EXPECT_EQ(+e.Op, kOpDraw3D);
  EXPECT_EQ(+e.Z, 0.0f);
  TProfilePointRec t{};
  const TProfilePointRec s{kOpDraw, 7, 8};
  CopyPointRec(s, t);
  EXPECT_EQ(std::memcmp(&s, &t, sizeof s), 0);
  float a = 1, b = 2;
  SwapFloats(a, b);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, 1.0f);
  int i = 0, j = 0;
  void* p = &i;
  void* q = &j;
  SwapPointers(p, q);
  EXPECT_EQ(p, &j);
  EXPECT_EQ(q, &i);
}

TEST(GeometryDistances, TwinsAndTolerances) {
  // The offsets are 3, 4 and 12: 5 in the plane and 13 in space. A planar function that let Z in
  // would return 13.
  const TElementRec a{kOpDraw, 1, 1, 0}, b{kOpDraw, 4, 5, 12};
  for (float d : {PointDistance(a, b), Distance2D(a, b), VertexDistance(a, b),
                  VertexDistance2D(a, b)})
    EXPECT_FLOAT_EQ(d, 5);
  EXPECT_FLOAT_EQ(PointDistance3D(a, b), 13);

  struct Case {
    float dx, dy;
    // The first flag wants the straight distance below 0.001, the second wants each axis below it
    // on its own. Diagonal neighbours can pass the second and fail the first.
    bool same, nearly;
  };
  const Case cases[] = {
      {0.0009f, 0, true, true},
      {0.0011f, 0, false, false},
      {0.0009f, 0.0009f, false, true},  // 0.00127 apart, both within 0.001
      {0, -0.00099f, true, true},
      {0.001f, 0, false, false},        // 0.001 itself is not below 0.001
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
    const PointXY p0(0, 0), q0(c.dx, c.dy);
    EXPECT_EQ(SamePoint(p0, q0), c.same);
    EXPECT_EQ(Coincident2D(p0, q0), c.same);
    EXPECT_EQ(SameVertex(p0, q0), c.same);
    EXPECT_EQ(NearlySamePoint(p0, q0), c.nearly);
  }
}

TEST(GeometryDistances, InverseSlopeAndSteepPlunge) {
  EXPECT_FLOAT_EQ(InverseSlope(PointXY(0, 0), PointXY(2, 1)), 2);
  EXPECT_FLOAT_EQ(InverseSlope(PointXY(0, 0), PointXY(-3, -1)), 3);
  // A rise this small counts as level and yields 0, where the plain quotient would be about
  // 55,556.
  EXPECT_EQ(InverseSlope(PointXY(0, 0), PointXY(5, 0.00009f)), 0.0f);

  struct Case {
    const char* what;
    float az, bz, dist;
    bool steep;
  };
  // The drop must be more than five times the plane distance, so 10 over 2 just fails. The row
  // with A at 0.0009 falls about 5 over 0.1, far steeper than that, and is still refused because
  // of A's height.
  const Case cases[] = {
      {"drop of 10 over 1", 10, 0, 1, true},
      {"drop of 10 over 2: not more than five times", 10, 0, 2, false},
      {"A at 0.0009", 0.0009f, -5, 0.1f, false},
      {"drop of 0.0005", 1.0005f, 1.0f, 0, false},
      {"rising", 1, 3, 0, false},
      {"vertical plunge", 2, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsSteepPlunge(TElementRec{kOpDraw, 0, 0, c.az}, TElementRec{kOpDraw, c.dist, 0, c.bz}),
              c.steep);
  }
}

TEST(GeometryNumbers, RoundToDecimals) {
  struct Case {
    float value;
    int32_t n;
    float expected;
  };
  // Ties go to the even digit: 2.5 becomes 2 and 3.5 becomes 4. The tied inputs 0.125 and 0.375
  // are exact in binary, so they are true ties. The counts 6 and -1 round to a whole number, as 0
  // does, while 5 is still honoured.
  const Case cases[] = {
      {2.5f, 0, 2}, {3.5f, 0, 4}, {-2.5f, 0, -2}, {2.7f, 6, 3}, {2.7f, -1, 3},
      {0.125f, 2, 0.12f}, {0.375f, 2, 0.38f}, {1.23456f, 5, 1.23456f}, {7.77f, 1, 7.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " n=" << c.n);
    float v = c.value;
    RoundToDecimals(v, c.n);
    EXPECT_FLOAT_EQ(v, c.expected);
  }
}

TEST(GeometryNumbers, Trigonometry) {
  EXPECT_EQ(SafeTan(0), 0.0f);
  EXPECT_EQ(TanOrZero(0), 0.0f);
  EXPECT_NEAR(SafeTan(float(kPi / 4)), 1, 1e-6);
  EXPECT_EQ(TanOrZero(0.3f), SafeTan(0.3f));
  EXPECT_FLOAT_EQ(SafeArcSin(1), float(kPi / 2));
  EXPECT_FLOAT_EQ(SafeArcSin(-1), float(-kPi / 2));
  EXPECT_NEAR(SafeArcSin(0.5f), kPi / 6, 1e-6);
  EXPECT_NEAR(SafeArcSin(-0.5f), -kPi / 6, 1e-6);
  EXPECT_EQ(SafeArcSin(0), 0.0f);
  EXPECT_NEAR(ArcSinOf(0.5f), kPi / 6, 1e-6);
}

// Contours with a known sense: counter-clockwise is positive area with Y up,
// and ContourIsClockwise answers TRUE for it.
TEST(ContourSense, TrueMeansCounterClockwise) {
  struct Case {
    const char* what;
    std::vector<TElementRec> records;
    // False has two meanings: a clockwise contour, or input that gives no sense at all, as in the
    // last four rows.
    bool result;
  };
  // A closed contour repeats its first point at the end. When the leftmost point is the last
  // record, its next neighbour is therefore record 1, since record 0 is the same point again. The
  // three-record row turns counter-clockwise and still gives false, being too short.
  const Case cases[] = {
      {"counter-clockwise square",
       {Move(0, 0), Draw(1, 0), Draw(1, 1), Draw(0, 1), Draw(0, 0)}, true},
      {"clockwise square",
       {Move(0, 0), Draw(0, 1), Draw(1, 1), Draw(1, 0), Draw(0, 0)}, false},
      {"counter-clockwise triangle, leftmost point last (wraps to record 1)",
       {Move(0, 0), Draw(2, -1), Draw(2, 1), Draw(0, 0)}, true},
      {"clockwise triangle, leftmost point last",
       {Move(0, 0), Draw(2, 1), Draw(2, -1), Draw(0, 0)}, false},
      {"counter-clockwise with a repeated leftmost point",
       {Move(5, 0), Draw(5, 5), Draw(0, 5), Draw(0, 5), Draw(0, 0), Draw(5, 0)}, true},
      {"clockwise with a repeated leftmost point",
       {Move(5, 0), Draw(0, 0), Draw(0, 0.0005f), Draw(0, 5), Draw(5, 5), Draw(5, 0)}, false},
      {"counter-clockwise, leftmost edge vertical at the start",
       {Move(0, 0), Draw(4, 0), Draw(4, 3), Draw(0, 3), Draw(0, 0)}, true},
      {"three records", {Move(0, 0), Draw(1, 0), Draw(0, 1)}, false},
      {"leftmost at record 0", {Draw(-1, 0), Draw(1, 0), Draw(1, 1), Draw(0, 1)}, false},
      {"no draw records", {Move(0, 0), Move(1, 0), Move(1, 1), Move(0, 1)}, false},
      {"all one point", {Move(2, 2), Draw(2, 2), Draw(2, 2), Draw(2, 2)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ContourIsClockwise(c.records.data(), int32_t(c.records.size())), c.result);
  }
  // The count is positive, so only a check of the pointer itself can give this answer.
  EXPECT_FALSE(ContourIsClockwise(nullptr, 10));
}

TEST(ToolWidth, WidthAtDepth) {
  struct Case {
    const char* what;
    float depth, tip, flank, ball, shaft;
    // Measured from the axis, like the radii: the V tool at depth 1 gives 0.1 + tan 30 = about
    // 0.677.
    double width;
    uint8_t limited;
  };
  // The flag is set only when the flank would pass the shaft: 0.1 + 10 tan 30 is about 5.87, cut
  // to 3. The cylinder equals its shaft radius and stays unflagged. The tapered ball leaves its
  // cap at 80 degrees, 0.826 up, and the flank adds tan 10 over the remaining 1.174, about 1.192
  // in all.
  const Case cases[] = {
      {"V tool at depth 1", 1, 0.1f, 30, 0, 3, 0.1 + std::tan(kPi / 6), 0},
      {"V tool at depth 10 is held to the shaft", 10, 0.1f, 30, 0, 3, 3, 1},
      {"negative depth counts as 0", -2, 0.1f, 30, 0, 3, 0.1, 0},
      {"cylinder", 5, 1.5f, 0, 0, 1.5f, 1.5, 0},
      {"ball within its cap", 1, 0, 0, 2, 2, std::sqrt(3.0), 0},
      {"ball below its cap", 3, 0, 0, 2, 2, 2, 0},
      {"tapered ball", 2, 0, 10, 1, 3,
       std::sin(80 * kPi / 180) + std::tan(10 * kPi / 180) * (2 - (1 - std::cos(80 * kPi / 180))),
       0},
      // The ball's useful angle is held to arcsin(1 / 2); the flank then runs
      // past the shaft.
      {"ball on a shaft narrower than the ball", 5, 0, 30, 2, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TToolRec tool{};
    tool.PlungeDepth = c.depth;
    tool.TipRadius = c.tip;
    tool.FlankAngle = c.flank;
    tool.BallRadius = c.ball;
    tool.ShaftRadius = c.shaft;
    tool.WidthLimited = 1 - c.limited;  // the old flag never survives
    EXPECT_NEAR(ToolWidthAtDepth(tool), c.width, 1e-5);
    EXPECT_EQ(+tool.WidthLimited, c.limited);
    // The call changes the record: a depth of -2 must not remain in the field afterwards.
    EXPECT_GE(+tool.PlungeDepth, 0.0f);
  }
}

TEST(PlaneRise, RiseAcrossBox) {
  // v = 2x + 3y + 1 over a box 10 wide and 5 high.
  const TBoxRec box{{1, 0, 0}, {5, 10, 5}};
  float rx = -1, ry = -1;
  // The values 1, 3 and 4 are the plane at these three points. The rises are slope times box size:
  // 2 * 10 = 20 and 3 * 5 = 15.
  EXPECT_TRUE(PlaneRiseAcrossBox(PointXY(0, 0), PointXY(1, 0), PointXY(0, 1), 1, 3, 4, box, rx, ry));
  EXPECT_NEAR(rx, 20, 1e-5);
  EXPECT_NEAR(ry, 15, 1e-5);
  // The same plane from other points in another order.
  EXPECT_TRUE(
      PlaneRiseAcrossBox(PointXY(4, 1), PointXY(2, 3), PointXY(-1, 2), 12, 14, 5, box, rx, ry));
  EXPECT_NEAR(rx, 20, 1e-4);
  EXPECT_NEAR(ry, 15, 1e-4);

  struct Case {
    const char* what;
    PointXY p0, p1, p2;
  };
  // The last row is a proper triangle and is refused only for its place: its leftmost x, 10, is
  // already the box's right edge.
  const Case refused[] = {
      {"two points nearly the same", {0, 0}, {0.0005f, 0.0005f}, {0, 1}},
      {"collinear", {0, 0}, {1, 1}, {3, 3}},
      {"collinear horizontal", {0, 0}, {1, 0}, {3, 0}},
      {"leftmost point at the box's right edge", {10, 0}, {11, 0}, {10, 1}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    float x = -1, y = -1;
    EXPECT_FALSE(PlaneRiseAcrossBox(c.p0, c.p1, c.p2, 1, 2, 3, box, x, y));
    // A refusal must leave both rises as the caller set them.
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, -1.0f);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
