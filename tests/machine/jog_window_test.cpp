// The jog and position window, headless: jog steps kept inside the travel,
// the flag word of the position input, the cancel rule, the auto-repeat on
// the program's clock, and a link that fails before the window.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/texts.h"
#include "job_fixture.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "support/controller_models.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CharKey;
using testing::GatedInput;
using testing::McgModel;
using testing::SimulatedController;

bool JogOpen() { return LastJogWindow().open; }

class JogWindowTest : public testing::JobRunTest {
 protected:
  void SetUp() override {
    JobRunTest::SetUp();
    rec_.TravelX = 300;
    rec_.TravelY = 200;
    rec_.TravelZ = 60;
    rec_.TravelA = 360;
    std::memcpy(rec_.AxisLetters, "XYZA", 4);
  }
  void TearDown() override {
    FreeMcgState();
    JobRunTest::TearDown();
  }
  // The keys typed into the window once it is open, boxes answered as
  // they come.
  GatedInput* Keys(const std::string& keys, std::deque<GatedInput::Step> after = {}) {
    std::deque<GatedInput::Step> steps;
    for (char c : keys) steps.push_back({JogOpen, CharKey(c)});
    for (auto& s : after) steps.push_back(std::move(s));
    return testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
  }
  std::function<bool()> BoxAfter(uint32_t shown) {
    return [shown] { return LastMessageBox().shownCount > shown; };
  }
};

TEST_F(JogWindowTest, StepsStayBetweenZeroAndTheTravel) {
  rec_.Type = 3;  // nothing is sent without a driver state
  struct Case {
    const char* letters;
    float x;
    const char* keys;  // typed before X is taken and OK
    float expected;
    bool asks = false;  // all values as given: OK asks first
  };
  const Case cases[] = {
      {"XYZA", 298.5f, "+6", 300},  // step 5: 303.5 is cut to the travel
      {"XYZA", 1.2f, "4", 0},       // step 2: -0.8 becomes 0
      {"XYZA", 0.3f, "4", 0},
      {"XYZA", 300, "6", 300, true},  // at the travel: stays
      {"xYZA", 10, "6", 8},         // a reversed X: the right arrow lowers X
      {"XYZA", 10, "-66", 12},      // step 1, twice
  };
  for (const Case& c : cases) {
    std::memcpy(rec_.AxisLetters, c.letters, 4);
    std::deque<GatedInput::Step> answer;
    if (c.asks) answer.push_back({BoxAfter(LastMessageBox().shownCount), CharKey('J')});
    auto* input = Keys(std::string(c.keys) + "XE", std::move(answer));
    const uint32_t shown = LastMessageBox().shownCount;
    float x = c.x, y = 5, z = 1, a = 0;
    JogWindow("Jog", "Input X", x, y, z, a, rec_, 0, 15);
    testing::SettleInput();
    EXPECT_TRUE(input->Exhausted()) << c.keys;
    EXPECT_EQ(LastMessageBox().shownCount - shown, c.asks ? 1u : 0u) << c.keys;
    EXPECT_EQ(input->rescues, 0) << c.keys;
    EXPECT_FLOAT_EQ(x, c.expected) << c.x << " " << c.keys;
    EXPECT_FLOAT_EQ(y, 5) << c.keys;
  }
}

TEST_F(JogWindowTest, CancelLeavesTheValuesAndThePendingCode) {
  rec_.Type = 3;
  const uint32_t shown = LastMessageBox().shownCount;
  std::deque<GatedInput::Step> steps;
  for (char c : std::string("6X")) steps.push_back({JogOpen, CharKey(c)});
  steps.push_back({JogOpen, testing::RightDown(10, 10)});
  steps.push_back({nullptr, testing::RightUp(10, 10)});
  steps.push_back({BoxAfter(shown), CharKey('J')});
  auto* input = testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
  PendingErrorCode = 0;
  float x = 10, y = 20, z = 3, a = 45;
  JogWindow("Jog", "Input XY", x, y, z, a, rec_, 0, 15);
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 20);
  EXPECT_FLOAT_EQ(z, 3);
  EXPECT_FLOAT_EQ(a, 45);
  PendingErrorCode = 0;
}

class JogMcgTest : public JogWindowTest {
 protected:
  void SetUp() override {
    JogWindowTest::SetUp();
    rec_.Type = 2;
    rec_.McgOpenValue = 7;
    rec_.ReferenceAtOpen = 'N';
    rec_.SpindleOutput = 0;
    rec_.McgFlapWhilePaused = 'N';
  }
  McgModel model_;
};

TEST_F(JogMcgTest, PositionInputWritesBackOnlyTheEnabledValues) {
  testing::OpenShippedTexts();
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  const uint32_t shown = LastMessageBox().shownCount;
  // Both X and Y jogged and taken; the park question answered no.
  auto* input = Keys("68XYE", {{BoxAfter(shown), CharKey('N')}});
  float x = 10, y = 20, z = 3, a = 45;
  RunPositionInput("Teach", "", kJogEnabled | kJogY, 0, x, y, z, a, 0, rec_, nullptr, 0);
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(LastJogWindow().prompt, "Input Y");
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 22);
  EXPECT_FLOAT_EQ(z, 3);
  EXPECT_FLOAT_EQ(a, 45);
  EXPECT_FALSE(ComPortOpen);
  // The jogged position reached the machine: X 12, Y 22 at Z 3.
  sim.Settle(clock_.NowMs());
  const auto& path = model_.Path();
  EXPECT_NE(std::find(path.begin(), path.end(), McgModel::Position{1200, 2200, 300}), path.end());
}

