// The level chooser's spinner and the colour of a height in its panels.
#include "relief/texture/level_chooser.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <deque>
#include <memory>

#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "relief/model/files/relief_header.h"
#include "support/paced_input.h"
#include "support/quiet_backend.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(LevelChooserTest, ButtonsStepBetweenLowAndHigh) {
  TValueSpinner s;
  // The step is a fiftieth of the range, 5 / 50 = 0.1, and the start of 4.95 lies less than one
  // step below the top. A step up would give 5.05 and is held to 5.0; the step down then counts
  // from the held value, 5.0 - 0.1 = 4.9.
  CreateValueSpinner(s, "Level", 0, 0, 0, 5, std::fabs(5.0f - 0.0f) / 50, 4.95f);
  EXPECT_FLOAT_EQ(s.Step, 0.1f);
  s.Value = StepSpinnerValue(s, 1);
  EXPECT_FLOAT_EQ(s.Value, 5.0f);
  s.Value = StepSpinnerValue(s, 1);
  EXPECT_FLOAT_EQ(s.Value, 5.0f);
  s.Value = StepSpinnerValue(s, -1);
  EXPECT_FLOAT_EQ(s.Value, 4.9f);
  TValueSpinner flat;
  // Low and high are both 2 and the step is 0, so neither button may move the value.
  CreateValueSpinner(flat, "Level", 0, 0, 2, 2, 0, 2);
  EXPECT_EQ(StepSpinnerValue(flat, 1), 2.0f);
  EXPECT_EQ(StepSpinnerValue(flat, -1), 2.0f);
}

TEST(LevelChooserTest, HeightColourFollowsThePaletteRange) {
  // ZWarning is global, so its value is put back at the end. The checks between are EXPECTs, which
  // carry on after a failure, so the restore is still reached.
  const uint8_t zWarning = ZWarning;
  TReliefHeader h{};
  h.MinHeight = 0;
  h.MaxHeight = 100;
  h.HeightStep = 0.01f;
  h.ZOffset = 5;
  ZWarning = 0;
  EXPECT_EQ(LevelPanelColour(h, 0.0f), 32);
  EXPECT_EQ(LevelPanelColour(h, -3.0f), 32);  // held to the first colour
  // 1.0 mm at 0.01 mm a count is 100, the relief's MaxHeight, so this is the top of the palette
  // range.
  const int16_t top = LevelPanelColour(h, 1.0f);
  EXPECT_EQ(top, 32 + int(std::nearbyint(100 * PaletteScale(100, 0))));
  ZWarning = 1;  // heights then include the Z offset
  // 6.0 less the offset of 5 is again 1.0 mm, or 100 counts, hence the same colour.
  EXPECT_EQ(LevelPanelColour(h, 6.0f), top);
  ZWarning = zWarning;
}

// Keeps the screen after some quiet polls, then answers with a right click
// (which cancels the chooser).
class ShotThenRightClick : public testing::QuietBackend {
 public:
  explicit ShotThenRightClick(platform::Surface* shot) : shot_(shot) {}
  // The poll count serves as the clock: the press comes at poll 30, its release ten polls later.
  // The screen is copied before the press is queued, while the chooser is still open.
  void Poll(std::deque<platform::Message>& queue, uint32_t) override {
    ++polls_;
    if (polls_ == 30) {
      *shot_ = platform::Framebuffer();
      queue.push_back(testing::RightDown(300, 300));
    }
    if (polls_ == 40) queue.push_back(testing::RightUp(300, 300));
  }

 private:
  // Not owned: the surface must outlive the backend's polling.
  platform::Surface* shot_;
  int polls_ = 0;
};

class LevelChooserScreenTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{851, "Contours at a level"},
                                                    {1735, "Width"},
                                                    {1736, "Level"}},
                                                   4200));
    OpenTextFile();
    area_ = DrawingArea();
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, -1, -1}, {5, 11, 11}});
  }
  // The headless backend replaces the test's own, which still points at a surface local to the
  // test body.
  void TearDown() override {
    testing::SettleInput();
    platform::UseHeadlessBackend(800, 600);
    SetDrawingArea(area_);
    ReliefFixture::TearDown();
  }
  TScreenAreaRec area_{};
};

TEST_F(LevelChooserScreenTest, WidthChooserShowsItsRangeAtTheRightEdgeAndCancels) {
  TReliefHeader h = Header16(10, 10, 0, 500, 0.01f);
  std::vector<std::vector<int16_t>> rows;
  for (int r = 0; r < 10; ++r) {
    rows.emplace_back();
    // A ramp along X: columns 0 to 9 hold 0 to 450 counts, 0 to 4.5 mm.
    for (int c = 0; c < 10; ++c) rows.back().push_back(int16_t(50 * c));
  }
  WriteRelief(CurrentReliefName(), h, rows);
  platform::Surface shot;
  testing::UseInput(std::make_unique<ShotThenRightClick>(&shot));
  float level = 2.0f, width = 0.0f;
  uint8_t exitCode = 0;
  WidthLevelChooser(level, width, h, exitCode, 0.0f, 5.0f);
  EXPECT_EQ(exitCode, 3);
  EXPECT_EQ(level, 2.0f);  // cancelled: unchanged
  // Stops here if no screen was copied, before any pixel is read.
  ASSERT_GT(shot.width, 0);
  if (const char* keep = std::getenv("ZARN_KEEP_SHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(keep) + "/width_chooser.bmp");
  // The window lies at the right edge: its frame differs from the drawing's
  // background left of it.
  EXPECT_NE(shot.At(shot.width - 80, 100), shot.At(300, 100));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
