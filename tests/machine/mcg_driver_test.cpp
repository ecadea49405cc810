// The LANG MCG driver against its simulated controller: command bytes and
// arguments, replies of the position and switch reads, the probe search.
#include <gtest/gtest.h>

#include <vector>

#include "driver_fixture.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/machine_dispatch.h"
#include "machine/run_status.h"
#include "support/controller_models.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Bytes;
using testing::McgModel;
using testing::SimulatedController;

// Runs the LANG MCG driver through the machine dispatch calls and compares what a simulated
// controller received with byte sequences worked out by hand. Tests that need a link attach a
// model to a SimulatedController on port 1 before anything opens it; calls on rec_ then send
// bytes, and Commands reads them back as parsed by the model. Faults are reported through the
// global MachineErrorWord, so it is checked after the calls. A command count taken before a step
// separates its output from earlier traffic.
class McgDriverTest : public testing::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    rec_.Type = 2;
    rec_.McgOpenValue = 7;
    rec_.ReferenceAtOpen = 'N';
    rec_.SpindleOutput = 0;
  }
  void TearDown() override {
    // Several tests end without MachineClose, so the driver state is released here, before the
    // base fixture goes.
    FreeMcgState();
    DriverTest::TearDown();
  }
  // The commands received from `from` on, each as its command byte and
  // arguments.
  std::vector<std::string> Commands(SimulatedController& sim, size_t from = 0) {
    // Without settling, commands still on their way to the model could be absent from the list.
    sim.Settle(clock_.NowMs());
    std::vector<std::string> out;
    for (size_t i = from; i < model_.Commands().size(); ++i)
      out.push_back(char(model_.Commands()[i].code) + model_.Commands()[i].args);
    return out;
  }
  McgModel model_;
};

using Cmds = std::vector<std::string>;

TEST_F(McgDriverTest, OpenInitialisesAndMovesGoOutAsStepCommands) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  MachineOpen(rec_, nullptr);
  ASSERT_EQ(MachineErrorWord, 0);
  EXPECT_EQ(Commands(sim), (Cmds{"U", Bytes({'a', 1}), Bytes({'b', 7}), Bytes({0x60, 127}), "f1", "A0",
                                 Bytes({'t', 100}), Bytes({'t', 255})}));
  const size_t opened = model_.Commands().size();
  // At 100 steps per mm the distances are 300 (0x012C), 150 (0x0096) and 20 (0x0014). They go out
  // as magnitudes; the direction is in the command byte, 0x2A here with Y negative against 0x28
  // for the next move.
  MachineMove(rec_, 0, 3.0f, -1.5f, 0.2f);
  // 65536 steps on X: two long moves of 32768.
  MachineMove(rec_, 0, 658.36f, -1.5f, 0.2f);
  // 660.91 - 658.36 = 2.55 mm is 255 steps, the largest distance one byte holds, so the short form
  // 0x18 with one byte per axis is expected.
  MachineMove(rec_, 0, 660.91f, -1.5f, 0.2f);
  // This form carries absolute targets as 24-bit two's complement: X would be 9000000 steps and is
  // limited to 0x7FFFFF (8388607), while Y at -1 step becomes 0xFFFFFF.
  MachineMove(rec_, 1, 90000.0f, -0.01f, 0.0f);
  MachineSetSpeedXY(rec_, 140.0f);
  // Repeating the speed must add no command: one "f2" with speed byte 64 is expected for both
  // calls.
  MachineSetSpeedXY(rec_, 140.0f);
  MachineSetSpeedZ(rec_, 1.0f);
  MachineSetOutput(rec_, 3.0f, 5.0f);
  MachineSetOutput(rec_, 3.0f, 6.0f);
  EXPECT_EQ(Commands(sim, opened),
            (Cmds{Bytes({0x2A, 0x01, 0x2C, 0x00, 0x96, 0x00, 0x14}), Bytes({0x28, 0x80, 0, 0, 0, 0, 0}),
                  Bytes({0x28, 0x80, 0, 0, 0, 0, 0}), Bytes({0x18, 0xFF, 0, 0}),
                  Bytes({'0', 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}), "f2", Bytes({0x60, 64}),
                  "f0", Bytes({0x60, 1}), Bytes({'{', 7})}));
  EXPECT_EQ(MachineErrorWord, 0);

  // Output 14 would come out as the byte of controller output 0: refused.
  const size_t before = model_.Commands().size();
  MachineSetOutput(rec_, 1.0f, 14.0f);
  EXPECT_EQ(MachineErrorWord, 9);
  EXPECT_EQ(Commands(sim, before), Cmds{});
}

TEST_F(McgDriverTest, SpeedBytes) {
  EXPECT_EQ(McgSpeedByte(140.0f, 0.01f), 64);  // 63.5 rounds to even
  // On the same scale this is about 0.45, which would round to 0; the result is held within 1 to
  // 127.
  EXPECT_EQ(McgSpeedByte(1.0f, 0.01f), 1);
  EXPECT_EQ(McgSpeedByte(-5.0f, 0.01f), 1);
  EXPECT_EQ(McgSpeedByte(280.0f, 0.01f), 127);
  EXPECT_EQ(McgSpeedByte(1e6f, 0.01f), 127);
}

