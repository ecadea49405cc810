#include "ui/progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "support/headless_window.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::kPixelMask;
using platform::RgbToPixel;

class ProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    platform::SetClock(&clock_);
    LastPaletteIndex = 245;
    BuildBasePalette();
    SidePanelUpperArea.Top = 51;
    ProgressShown = 1;
    StagedProgress = 0;
    ProgressTotal = 0;
    LastStepTime = 0;
    FillBarRGB(600, 40, 799, 80, platform::MakeRgb(250, 250, 250));
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    platform::SetClock(nullptr);
  }

  static uint32_t Pixel(int32_t x, int32_t y) { return Framebuffer().At(x, y) & kPixelMask; }
  static uint32_t PanelPixel() { return RgbToPixel(PanelColour) & kPixelMask; }
  static uint32_t EntryPixel(int entry) {
    platform::PaletteEntry e;
    GetPaletteColours(entry, 1, &e);
    return RgbToPixel(platform::MakeRgb(e.red, e.green, e.blue)) & kPixelMask;
  }
  static int Count(const std::vector<TDrawCall>& log, const std::string& op) {
    return int(std::count_if(log.begin(), log.end(), [&](const TDrawCall& c) { return c.op == op; }));
  }
  static std::vector<std::string> Texts(const std::vector<TDrawCall>& log) {
    std::vector<std::string> out;
    for (const TDrawCall& c : log)
      if (c.op == "OutTextXY") out.push_back(c.text);
    return out;
  }

  platform::ManualClock clock_;
};

TEST_F(ProgressBarTest, OpeningPaintsTheFieldAtTheTopOfTheSidePanel) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  OpenProgressBar(200);
  RecordDrawing(nullptr);
  ASSERT_EQ(Count(log, "FillBarRGB"), 1);
  for (const TDrawCall& c : log) {
    if (c.op == "FillBarRGB") {
      EXPECT_EQ(c.args, (std::vector<int32_t>{625, 51, 800, 67, int32_t(PanelColour)}));
    }
    if (c.op == "DrawRectOutline") {
      EXPECT_EQ(c.args, (std::vector<int32_t>{625, 51, 800, 67}));
      EXPECT_EQ(c.colour, 12);
    }
  }
  EXPECT_EQ(BarLeft, 625);
  EXPECT_EQ(BarBottom, 66);
  EXPECT_EQ(BarFill, 625);
  EXPECT_EQ(ProgressTotal, 200);
  EXPECT_EQ(MarkScale, 200);
  EXPECT_EQ(Pixel(700, 60), PanelPixel());
  EXPECT_EQ(Pixel(700, 51), EntryPixel(12));  // the outline
}

TEST_F(ProgressBarTest, NothingWhileProgressIsNotShown) {
  ProgressShown = 0;
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  OpenProgressBar(10);
  AdvanceProgressBar(5);
  AdvanceProgressBarTimed(5);
  SpinProgress();
  RecordDrawing(nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(ProgressBarTest, ATotalOfZeroOrLessCountsAsOne) {
  for (int32_t total : {0, -7}) {
    SCOPED_TRACE(total);
    OpenProgressBar(total);
    EXPECT_EQ(ProgressTotal, 1);
    EXPECT_EQ(MarkScale, total);
    AdvanceProgressBar(1);
    EXPECT_EQ(BarFill, 800);
    EXPECT_EQ(Pixel(798, 60), EntryPixel(12));
  }
}

TEST_F(ProgressBarTest, PlainBarFillsOnlyTheNewPart) {
  OpenProgressBar(100);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  AdvanceProgressBar(40);  // 70 pixels
  AdvanceProgressBar(40);  // the same position: nothing
  AdvanceProgressBar(39);  // backwards: nothing
  AdvanceProgressBar(60);
  RecordDrawing(nullptr);
  std::vector<std::vector<int32_t>> rects;
  for (const TDrawCall& c : log)
    if (c.op == "DrawFilledRect") rects.push_back(c.args);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (std::vector<int32_t>{625, 52, 695, 66}));
  EXPECT_EQ(rects[1], (std::vector<int32_t>{695, 52, 730, 66}));
  EXPECT_EQ(BarFill, 730);
  EXPECT_TRUE(Texts(log).empty());
  EXPECT_EQ(Pixel(700, 60), EntryPixel(12));
  EXPECT_EQ(Pixel(740, 60), PanelPixel());
}

TEST_F(ProgressBarTest, StepsOfLessThanAPixelDrawNothing) {
  OpenProgressBar(100000);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  for (int32_t n = 0; n < 1000; ++n) AdvanceProgressBar(n);  // up to 1.75 pixels
  RecordDrawing(nullptr);
  EXPECT_EQ(Count(log, "DrawFilledRect"), 2);
}

TEST_F(ProgressBarTest, BeyondTheTotalFillsTheBarAndShows100Percent) {
  OpenProgressBar(100);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  AdvanceProgressBarTimed(150);
  AdvanceProgressBarTimed(2000000000);  // already full: nothing
  RecordDrawing(nullptr);
  EXPECT_EQ(BarFill, 800);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"100%"}));
  for (const TDrawCall& c : log) {
    if (c.op != "OutTextXY") continue;
    EXPECT_EQ(c.args, (std::vector<int32_t>{712, 55}));
    EXPECT_EQ(c.colour, 274);
  }
  EXPECT_EQ(Pixel(798, 53), EntryPixel(12));
  // Alignment and write mode are put back.
  EXPECT_EQ(CurrentCanvas().alignH, platform::AlignH::Left);
  EXPECT_EQ(CurrentCanvas().rop2, platform::kRop2CopyPen);
}

