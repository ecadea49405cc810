// The drivers that only send: MIMAKI (CR-ended texts), Gravograph and
// Roland (lines without terminator over the port, CR LF in the export file).
#include <gtest/gtest.h>

#include <vector>

#include "driver_fixture.h"
#include "machine/drivers/driver_transport.h"
#include "machine/machine_dispatch.h"
#include "machine/run_status.h"
#include "support/controller_models.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Lines = std::vector<std::string>;

class TextLineDriverTest : public testing::DriverTest {
 protected:
  std::string ExportFile(const std::string& name) { return ReadFile(name); }
};

TEST_F(TextLineDriverTest, MimakiSendsScaledMovesAndSpeedTexts) {
  testing::SimulatedController sim(1, &clock_);
  rec_.Type = 0;
  rec_.AxisFactor[0] = 0.01f;
  rec_.AxisFactor[1] = 0.02f;
  rec_.AxisFactor[2] = 0.05f;
  MachineOpen(rec_, nullptr);
  MachineMove(rec_, 0, 3.5f, 8.0f, -2.0f);
  MachineMove(rec_, 1, 0.0f, 0.0f, 0.0f);
  MachineSetSpeedXY(rec_, 6.5f);
  MachineSetSpeedXY(rec_, 12.6f);
  MachineSetSpeedZ(rec_, 3.25f);
  MachineSetSpeedZ(rec_, 5.0f);
  MachineWorkOn(rec_);
  MachineSpindleOff(rec_);
  EXPECT_EQ(MachineErrorWord, 0);
  const std::string expected =
      "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\rZM350,400,-40;\rZM0,0,0;\rVS6;\rVS13;\r!VZ3.25;\r"
      "!VZ5.00;\r!MC1;\r!MC0;\r";
  ASSERT_TRUE(sim.WaitForReceived(expected.size()));
  MachineClose(rec_, false);
  EXPECT_FALSE(ComPortOpen);
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(sim.Received(), expected);
}

TEST_F(TextLineDriverTest, MimakiHeldByXoffGivesUpAfterTheTenMinuteQuestion) {
  testing::SimulatedController sim(1, &clock_);
  rec_.Type = 0;
  rec_.Handshake = 3;
  MachineOpen(rec_, nullptr);
  ASSERT_EQ(MachineErrorWord, 0);
  ASSERT_TRUE(sim.WaitForReceived(31));
  ASSERT_TRUE(sim.Send("\x13"));
  uint64_t messageAt = 0;
  const uint32_t boxes = LastMessageBox().shownCount;
  const uint64_t start = clock_.NowMs();
  clock_.OnEveryStep([&] {
    if ((StatusState & kStatusLineWritten) && messageAt == 0) messageAt = clock_.NowMs();
  });
  // The question is answered yes the moment it is shown: once, for the
  // whole line of 13 bytes, which ends there.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('Y'));
  MachineMove(rec_, 0, 1.0f, 1.0f, 0.0f);
  const uint64_t end = clock_.NowMs();
  platform::UseHeadlessBackend(800, 600);
  EXPECT_GT(messageAt - start, 2000u);
  EXPECT_LE(messageAt - start, 2030u);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(LastMessageBox().text, "Waiting for the machine\r\nStop?");
  EXPECT_GT(end - start, 600000u);
  EXPECT_LT(end - start, 601000u);
  EXPECT_EQ(LinkState, 6);
  EXPECT_EQ(MachineErrorWord, 0x0603);
  // The run's next commands start no wait and send nothing.
  MachineWorkOn(rec_);
  MachineMove(rec_, 0, 2.0f, 2.0f, 0.0f);
  EXPECT_EQ(clock_.NowMs(), end);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  clock_.OnEveryStep(nullptr);
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(sim.Received(), "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r");
}

TEST_F(TextLineDriverTest, MimakiWithoutAPortSendsNoInitialisation) {
  rec_.Type = 0;
  rec_.ComPort = 0;
  MachineOpen(rec_, nullptr);
  EXPECT_EQ(MachineErrorWord, 2051);
  EXPECT_FALSE(ComPortOpen);
}

// The Gravograph job of export mode and of the serial port; `beforeClose`
// runs before the close (which purges what the port has not sent yet).
template <typename F>
void RunGravographJob(TMachineRec& rec, F beforeClose) {
  MachineOpen(rec, nullptr);
  MachineMove(rec, 1, 12.5f, 8.0f, -2.0f);
  MachineSetSpeedXY(rec, 20.0f);
  MachineMove(rec, 0, 12.5f, 8.0f, 0.75f);
  // Less than the minimum step: nothing.
  MachineMove(rec, 0, 12.502f, 8.0f, 0.75f);
  beforeClose();
  PushKey('N');
  MachineClose(rec, false);
}

