// Teach-in digitizing against the simulated LANG MCG controller: points
// taken in the jog window become dots of a drawing layer relative to the
// clamping position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "digitize_fixture.h"
#include "foundation/element_file_utils.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/teach_in_digitizing.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CharKey;
using testing::GatedInput;
using testing::Records;

class TeachInTest : public testing::DigitizeTest {
 protected:
  void SetUp() override {
    DigitizeTest::SetUp();
    HighestLayer = 20;
  }
  // A gate that opens while jog window n (counted from now) is open.
  std::function<bool()> Window(uint32_t n) {
    const uint32_t base = LastJogWindow().openedCount;
    return [base, n] { return LastJogWindow().open && LastJogWindow().openedCount >= base + n; };
  }
};

TEST_F(TeachInTest, TakenPointsBecomeDotsRelativeToTheClampingPosition) {
  testing::OpenShippedTexts();
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  std::memcpy(rec_.AxisLetters, "xYZA", 4);
  rec_.LastX = 109.5f;
  rec_.LastY = 50;
  const uint32_t shown = LastMessageBox().shownCount;
  std::deque<GatedInput::Step> steps;
  // The dialog keeps layer 14 and the XY mode.
  steps.push_back({nullptr, CharKey('\r')});
  steps.push_back({nullptr, CharKey('\r')});
  // First point: X jogged 2 mm (the reversed X axis lowers it) to 7.5 mm
  // right of the clamping position, Z jogged down to 30; all taken.
  auto first = Window(1);
  for (char c : "6R" + std::string(15, '2') + "XYZE") steps.push_back({first, CharKey(c)});
  // The same position taken again, and kept when the window asks.
  auto second = Window(2);
  for (char c : std::string("XYZE")) steps.push_back({second, CharKey(c)});
  steps.push_back({BoxAfter(shown), CharKey('J')});
  // The third window is cancelled; no park.
  auto third = Window(3);
  steps.push_back({third, testing::RightDown(10, 10)});
  steps.push_back({nullptr, testing::RightUp(10, 10)});
  steps.push_back({BoxAfter(shown + 1), CharKey('J')});
  steps.push_back({BoxAfter(shown + 2), CharKey('N')});
  auto* input = testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
  DigitizeToLayer(rec_, job_);
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(LastJogWindow().title, "Teach-in digitizing");
  EXPECT_EQ(LastJogWindow().prompt, "Input XY");
  EXPECT_EQ(MachineErrorWord, 0);

  std::string layer;
  LayerFileName(14, layer);
  const Records r = testing::GetRecords(layer);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Op, 11);
  EXPECT_FLOAT_EQ(r[0].X, -7.5f);
  EXPECT_FLOAT_EQ(r[0].Y, 0);
  EXPECT_FLOAT_EQ(r[0].Z, 0);
  EXPECT_EQ(r[1].Op, 10);
  EXPECT_FLOAT_EQ(r[1].X, -7.5f);
  EXPECT_FLOAT_EQ(r[1].Z, 0);  // taken at machine Z 30, written flat
  EXPECT_EQ(LayerRecordCounts[14], 2);
  // Not parked: the last machine position is the last taken point.
  EXPECT_FLOAT_EQ(rec_.LastX, 107.5f);
  EXPECT_FLOAT_EQ(rec_.LastY, 50);
  sim.Settle(clock_.NowMs());
  const auto& path = model_.Path();
  EXPECT_NE(std::find(path.begin(), path.end(), testing::StepsAt(107.5, 50, 30)), path.end());
  EXPECT_EQ(path.back(), testing::StepsAt(107.5, 50, 0));  // lifted over it
}

TEST_F(TeachInTest, MachinesWithoutTeachInAreRefused) {
  testing::OpenShippedTexts();
  for (uint8_t type : {0, 1, 3, 4, 8, 9}) {
    rec_.Type = type;
    EXPECT_EQ(testing::CountMessageBoxes([&] { DigitizeToLayer(rec_, job_); }), 1u) << int(type);
    EXPECT_EQ(LastMessageBox().text, "Wrong machine type!");
  }
  std::string layer;
  LayerFileName(14, layer);
  EXPECT_TRUE(testing::GetRecords(layer).empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
