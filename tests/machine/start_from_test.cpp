// Restarting a job part-way: the start moved by record, contour and
// distance, picked by a click or a path length, counted in contours; the
// start at a tool (its records, the tool list, one depth pass only); and
// the start-from dialog driven by keys and a held button on the program's
// clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "job_fixture.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/job_prepare.h"
#include "machine/start_from.h"
#include "support/controller_models.h"
#include "support/simulated_controller.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CharKey;
using testing::Draw;
using testing::FeedsOf;
using testing::GatedInput;
using testing::JobToolRec;
using testing::Move;
using testing::ProgramMoves;
using testing::Records;
using testing::ToolBlock;

bool DialogOpen() { return LastStartFromDialog().open; }

class StartFromTest : public testing::JobRunTest {
 protected:
  void SetUp() override {
    JobRunTest::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{29, "Stop?"},
                                                    {32, "Point"},
                                                    {42, "No data!"},
                                                    {854, "Start position"},
                                                    {2437, "Start from"},
                                                    {2442, "Which tool?"},
                                                    {5401, "The job file stays as it was."}},
                                                   6000));
    OpenTextFile();
    InitOwnWindows();
    LastPaletteIndex = 245;
    BuildBasePalette();
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  }
  void TearDown() override {
    testing::SettleInput();
    JobRunTest::TearDown();
  }

  // Tool 1 (records 0 to 18): header 0-11, contour A 12-14, contour B
  // 15-17, the closing record 18. Tool 2 (19-33): header 19-30, its
  // contour 31-32, closing record 33.
  void PrepareTwoTools() {
    PrepareJob(testing::Join(
        {ToolBlock(JobToolRec({.plunge = 1, .station = 1}),
                   {Move(0, 0), Draw(10, 0), Draw(10, 10), Move(20, 0), Draw(30, 0), Draw(30, 5)}),
         ToolBlock(JobToolRec({.plunge = 2, .station = 2}), {Move(50, 0), Draw(60, 0)})}));
    ASSERT_EQ(job_.ToolCount, 2);
    ASSERT_EQ(job_.ToolRuns[0].FirstRecord, 4);
    ASSERT_EQ(job_.ToolRuns[1].FirstRecord, 23);
  }
  GatedInput* Input(std::deque<GatedInput::Step> steps) {
    return testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
  }
  std::function<bool()> BoxAfter(uint32_t shown) {
    return [shown] { return LastMessageBox().shownCount > shown; };
  }
  void ExpectResetStart() {
    EXPECT_EQ(job_.StartRecord, 12);
    EXPECT_EQ(job_.StartTool, 1);
    EXPECT_EQ(job_.StartPass, 1);
    EXPECT_EQ(job_.StartContourCount, 1);
    EXPECT_EQ(job_.StartColumn, 1);
    EXPECT_EQ(job_.StartRow, 1);
  }
};

TEST_F(StartFromTest, StepButtonsMoveTheStart) {
  PrepareTwoTools();
  using S = TStartStep;
  struct Case {
    int32_t start;
    int16_t tool;
    S step;
    float distance;
    int32_t expected;
  };
  const Case cases[] = {
      {12, 1, S::kRecordForward, 0, 13},
      {17, 1, S::kRecordForward, 0, 17},  // record 18 closes the block
      {22, 2, S::kRecordForward, 0, 22},  // record 23 is tool 2's op 150
      {30, 2, S::kRecordForward, 0, 31},
      {13, 1, S::kRecordBack, 0, 12},
      {12, 1, S::kRecordBack, 0, 12},     // record 11 is a tool record
      {12, 1, S::kContourForward, 0, 15},
      {15, 1, S::kContourForward, 0, 15},  // the closing record ends the scan
      {17, 1, S::kContourBack, 0, 15},
      {15, 1, S::kContourBack, 0, 12},
      {12, 1, S::kContourBack, 0, 12},
      // Forward: 10 mm to record 13, 20 to 14; a move keeps the last draw
      // point, so 14 to 16 counts from (10, 10) to (30, 0): 22.36.
      {12, 1, S::kDistanceForward, 10, 13},
      {12, 1, S::kDistanceForward, 15, 14},
      {14, 1, S::kDistanceForward, 22, 16},
      {16, 1, S::kDistanceForward, 100, 16},
      // Back: 5 from (30, 5) to 16, then 22.36 more to 14.
      {14, 1, S::kDistanceBack, 5, 13},
      {17, 1, S::kDistanceBack, 20, 14},
      // 10 is not more than 10: the scan runs into the first tool's header
      // and falls back to its first path record.
      {14, 1, S::kDistanceBack, 10, 12},
      {32, 2, S::kDistanceBack, 50, 32},  // tool 2's records stop the scan
  };
  for (const Case& c : cases) {
    job_.StartRecord = c.start;
    job_.StartTool = c.tool;
    EXPECT_EQ(SteppedStartRecord(job_, c.step, c.distance), c.expected)
        << c.start << " step " << int(c.step) << " " << c.distance;
  }
}

