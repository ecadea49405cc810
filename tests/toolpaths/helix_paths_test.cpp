// The helix and spiral writer: refused values, the depth course of a helix,
// the closing full circles and the op of a flat spiral.
#include "toolpaths/helix_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;
constexpr float kQuarter = float(std::numbers::pi / 2);

class HelixPaths : public testing::TempProgramFolder {};

TEST_F(HelixPaths, UnusableValuesWriteNothing) {
  // Constant radius without depth change; too small a step; no change at all.
  EXPECT_EQ(WriteHelixPath("H.TMP", 'N', -1, 0, 0, 5, 5, 0, 0.1f, 0, 0, 0, 5), 1);
  EXPECT_EQ(WriteHelixPath("H.TMP", 'N', -1, 0, 0, 5, 5, 0, 0.001f, 0, 1, 0, 5), 1);
  EXPECT_EQ(WriteHelixPath("H.TMP", 'N', -1, 0, 0, 5, 8, 0, 0.1f, 0.005f, 0.005f, 0, 5), 1);
  EXPECT_TRUE(testing::GetRecords("H.TMP").empty());
}

TEST_F(HelixPaths, HelixRunsDownToTheEndDepthAndModeJClosesAtTheBottom) {
  ASSERT_EQ(WriteHelixPath("H.TMP", 'N', -1, 1, 2, 5, 5, 0, kQuarter, 0, 1, 0, 2), 0);
  const Records plain = testing::GetRecords("H.TMP");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain[0].Op, kOpMove);
  float deepest = 0;
  for (size_t i = 1; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].Op, kOpDraw3D);
    EXPECT_NEAR(std::hypot(plain[i].X - 1, plain[i].Y - 2), 5, 1e-4);
    EXPECT_LE(+plain[i].Z, 2.0f + 1e-5f);
    deepest = std::max(deepest, float(plain[i].Z));
  }
  // The last step at or above the end depth: depths 0, 0.25 .. 1.75 or 2.
  EXPECT_GE(deepest, 1.75f - 1e-4f);
  EXPECT_TRUE(plain.size() == 9u || plain.size() == 10u);

  ASSERT_EQ(WriteHelixPath("J.TMP", 'J', -1, 1, 2, 5, 5, 0, kQuarter, 0, 1, 0, 2), 0);
  const Records closed = testing::GetRecords("J.TMP");
  ASSERT_EQ(closed.size(), plain.size() + 4);  // a full turn of four steps at the bottom
  for (size_t i = plain.size(); i < closed.size(); ++i) EXPECT_NEAR(+closed[i].Z, deepest, 1e-4);
  ASSERT_EQ(WriteHelixPath("N.TMP", 'N', -1, 1, 2, 5, 5, 0, kQuarter, 0, 1, 0, 2), 0);
  EXPECT_EQ(testing::GetRecords("N.TMP").size(), plain.size());
}

TEST_F(HelixPaths, FlatSpiralIsWrittenWithDrawRecordsAndAppends) {
  testing::PutRecords("S.TMP", {testing::Move(-1, -1)});
  ASSERT_EQ(WriteHelixPath("S.TMP", 'N', -1, 0, 0, 0, 10, 0, 0.1f, 1, 0, 0, 0), 0);
  const Records out = testing::GetRecords("S.TMP");
  ASSERT_GT(out.size(), 100u);
  EXPECT_EQ(+out[0].X, -1.0f);  // what the file held stays in front
  EXPECT_EQ(out[1].Op, kOpMove);
  float last = 0;
  for (size_t i = 2; i < out.size(); ++i) {
    EXPECT_EQ(out[i].Op, kOpDraw);
    const float r = std::hypot(+out[i].X, +out[i].Y);
    EXPECT_GE(r, last - 1e-4f);
    EXPECT_LE(r, 10.0f + 1e-4f);
    last = r;
  }
  EXPECT_GT(last, 9.9f);
}

TEST_F(HelixPaths, RadialStrokesAlternateAndRingsRoundTheCountUp) {
  // Spacing 1 on radius 10: 63 strokes, outwards and inwards by turns.
  ASSERT_EQ(WriteRadialStrokes("R.TMP", -1, true, 0, 0, 2, 10, 1, 0.5f, 1.5f, false), 0);
  const Records strokes = testing::GetRecords("R.TMP");
  ASSERT_EQ(strokes.size(), 1u + 2 * 63);
  EXPECT_EQ(+strokes[0].Op, kOpMove);
  EXPECT_NEAR(std::hypot(+strokes[2].X, +strokes[2].Y), 10.0, 1e-4);
  EXPECT_EQ(+strokes[2].Z, 1.5f);
  EXPECT_NEAR(std::hypot(+strokes[4].X, +strokes[4].Y), 2.0, 1e-4);
  EXPECT_EQ(WriteRadialStrokes("R2.TMP", -1, true, 0, 0, 2, 2, 1, 0, 0, false), 0);
  EXPECT_TRUE(testing::GetRecords("R2.TMP").empty());

  // 2.7 steps between the radii: four rings, evenly spread from 1 to 3.7.
  ASSERT_EQ(WriteRingPath("G.TMP", -1, true, 0, 0, 1, 3.7f, 0.1f, 1, 0, 0, 0, 0, 2), 0);
  std::vector<double> radii;
  for (const TElementRec& e : testing::GetRecords("G.TMP")) {
    const double r = std::hypot(+e.X, +e.Y);
    if (radii.empty() || std::fabs(radii.back() - r) > 1e-3) radii.push_back(r);
  }
  ASSERT_EQ(radii.size(), 4u);
  EXPECT_NEAR(radii[0], 1.0, 1e-4);
  EXPECT_NEAR(radii[3], 3.7, 1e-4);
  EXPECT_NEAR(radii[1] - radii[0], 0.9, 1e-4);
}

TEST_F(HelixPaths, ArrayHelixStopsWhenTheArrayIsFull) {
  TElementArray a;
  AllocElementArrayN(a, 1000);
  ASSERT_TRUE(HelixIntoArray(a, 0, 0, 2, 0, 0.1f, 1, 2));
  const Records down = testing::RecordsOf(a);
  EXPECT_EQ(+down[0].Op, kOpMove);
  EXPECT_LE(+down.back().Z, 2.0f);
  EXPECT_GT(+down.back().Z, 1.9f);
  ASSERT_TRUE(HelixDownAndUp(a, 0, 0, 2, 0, 0.1f, 1, 2));
  EXPECT_GT(a.Count, int32_t(2 * down.size() - 3));
  EXPECT_LT(+a.Records[size_t(a.Count - 1)].Z, 0.02f);
  TElementArray small;
  AllocElementArrayN(small, 10);
  EXPECT_FALSE(HelixIntoArray(small, 0, 0, 2, 0, 0.1f, 1, 2));
  EXPECT_EQ(small.Count, 10);
  EXPECT_FALSE(HelixIntoArray(small, 0, 0, 0.005f, 0, 0.1f, 1, 2));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
