// The relief module's entry summary as a user meets it, by the real program
// on a script from an empty program folder: a drawing of a closed square
// and an open zigzag, everything selected with Ctrl+A, then the relief
// tab. The summary window counts the selection: 10 points (5 of the square,
// 5 of the zigzag), 1 closed contour and 1 open one, beside the relief's
// 100 x 100 cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/pixel_checks.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

TEST(ReliefEntrySummaryRun, TheSummaryCountsThePointsAndTheClosedAndOpenContoursSelected) {
  testing::ScriptedRun run("entry-summary");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 100, 0.5f);
  const TElementRec drawing[] = {{kOpMove, 10, 10, 0}, {kOpDraw, 30, 10, 0}, {kOpDraw, 30, 30, 0},
                                 {kOpDraw, 10, 30, 0}, {kOpDraw, 10, 10, 0}, {kOpMove, 40, 10, 0},
                                 {kOpDraw, 45, 20, 0}, {kOpDraw, 50, 10, 0}, {kOpDraw, 55, 20, 0},
                                 {kOpDraw, 60, 10, 0}};
  std::ofstream(run.home / "Layer0.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(drawing), sizeof drawing);
  const std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                             "key Ctrl+A\n" + Idle(20) + Click("723 108", 100) + "settle\n" +
                             run.Shot("summary.bmp");
  ASSERT_EQ(run.Run(script), 0);

  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "summary.bmp").string(), shot),
            platform::BmpError::None);
  // The value column from x 248; one line every 16 pixels from y 108: the
  // relief's size, the Z warning, the name, the contours' heading, the
  // points, the closed and the open contours.
  constexpr int32_t kLeft = 248, kRight = 340, kTop = 108, kPitch = 16;
  auto lineTop = [&](int line) { return kTop + kPitch * line; };
  ASSERT_TRUE(testing::LegibleText(shot, kLeft, lineTop(0), kRight, lineTop(0) + 13, 9));
  // A value's ink: its rightmost column (kLeft - 1 when the cell is empty).
  auto inkEnd = [&](int line) {
    int32_t end = kLeft - 1;
    for (int32_t y = lineTop(line); y < lineTop(line) + kPitch; ++y)
      for (int32_t x = kLeft; x <= kRight; ++x)
        if (testing::Luminance(shot.At(x, y)) < 150) end = std::max(end, x);
    return end;
  };
  // Whether a value's cells, up to its ink's end, are those of the size
  // line "100 x 100" over the same columns: the value is that line's start.
  auto startsTheSizeLine = [&](int line) {
    const int32_t end = inkEnd(line);
    if (end < kLeft) return false;
    for (int32_t dy = 0; dy < kPitch; ++dy)
      for (int32_t x = kLeft; x <= end; ++x)
        if (shot.At(x, lineTop(line) + dy) != shot.At(x, lineTop(0) + dy)) return false;
    return true;
  };
  // "10" points: the size line's first two characters; "1" closed and "1"
  // open: its first character, one character narrower than the points.
  EXPECT_TRUE(startsTheSizeLine(4));
  EXPECT_TRUE(startsTheSizeLine(5));
  EXPECT_TRUE(startsTheSizeLine(6));
  EXPECT_EQ(inkEnd(5), inkEnd(6));
  EXPECT_LT(inkEnd(5), inkEnd(4));
  EXPECT_GT(inkEnd(0), inkEnd(4));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
