/*
 * Runs the flat pattern generators on small boxes and reads back the move and draw records they
 * write. Some generators write to the file they are given, while the slanted lines and the
 * hatching go to kFlatPatternFile, so a result has to be read before the next call replaces it.
 * Patterns with few strokes are compared record by record through ExpectRecords; spirals,
 * concentric figures and hatching are checked by size, end points or box limits with a tolerance
 * of 0.001. Refusals and failures show in message boxes, PendingErrorCode and ReliefState.
 */
#include "raster/patterns/pattern_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/silent_files.h"
#include "pattern_fixture.h"
#include "raster/patterns/pattern_files.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::Records;

class PatternGeneratorTest : public testing::PatternFixture {};

// The size check comes first because it ends this helper before a shorter result could be indexed
// past its end; the calling test still goes on. Z is compared with 0 and not with the wanted
// record, since a flat pattern carries no depth.
void ExpectRecords(const Records& got, const Records& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Op, want[i].Op);
    EXPECT_FLOAT_EQ(got[i].X, want[i].X);
    EXPECT_FLOAT_EQ(got[i].Y, want[i].Y);
    EXPECT_FLOAT_EQ(got[i].Z, 0.0f);
  }
}

TEST_F(PatternGeneratorTest, ParallelLinesAsMeanderOrSeparateStrokes) {
  struct Case {
    char letter;
    TPatternBox box;
    float w;
    Records want;
  };
  // Lines are laid at the spacing until the next one would leave the box. Height 4 at spacing 1.5
  // gives Y 4, 2.5 and 1, because -0.5 is outside. Width 3 at spacing 1 comes out even, so both
  // edges get a line: X 0, 1, 2 and 3.
  const Case cases[] = {
      // One stroke joined at alternate ends.
      {'H', {0, 0, 10, 4}, 1.5f,
       {Move(0, 4), Draw(10, 4), Draw(10, 2.5f), Draw(0, 2.5f), Draw(0, 1), Draw(10, 1)}},
      // The same lines, each from a move, all left to right.
      {'I', {0, 0, 10, 4}, 1.5f,
       {Move(0, 4), Draw(10, 4), Move(0, 2.5f), Draw(10, 2.5f), Move(0, 1), Draw(10, 1)}},
      {'W', {0, 0, 3, 5}, 1,
       {Move(0, 0), Draw(0, 5), Move(1, 0), Draw(1, 5), Move(2, 0), Draw(2, 5), Move(3, 0),
        Draw(3, 5)}},
      {'V', {0, 0, 2, 5}, 1,
       {Move(0, 5), Draw(0, 0), Draw(1, 0), Draw(1, 5), Draw(2, 5), Draw(2, 0)}},
      // No geometry at all.
      {'J', {0, 0, 10, 4}, 1, {}},
      {'X', {0, 0, 10, 4}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    // The file name is shared by the cases, so the empty result for 'J' also shows that the six
    // records of 'V' before it are gone.
    WritePatternLines(c.letter, 'A', "lines.TMP", c.box, c.w, 0);
    ExpectRecords(GetRecords("lines.TMP"), c.want);
  }
}

TEST_F(PatternGeneratorTest, RadialStarStepsItsRaysByTwoPiOverTheRoundedCount) {
  WritePatternLines('M', 'A', "star.TMP", {0, 0, 20, 20}, 2, 0);
  const Records r = GetRecords("star.TMP");
  // n = round(2 pi / (2 / 10)) = 31 steps from 2 pi down to 0: 32 rays,
  // traced centre-end, end-centre, ... as one stroke.
  ASSERT_EQ(r.size(), 64u);
  EXPECT_EQ(r[0].Op, kOpMove);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].Op, kOpDraw);
  EXPECT_FLOAT_EQ(r[0].X, 10);
  EXPECT_FLOAT_EQ(r[1].X, 20);
  const double step = 2 * std::numbers::pi / 31;
  // Each ray takes two records and every second ray runs backward, so r[2] is the outer end of ray
  // 1 and r[5] that of ray 2. The angles fall from 2 pi, which atan2 returns as small negative
  // values: -0.203 and -0.405.
  EXPECT_NEAR(std::atan2(r[2].Y - 10.0, r[2].X - 10.0), -step, 1e-5);
  EXPECT_NEAR(std::atan2(r[5].Y - 10.0, r[5].X - 10.0), -2 * step, 1e-5);
  EXPECT_FLOAT_EQ(r[3].X, 10);  // back at the centre between the outer joins
  EXPECT_FLOAT_EQ(r[3].Y, 10);
}

