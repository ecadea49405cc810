/*
 * Drives the view rotation panel with scripted mouse messages and checks the angles, exit codes
 * and stored view settings it leaves. A test first stores the settings, then takes button centres
 * from the layout function, queues clicks on them and calls ViewRotationPanel, which hands its
 * results back through its arguments. The layout asked for has to match the stored placement, or
 * the clicks miss their buttons. The global RotationPanel can outlive a call, so a second call may
 * continue with a panel that the first one left docked.
 */
#include "construct/view_rotation_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "foundation/settings_file.h"
#include "platform/clock.h"
#include "support/dialog_fixture.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;

// A clock that notes every sleep.
class LoggingClock : public platform::ManualClock {
 public:
  // Noting the wait before passing it on lets the repeat test compare the requested intervals in
  // order.
  void SleepMs(uint32_t ms) override {
    sleeps.push_back(ms);
    ManualClock::SleepMs(ms);
  }
  std::vector<uint32_t> sleeps;
};

// The clock, the drawing area and RotationPanel are global, so SetUp replaces them and TearDown
// puts them back or clears them for the next test.
class RotationPanelTest : public testing::DialogFolder {
 protected:
  RotationPanelTest() : DialogFolder({}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    platform::SetClock(&clock_);
    keptArea_ = DrawingArea();
    // The docked layout counts from the 60 given here: its window top is expected at 60 + 160 =
    // 220.
    SetDrawingArea(TScreenAreaRec{1, 40, 60, 600, 580});
    RotationPanel.reset();
  }
  void TearDown() override {
    // The panel is closed first, while the fixture's drawing area and clock are still in place.
    ClosePanelLeftOpen();
    SetDrawingArea(keptArea_);
    // The global clock must stop pointing at clock_, which is destroyed together with the fixture.
    platform::SetClock(nullptr);
    DialogFolder::TearDown();
  }
  // A panel left open keeps the screen under it.
  static void ClosePanelLeftOpen() {
    if (RotationPanel && RotationPanel->Open) CloseWindow(RotationPanel->Window);
    RotationPanel.reset();
  }
  // Reads the settings before writing, so fields other than these four keep their values.
  // Placement 1 goes with the floating layout in these tests, 0 with the docked one.
  static void Store(float turn, float tilt, int16_t placement, uint8_t mode) {
    TViewSettings s = ReadViewSettings();
    s.Turn = turn;
    s.Tilt = tilt;
    s.Placement = placement;
    s.DisplayMode = mode;
    WriteViewSettings(s);
  }
  static void AddClick(std::deque<Message>& steps, const TButtonRec& b) {
    // The middle of the button by integer division: 439..499 by 194..234 gives (469, 214).
    const int32_t x = (b.X1 + b.X2) / 2, y = (b.Y1 + b.Y2) / 2;
    for (int i = 0; i < 3; ++i) steps.push_back(testing::MoveTo(x, y));
    steps.push_back(testing::LeftDown(x, y));
    steps.push_back(testing::LeftUp(x, y));
  }
  // The zeros are only starting values. Tests that expect the stored angles back, such as 20 and
  // 40, show that the panel begins from the settings and not from these.
  struct Result {
    float turn = 0, tilt = 0;
    uint8_t exit = 0, mode = 0;
  };
  // Clicks the buttons in turn on the layout of the stored placement.
  static Result Run(std::initializer_list<int> buttons, bool docked, int16_t kind = 0) {
    // A kind of 0 or -1 gives the layout without kind buttons. The caller has to pass the docked
    // flag that fits the current placement.
    const TRotationPanelLayout l = LayOutRotationPanel(docked, kind > 0);
    std::deque<Message> steps;
    for (int n : buttons) AddClick(steps, l.Buttons[size_t(n)]);
    testing::UseScriptedInput(std::move(steps));
    Result r;
    ViewRotationPanel(r.turn, r.tilt, kind, r.exit, r.mode);
    testing::SettleInput();
    return r;
  }

  LoggingClock clock_;
  TScreenAreaRec keptArea_{};
};

