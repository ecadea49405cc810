/*
 * Checks how relief code reaches the screen: the conversion from world units to pixels, drawing,
 * the progress bar and the key queue. The fixture sets one fixed view, so the expected pixels can
 * be worked out by hand. Tests record the drawing device's calls into a local log, stop the
 * recorder and then pick out the calls of one operation by name. The recorder is given the log's
 * address, so it has to be stopped before the log goes out of scope.
 */
#include "ui/relief_bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "support/headless_window.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The view has 2 pixels to a unit, so x lands at 35 + 2x and y at 580 - 2y. Its 294 units fill the
// 588 columns from 35 to 623, its 257 units 514 of the 515 rows.
class ReliefBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    platform::SetClock(&clock_);
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    ViewLeft = 0;
    ViewBottom = 0;
    ViewRight = 294;
    ViewTop = 257;
    ScaleX = 2;
    ScaleY = 2;
    SidePanelUpperArea.Top = 51;
    ProgressShown = 1;
    StagedProgress = 0;
  }
  // The platform was given the address of the member clock_, so the clock is taken out before the
  // fixture is destroyed.
  void TearDown() override {
    RecordDrawing(nullptr);
    platform::SetClock(nullptr);
    EndStagedProgress();
  }
  static std::vector<TDrawCall> Only(const std::vector<TDrawCall>& log, const std::string& op) {
    std::vector<TDrawCall> out;
    for (const TDrawCall& c : log)
      if (c.op == op) out.push_back(c);
    return out;
  }
  platform::ManualClock clock_;
};

TEST(WidenSpan, NarrowRangesGrowAboutTheirMiddle) {
  struct Case {
    float lo, hi, wantLo, wantHi;
  };
  // A span below 0.01 gets half of what is missing at each end. For 6 and 5 the span is -1, so
  // 1.01 is missing; 6 - 0.505 and 5 + 0.505 give 5.495 and 5.505.
  const Case cases[] = {
      {5, 5, 4.995f, 5.005f},
      {0, 0.02f, 0, 0.02f},           // wide enough: unchanged
      {1, 1.01f, 1, 1.01f},           // exactly the minimum: unchanged
      {2, 2.004f, 1.997f, 2.007f},    // widened by the missing 0.006
      {6, 5, 5.495f, 5.505f},         // reversed: widened too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    float lo = c.lo, hi = c.hi;
    WidenSpan(lo, hi);
    EXPECT_NEAR(lo, c.wantLo, 1e-5);
    EXPECT_NEAR(hi, c.wantHi, 1e-5);
  }
  float lo = std::numeric_limits<float>::quiet_NaN(), hi = 1;
  WidenSpan(lo, hi);
  EXPECT_EQ(hi, 1.0f);
}

TEST_F(ReliefBridgeTest, WorldToScreenUsesTheView) {
  EXPECT_EQ(WorldToScreenY(ViewBottom), ScreenBottom);
  EXPECT_EQ(WorldToScreenX(ViewLeft), ScreenLeft);
  EXPECT_EQ(WorldToScreenX(10.25f), 35 + 20);  // 20.5 rounds to even
  EXPECT_EQ(WorldToScreenX(10.75f), 35 + 22);
  EXPECT_EQ(WorldToScreenY(100), 580 - 200);
  // An offset beyond the range stops at 32000, and NaN ends at the same limit.
  EXPECT_EQ(WorldToScreenX(1.0e20f), 35 + 32000);
  EXPECT_EQ(WorldToScreenY(std::numeric_limits<float>::quiet_NaN()), 580 + 32000);
}

TEST_F(ReliefBridgeTest, RasterSpanRunsBetweenTheColumnsScreenPositions) {
  uint8_t header[128] = {};
  const float cellX = 0.5f, originX = 10;
  std::memcpy(header + 10, &cellX, 4);
  std::memcpy(header + 22, &originX, 4);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // Columns 0 and 10 lie at 10 + 0 * 0.5 = 10 and 10 + 10 * 0.5 = 15, which are pixels 55 and 65.
  DrawRasterSpan(header, 0, 10, 300);
  DrawScreenDot(200, 210);
  // A null header must add no line: the two lines counted below are the span and the dot.
  DrawRasterSpan(nullptr, 0, 10, 300);
  RecordDrawing(nullptr);
  const auto lines = Only(log, "DrawLine");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].args, (std::vector<int32_t>{55, 300, 65, 300}));
  EXPECT_EQ(lines[0].colour, 7);
  EXPECT_EQ(lines[1].args, (std::vector<int32_t>{199, 210, 200, 210}));
  EXPECT_EQ(lines[1].colour, 7);
}

TEST_F(ReliefBridgeTest, ProgressGoesToTheBar) {
  ReliefProgressStart(40);
  EXPECT_EQ(ProgressTotal, 40);
  EXPECT_EQ(BarFill, BarLeft);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ReliefProgressStep(20);
  RecordDrawing(nullptr);
  EXPECT_EQ(BarFill, BarLeft + 88);  // 87.5 rounds to even
  const auto texts = Only(log, "OutTextXY");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "50%");
  BeginStagedProgress(10, 30, 100);
  ReliefProgressRange(200);  // k = 10
  // Inside a stage the total is 910 and not the 200 passed in, whereas the plain start above took
  // its 40 unchanged.
  EXPECT_EQ(ProgressTotal, 90 * 10 + 10);
}

TEST_F(ReliefBridgeTest, DrawingIsHandedOn) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ReliefSetColor(platform::kRop2XorPen, 12);
  ReliefMoveToXY(100, 120);
  ReliefLineToXY(140, 120);
  // These two take world units, unlike the XY calls before them: 30 becomes column 35 + 60, while
  // PenX keeps the 30.
  ReliefMoveTo(10, 20);
  ReliefLineTo(30, 20);
  RecordDrawing(nullptr);
  EXPECT_EQ(CurrentColourNumber, XorColourNumber);
  EXPECT_EQ(CurrentCanvas().rop2, platform::kRop2XorPen);
  EXPECT_EQ(PenX, 30.0f);
  EXPECT_EQ(PenY, 20.0f);
  const auto moves = Only(log, "MoveToXY");
  ASSERT_GE(moves.size(), 1u);
  EXPECT_EQ(moves[0].args, (std::vector<int32_t>{100, 120}));
  const auto lines = Only(log, "LineToXY");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].args, (std::vector<int32_t>{140, 120}));
  EXPECT_EQ(lines[1].args, (std::vector<int32_t>{35 + 60, 580 - 40}));
  ResetWriteMode();

  const uint8_t pixels[4] = {0, 255, 0, 0};
  TGreyImageRec image{2, 1, pixels};
  log.clear();
  RecordDrawing(&log);
  ReliefDrawGreyImage(300, 300, image);
  ReliefMarker(3, 50, 50);
  RecordDrawing(nullptr);
  const auto images = Only(log, "DrawGreyImage");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].args, (std::vector<int32_t>{300, 300, 2, 1}));
  EXPECT_GT(log.size(), 1u);  // the marker's lines
}

TEST_F(ReliefBridgeTest, EscapeQuestionOnlyForEscape) {
  ClearKeyQueue();
  EXPECT_FALSE(ReliefEscPressed());
  PushKey('a');
  EXPECT_FALSE(ReliefEscPressed());
  EXPECT_EQ(KeyCount, 0);  // the key is used up without a question
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
