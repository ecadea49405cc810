// The serial sign parameter window driven by keys and clicks: the width
// and width-factor rules, the case letter, Cancel, and the count of sign
// places it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "foundation/settings_file.h"
#include "signs/layout/serial_signs.h"
#include "support/dialog_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

// Text row of dialog row k: the window starts at pixel row 32.
constexpr int32_t kValueX = 31 * 8 + 12;
int32_t RowY(int row) { return (2 + row) * 16 + 8; }

class SerialSignDialog : public DialogFolder {
 protected:
  SerialSignDialog()
      : DialogFolder({{334, "Too little height"}, {1201, "Wider than the text area"},
                      {1610, "Value too small"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ReadSection(33, &r_, sizeof r_);
    // A plate 100 x 50 whose text area is 80 wide; free width, factor 1.
    r_.SignWidth = 100;
    r_.SignHeight = 50;
    r_.LeftPercent = r_.RightPercent = 10;
    r_.Template.FrameType = 'V';
    r_.Template.WidthFactor = 1;
    r_.Template.FrameWidth = 0;
    r_.Template.CaseMode = 'K';
    r_.SignCount = 1;  // the preview after OK finds its place
  }
  // Clicks the value of a row, types the text and Enter.
  void Enter(std::deque<platform::Message>& steps, int row, const char* text) {
    Click(steps, kValueX, RowY(row));
    AppendTyped(steps, text);
    Key(steps, "Enter");
  }
  TSerialSignRec r_{};
};

TEST_F(SerialSignDialog, AWidthSetsWidthModeBAndAFactorModeV) {
  std::deque<platform::Message> steps;
  Enter(steps, 24, "40");
  Key(steps, "F1");
  Feed(steps);
  EXPECT_TRUE(EditSerialSignParameters(r_));
  EXPECT_EQ(r_.Template.FrameType, 'B');
  EXPECT_FLOAT_EQ(r_.Template.FrameWidth, 40.0f);
  EXPECT_FLOAT_EQ(r_.Template.WidthFactor, 0.0f);

  steps.clear();
  Enter(steps, 23, "0,8");
  Key(steps, "F1");
  Feed(steps);
  EXPECT_TRUE(EditSerialSignParameters(r_));
  EXPECT_EQ(r_.Template.FrameType, 'V');
  EXPECT_FLOAT_EQ(r_.Template.WidthFactor, 0.8f);
  EXPECT_FLOAT_EQ(r_.Template.FrameWidth, 0.0f);
}

TEST_F(SerialSignDialog, WidthsBeyondTheTextAreaOrTooSmallAreReported) {
  // 90 is wider than the 80 mm text area: reported, and kept.
  std::deque<platform::Message> steps;
  Enter(steps, 24, "90");
  Key(steps, "Enter");  // the error box
  Key(steps, "F1");
  Feed(steps);
  uint32_t before = LastMessageBox().shownCount;
  EXPECT_TRUE(EditSerialSignParameters(r_));
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "Wider than the text area");
  EXPECT_FLOAT_EQ(r_.Template.FrameWidth, 90.0f);
  EXPECT_EQ(r_.Template.FrameType, 'B');

  // A factor below 0.01 is refused: the free mode and the width stay.
  steps.clear();
  Enter(steps, 23, "0,005");
  Key(steps, "Enter");
  Key(steps, "F1");
  Feed(steps);
  before = LastMessageBox().shownCount;
  EXPECT_TRUE(EditSerialSignParameters(r_));
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "Value too small");
  EXPECT_EQ(r_.Template.FrameType, 'B');
  EXPECT_FLOAT_EQ(r_.Template.FrameWidth, 90.0f);
  EXPECT_FLOAT_EQ(r_.Template.WidthFactor, 0.0f);
}

TEST_F(SerialSignDialog, CaseLetterNoMeansCapitals) {
  std::deque<platform::Message> steps;
  Click(steps, kValueX, RowY(20));
  Key(steps, "N");
  Key(steps, "F1");
  Feed(steps);
  EXPECT_TRUE(EditSerialSignParameters(r_));
  EXPECT_EQ(r_.Template.CaseMode, 'G');
}

TEST_F(SerialSignDialog, CancelRestoresTheWholeRecord) {
  const TSerialSignRec before = r_;
  std::deque<platform::Message> steps;
  Enter(steps, 2, "70");
  Enter(steps, 24, "30");
  Key(steps, "Esc");
  Feed(steps);
  EXPECT_FALSE(EditSerialSignParameters(r_));
  EXPECT_EQ(std::memcmp(&before, &r_, sizeof r_), 0);
}

TEST(SerialSignPlaces, CountIsColumnsTimesRows) {
  TSerialSignRec r{};
  r.SignWidth = 60;
  r.SignHeight = 30;
  r.SpacingX = r.SpacingY = 4;
  TBoxRec area{};
  area.Max.X = 200;
  area.Max.Y = 120;
  // 200 / 64 gives 3 columns, 120 / 34 gives 3 rows.
  EXPECT_EQ(SerialSignPlaceCount(r, area), 9);
  r.SignWidth = 250;
  EXPECT_EQ(SerialSignPlaceCount(r, area), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
