/*
 * Checks numeric spinners in several forms: a window stepped by hand, modal dialogs fed with
 * messages, a side panel version and one in the status line. The step tests write the pointer and
 * wheel globals, call one step and look at the value and result, with time moving only when the
 * manual clock is advanced. The dialog tests instead install a paced backend first, because the
 * dialog call does not return until its input has ended it. Those globals are shared by all forms,
 * so the fixture resets them before each test and keeps a copy of the screen to prove that closed
 * windows leave nothing behind.
 */
#include "ui/spinners.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/sound_events.h"
#include "platform/audio.h"
#include "platform/backends.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "ui/buttons.h"
#include "ui/line_editor.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;

// Spinners wait for released buttons and an emptied key queue before they
// run, so a step comes only after a few polls and four empty waits; `probe`
// runs before each step is handed out.
class PacedInput : public zarn::testing::PacedInput {
 public:
  // The base has the same name, so it must be written with its namespace. The probe is moved into
  // the pacing settings and runs inside the modal loop, so whatever it captures by reference must
  // outlive the dialog call.
  explicit PacedInput(std::deque<Message> steps, platform::Surface* shot = nullptr,
                      std::deque<Message> closing = {}, std::function<void()> probe = {})
      : zarn::testing::PacedInput(std::move(steps), shot, std::move(closing),
                                  {4, 4, std::move(probe)}) {}
};

