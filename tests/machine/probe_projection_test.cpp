// The probe-and-project run: resampling a probe contour, grid probing and
// projection of a milling block against the simulated LANG MCG controller
// over a tilted plate, projection along a probed contour, and the run's
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "digitize_fixture.h"
#include "foundation/settings_file.h"
#include "machine/machine_dispatch.h"
#include "machine/probe_projection.h"
#include "machine/serial_link.h"
#include "relief/model/files/relief_header.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::AnswerEachBox;
using testing::Draw;
using testing::JobToolRec;
using testing::Move;
using testing::Records;
using testing::ToolBlock;

struct XY {
  float x, y;
};

TEST(ProbeContourResampling, PointsAtEqualSpacingAlongTheContour) {
  struct Case {
    const char* what;
    Records contour;
    float spacing;
    std::vector<XY> points;
  };
  const Case cases[] = {
      {"length 12, spacing 5: n 2, h 6", {Move(0, 0), Draw(12, 0)}, 5, {{0, 0}, {6, 0}, {12, 0}}},
      {"length 10, spacing 4: n 2 (2.5 to even), h 5", {Move(0, 0), Draw(0, 10)}, 4, {{0, 0}, {0, 5}, {0, 10}}},
      {"segments 4 and 4.5, spacing 4: h 4.25",
       {Move(0, 0), Draw(4, 0), Draw(8.5f, 0)},
       4,
       {{0, 0}, {6.25f, 0}, {8.5f, 0}}},
      {"length 1.5, spacing 4: the start alone", {Move(3, 4), Draw(4.5f, 4)}, 4, {{3, 4}}},
  };
  auto list = std::make_unique<TProbePointList>();
  for (const Case& c : cases) {
    PendingErrorCode = 0;
    ASSERT_TRUE(ResampleProbeContour(c.contour.data(), int(c.contour.size()), c.spacing, *list)) << c.what;
    ASSERT_EQ(list->Count, int16_t(c.points.size())) << c.what;
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(list->X[i], c.points[i].x, 1e-4) << c.what << " point " << i;
      EXPECT_NEAR(list->Y[i], c.points[i].y, 1e-4) << c.what << " point " << i;
      EXPECT_FLOAT_EQ(list->Z[i], 0) << c.what;
    }
    EXPECT_EQ(PendingErrorCode, 0) << c.what;
  }
}

TEST(ProbeContourResampling, AContourNeedingTooManyPointsStopsWithTheAbortCode) {
  auto list = std::make_unique<TProbePointList>();
  const Records contour = {Move(0, 0), Draw(1000, 0)};
  PendingErrorCode = 0;
  // Spacing 0.05: 20,000 points would be needed.
  EXPECT_FALSE(ResampleProbeContour(contour.data(), 2, 0.05f, *list));
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(list->Count, kProbePointCapacity);
  PendingErrorCode = 0;
}

class ProbeProjectionTest : public testing::DigitizeTest {
 protected:
  void SetUp() override {
    DigitizeTest::SetUp();
    WorkArea.Min = {0, -50, -50};
    WorkArea.Max = {0, 200, 200};
    TScanParamRec p{};
    ReadScanParams(p);
    p.StepX = 5;
    p.MinTravel = 3;
    p.MaxTravel = 10;
    p.RefX = p.RefY = 0;
    WriteScanParams(p);
  }
  // A plate that falls away 1 mm per 10 mm in +X from the clamping Z 40
  // (drawing X 0 lies at machine X 100).
  void TiltedPlate() {
    Surface([](double x, double) { return 40 + 0.1 * (x - 100); });
  }
  // One milling block (station 1, 0.5 deep): a line from (0, 0) to (10, 0).
  static Records LineJob() {
    return ToolBlock(JobToolRec({.plunge = 0.5f, .station = 1}), {Move(0, 0), Draw(10, 0)});
  }
  std::string Run(const Records& job, float& lowest) {
    testing::PutRecords("JOB.TMP", job);
    std::string path = "JOB.TMP";
    RunContourProbing(path, 255, rec_, lowest);
    testing::SettleInput();
    return path;
  }
};

