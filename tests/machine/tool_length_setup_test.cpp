// The tool-length set-up: the wrong machine type, tool-length mode 3
// passing over the probe step in both directions, and a run ended in step 6
// that keeps what steps 4 and 5 measured, against the LANG MCG simulator.
#include <gtest/gtest.h>

#include <deque>

#include "machine/tool_length_setup.h"
#include "probe_fixture.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::SimulatedController;

class ToolLengthSetupTest : public testing::ProbeTest {
 protected:
  // A key for a step box, once no position window is open.
  void AddBoxKey(std::deque<Step>& steps, const std::string& name) {
    AddKey(steps, name, [] { return !LastJogWindow().open; });
  }
};

TEST_F(ToolLengthSetupTest, OnlyForMachineTypesZeroAndTwo) {
  rec_.Type = 5;
  const TMachineRec before = rec_;
  EXPECT_EQ(testing::CountMessageBoxes([&] { RunToolLengthSetup(rec_); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Wrong type\r\nfor the set-up");
  EXPECT_EQ(std::memcmp(&rec_, &before, sizeof rec_), 0);
}

TEST_F(ToolLengthSetupTest, ModeThreePassesOverTheProbeStepBothWays) {
  rec_.Type = 2;
  rec_.ToolLengthMode = 3;
  // Back on step 5 lands on step 4, which moves on to 5 without a box.
  std::deque<Step> steps;
  AddBoxKey(steps, "F2");
  auto* input = Use(std::move(steps));
  int16_t step = 5, park = 0;
  ToolLengthStepLengthReference(step, rec_, park);
  EXPECT_EQ(step, 4);
  ToolLengthStepProbePosition(step, rec_, park);
  EXPECT_EQ(step, 5);
  EXPECT_EQ(input->rescues, 0);
}

TEST_F(ToolLengthSetupTest, EndingInStepSixKeepsTheMeasuredSteps) {
  UseMcg();
  rec_.ToolLengthMode = 2;
  rec_.ToolInUse = rec_.StationInSpindle = 1;
  rec_.ToolProbeX = 100;
  rec_.ToolProbeY = 50;
  rec_.LengthReference = 9;
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  std::deque<Step> steps;
  AddBoxKey(steps, "F1");  // 1: on
  AddBoxKey(steps, "F1");  // 2: reference tool 3, 50 mm long
  AddKeys(steps, "3\r50");
  AddKey(steps, "F1");
  AddBoxKey(steps, "F1");  // 3: the mode as it is
  AddKey(steps, "F1");
  AddBoxKey(steps, "F1");  // 4: the probe 2 mm right of X 100, 2 mm down
  AddKeys(steps, "6\t2XYZE", JogOpen());
  AddBoxKey(steps, "F1");  // 5: the reference tool 2 mm down onto it
  AddKeys(steps, "\t2ZE", JogOpen());
  AddBoxKey(steps, "F1");  // the measured reference: on
  AddKeys(steps, "\x1b", [] { return !LastJogWindow().open; });  // 6: end
  auto* input = Use(std::move(steps));
  RunToolLengthSetup(rec_);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);

  TMachineRec saved{};
  ReadMachineRec(saved);
  EXPECT_EQ(int(saved.ToolInUse), 3);
  EXPECT_EQ(int(saved.StationInSpindle), 3);
  EXPECT_FLOAT_EQ(StationToolLength(saved, 3), 50);
  EXPECT_EQ(saved.ToolLengthMode, 2);
  EXPECT_FLOAT_EQ(saved.ToolProbeX, 102);
  EXPECT_FLOAT_EQ(saved.ToolProbeY, 50);
  EXPECT_FLOAT_EQ(saved.ToolProbeZ, 2);
  EXPECT_FLOAT_EQ(saved.LengthReference, 2 + 50);
  // Step 6 never ran: clamping position 1 is as it was.
  EXPECT_FLOAT_EQ(MachineClamp(saved, 1)->X, MachineClamp(rec_, 1)->X);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
