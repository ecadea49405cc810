// The property commands: spinner ranges and steps, the live spinner with
// its clamp and its cancel, the side menu's values and the font name a
// chosen font is stored under.
#include "signs/editor/line_properties.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/undo.h"
#include "foundation/main_window.h"
#include "shell/side_menu.h"
#include "signs/editor/text_blocks.h"
#include "support/paced_input.h"
#include "support/sign_fixture.h"
#include "ui/buttons.h"
#include "ui/spinners.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::SignFolder;
using testing::SignLine;

TEST(PropertySpinnerSteps, FollowTheValue) {
  struct Case {
    int16_t kind;
    float value, step;
  } cases[] = {
      {kPropWidthFactor, 2.5f, 0.1f}, {kPropWidthFactor, -1.0f, 0.05f},
      {kPropBoxWidth, 150, 5},        {kPropBoxWidth, 50, 1},
      {kPropBoxWidth, -5, 0.2f},      {kPropCharSpacing, 6, 0.1f},
      {kPropCharSpacing, 5, 0.05f},   {kPropArcRadius, -60, 1},
      {kPropArcRadius, 20, 0.5f},     {kPropHeight, 12, 0.5f},
      {kPropHeight, 1, 0.1f},         {kPropHeight, 0.1f, 0.01f},
      {kPropHeight, 0.05f, 0.005f},   {kPropSlant, 3, 1},
      {kPropAngle, 45, 1},            {kPropArcAngle, 200, 5},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(SpinnerStepFor(c.kind, c.value), c.step) << c.kind << " at " << c.value;
}

TEST(PropertySpinnerSteps, TheArcAngleEditsTheBoxWidth) {
  TTextLineRec l = SignLine("A");
  l.ArcRadius = -50;
  SetSpinnerValue(kPropArcAngle, l, 90);
  EXPECT_NEAR(l.FrameWidth, 50 * M_PI / 2, 1e-3);
  EXPECT_NEAR(SpinnerValue(kPropArcAngle, l), 90, 1e-3);
}

TEST(LineFontName, LongNamesLoseFolderAndExtension) {
  EXPECT_EQ(LineFontName("G1500010.ZZE"), "G1500010.ZZE");
  EXPECT_EQ(LineFontName("/fonts/ROUNDED1.ZZE"), "ROUNDED1");
  EXPECT_EQ(LineFontName("VERYLONGFONTNAME.ZZE"), "");
}

class LineProperties : public SignFolder {
 protected:
  void SetUp() override {
    SignFolder::SetUp();
    BlockMode = 0;
    HidePreviewMarks();
    WriteSign({SignLine("A", 100, 100), SignLine("AB", 100, 85), SignLine("B", 100, 70)});
    CurrentTextLineNumber = 1;
    LoadTextLine(1, CurrentTextLine);
    MouseKeyFlags = 0;
  }
  void TearDown() override {
    testing::SettleInput();
    FreeUndoStores();
    BlockMode = 1;
    SignFolder::TearDown();
  }
};

TEST_F(LineProperties, ATypedHeightReflowsTheBlock) {
  // Two quiet steps first: the spinner empties the key queue as it opens.
  std::deque<testing::InputStep> steps;
  testing::AddQuietPolls(steps);
  for (char c : std::string("12.5\r"))
    steps.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t(c), 0, 0});
  platform::UseBackend(std::make_unique<testing::PacedInput>(std::move(steps), testing::PacingRules{}));
  PropertySpinner(kPropHeight);
  EXPECT_FLOAT_EQ(StoredLine(1).Height, 12.5f);
  EXPECT_FLOAT_EQ(CurrentTextLine.Height, 12.5f);
  EXPECT_FLOAT_EQ(StoredLine(2).Height, 10);  // one line changed, the block follows
  EXPECT_NEAR(StoredLine(2).Y, 100 - (10 + 0.3f * 2.5f) * 1.5f, 1e-3);
}

TEST_F(LineProperties, CancelPutsTheBlockBackAsItWas) {
  // The spinner's buttons: a window opened where the height spinner opens.
  TSpinnerRec geometry;
  geometry.Value = 10;
  geometry.Min = 0.005f;
  geometry.Max = 9999.99f;
  geometry.Decimals = 3;
  OpenSpinnerWindow(int16_t(ScreenLastColumn / 8), 6, 1, geometry, true, "Height");
  CloseWindow(geometry.Window);
  const TButtonRec plus = geometry.PlusButton, cancel = geometry.CancelButton;
  auto mid = [](const TButtonRec& b) { return std::pair((b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2); };

  const std::string before = ReadFile(kTextLineFileName);
  float seen = 0;
  // Quiet steps first: the spinner empties the input as it opens, and a
  // click that came before would be lost.
  std::deque<testing::InputStep> steps;
  testing::AddQuietPolls(steps);
  for (int i = 0; i < 3; ++i)
    for (const platform::Message& m : testing::ClickAt(mid(plus).first, mid(plus).second))
      steps.push_back(m);
  steps.push_back(std::function<void()>([&] { seen = StoredLine(1).Height; }));
  for (const platform::Message& m : testing::ClickAt(mid(cancel).first, mid(cancel).second))
    steps.push_back(m);
  platform::UseBackend(std::make_unique<testing::PacedInput>(std::move(steps), testing::PacingRules{}));
  PropertySpinner(kPropHeight);
  // Three clicks, applied at once: 10 + 0.1 (the step up to 10), then 0.5 twice.
  EXPECT_NEAR(seen, 11.1f, 1e-4);
  EXPECT_EQ(ReadFile(kTextLineFileName), before);
  EXPECT_FLOAT_EQ(CurrentTextLine.Height, 10);
}

TEST_F(LineProperties, AClickInTheAlignmentGridChangesTheBlock) {
  BlockMode = 1;
  // The grid stands at the upper right of the drawing area (623, 65): the
  // middle cell is middle centre.
  std::deque<platform::Message> feed;
  testing::Click(feed, 542, 127);
  feed.push_back(platform::Message{MainWindow, platform::kMsgChar, 13, 0, 0});
  platform::UseBackend(std::make_unique<testing::PacedInput>(feed));
  ChooseLineAlignment();
  for (int n : {1, 2, 3}) EXPECT_EQ(StoredLine(n).Alignment, 154) << n;
  EXPECT_EQ(CurrentTextLine.Alignment, 154);
}

TEST_F(LineProperties, TheSideMenuShowsTheLine) {
  ShowMenuPage(20);
  CurrentTextLine.LineSpacing = 15;
  CurrentTextLine.FrameType = 'B';
  ShowLineProperties();
  EXPECT_NE(SideMenu[5].label.find("10.000"), std::string::npos) << SideMenu[5].label;
  EXPECT_NE(SideMenu[14].label.find("150.000%"), std::string::npos) << SideMenu[14].label;
  EXPECT_NE(SideMenu[3].label.find("G1500010.ZZE"), std::string::npos) << SideMenu[3].label;
  CurrentTextLine.LineSpacing = -3;
  CurrentTextLine.ArcRadius = 40;
  BlockMode = 1;
  ShowLineProperties();
  EXPECT_EQ(BlockMode, 0);  // a line on an arc is never a block
  EXPECT_NE(SideMenu[14].label.find("-3.000"), std::string::npos) << SideMenu[14].label;
  EXPECT_NE(SideMenu[11].label.find("40.000"), std::string::npos) << SideMenu[11].label;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
