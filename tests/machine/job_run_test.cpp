// The job run on the DIN/ISO machine driver, whose program file shows every
// move the run sends: depth passes, the work-area check by machine axis,
// the array of copies with its marks and the unwinding after a failure;
// the depth-pass rule itself, the job file's default tool header and the
// mapping of probing points.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/texts.h"
#include "job_fixture.h"
#include "machine/machine_dispatch.h"
#include "machine/probe_positions.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::FeedsOf;
using testing::JobToolRec;
using testing::Move;
using testing::NcMove;
using testing::ProgramMoves;
using testing::Records;
using testing::ToolBlock;

using Feeds = std::vector<NcMove>;

void ExpectFeeds(const Feeds& actual, const Feeds& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3) << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3) << i;
    EXPECT_NEAR(actual[i].z, expected[i].z, 1e-3) << i;
  }
}

class JobRunDinTest : public testing::JobRunTest {
 protected:
  void SetUp() override {
    JobRunTest::SetUp();
    UseDinMachine();
  }
  // Runs the job as the run command does, every box answered with Enter.
  void Run() {
    boxes_ = testing::CountMessageBoxes([this] { RunMachineJob(job_, 1, rec_); });
  }
  Feeds ProgramFeeds() { return FeedsOf(ProgramMoves(ReadFile("JOB.NC"))); }
  uint32_t boxes_ = 0;
};

TEST_F(JobRunDinTest, PassDepthsCutTheToolInThreePasses) {
  PrepareJob(ToolBlock(JobToolRec({.plunge = 2}), {Move(10, 10), Draw(20, 10)}));
  ASSERT_EQ(job_.JobState, 0);
  ASSERT_EQ(job_.ToolCount, 1);
  // The prepared job cuts in one pass at the maximum depth; the pass depths
  // are set as the start-from dialog sets them.
  const float passes[5] = {0.5f, 1.25f, 1.25f, 2, 2};
  for (int i = 0; i < 5; ++i) job_.Tools[0].Infeed[i] = passes[i];
  Run();
  EXPECT_EQ(boxes_, 0u);
  // Surface at machine Z 0 (clamping Z 0, clearance override): plunges to
  // 0.5, 1.25 and 2 below it, each followed by the cut to (20, 10).
  ExpectFeeds(ProgramFeeds(), {{true, 10, 10, 0.5f}, {true, 20, 10, 0.5f}, {true, 10, 10, 1.25f},
                               {true, 20, 10, 1.25f}, {true, 10, 10, 2}, {true, 20, 10, 2}});
  // The feeds reach the driver as mm/s: 0.6 m/min / 0.06 = 10 mm/s for the
  // plunge, 1.2 / 0.06 = 20 for the cut; variant 0 writes them in mm/min.
  const std::string text = ReadFile("JOB.NC");
  EXPECT_NE(text.find("G1 Z-0.5 F600"), std::string::npos);
  EXPECT_NE(text.find("G1 X20 F1200"), std::string::npos);
}

TEST_F(JobRunDinTest, NextPassFollowsTheRoundedPassDepths) {
  struct Case {
    float maxDepth;
    float depths[5];
    bool found;
    float next;
  };
  // After a pass at 2.0: 2.0003 rounds to 2.000 and is no pass of its own;
  // 2.0016 rounds to 2.002 and is.
  const Case cases[] = {
      {3, {1, 2, 2.0003f, 3, 3}, true, 3},
      {3, {1, 2, 2.0016f, 3, 3}, true, 2.0016f},
      {2.0003f, {1, 2, 2.0003f, 2.0003f, 2.0003f}, false, 2},
      {2, {0.5f, 1.25f, 1.25f, 2, 2}, false, 2},
  };
  PrepareJob(ToolBlock(JobToolRec({.plunge = 2}), {Move(10, 10), Draw(20, 10)}));
  for (const Case& c : cases) {
    JobRun.Job = &job_;
    JobRun.Machine = &rec_;
    JobRun.ToolIndex = 1;
    JobRun.PassDepth = 2.0f;
    JobRun.ToolStartRecord = 12;
    JobRun.RecordIndex = 20;
    job_.ToolRuns[0].MaxDepth = c.maxDepth;
    for (int i = 0; i < 5; ++i) job_.Tools[0].Infeed[i] = c.depths[i];
    EXPECT_EQ(NextDepthPass(), c.found) << c.depths[2];
    EXPECT_FLOAT_EQ(JobRun.PassDepth, c.next) << c.depths[2];
    EXPECT_EQ(JobRun.RecordIndex, c.found ? 12 : 20);
  }
}