TEST_F(McgDriverTest, HandPositionFromTheNineByteReply) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  MachineOpen(rec_, nullptr);
  MachineHandModeOn(rec_);
  ASSERT_EQ(MachineErrorWord, 0);
  EXPECT_EQ(Commands(sim).back(), "5");

  // Three signed 24-bit numbers, high byte first: 0xFFFF38 is -200 steps or -2.0 mm, 0xFFFE0C is
  // -500 or -5.0 mm. The third does not reach the caller.
  model_.SetPositionReply(Bytes({0xFF, 0xFF, 0x38, 0xFF, 0xFE, 0x0C, 0x80, 0x00, 0x01}));
  float x = 9, y = 9;
  int16_t failures = 2;
  EXPECT_EQ(MachineReadHandPosition(rec_, x, y, &failures), 1);
  EXPECT_FLOAT_EQ(x, -2.0f);
  EXPECT_FLOAT_EQ(y, -5.0f);
  EXPECT_EQ(failures, 1);

  // A reply that stops after four bytes.
  model_.SetPositionReply(Bytes({0x00, 0x01, 0x00, 0x00}));
  const uint64_t start = clock_.NowMs();
  // A timed-out read returns 0, clears both coordinates and raises the failure count, where a good
  // read lowered it; MachineErrorWord stays 0.
  EXPECT_EQ(MachineReadHandPosition(rec_, x, y, &failures), 0);
  EXPECT_EQ(LinkState, 5);
  EXPECT_GE(clock_.NowMs() - start, 500u);
  EXPECT_LT(clock_.NowMs() - start, 600u);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(MachineErrorWord, 0);
  MachineHandModeOff(rec_);
  EXPECT_EQ(Commands(sim).back(), "E");
}

TEST_F(McgDriverTest, ProbeSearchResolvesTheSurfaceOrReportsTheTravel) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.AxisFactor[2] = 0.001f;
  model_.SetSurfaceZ(8200);  // 3.2 mm beyond the start at Z 5
  float x = 0, y = 0, z = 0;
  EXPECT_TRUE(McgProbeSearch(1, 3, rec_, 10.0f, 20.0f, 5.0f, 0.0f, 10.0f, x, y, z));
  EXPECT_FLOAT_EQ(x, 10.0f);
  EXPECT_FLOAT_EQ(y, 20.0f);
  EXPECT_NEAR(z, 8.2f, 0.001f);
  EXPECT_FALSE(ComPortOpen);
  // Back at the start when it ends.
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(model_.Z(), 5000);

  // The travel ends at 5 + 2 = 7, short of the surface at 8.2. That is an ordinary outcome: z is
  // the start height and no error is set.
  EXPECT_FALSE(McgProbeSearch(1, 3, rec_, 10.0f, 20.0f, 5.0f, 0.0f, 2.0f, x, y, z));
  EXPECT_FLOAT_EQ(z, 5.0f);
  EXPECT_EQ(MachineErrorWord, 0);

  // Along an angle in the XY plane with the travel just past the surface.
  rec_.AxisFactor[0] = rec_.AxisFactor[1] = 0.001f;
  model_.SetSurfaceZ(-1000000);  // contact everywhere: the first fine step touches
  EXPECT_TRUE(McgProbeSearch(0, 3, rec_, 0.0f, 0.0f, 5.0f, 90.0f, 10.5f, x, y, z));
  EXPECT_NEAR(x, 0.0f, 0.0005f);
  EXPECT_NEAR(y, 0.001f, 0.0005f);
}

TEST_F(McgDriverTest, LostLineStopsTheCommandsAndTheNextOpenReferencesAgain) {
  {
    SimulatedController sim(1, &clock_);
    sim.SetModel(&model_);
    rec_.ByteDelay = 1;
    MachineOpen(rec_, nullptr);
    ASSERT_EQ(MachineErrorWord, 0);
    sim.Settle(clock_.NowMs());
    const size_t before = sim.Received().size();
    // The link drops after three of the move's seven bytes; the byte delay set above makes that
    // cut exact.
    sim.CloseAfterReceiving(before + 3);
    MachineMove(rec_, 0, 3.0f, -1.5f, 0.2f);
    EXPECT_EQ(MachineErrorWord, 3 + 256 * 8);
    EXPECT_EQ(sim.Received().substr(before), Bytes({0x2A, 0x01, 0x2C}));
    MachineSpindleOn(rec_);
    MachineMove(rec_, 1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(sim.Received().size(), before + 3);
    EXPECT_EQ(testing::CountMessageBoxes([] { ReportMachineError(); }), 1u);
    EXPECT_EQ(LastMessageBox().text.substr(0, 22), "Serial link fault no.8");
    // Puts the fault back so that MachineClose runs with it pending.
    MachineErrorWord = 3 + 256 * 8;
    MachineClose(rec_, false);
    EXPECT_FALSE(ComPortOpen);
  }
  McgModel again;
  SimulatedController sim(1, &clock_);
  sim.SetModel(&again);
  MachineOpen(rec_, nullptr);
  EXPECT_EQ(MachineErrorWord, 0);
  sim.Settle(clock_.NowMs());
  ASSERT_GE(again.Commands().size(), 6u);
  EXPECT_EQ(again.Commands()[5].code, 'A');
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