// The cast to uint8_t keeps a character above 127 from turning into a huge value through sign
// extension.
Message Char(char c) { return Message{MainWindow, platform::kMsgChar, uint8_t(c), 0, 0}; }
Message Wheel(int16_t delta) {
  // The turn travels in the high word, as in a Windows wheel message. Going through uint16_t first
  // keeps a negative turn inside that word: -240 becomes 0xFF10 and then 0xFF100000.
  return Message{MainWindow, platform::kMsgWheel, uintptr_t(uint16_t(delta)) << 16, 0, 0};
}
using zarn::testing::ClickAt;
// Keeps the order of the parts, so clicks and wheel turns can be written as one sequence. The
// parts are copied, since an initializer list gives no way to move out of it.
std::deque<Message> Join(std::initializer_list<std::deque<Message>> parts) {
  std::deque<Message> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
int32_t MidX(const TButtonRec& b) { return (b.X1 + b.X2) / 2; }
int32_t MidY(const TButtonRec& b) { return (b.Y1 + b.Y2) / 2; }

// The step depends on the size and not the sign, as -30 shows, and a limit belongs to the smaller
// step: 500 still gives 5, 500.1 gives 10.
TEST(SpinnerSteps, StepForMagnitude) {
  const struct {
    float x, step;
  } cases[] = {{0.0f, 0.05f}, {-1.0f, 0.05f}, {1.01f, 0.1f},  {10.0f, 0.1f},
               {-30.0f, 0.5f}, {20.0f, 0.2f},  {100.0f, 1.0f}, {150.0f, 2.0f},
               {500.0f, 5.0f}, {500.1f, 10.0f}, {1e6f, 10.0f}};
  for (const auto& c : cases) EXPECT_EQ(StepForMagnitude(c.x), c.step) << c.x;
}

// 1.3 goes to the nearest grid point 1.5 and then one step of 0.5 in the direction of the turn, up
// to 2.0 or down to 1.0. The return value says that a turn was used up, not that the value
// changed.
TEST(SpinnerSteps, AWheelMessageSnapsToTheGridAndStepsOnce) {
  float v = 1.3f;
  WheelDelta = 120;
  EXPECT_TRUE(ApplySpinnerStep(v, 0.5f));
  EXPECT_FLOAT_EQ(v, 2.0f);
  EXPECT_EQ(WheelDelta, 0);
  // Two notches in one message are still one step.
  v = 1.3f;
  WheelDelta = -240;
  EXPECT_TRUE(ApplySpinnerStep(v, 0.5f));
  EXPECT_FLOAT_EQ(v, 1.0f);
  // The first call has cleared WheelDelta, so the second finds nothing to do.
  EXPECT_FALSE(ApplySpinnerStep(v, 0.5f));
  EXPECT_FLOAT_EQ(v, 1.0f);
  // A step of 0 has no grid: the turn is used up, the value stays.
  WheelDelta = 120;
  EXPECT_TRUE(ApplySpinnerStep(v, 0.0f));
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(WheelDelta, 0);
}

// Besides the pointer state it fixes the screen measures that the window layouts are computed
// from; the expected coordinates in the tests hold only for these numbers.
class SpinnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    platform::SetClock(&clock_);
    SetFullViewPort();
    ScreenLeft = 35;
    ScreenTop = 65;
    ScreenRight = 623;
    ScreenBottom = 599;
    // 799 - 176 = 623, the same column as ScreenRight, so the side panel begins where the drawing
    // area ends.
    SidePanelX = int16_t(ScreenLastColumn - 176);
    TopBandHeight = 51;
    SidePanelUpperArea = TScreenAreaRec{1, SidePanelX, 51, ScreenLastColumn, 529};
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    MouseX = 300;
    MouseY = 400;
    WheelDelta = 0;
    ViewInterrupt = 0;
    CursorMode = 0;
    SoftwareCursorShown = 0;
    GridActive = 0;
    TooltipIndex = -1;
    SoundMode = 1;
    FillBarRGB(0, 0, ScreenLastColumn, ScreenLastRow, 0x00336699);
    // Taken after the fill, so it is the exact picture that a closed spinner has to bring back.
    before_ = platform::Framebuffer();
    ClearKeyQueue();
  }
  void TearDown() override {
    // The log and the clock can belong to the test or the fixture, so they are detached before
    // either goes away.
    RecordDrawing(nullptr);
    platform::UseHeadlessBackend(800, 600);
    platform::SetClock(nullptr);
    ClearKeyQueue();
    MouseKeyFlags = 0;
    PendingErrorCode = 0;
  }
  // The pointer held (or not) at a place, as the next poll will see it.
  static void Hold(int32_t x, int32_t y, bool left) {
    MouseX = int16_t(x);
    MouseY = int16_t(y);
    MouseKeyFlags = left ? 1 : 0;
  }
  // A spinner window at column 10, row 5 in a state after its first edit.
  TSpinnerRec OpenReady(float value, float min, float max, float step, bool buttons = true) {
    // Step and EditFirst are set after the opening, so they hold whatever the opening does to
    // them. With EditFirst at 0 a step goes straight to pointer, wheel and keys. The caller closes
    // the window.
    TSpinnerRec s;
    s.Value = value;
    s.Min = min;
    s.Max = max;
    s.Decimals = 3;
    OpenSpinnerWindow(10, 5, 0, s, buttons, "Depth");
    s.Step = step;
    s.EditFirst = 0;
    return s;
  }
  // Runs a whole dialog with limits 0 to 100 and a step of 1. `value` is a local copy which the
  // dialog writes through its reference; the return hands back what was left in it. The flags are
  // cleared first because an earlier run can end with its button still down.
  float RunDialog(std::deque<Message> steps, float value, uint8_t& exit,
                  std::function<void()> probe = {}, const std::string& caption = "Depth") {
    MouseKeyFlags = 0;
    platform::UseBackend(std::make_unique<PacedInput>(std::move(steps), nullptr,
                                                      std::deque<Message>{}, std::move(probe)));
    RunSpinnerDialog(caption, 10, 5, 0, value, 0.0f, 100.0f, 1.0f, 3, exit);
    return value;
  }

  platform::ManualClock clock_;
  platform::Surface before_;
};

