// The scale generator's dialogs: the numbering dialog's first and last
// numbers following the typed start and step, the level dialog's shape
// picture and shape menu, and the text mode's spinners.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "platform/window.h"
#include "signs/scale/scale_generator.h"
#include "signs/scale/scale_texts.h"
#include "signs/scale_fixture.h"
#include "support/sign_fixture.h"
#include "support/paced_input.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;

class ScaleDialogs : public testing::ScaleFolder {
 protected:
  void SetUp() override {
    ScaleFolder::SetUp();
    // The level dialog's and the shape menu's texts, so that they are laid out
    // as the user sees them.
    CloseTextFile();
    WriteFile(kTextFileName,
              testing::MakeTextFile({{78, "No text lines"}, {2042, "The file cannot be opened!"},
                                     {5650, "Number out of range"}, {559, "Level"}, {560, "Interval:"}, {561, "Shape:"},
                                     {562, "Tick length:"}, {563, "Tick width:"},
                                     {588, "Numbered:"}, {603, "Type a value or press F2"},
                                     {1275, "Tick shape"}, {1276, "None"}, {1277, "Line"},
                                     {1280, "Triangle on its base"}, {1281, "Triangle on its tip"},
                                     {5822, "Rectangle"}, {5823, "Ellipse"}},
                                    6000));
    OpenTextFile();
    InitOwnWindows();
    BuildBasePalette();
    ViewInterrupt = 0;
    ClearKeyQueue();
  }
  void Feed(std::deque<Message> steps) {
    steps.push_front(testing::MoveTo(300, 300));
    testing::UseFieldFeed(std::move(steps));
  }
  static Message F1() { return testing::KeyDown(platform::kVkF1, 59); }
  static Message F2() { return testing::KeyDown(platform::kVkF1 + 1, 60); }
  static Message Wheel(int16_t notches) {
    return Message{MainWindow, platform::kMsgWheel, uintptr_t(uint16_t(notches * 120)) << 16, 0, 0};
  }
};

