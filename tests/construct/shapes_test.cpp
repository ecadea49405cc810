// Polygons, stars, rectangles, ellipses and splines: the geometry, and the
// constructions driven with paced clicks and typed values.
#include "construct/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "construct/splines.h"
#include "construct_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ConstructFixture;
using testing::Mv;
using testing::Rec;
using testing::V;
// Checks shape construction on two levels. The plain TEST cases call geometry functions directly,
// with numbers small enough to verify by hand. The fixture cases queue typed answers or mouse
// clicks in the order the construction asks for them, pass them to Run with a command code, and
// read the resulting records back through Layer. Polygon, star and plain rectangle outlines repeat
// their first point at the end, so they have one record more than they have vertices. The spline
// cases also depend on the sample count and the starting layer, which must be written before Run.
constexpr float kTol = 0.001f;

class ShapesTest : public ConstructFixture {};

// Whether consecutive points form horizontal and vertical sides only.
bool AxisAligned(const std::vector<TProfilePointRec>& p) {
  // A side fails only if both differences exceed kTol. Lists of zero or one point pass, so a
  // caller that relies on the result has to check the size as well.
  for (size_t i = 1; i < p.size(); ++i)
    if (std::fabs(p[i].X - p[i - 1].X) > kTol && std::fabs(p[i].Y - p[i - 1].Y) > kTol) return false;
  return true;
}

TEST(ShapeGeometry, PolygonKindsPlaceTheirVertices) {
  // Kind 2 rests on a horizontal side, kind 1 stands on a vertex.
  const auto square = PolygonPoints(2, 4, 0, 10, 0, 0);
  ASSERT_EQ(square.size(), 5u);
  EXPECT_TRUE(AxisAligned(square));
  // The corners of a resting square lie at 45 degrees on the circle, so |X| is 10 / sqrt(2) =
  // 7.071. Taking the absolute value leaves open which corner comes first.
  EXPECT_NEAR(std::fabs(square[0].X), 10 / std::sqrt(2.0), kTol);
  EXPECT_EQ(V(square[4].X), V(square[0].X));
  EXPECT_EQ(V(square[4].Y), V(square[0].Y));
  const auto diamond = PolygonPoints(1, 4, 0, 10, 0, 0);
  EXPECT_FALSE(AxisAligned(diamond));
  // With angle 0 the first vertex lies directly to the right of the centre, at radius 10.
  EXPECT_NEAR(V(diamond[0].X), 10, kTol);
  EXPECT_NEAR(V(diamond[0].Y), 0, kTol);
  // Kind 3: the sides touch the circle of the typed radius.
  const auto hexagon = PolygonPoints(3, 6, 0, 10, 5, 5);
  for (size_t i = 1; i < hexagon.size(); ++i) {
    // The midpoint of a side, taken relative to the centre (5, 5), is where that side touches the
    // circle.
    const double mx = (hexagon[i].X + hexagon[i - 1].X) / 2 - 5;
    const double my = (hexagon[i].Y + hexagon[i - 1].Y) / 2 - 5;
    EXPECT_NEAR(std::hypot(mx, my), 10, kTol);
  }
  // The vertices lie outside that circle: half a side spans 30 degrees, which gives 10 / cos(30) =
  // 11.547.
  EXPECT_NEAR(std::hypot(hexagon[0].X - 5, hexagon[0].Y - 5), 10 / std::cos(std::numbers::pi / 6), kTol);
  // Kind 4 is kind 3 resting on a side.
  EXPECT_TRUE(AxisAligned(PolygonPoints(4, 4, 0, 10, 0, 0)));
}

