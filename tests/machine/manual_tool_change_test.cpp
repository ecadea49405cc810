// The manual tool change of the machine window against the simulated LANG
// MCG controller: the changer's visits, measuring the same tool again, the
// station-table mode's warning, the Roland machines that only record the
// station, and the probe-length check before probing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/texts.h"
#include "job_fixture.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/drivers/vav_driver.h"
#include "machine/job_prepare.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/manual_tool_change.h"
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

using Position = McgModel::Position;

Position At(float x, float y, float z) {
  return {int32_t(std::lround(x * 100)), int32_t(std::lround(y * 100)), int32_t(std::lround(z * 100))};
}

bool JogOpen() { return LastJogWindow().open; }

class ManualToolChangeTest : public testing::JobRunTest {
 protected:
  void SetUp() override {
    JobRunTest::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{29, "Stop?"},
                                                    {821, "Change the tool by hand:"},
                                                    {822, "insert the tool of station "},
                                                    {823, "and confirm."},
                                                    {824, "Tool of station"},
                                                    {825, ": jog down"},
                                                    {835, "Serial link fault no."},
                                                    {855, "Take them as they were?"},
                                                    {5904, "Measure the same tool again"},
                                                    {1240, "The length reference is not longer"},
                                                    {1241, "than the tool in use."},
                                                    {1242, "Measure the probe first."},
                                                    {1257, "Tool"},
                                                    {1784, "Tool change"},
                                                    {1785, "That tool is in the spindle"},
                                                    {1786, "already."},
                                                    {1787, "The tool in use is shorter than"},
                                                    {1788, "the length reference."},
                                                    {1789, "Station in the spindle:"},
                                                    {1790, "Station of the job's first tool:"},
                                                    {1791, "Put the probe into the spindle?"},
                                                    {2062, "Tool in use: no."}},
                                                   6000));
    OpenTextFile();
    rec_.Type = 2;
    rec_.McgOpenValue = 7;
    rec_.ReferenceAtOpen = 'N';
    rec_.SpindleOutput = 0;
    rec_.McgFlapWhilePaused = 'N';
    rec_.ToolChanger = 'N';
    rec_.ParkAtEnd = 'N';
    rec_.ToolProbeX = 7;
    rec_.ToolProbeY = 8;
    rec_.ToolProbeZ = 20;
    rec_.LengthReference = 100;
    rec_.TravelX = 300;
    rec_.TravelY = 200;
    rec_.TravelZ = 60;
    rec_.ToolReleaseWait = 0;
    std::memcpy(rec_.AxisLetters, "XYZA", 4);
  }
  void TearDown() override {
    FreeMcgState();
    JobRunTest::TearDown();
  }
  GatedInput* Input(std::deque<GatedInput::Step> steps) {
    return testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
  }
  std::function<bool()> BoxAfter(uint32_t shown) {
    return [shown] { return LastMessageBox().shownCount > shown; };
  }
  // The station typed into the station dialog, the first thing to ask.
  static void TypeStation(std::deque<GatedInput::Step>& steps, const std::string& station) {
    for (char c : station + "\r") steps.push_back({nullptr, CharKey(c)});
  }
  McgModel model_;
};

TEST_F(ManualToolChangeTest, ChangerFetchesOnlyTheNewToolWhenTheSpindleHoldsNone) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.ToolChanger = 'J';
  rec_.ToolLengthMode = 3;
  rec_.StationInSpindle = 0;
  rec_.ToolChangeSafeZ = 5;
  *MachineStation(rec_, 1) = TStationRec{100, 10, 30, 100, 40, 2};
  *MachineStation(rec_, 2) = TStationRec{200, 10, 30, 200, 40, 3};
  std::deque<GatedInput::Step> steps;
  TypeStation(steps, "2");
  auto* input = Input(std::move(steps));
  const uint32_t shown = LastMessageBox().shownCount;
  ManualToolChange(job_, rec_, true, true);
  testing::SettleInput();
  sim.Settle(clock_.NowMs());
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  // The driver's first open references the machine at (0, 0, 0); then
  // station 2 is visited once, its tool clamped at the bottom, and the
  // head waits above its approach point. Nothing goes to station 1 or is
  // put back.
  const std::vector<Position> expected = {At(0, 0, 0),     At(200, 40, 5), At(200, 10, 5),
                                          At(200, 10, 30), At(200, 10, 5), At(200, 40, 5),
                                          At(200, 40, 0)};
  EXPECT_EQ(model_.Path(), expected);
  std::vector<std::string> trace;
  for (const auto& c : model_.Commands()) {
    if (c.code == '0') trace.push_back("move");
    if (c.code == 'g' && c.args == "1") trace.push_back("clamp");
    if (c.code == 'h' && c.args == "1") trace.push_back("release");
    if (c.code == 'T') trace.push_back("link off");
  }
  // Closing the link switches output 1 off once more.
  EXPECT_EQ(trace, (std::vector<std::string>{"move", "move", "move", "clamp", "move", "move", "move",
                                             "clamp", "link off"}));
  EXPECT_EQ(int(rec_.StationInSpindle), 2);
  // The park option is off: the machine stands at the measuring position.
  EXPECT_FLOAT_EQ(+rec_.LastX, 7);
  EXPECT_FLOAT_EQ(+rec_.LastY, 8);
  EXPECT_FALSE(ComPortOpen);
}

