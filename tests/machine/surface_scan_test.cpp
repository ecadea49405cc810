// Surface digitizing: the grid of a scan field, the probing height that
// follows the surface, and scans against the simulated LANG MCG controller
// over a modelled surface into the scan file and the current relief.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "digitize_fixture.h"
#include "machine/machine_dispatch.h"
#include "machine/probe_positions.h"
#include "machine/serial_link.h"
#include "machine/surface_scan.h"
#include "relief/model/files/relief_header.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CharKey;
using testing::GatedInput;
using testing::StepsAt;

std::vector<char> Bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A relief file: its header and its stored rows.
struct Relief {
  TReliefHeader header{};
  std::vector<std::vector<int16_t>> rows;
};

Relief ReadRelief(const std::string& name) {
  Relief r;
  const std::vector<char> b = Bytes(name);
  if (b.size() < sizeof r.header) return r;
  std::memcpy(&r.header, b.data(), sizeof r.header);
  size_t at = sizeof r.header;
  for (int i = 0; i < r.header.Rows; ++i) {
    std::vector<int16_t> row(r.header.Columns);
    if (at + row.size() * 2 > b.size()) break;
    std::memcpy(row.data(), b.data() + at, row.size() * 2);
    at += row.size() * 2;
    r.rows.push_back(row);
  }
  return r;
}

TEST(ScanGrid, CountsTheFieldInStepsRoundedUp) {
  struct Case {
    float a, b, step;
    int32_t count;
    float start;
  };
  const Case cases[] = {
      {0, 20, 6, 4, 0},      // 3.33 steps: offsets 0, 6, 12, 18
      {0, 10, 3, 4, 0},      // 0, 3, 6, 9
      {12, 0, 6, 2, 0},      // exactly two steps, corners either way round
      {10, 35, 10, 3, 10},   // 2.5 rounds to the even 2, which is raised
      {5, 5, 1, 0, 5},       // no width: nothing to probe
      {0, 10, 0, 0, 0},      // no step: nothing either
  };
  for (const Case& c : cases) {
    int32_t count = -1;
    float start = -1;
    GridCount(c.a, c.b, c.step, count, start);
    EXPECT_EQ(count, c.count) << c.a << ".." << c.b << " / " << c.step;
    EXPECT_FLOAT_EQ(start, c.start) << c.a << ".." << c.b;
  }
}

TEST(ScanGrid, ProbingHeightFollowsTheSurface) {
  // Minimum travel 0.4, maximum 1.2; the height grows downwards.
  EXPECT_NEAR(AdaptProbeHeight(10, 3.0f, 0.4f, 1.2f), 11.8f, 1e-5);
  EXPECT_NEAR(AdaptProbeHeight(10, 0.25f, 0.4f, 1.2f), 9.85f, 1e-5);
  EXPECT_FLOAT_EQ(AdaptProbeHeight(10, 0.8f, 0.4f, 1.2f), 10.0f);
  EXPECT_FLOAT_EQ(AdaptProbeHeight(10, 1.2f, 0.4f, 1.2f), 10.0f);
}

class SurfaceScanTest : public testing::DigitizeTest {
 protected:
  // The field 10..35 x 20..45 in steps of 10: three columns at X 10, 20, 30
  // and three rows at Y 20, 30, 40, probed from Z 5.
  TScanParamRec Field() {
    TScanParamRec p{};
    p.X1 = 10, p.Y1 = 20, p.Z1 = 5;
    p.X2 = 35, p.Y2 = 45, p.Z2 = 5;
    p.StepX = p.StepY = 10;
    p.MinTravel = 0.1f;
    p.MaxTravel = 50;
    return p;
  }
  // The probe meets the surface 5 mm below Z 5 at (10, 20); it lies 1 mm
  // deeper for every 10 mm in +X and 2 mm deeper for every 10 mm in +Y, so
  // the measured heights rise 2 mm per 10 mm towards +Y.
  void Plane() {
    Surface([](double x, double y) { return 10 + 0.1 * (x - 10) + 0.2 * (y - 20); });
  }
  bool Scan(TScanParamRec& p) {
    OpenLinkIfMcg(rec_, nullptr);
    EXPECT_EQ(MachineErrorWord, 0);
    const bool done = ScanRectangle(rec_, p);
    MachineCloseFinal(rec_);
    return done;
  }
};

