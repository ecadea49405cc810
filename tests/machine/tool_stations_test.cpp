// The tool-changer pages: the arrows' ranges, the automatic changer answered
// with "y", and tool lengths typed down past the last row of the page.
#include <gtest/gtest.h>

#include <deque>

#include "machine/machine_job.h"
#include "machine/tool_stations.h"
#include "probe_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ToolStationsTest : public testing::ProbeTest {
 protected:
  // The first text row of a page `rows` high and a point in its row r.
  static platform::Point PageRow(int16_t rows, int16_t r) {
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    const int16_t x1 = int16_t((cx - 180) / 8 * 8);
    const int16_t y1 = int16_t((cy - rows * 8) / 16 * 16);
    return {x1 + 100, (y1 / 16 + 2 + r - 1) * 16 + 8};
  }
};

TEST_F(ToolStationsTest, ArrowsKeepTheStationsInRange) {
  struct Case {
    int from, delta, station;
  };
  for (const Case c : {Case{95, 5, 99}, Case{94, 5, 99}, Case{93, 5, 98}, Case{1, -1, 1},
                       Case{6, -5, 1}, Case{7, -5, 2}, Case{99, 1, 99}}) {
    EXPECT_EQ(StepStationNumber(c.from, c.delta), c.station) << c.from << " " << c.delta;
  }
  // The tool-length page shows eight stations from its first one.
  for (const Case c : {Case{90, 8, 92}, Case{85, 8, 92}, Case{83, 8, 91}, Case{9, -8, 1},
                       Case{10, -8, 2}, Case{92, 1, 92}, Case{1, -1, 1}}) {
    EXPECT_EQ(StepToolLengthPage(c.from, c.delta), c.station) << c.from << " " << c.delta;
  }
}

TEST_F(ToolStationsTest, YForTheChangerIsStoredAsJ) {
  rec_.ToolChanger = 'N';
  TMachineJobRec job;
  std::deque<Step> steps;
  const platform::Point row1 = PageRow(14, 1);
  AddClick(steps, row1.x, row1.y);
  AddKeys(steps, "y");
  AddKey(steps, "Esc");
  AddKey(steps, "F1");
  auto* input = Use(std::move(steps));
  EditToolChangePositions(rec_, job);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(rec_.ToolChanger, 'J');
  TMachineRec saved{};
  ReadMachineRec(saved);
  EXPECT_EQ(saved.ToolChanger, 'J');
}

TEST_F(ToolStationsTest, NextOnTheLastRowScrollsThePage) {
  for (int n = 1; n <= 99; ++n) SetStationToolLength(rec_, n, 0);
  std::deque<Step> steps;
  const platform::Point row8 = PageRow(12, 8);
  AddClick(steps, row8.x, row8.y);
  AddKeys(steps, "5\r7");  // station 8, then station 9 on row 8
  AddKey(steps, "Esc");
  AddKey(steps, "F1");
  auto* input = Use(std::move(steps));
  EditToolLengths(rec_);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  TMachineRec saved{};
  ReadMachineRec(saved);
  EXPECT_FLOAT_EQ(StationToolLength(saved, 7), 0);
  EXPECT_FLOAT_EQ(StationToolLength(saved, 8), 5);
  EXPECT_FLOAT_EQ(StationToolLength(saved, 9), 7);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