TEST_F(ProgressBarTest, PercentageFollowsThePosition) {
  OpenProgressBar(3);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  AdvanceProgressBarTimed(1);
  AdvanceProgressBarTimed(1);
  AdvanceProgressBarTimed(2);
  RecordDrawing(nullptr);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"33%", "67%"}));
}

TEST_F(ProgressBarTest, StagedBarRedrawsAtMostTwiceASecond) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  BeginStagedProgress(0, 50, 100);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"0%"}));
  EXPECT_EQ(StageStart, 0);
  EXPECT_EQ(LastStepTime, 0);
  log.clear();
  AdvanceProgressBarTimed(10);  // the first step after the start draws
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"10%"}));
  clock_.Advance(100);
  AdvanceProgressBarTimed(20);
  clock_.Advance(399);
  AdvanceProgressBarTimed(30);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"10%"}));
  clock_.Advance(1);
  AdvanceProgressBarTimed(40);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"10%", "40%"}));
  clock_.Advance(500);
  AdvanceProgressBarTimed(40);  // the same pixel: nothing drawn
  clock_.Advance(500);
  AdvanceProgressBarTimed(20);  // it may move backwards
  RecordDrawing(nullptr);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"10%", "40%", "20%"}));
  EXPECT_EQ(BarFill, 625 + 35);
  // The stage ends at 50 of 100: colour 12 up to the position, 10 to the
  // stage's end, the panel colour beyond.
  EXPECT_EQ(Pixel(640, 62), EntryPixel(12));
  EXPECT_EQ(Pixel(680, 62), EntryPixel(10));
  EXPECT_EQ(Pixel(760, 62), PanelPixel());
}

TEST_F(ProgressBarTest, StagedStartIsClamped) {
  ProgressShown = 0;  // the staged bar opens whatever this holds
  BeginStagedProgress(-5, 500, 0);
  EXPECT_EQ(StageTotal, 1);
  EXPECT_EQ(StageEnd, 1);
  EXPECT_EQ(StageStart, 0);
  EXPECT_EQ(ProgressTotal, 1);
  EXPECT_EQ(StagedProgress, 1);
  BeginStagedProgress(80, 60, 100);
  EXPECT_EQ(StageStart, 60);
  EXPECT_EQ(StageEnd, 60);
  EXPECT_EQ(BarFill, 625 + 105);
}

TEST_F(ProgressBarTest, RangeOfAStage) {
  SetProgressRange(50);  // outside the staged variant: a plain opening
  EXPECT_EQ(ProgressTotal, 50);
  EXPECT_EQ(MarkScale, 50);
  BeginStagedProgress(20, 60, 100);
  SetProgressRange(400);  // k = 400 / 40 = 10
  EXPECT_EQ(MarkScale, 100);
  EXPECT_EQ(ProgressTotal, 80 * 10 + 20);
  // An empty stage does not divide by zero.
  BeginStagedProgress(50, 50, 100);
  SetProgressRange(7);
  EXPECT_EQ(ProgressTotal, 50 * 7 + 50);
  EndStagedProgress();
  EXPECT_EQ(StagedProgress, 0);
}