TEST_F(StartFromTest, NextContourAtTheLastContourGoesToTheFileEnd) {
  Records records = ToolBlock(JobToolRec({.plunge = 1}), {Move(0, 0), Draw(10, 0), Move(20, 0), Draw(30, 0)});
  records.pop_back();  // no closing record: the file ends with the draw at 15
  PrepareJob(records);
  job_.StartRecord = 14;
  EXPECT_EQ(SteppedStartRecord(job_, TStartStep::kContourForward, 0), 15);
}

TEST_F(StartFromTest, ContoursAreCountedUpToTheStart) {
  PrepareTwoTools();
  struct Case {
    int32_t start;
    int32_t contours;
  };
  // The record after the start is read too: a start on a contour's move
  // counts that contour.
  const Case cases[] = {{11, 1}, {12, 1}, {14, 1}, {15, 2}, {17, 2}};
  for (const Case& c : cases) {
    job_.StartRecord = c.start;
    EXPECT_EQ(CountStartContours(job_), c.contours) << c.start;
  }
  job_.StartTool = 2;
  job_.StartRecord = 31;
  EXPECT_EQ(CountStartContours(job_), 1);
}

TEST_F(StartFromTest, PassCountFollowsThePassDepthsBelowTheMaximum) {
  PrepareTwoTools();
  EXPECT_EQ(StartPassCount(job_), 1);  // prepared: every pass at the full depth
  const float depths[5] = {0.25f, 0.5f, 0.75f, 1, 1};
  for (int i = 0; i < 5; ++i) job_.Tools[0].Infeed[i] = depths[i];
  EXPECT_EQ(StartPassCount(job_), 4);
}

TEST_F(StartFromTest, ClickedPointPicksTheNearestCut) {
  PrepareTwoTools();
  struct Case {
    float x, y;
    bool contour;
    int32_t record, contours;
  };
  const Case cases[] = {
      // 1 mm beside the cut 13-14 ((10, 0) to (10, 10)).
      {9, 6, false, 14, 1},
      {9, 6, true, 12, 1},
      // 1 mm beside the last cut of the tool, (30, 0) to (30, 5).
      {29, 3, false, 17, 2},
      {29, 3, true, 15, 2},
      // Beyond the end of a cut: the distance to its nearer end.
      {-3, -4, false, 13, 1},
  };
  for (const Case& c : cases) {
    const TStartPick p = NearestStartDraw(job_, c.x, c.y, c.contour);
    EXPECT_TRUE(p.Found);
    EXPECT_EQ(p.Record, c.record) << c.x << " " << c.y << " " << c.contour;
    EXPECT_EQ(p.Contours, c.contours) << c.x << " " << c.y;
  }
  // The second tool's own records only, whatever lies nearer in tool 1.
  job_.StartTool = 2;
  const TStartPick p = NearestStartDraw(job_, 10, 0, false);
  EXPECT_EQ(p.Record, 32);
  EXPECT_EQ(p.Contours, 1);
  // A job file that is gone: the tool's first path record, no contour.
  std::filesystem::remove("JOB.VEK");
  const TStartPick gone = NearestStartDraw(job_, 10, 0, false);
  EXPECT_EQ(gone.Record, 31);
  EXPECT_EQ(gone.Contours, 0);
}

