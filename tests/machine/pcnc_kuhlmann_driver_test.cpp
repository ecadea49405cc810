// The two drivers that hold a dialogue with their controller: PC - NC and
// Kuhlmann, each against its simulated controller.
#include <gtest/gtest.h>

#include <vector>

#include "driver_fixture.h"
#include "machine/drivers/kuhlmann_driver.h"
#include "machine/machine_dispatch.h"
#include "machine/run_status.h"
#include "support/controller_models.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Lines = std::vector<std::string>;
using testing::SimulatedController;

// Checks two drivers whose opening depends on controller replies, by comparing the text sent with
// literal expectations. The PC - NC tests split the stream into lines at carriage returns, while
// the Kuhlmann tests compare it raw. In both, a model must be attached before MachineOpen, since
// opening waits for its answers, and Received settles the simulator before reading. Link faults
// arrive in MachineErrorWord as 3 + 256 * n, n being the number shown to the user.
class PcNcDriverTest : public testing::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    rec_.Type = 6;
    rec_.Baud = 115200;
    // 3.0 m/min is 3000 / 60 = 50 mm/s, the value expected in "#G0,50".
    rec_.RapidSpeed = 3.0f;  // 50 mm/s
  }
  Lines Received(SimulatedController& sim) {
    sim.Settle(clock_.NowMs());
    return testing::SplitTexts(sim.Received(), '\r');
  }
  testing::PcNcModel model_;
};

TEST_F(PcNcDriverTest, OpenWaitsForTheHomingReplyAndMovesGoOutCompactly) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  MachineOpen(rec_, nullptr);
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_EQ(Received(sim), (Lines{"@M0", "#G0,50", "#G9,17", "#C7,1", "@M1", "$Hzxy", "@M2"}));

  // Coordinates go out in whole micrometres, upper case for absolute and lower case for relative.
  // The first argument selects the prefix, 1 giving "V0," and 0 giving "V9,".
  MachineMove(rec_, 1, 10.0f, 20.0f, -1.0f);
  // The target is unchanged, yet the line is still expected because the prefix changes from "V0,"
  // to "V9,".
  MachineMove(rec_, 0, 10.0f, 20.0f, -1.0f);
  // "x500" is shorter than "X10500", so the relative form wins, and the prefix is left out while
  // it still holds.
  MachineMove(rec_, 0, 10.5f, 20.0f, -1.0f);      // relative text shorter
  MachineMove(rec_, 0, 10.5f, 20.0f, -1.0004f);   // under half a micrometre: nothing
  // Nothing is sent here, but the next move has to state "V9," again.
  MachineSetSpindleSpeed(rec_, 12000.0f);         // mode flag only
  MachineMove(rec_, 0, 10.5f, 20.0f, 2.0f);       // "z3000" is as long as "Z2000"
  MachineMove(rec_, 0, 10.5f, 19.9f, 2.0f);
  MachineSetSpeedXY(rec_, 5.0f);
  // The speed line "G9,5000" also makes the prefix necessary again. "X1" beats "x-10499" here; on
  // the next move "x1" only ties with "X2", and a tie goes to the absolute form.
  MachineMove(rec_, 0, 0.001f, 19.9f, 2.0f);
  MachineMove(rec_, 0, 0.002f, 19.9f, 2.0f);
  EXPECT_EQ(MachineMeasureZ(rec_), 0.0f);
  EXPECT_TRUE(MachineCanDo(rec_, 2));
  MachineClose(rec_, false);
  EXPECT_FALSE(ComPortOpen);
  const Lines got = Received(sim);
  // Skips the seven lines sent by the open. Neither the Z measurement nor the capability query
  // adds a line.
  EXPECT_EQ(Lines(got.begin() + 7, got.end()),
            (Lines{"V0,X10000Y20000Z-1000", "V9,X10000Y20000Z-1000", "x500", "V9,Z2000", "y-100",
                   "G9,5000", "V9,X1", "X2", "@M0"}));
}