// Counts 2 and 21 lie just outside the accepted range. The angle limit is exclusive: 360 fails
// while -359.9 passes. A fractional count such as 4.4 becomes 4, and 1e30 does not fit an int, so
// it has to be refused before any conversion.
TEST(ShapeGeometry, CountAndAngleAreCheckedBeforeUse) {
  struct Case {
    const char* text;
    bool ok;
    int n;
    float angle;
  } cases[] = {{"5", true, 5, 0},     {"4.4 30", true, 4, 30}, {"2", false, 0, 0},
               {"21", false, 0, 0},   {"5 360", false, 0, 0},  {"5 -359.9", true, 5, -359.9f},
               {"", false, 0, 0},     {"1e30", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int n = 0;
    float angle = 0;
    EXPECT_EQ(ParseCountAndAngle(c.text, n, angle), c.ok);
    // The outputs are compared only on success; what a refusal leaves in them is not fixed here.
    if (c.ok) {
      EXPECT_EQ(n, c.n);
      EXPECT_FLOAT_EQ(angle, c.angle);
    }
  }
}

TEST_F(ShapesTest, PolygonKind2WithFourCornersIsASquareOnItsSide) {
  std::deque<platform::Message> steps;
  Type(steps, "50 50");
  Type(steps, "4");
  Type(steps, "10");
  Run(110, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Op, kOpMove);
  for (size_t i = 1; i < r.size(); ++i) {
    EXPECT_EQ(r[i].Op, kOpDraw);
    EXPECT_TRUE(std::fabs(r[i].X - r[i - 1].X) < kTol || std::fabs(r[i].Y - r[i - 1].Y) < kTol) << i;
    EXPECT_NEAR(std::hypot(r[i].X - 50, r[i].Y - 50), 10, kTol);
  }
  EXPECT_EQ(r[4].X, r[0].X);
  EXPECT_EQ(r[4].Y, r[0].Y);
}

// The typed answers are centre, tips, first radius and second radius. Vertices alternate between
// the radii, beginning with the second: even indices lie 20 from the centre, odd ones 10. Five
// tips give 10 vertices plus the closing record.
TEST_F(ShapesTest, StarWithFiveTipsHasTenVerticesAndStartsOnTheSecondRadius) {
  std::deque<platform::Message> steps;
  Type(steps, "50 50");
  Type(steps, "5");
  Type(steps, "10");
  Type(steps, "20");
  Run(122, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 11u);
  for (size_t i = 0; i < 10; ++i)
    EXPECT_NEAR(std::hypot(r[i].X - 50, r[i].Y - 50), i % 2 == 0 ? 20 : 10, kTol) << i;
  EXPECT_NEAR(r[0].X, 70, kTol);
  EXPECT_EQ(r[10].X, r[0].X);
  EXPECT_EQ(r[10].Y, r[0].Y);
}

// The refused "2" uses up one answer and the count is asked for again, so "6 30" is read as six
// corners turned by 30 degrees and "10" as the radius. The first vertex is then (50 + 10 cos 30,
// 50 + 10 sin 30) = (58.66, 55).
TEST_F(ShapesTest, ARefusedCountAsksAgain) {
  std::deque<platform::Message> steps;
  Type(steps, "50 50");
  Type(steps, "2");
  Type(steps, "6 30");
  Type(steps, "10");
  Run(109, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 7u);
  EXPECT_NEAR(r[0].X, 50 + 10 * std::cos(std::numbers::pi / 6), kTol);
  EXPECT_NEAR(r[0].Y, 55, kTol);
}

// The second corner (0, 5) lies left of and below the first. The move record takes the smaller
// coordinates, and the op 24 record carries the size, 10 - 0 = 10 by 10 - 5 = 5, not a position.
TEST_F(ShapesTest, ObjectRectangleDraggedBackwardsStoresItsLowerLeftCornerAndSize) {
  std::deque<platform::Message> steps;
  Type(steps, "10 10");
  Type(steps, "0 5");
  Run(230, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_FLOAT_EQ(r[0].X, 0);
  EXPECT_FLOAT_EQ(r[0].Y, 5);
  EXPECT_FLOAT_EQ(r[0].Z, -1);
  EXPECT_EQ(r[1].Op, 24);
  EXPECT_FLOAT_EQ(r[1].X, 10);
  EXPECT_FLOAT_EQ(r[1].Y, 5);
  EXPECT_FLOAT_EQ(r[1].Z, -1);
}

// Each kind reads the second answer differently. For 119 the far corner mirrors the typed one
// through the centre: 2 * 10 - 0 = 20 and 2 * 10 - 5 = 15. For 120 half the size goes to each
// side: 10 - 4 = 6 and 10 + 4 = 14.
TEST_F(ShapesTest, RectangleKindsReadTheirTypedValues) {
  struct Case {
    int16_t code;
    const char* second;
    float x1, y1, x2, y2;
  } cases[] = {{118, "30 20", 10, 10, 30, 20},   // corner + corner
               {119, "0 5", 0, 5, 20, 15},       // centre + corner
               {120, "8 4", 6, 8, 14, 12},       // centre + size
               {121, "-4 6", 10, 10, 6, 16}};    // corner + offsets
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Empties the layer so that the five records counted below belong to this case alone.
    WriteLayer({});
    std::deque<platform::Message> steps;
    Type(steps, "10 10");
    Type(steps, c.second);
    Run(c.code, steps);
    const auto r = Layer();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_FLOAT_EQ(r[0].X, c.x1);
    EXPECT_FLOAT_EQ(r[0].Y, c.y1);
    // Record 2 is the corner diagonally opposite the start.
    EXPECT_FLOAT_EQ(r[2].X, c.x2);
    EXPECT_FLOAT_EQ(r[2].Y, c.y2);
    EXPECT_EQ(r[4].X, r[0].X);
    EXPECT_EQ(r[4].Y, r[0].Y);
  }
}

TEST_F(ShapesTest, EllipseByTwoCornersAndByCentreAndRadii) {
  std::deque<platform::Message> steps;
  Type(steps, "0 0");
  Type(steps, "20 10");
  Run(97, steps);
  auto r = Layer();
  ASSERT_GT(r.size(), 10u);
  EXPECT_FLOAT_EQ(r[0].X, 20);
  EXPECT_FLOAT_EQ(r[0].Y, 5);
  // The corners give centre (10, 5) and radii 10 and 5, so each point must satisfy the normalised
  // ellipse equation.
  for (const Rec& p : r) EXPECT_NEAR(std::pow((p.X - 10) / 10, 2) + std::pow((p.Y - 5) / 5, 2), 1, 0.01);
  // The object form: the start point and one radii record.
  WriteLayer({});
  steps.clear();
  Type(steps, "50 50");
  Type(steps, "-8 3");
  Run(234, steps);
  r = Layer();
  ASSERT_EQ(r.size(), 2u);
  // The sign of a typed radius moves the start point, 50 - 8 = 42, while the stored radius is
  // positive.
  EXPECT_FLOAT_EQ(r[0].X, 42);
  EXPECT_EQ(r[1].Op, 20);
  EXPECT_FLOAT_EQ(r[1].X, 8);
  EXPECT_FLOAT_EQ(r[1].Y, 3);
}

// --- Splines ---------------------------------------------------------------------------------

TEST(SplineGeometry, SpanMeetsItsEndsAndAkimaDoesNotOvershoot) {
  const auto p0 = MakeProfilePointRec(10, 0, 0), p1 = MakeProfilePointRec(10, 10, 0);
  const TSplineSpan span = SplineSpan(p0, p1, {0, 1}, {0, -1});
  const auto end = SplineSample(span, span.L);
  EXPECT_NEAR(V(end.X), 10, 1e-4);
  EXPECT_NEAR(V(end.Y), 0, 1e-4);
  EXPECT_GT(V(SplineSample(span, span.L / 2).Y), 0);
  // Three collinear chords and a turn: the tangent at a point inside the
  // straight part follows it.
  const TSplineVector t = AkimaTangent({1, 0}, {1, 0}, {1, 0}, {0, 1});
  // The turn in the fourth chord must not pull the tangent; a plain average of the four would give
  // (0.75, 0.25).
  EXPECT_NEAR(t.X, 1, 1e-9);
  EXPECT_NEAR(t.Y, 0, 1e-9);
  // Equal weights: the mean of the two chords.
  const TSplineVector m = AkimaTangent({1, 0}, {1, 0}, {0, 1}, {0, 1});
  // Neither pair of neighbouring chords differs, so Akima's weights are both zero and would divide
  // 0 by 0 without this fallback.
  EXPECT_NEAR(m.X, 0.5, 1e-9);
  EXPECT_NEAR(m.Y, 0.5, 1e-9);
  // Points on one spot have the least chord, not a division by zero.
  double length = 0;
  const TSplineVector u = UnitChord(p0, p0, length);
  EXPECT_DOUBLE_EQ(length, kLeastChord);
  EXPECT_TRUE(std::isfinite(u.X) && std::isfinite(u.Y));
}

class SplineTest : public ConstructFixture {
 protected:
  // Reads the whole block first so that changing byte 9 leaves the other settings as they were.
  void SetSamples(uint8_t n) {
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    display[9] = n;
    WriteSection(3, display, sizeof display);
  }
  // A click with Ctrl held adds its own point and ends the curve.
  static void CtrlClickAt(std::deque<platform::Message>& steps, float x, float y) {
    const auto [px, py] = Pixel(x, y);
    steps.push_back(testing::MoveTo(px, py));
    steps.push_back(testing::Mouse(platform::kMsgLeftDown, px, py,
                                   platform::kKeyStateLeft | platform::kKeyStateCtrl));
    steps.push_back(testing::Mouse(platform::kMsgLeftUp, px, py, platform::kKeyStateCtrl));
  }
};

// The curve starts at the point already on the layer. Four clicks make four spans of ten samples,
// 40 draws after the one existing move.
TEST_F(SplineTest, FourMorePointsWithTenSamplesWriteFortyPointsThroughThem) {
  SetSamples(10);
  WriteLayer({Mv(10, 10)});
  std::deque<platform::Message> steps;
  ClickAt(steps, 30, 40);
  ClickAt(steps, 50, 20);
  ClickAt(steps, 70, 40);
  CtrlClickAt(steps, 90, 10);
  Run(95, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 41u);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].Op, kOpDraw);
  // Every tenth sample is a clicked point.
  const float through[4][2] = {{30, 40}, {50, 20}, {70, 40}, {90, 10}};
  for (int k = 0; k < 4; ++k) {
    // Record 0 is the old start point, so click k sits at index 10 * (k + 1). The tolerance allows
    // for clicks landing on whole pixels.
    EXPECT_NEAR(r[size_t(10 * (k + 1))].X, through[k][0], 0.3) << k;
    EXPECT_NEAR(r[size_t(10 * (k + 1))].Y, through[k][1], 0.3) << k;
  }
}