TEST_F(StartFromTest, PathLengthCountsCutsAndPlunges) {
  PrepareTwoTools();
  // Tool 1 plunges 1 mm at each contour, tool 2 2 mm: the draws end at
  // 13: 10 + 1, 14: 21, 16: 10 + 1 more = 32, 17: 37, 32: 10 + 2 more = 49.
  struct Case {
    float length;
    int32_t record, contours;
  };
  const Case cases[] = {{0, 13, 1}, {11, 13, 1}, {11.5f, 14, 1}, {25, 16, 2},
                        {37, 17, 2}, {40, 32, 3}, {1000, 32, 3}};
  for (const Case& c : cases) {
    const TStartPick p = StartAtPathLength(job_, c.length);
    EXPECT_TRUE(p.Found);
    EXPECT_EQ(p.Record, c.record) << c.length;
    EXPECT_EQ(p.Contours, c.contours) << c.length;
  }
}

// Tools whose op-150 records lie at 4, 40 and 95.
class StartAtToolTest : public StartFromTest {
 protected:
  void SetUp() override {
    StartFromTest::SetUp();
    auto path = [](int n, float y) {
      Records r{Move(0, y)};
      for (int i = 1; i < n; ++i) r.push_back(Draw(float(i), y));
      return r;
    };
    PrepareJob(testing::Join({ToolBlock(JobToolRec({.plunge = 1, .station = 1}), path(23, 0)),
                              ToolBlock(JobToolRec({.plunge = 1, .station = 2}), path(42, 5)),
                              ToolBlock(JobToolRec({.plunge = 1, .station = 3}), path(2, 10))}));
    ASSERT_EQ(job_.ToolCount, 3);
    ASSERT_EQ(job_.ToolRuns[1].FirstRecord, 40);
    ASSERT_EQ(job_.ToolRuns[2].FirstRecord, 95);
  }
  // The tool list on the first tool: page down `downs` times, confirm.
  bool ChooseTool(int downs) {
    std::deque<platform::Message> steps{testing::MoveTo(700, 590)};
    for (int i = 0; i < downs; ++i)
      for (const auto& m : testing::KeyStrokeOf("PgDn")) steps.push_back(m);
    for (const auto& m : testing::KeyStrokeOf("F1")) steps.push_back(m);
    auto* feed = testing::UseFieldFeed(std::move(steps));
    const bool chosen = StartAtTool(job_);
    testing::SettleInput();
    EXPECT_EQ(feed->rescues, 0);
    return chosen;
  }
};

TEST_F(StartAtToolTest, ChosenToolSetsItsRecords) {
  EXPECT_TRUE(ChooseTool(1));
  EXPECT_EQ(job_.StartTool, 2);
  EXPECT_EQ(job_.StartRecord, 48);
  EXPECT_EQ(job_.EndRecord, 90);
  EXPECT_TRUE(ChooseTool(2));
  EXPECT_EQ(job_.StartTool, 3);
  EXPECT_EQ(job_.StartRecord, 103);
  EXPECT_EQ(job_.EndRecord, 2147483647);
}

TEST_F(StartAtToolTest, JobNotReadyIsRefused) {
  for (int16_t state : {-1, -2}) {
    job_.JobState = state;
    const uint32_t boxes = testing::CountMessageBoxes([&] { EXPECT_FALSE(StartAtTool(job_)); });
    EXPECT_EQ(boxes, 1u) << state;
  }
}