TEST_F(SurfaceScanTest, ThreeByThreeScanBecomesAReliefWithItsTopRowFirst) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  Plane();
  TScanParamRec p = Field();
  auto* input = testing::UseInput(std::make_unique<GatedInput>(std::deque<GatedInput::Step>{}));
  ASSERT_TRUE(Scan(p));
  testing::SettleInput();
  EXPECT_EQ(input->rescues, 0);
  sim.Settle(clock_.NowMs());

  // Serpentine: the middle row runs backwards over the same X positions.
  const std::vector<testing::McgModel::Position> probed = {
      StepsAt(10, 20, 5), StepsAt(20, 20, 5), StepsAt(30, 20, 5), StepsAt(30, 30, 5), StepsAt(20, 30, 5),
      StepsAt(10, 30, 5), StepsAt(10, 40, 5), StepsAt(20, 40, 5), StepsAt(30, 40, 5)};
  EXPECT_EQ(model_.Probes(), probed);
  EXPECT_FLOAT_EQ(p.Columns, 3);
  EXPECT_FLOAT_EQ(p.Rows, 3);
  EXPECT_FLOAT_EQ(p.Z1, 5);
  EXPECT_FLOAT_EQ(p.Z2, 11);

  // The scan file: the head with the measured range, then the heights in
  // probing order (row 2 backwards).
  const std::vector<char> scan = Bytes(kScanFileName);
  ASSERT_EQ(scan.size(), 60u + 9 * 4);
  TScanParamRec head{};
  std::memcpy(&head, scan.data(), sizeof head);
  EXPECT_FLOAT_EQ(head.Z1, 5);
  EXPECT_FLOAT_EQ(head.Z2, 11);
  EXPECT_FLOAT_EQ(head.Columns, 3);
  float heights[9];
  std::memcpy(heights, scan.data() + 60, sizeof heights);
  const float expected[9] = {5, 6, 7, 9, 8, 7, 9, 10, 11};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(heights[i], expected[i], 1e-4) << i;

  // The relief: range 6 mm takes the step 0.0002; cells count from the
  // lowest height 5. The row at Y 40 is stored first, every row left to right.
  ASSERT_TRUE(ConvertScanToRelief());
  const Relief r = ReadRelief(CurrentReliefName());
  EXPECT_EQ(r.header.Format, 2);
  EXPECT_EQ(r.header.Rows, 3);
  EXPECT_EQ(r.header.Columns, 3);
  EXPECT_FLOAT_EQ(r.header.OriginX, 10);
  EXPECT_FLOAT_EQ(r.header.OriginY, 20);
  EXPECT_FLOAT_EQ(r.header.CellX, 10);
  EXPECT_FLOAT_EQ(r.header.CellY, 10);
  EXPECT_FLOAT_EQ(r.header.HeightStep, 0.0002f);
  EXPECT_FLOAT_EQ(r.header.ZOffset, 5);
  EXPECT_EQ(r.header.MaxHeight, 30000);
  EXPECT_EQ(ReliefHeaderName(r.header), "RelTast");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0], (std::vector<int16_t>{20000, 25000, 30000}));
  EXPECT_EQ(r.rows[1], (std::vector<int16_t>{10000, 15000, 20000}));
  EXPECT_EQ(r.rows[2], (std::vector<int16_t>{0, 5000, 10000}));
}

TEST_F(SurfaceScanTest, EscapeInTheSecondRowEndsTheScanWithoutARelief) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  Plane();
  TScanParamRec p = Field();
  const uint32_t shown = LastMessageBox().shownCount;
  // Escape once the fourth point (the first of row 2) was probed; the
  // question whether to stop is answered yes.
  auto* input = testing::UseInput(std::make_unique<GatedInput>(std::deque<GatedInput::Step>{
      {[this] { return probes_ >= 4; }, CharKey(27)}, {BoxAfter(shown), CharKey('J')}}));
  EXPECT_FALSE(Scan(p));
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_LT(probes_, 9);
  EXPECT_GE(probes_, 4);
  // The file keeps the points probed so far behind its rewritten head.
  const std::vector<char> scan = Bytes(kScanFileName);
  EXPECT_EQ(scan.size(), 60u + 4u * size_t(probes_.load()));
  EXPECT_FALSE(std::ifstream(CurrentReliefName()).good());
  PendingErrorCode = 0;
}

TEST_F(SurfaceScanTest, TooManyColumnsAreRefusedBeforeAnythingMoves) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  Plane();
  TScanParamRec p = Field();
  p.X1 = 0;
  p.X2 = 700;
  p.StepX = 0.01f;  // 70,000 columns
  OpenLinkIfMcg(rec_, nullptr);
  sim.Settle(clock_.NowMs());
  const size_t before = model_.Commands().size();
  bool done = true;
  EXPECT_EQ(testing::CountMessageBoxes([&] { done = ScanRectangle(rec_, p); }), 1u);
  EXPECT_FALSE(done);
  EXPECT_EQ(LastMessageBox().text, "Scan field too wide!");
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(model_.Commands().size(), before);
  EXPECT_EQ(probes_, 0);
  EXPECT_FALSE(std::ifstream(kScanFileName).good());
  MachineCloseFinal(rec_);
}

