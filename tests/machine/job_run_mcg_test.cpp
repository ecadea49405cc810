// The job run against the simulated LANG MCG controller, driven as a user
// runs it: send a program, pause at a tool change to jog the new tool's
// length, stop from the run status window, lose the line. The controller's
// recorded positions show what the machine did; the operator's answers come
// as gated input, each once the box or window it is meant for is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "foundation/texts.h"
#include "job_fixture.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machining/tool_table.h"
#include "support/controller_models.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CharKey;
using testing::Draw;
using testing::GatedInput;
using testing::JobToolRec;
using testing::McgModel;
using testing::Move;
using testing::Records;
using testing::SimulatedController;
using testing::ToolBlock;

using Position = McgModel::Position;
using Trace = std::vector<std::string>;

// Machine millimetres as controller steps (0.01 mm).
Position At(float x, float y, float z) {
  return {int32_t(std::lround(x * 100)), int32_t(std::lround(y * 100)), int32_t(std::lround(z * 100))};
}

class JobRunMcgTest : public testing::JobRunTest {
 protected:
  void SetUp() override {
    JobRunTest::SetUp();
    rec_.Type = 2;
    rec_.McgOpenValue = 7;
    rec_.ReferenceAtOpen = 'N';
    rec_.SpindleOutput = 1;
    rec_.MinSpindle = 5000;
    rec_.MaxSpindle = 60000;
    rec_.ToolLengthMode = 3;
    rec_.ToolChanger = 'N';
    rec_.GangOffsetX = 0;
    rec_.ParkAtEnd = 'J';
    rec_.ParkX = 5;
    rec_.ParkY = 7;
    rec_.LengthReference = 30;
    rec_.ToolProbeX = rec_.ToolProbeY = 5;
    rec_.ToolProbeZ = 0;
    rec_.McgFlapWhilePaused = 'N';
    TClampPosRec& clamp = *MachineClamp(rec_, 1);
    clamp.X = 100;
    clamp.Y = 50;
    clamp.Z = 40;
    SetStationToolLength(rec_, 1, 1.0f);
    SetStationToolLength(rec_, 2, 3.0f);
  }
  void TearDown() override {
    FreeMcgState();
    JobRunTest::TearDown();
  }

  // Tool 1 (station 1, 0.5 deep, 12000 rpm) cuts contours A and B, tool 2
  // (station 2, 1 deep, 18000 rpm) contour C.
  static Records ToolOne() {
    return ToolBlock(JobToolRec({.plunge = 0.5f, .station = 1, .spindle = 12000}),
                     {Move(0, 0), Draw(10, 0), Draw(10, 10), Move(20, 0), Draw(30, 0)});
  }
  static Records ToolTwo() {
    return ToolBlock(JobToolRec({.plunge = 1, .station = 2, .spindle = 18000}), {Move(0, 20), Draw(10, 20)});
  }
  // The feeds of tool 1 with the tool length 1: Z 0.5 + 40 - 1.
  static std::vector<Position> ToolOneFeeds() {
    return {At(100, 50, 39.5f), At(110, 50, 39.5f), At(110, 60, 39.5f), At(120, 50, 39.5f), At(130, 50, 39.5f)};
  }

  // Runs the job with the given operator steps.
  void Run(std::deque<GatedInput::Step> steps) {
    input_ = testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
    boxesBefore_ = LastMessageBox().shownCount;
    RunMachineJob(job_, 1, rec_);
    testing::SettleInput();
    EXPECT_TRUE(input_->Exhausted());
    EXPECT_EQ(input_->rescues, 0);
  }
  uint32_t Boxes() const { return LastMessageBox().shownCount - boxesBefore_; }
  // A gate that opens once box n (1-based) of the run is showing.
  std::function<bool()> BoxShowing(uint32_t n) {
    return [this, n] { return LastMessageBox().shownCount >= boxesBefore_ + n; };
  }

  // The commands as a trace: F a feed, S<n> a spindle speed in hundreds,
  // on / off the spindle outputs, park an absolute move to the park
  // position at Z 0, lift any other absolute move to Z 0, close the link.
  Trace TraceOf(const McgModel& model, size_t from = 0) {
    Trace out;
    const auto& c = model.Commands();
    for (size_t i = from; i < c.size(); ++i) {
      const uint8_t code = c[i].code;
      const std::string& a = c[i].args;
      if ((code >= 0x18 && code <= 0x1F) || (code >= 0x28 && code <= 0x2F)) out.push_back("F");
      else if (code == 0x80) out.push_back("S" + std::to_string(uint8_t(a[0]) * 256 + uint8_t(a[1])));
      else if (code == 'h' && a == "<") out.push_back("on");
      else if (code == 'g' && a == "<") out.push_back("off");
      else if (code == 'T') out.push_back("close");
      else if (code == '0' && a.substr(6) == std::string(3, '\0'))
        out.push_back(a.substr(0, 6) == std::string("\x00\x01\xF4\x00\x02\xBC", 6) ? "park" : "lift");
    }
    return out;
  }

