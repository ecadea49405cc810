// Scale geometry: tick placement of straight and circular scales, linear
// and by the arcsine law, the tick shapes, and the number lines beside the
// numbered ticks. Ticks are read back from the layer they were written to.
#include "signs/scale/scale_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fonts/text_layout.h"

#include "signs/scale/scale_texts.h"
#include "signs/scale_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;
using testing::V;

// Sets scale parameters, generates a scale and reads the result back, the ticks as contours from
// the layer file and the number lines from ScaleImage. The generators append to the current layer,
// so a test that generates several scales deletes the layer file before each one. ExpectTick
// compares the two ends of a line tick. The tests of tick shapes, of fitting a number to its tick
// and of crossing segments call those functions directly and need no layer.
class ScaleGeometry : public testing::ScaleFolder {};

// A line tick is two records: Op 11 opens the contour at the base line and Op 10 draws to the
// other end. The size is asserted first because the checks after it index both records; a failure
// leaves this helper, not the calling test.
void ExpectTick(const Records& tick, float x0, float y0, float x1, float y1) {
  ASSERT_EQ(tick.size(), 2u);
  EXPECT_EQ(tick[0].Op, 11);
  EXPECT_EQ(tick[1].Op, 10);
  EXPECT_NEAR(tick[0].X, x0, 1e-3);
  EXPECT_NEAR(tick[0].Y, y0, 1e-3);
  EXPECT_NEAR(tick[1].X, x1, 1e-3);
  EXPECT_NEAR(tick[1].Y, y1, 1e-3);
}

