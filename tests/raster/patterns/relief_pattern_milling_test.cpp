/*
 * Runs the chain from a relief file through a flat pattern to the milling path, and the block
 * patterns that fill closed contours. The path file starts with a single move in the milling
 * tests, so a count of one afterwards means that nothing was milled. The intermediate
 * kFlatPatternFile is replaced from run to run; tests look at it to see which pattern was made, or
 * erase it first to prove that none was. Outcomes without a path are told apart by message boxes,
 * PendingErrorCode and ReliefState.
 */
#include "raster/patterns/relief_pattern_milling.h"

#include <gtest/gtest.h>

#include "drawing/drawing_layers.h"
#include "foundation/silent_files.h"
#include "pattern_fixture.h"
#include "raster/patterns/block_patterns.h"
#include "raster/patterns/pattern_files.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using testing::Square;

class ReliefPatternMillingTest : public testing::PatternFixture {
 protected:
  // The base fixture has to be set up first, since it prepares the texts and clears the depth
  // switch and the error code that the milling calls depend on.
  void SetUp() override {
    PatternFixture::SetUp();
    // 10 x 10 cells of 1 mm, counts 0 with a last column of 100: 10 mm
    // deep (below the highest cell) nearly everywhere.
    std::vector<std::vector<int16_t>> rows(10, std::vector<int16_t>(10, 0));
    // The raised column sets the highest point: (100 - 0) x 0.1 mm puts the other cells 10 mm
    // below it, deep enough for ramps to matter. A relief of equal counts would have depth 0
    // everywhere.
    for (auto& r : rows) r[9] = 100;
    WriteSteppedRelief("SRELAR1.TMR", rows);
    PutRecords("path.TMP", {Move(-1, -1)});
  }
  // The default ramp angle of 90 degrees means plain plunging, so a test gets ramps only when it
  // asks for a smaller angle.
  TReliefPatternParams Params(char letter, float ramp = 90) {
    TReliefPatternParams p;
    p.Letter = letter;
    p.Direction = 'A';
    p.TipRadius = 0.5f;
    p.BallRadius = 0.5f;
    p.StepOverPercent = 100;  // spacing 1 mm
    p.RampAngle = ramp;
    p.PassCount = 2;
    return p;
  }
  std::string Mill(char letter, float ramp) {
    // Each run starts from the same one-record path, so two returned files can differ only through
    // the letter or the ramp angle.
    PutRecords("path.TMP", {Move(-1, -1)});
    MillReliefPattern("SRELAR1.TMR", "path.TMP", "", Params(letter, ramp));
    return ReadFile("path.TMP");
  }
};

TEST_F(ReliefPatternMillingTest, EmptyLettersGiveNoPasses) {
  // The path is not reset between the letters, so the count of one has to hold after both runs
  // together.
  for (char letter : {'J', 'X'}) {
    SCOPED_TRACE(letter);
    MillReliefPattern("SRELAR1.TMR", "path.TMP", "", Params(letter));
    EXPECT_EQ(GetRecords("path.TMP").size(), 1u);
  }
  // A routed letter on the same relief does cut.
  MillReliefPattern("SRELAR1.TMR", "path.TMP", "", Params('I'));
  // This rules out that the empty results above come from the relief or the tool.
  EXPECT_GT(GetRecords("path.TMP").size(), 20u);
}

TEST_F(ReliefPatternMillingTest, SlantedLinesNeverRampWhateverTheRampAngle) {
  // On this relief a ramp angle of 10 degrees does add ramps to 'I' ...
  EXPECT_NE(Mill('I', 10), Mill('I', 90));
  // ... but never to 'r' and 's'.
  EXPECT_EQ(Mill('r', 10), Mill('r', 90));
  EXPECT_EQ(Mill('s', 10), Mill('s', 90));
}