  McgModel model_;
  GatedInput* input_ = nullptr;
  uint32_t boxesBefore_ = 0;
};

TEST_F(JobRunMcgTest, SendAProgram) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  PrepareJob(testing::Join({ToolOne(), ToolTwo()}));
  ASSERT_EQ(job_.ToolCount, 2);
  // The manual change to station 2 is confirmed in its box.
  Run({{BoxShowing(1), CharKey('\r')}});
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(MachineErrorWord, 0);
  // Tool 2 with station 2's length 3: Z 1 + 40 - 3.
  std::vector<Position> feeds = ToolOneFeeds();
  feeds.push_back(At(100, 70, 38));
  feeds.push_back(At(110, 70, 38));
  EXPECT_EQ(model_.Feeds(), feeds);
  ASSERT_FALSE(model_.Path().empty());
  EXPECT_EQ(model_.Path().back(), At(5, 7, 0));
  // Spindle 0 at open; on at 12000 for tool 1; off for the change and on
  // again at 18000; off after the park, and everything off at the close.
  Trace t = TraceOf(model_);
  std::erase(t, "lift");
  EXPECT_EQ(t, (Trace{"S0", "on", "S120", "F", "F", "F", "F", "F", "off", "park", "park", "on", "on", "S180",
                      "F", "F", "park", "off", "off", "S0", "close"}));
  EXPECT_EQ(int(rec_.StationInSpindle), 2);
  EXPECT_FLOAT_EQ(float(rec_.LastX), 5.0f);
  EXPECT_FLOAT_EQ(float(rec_.LastY), 7.0f);
}

TEST_F(JobRunMcgTest, PauseAtTheToolChangeToJogTheToolLength) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.ToolLengthMode = 2;
  PrepareJob(testing::Join({ToolOne(), ToolTwo()}));
  size_t atJog = 0;
  auto jogOpen = [] { return LastJogWindow().open; };
  std::deque<GatedInput::Step> steps;
  steps.push_back({BoxShowing(1), CharKey('\r')});
  steps.push_back({jogOpen, std::function<void()>([&] {
                     sim.Settle(clock_.NowMs());
                     atJog = model_.Commands().size();
                   })});
  // The Z/A pad, three steps of 2 mm down, take Z, OK.
  for (char c : std::string("R222ZE")) steps.push_back({jogOpen, CharKey(c)});
  Run(std::move(steps));
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(LastJogWindow().title, GetText(824, -39) + "2 " + GetText(825, -39));
  EXPECT_EQ(MachineErrorWord, 0);
  // Work was off when the window opened: the spindle's last word was off.
  Trace head;
  for (size_t i = 0; i < atJog && i < model_.Commands().size(); ++i) {
    const auto& c = model_.Commands()[i];
    if ((c.code == 'h' || c.code == 'g') && c.args == "<") head.push_back(c.code == 'h' ? "on" : "off");
  }
  ASSERT_FALSE(head.empty());
  EXPECT_EQ(head.back(), "off");
  // The tool was jogged down to Z 6 at the measuring position.
  const auto& path = model_.Path();
  EXPECT_NE(std::find(path.begin(), path.end(), At(5, 5, 6)), path.end());
  // Length 30 - 6 = 24 for station 2; tool 2 cuts at 1 + 40 - 24.
  EXPECT_FLOAT_EQ(StationToolLength(rec_, 2), 24.0f);
  std::vector<Position> feeds = ToolOneFeeds();
  feeds.push_back(At(100, 70, 17));
  feeds.push_back(At(110, 70, 17));
  EXPECT_EQ(model_.Feeds(), feeds);
}