// The expected numbers are written as sums to show the rule behind them. Column 10 and row 5 give
// x = 8 * 10 = 80 and y = 16 * 5 + 1 = 81.
TEST_F(SpinnerTest, TheWindowLayout) {
  TSpinnerRec s = OpenReady(1.0f, 0.0f, 10.0f, 0.5f);
  EXPECT_EQ(int(s.Window.X1), 80);
  EXPECT_EQ(int(s.Window.X2), 252);
  EXPECT_EQ(int(s.Window.Y1), 81);
  // 111 / 16 is 6 with 15 left over, and the remainder moves the text to the next row, 7. The
  // arrows' top edge follows from it: 16 * 7 - 4 = 108.
  EXPECT_EQ(int(s.TextRow), 7);  // (81 + 30) / 16 with a remainder
  EXPECT_EQ(int(s.Window.Y2), 16 * 8 + 12);
  EXPECT_EQ(int(s.Window.Rows), (140 - 81) / 16 + 1);
  EXPECT_EQ(int(s.TextColumn), (80 + 32) / 8 + 2);
  const struct {
    const TButtonRec& b;
    int state, x1, y1, x2, y2;
  } expect[] = {
      {s.CancelButton, 1, 252 - 26, 85, 252 - 4, 107},
      {s.OkButton, 1, 252 - 48, 85, 252 - 26, 107},
      {s.MinusButton, 1, 84, 108, 112, 132},
      {s.PlusButton, 1, 220, 108, 248, 132},
      {s.ValueBox, 1, 113, 108, 219, 132},
  };
  for (const auto& e : expect) {
    EXPECT_EQ(int(e.b.State), e.state);
    EXPECT_EQ(int(e.b.X1), e.x1);
    EXPECT_EQ(int(e.b.Y1), e.y1);
    EXPECT_EQ(int(e.b.X2), e.x2);
    EXPECT_EQ(int(e.b.Y2), e.y2);
  }
  CloseWindow(s.Window);
  EXPECT_TRUE(platform::Framebuffer().pixels == before_.pixels);

  // A column beyond the screen puts the window at its right edge; a bar in
  // front of the caption leaves out OK and Cancel.
  TSpinnerRec t;
  OpenSpinnerCaptioned(200, 2, "|Feed", t);
  // Column 200 would be x = 1600; the window is moved back to 799 - 174 = 625.
  EXPECT_EQ(int(t.Window.X1), ScreenLastColumn - 174);
  EXPECT_EQ(int(t.Window.Y1), 51 + 17 * 4 + 1);
  EXPECT_EQ(int(t.CancelButton.State), 0);
  EXPECT_EQ(int(t.OkButton.State), 0);
  CloseWindow(t.Window);
  // In the side panel with buttons the rows are 16 pixels from its top.
  TSpinnerRec u;
  OpenSpinnerCaptioned(200, 2, "Feed", u);
  EXPECT_EQ(int(u.Window.Y1), 51 + 16 * 4 + 4);
  EXPECT_EQ(int(u.OkButton.State), 1);
  CloseWindow(u.Window);
  // A row that would leave the drawing area is pulled back into it.
  ScreenBottom = 265;  // h = 200
  TSpinnerRec v;
  OpenSpinnerWindow(10, 20, 0, v, true, "");
  // 196 / 16 = 12 and 12 - 5 = 7, so the window starts at 113 instead of the 321 that row 20 would
  // give.
  EXPECT_EQ(int(v.Window.Y1), 16 * (196 / 16 - 5) + 1);
  CloseWindow(v.Window);
}

// The button stays held through the timeline, and a step is taken only when enough time has passed
// since the last one. Counted from the press, the value changes at 0, 400, 450, 500 and 550 ms.
TEST_F(SpinnerTest, HoldingPlusStepsAtOnceThenAfterFourTenthsThenEveryTwentieth) {
  TSpinnerRec s = OpenReady(0.0f, 0.0f, 100.0f, 1.0f);
  const int32_t x = MidX(s.PlusButton), y = MidY(s.PlusButton);
  Hold(x, y, true);
  SpinnerStep(s, true);
  EXPECT_FLOAT_EQ(s.Value, 1.0f);  // at once
  EXPECT_EQ(s.Result, 0);
  const struct {
    uint64_t advanceMs;
    float value;
  } timeline[] = {{0, 1}, {390, 1}, {10, 2}, {40, 2}, {10, 3}, {50, 4}, {49, 4}, {1, 5}};
  for (const auto& t : timeline) {
    // Each entry is the time added since the previous one: 390 + 10 reaches the 400 ms of the
    // first repeat, 40 + 10 the next 50 ms.
    clock_.Advance(t.advanceMs);
    SpinnerStep(s, true);
    EXPECT_FLOAT_EQ(s.Value, t.value) << "after " << t.advanceMs << " ms more";
  }
  // Let go: the next press steps at once again.
  Hold(x, y, false);
  // A step with the button up is needed to see the release; it clears RepeatDir, and without it
  // the next press would count as the same hold.
  SpinnerStep(s, true);
  EXPECT_EQ(s.RepeatDir, 0);
  Hold(x, y, true);
  SpinnerStep(s, true);
  EXPECT_FLOAT_EQ(s.Value, 6.0f);
  // Minus takes over at once, too.
  Hold(MidX(s.MinusButton), MidY(s.MinusButton), true);
  // Changing the arrow without a release also counts as a new press, so 6 drops to 5 although the
  // clock has not moved.
  SpinnerStep(s, true);
  EXPECT_FLOAT_EQ(s.Value, 5.0f);
  Hold(x, y, false);
  CloseWindow(s.Window);
}