TEST_F(JogMcgTest, ALinkFailingBeforeTheWindowIsClosedAndReported) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  // Switching work off polls the controller, which is gone by then.
  sim.CloseWhen([this] { return !model_.Commands().empty() && model_.Commands().back().code == 'l'; });
  const uint32_t opened = LastJogWindow().openedCount;
  const uint32_t shown = LastMessageBox().shownCount;
  auto* input = testing::UseInput(std::make_unique<GatedInput>(
      std::deque<GatedInput::Step>{{BoxAfter(shown), CharKey('\r')}}));
  float x = 10, y = 20, z = 3, a = 0;
  RunPositionInput("Teach", "", kJogEnabled | kJogX | kJogY, 0, x, y, z, a, 0, rec_, nullptr, 1);
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(LastJogWindow().openedCount, opened);
  EXPECT_EQ(LastMessageBox().text.substr(0, 22), "Serial link fault no.8");
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_FALSE(ComPortOpen);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 20);
}

TEST_F(JogMcgTest, FollowModeClampsTheHandPositionToTheTravel) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  // The hand control stands at X -5 mm and Y 250 mm (travel 300 x 200).
  model_.SetPositionReply(testing::Bytes({0xFF, 0xFE, 0x0C, 0x00, 0x61, 0xA8, 0, 0, 0}));
  MachineOpen(rec_, nullptr);
  ASSERT_EQ(MachineErrorWord, 0);
  // The follow button: left of Esc and OK below the pads (window at x 448,
  // y 68; caption and text rows, step row, three rows of 48).
  const int32_t bx = 448 + 6 + 54, by = 68 + 38 + 6 * 16 + 28 + 3 * 48 + 6 + 12;
  std::deque<GatedInput::Step> steps;
  steps.push_back({JogOpen, testing::MoveTo(bx, by)});
  steps.push_back({nullptr, testing::LeftDown(bx, by)});
  steps.push_back({nullptr, testing::LeftUp(bx, by)});
  for (char c : std::string("XYE")) steps.push_back({nullptr, CharKey(c)});
  auto* input = testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
  float x = 10, y = 20, z = 0, a = 0;
  JogWindow("Jog", "Input XY", x, y, z, a, rec_, kJogFollowMode, 15);
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 200);
  // Follow mode was switched on and ended with the window.
  sim.Settle(clock_.NowMs());
  bool on = false, off = false;
  for (const auto& c : model_.Commands()) {
    on = on || c.code == 'D';
    off = off || (on && c.code == 'E');
  }
  EXPECT_TRUE(on);
  EXPECT_TRUE(off);
  MachineCloseFinal(rec_);
}

TEST_F(JogMcgTest, HeldArrowRepeatsAfterEightTenthsThenEveryTwentieth) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  MachineOpen(rec_, nullptr);
  ASSERT_EQ(MachineErrorWord, 0);
  // Every send of the window is an absolute move: note when each arrives.
  std::vector<uint64_t> sends;
  size_t seen = 0;
  clock_.OnEveryStep([&] {
    while (seen < model_.Path().size()) {
      sends.push_back(clock_.NowMs());
      ++seen;
    }
  });
  // The right arrow of the XY pad: window at x 448, caption and five text
  // rows, the step row, then the 54 x 48 cells; the right arrow is the third
  // cell of the middle row.
  const int32_t ax = 448 + 6 + 2 * 54 + 27, ay = 68 + 38 + 6 * 16 + 28 + 48 + 24;
  size_t atPress = 0;
  uint64_t pressed = 0;
  std::deque<GatedInput::Step> steps;
  steps.push_back({JogOpen, testing::MoveTo(ax, ay)});
  steps.push_back({nullptr, std::function<void()>([&] {
                     sim.Settle(clock_.NowMs());
                     atPress = sends.size();
                     pressed = clock_.NowMs();
                   })});
  steps.push_back({nullptr, testing::LeftDown(ax, ay)});
  steps.push_back({[&] { return clock_.NowMs() >= pressed + 1000; }, testing::LeftUp(ax, ay)});
  steps.push_back({nullptr, CharKey('X')});
  steps.push_back({nullptr, CharKey('E')});
  auto* input = testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
  float x = 10, y = 20, z = 0, a = 0;
  JogWindow("Jog", "Input X", x, y, z, a, rec_, 0, 15);
  testing::SettleInput();
  clock_.SleepMs(1);  // one more step notes the lift at the close
  clock_.OnEveryStep(nullptr);
  EXPECT_TRUE(input->Exhausted());
  // The arrow's sends: the press, 0.80 s later the first repeat, then one
  // every 0.05 s; the last send is the lift when the window closes.
  ASSERT_GE(sends.size(), atPress + 5);
  std::vector<uint64_t> gaps;
  for (size_t i = atPress + 1; i + 1 < sends.size(); ++i) gaps.push_back(sends[i] - sends[i - 1]);
  ASSERT_GE(gaps.size(), 3u);
  EXPECT_EQ(gaps[0], 800u);
  for (size_t i = 1; i < gaps.size(); ++i) EXPECT_EQ(gaps[i], 50u) << i;
  // One step of 2 mm per send.
  EXPECT_FLOAT_EQ(x, 10 + 2.0f * float(gaps.size() + 1));
  MachineCloseFinal(rec_);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
