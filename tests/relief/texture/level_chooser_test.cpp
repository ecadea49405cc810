// The level chooser's spinner and the colour of a height in its panels.
#include "relief/texture/level_chooser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/settings_file.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(LevelChooserTest, ButtonsStepBetweenLowAndHigh) {
  TValueSpinner s;
  CreateValueSpinner(s, "Level", 0, 0, 0, 5, std::fabs(5.0f - 0.0f) / 50, 4.95f);
  EXPECT_FLOAT_EQ(s.Step, 0.1f);
  s.Value = StepSpinnerValue(s, 1);
  EXPECT_FLOAT_EQ(s.Value, 5.0f);
  s.Value = StepSpinnerValue(s, 1);
  EXPECT_FLOAT_EQ(s.Value, 5.0f);
  s.Value = StepSpinnerValue(s, -1);
  EXPECT_FLOAT_EQ(s.Value, 4.9f);
  TValueSpinner flat;
  CreateValueSpinner(flat, "Level", 0, 0, 2, 2, 0, 2);
  EXPECT_EQ(StepSpinnerValue(flat, 1), 2.0f);
  EXPECT_EQ(StepSpinnerValue(flat, -1), 2.0f);
}

TEST(LevelChooserTest, HeightColourFollowsThePaletteRange) {
  const uint8_t zWarning = ZWarning;
  TReliefHeader h{};
  h.MinHeight = 0;
  h.MaxHeight = 100;
  h.HeightStep = 0.01f;
  h.ZOffset = 5;
  ZWarning = 0;
  EXPECT_EQ(LevelPanelColour(h, 0.0f), 32);
  EXPECT_EQ(LevelPanelColour(h, -3.0f), 32);  // held to the first colour
  const int16_t top = LevelPanelColour(h, 1.0f);
  EXPECT_EQ(top, 32 + int(std::nearbyint(100 * PaletteScale(100, 0))));
  ZWarning = 1;  // heights then include the Z offset
  EXPECT_EQ(LevelPanelColour(h, 6.0f), top);
  ZWarning = zWarning;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