TEST_F(PatternGeneratorTest, ASpacingBelowOneThousandthIsRefusedBeforeAnythingIsWritten) {
  // NaN is listed because every ordered comparison with it is false, so a plain "less than" test
  // would let it through.
  for (float w : {0.0f, 0.0009f, std::nanf("")}) {
    SCOPED_TRACE(w);
    // A file left by the previous spacing would make the Exists check below meaningless.
    EraseFileIfPresent("refused.TMP");
    const uint32_t boxes = testing::CountMessageBoxes(
        [&] { WritePatternLines('H', 'A', "refused.TMP", {0, 0, 10, 4}, w, 0); });
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, testing::kTinyStepWording);
    EXPECT_FALSE(Exists("refused.TMP"));
  }
}

TEST_F(PatternGeneratorTest, SlantedLinesEndWithAHalfLineWhenRoomIsLeft) {
  // Each line falls by the spacing, 1, over the full width of 10. The last one keeps that slope
  // but stops halfway, falling from Y 1 to 0.5 at X 5. The call with false gives the same figure
  // mirrored in Y, rising from the bottom edge.
  WriteSlantedLines(true, {0, 0, 10, 3}, 1);
  ExpectRecords(GetRecords(kFlatPatternFile), {Move(0, 3), Draw(10, 2), Move(0, 2), Draw(10, 1),
                                               Move(0, 1), Draw(5, 0.5f)});
  WriteSlantedLines(false, {0, 0, 10, 3}, 1);
  ExpectRecords(GetRecords(kFlatPatternFile), {Move(0, 0), Draw(10, 1), Move(0, 1), Draw(10, 2),
                                               Move(0, 2), Draw(5, 2.5f)});
}

TEST_F(PatternGeneratorTest, SpiralsStayInsideTheirBoxAndTakeAnAutomaticStepAtOneThousandthRad) {
  const TPatternBox box{0, 0, 20, 10};
  for (char letter : {'K', 'L'}) {
    SCOPED_TRACE(letter);
    WritePatternLines(letter, 'A', "auto.TMP", box, 1, 0);
    WritePatternLines(letter, 'A', "small.TMP", box, 1, 0.001f);
    EXPECT_EQ(ReadFile("auto.TMP"), ReadFile("small.TMP"));
    const Records r = GetRecords("auto.TMP");
    // Without a minimum size the loop below would pass on an empty result.
    ASSERT_GT(r.size(), 50u);
    // 'K' keeps to the inscribed ellipse, 'L' is clamped to the box.
    for (const TElementRec& p : r) {
      const float x = p.X, y = p.Y;
      EXPECT_GE(x, -0.001f);
      EXPECT_LE(x, 20.001f);
      EXPECT_GE(y, -0.001f);
      EXPECT_LE(y, 10.001f);
    }
  }
}

