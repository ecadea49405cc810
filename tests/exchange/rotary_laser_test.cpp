/*
 * Checks two device paths through the files they write. For the rotary plotter, a job is written
 * as a plot file and read back into element records, so the output and the reader are tested
 * against each other, and hand-written commands cover empty and damaged fields. For the laser,
 * element records become a command file that is compared line by line. Settings have to be stored
 * before a job is output, and the laser tests also depend on the global WorkArea, which places the
 * origin.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/device/hpgl_output.h"
#include "exchange/device/laser_output.h"
#include "exchange/device/rotary_read_back.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "support/element_file_io.h"
#include "support/plot_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CrLfLines;
using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;
using Lines = std::vector<std::string>;

// Changes one value inside the first settings section. The whole section is read and written back,
// so the bytes around the value stay as they were.
void SetArcTolerance(float t) {
  std::vector<uint8_t> general(kSectionSizes[0]);
  ReadSection(0, general.data(), uint16_t(general.size()));
  // The value sits at byte 27, which is not aligned for a float, hence the copy by bytes.
  std::memcpy(general.data() + 27, &t, sizeof t);
  WriteSection(0, general.data(), uint16_t(general.size()));
}

// Every test starts with rot.plt already written from one short contour: a move to (1, 2) and two
// draws that change the depth.
class RotaryReadBackTest : public testing::PlotterFolder {
 protected:
  void SetUp() override {
    PlotterFolder::SetUp();
    // Thousandths of a millimetre and commas, as the vav controller reads.
    Plotter([](TPlotterSettingsRec& s) {
      // At this step 3 mm is written as 3000. The reader has to work with the same step for the
      // values to come back.
      s.Step = 0.001f;
      s.Separator = ',';
    });
    testing::PutRecords("JOB.TMP",
                        {TElementRec{kOpToolLast, 12000, 0, 1}, Move(1, 2), Draw3D(3, 2, 0.5f), Draw3D(3, 5, 1.0f)});
    OutputHpglJob("JOB.TMP", "rot.plt", 17);
  }
  // Keeps the order but drops moves, plain draws, tool headers and block ends, so the tests can
  // compare coordinates without knowing the length of a header.
  static Records Draws(const Records& r) {
    Records out;
    std::copy_if(r.begin(), r.end(), std::back_inserter(out),
                 [](const TElementRec& e) { return e.Op == kOpDraw3D; });
    return out;
  }
};

TEST_F(RotaryReadBackTest, DrawsComeBackAsWritten) {
  ReadRotaryPlotFile("rot.plt", "zero.TMP", "half.TMP");
  // The plot was turned by half a turn; empty fields keep the last value.
  const Records draws = Draws(testing::GetRecords("half.TMP"));
  ASSERT_EQ(draws.size(), 2u);
  // Half a turn negates X and Y and leaves Z alone: (3, 5, 1.0) comes back as (-3, -5, 1.0). The
  // tolerance below is one plotter step.
  const float want[2][3] = {{-3, -2, 0.5f}, {-3, -5, 1.0f}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(draws[i].X, want[i][0], 0.001);
    EXPECT_NEAR(draws[i].Y, want[i][1], 0.001);
    EXPECT_NEAR(draws[i].Z, want[i][2], 0.001);
  }
  // The tool command opened a block with its header (ops 1, 5, 6, 7, 150 ...).
  const Records all = testing::GetRecords("half.TMP");
  ASSERT_GE(all.size(), 12u);
  EXPECT_EQ(int(all[0].Op), 1);
  EXPECT_EQ(int(all[4].Op), 150);
  // The block is closed at the end of the file too, although no further tool command follows.
  EXPECT_EQ(int(all.back().Op), kOpBlockEnd);
}

TEST_F(RotaryReadBackTest, TheCurrentLayerKeepsItsContours) {
  std::string layer;
  LayerFileName(0, layer);
  testing::PutRecords(layer, {Move(7, 7), Draw(8, 8)});
  // The layer is passed for both file names, so the reader must add to it and not start it afresh.
  ReadRotaryPlotFile("rot.plt", layer, layer);
  const Records r = testing::GetRecords(layer);
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(int(r[0].Op), kOpMove);
  EXPECT_EQ(float(r[0].X), 7.0f);
  EXPECT_EQ(int(r[1].Op), kOpDraw);
  EXPECT_EQ(float(r[1].Y), 8.0f);
  // The layer's older contour uses the plain draw, so the two counted here are those from the plot
  // file.
  EXPECT_EQ(Draws(r).size(), 2u);
}

TEST_F(RotaryReadBackTest, EmptyFieldsAndBadFields) {
  WriteFile("p.plt", "PA1000,2000,0;PA1500,,-200;PA1.2.3,1,1;T0;T5;");
  ReadRotaryPlotFile("p.plt", "zero.TMP", "half.TMP");
  const Records r = testing::GetRecords("half.TMP");
  ASSERT_GE(r.size(), 3u);
  // The second command is 1500, an empty field and -200. In thousandths that is X 1.5 and Z -0.2,
  // while Y keeps the 2000 of the first command.
  EXPECT_NEAR(r[1].X, 1.5, 1e-6);
  EXPECT_NEAR(r[1].Y, 2.0, 1e-6);
  EXPECT_NEAR(r[1].Z, -0.2, 1e-6);
  // A field that is no number drops its command whole; "T0" then "T5" give two block ends in a row
  // (T5 closes nothing: no block was open).
  EXPECT_EQ(int(r[2].Op), kOpBlockEnd);
  EXPECT_EQ(int(r[3].Op), 1);  // the header of tool 5
}

// The work area is 100 x 100 mm, which puts the laser origin at its upper left corner, (0, 100).
class LaserOutputTest : public testing::PlotterFolder {
 protected:
  void SetUp() override {
    PlotterFolder::SetUp();
    SetArcTolerance(0);
    // WorkArea is shared by the whole process, so it is kept here and put back in TearDown.
    saved_ = WorkArea;
    WorkArea.Min.X = 0;
    WorkArea.Min.Y = 0;
    WorkArea.Max.X = 100;
    WorkArea.Max.Y = 100;
  }
  void TearDown() override {
    WorkArea = saved_;
    PlotterFolder::TearDown();
  }
  TBoxRec saved_{};
};

TEST_F(LaserOutputTest, SpeedsParameterSetsAndPlacement) {
  Plotter([](TPlotterSettingsRec& s) {
    // The array counts from 0, so indexes 0 and 15 are sets 1 and 16. The speed is written times
    // 200000: 0.25 becomes VL50000 and 0.5 becomes VL100000.
    s.LaserSets[0].SpeedVL = 0.25f;
    s.LaserSets[15].SpeedVL = 0.5f;
  });
  testing::PutRecords("JOB.TMP", {TElementRec{kOpLayer, 20, 0, 0}, Move(0, 100), Draw(0, 65)});
  OutputLaserJob("JOB.TMP", "laser.plt", 1);
  const Lines set1 = {"VL50000", "VS200000", "AX9", "AY4", "AV1", "AC1", "CA1500", "CM", "LC0",
                      "LF3000", "LP5000", "TA100", "TB5000", "TC50", "ED3", "ED4"};
  // Set 1 is sent at the start of the job, before the layer record selects its own set.
  Lines want = {"IN", "AP"};
  want.insert(want.end(), set1.begin(), set1.end());
  want.push_back("PU");
  // Layer 20 uses set 16.
  Lines set16 = set1;
  // Only the speed was changed in set 16, so its other lines equal those of set 1.
  set16[0] = "VL100000";
  want.insert(want.end(), set16.begin(), set16.end());
  // (0, 100) is the laser origin, where the pen already stands; 35 mm lower
  // is Y 35 (7000 units of 0.005 mm).
  for (const char* l : {"PD", "PA0,7000", "PU", "VS200000", "PA0,0", "EO3", "EO4", "EC"}) want.push_back(l);
  EXPECT_EQ(CrLfLines(ReadFile("laser.plt")), want);
  EXPECT_EQ(PendingErrorCode, 0) << Log();
}

TEST_F(LaserOutputTest, ModelTwoLimitAndAPointOutsideTheField) {
  testing::PutRecords("JOB.TMP", {Move(0, 100), Draw(1, 100)});
  OutputLaserJob("JOB.TMP", "laser.plt", 2);
  const Lines lines = CrLfLines(ReadFile("laser.plt"));
  ASSERT_GE(lines.size(), 3u);
  // IN and AP come first, so index 2 is the speed line of the starting set.
  EXPECT_EQ(lines[2], "VL955000");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "EO14"), 2);  // the set, the end

  testing::PutRecords("JOB.TMP", {Move(0, 100), Draw(700, 100)});
  // A new file name is needed here, because laser.plt already exists from the job above. X 700
  // lies outside the field: the job ends with code 1 and leaves no file.
  OutputLaserJob("JOB.TMP", "far.plt", 1);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_FALSE(Exists("far.plt"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