// 99.5 + 1 is cut to 100 and 0.5 - 1 to 0, each with one beep. Beeps are compared with the count
// at the start, since the counter runs on between tests.
TEST_F(SpinnerTest, TheArrowsStopAtTheLimitsWithASignal) {
  TSpinnerRec s = OpenReady(99.5f, 0.0f, 100.0f, 1.0f);
  Hold(MidX(s.PlusButton), MidY(s.PlusButton), true);
  const int beeps = platform::BeepCount();
  SpinnerStep(s, true);
  EXPECT_FLOAT_EQ(s.Value, 100.0f);
  EXPECT_EQ(platform::BeepCount() - beeps, 1);
  s.Value = 0.5f;
  Hold(MidX(s.MinusButton), MidY(s.MinusButton), true);
  SpinnerStep(s, true);
  EXPECT_FLOAT_EQ(s.Value, 0.0f);
  EXPECT_EQ(platform::BeepCount() - beeps, 2);
  Hold(0, 0, false);
  CloseWindow(s.Window);
}

TEST_F(SpinnerTest, TheWheelStepsOnTheGridAndIsClamped) {
  // The maximum 1.8 is off the 0.5 grid on purpose: the limit is applied after snapping and
  // stepping, and its result is not snapped again.
  TSpinnerRec s = OpenReady(1.3f, 0.0f, 1.8f, 0.5f);
  WheelDelta = 120;
  SpinnerStep(s, false);
  EXPECT_FLOAT_EQ(s.Value, 1.3f);  // not allowed: the turn stays
  EXPECT_EQ(WheelDelta, 120);
  SpinnerStep(s, true);
  EXPECT_FLOAT_EQ(s.Value, 1.8f);  // 2.0, clamped to the maximum
  EXPECT_EQ(s.Result, 0);
  // With room above, the same turn reaches the 2.0 that was cut off before.
  s.Max = 10.0f;
  s.Value = 1.3f;
  WheelDelta = 120;
  SpinnerStep(s, true);
  EXPECT_FLOAT_EQ(s.Value, 2.0f);
  CloseWindow(s.Window);
}

TEST_F(SpinnerTest, ButtonsKeysAndClicksElsewhere) {
  TSpinnerRec s = OpenReady(3.0f, 0.0f, 10.0f, 1.0f);
  struct Case {
    int32_t x, y;
    bool left;
    uint8_t result;
  } cases[] = {
      {MidX(s.CancelButton), MidY(s.CancelButton), true, kExitCancel},
      {MidX(s.OkButton), MidY(s.OkButton), true, kExitAccept},
      {700, 500, true, kExitAccept},  // a click on none of them accepts
      {700, 500, false, 0},
  };
  // The last case expects 0 right after an accepting click, so each step has to set Result anew
  // and not keep the earlier one.
  for (const Case& c : cases) {
    Hold(c.x, c.y, c.left);
    SpinnerStep(s, true);
    EXPECT_EQ(s.Result, c.result) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(s.Value, 3.0f);
  }
  Hold(700, 500, false);
  PushExtendedKey(59);  // F1
  SpinnerStep(s, true);
  EXPECT_EQ(s.Result, kExitAccept);
  // An interrupt of the view cancels even though no button or key is involved. It is a global, so
  // it is put back for the second half of the test.
  ViewInterrupt = 1;
  SpinnerStep(s, true);
  EXPECT_EQ(s.Result, kExitCancel);
  ViewInterrupt = 0;
  // Without OK and Cancel their places count as "elsewhere".
  CloseWindow(s.Window);
  TSpinnerRec t = OpenReady(3.0f, 0.0f, 10.0f, 1.0f, false);
  // The rectangles of the closed first window still serve here, because the second one opens at
  // the same place.
  Hold(MidX(s.CancelButton), MidY(s.CancelButton), true);
  SpinnerStep(t, true);
  EXPECT_EQ(t.Result, kExitAccept);
  Hold(0, 0, false);
  CloseWindow(t.Window);
}