TEST_F(PcNcDriverTest, SilentControllerFailsTheOpenAfterThirtySeconds) {
  SimulatedController sim(1, &clock_);
  model_.Silent = true;
  sim.SetModel(&model_);
  const uint64_t start = clock_.NowMs();
  MachineOpen(rec_, nullptr);
  // Fault number 5 is the missing reply, as opposed to 8 for a lost line.
  EXPECT_EQ(MachineErrorWord, 3 + 256 * 5);
  EXPECT_GE(clock_.NowMs() - start, 30000u);
  EXPECT_LT(clock_.NowMs() - start, 30100u);
  EXPECT_EQ(Received(sim).back(), "$Hzxy");
  MachineMove(rec_, 1, 1.0f, 1.0f, 1.0f);
  MachineClose(rec_, false);
  // After a failed open neither the move nor the close sends anything, not even the "@M0" that
  // normally ends a session.
  EXPECT_EQ(Received(sim).back(), "$Hzxy");
}

TEST_F(PcNcDriverTest, XoffHoldsTheNextLineUntilXon) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.Handshake = 3;
  MachineOpen(rec_, nullptr);
  ASSERT_EQ(MachineErrorWord, 0);
  // 0x13 is XOFF and 0x11 further down is XON. The release is scheduled on the test clock because
  // MachineSetSpeedXY does not return while the line is held.
  ASSERT_TRUE(sim.Send("\x13"));
  const uint64_t start = clock_.NowMs();
  bool released = false;
  clock_.After(3000, [&] {
    released = true;
    sim.Send("\x11");
  });
  MachineSetSpeedXY(rec_, 2.0f);
  EXPECT_TRUE(released);
  EXPECT_GE(clock_.NowMs() - start, 3000u);
  EXPECT_EQ(MachineErrorWord, 0);
  EXPECT_EQ(Received(sim).back(), "G9,2000");
  MachineClose(rec_, false);
}

TEST_F(PcNcDriverTest, LostLineStopsEverySenderUntilTheNextOpen) {
  SimulatedController sim(1, &clock_);
  // A byte delay lets the controller take each byte before the next goes.
  rec_.ByteDelay = 1;
  sim.SetModel(&model_);
  MachineOpen(rec_, nullptr);
  ASSERT_EQ(MachineErrorWord, 0);
  sim.Settle(clock_.NowMs());
  const size_t before = sim.Received().size();
  // The line goes in the middle of "V0,X10000Y20000Z-1000".
  sim.CloseAfterReceiving(before + 8);
  MachineMove(rec_, 1, 10.0f, 20.0f, -1.0f);
  EXPECT_EQ(MachineErrorWord, 3 + 256 * 8);
  // Eight characters of the move arrived; the later move and speed change must leave that count as
  // it is.
  EXPECT_EQ(sim.Received().substr(before), "V0,X1000");
  MachineMove(rec_, 1, 0.0f, 0.0f, 0.0f);
  MachineSetSpeedXY(rec_, 1.0f);
  EXPECT_EQ(sim.Received().size(), before + 8);
  EXPECT_EQ(testing::CountMessageBoxes([] { ReportMachineError(); }), 1u);
  EXPECT_EQ(LastMessageBox().text.substr(0, 22), "Serial link fault no.8");
  MachineClose(rec_, false);
}

// --- Kuhlmann --------------------------------------------------------------------

class KuhlmannDriverTest : public testing::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    rec_.Type = 5;
    rec_.TravelX = 300;
    rec_.TravelY = 200;
    rec_.TravelZ = 100;
    const char params[] = "P12";
    // A counted string: the length goes in element 0 and the characters follow without a
    // terminating zero.
    rec_.KuhlmannParams[0] = 3;
    std::memcpy(rec_.KuhlmannParams + 1, params, 3);
    rec_.KuhlmannStopOnClose = 'N';
    rec_.RapidSpeed = 6.0f;
  }
  std::string Received(SimulatedController& sim) {
    sim.Settle(clock_.NowMs());
    return sim.Received();
  }
  testing::KuhlmannModel model_;
};

