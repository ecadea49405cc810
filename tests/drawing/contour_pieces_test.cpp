// The contour edits on records held in memory: section replacement and
// deletion, corner rounding, inserted and split segments, joins at
// crossings, new start points, removed segments and aligned vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing/contour_sections.h"
#include "drawing/contour_start.h"
#include "drawing/corner_rounding.h"
#include "drawing/segment_edits.h"
#include "support/element_file_io.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;
using testing::V;
using testing::Square;
using testing::SplitContours;

constexpr float kTol = 0.001f;


// "op x y" per record, to compare record lists as text.
std::string Text(const Records& r) {
  std::string s;
  char buffer[64];
  for (const TElementRec& e : r) {
    std::snprintf(buffer, sizeof buffer, "%d %g %g%s", int(e.Op), double(e.X), double(e.Y),
                  &e == &r.back() ? "" : ", ");
    s += buffer;
  }
  return s;
}

// A closed square whose move-to carries the object tag -7.
Records TaggedSquare() {
  Records r = Square(0, 0, 10, 10);
  r[0].Z = -7;
  return r;
}

TEST(SectionEdit, ResultsOnAClosedSquareByModeAndSide) {
  struct Case {
    const char* what;
    int32_t i1, i2;
    bool inner;
    uint8_t mode;
    std::vector<PointXY> points;
    const char* expected;
  } cases[] = {
      {"outer part replaced by a line starts and closes at P1", 1, 3, false, kSectionLine, {},
       "11 10 0, 10 10 10, 10 0 10, 10 10 0"},
      {"inner part replaced by a line keeps the start", 1, 3, true, kSectionLine, {},
       "11 0 0, 10 10 0, 10 0 10, 10 0 0"},
      {"inner part replaced by a corner", 1, 3, true, kSectionCorner, {{20, 20}},
       "11 0 0, 10 10 0, 10 20 20, 10 0 10, 10 0 0"},
      {"outer part replaced by a corner runs from P2 to P1", 1, 3, false, kSectionCorner,
       {{-5, 5}}, "11 -5 5, 10 10 0, 10 10 10, 10 0 10, 10 -5 5"},
      {"inner stretch deleted: two open contours meeting at the old start", 1, 3, true,
       kSectionDelete, {}, "11 0 10, 10 0 0, 11 0 0, 10 10 0"},
      {"outer stretch deleted: one open contour", 1, 3, false, kSectionDelete, {},
       "11 10 0, 10 10 10, 10 0 10"},
      {"deleting from the first vertex leaves only the tail", 0, 2, true, kSectionDelete, {},
       "11 10 10, 10 0 10, 10 0 0"},
      {"deleting up to the last vertex drops the lone last point", 2, 4, true, kSectionDelete,
       {}, "11 0 0, 10 10 0, 10 10 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Records r = TaggedSquare();
    ASSERT_TRUE(SectionPickValid(r, c.i1, c.i2, c.inner));
    const Records out = BuildSectionContour(r, c.i1, c.i2, c.inner, c.mode, c.points);
    EXPECT_EQ(Text(out), c.expected);
    // Every contour written carries the object tag on its move-to, apart
    // from the head of an inner deletion, which is record 0 itself.
    for (const Records& contour : SplitContours(out)) EXPECT_EQ(V(contour[0].Z), -7.0f);
  }
}

TEST(SectionEdit, PicksThatNameNoSectionAreRefused) {
  const Records square = Square(0, 0, 10, 10);
  const Records open = {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10)};
  EXPECT_FALSE(SectionPickValid(square, 2, 2, true));   // the same vertex twice
  EXPECT_FALSE(SectionPickValid(square, 1, 2, true));   // no vertex between the ends
  EXPECT_FALSE(SectionPickValid(square, 0, 3, false));  // the outer part holds none either
  EXPECT_TRUE(SectionPickValid(square, 1, 3, false));
  EXPECT_FALSE(SectionPickValid(open, 1, 3, false));    // an open contour has no outer part
  EXPECT_TRUE(SectionPickValid(open, 1, 3, true));
}