// The digits go into the edit field that the dialog opens with, and the comma is read as a decimal
// point. Code 13 is Enter and 27 is Esc; both end the dialog without a click on an icon.
TEST_F(SpinnerTest, TypedValueAndEnterEndTheSpinnerAtOnce) {
  uint8_t exit = 0;
  EXPECT_FLOAT_EQ(RunDialog({Char('7'), Char(','), Char('5'), Char(13)}, 3.0f, exit), 7.5f);
  EXPECT_EQ(exit, kExitAccept);
  // Esc in the field cancels and gives the old value back.
  EXPECT_FLOAT_EQ(RunDialog({Char('9'), Char(27)}, 3.0f, exit), 3.0f);
  EXPECT_EQ(exit, kExitCancel);
  EXPECT_TRUE(platform::Framebuffer().pixels == before_.pixels);
}

TEST_F(SpinnerTest, CancelAfterStepsRestoresTheStartValue) {
  // The window of RunDialog: column 10, row 5 (see the layout test).
  TSpinnerRec geometry = OpenReady(0.0f, 0.0f, 100.0f, 1.0f);
  // The window was opened just to learn where its buttons are; the rectangles stay in the record
  // after closing.
  CloseWindow(geometry.Window);
  const TButtonRec plus = geometry.PlusButton, cancel = geometry.CancelButton,
                   ok = geometry.OkButton;
  float value = 3.0f;
  std::vector<float> seen;
  MouseKeyFlags = 0;
  // The probe notes `value` before each message is handed out, which shows the steps while the
  // dialog is still running. It captures by reference, and both variables outlive the run.
  platform::UseBackend(std::make_unique<PacedInput>(
      Join({ClickAt(MidX(plus), MidY(plus)), ClickAt(MidX(plus), MidY(plus)),
            ClickAt(MidX(plus), MidY(plus)), ClickAt(MidX(cancel), MidY(cancel))}),
      nullptr, std::deque<Message>{}, [&] { seen.push_back(value); }));
  uint8_t exit = 0;
  RunSpinnerDialog("Depth", 10, 5, 0, value, 0.0f, 100.0f, 1.0f, 3, exit);
  EXPECT_EQ(exit, kExitCancel);
  EXPECT_FLOAT_EQ(value, 3.0f);
  // The variable followed every step while the spinner ran.
  ASSERT_FALSE(seen.empty());
  // Three clicks on plus from 3 give 6. Cancel then has to undo a variable that was really
  // changed, not one that was merely held back.
  EXPECT_FLOAT_EQ(seen.back(), 6.0f);
  EXPECT_TRUE(platform::Framebuffer().pixels == before_.pixels);

  // The same steps and OK keep the new value.
  value = 3.0f;
  MouseKeyFlags = 0;
  platform::UseBackend(std::make_unique<PacedInput>(
      Join({ClickAt(MidX(plus), MidY(plus)), ClickAt(MidX(ok), MidY(ok))})));
  RunSpinnerDialog("Depth", 10, 5, 0, value, 0.0f, 100.0f, 1.0f, 3, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_FLOAT_EQ(value, 4.0f);
}

// 4.6 has to come back as 5; cutting off the fraction would give 4. The point works as a decimal
// sign like the comma in the dialog test.
TEST_F(SpinnerTest, IntegerSpinnerRounds) {
  MouseKeyFlags = 0;
  platform::UseBackend(std::make_unique<PacedInput>(
      std::deque<Message>{Char('4'), Char('.'), Char('6'), Char(13)}));
  int32_t v = 2;
  uint8_t exit = 0;
  AskIntSpinner("Count", 3, v, 0, 10, 1, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_EQ(v, 5);
}

// One notch adds exactly one step, 1.3 + 0.5 = 1.8, where the spinner window would snap first and
// reach 2.0. The click at x2 - 37 falls on OK, the one at x2 - 15 on Cancel.
TEST_F(SpinnerTest, TheSidePanelSpinnerTakesWholeNotchesWithoutSnapping) {
  const int16_t x2 = ScreenLastColumn, y1 = 51 + 86;
  float value = 1.3f;
  uint8_t exit = 0;
  MouseKeyFlags = 0;
  platform::UseBackend(std::make_unique<PacedInput>(
      Join({{Wheel(120)}, ClickAt(x2 - 37, y1 + 15)})));
  RunSidePanelSpinner("Height", "Relief height", "Relief", exit, 0.0f, 10.0f, 0.5f, value, 5);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_FLOAT_EQ(value, 1.8f);
  EXPECT_EQ(WheelDelta, 0);

  // Two notches in one message are two steps; Cancel keeps the variable as it is.
  value = 1.3f;
  MouseKeyFlags = 0;
  platform::UseBackend(std::make_unique<PacedInput>(
      Join({{Wheel(-240)}, ClickAt(x2 - 15, y1 + 15)})));
  RunSidePanelSpinner("Height", "Relief height", "Relief", exit, 0.0f, 10.0f, 0.5f, value, 5);
  EXPECT_EQ(exit, kExitCancel);
  // -240 is two notches, so 1.3 - 2 * 0.5 = 0.3. Unlike the dialog, this form does not bring the
  // start value back on Cancel.
  EXPECT_FLOAT_EQ(value, 0.3f);
  EXPECT_TRUE(platform::Framebuffer().pixels == before_.pixels);
}

// The status line measures are set before ShowStatusSpinner, which computes the arrows and the
// edit width from them. The same record then goes into each RunStatusSpinner call, since it
// carries the text and the repeat state from one call to the next.
class StatusSpinnerTest : public SpinnerTest {
 protected:
  void SetUp() override {
    SpinnerTest::SetUp();
    StatusLineWidth = 550;
    EditColumn = 1;
    MenuDisplayFlags = 7;
    StatusState = 0;
    s_.Value = 5.0f;
    s_.Min = 0.0f;
    s_.Max = 6.0f;
    s_.Step = 0.5f;
    s_.Decimals = 2;
    ShowStatusSpinner("Feed", s_);
  }
  TSpinnerRec s_;
};

TEST_F(StatusSpinnerTest, TheArrowsSitAtTheRightEndOfTheStatusLine) {
  // 550 / 8 = 68 in whole columns, less 16 gives 52. The minus arrow then spans x 420 to 448 and
  // the plus arrow 512 to 540, and the text may use the 51 columns before them.
  const int32_t c = 550 / 8 - 16;
  EXPECT_EQ(int(s_.StatusMinus.X1), 8 * c + 4);
  EXPECT_EQ(int(s_.StatusMinus.X2), 8 * c + 32);
  EXPECT_EQ(int(s_.StatusPlus.X1), 8 * c + 96);
  EXPECT_EQ(int(s_.StatusPlus.X2), 8 * c + 124);
  EXPECT_EQ(int(s_.StatusPlus.Y1), 51 - 25);
  EXPECT_EQ(int(s_.StatusPlus.Y2), 50);
  EXPECT_EQ(EditWidth, c - 1);
  EXPECT_EQ(EditCursor, 1);
}

TEST_F(StatusSpinnerTest, ArrowsStepWithoutASignalAndKeysEditTheText) {
  const int beeps = platform::BeepCount();
  Hold(s_.StatusPlus.X2, s_.StatusPlus.Y1, true);  // edges count
  RunStatusSpinner(s_);
  EXPECT_FLOAT_EQ(s_.Value, 5.5f);
  clock_.Advance(400);
  RunStatusSpinner(s_);
  clock_.Advance(50);
  // The value already reached the maximum of 6 at 400 ms; this repeat would make 6.5 and is cut
  // back. In contrast to the spinner window no beep is given.
  RunStatusSpinner(s_);
  EXPECT_FLOAT_EQ(s_.Value, 6.0f);
  EXPECT_EQ(platform::BeepCount(), beeps);
  Hold(300, 400, false);
  RunStatusSpinner(s_);
  EXPECT_EQ(s_.RepeatDir, 0);

  // Left into the empty text inserts nothing; digits do.
  PushExtendedKey(75);
  RunStatusSpinner(s_);
  EXPECT_EQ(s_.Text, "");
  for (char c : std::string("12")) {
    PushKey(uint8_t(c));
    RunStatusSpinner(s_);
  }
  EXPECT_EQ(s_.Text, "12");
  PushExtendedKey(75);  // Left
  RunStatusSpinner(s_);
  // Left has put the cursor between 1 and 2, so the 5 is inserted there, and Backspace below
  // removes that 5 and not the last character.
  PushKey('5');
  RunStatusSpinner(s_);
  EXPECT_EQ(s_.Text, "152");
  PushKey(8);  // Backspace
  RunStatusSpinner(s_);
  EXPECT_EQ(s_.Text, "12");
  PushKey(25);  // Ctrl+Y
  RunStatusSpinner(s_);
  EXPECT_EQ(s_.Text, "");
  // Never more than 39 characters.
  EditWidth = 60;
  for (int i = 0; i < 45; ++i) {
    PushKey('9');
    RunStatusSpinner(s_);
  }
  EXPECT_EQ(s_.Text.size(), 39u);
  PushKey(13);
  RunStatusSpinner(s_);
  // Enter is reported as a left button, so a caller that waits for a click ends the same way for
  // both.
  EXPECT_EQ(MouseButtonState, kButtonLeft);
}

// The calculator runs its own input loop inside RunStatusSpinner, so its messages are queued
// before the key that opens it. The 8 is typed there and F1 closes it.
TEST_F(StatusSpinnerTest, AltROpensTheCalculator) {
  PushKey('3');
  RunStatusSpinner(s_);
  MouseKeyFlags = 0;
  platform::UseBackend(std::make_unique<PacedInput>(
      std::deque<Message>{Char('8'), Message{MainWindow, platform::kMsgKeyDown,
                                             platform::kVkF1, platform::KeyParam(59), 0}}));
  PushExtendedKey(19);  // Alt+R
  RunStatusSpinner(s_);
  // The result replaces the 3 typed before. The cursor counts from 1, so after 8 characters it
  // stands at 9.
  EXPECT_EQ(s_.Text, "8.000000");
  EXPECT_EQ(EditCursor, 9);
}

// A look at the three forms, with small pictures for the icons.
TEST_F(SpinnerTest, TheFormsAsTheyLook) {
  // Draws a bar two pixels thick over columns 3 to 12 of a grey 16 by 16 picture; a plus gets the
  // same bar upright as well.
  auto icon = [](uint32_t rgb, bool minus) {
    platform::Surface s(16, 16, platform::RgbToPixel(platform::MakeRgb(192, 192, 192)));
    for (int i = 3; i < 13; ++i) {
      s.At(i, 7) = s.At(i, 8) = platform::RgbToPixel(rgb);
      if (!minus) s.At(7, i) = s.At(8, i) = platform::RgbToPixel(rgb);
    }
    return s;
  };
  // The sixteen standard colours the colour palettes start with.
  const TColourTriple vga[16] = {{0, 0, 0},       {0, 0, 128},     {0, 128, 0},   {0, 128, 128},
                                 {128, 0, 0},     {128, 0, 128},   {128, 128, 0}, {192, 192, 192},
                                 {128, 128, 128}, {0, 0, 255},     {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0},     {255, 0, 255},   {255, 255, 0}, {255, 255, 255}};
  // Palette and icons are put in place before the first form is drawn, because the drawing looks
  // them up at that moment.
  SetPaletteColours(vga, 0, 16);
  RegisterNamedBitmap(false, "StepMinus", icon(0, true));
  RegisterNamedBitmap(false, "StepPlus", icon(0, false));
  RegisterNamedBitmap(false, "OK", icon(platform::MakeRgb(0, 128, 0), false));
  RegisterNamedBitmap(false, "Abbruch", icon(platform::MakeRgb(200, 0, 0), true));
  TSpinnerRec s = OpenReady(12.5f, 0.0f, 100.0f, 0.5f);
  TSpinnerRec t;
  t.Decimals = 3;
  t.Value = 1.25f;
  DrawSpinnerPanel(30, 20, "Panel spinner", t);
  StatusLineWidth = 550;
  EditColumn = 1;
  TSpinnerRec u;
  u.Value = 5.0f;
  u.Decimals = 2;
  ShowStatusSpinner("Feed", u);
  // The value stands black on white in the value box.
  const platform::Surface& f = platform::Framebuffer();
  // Counts black pixels strictly inside the box, so its border cannot add to the number. More than
  // 20 means that digits were really drawn.
  int dark = 0;
  for (int32_t x = s.ValueBox.X1 + 1; x < s.ValueBox.X2; ++x)
    for (int32_t y = s.ValueBox.Y1 + 1; y < s.ValueBox.Y2; ++y)
      dark += (f.At(x, y) & platform::kPixelMask) == (platform::RgbToPixel(0) & platform::kPixelMask);
  EXPECT_GT(dark, 20);
  // The picture is saved only when the environment variable names a folder; the checks above do
  // not depend on it.
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(f, std::string(dir) + "/spinners.bmp");
  CloseWindow(s.Window);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