TEST_F(SplineTest, ACurveEndedEarlyWritesNoPointsAndTheObjectFormWritesThroughPoints) {
  SetSamples(10);
  WriteLayer({Mv(10, 10)});
  std::deque<platform::Message> steps;
  ClickAt(steps, 30, 40);
  CtrlClickAt(steps, 50, 20);
  Run(95, steps);
  // The start point and two clicks are too few, so the layer keeps its single move and the next
  // run begins from the same place.
  EXPECT_EQ(Layer().size(), 1u);

  steps.clear();
  ClickAt(steps, 30, 40);
  ClickAt(steps, 50, 20);
  CtrlClickAt(steps, 70, 40);
  Run(218, steps);
  const auto r = Layer();
  // Op 17 a third along the first chord, op 18 at each span end, op 17 and op 0 at the end.
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[1].Op, 17);
  // The first chord runs from X 10 to X 30, so a third of it ends at 16.67. The seven records are
  // the start, one op 17, three op 18, one op 17 and the final op 0.
  EXPECT_NEAR(r[1].X, 10 + 20.0f / 3, 0.3);
  EXPECT_EQ(r[2].Op, 18);
  EXPECT_EQ(r[4].Op, 18);
  EXPECT_NEAR(r[4].X, 70, 0.3);
  EXPECT_EQ(r[5].Op, 17);
  EXPECT_EQ(r[6].Op, 0);
  EXPECT_NEAR(r[6].Y, 40, 0.3);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