TEST_F(StartFromTest, StartAtAToolCutsOnlyItsFirstPass) {
  UseDinMachine();
  PrepareJob(testing::Join({ToolBlock(JobToolRec({.plunge = 1, .station = 1}), {Move(10, 10), Draw(20, 10)}),
                            ToolBlock(JobToolRec({.plunge = 1, .station = 1}), {Move(40, 10), Draw(50, 10)})}));
  const float passes[5] = {0.5f, 1, 1, 1, 1};
  for (int i = 0; i < 5; ++i) job_.Tools[0].Infeed[i] = passes[i];
  SetStartAtTool(job_, 1);
  EXPECT_EQ(job_.EndRecord, 14);  // tool 2's op 150 at 19, less 5
  testing::CountMessageBoxes([&] { RunMachineJob(job_, 1, rec_); });
  // The run ends at the end record: the first pass at 0.5 only, neither
  // the pass at 1 nor the second tool.
  const auto feeds = FeedsOf(ProgramMoves(ReadFile("JOB.NC")));
  ASSERT_EQ(feeds.size(), 2u);
  EXPECT_FLOAT_EQ(feeds[0].x, 10);
  EXPECT_FLOAT_EQ(feeds[0].z, 0.5f);
  EXPECT_FLOAT_EQ(feeds[1].x, 20);
  EXPECT_FLOAT_EQ(feeds[1].z, 0.5f);
}

// --- The dialog -----------------------------------------------------------------------------

TEST_F(StartFromTest, PosOnAHeaderRecordStaysAndCancelResets) {
  PrepareTwoTools();
  job_.StartRecord = 31;
  job_.StartTool = 2;
  job_.StartPass = 2;
  job_.StartColumn = 2;
  int32_t moved = 0, lastDraw = 0;
  std::deque<GatedInput::Step> steps;
  // Row 3 (records): two steps on from the reset start 12.
  for (char c : std::string("P++")) steps.push_back({DialogOpen, CharKey(c)});
  steps.push_back({DialogOpen, std::function<void()>([&] { moved = job_.StartRecord; })});
  // Row 4 to contour B (15), row 3 to its last draw (17); one more record
  // step meets the closing record and the header of tool 2 and stays.
  for (char c : std::string("B+P+++")) steps.push_back({DialogOpen, CharKey(c)});
  steps.push_back({DialogOpen, std::function<void()>([&] { lastDraw = job_.StartRecord; })});
  const uint32_t shown = LastMessageBox().shownCount;
  steps.push_back({DialogOpen, testing::RightDown(10, 10)});
  steps.push_back({nullptr, testing::RightUp(10, 10)});
  steps.push_back({BoxAfter(shown), CharKey('J')});
  auto* input = Input(std::move(steps));
  EXPECT_FALSE(StartFromMarker(job_));
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(moved, 14);
  EXPECT_EQ(lastDraw, 17);
  EXPECT_FALSE(LastStartFromDialog().open);
  ExpectResetStart();
}

TEST_F(StartFromTest, ToolPassAndCopyDialogsSetTheirStarts) {
  PrepareTwoTools();
  // The array of the stored machine record: 3 columns, 2 rows.
  rec_.StepRepeat = 'J';
  rec_.Columns = 3;
  rec_.Rows = 2;
  WriteMachineRec(rec_);
  std::deque<GatedInput::Step> steps{{DialogOpen, CharKey('W')}};
  for (char c : std::string("2\r\r")) steps.push_back({nullptr, CharKey(c)});
  steps.push_back({DialogOpen, CharKey('F')});
  for (char c : std::string("3\r2\r")) steps.push_back({nullptr, CharKey(c)});
  steps.push_back({DialogOpen, CharKey('E')});
  auto* input = Input(std::move(steps));
  EXPECT_TRUE(StartFromMarker(job_));
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  // Tool 2 starts at its first path record, 23 + 8.
  EXPECT_EQ(job_.StartTool, 2);
  EXPECT_EQ(job_.StartRecord, 31);
  EXPECT_EQ(job_.StartPass, 1);
  EXPECT_EQ(job_.StartContourCount, 1);
  EXPECT_EQ(job_.StartColumn, 3);
  EXPECT_EQ(job_.StartRow, 2);
}