TEST_F(JobRunDinTest, WorkAreaIsCheckedByMachineAxis) {
  LastPaletteIndex = 245;
  BuildBasePalette();
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  rec_.TravelX = 480;
  rec_.TravelY = 300;
  // 50 mm wide in X, 400 mm tall in Y.
  PrepareJob(ToolBlock(JobToolRec({.plunge = 0.5f}), {Move(0, 0), Draw(50, 400)}));
  std::memcpy(rec_.AxisLetters, "YXZA", 4);
  Run();
  // Job Y feeds machine X (400 of 480), job X machine Y (50 of 300).
  ExpectFeeds(ProgramFeeds(), {{true, 0, 0, 0.5f}, {true, 400, 50, 0.5f}});
  EXPECT_EQ(boxes_, 0u);

  std::memcpy(rec_.AxisLetters, "XYZA", 4);
  Run();
  EXPECT_TRUE(ProgramFeeds().empty());
  EXPECT_EQ(boxes_, 1u);
  EXPECT_NE(LastMessageBox().text.find("YMax > travel!"), std::string::npos);
  EXPECT_EQ(MachineErrorWord, 0);
  auto pixel = [](float x, float y) {
    int16_t sx, sy;
    WorldToScreen(sx, sy, x, y);
    return platform::Framebuffer().At(sx, sy) & platform::kPixelMask;
  };
  auto entry = [](int n) {
    platform::PaletteEntry e;
    GetPaletteColours(n, 1, &e);
    return platform::RgbToPixel(platform::MakeRgb(e.red, e.green, e.blue)) & platform::kPixelMask;
  };
  // Red where the job lies above the 300 mm of Y travel, green inside it.
  EXPECT_EQ(pixel(35, 360), entry(12));
  EXPECT_EQ(pixel(35, 150), entry(10));
}

class JobArrayTest : public JobRunDinTest {
 protected:
  void SetUp() override {
    JobRunDinTest::SetUp();
    rec_.StepRepeat = 'J';
    rec_.Columns = 2;
    rec_.Rows = 1;
    rec_.PitchX = 30;
    rec_.PitchY = 0;
    rec_.MarkTool = 0;
    MachineClamp(rec_, 1)->Z = 5;
    TToolRec mark = JobToolRec({.plunge = 0.2f, .station = 1});
    SetToolRec(mark, 0);
    PrepareJob(ToolBlock(JobToolRec({.plunge = 1}), {Move(10, 10), Draw(20, 10), Draw(20, 15)}));
  }
};

TEST_F(JobArrayTest, CopiesLiePitchApartEachWithItsFrame) {
  rec_.CopyMark = 1;
  Run();
  EXPECT_EQ(boxes_, 0u);
  // Working Z 1 + clamping Z 5 for the job, 0.2 + 5 for the frame around
  // the job's extents (10..20 x 10..15); the second copy 30 mm further in X.
  ExpectFeeds(ProgramFeeds(),
              {{true, 10, 10, 6}, {true, 20, 10, 6}, {true, 20, 15, 6},
               {true, 10, 10, 5.2f}, {true, 20, 10, 5.2f}, {true, 20, 15, 5.2f}, {true, 10, 15, 5.2f}, {true, 10, 10, 5.2f},
               {true, 40, 10, 6}, {true, 50, 10, 6}, {true, 50, 15, 6},
               {true, 40, 10, 5.2f}, {true, 50, 10, 5.2f}, {true, 50, 15, 5.2f}, {true, 40, 15, 5.2f}, {true, 40, 10, 5.2f}});
}

TEST_F(JobArrayTest, PreviewDrawsEveryCopyInTheToolColour) {
  LastPaletteIndex = 245;
  BuildBasePalette();
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  rec_.CopyMark = 0;
  rec_.Preview = 'J';
  rec_.PreviewTravelBox = 'N';
  rec_.PreviewLineStyle = 1;
  Run();
  PumpMessages();
  // The middle of each copy's first cut, (15, 10) at depth 1 and 30 mm on,
  // in the tool's colour (0): the status window drawn between the copies
  // leaves no other write mode behind for the later ones.
  platform::PaletteEntry e;
  GetPaletteColours(0, 1, &e);
  const platform::Pixel black = platform::RgbToPixel(platform::MakeRgb(e.red, e.green, e.blue)) & platform::kPixelMask;
  for (float x : {15.0f, 45.0f}) {
    float px = 0, py = 0;
    ProjectPoint(JobRun.Preview, x, 10, 1, px, py);
    int16_t sx, sy;
    WorldToScreen(sx, sy, px, py);
    int hits = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        hits += (platform::Framebuffer().At(sx + dx, sy + dy) & platform::kPixelMask) == black;
    EXPECT_GT(hits, 0) << x;
  }
}

TEST_F(JobArrayTest, CopyBeyondTheTravelStopsTheRunLifted) {
  rec_.CopyMark = 0;
  rec_.TravelX = 45;  // the second copy reaches X 50
  Run();
  ExpectFeeds(ProgramFeeds(), {{true, 10, 10, 6}, {true, 20, 10, 6}, {true, 20, 15, 6}});
  EXPECT_EQ(boxes_, 1u);
  EXPECT_NE(LastMessageBox().text.find("XMax > travel!"), std::string::npos);
  const std::string text = ReadFile("JOB.NC");
  const size_t end = text.find("M9\r\n");
  ASSERT_NE(end, std::string::npos);
  const size_t lift = text.rfind("\r\n", end - 3);
  EXPECT_EQ(text.substr(lift + 2, end - lift - 4), "G0 Z0");
}