TEST_F(ScaleGeometry, StraightScaleOfTwoLevelsTicksEveryMillimetreAndNumbersTheFives) {
  ScaleParams.Length = 50;
  Level(1, 5, 8, 'J');
  Level(2, 1, 5);
  GenerateStraightScale(true, 13);
  const auto ticks = WrittenTicks();
  // Level 2 alone gives 50 / 1 + 1 = 51 places. The eleven ticks of level 1 fall on places of
  // level 2 and replace those ticks, adding none.
  ASSERT_EQ(ticks.size(), 51u);
  for (int x = 0; x <= 50; ++x)
    ExpectTick(ticks[size_t(x)], float(x), 0, float(x), x % 5 == 0 ? 8.0f : 5.0f);
  // Only level 1 is marked 'J', so the numbers stand at 0, 5, ... 50, which makes eleven.
  ASSERT_EQ(NumberLines(), 11);
  for (int i = 0; i < 11; ++i) {
    const TTextLineRec& line = ScaleImage->Lines[i];
    EXPECT_FLOAT_EQ(line.X, 5.0f * float(i));
    EXPECT_FLOAT_EQ(line.Y, 10.0f);  // the text offset above the base line
    EXPECT_EQ(line.Alignment, 90);
    EXPECT_EQ(V(line.Angle), 0.0f);
  }

  // A negative start counts up through zero: the last of the eleven numbers is -20 + 10 x 4 = 20.
  ASSERT_TRUE(ApplyScaleNumbers(-20, 4));
  const char* expected[] = {"-20", "-16", "-12", "-8", "-4", "0", "4", "8", "12", "16", "20"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(TextLineText(ScaleImage->Lines[i]), expected[i]);
}

TEST_F(ScaleGeometry, LevelOneOffDrawsNothing) {
  // An interval of 0 switches a level off. With level 1 off the whole scale stays empty, though
  // level 2 is complete and numbered.
  Level(1, 0, 8, 'J');
  Level(2, 5, 5, 'J');
  GenerateStraightScale(true, 13);
  EXPECT_TRUE(WrittenTicks().empty());
  EXPECT_EQ(NumberLines(), 0);
}

TEST_F(ScaleGeometry, OfCoincidingLevelsTheLowerNumberedDraws) {
  struct Case {
    float length, interval1, interval2;
    std::vector<float> tickLengths;  // level 1 draws 8, level 2 draws 5
  };
  // In the last two cases both levels share the tick at 0 and differ near 1: level 1 stands at 1,
  // level 2 at 1.04 or 1.06. The limit for merging two ticks therefore lies between 0.04 and 0.06.
  const Case cases[] = {
      {50, 5, 5, std::vector<float>(11, 8.0f)},  // equal intervals: level 2 never shows
      {1.5f, 1, 1.04f, {8, 8}},                  // 0.04 apart: one tick
      {1.5f, 1, 1.06f, {8, 8, 5}},               // 0.06 apart: two
  };
  for (const Case& c : cases) {
    std::string name;
    CurrentLayerFileName(name);
    DeleteFileIfExists(name);
    ScaleParams.Length = c.length;
    Level(1, c.interval1, 8);
    Level(2, c.interval2, 5);
    GenerateStraightScale(true, 13);
    // The base line is at Y 0, so the Y of a tick's last point is its length and tells which level
    // drew it.
    const auto ticks = WrittenTicks();
    ASSERT_EQ(ticks.size(), c.tickLengths.size()) << c.interval2;
    for (size_t i = 0; i < ticks.size(); ++i)
      EXPECT_FLOAT_EQ(ticks[i].back().Y, c.tickLengths[i]) << c.interval2 << " " << i;
  }
}

TEST_F(ScaleGeometry, CircularSweepRunsClockwiseFromStartToEnd) {
  struct Case {
    float start, end;
    float storedEnd;
    std::vector<float> polar;  // the ticks' polar angles in order
  };
  // Angles fall as the scale runs clockwise. From 30 to 120 the end becomes 120 - 360 = -240, a
  // sweep of 270 degrees with four ticks 90 apart. From 120 to 30 the end already lies below the
  // start and stays. Equal angles give a single tick, not a full circle.
  const Case cases[] = {{30, 120, -240, {30, -60, -150, -240}},
                        {120, 30, 30, {120, 30}},
                        {45, 45, 45, {45}}};
  for (const Case& c : cases) {
    std::string name;
    CurrentLayerFileName(name);
    DeleteFileIfExists(name);
    ScaleParams.OriginX = 50;
    ScaleParams.OriginY = 50;
    ScaleParams.Radius = 20;
    ScaleParams.StartAngle = c.start;
    ScaleParams.EndAngle = c.end;
    Level(1, 90, 8);
    ScaleKind = 2;
    GenerateCircularScale(true, 13);
    // The generator writes the turned end angle back into ScaleParams, so the parameters are not
    // the same after the call.
    EXPECT_EQ(V(ScaleParams.EndAngle), c.storedEnd);
    const auto ticks = WrittenTicks();
    ASSERT_EQ(ticks.size(), c.polar.size()) << c.start << " " << c.end;
    for (size_t i = 0; i < ticks.size(); ++i) {
      // Ticks point outwards along the radius, from 20 to 20 + 8 = 28 around the centre (50, 50).
      const double a = c.polar[i] * std::numbers::pi / 180;
      ExpectTick(ticks[i], float(50 + 20 * std::cos(a)), float(50 + 20 * std::sin(a)),
                 float(50 + 28 * std::cos(a)), float(50 + 28 * std::sin(a)));
    }
  }
}

TEST_F(ScaleGeometry, ArcsineDivisionWithOneStepPutsLevelTwoAtBothEnds) {
  ScaleParams.OriginX = 50;
  ScaleParams.OriginY = 10;
  // With this mapping the intervals 10 and 5 no longer act as distances; evenly divided, the
  // length of 100 would give eleven ticks of level 1 alone.
  ScaleParams.Mapping = 1;
  ScaleParams.ArcsineSteps = 1;
  Level(1, 10, 8);
  Level(2, 5, 5);
  GenerateStraightScale(true, 13);
  const auto ticks = WrittenTicks();
  ASSERT_EQ(ticks.size(), 3u);
  // The ticks run from right to left, at 50 + 50, 50 and 50 - 50, half the length to each side of
  // the origin. The heights tell the levels apart: 15 - 10 = 5 is level 2 at the ends, 18 - 10 = 8
  // is level 1 in the middle.
  ExpectTick(ticks[0], 100, 10, 100, 15);
  ExpectTick(ticks[1], 50, 10, 50, 18);
  ExpectTick(ticks[2], 0, 10, 0, 15);
}

TEST_F(ScaleGeometry, TickPositionsHangBelowOrCentreOnTheLine) {
  // For a tick of 8, 'U' runs from the line down to -8 and 'Z' from -4 to 4. The fixture's 'O',
  // used by the other tests, stands above the line.
  for (auto [letter, y0, y1] : {std::tuple{'U', 0.0f, -8.0f}, {'Z', -4.0f, 4.0f}}) {
    std::string name;
    CurrentLayerFileName(name);
    DeleteFileIfExists(name);
    ScaleParams.TickPosition = letter;
    ScaleParams.Length = 10;
    Level(1, 10, 8);
    GenerateStraightScale(true, 13);
    const auto ticks = WrittenTicks();
    ASSERT_EQ(ticks.size(), 2u);
    ExpectTick(ticks[1], 10, y0, 10, y1);
  }
}

TEST_F(ScaleGeometry, NumbersStopAtFourHundredLines) {
  ScaleParams.Length = 500;
  // 'Y' asks for numbers just as 'J' does in the other tests.
  Level(1, 1, 2, 'Y');
  GenerateStraightScale(true, 13);
  EXPECT_EQ(WrittenTicks().size(), 501u);
  // The limit holds for the numbers alone: all 501 ticks are drawn, the first 400 get a line, and
  // the last of these, index 399, stands at 399.
  EXPECT_EQ(NumberLines(), 400);
  EXPECT_FLOAT_EQ(ScaleImage->Lines[399].X, 399.0f);
}

TEST_F(ScaleGeometry, TickShapes) {
  struct Case {
    uint8_t shape;
    std::vector<std::pair<float, float>> points;
  };
  // Shapes are built 2 wide and 4 high, centred on X 0 with the base at Y 0. Closed shapes repeat
  // their first point, so the rectangle has five records and a triangle four. Shape 0 succeeds
  // with no records.
  const Case cases[] = {
      {0, {}},
      {1, {{0, 0}, {0, 4}}},
      {2, {{-1, 0}, {1, 0}, {1, 4}, {-1, 4}, {-1, 0}}},
      {4, {{-1, 0}, {1, 0}, {0, 4}, {-1, 0}}},
      {5, {{0, 0}, {1, 4}, {-1, 4}, {0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<TElementRec> r;
    ASSERT_TRUE(BuildTickShape(c.shape, 2, 4, r));
    ASSERT_EQ(r.size(), c.points.size()) << int(c.shape);
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].Op, i == 0 ? 11 : 10);
      EXPECT_FLOAT_EQ(r[i].X, c.points[i].first) << int(c.shape) << " " << i;
      EXPECT_FLOAT_EQ(r[i].Y, c.points[i].second) << int(c.shape) << " " << i;
    }
  }
  std::vector<TElementRec> r;
  // An unknown shape number is reported as a failure, unlike shape 0, which is a valid empty
  // shape.
  EXPECT_FALSE(BuildTickShape(6, 2, 4, r));
  // The ellipse: closed, within its box, starting on its right.
  ASSERT_TRUE(BuildTickShape(3, 2, 4, r));
  ASSERT_GT(r.size(), 4u);
  EXPECT_FLOAT_EQ(r.front().X, 1);
  EXPECT_FLOAT_EQ(r.front().Y, 2);
  EXPECT_FLOAT_EQ(r.back().X, 1);
  EXPECT_FLOAT_EQ(r.back().Y, 2);
  for (const TElementRec& p : r) {
    EXPECT_LE(std::fabs(p.X), 1.0f + 1e-4f);
    // The ellipse has its centre at (0, 2) and half axes 1 and 2, so its points satisfy x² + (y -
    // 2)² / 4 = 1.
    EXPECT_NEAR(p.X * p.X + (p.Y - 2) * (p.Y - 2) / 4, 1.0, 1e-3);
  }
}

TEST_F(ScaleGeometry, NumbersFitBesideTheirTicks) {
  struct Case {
    const char* what;
    char orientation;
    float tickAngle, offset;
    // Which point of the fitted frame lands on the anchor (50, 50).
    enum { BottomMiddle, RightMiddle, TopMiddle } at;
  };
  const Case cases[] = {
      {"horizontal on a scale at 0", 'H', 0.0f, 10, Case::BottomMiddle},
      {"horizontal on a scale at 90", 'H', float(std::numbers::pi / 2), 10, Case::RightMiddle},
      {"horizontal, offset below", 'H', 0.0f, -10, Case::TopMiddle},
  };
  for (const Case& c : cases) {
    TTextLineRec line = ScaleImage->Lines[0];
    SetTextLineFont(line, testing::kSignFont);
    SetTextLineText(line, "AA");
    line.Alignment = 90;
    line.X = 50;
    line.Y = 50;
    // LineSpacing carries the tick's angle, in radians, to the fitting; it is not a distance here.
    line.LineSpacing = c.tickAngle;
    TTextFrameRec frame{};
    // The frame must be measured first, because the fitting takes it as input and leaves its
    // corners at the final place.
    TextLineFrame(ScaleImage->Header, line, frame, false, 13, 0);
    FitScaleTextToTick(line, frame, c.orientation, c.offset);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const TFramePoint& p : frame.Corners) {
      minX = std::min(minX, p.X);
      maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
    // A frame shrunk to a point would put its bottom, right and top on the same spot, and the
    // three cases could no longer be told apart.
    ASSERT_GT(maxX - minX, 1.0f) << c.what;
    const float midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    switch (c.at) {
      case Case::BottomMiddle:
        EXPECT_NEAR(midX, 50, 1e-3) << c.what;
        EXPECT_NEAR(minY, 50, 1e-3) << c.what;
        break;
      case Case::RightMiddle:
        EXPECT_NEAR(maxX, 50, 1e-3) << c.what;
        EXPECT_NEAR(midY, 50, 1e-3) << c.what;
        break;
      case Case::TopMiddle:
        EXPECT_NEAR(midX, 50, 1e-3) << c.what;
        EXPECT_NEAR(maxY, 50, 1e-3) << c.what;
        break;
    }
  }
}

TEST_F(ScaleGeometry, SegmentCrossing) {
  TFramePoint hit{};
  ASSERT_TRUE(IntersectSegments({0, 0}, {4, 4}, {0, 4}, {4, 0}, hit));
  EXPECT_FLOAT_EQ(hit.X, 2);
  EXPECT_FLOAT_EQ(hit.Y, 2);
  // The lines would meet at (2, 2), but the first segment ends at (1, 1).
  EXPECT_FALSE(IntersectSegments({0, 0}, {1, 1}, {0, 4}, {4, 0}, hit));  // short of it
  EXPECT_FALSE(IntersectSegments({0, 0}, {4, 0}, {0, 1}, {4, 1}, hit));  // parallel
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