TEST(SectionEdit, DepthEndsGiveTheNewPointsDepthsByLength) {
  // Inner section from (10,0) depth 1 to (0,10) depth 3 along the path
  // (10,0) - (10,10) - (0,10): the corner halfway gets depth 2.
  const Records r = {Move(0, 0, -7), Draw3D(10, 0, 1), Draw(5, 5), Draw3D(0, 10, 3),
                     Draw(0, 0)};
  Records out = BuildSectionContour(r, 1, 3, true, kSectionCorner, {{10, 10}});
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(V(out[2].Op), kOpDraw3D);
  EXPECT_NEAR(V(out[2].Z), 2.0f, kTol);
  // Outer part of a closed contour with depth ends: the new start is a
  // move-to with the tag followed by a depth draw-to at the same point.
  const Records closed = {Move(0, 0, -7), Draw3D(10, 0, 1), Draw(10, 10), Draw3D(0, 10, 3),
                          Draw(0, 0)};
  out = BuildSectionContour(closed, 1, 3, false, kSectionCorner, {{0, 0}});
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(V(out[0].Op), kOpMove);
  EXPECT_EQ(V(out[0].Z), -7.0f);
  EXPECT_EQ(V(out[1].Op), kOpDraw3D);
  EXPECT_EQ(V(out[1].X), V(out[0].X));
  // From (0,10) depth 3 over (0,0) to (10,0) depth 1: halfway, depth 2.
  EXPECT_NEAR(V(out[1].Z), 2.0f, kTol);
  EXPECT_EQ(V(out.back().X), 0.0f);
  EXPECT_EQ(V(out.back().Y), 0.0f);
}

TEST(SectionEdit, ArcThroughAPointAndItsChordCases) {
  // Collinear points, and a through point on an end, give the chord.
  EXPECT_TRUE(SectionArcPoints({0, 0}, {5, 0}, {10, 0}).empty());
  EXPECT_TRUE(SectionArcPoints({0, 0}, {0, 0}, {10, 0}).empty());
  EXPECT_TRUE(SectionArcPoints({0, 0}, {10, 0}, {10, 0}).empty());
  // A half circle through (5,5): every point lies on the circle about (5,0).
  const auto arc = SectionArcPoints({0, 0}, {5, 5}, {10, 0});
  ASSERT_GT(arc.size(), 3u);
  for (const PointXY& p : arc) EXPECT_NEAR(std::hypot(p.X - 5, p.Y), 5, 0.01);
  EXPECT_GT(arc[arc.size() / 2].Y, 4.0f);
}

TEST(SectionEdit, CurveTangentsComeFromTheNeighbours) {
  const Records r = Square(0, 0, 30, 30);  // P1 (30,0) at 1, P2 (0,30) at 3
  PointXY c1, c2;
  ASSERT_TRUE(SectionTangentControls(r, 1, 3, true, c1, c2));
  const float d = std::hypot(30.0f, 30.0f) / 3;
  EXPECT_NEAR(V(c1.X), 30, kTol);  // towards (30,30)
  EXPECT_NEAR(V(c1.Y), d, kTol);
  EXPECT_NEAR(V(c2.X), d, kTol);
  EXPECT_NEAR(V(c2.Y), 30, kTol);
  // A neighbour on its end point is refused.
  const Records doubled = {Move(0, 0), Draw(30, 0), Draw(30, 0), Draw(0, 30), Draw(0, 0)};
  EXPECT_FALSE(SectionTangentControls(doubled, 1, 3, true, c1, c2));
  // The curve ends on the end point.
  const auto curve = SectionCurvePoints({0, 0}, {5, 10}, {10, 0}, false, {}, {});
  ASSERT_FALSE(curve.empty());
  EXPECT_NEAR(V(curve.back().X), 10, kTol);
  EXPECT_NEAR(V(curve.back().Y), 0, kTol);
}

TEST(CornerRounding, TangentArcAtARightTurn) {
  PointXY t1;
  float start = 0, sweep = 0;
  ASSERT_TRUE(TangentArcAtCorner({0, 0}, {10, 0}, {10, 10}, 2, t1, start, sweep));
  EXPECT_NEAR(V(t1.X), 8, kTol);
  EXPECT_NEAR(V(t1.Y), 0, kTol);
  EXPECT_NEAR(sweep, std::numbers::pi / 2, 1e-5);
  std::vector<PointXY> points;
  ASSERT_TRUE(CornerPoints({0, 0}, {10, 0}, {10, 10}, 2, kCornerTangentArc, points));
  EXPECT_NEAR(V(points.front().X), 8, kTol);
  EXPECT_NEAR(V(points.back().X), 10, kTol);
  EXPECT_NEAR(V(points.back().Y), 2, kTol);
  for (const PointXY& p : points) EXPECT_NEAR(std::hypot(p.X - 8, p.Y - 2), 2, 0.01);
  // The chamfer joins the same two tangent points.
  ASSERT_TRUE(CornerPoints({0, 0}, {10, 0}, {10, 10}, 2, kCornerChamfer, points));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(V(points[1].X), 10, kTol);
  EXPECT_NEAR(V(points[1].Y), 2, kTol);
}

