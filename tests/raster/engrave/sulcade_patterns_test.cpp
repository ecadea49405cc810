#include "raster/engrave/sulcade_patterns.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../patterns/pattern_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::Records;

class SulcadePatternTest : public testing::PatternFixture {
 protected:
  // Straight lines at angle 0 with no wave height: the lines of the
  // covering square that cross the picture.
  static TSulcadeSettings Lines(int16_t code) {
    TSulcadeSettings s;
    s.Pattern = code;
    s.Angle = 0;
    s.Spacing = 2.5f;
    s.Amplitude = 0;
    s.XOffset = 0;
    s.Wavelength = 10;
    return s;
  }
};

TEST_F(SulcadePatternTest, StraightLinesCrossThePictureEachEnteringWithAMove) {
  // Picture 40 x 20: the covering square has side (40 + 20) x 1.1 = 66
  // about (20, 10), so the lines lie at y = -23 + 2.5 k; those in the
  // picture are 2, 4.5, ... 19.5.
  ASSERT_TRUE(BuildLinePattern(0, Lines(1), "P.TMP", 40, 20));
  Records want;
  for (float y = 2; y < 20; y += 2.5f) {
    want.push_back(Move(0, y));
    want.push_back(Draw(40, y));
  }
  const Records got = GetRecords("P.TMP");
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Op, want[i].Op);
    EXPECT_FLOAT_EQ(got[i].X, want[i].X);
    EXPECT_FLOAT_EQ(got[i].Y, want[i].Y);
  }
  // No wave height: the pointed wave is built as straight lines.
  ASSERT_TRUE(BuildLinePattern(0, Lines(2), "Q.TMP", 40, 20));
  EXPECT_EQ(ReadFile("Q.TMP"), ReadFile("P.TMP"));
}

TEST_F(SulcadePatternTest, AlternateRunsNeighbouringLinesInOppositeDirections) {
  TSulcadeSettings s = Lines(1);
  s.Alternate = 1;
  ASSERT_TRUE(BuildLinePattern(0, s, "P.TMP", 40, 20));
  const Records got = GetRecords("P.TMP");
  ASSERT_EQ(got.size(), 16u);
  // y = 2 is copy 10 of the covering square (as built), 4.5 copy 11
  // (reversed), and so on.
  for (size_t line = 0; line < 8; ++line) {
    SCOPED_TRACE(line);
    const bool reversed = line % 2 == 1;
    EXPECT_EQ(got[2 * line].Op, kOpMove);
    EXPECT_FLOAT_EQ(got[2 * line].X, reversed ? 40.0f : 0.0f);
    EXPECT_FLOAT_EQ(got[2 * line + 1].X, reversed ? 0.0f : 40.0f);
  }
}

TEST_F(SulcadePatternTest, WavesAndCirclesStayInThePictureAndUnknownCodesAreEmpty) {
  for (int16_t code : {2, 3, 4, 5, 6, 10, 14, 18}) {
    SCOPED_TRACE(code);
    TSulcadeSettings s = Lines(code);
    s.Amplitude = 80;
    s.Angle = 30;
    s.Cross = 1;
    std::vector<TElementRec> out;
    ASSERT_TRUE(ComputeLinePattern(0, s, 40, 20, out));
    ASSERT_GT(out.size(), 20u);
    EXPECT_EQ(out[0].Op, kOpMove);
    for (const TElementRec& r : out) {
      const float x = r.X, y = r.Y;
      ASSERT_TRUE(x >= -1e-3f && x <= 40.001f && y >= -1e-3f && y <= 20.001f) << x << " " << y;
    }
  }
  for (int16_t code : {7, 8, 9, 19}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(BuildLinePattern(0, Lines(code), "E.TMP", 40, 20));
    EXPECT_TRUE(Exists("E.TMP"));
    EXPECT_EQ(ReadFile("E.TMP").size(), 0u);
  }
}

TEST_F(SulcadePatternTest, CornerCirclesStartOneSpacingBeyondTheCornerDistance) {
  TSulcadeSettings s = Lines(10);  // top left
  s.CornerDistance = 6;
  s.Spacing = 1.5f;
  std::vector<TElementRec> out;
  ASSERT_TRUE(ComputeLinePattern(0, s, 40, 20, out));
  ASSERT_FALSE(out.empty());
  // The centre lies 6 mm diagonally outside the top-left corner (0, 20).
  const double d = 6 / std::sqrt(2.0), cx = -d, cy = 20 + d;
  auto radius = [&](const TElementRec& r) { return std::hypot(r.X - cx, r.Y - cy); };
  double least = 1e9;
  for (const TElementRec& r : out) least = std::min(least, radius(r));
  // The first circle: radius 6 + 1.5, cut by the picture into one run.
  EXPECT_NEAR(least, 7.5, 0.005);
  size_t i = 1;
  for (; i < out.size() && out[i].Op != kOpMove; ++i) EXPECT_NEAR(radius(out[i]), 7.5, 0.005);
  EXPECT_GT(i, 3u);
}

TEST_F(SulcadePatternTest, ASpacingOrWavelengthBelowOneThousandthIsRefused) {
  for (int which = 0; which < 2; ++which) {
    TSulcadeSettings s = Lines(2);
    s.Amplitude = 80;
    (which == 0 ? s.Spacing : s.Wavelength) = 0;
    bool built = true;
    const uint32_t boxes = testing::CountMessageBoxes(
        [&] { built = BuildLinePattern(0, s, "R.TMP", 40, 20); });
    EXPECT_FALSE(built);
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, testing::kTinyStepWording);
    EXPECT_FALSE(Exists("R.TMP"));
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