TEST_F(JobArrayTest, UnknownMarkStopsAndLiftsBeforeTheProgramEnds) {
  rec_.CopyMark = 4;
  Run();
  // The first copy only; the error word 20 is reported once.
  ExpectFeeds(ProgramFeeds(), {{true, 10, 10, 6}, {true, 20, 10, 6}, {true, 20, 15, 6}});
  EXPECT_EQ(boxes_, 1u);
  EXPECT_EQ(MachineErrorWord, 0);
  // The lift to machine Z 0 stands right before the driver's closing lines.
  const std::string text = ReadFile("JOB.NC");
  const size_t end = text.find("M9\r\n");
  ASSERT_NE(end, std::string::npos);
  const size_t lift = text.rfind("\r\n", end - 3);
  EXPECT_EQ(text.substr(lift + 2, end - lift - 4), "G0 Z0");
}

TEST_F(JobRunDinTest, DefaultToolHeaderIsWrittenWholeOrNotAtAll) {
  const Records path = {Move(1, 1), Draw(5, 1), Draw(5, 4)};
  testing::PutRecords("JOB.VEK", path);
  const std::string before = ReadFile("JOB.VEK");
  job_.JobFile = "JOB.VEK";
  // The question of text 841 answered yes, the tool list confirmed.
  const uint32_t shown = LastMessageBox().shownCount;
  std::deque<testing::GatedInput::Step> steps;
  steps.push_back({[shown] { return LastMessageBox().shownCount > shown; }, testing::CharKey('J')});
  for (const platform::Message& m : testing::KeyStrokeOf("F1")) steps.push_back({nullptr, m});
  auto* input = testing::UseInput(std::make_unique<testing::GatedInput>(std::move(steps)));
  AnalyseJobFile(job_, 0, 0);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  testing::SettleInput();
  ASSERT_EQ(job_.JobState, 0);
  const std::string after = ReadFile("JOB.VEK");
  ASSERT_EQ(after.size(), before.size() + 13 * 13);
  std::vector<TElementRec> r(after.size() / 13);
  std::memcpy(r.data(), after.data(), after.size());
  EXPECT_EQ(r[0].Op, 1);
  // The default tool: shaft radius 2, tip radius 0.1, flank angle 10; XY
  // feed 1, plunge depth 1; spindle 10000, station 1.
  EXPECT_EQ(r[4].Op, 150);
  EXPECT_FLOAT_EQ(r[4].X, 2.0f);
  EXPECT_FLOAT_EQ(r[4].Y, 0.1f);
  EXPECT_FLOAT_EQ(r[4].Z, 10.0f);
  EXPECT_EQ(r[10].Op, 156);
  EXPECT_FLOAT_EQ(r[10].X, 1.0f);
  EXPECT_FLOAT_EQ(r[10].Y, 1.0f);
  EXPECT_EQ(r[11].Op, 157);
  EXPECT_FLOAT_EQ(r[11].X, 10000.0f);
  EXPECT_FLOAT_EQ(r[11].Z, 1.0f);
  EXPECT_EQ(after.substr(12 * 13, before.size()), before);
  EXPECT_EQ(r.back().Op, 9);
  EXPECT_FALSE(std::filesystem::exists("JOB.BAK"));

  // A rewrite that cannot be completed leaves the job file as it was.
  testing::PutRecords("JOB.VEK", path);
  bool written = true;
  const uint32_t boxes = testing::CountMessageBoxes([&] {
    testing::FileSizeLimit limit(before.size() + 60);
    written = AddDefaultToolHeader(job_);
  });
  EXPECT_FALSE(written);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "The job file stays as it was.");
  EXPECT_EQ(ReadFile("JOB.VEK"), before);
  EXPECT_FALSE(std::filesystem::exists("JOB.BAK"));
}

TEST(ProbePositions, DrawingPointsInMachineAxes) {
  struct Case {
    const char* letters;
    float clamp[3];
    float length;
    float in[3];
    float out[3];
  };
  const Case cases[] = {
      {"YxZA", {4, 6, 2}, 10, {1, 2, 3}, {6, 5, -5}},
      {"XyZA", {10, 20, 5}, 30, {1, 2, 3}, {11, 18, -22}},
      {"YXZA", {0, 0, 0}, 0, {1, 2, 3}, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    TMachineRec m{};
    std::memcpy(m.AxisLetters, c.letters, 4);
    m.ClampIndex = 3;
    m.Clamps[2].X = c.clamp[0];
    m.Clamps[2].Y = c.clamp[1];
    m.Clamps[2].Z = c.clamp[2];
    m.StationInSpindle = 7;
    SetStationToolLength(m, 7, c.length);
    float x = c.in[0], y = c.in[1], z = c.in[2];
    MapToMachineAxes(m, x, y, z);
    EXPECT_FLOAT_EQ(x, c.out[0]) << c.letters;
    EXPECT_FLOAT_EQ(y, c.out[1]) << c.letters;
    EXPECT_FLOAT_EQ(z, c.out[2]) << c.letters;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