TEST_F(SurfaceScanTest, AFieldWithoutWidthEndsAtOnce) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  Plane();
  TScanParamRec p = Field();
  p.X2 = p.X1;
  EXPECT_FALSE(Scan(p));
  EXPECT_EQ(probes_, 0);
  EXPECT_FLOAT_EQ(p.Columns, 0);
}

TEST_F(SurfaceScanTest, LimitsKeepTheMaximumTravelAboveTheMinimum) {
  TScanParamRec p = Field();
  std::deque<GatedInput::Step> steps;
  for (int i = 0; i < 6; ++i) steps.push_back({nullptr, CharKey('\r')});
  for (char c : std::string("0.5\r0.5\r")) steps.push_back({nullptr, CharKey(c)});
  auto* input = testing::UseInput(std::make_unique<GatedInput>(std::move(steps)));
  EXPECT_TRUE(EditScanLimits(p));
  testing::SettleInput();
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_FLOAT_EQ(p.MinTravel, 0.5f);
  EXPECT_FLOAT_EQ(p.MaxTravel, 0.51f);
  EXPECT_FLOAT_EQ(p.X2, 35);  // the fields passed over keep their values
}

TEST_F(SurfaceScanTest, DamagedScanFileMakesNoRelief) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  TScanParamRec p = Field();
  p.Columns = 3, p.Rows = 2, p.Z2 = 6;
  std::vector<char> good(sizeof p);
  std::memcpy(good.data(), &p, sizeof p);
  TScanParamRec huge = p;
  huge.Columns = 1e9f;
  std::vector<char> tooWide(sizeof huge);
  std::memcpy(tooWide.data(), &huge, sizeof huge);
  TScanParamRec nan = p;
  nan.StepX = std::nanf("");
  std::vector<char> notANumber(sizeof nan);
  std::memcpy(notANumber.data(), &nan, sizeof nan);
  const Case cases[] = {{"short head", std::vector<char>(good.begin(), good.begin() + 30)},
                        {"huge grid", tooWide},
                        {"not a number", notANumber}};
  for (const Case& c : cases) {
    std::remove(CurrentReliefName().c_str());
    std::ofstream(kScanFileName, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
    EXPECT_FALSE(ConvertScanToRelief()) << c.what;
    EXPECT_FALSE(std::ifstream(CurrentReliefName()).good()) << c.what;
  }
  // A head without its heights: every cell stays 0.
  std::ofstream(kScanFileName, std::ios::binary).write(good.data(), std::streamsize(good.size()));
  ASSERT_TRUE(ConvertScanToRelief());
  const Relief r = ReadRelief(CurrentReliefName());
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0], (std::vector<int16_t>{0, 0, 0}));
  EXPECT_EQ(r.rows[1], (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(SurfaceScanTest, AReliefTheDiskCannotHoldLeavesTheUsersReliefAsItWas) {
  // A head for 400 x 400 points: a relief of 320 128 bytes, where a file may
  // hold 100 000 bytes.
  TScanParamRec p = Field();
  p.Columns = 400, p.Rows = 400, p.Z2 = 6;
  std::ofstream(kScanFileName, std::ios::binary).write(reinterpret_cast<const char*>(&p), sizeof p);
  TReliefHeader h{};
  FillReliefHeader(h, 1, 2, 0, 7, 1, 1, 0.01f, 0, 0, 0, "Mine");
  const int16_t cells[2] = {7, 3};
  std::ofstream(CurrentReliefName(), std::ios::binary)
      .write(reinterpret_cast<const char*>(&h), sizeof h)
      .write(reinterpret_cast<const char*>(cells), sizeof cells);
  const std::string object = std::filesystem::path(CurrentReliefName()).replace_filename("RO000004.TMR");
  std::ofstream(object, std::ios::binary) << "object 4";
  const std::vector<char> relief = Bytes(CurrentReliefName());
  bool converted = true;
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit limit(100000);
    boxes = testing::CountMessageBoxes([&] { converted = ConvertScanToRelief(); });
  }
  EXPECT_FALSE(converted);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_EQ(Bytes(CurrentReliefName()), relief);
  EXPECT_EQ(Bytes(object), std::vector<char>({'o', 'b', 'j', 'e', 'c', 't', ' ', '4'}));
  const std::string folder = std::filesystem::path(CurrentReliefName()).parent_path().string();
  EXPECT_EQ(testing::FilesBeginning(folder.empty() ? "." : folder, "RELAR0"),
            (std::vector<std::string>{"RELAR0.TMR"}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