TEST_F(KuhlmannDriverTest, SetUpDialogueAsksForTheAxisStateOnlyWithoutB) {
  // Everything up to the "OS" query is the same in both cases; the controller's answer to it
  // decides whether the exchange in the middle takes place.
  const std::string head = std::string(30, '\x04') + " GN ZD " +
                           "100.00000 100.00000 100.00000 100.00000\r\n" +
                           "300.000 200.000 100.000 300.000\r\n\x03 OS";
  const std::string tail = "OEKD 100.00000 100.00000 100.00000 100.00000 3 1000\r\nKS FK9A FK8A "
                           "KB 0 0 R 0\r\nVV\r\n";
  struct Case {
    std::string stateReply, exchange;
  };
  // With "B" in the state reply the dialogue goes straight to the tail. With "A" it sends "OX ",
  // waits for a reply, and then sends the number and a line starting with the "P12" from SetUp.
  for (const Case& c : {Case{"S 1 B\r\n", ""}, Case{"S 1 A\r\n", "OX 1000.00\r\nP12  1\r\n"}}) {
    SCOPED_TRACE(c.stateReply);
    SimulatedController sim(1, &clock_);
    model_.StateReply = c.stateReply;
    sim.SetModel(&model_);
    MachineOpen(rec_, nullptr);
    EXPECT_EQ(MachineErrorWord, 0);
    EXPECT_EQ(BusyMessageDelay, 2000);
    EXPECT_EQ(Received(sim), head + c.exchange + tail);
    MachineClose(rec_, false);
    // The simulator keeps the whole stream, so closing shows up as an addition: the two FK codes
    // from the tail, in reverse order.
    EXPECT_EQ(Received(sim), head + c.exchange + tail + "FK8A FK9A ");
    sim.SetModel(nullptr);
  }
}

TEST_F(KuhlmannDriverTest, AnOxReplyTooSlowStopsTheDialogue) {
  SimulatedController sim(1, &clock_);
  model_.StateReply = "S 1 A\r\n";
  model_.OxReplyDelayMs = 800;
  sim.SetModel(&model_);
  MachineOpen(rec_, nullptr);
  EXPECT_EQ(MachineErrorWord, 3 + 256 * 9);
  // A completed open leaves 2000 here, a dialogue that stops halfway leaves 20000.
  EXPECT_EQ(BusyMessageDelay, 20000);
  const std::string got = Received(sim);
  // The stream ends right after "OX ": the number that should follow is held back until the reply,
  // and 800 ms is too long to wait.
  EXPECT_EQ(got.substr(got.size() - 6), " OSOX ");
  MachineClose(rec_, false);
}

TEST_F(KuhlmannDriverTest, PositionQueryTakesOnlyAnOtReply) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  // The second reply has three valid numbers but the wrong heading, so it must be refused like the
  // first. One "OT" goes out per attempt, three in all.
  model_.OtReplies = {"XX\r\n", "YY 9 9 9\r\n", "OT 1.5 -2.25 3\r\n"};
  MachineOpen(rec_, nullptr);
  const size_t before = Received(sim).size();
  TElementRec pos{0, 7, 7, 7};
  MachineQueryPosition(pos, rec_);
  EXPECT_EQ(Received(sim).substr(before), "OTOTOT");
  EXPECT_EQ(pos.Op, kOpDraw);
  EXPECT_FLOAT_EQ(pos.X, 1.5f);
  EXPECT_FLOAT_EQ(pos.Y, -2.25f);
  EXPECT_FLOAT_EQ(pos.Z, 3.0f);
  EXPECT_EQ(MachineErrorWord, 0);

  // A controller that never says "OT": after 1001 tries no position at all.
  model_.OtReplies = {"NO 4 5 6\r\n"};
  const size_t asked = Received(sim).size();
  MachineQueryPosition(pos, rec_);
  EXPECT_EQ(Received(sim).size() - asked, 2u * 1001u);
  // On failure only Op is cleared; X still holds 1.5 from the successful query, so callers must
  // look at Op first. The error word is a plain 8, without the 3 in the low byte that marks a link
  // fault.
  EXPECT_EQ(pos.Op, 0);
  EXPECT_FLOAT_EQ(pos.X, 1.5f);
  EXPECT_EQ(MachineErrorWord, 8);
  MachineClose(rec_, false);
}