TEST_F(ReliefPatternMillingTest, AToolWithoutRadiusOrStepOverIsRefusedBeforeAnyPattern) {
  for (float percent : {100.0f, 0.0f}) {
    SCOPED_TRACE(percent);
    TReliefPatternParams p = Params('H');
    p.StepOverPercent = percent;
    // Each case makes the spacing zero in its own way: at 100 percent the radii are cleared, (0 +
    // 0) x 100 / 100, and at 0 percent they stay, (0.5 + 0.5) x 0 / 100.
    if (percent > 0) p.TipRadius = p.BallRadius = 0;
    // Erased so that the Exists check shows that the refusal came before the pattern was written.
    EraseFileIfPresent(kFlatPatternFile);
    const uint32_t boxes = testing::CountMessageBoxes(
        [&] { MillReliefPattern("SRELAR1.TMR", "path.TMP", "", p); });
    EXPECT_EQ(boxes, 1u);
    EXPECT_FALSE(Exists(kFlatPatternFile));
    EXPECT_EQ(GetRecords("path.TMP").size(), 1u);
  }
}

TEST_F(ReliefPatternMillingTest, BorderPassOnlyFromOutsideAndForAUsableInfeed) {
  // The first case has a usable infeed and fails by direction alone; the next two have the right
  // direction and fail by an infeed too small or too large. Only the last meets both conditions.
  const struct {
    char direction;
    int32_t infeed;
    bool mills;
  } cases[] = {{'I', 100, false}, {'A', 9, false}, {'A', 999, false}, {'A', 100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.direction) + std::to_string(c.infeed));
    PutRecords("path.TMP", {Move(-1, -1)});
    MillReliefBorderPass("SRELAR1.TMR", "path.TMP", c.infeed, 0.01f, 90, 0, 100, 0.5f, 0.5f, 'H',
                         c.direction);
    EXPECT_EQ(GetRecords("path.TMP").size() > 1, c.mills);
  }
}

TEST_F(ReliefPatternMillingTest, TheBlockVariantReadsTheRectangularSpiralAsLinePairs) {
  for (char letter : {'R', 'S'}) {
    PutRecords("path.TMP", {Move(-1, -1)});
    MillReliefPatternBlocks("SRELAR1.TMR", "path.TMP", "", Params(letter));
    // The next letter overwrites the flat pattern, so it is saved under the letter's own name
    // before the loop goes on.
    WritePatternRecords(std::string(1, letter) + ".TMP", GetRecords(kFlatPatternFile), false);
  }
  EXPECT_EQ(ReadFile("R.TMP"), ReadFile("S.TMP"));
  // The first variant keeps its rectangular spiral: one stroke, not pairs.
  MillReliefPattern("SRELAR1.TMR", "path.TMP", "", Params('R'));
  // The flat file now comes from the run just above, while S.TMP still holds the line pairs of the
  // block variant.
  EXPECT_NE(ReadFile(kFlatPatternFile), ReadFile("S.TMP"));
}

TEST_F(ReliefPatternMillingTest, ExtentBecomesTheDepthRangeByTheDepthSwitch) {
  // With the switch clear the range is shifted to start at zero: 2 and 5 become 2 - 2 = 0 and 5 -
  // 2 = 3. With it set the heights are negated and change places, giving -5 and -2, so the smaller
  // value stays first. TearDown clears the switch again.
  TElementRec e[2] = {{kOpDraw, 0, 0, 2}, {kOpDraw, 1, 1, 5}};
  ReliefExtentToDepthRange(e);
  EXPECT_FLOAT_EQ(e[0].Z, 0);
  EXPECT_FLOAT_EQ(e[1].Z, 3);
  DepthFromZeroFlag = 1;
  TElementRec f[2] = {{kOpDraw, 0, 0, 2}, {kOpDraw, 1, 1, 5}};
  ReliefExtentToDepthRange(f);
  EXPECT_FLOAT_EQ(f[0].Z, -5);
  EXPECT_FLOAT_EQ(f[1].Z, -2);
}

TEST_F(ReliefPatternMillingTest, AHatchFailureOfTheBoxHatchingIsReportedNotSilent) {
  TReliefPatternParams p = Params('B');
  p.HatchAngle = 400;  // beyond 2 pi: hatch code 25
  MillReliefPattern("SRELAR1.TMR", "path.TMP", "", p);
  // The hatch failure must not pass for a user abort, so ReliefState stays 0 while the code is
  // set. The code is left standing here; the next SetUp clears it.
  EXPECT_EQ(PendingErrorCode, 45);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_EQ(GetRecords("path.TMP").size(), 1u);
}

class BlockPatternTest : public testing::PatternFixture {};