TEST(CornerRounding, RadiusTooLargeFailsForKinds1And3Only) {
  std::vector<PointXY> points;
  EXPECT_FALSE(CornerPoints({0, 0}, {10, 0}, {10, 10}, 20, kCornerTangentArc, points));
  EXPECT_FALSE(CornerPoints({0, 0}, {10, 0}, {10, 10}, 20, kCornerChamfer, points));
  ASSERT_TRUE(CornerPoints({0, 0}, {10, 0}, {10, 10}, 20, kCornerArcAboutCorner, points));
  EXPECT_NEAR(V(points.front().X), -10, kTol);  // 20 back from P along PA
  EXPECT_NEAR(V(points.back().X), 10, kTol);    // 20 on from P along PB
  EXPECT_NEAR(V(points.back().Y), 20, kTol);
  // Degenerate and turning-back corners fail for every kind.
  EXPECT_FALSE(CornerPoints({0, 0}, {0.01f, 0}, {10, 10}, 1, kCornerTangentArc, points));
  EXPECT_FALSE(CornerPoints({0, 0}, {10, 0}, {0, 0.001f}, 1, kCornerTangentArc, points));
  EXPECT_FALSE(CornerPoints({0, 0}, {0.005f, 0}, {10, 10}, 1, kCornerArcAboutCorner, points));
}

TEST(CornerRounding, CollinearCornerKeepsTheShape) {
  PointXY t1;
  float start = 0, sweep = 1;
  ASSERT_TRUE(TangentArcAtCorner({0, 0}, {5, 0}, {10, 0}, 2, t1, start, sweep));
  EXPECT_EQ(sweep, 0.0f);
  EXPECT_NEAR(V(t1.X), 5, kTol);
}

TEST(CornerRounding, StartOfAClosedContourAndEndsOfAnOpenOne) {
  const Records square = TaggedSquare();
  std::vector<PointXY> points;
  ASSERT_TRUE(CornerPoints({0, 10}, {0, 0}, {10, 0}, 2, kCornerTangentArc, points));
  const Records out = ContourWithCorner(square, 0, points);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(V(out[0].Op), kOpMove);
  EXPECT_EQ(V(out[0].Z), -7.0f);
  EXPECT_NEAR(V(out[0].X), 0, kTol);  // T1 on the last side, (0, 2)
  EXPECT_NEAR(V(out[0].Y), 2, kTol);
  EXPECT_EQ(V(out.back().X), V(out[0].X));
  EXPECT_EQ(V(out.back().Y), V(out[0].Y));
  EXPECT_EQ(out.size(), points.size() + 4);  // the new points, 3 old vertices, the closing point
  // The ends of an open contour are no corners: nothing is built.
  const Records open = {Move(0, 0), Draw(10, 0), Draw(10, 10)};
  EXPECT_TRUE(ContourWithCorner(open, 0, points).empty());
  EXPECT_TRUE(ContourWithCorner(open, 2, points).empty());
  EXPECT_EQ(ContourWithCorner(open, 1, {{8, 0}, {10, 2}}).size(), 4u);
}

TEST(SegmentEdit, InsertedVertexDepthAndSplit) {
  const TElementRec v = InsertedVertex(Draw3D(0, 0, 1), Draw3D(10, 0, 5), {2.5f, 0});
  EXPECT_EQ(V(v.Op), kOpDraw3D);
  EXPECT_NEAR(V(v.Z), 2.0f, kTol);
  EXPECT_EQ(InsertedVertex(Draw(0, 0), Draw3D(10, 0, 5), {2.5f, 0}).Op, kOpDraw);
  const Records r = {Move(0, 0, -7), Draw(10, 0), Draw(10, 10)};
  EXPECT_EQ(Text(ContourWithVertex(r, 2, Draw(12, 5))),
            "11 0 0, 10 10 0, 10 12 5, 10 10 10");
  EXPECT_EQ(Text(SplitContour(r, 2, {10, 4})), "11 0 0, 10 10 0, 10 10 4, 11 10 4, 10 10 10");
  PointXY foot;
  EXPECT_TRUE(FootOnSegment({0, 0}, {10, 0}, {4, 3}, foot));
  EXPECT_NEAR(V(foot.X), 4, kTol);
  EXPECT_FALSE(FootOnSegment({0, 0}, {10, 0}, {11, 3}, foot));
  EXPECT_FALSE(FootOnSegment({3, 3}, {3, 3}, {3, 4}, foot));
}