TEST_F(RotationPanelTest, FloatingLayoutIsCentredOnTheScreen) {
  const TRotationPanelLayout l = LayOutRotationPanel(false, false);
  EXPECT_EQ(l.Window.X1, 224);
  EXPECT_EQ(l.Window.X2, 562);
  EXPECT_EQ(l.Window.Y1, 154);
  EXPECT_EQ(l.Window.Y2, 398);
  // The block: 123 left of the right edge, 40 below the top.
  const TButtonRec& place = l.Buttons[kRotPlacement];
  EXPECT_EQ(std::vector<int>({place.X1, place.Y1, place.X2, place.Y2}),
            std::vector<int>({439, 194, 499, 234}));
  const TButtonRec& up = l.Buttons[kRotUp];
  EXPECT_EQ(std::vector<int>({up.X1, up.Y1, up.X2, up.Y2}), std::vector<int>({479, 234, 519, 274}));
  const TButtonRec& esc = l.Buttons[kRotEsc];
  EXPECT_EQ(std::vector<int>({esc.X1, esc.Y1, esc.X2, esc.Y2}),
            std::vector<int>({499, 354, 559, 394}));
  EXPECT_EQ(RotationPanelButtonAt(l, 300, 200), 0);  // the preview
  // With kind buttons the window reaches higher and the block lies lower.
  const TRotationPanelLayout k = LayOutRotationPanel(false, true);
  // The top is 300 - 208 = 92 and the block starts at 92 + 102 = 194, the same screen height as
  // without kind buttons; only its distance from the window's top grows from 40 to 102.
  EXPECT_EQ(k.Window.Y1, 300 - 208);
  EXPECT_EQ(k.Buttons[kRotPlacement].Y1, 300 - 208 + 102);
  EXPECT_EQ(RotationPanelButtonAt(k, k.Buttons[kRotFirstKind + 2].X1 + 5, k.Window.Y1 + 30),
            kRotFirstKind + 2);
  // Docked: the column right of the drawing area, 160 to 412 below its top.
  const TRotationPanelLayout d = LayOutRotationPanel(true, true);
  EXPECT_EQ(d.Window.X1, 799 - 176);
  EXPECT_EQ(d.Window.Y1, 60 + 160);
  EXPECT_EQ(d.Window.Y2, 60 + 412);
  // (623 + 799) / 2 = 711, less 62 gives 649.
  EXPECT_EQ(d.BlockX, (623 + 799) / 2 - 62);
  EXPECT_EQ(d.BlockY, 220 + 44);
  // Kind buttons were asked for, but the docked layout leaves them out.
  EXPECT_FALSE(d.KindButtons);
}

TEST_F(RotationPanelTest, DirectionButtonsStepAndLimitTheAngles) {
  struct Case {
    float turn, tilt;
    std::vector<int> buttons;
    float wantTurn, wantTilt;
  };
  // One click moves an angle by 5 and a diagonal button moves both. Turn stops at 89.99 either way
  // and tilt stays within 0 to 89.99: 80 goes to 85, then to 89.99 instead of 90, and the third
  // click changes nothing.
  const std::vector<Case> cases = {
      {87, 10, {kRotRight}, 89.99f, 10},
      {0, 3, {kRotDown}, 0, 0},
      {10, 10, {kRotUpLeft}, 5, 15},
      {0, 80, {kRotUp, kRotUp, kRotUp}, 0, 89.99f},
      {-89.99f, 10, {kRotLeft}, -89.99f, 10},
      {0, 20, {kRotDownRight}, 5, 15},
  };
  for (const Case& c : cases) {
    Store(c.turn, c.tilt, 1, 0);
    std::deque<Message> steps;
    const TRotationPanelLayout l = LayOutRotationPanel(false, false);
    for (int n : c.buttons) AddClick(steps, l.Buttons[size_t(n)]);
    AddClick(steps, l.Buttons[kRotOk]);
    testing::UseScriptedInput(std::move(steps));
    Result r;
    int16_t kind = 0;
    ViewRotationPanel(r.turn, r.tilt, kind, r.exit, r.mode);
    testing::SettleInput();
    EXPECT_EQ(r.exit, kRotExitOk) << c.turn << " " << c.tilt;
    EXPECT_FLOAT_EQ(r.turn, c.wantTurn) << c.turn << " " << c.tilt;
    EXPECT_FLOAT_EQ(r.tilt, c.wantTilt) << c.turn << " " << c.tilt;
    // OK wrote them back.
    EXPECT_FLOAT_EQ(ReadViewSettings().Turn, c.wantTurn);
    EXPECT_FLOAT_EQ(ReadViewSettings().Tilt, c.wantTilt);
    EXPECT_EQ(RotationPanel, nullptr);
  }
}

TEST_F(RotationPanelTest, OkDockedReturns92AndWritesOnlyItsBytesOfSectionFive) {
  std::vector<uint8_t> before(kViewSettingsSize);
  ReadSection(kViewSettingsSection, before.data(), kViewSettingsSize);
  // Gives bytes 44 to 86 recognisable values, so that a write touching them shows up in the
  // comparison.
  for (size_t i = 44; i <= 86; ++i) before[i] = uint8_t(i);
  WriteSection(kViewSettingsSection, before.data(), kViewSettingsSize);
  Store(20, 40, 0, 2);
  // Read again after Store, so the comparison covers only what the panel call changes. OK without
  // any change must leave the section equal byte for byte.
  ReadSection(kViewSettingsSection, before.data(), kViewSettingsSize);

  const Result r = Run({kRotOk}, true);
  EXPECT_EQ(r.exit, kRotExitOkDocked);
  EXPECT_FLOAT_EQ(r.turn, 20);
  EXPECT_FLOAT_EQ(r.tilt, 40);
  EXPECT_EQ(r.mode, 2);
  std::vector<uint8_t> after(kViewSettingsSize);
  ReadSection(kViewSettingsSection, after.data(), kViewSettingsSize);
  EXPECT_EQ(after, before);
  int16_t placement = 1;
  std::memcpy(&placement, &after[kViewPlacementByte], 2);
  EXPECT_NE(placement, 1);
}