TEST_F(JobRunMcgTest, NoToTheNextRunEndsWithTheSpindleOffAndTheHeadLifted) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.RepeatCount = 1;
  rec_.PauseAtOpen = 'J';
  PrepareJob(ToolOne());
  size_t atQuestion = 0;
  std::string question;
  Run({{BoxShowing(1), std::function<void()>([&] {
          sim.Settle(clock_.NowMs());
          atQuestion = model_.Commands().size();
          question = LastMessageBox().text;
        })},
       {nullptr, CharKey('N')}});
  sim.Settle(clock_.NowMs());
  // The second line is the question's own (text 6961), not text 15.
  EXPECT_EQ(question.substr(0, 21), "Start the next run?\r\n");
  EXPECT_EQ(question.find("Go on?"), std::string::npos) << question;
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_EQ(model_.Feeds(), ToolOneFeeds());
  EXPECT_EQ(TraceOf(model_, atQuestion), (Trace{"park", "off"}));
  EXPECT_FALSE(ComPortOpen);
}

TEST_F(JobRunMcgTest, StopFromTheRunStatusWindow) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  PrepareJob(ToolOne());
  size_t atAnswer = 0;
  Run({{[] { return JobRun.ContourCount >= 1; }, testing::RightDown(700, 300)},
       {nullptr, testing::RightUp(700, 300)},
       {BoxShowing(1), std::function<void()>([&] {
          sim.Settle(clock_.NowMs());
          atAnswer = model_.Commands().size();
        })},
       {nullptr, CharKey('J')}});
  sim.Settle(clock_.NowMs());
  // Only the stop question: the stop itself is not reported.
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_LT(model_.Feeds().size(), ToolOneFeeds().size());
  // After the answer: lifted, parked, spindle off; the link closed without
  // another word to the controller.
  EXPECT_EQ(TraceOf(model_, atAnswer), (Trace{"lift", "park", "off"}));
  EXPECT_FALSE(ComPortOpen);
}

TEST_F(JobRunMcgTest, LostLineIsReportedAndTheNextRunReferencesFirst) {
  PrepareJob(ToolOne());
  {
    SimulatedController sim(1, &clock_);
    sim.SetModel(&model_);
    // The plunge of contour B is the last move the controller takes; a
    // pause before every byte lets it catch up, so the cut falls there.
    rec_.ByteDelay = 1;
    sim.CloseWhen([this] { return model_.Feeds().size() >= 4; });
    Run({{BoxShowing(1), CharKey('\r')}});
    EXPECT_EQ(model_.Feeds().size(), 4u);
    EXPECT_EQ(Boxes(), 1u);
    EXPECT_EQ(LastMessageBox().text.substr(0, 22), "Serial link fault no.8");
    EXPECT_EQ(MachineErrorWord, 0);
    EXPECT_FALSE(ComPortOpen);
  }
  rec_.ByteDelay = 0;
  McgModel again;
  SimulatedController sim(1, &clock_);
  sim.SetModel(&again);
  Run({});
  sim.Settle(clock_.NowMs());
  ASSERT_GE(again.Commands().size(), 6u);
  EXPECT_EQ(again.Commands()[5].code, 'A');
  EXPECT_EQ(again.Feeds().size(), ToolOneFeeds().size());
}

TEST_F(JobRunMcgTest, ChangerRefusesToPutBackAToolWithoutStation) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.ToolChanger = 'J';
  rec_.StationInSpindle = 120;  // inserted by hand, no station holds it
  PrepareJob(ToolOne());
  Run({{BoxShowing(1), CharKey('\r')}});
  sim.Settle(clock_.NowMs());
  // The operator is told; the run stops before any cut and reports nothing more.
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(LastMessageBox().text, "No station for the tool: 120");
  EXPECT_TRUE(model_.Feeds().empty());
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_EQ(int(rec_.StationInSpindle), 120);
  EXPECT_FALSE(ComPortOpen);
}

TEST_F(JobRunMcgTest, UnknownCopyMarkSwitchesOffAndLiftsBeforeTheLinkCloses) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.StepRepeat = 'J';
  rec_.Columns = 2;
  rec_.Rows = 1;
  rec_.PitchX = 40;
  rec_.CopyMark = 4;
  rec_.MarkTool = 0;
  rec_.ParkAtEnd = 'N';
  TToolRec mark = JobToolRec({.plunge = 0.2f, .station = 1});
  SetToolRec(mark, 0);
  PrepareJob(ToolOne());
  Run({{BoxShowing(1), CharKey('\r')}});
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(model_.Feeds(), ToolOneFeeds());
  const Trace t = TraceOf(model_);
  const auto lastFeed = std::find(t.rbegin(), t.rend(), "F").base();
  EXPECT_EQ(Trace(lastFeed, t.end()), (Trace{"lift", "off"}));
  EXPECT_FALSE(ComPortOpen);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