TEST_F(PatternGeneratorTest, ArcCornerSpiralKeepsToTheBoxAndRunsInwardOrOutward) {
  const TPatternBox box{0, 0, 10, 6};
  WriteRoundedSpiral('T', 'A', "in.TMP", box, 1, 2);
  WriteRoundedSpiral('T', 'I', "out.TMP", box, 1, 2);
  const Records in = GetRecords("in.TMP"), out = GetRecords("out.TMP");
  ASSERT_GT(in.size(), 10u);
  // The size checks also make front() and back() below valid, as both are undefined on an empty
  // vector.
  ASSERT_EQ(in.size(), out.size());
  for (const TElementRec& p : in) {
    const float x = p.X, y = p.Y;
    EXPECT_GE(x, -0.001f);
    EXPECT_LE(x, 10.001f);
    EXPECT_GE(y, -0.001f);
    EXPECT_LE(y, 6.001f);
  }
  // Outward is the inward spiral reversed into one chain.
  EXPECT_FLOAT_EQ(out.front().X, in.back().X);
  EXPECT_FLOAT_EQ(out.back().Y, in.front().Y);
}

TEST_F(PatternGeneratorTest, ConcentricFiguresAndCurveCornersKeepToTheBox) {
  const TPatternBox box{0, 0, 12, 8};
  // The limits 12 and 8 repeat the box above and have to change with it. An empty list counts as
  // within, hence the size checks before the calls in the loop.
  auto within = [](const Records& r, float grow) {
    for (const TElementRec& p : r) {
      const float x = p.X, y = p.Y;
      if (x < -grow || x > 12 + grow || y < -grow || y > 8 + grow) return false;
    }
    return true;
  };
  for (char direction : {'A', 'I'}) {
    SCOPED_TRACE(direction);
    WriteConcentricPattern('k', direction, "k.TMP", box, 1);
    const Records k = GetRecords("k.TMP");
    ASSERT_GT(k.size(), 20u);
    EXPECT_TRUE(within(k, 0.001f));
    WriteRoundedSpiral('C', direction, "c.TMP", box, 1, 0);
    const Records c = GetRecords("c.TMP");
    ASSERT_GT(c.size(), 20u);
    // From the outside the spiral enters from one step below the box.
    EXPECT_TRUE(within(Records(c.begin() + 1, c.end()), 0.001f));
  }
  // Rectangles from the inside outward end with one beyond the box.
  WriteConcentricPattern('t', 'A', "t.TMP", box, 1);
  EXPECT_TRUE(within(GetRecords("t.TMP"), 0.001f));
  WriteConcentricPattern('t', 'I', "t.TMP", box, 1);
  const Records out = GetRecords("t.TMP");
  // Taking five records off the end needs at least five. They are the outermost rectangle: the
  // whole list leaves the box, and without them it keeps inside.
  ASSERT_GE(out.size(), 5u);
  EXPECT_FALSE(within(out, 0.001f));
  EXPECT_TRUE(within(Records(out.begin(), out.end() - 5), 0.001f));
}

TEST_F(PatternGeneratorTest, AHatchingFailureOfTheBoxLettersIsReportedAsAnEngineCode) {
  // An angle of 400 degrees is 6.98 rad, beyond the hatch engine's 2 pi:
  // code 25, reported as 45 and not as a user abort.
  testing::PutRecords(kFlatPatternFile, {Move(1, 1), Draw(2, 2)});
  WriteHatchPattern('B', {0, 0, 10, 10}, 400, 1, 1, 1);
  EXPECT_EQ(PendingErrorCode, 45);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_TRUE(GetRecords(kFlatPatternFile).empty());
  // The code is global and would otherwise still read 45 after the working call.
  PendingErrorCode = 0;
  // The working case for contrast: lines at 0 degrees over the half-cell box.
  WriteHatchPattern('b', {0, 0, 10, 10}, 0, 1, 1, 1);
  EXPECT_EQ(PendingErrorCode, 0);
  const Records r = GetRecords(kFlatPatternFile);
  ASSERT_FALSE(r.empty());
  for (const TElementRec& p : r) {
    const float x = p.X;
    // The box from 0 to 10, drawn in by 0.5 on both sides, leaves X 0.5 to 9.5.
    EXPECT_GE(x, 0.5f - 0.001f);
    EXPECT_LE(x, 9.5f + 0.001f);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