TEST_F(ScaleDialogs, FirstAndLastNumbersFollowTheTypedStartAndStep) {
  struct Case {
    const char* typed;  // start, Enter, step, Enter
    const char* first;
    const char* last;
  };
  // 21 lines: the last number is start + 20 steps.
  const Case cases[] = {
      {"0\r5\r", "0", "100"},
      {"40000\r1000\r", "40000", "60000"},
      {"-5\r-3\r", "-5", "-65"},
      {"50000000\r50000000\r", "50000000", "1050000000"},
      {"99999000\r99999000\r", "99999000", "2099979000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TFieldDescArray fields;
    NumberingFields(fields, 1, 1, 21);
    std::deque<Message> steps;
    testing::AppendTyped(steps, c.typed);
    Feed(steps);
    uint8_t exit = 0;
    RunFieldDialog("Numbers", fields, 5, 0, exit);
    EXPECT_NE(exit, kExitCancel);
    EXPECT_EQ(fields[3].Text.substr(fields[3].Text.find_first_not_of(' ')), c.first);
    EXPECT_EQ(fields[4].Text.substr(fields[4].Text.find_first_not_of(' ')), c.last);
  }
}

// The ink of the box (100, 100)-(131, 131) after the shape is drawn in it.
struct Ink {
  int left = 1000, right = -1, top = 1000, bottom = -1;
  int topRow = 0, bottomRow = 0;  // inked pixels on the highest and lowest rows
};

Ink ShapeInk(uint8_t shape) {
  SetFillStyle(1, 261);
  DrawFilledRect(90, 90, 141, 141);
  DrawTickShapePreview(shape, 100, 100, 131, 131);
  const platform::Surface& s = platform::Framebuffer();
  Ink ink;
  for (int y = 90; y <= 141; ++y)
    for (int x = 90; x <= 141; ++x) {
      if ((s.At(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  for (int x = 90; x <= 141 && ink.right >= 0; ++x) {
    ink.topRow += (s.At(x, ink.top) & 0xFFFFFF) != 0xFFFFFF;
    ink.bottomRow += (s.At(x, ink.bottom) & 0xFFFFFF) != 0xFFFFFF;
  }
  return ink;
}

TEST_F(ScaleDialogs, ShapePictureStandsInTheBoxTheRightWayUp) {
  EXPECT_EQ(ShapeInk(0).right, -1);
  struct Case {
    uint8_t shape;
    int width, height;  // pixels of ink, plus or minus one
  };
  // Line and rectangle 5 by 14, ellipse 6 by 7, triangles 14 by 14.
  const Case cases[] = {{1, 1, 15}, {2, 6, 15}, {3, 7, 8}, {4, 15, 15}, {5, 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.shape));
    const Ink ink = ShapeInk(c.shape);
    EXPECT_NEAR(ink.right - ink.left + 1, c.width, 1);
    EXPECT_NEAR(ink.bottom - ink.top + 1, c.height, 1);
    EXPECT_TRUE(ink.left >= 100 && ink.right <= 131 && ink.top >= 100 && ink.bottom <= 131);
    // Centred: as much room left as right, above as below.
    EXPECT_NEAR(ink.left - 100, 131 - ink.right, 1);
    EXPECT_NEAR(ink.top - 100, 131 - ink.bottom, 1);
  }
  // On its base: the wide side below; on its tip: the point below.
  const Ink base = ShapeInk(4), tip = ShapeInk(5);
  EXPECT_LE(base.topRow, 3);
  EXPECT_GE(base.bottomRow, 13);
  EXPECT_GE(tip.topRow, 13);
  EXPECT_LE(tip.bottomRow, 3);
}

TEST_F(ScaleDialogs, F2OnTheShapeRowPicksFromTheMenuAndTheDialogGoesOnThere) {
  Level(1, 5, 8);  // shape 1, a line
  // The menu opens at the pointer (300, 300), its title band 32 pixels
  // above: item 4, the ellipse (shape 3), spans y 359 to 380.
  std::deque<Message> keys{testing::MoveTo(300, 300), Message{MainWindow, platform::kMsgChar, 13, 1, 0},
                           F2()};
  std::deque<testing::InputStep> steps = testing::AsSteps(std::move(keys));
  // Quiet polls while the dialog closes and the menu opens, so that the
  // pointer only moves once the menu stands.
  testing::AddQuietPolls(steps);
  testing::AddQuietPolls(steps);
  std::deque<Message> pick;
  testing::Click(pick, 330, 370);
  // Back on the shape row: Enter keeps the ellipse, 7 is the tick length.
  testing::AppendTyped(pick, "\r7\r");
  pick.push_back(F1());
  for (const Message& m : pick) steps.push_back(m);
  // Each step waits until the keys before it are read, the closing right
  // clicks too, so that none overtakes a key still queued.
  testing::UseInput(std::make_unique<testing::PacedInput>(std::move(steps), testing::Pacing(true)));
  // The pointer as last seen, where the menu opens.
  MouseX = 300;
  MouseY = 300;
  EXPECT_TRUE(EditScaleLevel(1));
  testing::SettleInput();
  const TScaleLevelRec lv = ScaleParams.Levels[0];
  EXPECT_EQ(lv.Shape, 3);
  EXPECT_EQ(float(lv.TickLength), 7.0f);
  EXPECT_EQ(float(lv.Interval), 5.0f);
}

class ScaleTextSpinner : public ScaleDialogs {
 protected:
  void SetUp() override {
    ScaleDialogs::SetUp();
    ScaleImage->Header.LineCount = 2;
    ScaleImage->Lines[0] = testing::SignLine("10", 50, 50, 4);
    ScaleImage->Lines[1] = testing::SignLine("", 70, 50, 4);
    ScaleTextLine = 0;
    // About 30 pixels a millimetre, so that a step of 0.1 moves the frame.
    FitViewToBox(TBoxRec{{1, 40, 40}, {5, 60, 60}});
  }
  // Runs the height spinner (1322) on the steps. The first step waits until
  // the spinner stands on the screen (text is drawn before it opens, and
  // that drawing looks for input too); a gate that never opens gives way
  // after a long wait, so that a failing test ends.
  void RunHeightSpinner(std::deque<testing::InputStep> steps) {
    const TSpinnerRec probe = SpinnerAsOpened();
    const int32_t x = (probe.PlusButton.X1 + probe.PlusButton.X2) / 2;
    const int32_t y = (probe.PlusButton.Y1 + probe.PlusButton.Y2) / 2;
    const uint32_t before = platform::Framebuffer().At(x, y);
    std::deque<testing::GatedInput::Step> gated;
    auto polls = std::make_shared<int>(0);
    gated.push_back({[=] { return platform::Framebuffer().At(x, y) != before || ++*polls > 20000; },
                     std::function<void()>([] {})});
    // A step after a wheel turn waits until the spinner has taken it.
    for (testing::InputStep& step : steps) {
      auto waited = std::make_shared<int>(0);
      gated.push_back({[waited] { return WheelDelta == 0 || ++*waited > 20000; }, std::move(step)});
    }
    testing::UseInput(std::make_unique<testing::GatedInput>(std::move(gated)));
    ScaleTextCommand(1322);
    testing::SettleInput();
  }
  // The height spinner's buttons: the window opened as the command opens it,
  // and closed again.
  static TSpinnerRec SpinnerAsOpened() {
    TSpinnerRec s;
    s.Value = 4;
    s.Min = 0.1f;
    s.Max = 9999.99f;
    s.Decimals = 2;
    OpenSpinnerWindow(int16_t(ScreenLastColumn / 8), 6, 1, s, true, "");
    CloseWindow(s.Window);
    return s;
  }
  std::deque<testing::InputStep> PlusClick() const {
    const TSpinnerRec probe = SpinnerAsOpened();
    const int32_t x = (probe.PlusButton.X1 + probe.PlusButton.X2) / 2;
    const int32_t y = (probe.PlusButton.Y1 + probe.PlusButton.Y2) / 2;
    // Held for a few polls, so that the spinner sees the button down after
    // the typing it opens with has ended.
    std::deque<Message> click;
    testing::Click(click, x, y);
    return testing::AsSteps(std::move(click));
  }
  std::function<void()> Look() {
    return [this] {
      seen.push_back(float(ScaleImage->Lines[0].Height));
      const platform::Surface& s = platform::Framebuffer();
      std::vector<uint32_t> area;
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < 600; ++x) area.push_back(s.At(x, y));
      pictures.push_back(std::move(area));
    };
  }
  std::vector<float> seen;
  std::vector<std::vector<uint32_t>> pictures;
};

// The first press on the plus button leaves the typing the spinner opens
// with; a wheel turn makes the second step.
TEST_F(ScaleTextSpinner, TheFrameFollowsEveryStepAndEscapeTakesItBack) {
  std::deque<testing::InputStep> steps = PlusClick();
  steps.push_back(Look());
  steps.push_back(Wheel(1));
  steps.push_back(Look());
  steps.push_back(testing::RightDown(10, 10));
  steps.push_back(testing::RightUp(10, 10));
  RunHeightSpinner(std::move(steps));
  // A press steps by 0.1 (more if held long enough to repeat), the wheel
  // by one step.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_GE(seen[0], 4.1f - 1e-4f);
  EXPECT_NEAR(seen[1], seen[0] + 0.1f, 1e-4);
  // The drawing itself changed between the two steps, not only the spinner.
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_EQ(float(ScaleImage->Lines[0].Height), 4.0f);
  EXPECT_EQ(float(ScaleImage->Lines[1].Height), 4.0f);
}

TEST_F(ScaleTextSpinner, AcceptedValueReachesTheLineAndTheLinesWithoutText) {
  std::deque<testing::InputStep> steps = PlusClick();
  steps.push_back(Wheel(1));
  steps.push_back(F1());
  steps.push_back(testing::RightDown(10, 10));
  steps.push_back(testing::RightUp(10, 10));
  RunHeightSpinner(std::move(steps));
  const float height = ScaleImage->Lines[0].Height;
  EXPECT_GE(height, 4.2f - 1e-4f);
  EXPECT_EQ(float(ScaleImage->Lines[1].Height), height);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