TEST_F(RotationPanelTest, PlacementButtonDocksThePanelWhichStaysOnTheScreen) {
  Store(10, 20, 1, 0);
  const Result r = Run({kRotPlacement}, false);
  EXPECT_EQ(r.exit, kRotExitDocked);
  ASSERT_NE(RotationPanel, nullptr);
  EXPECT_EQ(RotationPanel->Open, 1);
  EXPECT_EQ(int(RotationPanel->Window.X1), 799 - 176);
  EXPECT_NE(ReadViewSettings().Placement, 1);
  // Called again it stays docked; Esc closes it.
  const Result again = Run({kRotEsc}, true);
  EXPECT_EQ(again.exit, kRotExitCancel);
  EXPECT_EQ(RotationPanel, nullptr);
}

TEST_F(RotationPanelTest, DisplayModeButtonCyclesFourModes) {
  Store(0, 30, 1, 0);
  const Result r = Run({kRotMode, kRotMode, kRotMode, kRotOk}, false);
  EXPECT_EQ(r.mode, 3);
  EXPECT_EQ(ReadViewSettings().DisplayMode, 3);
  // No Store in between: the panel starts from the saved mode 3, and one click wraps it to 0.
  const Result wrap = Run({kRotMode, kRotOk}, false);
  EXPECT_EQ(wrap.mode, 0);
}

TEST_F(RotationPanelTest, ZoomButtonDocksTheFloatingPanelAndAsksForTheWindow) {
  Store(0, 30, 1, 0);
  const Result r = Run({kRotZoom}, false);
  EXPECT_EQ(r.exit, kRotExitZoom);
  // Without projection kinds the panel stays for the next call.
  ASSERT_NE(RotationPanel, nullptr);
  EXPECT_NE(ReadViewSettings().Placement, 1);
  // The next case stores the floating placement again, so the docked panel must not stay open into
  // it.
  ClosePanelLeftOpen();
  // The path layers' view (kind -1) ends on a zoom: the panel goes.
  Store(0, 30, 1, 0);
  const Result paths = Run({kRotZoom}, false, -1);
  EXPECT_EQ(paths.exit, kRotExitZoom);
  EXPECT_EQ(RotationPanel, nullptr);
}

TEST_F(RotationPanelTest, HeldButtonRepeatsAfterAPauseOf500ThenEvery70Ms) {
  Store(0, 10, 1, 0);
  const TRotationPanelLayout l = LayOutRotationPanel(false, false);
  const TButtonRec& up = l.Buttons[kRotUp];
  const int32_t x = (up.X1 + up.X2) / 2, y = (up.Y1 + up.Y2) / 2;
  std::deque<Message> steps;
  for (int i = 0; i < 3; ++i) steps.push_back(testing::MoveTo(x, y));
  steps.push_back(testing::LeftDown(x, y));
  // These moves keep the left button down, so the panel goes on repeating until the release
  // arrives.
  for (int i = 0; i < 8; ++i) steps.push_back(testing::MoveWithLeft(x, y));
  steps.push_back(testing::LeftUp(x, y));
  AddClick(steps, l.Buttons[kRotOk]);
  testing::UseScriptedInput(std::move(steps));
  // Drops earlier waits, so that index 0 is the first pause of this press.
  clock_.sleeps.clear();
  Result r;
  int16_t kind = 0;
  ViewRotationPanel(r.turn, r.tilt, kind, r.exit, r.mode);
  testing::SettleInput();
  const std::vector<uint32_t> sleeps = clock_.sleeps;
  ASSERT_GE(sleeps.size(), 3u);
  EXPECT_EQ(sleeps[0], kRepeatFirstMs);
  for (size_t i = 1; i < sleeps.size(); ++i) EXPECT_EQ(sleeps[i], kRepeatNextMs) << i;
  // One step at the press and one after each wait, unless the button came
  // up during the last wait.
  const float steps5 = (r.tilt - 10) / 5;
  EXPECT_TRUE(steps5 == float(sleeps.size()) + 1 || steps5 == float(sleeps.size())) << r.tilt;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