TEST_F(StartFromTest, RolandTwoDGoesStraightToTheDialog) {
  PrepareTwoTools();
  rec_.Type = 10;
  job_.EndRecord = 90;
  const uint32_t opened = LastStartFromDialog().openedCount;
  // No choice comes first: the first key reaches the dialog. Row 4, on to
  // contour B, OK.
  std::deque<GatedInput::Step> steps;
  for (char c : std::string("B+E")) steps.push_back({DialogOpen, CharKey(c)});
  auto* input = Input(std::move(steps));
  EXPECT_TRUE(StartFromDialog(rec_, job_));
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(LastStartFromDialog().openedCount, opened + 1);
  EXPECT_EQ(job_.StartRecord, 15);
  EXPECT_EQ(job_.StartContourCount, 2);
  EXPECT_EQ(job_.EndRecord, 2147483647);
}

TEST_F(StartFromTest, OtherTypesAskFirstAndAClosedChoiceStartsNothing) {
  PrepareTwoTools();
  rec_.Type = 2;
  const uint32_t opened = LastStartFromDialog().openedCount;
  // The pointer moves first (the menu lets go of any button held as it
  // opens), then the right button closes it.
  auto* input = Input({{nullptr, testing::MoveTo(300, 300)},
                       {nullptr, testing::MoveTo(301, 300)},
                       {nullptr, testing::RightDown(301, 300)},
                       {nullptr, testing::RightUp(301, 300)}});
  EXPECT_FALSE(StartFromDialog(rec_, job_));
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(LastStartFromDialog().openedCount, opened);
}

TEST_F(StartFromTest, TypedPathLengthSetsTheStart) {
  PrepareTwoTools();
  std::deque<GatedInput::Step> steps{{DialogOpen, CharKey('X')}};
  for (char c : std::string("25\r")) steps.push_back({nullptr, CharKey(c)});
  steps.push_back({DialogOpen, CharKey('E')});
  auto* input = Input(std::move(steps));
  EXPECT_TRUE(StartFromMarker(job_));
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  // 25 mm is reached at record 16 (32 mm), in contour B.
  EXPECT_EQ(job_.StartRecord, 16);
  EXPECT_EQ(job_.StartContourCount, 2);
  EXPECT_EQ(job_.StartTool, 1);
}

TEST_F(StartFromTest, HeldPosButtonRepeatsAfterEightTenthsThenEveryTwentieth) {
  Records path{Move(0, 0)};
  for (int i = 1; i < 60; ++i) path.push_back(Draw(float(i), 0));
  PrepareJob(ToolBlock(JobToolRec({.plunge = 1}), path));
  // Note the clock whenever the start moves.
  std::vector<uint64_t> steps_at;
  int32_t seen = 12;
  clock_.OnEveryStep([&] {
    if (job_.StartRecord != seen) {
      steps_at.push_back(clock_.NowMs());
      seen = job_.StartRecord;
    }
  });
  // "+ Pos": the right button of the third row (records), 56 pixels below
  // the step row under the caption.
  // The window stands at the right screen edge below the title band.
  const int32_t x = ScreenLastColumn + 1 - 232 + 118 + 50;
  const int32_t y = std::max<int32_t>(TopBandHeight, 4) + 38 + 56 + 11;
  uint64_t pressed = 0;
  std::deque<GatedInput::Step> steps;
  steps.push_back({DialogOpen, testing::MoveTo(x, y)});
  steps.push_back({nullptr, std::function<void()>([&] { pressed = clock_.NowMs(); })});
  steps.push_back({nullptr, testing::LeftDown(x, y)});
  steps.push_back({[&] { return clock_.NowMs() >= pressed + 1000; }, testing::LeftUp(x, y)});
  steps.push_back({DialogOpen, CharKey('E')});
  auto* input = Input(std::move(steps));
  EXPECT_TRUE(StartFromMarker(job_));
  testing::SettleInput();
  clock_.OnEveryStep(nullptr);
  EXPECT_TRUE(input->Exhausted());
  // One record per step: the press, 0.80 s later the first repeat, then one
  // every 0.05 s until the release.
  ASSERT_GE(steps_at.size(), 4u);
  EXPECT_EQ(steps_at[1] - steps_at[0], 800u);
  for (size_t i = 2; i < steps_at.size(); ++i) EXPECT_EQ(steps_at[i] - steps_at[i - 1], 50u) << i;
  EXPECT_EQ(job_.StartRecord, 12 + int32_t(steps_at.size()));
}

