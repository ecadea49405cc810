// The vav cnc750 driver with its arc recognition, mostly in export mode
// (every line lands in "MKontr_vav.DAT").
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "driver_fixture.h"
#include "foundation/settings_file.h"
#include "machine/drivers/vav_driver.h"
#include "machine/machine_dispatch.h"
#include "support/controller_models.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Lines = std::vector<std::string>;

// Tests start as machine type 4 without a port, so lines go to the export file, with no reference
// run and a tolerance of 0.05. A test that needs other values sets them before its MachineOpen.
class VavDriverTest : public testing::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    rec_.Type = 4;
    rec_.ComPort = 0;
    // 3 m/min is 50 mm/s, sent in thousandths with a minus sign for rapids; the feed of 10 mm/s
    // goes out as VS10000.
    rec_.MaxFeed = 3.0f;  // rapid "VS-50000;"
    rec_.MinStep = 0.0f;
    rec_.ReferenceAtOpen = 'N';
    VavInitRequest = 0;
    SetTolerance(0.05f);
  }
  void TearDown() override {
    MachineClose(rec_, false);
    DriverTest::TearDown();
  }
  static void SetTolerance(float tolerance) {
    // The whole section is read and written back so that only the four tolerance bytes at offset
    // 27 change.
    uint8_t section[153];
    ReadSection(0, section, sizeof section);
    std::memcpy(section + 27, &tolerance, sizeof tolerance);
    WriteSection(0, section, sizeof section);
  }
  // Splitting at the line feed leaves the carriage return on the end of each line.
  Lines File() { return testing::SplitTexts(ReadFile("MKontr_vav.DAT"), '\n'); }
  // Open, a rapid move to (x, y, 5), the feed 10 mm/s, a plunge to Z -1.
  void StartAt(float x, float y) {
    // Leaves four lines in the file: rapid speed, A3 with X, Y and Z in hundredths of a millimetre
    // (40 becomes 4000), feed, and ZA-100 for the plunge.
    MachineOpen(rec_, nullptr);
    MachineMove(rec_, 1, x, y, 5.0f);
    MachineSetSpeedXY(rec_, 10.0f);
    MachineMove(rec_, 0, x, y, -1.0f);
  }
};

TEST_F(VavDriverTest, QuarterCircleGoesOutAsOneArcAtTheNextRapid) {
  StartAt(40.0f, 0.0f);
  // One-degree steps on a radius of 40 about the origin. They come out as AA0,0,-90, the centre
  // and then the sweep, which is negative for this counter-clockwise quarter.
  for (int degree = 1; degree <= 90; ++degree) {
    const double a = degree * 3.141592653589793 / 180.0;
    MachineMove(rec_, 0, float(40 * std::cos(a)), float(40 * std::sin(a)), -1.0f);
  }
  // Nothing of the arc has gone out yet.
  EXPECT_EQ(File().size(), 4u);
  // The rapid ends the held run. Its X and Y are already the arc's end point, so after the arc
  // only the speed and ZA500 follow.
  MachineMove(rec_, 1, 0.0f, 40.0f, 5.0f);
  EXPECT_EQ(File(), (Lines{"VS-50000;\r", "A34000,0,500;\r", "VS10000;\r", "ZA-100;\r", "AA0,0,-90;\r",
                           "VS-50000;\r", "ZA500;\r"}));
}

TEST_F(VavDriverTest, StraightRunsGoOutAsMovesAndCloseSendsTheLastPoints) {
  StartAt(0.0f, 0.0f);
  for (int i = 1; i <= 4; ++i) MachineMove(rec_, 0, float(i), float(i), -1.0f);
  // The last point is still held.
  EXPECT_EQ(File().back(), "PA300,300;\r");
  MachineClose(rec_, false);
  EXPECT_EQ(File(), (Lines{"VS-50000;\r", "A30,0,500;\r", "VS10000;\r", "ZA-100;\r", "PA100,100;\r",
                           "PA200,200;\r", "PA300,300;\r", "PA400,400;\r"}));
}

