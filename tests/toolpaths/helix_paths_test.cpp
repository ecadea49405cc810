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

}  // namespace
}  // namespace zarn