TEST_F(ProgressBarTest, SpinnerMovesOnePixelEveryTotalCalls) {
  OpenProgressBar(10);
  const uint32_t panel = Pixel(630, 60);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  for (int i = 0; i < 9; ++i) SpinProgress();
  EXPECT_EQ(Count(log, "DrawLine"), 0);
  SpinProgress();
  EXPECT_EQ(BarFill, 626);
  for (int i = 0; i < 10; ++i) SpinProgress();
  RecordDrawing(nullptr);
  EXPECT_EQ(BarFill, 627);
  ASSERT_EQ(Count(log, "DrawLine"), 2);
  for (const TDrawCall& c : log) {
    if (c.op == "DrawLine") {
      EXPECT_EQ(c.rop2, platform::kRop2XorPen);
    }
  }
  // Both marks stay: XOR lines are not taken back.
  EXPECT_NE(Pixel(626, 60), panel);
  EXPECT_NE(Pixel(627, 60), panel);
  EXPECT_EQ(Pixel(628, 60), panel);
  EXPECT_EQ(CurrentCanvas().rop2, platform::kRop2CopyPen);
}

TEST_F(ProgressBarTest, SpinnerRestartsAtTheLeftEnd) {
  OpenProgressBar(1);
  BarFill = 799;
  SpinProgress();
  EXPECT_EQ(BarFill, 626);
}

TEST_F(ProgressBarTest, ClearPaintsTheField) {
  OpenProgressBar(10);
  AdvanceProgressBar(10);
  ClearProgressBar();
  EXPECT_EQ(Pixel(700, 60), PanelPixel());
  EXPECT_EQ(Pixel(700, 51), PanelPixel());
}

// Four bars one below the other, each filled as far as its kind of progress
// says: 30 of 100 plain, 64 of 100 timed, a stage from 25 to 70 per cent at
// a fifth of its way (red up to where the stage started, green to its end),
// and the spinning block of a bar without a known end.
TEST_F(ProgressBarTest, EveryKindOfBarShowsItsProgress) {
  FillBarRGB(560, 0, 799, 200, platform::MakeRgb(225, 225, 255));
  SidePanelUpperArea.Top = 20;
  OpenProgressBar(100);
  AdvanceProgressBar(30);
  SidePanelUpperArea.Top = 60;
  OpenProgressBar(100);
  AdvanceProgressBarTimed(64);
  SidePanelUpperArea.Top = 100;
  BeginStagedProgress(25, 70, 100);
  clock_.Advance(600);
  AdvanceProgressBarTimed(20);
  EndStagedProgress();
  SidePanelUpperArea.Top = 140;
  OpenProgressBar(3);
  for (int i = 0; i < 90; ++i) SpinProgress();
  // 30 %: 52 of the 175 pixels from x 625.
  EXPECT_EQ(Pixel(626, 28), EntryPixel(12));
  EXPECT_EQ(Pixel(676, 28), EntryPixel(12));
  EXPECT_EQ(Pixel(679, 28), PanelPixel());
  // 64 %: 112 pixels.
  EXPECT_EQ(Pixel(735, 68), EntryPixel(12));
  EXPECT_EQ(Pixel(739, 68), PanelPixel());
  // The stage: red to 45 %, green on to 70 %, then the empty part.
  EXPECT_EQ(Pixel(690, 108), EntryPixel(12));
  EXPECT_EQ(Pixel(740, 108), EntryPixel(10));
  EXPECT_EQ(Pixel(750, 108), PanelPixel());
  // The spinning block near the start, the rest empty.
  EXPECT_NE(Pixel(640, 148), PanelPixel());
  EXPECT_EQ(Pixel(700, 148), PanelPixel());
  // Each bar's outline, and the backdrop between the bars untouched.
  for (int top : {20, 60, 100, 140}) EXPECT_EQ(Pixel(798, top), EntryPixel(12)) << top;
  EXPECT_EQ(Pixel(700, 45), RgbToPixel(platform::MakeRgb(225, 225, 255)) & kPixelMask);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