TEST_F(TextLineDriverTest, GravographExportFileAndSerialStreamHoldTheSameLines) {
  rec_.Type = 8;
  rec_.MaxFeed = 3.6f;
  rec_.MinStep = 0.005f;
  rec_.PauseAtOpen = 'N';
  rec_.PauseAtToolChange = 'J';
  rec_.ComPort = 0;
  WriteFile("MKontr_Gravo.DAT", "old contents\r\n");
  testing::OpenShippedTexts();
  const uint32_t boxes = LastMessageBox().shownCount;
  RunGravographJob(rec_, [] {});
  EXPECT_EQ(ReadFile("MKontr_Gravo.DAT"),
            "^DF\r\nV 60\r\nZ 1250 800 200\r\nV 20\r\nZ 1250 800 -75\r\nH\r\n");
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(LastMessageBox().text, "Open the file\r\n\"MKontr_Gravo.DAT\"?");
  EXPECT_EQ(DriverStateBlock, nullptr);

  testing::SimulatedController sim(1, &clock_);
  rec_.ComPort = 1;
  // The port is kept open after the close, so the closing line is not
  // purged before the controller has read it.
  rec_.KeepPortOpen = 'J';
  RunGravographJob(rec_, [] {});
  const std::string expected = "^DFV 60Z 1250 800 200V 20Z 1250 800 -75H";
  ASSERT_TRUE(sim.WaitForReceived(expected.size()));
  EXPECT_EQ(sim.Received(), expected);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_TRUE(ComPortOpen);
}

TEST_F(TextLineDriverTest, RolandLinesPerType) {
  rec_.ComPort = 0;
  rec_.MaxFeed = 3.0f;  // 50 mm/s
  rec_.MinStep = 0.01f;
  rec_.SpindleControl = 'J';
  rec_.MinSpindle = 3000;
  rec_.MaxSpindle = 15000;
  rec_.PauseAtOpen = 'J';
  rec_.PauseAtToolChange = 'J';

  rec_.Type = 9;
  MachineOpen(rec_, nullptr);
  MachineSetSpeedZ(rec_, 80.0f);  // held to 50, which is the speed sent
  MachineMove(rec_, 0, 1.0f, 2.0f, 0.0f);
  MachineSetSpindleSpeed(rec_, 50000.0f);
  MachineSetSpindleSpeed(rec_, 10.0f);
  MachineChangeTool(1, rec_);  // the pause at open stands for this one
  MachineChangeTool(2, rec_);
  MachineSpindleOn(rec_);
  PushKey('N');
  MachineClose(rec_, false);
  EXPECT_EQ(testing::SplitTexts(ReadFile("MKontr_Roland.DAT"), '\n'),
            (Lines{"!NR\r", "V 50\r", "F 50\r", "Z 100 200 0\r", "!RC 15000\r", "!RC 3000\r",
                   "!MC 0\r", "!NR\r", "!MC 1\r", "!ZM 0\r", "!ZM 0\r"}));

  rec_.Type = 10;
  MachineOpen(rec_, nullptr);
  MachineMove(rec_, 1, 1.0f, 2.0f, 5.0f);
  MachineSetSpeedXY(rec_, 20.0f);
  MachineMove(rec_, 0, 3.0f, 2.0f, -1.0f);
  MachineMove(rec_, 0, 3.0f, 2.0f, -2.0f);  // Z alone: nothing
  MachineSetSpindleSpeed(rec_, 1000.0f);
  PushKey('N');
  MachineClose(rec_, false);
  EXPECT_EQ(testing::SplitTexts(ReadFile("MKontr_Roland.DAT"), '\n'),
            (Lines{"^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;\r", "!RC20000;!MC1;\r",
                   "!PZ0,4250;\r", "!PZ-100,200;\r", "^VS50\r", "!VZ50\r", "^PU100,200;\r",
                   "^VS20\r", "!VZ20\r", "^PD300,200;\r", "!RC3000\r", "^PU;!MC0;\r",
                   "!PZ0,4250;^PU;\r"}));
}

TEST_F(TextLineDriverTest, ExportLinesAreCutButKeepTheirEnd) {
  // The files exist from the driver's open on.
  WriteFile("X.DAT", "");
  WriteFile("Y.DAT", "");
  AppendExportLine("X.DAT", "");
  AppendExportLine("X.DAT", std::string(253, 'a'));
  AppendExportLine("X.DAT", std::string(300, 'b'));
  EXPECT_EQ(ReadFile("X.DAT"), "\r\n" + std::string(253, 'a') + "\r\n" + std::string(253, 'b') + "\r\n");
  // The sender writes nothing at all for an empty line.
  SendCommandLine("", true, "Y.DAT");
  SendCommandLine("L1", true, "Y.DAT");
  MachineErrorWord = 3;
  SendCommandLine("L2", true, "Y.DAT");
  EXPECT_EQ(ReadFile("Y.DAT"), "L1\r\n");
}

TEST_F(TextLineDriverTest, NumberTextsNeverShowMinusZero) {
  EXPECT_EQ(RoundedText(-0.4), "0");
  EXPECT_EQ(RoundedText(2.5), "2");
  EXPECT_EQ(RoundedText(3.5), "4");
  EXPECT_EQ(RoundedText(-2.5), "-2");
  EXPECT_EQ(FixedText(-0.001, 2), "0.00");
  EXPECT_EQ(FixedText(-1.005, 1), "-1.0");
  EXPECT_EQ(TrimmedText(-0.0001, 3), "0");
  EXPECT_EQ(TrimmedText(12.5, 3), "12.5");
  EXPECT_EQ(TrimmedText(-45.5, 4), "-45.5");
  EXPECT_EQ(TrimmedText(3.0, 3), "3");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
