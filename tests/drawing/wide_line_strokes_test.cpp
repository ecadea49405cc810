// The wide line of parallel strokes: settings fields and the zig-zag path.
#include "drawing/wide_line_strokes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drawing/transform_fixture.h"
#include "foundation/settings_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::GetRecords;
using testing::PutRecords;
using testing::Records;

class WideLineStrokesTest : public testing::TransformFixture {};

TEST_F(WideLineStrokesTest, StrokesAlternateAcrossTheWidth) {
  struct Case {
    uint16_t n;
    float width;
    // Y of each stroke from left to right of the line's direction (+X).
    std::vector<float> levels;
  };
  const Case cases[] = {
      {2, 2, {51, 49}},                  // at +-w/2, no middle stroke
      {3, 2, {51, 50, 49}},              // the line itself in the middle
      {4, 3, {51.5f, 50.5f, 49.5f, 48.5f}},  // half a step, then whole steps
      {5, 4, {52, 51, 50, 49, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    WriteWideLineSettings(TWideLineSettings{c.width, c.n, 1.0f});
    PutLayer(0, {Move(50, 0), Draw(50, 5), Move(10, 50), Draw(60, 50)});
    Feed({Typed("30 50")});
    WideLineStrokes();
    const Records r = LayerRecords(0);
    // The other contour stays in front; the picked line is replaced.
    ASSERT_EQ(r.size(), 2 + 2 * c.levels.size());
    EXPECT_EQ(+r[0].X, 50);
    for (size_t k = 0; k < c.levels.size(); ++k) {
      // Odd strokes (1, 3, ...) run forward, even ones backward.
      const bool forward = k % 2 == 0;
      const TElementRec& a = r[2 + 2 * k];
      const TElementRec& b = r[3 + 2 * k];
      EXPECT_EQ(a.Op, k == 0 ? kOpMove : kOpDraw) << k;
      EXPECT_EQ(b.Op, kOpDraw) << k;
      EXPECT_NEAR(+a.X, forward ? 10 : 60, 1e-4) << k;
      EXPECT_NEAR(+b.X, forward ? 60 : 10, 1e-4) << k;
      EXPECT_NEAR(+a.Y, c.levels[k], 1e-4) << k;
      EXPECT_NEAR(+b.Y, c.levels[k], 1e-4) << k;
    }
    EXPECT_EQ(SelectionActive, 0);
  }
}

TEST_F(WideLineStrokesTest, SettingsKeepTheirBytesAndTheCountIsHeldInRange) {
  WriteWideLineSettings(TWideLineSettings{3.5f, 7, 0.25f});
  uint8_t section[kWideLineSectionSize] = {};
  ReadSection(kWideLineSection, section, sizeof section);
  float width = 0, gap = 0;
  uint16_t n = 0;
  std::memcpy(&width, section + 4, 4);
  std::memcpy(&n, section + 8, 2);
  std::memcpy(&gap, section + 10, 4);
  EXPECT_EQ(width, 3.5f);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(gap, 0.25f);
  // A count below 2 would divide the width by zero or less.
  WriteWideLineSettings(TWideLineSettings{3.5f, 1, 0.25f});
  EXPECT_EQ(ReadWideLineSettings().Strokes, 2);
}

TEST_F(WideLineStrokesTest, AnEmptyStrokeAddsNothingToThePath) {
  // Strokes 1 and 3 hold records, stroke 2 none.
  PutRecords("VekAR4.TMP", {Move(0, 2), Draw(5, 2), Move(0, 0), Draw(5, 0)});
  StrokeTable.fill(TStrokeRange{});
  StrokeTable[1] = {0, 2};
  StrokeTable[2] = {2, 2};
  StrokeTable[3] = {2, 4};
  PutLayer(0, {});
  WriteZigZagPath(3);
  const Records r = LayerRecords(0);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2].Op, kOpDraw);  // the third stroke's move joins as a draw-to
  EXPECT_EQ(+r[2].Y, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