TEST(SegmentEdit, ClosingAddsTheStartOnlyWhenNeeded) {
  EXPECT_EQ(Text(ClosedContour({Move(0, 0, -7), Draw(10, 0), Draw(10, 10)})),
            "11 0 0, 10 10 0, 10 10 10, 10 0 0");
  EXPECT_EQ(ClosedContour(Square(0, 0, 10, 10)).size(), 5u);
  EXPECT_EQ(ClosedContour({Move(0, 0), Draw(10, 0)}).size(), 2u);
}

TEST(SegmentEdit, JoinAtTheCrossingOfTwoSegmentLines) {
  TElementRec x{};
  const TElementRec s1[2] = {Draw(0, 0), Draw(4, 0)};
  const TElementRec s2[2] = {Draw(10, 2), Draw(10, 8)};
  ASSERT_TRUE(LineCrossing(s1, s2, x));
  EXPECT_NEAR(V(x.X), 10, kTol);
  EXPECT_NEAR(V(x.Y), 0, kTol);
  const TElementRec parallel[2] = {Draw(0, 5), Draw(4, 5)};
  EXPECT_FALSE(LineCrossing(s1, parallel, x));
  // (0,0)-(4,0) then a detour, then (10,2)-(10,8).
  const Records r = {Move(0, 0), Draw(4, 0), Draw(6, -3), Draw(10, 2), Draw(10, 8)};
  EXPECT_EQ(Text(JoinedAtCrossing(r, 1, 4, {10, 0})), "11 0 0, 10 10 0, 10 10 8");
  // The second segment before the first: the stretch between them closes.
  EXPECT_EQ(Text(JoinedAtCrossing(r, 4, 1, {10, 0})),
            "11 10 0, 10 4 0, 10 6 -3, 10 10 2, 10 10 0");
}

TEST(ContourStart, RestartAndSegmentRemoval) {
  const Records square = TaggedSquare();
  EXPECT_EQ(Text(RestartedContour(square, 2)), "11 10 10, 10 0 10, 10 0 0, 10 10 0, 10 10 10");
  // The present start again (picked as its closing record) changes nothing.
  EXPECT_EQ(Text(RestartedContour(square, 4)), Text(square));
  const Records line = {Move(0, 0), Draw(1, 0), Draw(2, 0), Draw(3, 0)};
  EXPECT_EQ(Text(ContourWithoutSegment(line, 1)), "11 1 0, 10 2 0, 10 3 0");
  EXPECT_EQ(Text(ContourWithoutSegment(line, 3)), "11 0 0, 10 1 0, 10 2 0");
  EXPECT_EQ(Text(ContourWithoutSegment(line, 2)), "11 0 0, 10 1 0, 11 2 0, 10 3 0");
}

TEST(ContourStart, AligningTheStartOfAClosedContourMovesItsClosingVertex) {
  Records r = Square(0, 0, 10, 10);
  r.push_back(Move(20, 20));
  r.push_back(Draw(30, 20));
  ASSERT_TRUE(ProjectVertexOntoLine(r, 0, {-5, 3}, {5, 3}));
  EXPECT_EQ(V(r[0].Y), 3.0f);
  EXPECT_EQ(V(r[4].Y), 3.0f);
  EXPECT_EQ(V(r[5].Y), 20.0f);  // the next contour stays
  EXPECT_FALSE(ProjectVertexOntoLine(r, 1, {1, 1}, {1, 1}));
  EXPECT_EQ(V(r[1].X), 10.0f);
  // A typed angle above 360 gives no direction; one within gives a point
  // 10 along it, and two values a point.
  PointXY b;
  EXPECT_FALSE(TypedDirection("400", {0, 0}, b));
  ASSERT_TRUE(TypedDirection("90", {1, 1}, b));
  EXPECT_NEAR(V(b.X), 1, kTol);
  EXPECT_NEAR(V(b.Y), 11, kTol);
  ASSERT_TRUE(TypedDirection("4 5", {1, 1}, b));
  EXPECT_EQ(V(b.X), 4.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