bool Inside(const TElementRec& r, float x0, float x1) {
  return r.X >= x0 - 0.02f && r.X <= x1 + 0.02f && r.Y >= -0.02f && r.Y <= 4.02f;
}

TEST_F(BlockPatternTest, TwoRegionsGetTwoClippedFillsInTheirOutputOrder) {
  Records contours = Square(0, 0, 4, 4);
  const Records right = Square(10, 0, 14, 4);
  contours.insert(contours.end(), right.begin(), right.end());
  PutRecords("C.TMP", contours);
  for (char letter : {'G', 'q'}) {
    SCOPED_TRACE(letter);
    WriteClippedAreaPattern("C.TMP", letter, 'A', kFlatPatternFile, 1.5f, 0, 1);
    EXPECT_EQ(ReliefState, 0);
    // The group order the contour ordering chose.
    const Records ordered = GetRecords("VekAR6.TMP");
    ASSERT_FALSE(ordered.empty());
    // The squares span X 0 to 4 and 10 to 14, so any X between them, such as 5, tells which one
    // was ordered first.
    const bool leftFirst = ordered.front().X < 5;
    const Records r = GetRecords(kFlatPatternFile);
    ASSERT_GT(r.size(), 4u);
    size_t i = 0;
    auto first = [&](const TElementRec& p) {
      return leftFirst ? Inside(p, 0, 4) : Inside(p, 10, 14);
    };
    auto second = [&](const TElementRec& p) {
      return leftFirst ? Inside(p, 10, 14) : Inside(p, 0, 4);
    };
    while (i < r.size() && first(r[i])) ++i;
    // The index now stands at the first record outside the first square. The second fill has to
    // begin there with a move, or the tool would cut across the gap between the squares, and no
    // later record may return to the first.
    EXPECT_GT(i, 1u);
    EXPECT_LT(i, r.size());
    EXPECT_EQ(testing::V(r[i].Op), kOpMove);
    for (; i < r.size(); ++i) EXPECT_TRUE(second(r[i])) << i;
  }
}

TEST_F(BlockPatternTest, ATinyContourFileIsNothingToDo) {
  PutRecords("C.TMP", {Move(0, 0), Draw(1, 0), Draw(0, 0)});
  WriteClippedAreaPattern("C.TMP", 'G', 'A', kFlatPatternFile, 1.5f, 0, 1);
  EXPECT_EQ(ReliefState, 2);
  EXPECT_FALSE(Exists(kFlatPatternFile));
}

TEST_F(BlockPatternTest, ShortGapsBecomeDrawsAndTheOuterContourIsFoundLeftmost) {
  PutRecords("S.TMP", {Move(0, 0), Draw(1, 0), Move(1.5f, 0), Draw(3, 0), Move(6, 0), Draw(7, 0)});
  // The gap from 1 to 1.5 is 0.5, below the limit of 1, so its move becomes a draw. The gap from 3
  // to 6 is 3 and keeps its move. Only the operation changes, so all six records remain.
  JoinShortGaps("S.TMP", "T.TMP", 1);
  const Records t = GetRecords("T.TMP");
  ASSERT_EQ(t.size(), 6u);
  const uint8_t ops[6] = {kOpMove, kOpDraw, kOpDraw, kOpDraw, kOpMove, kOpDraw};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(testing::V(t[i].Op), ops[i]) << i;
  // The hole comes first in the region; the middle line meets the outer
  // contour furthest left.
  Records region = Square(3, 3, 6, 6, false);
  const Records outer = Square(0, 0, 10, 10);
  region.insert(region.end(), outer.begin(), outer.end());
  // A level line at Y 5, the middle of the region, crosses both squares: the hole first at X 3,
  // the outer one at X 0. The outer contour wins by position although it comes second in the list.
  const std::vector<TElementRec> found = ExtractMiddleContour(region);
  ASSERT_EQ(found.size(), outer.size());
  for (size_t i = 0; i < outer.size(); ++i) {
    // Exact comparison is right here, because the contour is expected back point for point in its
    // old order, not recomputed.
    EXPECT_EQ(testing::V(found[i].X), testing::V(outer[i].X));
    EXPECT_EQ(testing::V(found[i].Y), testing::V(outer[i].Y));
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