TEST_F(VavDriverTest, HorizontalRunFarFromTheOriginEndsAsOneMove) {
  StartAt(0.0f, 3000.0f);
  // Unlike the diagonal run, whose points go out one by one, five steps along X merge into a
  // single XA500.
  for (int i = 1; i <= 5; ++i) MachineMove(rec_, 0, float(i), 3000.0f, -1.0f);
  MachineMove(rec_, 1, 5.0f, 3000.0f, 5.0f);
  EXPECT_EQ(File(), (Lines{"VS-50000;\r", "A30,300000,500;\r", "VS10000;\r", "ZA-100;\r", "XA500;\r",
                           "VS-50000;\r", "ZA500;\r"}));
}

TEST_F(VavDriverTest, ToolChangeSendsTheHeldPointsFirst) {
  StartAt(0.0f, 0.0f);
  MachineMove(rec_, 0, 1.0f, 1.0f, -1.0f);
  MachineMove(rec_, 0, 2.0f, 2.0f, -1.0f);
  MachineSetSpindleSpeed(rec_, 12000.4f);
  MachineChangeTool(3, rec_);
  MachineChangeTool(0, rec_);
  const Lines got = File();
  // Skips the four lines of StartAt. RV12000 passes the held point (2, 2), but the tool change
  // sends that point before it stops the spindle with RM0. Tool 3 goes out as SP2,1 and tool 0 as
  // a bare SP, with the speed repeated after both.
  EXPECT_EQ(Lines(got.begin() + 4, got.end()),
            (Lines{"PA100,100;\r", "RV12000;\r", "PA200,200;\r", "RM0;\r", "SP2,1;\r", "!H0;\r",
                   "!H0;\r", "RM1;\r", "RV12000;\r", "RM0;\r", "SP;\r", "!H0;\r", "!H0;\r", "RM1;\r",
                   "RV12000;\r"}));
}

TEST_F(VavDriverTest, WithoutToleranceEveryMoveGoesOutAtOnce) {
  SetTolerance(0.0f);
  rec_.MinStep = 0.05f;
  StartAt(0.0f, 0.0f);
  MachineMove(rec_, 0, 1.0f, 0.0f, -1.0f);
  MachineMove(rec_, 0, 1.04f, 0.0f, -1.0f);  // below the minimum step
  MachineMove(rec_, 0, 1.0f, 2.0f, -1.0f);
  // The step of 0.04 is dropped and the position stays at X 1.0, so the next move needs only
  // YA200.
  EXPECT_EQ(File(), (Lines{"VS-50000;\r", "A30,0,500;\r", "VS10000;\r", "ZA-100;\r", "XA100;\r",
                           "YA200;\r"}));
}

TEST_F(VavDriverTest, InitialisationFileGoesOutWithoutBlanksAndComments) {
  testing::SimulatedController sim(1, &clock_);
  rec_.ComPort = 1;
  rec_.Aux1 = 'J';
  // Blanks and line ends are dropped, the tab is kept, and the unclosed brace hides text only up
  // to the end of its own line, so B; still goes out.
  WriteFile("vav.dev", "V S 1 0 ; {speed}\r\nX\tY;{a\r\nB;\r\n");
  VavInitRequest = 1;
  MachineOpen(rec_, nullptr);
  EXPECT_EQ(VavInitRequest, 0);
  const std::string expected = "VS10;X\tY;B;!O1,1;";
  ASSERT_TRUE(sim.WaitForReceived(expected.size()));
  EXPECT_EQ(sim.Received(), expected);
  MachineClose(rec_, false);
  // The six extra bytes are the !O1,0; sent at the close.
  ASSERT_TRUE(sim.WaitForReceived(expected.size() + 6));
  EXPECT_EQ(sim.Received(), expected + "!O1,0;");

  // In export mode the file is not read: a line stands for it.
  rec_.ComPort = 0;
  // The first open cleared the request, so it has to be set again here.
  VavInitRequest = 1;
  MachineOpen(rec_, nullptr);
  EXPECT_EQ(File(), (Lines{"Steuerungs-Initialisierung\r", "!O1,1;\r"}));
}

TEST_F(VavDriverTest, MissingInitialisationFileWarnsAndAsksAgainNextTime) {
  testing::OpenShippedTexts();
  testing::SimulatedController sim(1, &clock_);
  rec_.ComPort = 1;
  VavInitRequest = 1;
  EXPECT_EQ(testing::CountMessageBoxes([&] { MachineOpen(rec_, nullptr); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Init file VAV.DEV is missing.");
  // The request stays set after the failure, so the next open tries the file again.
  EXPECT_EQ(VavInitRequest, 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