// --- Resuming a stopped run -------------------------------------------------------------

class ResumeMcgTest : public StartFromTest {
 protected:
  void SetUp() override {
    StartFromTest::SetUp();
    rec_.Type = 2;
    rec_.McgOpenValue = 7;
    rec_.ReferenceAtOpen = 'N';
    rec_.SpindleOutput = 0;
    rec_.McgFlapWhilePaused = 'N';
    rec_.ToolLengthMode = 3;
    rec_.ToolChanger = 'N';
    rec_.GangOffsetX = 0;
    rec_.StepRepeat = 'N';
    rec_.RepeatCount = 0;
    rec_.ParkAtEnd = 'J';
    rec_.ParkX = 5;
    rec_.ParkY = 7;
    rec_.TravelX = rec_.TravelY = rec_.TravelZ = 300;
    rec_.CheckWorkArea = 'N';
    rec_.LengthReference = 30;
    TClampPosRec& clamp = *MachineClamp(rec_, 1);
    clamp.X = 100;
    clamp.Y = 50;
    clamp.Z = 40;
    SetStationToolLength(rec_, 1, 1.0f);
    WriteMachineRec(rec_);
  }
  void TearDown() override {
    FreeMcgState();
    StartFromTest::TearDown();
  }
  testing::McgModel model_;
};

TEST_F(ResumeMcgTest, StoppedRunResumesAtTheSecondContour) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  // Contour A from (0, 0), contour B from (20, 0), 0.5 deep with tool 1.
  PrepareJob(ToolBlock(JobToolRec({.plunge = 0.5f, .station = 1}),
                       {Move(0, 0), Draw(10, 0), Draw(10, 10), Move(20, 0), Draw(30, 0)}));
  // The run is stopped in the run status window while it cuts contour A.
  uint32_t shown = LastMessageBox().shownCount;
  auto* first = Input({{[] { return JobRun.ContourCount >= 1; }, testing::RightDown(700, 300)},
                       {nullptr, testing::RightUp(700, 300)},
                       {BoxAfter(shown), CharKey('J')}});
  MachineJobCommand(rec_, job_, 1);
  testing::SettleInput();
  sim.Settle(clock_.NowMs());
  EXPECT_TRUE(first->Exhausted());
  EXPECT_EQ(first->rescues, 0);
  const size_t stoppedAt = model_.Feeds().size();
  ASSERT_LT(stoppedAt, 5u);  // contour B was not cut

  // The start-from run: the choice opens at the pointer near the right
  // screen edge, so that it stands against that edge with its first item
  // below the title band; then the marker goes to the next contour, OK.
  MouseX = int16_t(ScreenLastColumn - 20);
  MouseY = 300;
  const int32_t itemX = ScreenLastColumn - 1 - 12, itemY = 300 - 32 + 24 + 4 + 10;
  auto* second = Input({{nullptr, testing::MoveTo(itemX, itemY)},
                        {nullptr, testing::LeftDown(itemX, itemY)},
                        {nullptr, testing::LeftUp(itemX, itemY)},
                        {DialogOpen, CharKey('B')},
                        {DialogOpen, CharKey('+')},
                        {DialogOpen, CharKey('E')}});
  MachineJobCommand(rec_, job_, 2);
  testing::SettleInput();
  sim.Settle(clock_.NowMs());
  EXPECT_TRUE(second->Exhausted());
  EXPECT_EQ(second->rescues, 0);
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_EQ(job_.StartRecord, 15);
  // The second recording begins at contour B: plunged at (20, 0) + the
  // clamping position (100, 50), depth 0.5 + clamping Z 40 - tool length 1.
  const std::vector<testing::McgModel::Position> resumed(model_.Feeds().begin() + long(stoppedAt),
                                                         model_.Feeds().end());
  const std::vector<testing::McgModel::Position> expected = {{12000, 5000, 3950}, {13000, 5000, 3950}};
  EXPECT_EQ(resumed, expected);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
