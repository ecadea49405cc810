#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "../patterns/pattern_fixture.h"
#include "foundation/named_bitmaps.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "raster/engrave/sulcade.h"
#include "raster/engrave/sulcade_patterns.h"
#include "support/build_paths.h"
#include "support/text_file.h"
#include "support/paced_input.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class SulcadeDialogTest : public testing::PatternFixture {
 protected:
  void SetUp() override {
    PatternFixture::SetUp();
    // The menu stands at the drawing area's right edge: the rows below are
    // laid out for the area the program starts with, whatever a test before
    // left.
    keptArea_ = DrawingArea();
    SetDrawingArea(TScreenAreaRec{});
    WriteDefaultSettings();
    CloseTextFile();
    testing::OpenShippedTexts();
    LoadBitmapStore(ZARN_SHIPPED);
    InitOwnWindows();
    BuildBasePalette();
    // A small picture: its view is drawn at once, before the menu waits.
    WriteSteppedRelief("RELAR0.TMR", {{0, 40, 80}, {20, 60, 99}});
    TSulcadeSettings s;
    s.Pattern = 2;
    s.Spacing = 3;
    s.Wavelength = 12;
    s.Angle = 30;
    WriteSulcadeSettings(s);
  }
  void TearDown() override {
    testing::SettleInput();
    SetDrawingArea(keptArea_);
    PatternFixture::TearDown();
  }
  TScreenAreaRec keptArea_{};
};

// The rows of the dialog's menu as the test window lays them out: 21 pixels
// apart below the title band.
int32_t RowY(int row) { return 118 + (row - 1) * 21; }
constexpr int32_t kRowX = 120;

std::deque<platform::Message> ClickRows(std::initializer_list<int> rows) {
  std::deque<platform::Message> steps;
  for (int row : rows)
    for (const auto& m : testing::ClickAt(kRowX, RowY(row))) steps.push_back(m);
  return steps;
}

TEST_F(SulcadeDialogTest, WaveRowsDoNothingForCirclesAndOkStoresTheInvertFlagCleared) {
  TSulcadeSettings s = ReadSulcadeSettings();
  s.Pattern = 14;
  WriteSulcadeSettings(s);
  uint8_t before[kRasterSettingsSize];
  ReadSection(kRasterSettingsSection, before, kRasterSettingsSize);
  // Amplitude (dimmed for circles), invert on, OK.
  testing::UseScriptedInput(ClickRows({6, 13, 15}));
  uint8_t exit = 0;
  SulcadeDialog(exit);
  EXPECT_EQ(exit, 2);
  uint8_t after[kRasterSettingsSize];
  ReadSection(kRasterSettingsSection, after, kRasterSettingsSize);
  // Nothing changed: the amplitude is as it was, the invert byte 0.
  EXPECT_EQ(std::memcmp(before, after, kRasterSettingsSize), 0);
  EXPECT_EQ(after[314], 0);
}

TEST_F(SulcadeDialogTest, TogglesAreStoredOnOkAndForgottenOnEscape) {
  uint8_t before[kRasterSettingsSize];
  ReadSection(kRasterSettingsSection, before, kRasterSettingsSize);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    // Alternate and cross toggled, then OK or the menu cancelled.
    std::deque<platform::Message> steps = ClickRows({9, 10});
    const auto last = ok ? testing::ClickAt(kRowX, RowY(15)) : testing::RightClickAt(kRowX, RowY(1));
    steps.insert(steps.end(), last.begin(), last.end());
    testing::UseScriptedInput(steps);
    uint8_t exit = 0;
    SulcadeDialog(exit);
    testing::SettleInput();
    EXPECT_EQ(exit, ok ? 2 : 3);
    uint8_t after[kRasterSettingsSize];
    ReadSection(kRasterSettingsSection, after, kRasterSettingsSize);
    EXPECT_EQ(after[341], ok ? 1 : before[341]);
    EXPECT_EQ(after[342], ok ? 1 : before[342]);
  }
}

TEST_F(SulcadeDialogTest, TheCommandReturnsThePictureDepthButAtLeastTwenty) {
  TToolRec t{};
  InitToolRec(t, 0);
  t.TipRadius = 0.1f;
  t.FlankAngle = 30;
  t.Station = 1;
  SetToolRec(t, 0);
  for (const auto& c : {std::pair<int16_t, float>{120, 20.0f}, {350, 35.0f}}) {
    SCOPED_TRACE(c.first);
    // 12 mm and 35 mm deep pictures.
    WriteSteppedRelief("RELAR0.TMR", {{0, c.first, 0, c.first}, {c.first, 0, c.first, 0},
                                      {0, c.first, 0, c.first}});
    testing::UseScriptedInput(ClickRows({15}));
    float value = 0;
    EXPECT_TRUE(SulcadeCommand(value));
    EXPECT_FLOAT_EQ(value, c.second);
    testing::SettleInput();
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