TEST_F(ManualToolChangeTest, SameStationIsMeasuredAgainWithoutExchange) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.ToolLengthMode = 2;
  rec_.StationInSpindle = 2;
  rec_.ParkAtEnd = 'J';
  rec_.ParkX = 250;
  rec_.ParkY = 150;
  SetStationToolLength(rec_, 2, 50);
  const uint32_t shown = LastMessageBox().shownCount;
  std::deque<GatedInput::Step> steps;
  TypeStation(steps, "2");
  steps.push_back({BoxAfter(shown), CharKey('J')});  // measure the same tool again
  // The Z pad, one 2 mm step down from the measuring Z 20, take Z, OK.
  for (char c : std::string("\t2ZE")) steps.push_back({JogOpen, CharKey(c)});
  auto* input = Input(std::move(steps));
  ManualToolChange(job_, rec_, true, true);
  testing::SettleInput();
  sim.Settle(clock_.NowMs());
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  // The question only: no tool to insert.
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  // Length reference 100 - the Z reached, 22.
  EXPECT_FLOAT_EQ(StationToolLength(rec_, 2), 78);
  EXPECT_EQ(int(rec_.StationInSpindle), 2);
  EXPECT_FLOAT_EQ(+rec_.LastX, 250);
  EXPECT_FLOAT_EQ(+rec_.LastY, 150);
  ASSERT_FALSE(model_.Path().empty());
  EXPECT_EQ(model_.Path().back(), At(250, 150, 0));
}

TEST_F(ManualToolChangeTest, StationTableModeOnlyWarnsForTheSameStation) {
  rec_.ToolLengthMode = 3;
  rec_.StationInSpindle = 3;
  const uint32_t shown = LastMessageBox().shownCount;
  std::deque<GatedInput::Step> steps;
  TypeStation(steps, "3");
  steps.push_back({BoxAfter(shown), CharKey('\r')});
  auto* input = Input(std::move(steps));
  ManualToolChange(job_, rec_, true, true);
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text, "That tool is in the spindle\r\nalready.");
  // No controller listens: a link opened would have failed and been reported.
  EXPECT_FALSE(ComPortOpen);
  EXPECT_EQ(MachineErrorWord, 0);
}

TEST_F(ManualToolChangeTest, RolandMachinesOnlyRecordTheStation) {
  for (uint8_t type : {8, 9, 10}) {
    rec_.Type = type;
    rec_.StepRepeat = 'N';
    rec_.StationInSpindle = 1;
    WriteMachineRec(rec_);
    std::deque<GatedInput::Step> steps;
    TypeStation(steps, "4");
    auto* input = Input(std::move(steps));
    const uint32_t shown = LastMessageBox().shownCount;
    MachineJobCommand(rec_, job_, 5);
    testing::SettleInput();
    EXPECT_TRUE(input->Exhausted());
    EXPECT_EQ(LastMessageBox().shownCount, shown) << int(type);
    EXPECT_FALSE(ComPortOpen);
    TMachineRec stored{};
    ReadMachineRec(stored);
    EXPECT_EQ(int(stored.StationInSpindle), 4) << int(type);
  }
}

TEST_F(ManualToolChangeTest, ProbeLengthCheck) {
  rec_.ToolInUse = 5;
  rec_.StationInSpindle = 1;
  struct Case {
    uint8_t mode;
    float inUseLength;
    uint32_t boxes;
    uint16_t error;
  };
  const Case cases[] = {
      {3, 120, 0, 0},    // station-table mode: nothing
      {1, 120, 1, 11},   // not shorter than the reference: warned and refused
      {1, 100, 1, 11},
      {1, 60, 1, 0},     // shorter: offered the change (answered no)
  };
  for (const Case& c : cases) {
    rec_.ToolLengthMode = c.mode;
    SetStationToolLength(rec_, 5, c.inUseLength);
    MachineErrorWord = 0;
    const uint32_t shown = LastMessageBox().shownCount;
    auto* input = Input({{BoxAfter(shown), CharKey('N')}});
    CheckProbeLength(job_, rec_, true);
    if (c.boxes == 0) {
      EXPECT_FALSE(input->Exhausted());
    }
    testing::SettleInput();
    EXPECT_EQ(LastMessageBox().shownCount - shown, c.boxes) << c.inUseLength;
    EXPECT_EQ(MachineErrorWord, c.error) << c.inUseLength;
    EXPECT_EQ(int(rec_.StationInSpindle), 1);
  }
  MachineErrorWord = 0;
}

TEST_F(ManualToolChangeTest, VavControllerChangesToTheEmptyStation) {
  // The vav cnc750 in export mode: what it is sent lands in its file.
  rec_.Type = 4;
  rec_.ComPort = 0;
  rec_.StepRepeat = 'N';
  rec_.ReferenceAtOpen = 'N';
  rec_.StationInSpindle = 2;
  rec_.ParkAtEnd = 'J';
  rec_.ParkX = 250;
  rec_.ParkY = 150;
  VavInitRequest = 0;
  std::deque<GatedInput::Step> steps;
  TypeStation(steps, "0");  // station 0 is allowed here: the spindle is emptied
  auto* input = Input(std::move(steps));
  const uint32_t shown = LastMessageBox().shownCount;
  MachineJobCommand(rec_, job_, 5);
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  EXPECT_EQ(int(rec_.StationInSpindle), 0);
  EXPECT_FLOAT_EQ(+rec_.LastX, 250);
  EXPECT_FLOAT_EQ(+rec_.LastY, 150);
  // The controller was told to put the tool away ("SP;" without a station).
  const auto lines = testing::SplitTexts(ReadFile("MKontr_vav.DAT"), '\n');
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SP;\r"), lines.end());
  TMachineRec stored{};
  ReadMachineRec(stored);
  EXPECT_EQ(int(stored.StationInSpindle), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