TEST_F(KuhlmannDriverTest, ProbingFindsTheSurfaceOrFailsWhenTheTravelRunsOut) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.AxisFactor[2] = 0.001f;
  rec_.ToolProbeX = 10;
  rec_.ToolProbeY = 20;
  rec_.ToolProbeZ = 1;
  rec_.ProbeTravel = 20;
  rec_.ProbeSpeed = 0.5f;
  model_.SurfaceZ = 4.3;
  MachineOpen(rec_, nullptr);
  ASSERT_EQ(MachineErrorWord, 0);
  // The tolerance is half of one 0.001 mm step.
  EXPECT_NEAR(MachineMeasureZ(rec_), 4.3f, 0.0005f);
  EXPECT_EQ(MachineErrorWord, 0);
  // Lifted to Z 0 at the end.
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(model_.Z(), 0.0);

  // Starting at Z 1 with a travel of 20 the probe gets no further than 21, so 30 is out of reach;
  // the result is -1 together with error 10.
  model_.SurfaceZ = 30;
  EXPECT_EQ(MachineMeasureZ(rec_), -1.0f);
  EXPECT_EQ(MachineErrorWord, 10);
  MachineClose(rec_, false);
}

TEST_F(KuhlmannDriverTest, LostLineStopsEverySenderUntilTheNextOpen) {
  SimulatedController sim(1, &clock_);
  rec_.ByteDelay = 1;
  sim.SetModel(&model_);
  MachineOpen(rec_, nullptr);
  ASSERT_EQ(MachineErrorWord, 0);
  const size_t before = Received(sim).size();
  // Seven bytes are "V 6\r\nZ ", so the first line arrives whole and the second is cut before its
  // coordinates.
  sim.CloseAfterReceiving(before + 7);
  MachineMove(rec_, 1, 10.0f, 20.0f, -1.0f);  // "V 6\r\nZ 10 20 1\r\n"
  EXPECT_EQ(MachineErrorWord, 3 + 256 * 8);
  EXPECT_EQ(sim.Received().substr(before), "V 6\r\nZ ");
  MachineSpindleOn(rec_);
  MachineSetSpindleSpeed(rec_, 8000.0f);
  EXPECT_EQ(sim.Received().size(), before + 7);
  EXPECT_EQ(testing::CountMessageBoxes([] { ReportMachineError(); }), 1u);
  EXPECT_EQ(LastMessageBox().text.substr(0, 22), "Serial link fault no.8");
  MachineClose(rec_, false);
  // Closing must release the driver's state even when the link is already lost.
  EXPECT_EQ(DriverStateBlock, nullptr);
}

TEST(KuhlmannNumbers, SpindleCodesAndReplyNumbers) {
  EXPECT_EQ(KuhlmannSpindleCode(100), 100);
  EXPECT_EQ(KuhlmannSpindleCode(7200), 0);
  EXPECT_EQ(KuhlmannSpindleCode(7201), 1);
  // Codes round up: 7201 to 7250 give 1 and 7251 gives 2. The steps are not equal over the range,
  // since 50 per code would put 126 at 13500 instead of 58500.
  EXPECT_EQ(KuhlmannSpindleCode(7250), 1);
  EXPECT_EQ(KuhlmannSpindleCode(7251), 2);
  EXPECT_EQ(KuhlmannSpindleCode(58500), 126);
  EXPECT_EQ(KuhlmannSpindleCode(60000), 127);
  std::string reply = "OT x=+1.5, y=-.25 z=1-2 w=7";
  // Each call removes the text up to and including the number it returns, so successive calls walk
  // through the reply. A malformed number is consumed too and gives 0.0, as does an exhausted
  // reply; the result alone cannot tell these from a real zero.
  EXPECT_EQ(TakeReplyNumber(reply), 1.5);
  EXPECT_EQ(TakeReplyNumber(reply), -0.25);
  EXPECT_EQ(TakeReplyNumber(reply), 0.0);  // "1-2" is no number
  EXPECT_EQ(reply, " w=7");
  EXPECT_EQ(TakeReplyNumber(reply), 7.0);
  EXPECT_EQ(TakeReplyNumber(reply), 0.0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