TEST_F(ProbeProjectionTest, GridProbedBlockFollowsTheTiltedPlate) {
  testing::OpenShippedTexts();
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  TiltedPlate();
  testing::UseInput(std::make_unique<AnswerEachBox>('\r'));
  const uint32_t shown = LastMessageBox().shownCount;
  float lowest = -1;
  const std::string result = Run(LineJob(), lowest);
  // One box: the operator is told to insert the probe.
  EXPECT_EQ(LastMessageBox().shownCount - shown, 1u);
  EXPECT_EQ(LastMessageBox().text, "Insert the probe\r\nand confirm with OK.");
  EXPECT_EQ(result, kProjectedJobName);
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_FLOAT_EQ(lowest, 0);
  EXPECT_FALSE(ComPortOpen);

  // The marked cells of the 5 mm raster from (-5, -5) are the nodes at X 0,
  // 5 and 10 of the row at Y 0, probed in that order.
  sim.Settle(clock_.NowMs());
  ASSERT_EQ(model_.Probes().size(), 3u);
  EXPECT_EQ(model_.Probes()[0].x, 10000);
  EXPECT_EQ(model_.Probes()[1].x, 10500);
  EXPECT_EQ(model_.Probes()[2].x, 11000);

  // The probed heights 0, 0.5 and 1 rise linearly; the line is plunged to
  // 0.5 below the surface at its start and cut in three parts, each point
  // 0.5 below the surface under it.
  const Records out = testing::GetRecords(kProjectedJobName);
  ASSERT_EQ(out.size(), 12u + 5u + 1u);
  EXPECT_EQ(out[9].Op, 155);
  EXPECT_FLOAT_EQ(out[9].X, 33);
  EXPECT_EQ(out[10].Op, 156);
  EXPECT_FLOAT_EQ(out[11].Z, 1);  // the station, as the job had it
  const struct {
    uint8_t op;
    float x, z;
  } path[] = {{11, 0, 0}, {12, 0, 0.5f}, {12, 10 / 3.0f, 0.5f + 1 / 3.0f}, {12, 20 / 3.0f, 0.5f + 2 / 3.0f}, {12, 10, 1.5f}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(out[12 + i].Op, path[i].op) << i;
    EXPECT_NEAR(out[12 + i].X, path[i].x, 1e-4) << i;
    EXPECT_NEAR(out[12 + i].Y, 0, 1e-4) << i;
    EXPECT_NEAR(out[12 + i].Z, path[i].z, 2e-3) << i;
  }
  EXPECT_EQ(out.back().Op, 9);

  // The probe relief became the current relief, its top row first: 5 x 3
  // cells of 5 mm from (-5, -5), heights negated in steps of 0.004.
  std::ifstream in(CurrentReliefName(), std::ios::binary);
  TReliefHeader h{};
  in.read(reinterpret_cast<char*>(&h), sizeof h);
  EXPECT_EQ(ReliefHeaderName(h), "TastRel");
  EXPECT_EQ(h.Columns, 5);
  EXPECT_EQ(h.Rows, 3);
  EXPECT_FLOAT_EQ(h.OriginX, -5);
  EXPECT_FLOAT_EQ(h.OriginY, -5);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.004f);
  std::vector<int16_t> cells(15);
  in.read(reinterpret_cast<char*>(cells.data()), 30);
  const std::vector<int16_t> row = {0, 0, -125, -250, -250};
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(std::vector<int16_t>(cells.begin() + 5 * r, cells.begin() + 5 * r + 5), row) << r;
}

TEST_F(ProbeProjectionTest, BlockFollowsTheProfileProbedAlongItsContour) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  TiltedPlate();
  // A probe contour of probe number 999 (station 9999) runs from the
  // reference point out along +X; the milling block is a line at Y 10.
  const Records job = testing::Join(
      {ToolBlock(JobToolRec({.plunge = 0, .station = 9999}), {Move(0, 0), Draw(20, 0)}),
       ToolBlock(JobToolRec({.plunge = 0.5f, .station = 1}), {Move(0, 10), Draw(10, 10)})});
  testing::UseInput(std::make_unique<AnswerEachBox>('\r'));
  const uint32_t shown = LastMessageBox().shownCount;
  float lowest = -1;
  EXPECT_EQ(Run(job, lowest), kProjectedJobName);
  EXPECT_EQ(LastMessageBox().shownCount - shown, 1u);
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_FLOAT_EQ(lowest, 0);
  sim.Settle(clock_.NowMs());
  // Spacing 5 along the 20 mm contour: five points.
  ASSERT_EQ(model_.Probes().size(), 5u);
  EXPECT_EQ(model_.Probes()[4].x, 12000);

  // The profile rises 0.1 mm per mm of distance from the reference point,
  // so every point of the block lies 0.5 + 0.1 d below Z 0; only the
  // milling block is written, with machining kind 32.
  const Records out = testing::GetRecords(kProjectedJobName);
  ASSERT_GT(out.size(), 14u);
  EXPECT_FLOAT_EQ(out[9].X, 32);
  EXPECT_EQ(out[12].Op, 11);
  int draws = 0;
  for (size_t i = 13; i + 1 < out.size(); ++i) {
    ASSERT_EQ(out[i].Op, 12) << i;
    EXPECT_NEAR(out[i].Y, 10, 1e-4) << i;
    EXPECT_NEAR(out[i].Z, 0.5 + 0.1 * std::hypot(out[i].X, 10.0), 2e-3) << i;
    ++draws;
  }
  EXPECT_NEAR(out[out.size() - 2].X, 10, 1e-4);
  EXPECT_GT(draws, 2);
  EXPECT_EQ(out.back().Op, 9);
}

TEST_F(ProbeProjectionTest, AJobWithoutMillingBlockIsADataError) {
  testing::OpenShippedTexts();
  const Records job = ToolBlock(JobToolRec({.plunge = 0, .station = 9999}), {Move(0, 0), Draw(20, 0)});
  float lowest = -1;
  std::string path;
  EXPECT_EQ(testing::CountMessageBoxes([&] { path = Run(job, lowest); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Data error!");
  EXPECT_EQ(path, "JOB.BAK");
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(MachineErrorWord, 1);
  PendingErrorCode = 0;
}

TEST_F(ProbeProjectionTest, ALinkThatFailsAtThePauseIsClosedAndReported) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  TiltedPlate();
  // The pause before probing polls the controller, which is gone by then.
  sim.CloseWhen([this] { return !model_.Commands().empty() && model_.Commands().back().code == 'l'; });
  float lowest = -1;
  std::string path;
  const uint32_t boxes = testing::CountMessageBoxes([&] { path = Run(LineJob(), lowest); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text.substr(0, 21), "Serial link fault no.");
  EXPECT_FALSE(ComPortOpen);
  EXPECT_NE(MachineErrorWord, 0);
  EXPECT_EQ(probes_, 0);
  EXPECT_TRUE(testing::GetRecords(kProjectedJobName).empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
