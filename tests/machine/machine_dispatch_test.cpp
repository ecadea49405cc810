/*
 * Runs the machine dispatch calls against a default record whose type number changes from test to
 * test, and checks the results and what is left in shared state. That state is MachineErrorWord
 * and DriverStateBlock, which the fixture resets before and after each test. One test also opens a
 * simulated controller to see what reaches the line.
 */
#include "machine/machine_dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "machine/serial_link.h"
#include "support/simulated_controller.h"
#include "machine_record_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class MachineDispatchTest : public testing::MachineRecordFolder {};

TEST_F(MachineDispatchTest, CapabilitiesAndDefaultResultsByType) {
  struct Case {
    uint8_t type;
    bool feature1, feature2;
    float measureZ;
    // Rows that leave out the last two values expect 0 and untouched outputs; only the type 2 row
    // gives them.
    float probeMove = 0.0f;
    bool handFails = false;  // the hand position is read and fails: outputs 0
  };
  // Nothing is open: the measuring drivers give their failure values.
  const Case cases[] = {
      {0, false, false, -1.0f}, {1, false, false, -1.0f}, {2, true, true, 0.0f, -1.0f, true},
      {3, false, false, -1.0f}, {4, false, false, 0.0f},  {5, false, true, 0.0f},
      {6, false, true, 0.0f},   {7, false, false, 0.0f},  {8, false, false, 0.0f},
      {9, false, false, 0.0f},  {10, false, false, 0.0f}, {11, false, false, -1.0f},
      {200, false, false, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    rec_.Type = c.type;
    EXPECT_EQ(MachineCanDo(rec_, 1), c.feature1);
    EXPECT_EQ(MachineCanDo(rec_, 2), c.feature2);
    EXPECT_FALSE(MachineCanDo(rec_, 3));
    EXPECT_EQ(MachineMeasureZ(rec_), c.measureZ);
    EXPECT_EQ(MachineProbeMove(rec_, 1, 2, 3), c.probeMove);
    // The 5 and 6 are markers: the call returns 0 for each listed type, so only the outputs tell a
    // driver that failed and wrote 0 from one that left them alone.
    float x = 5, y = 6;
    int16_t counter = 0;
    EXPECT_EQ(MachineReadHandPosition(rec_, x, y, &counter), 0);
    EXPECT_EQ(x, c.handFails ? 0.0f : 5.0f);
    EXPECT_EQ(y, c.handFails ? 0.0f : 6.0f);
  }
  EXPECT_EQ(MachineTypeName(3), "DIN/ISO");
  EXPECT_EQ(MachineTypeName(1), "undef");
  EXPECT_EQ(MachineTypeName(12), "undef");
}

TEST_F(MachineDispatchTest, OpenClearsTheErrorWordForEveryType) {
  for (uint8_t type : {uint8_t(1), uint8_t(7), uint8_t(11)}) {
    SCOPED_TRACE(int(type));
    rec_.Type = type;
    // A nonzero start value, so that the 0 can come only from the open.
    MachineErrorWord = 0x0203;
    MachineOpen(rec_, nullptr);
    EXPECT_EQ(MachineErrorWord, 0);
  }
}

TEST_F(MachineDispatchTest, IselTypeSendsNothing) {
  testing::LinkClock clock;
  testing::SimulatedController sim(1, &clock);
  OpenComPort(1, 9600, 'N', 1, 8, 255, 0);
  // Without an open link the silence checked below would prove nothing.
  ASSERT_EQ(LinkState, 0);
  rec_.Type = 7;
  MachineOpen(rec_, nullptr);
  MachineSetSpeedXY(rec_, 50);
  MachineMove(rec_, 1, 10, 20, 0);
  MachineMove(rec_, 0, 30, 20, 2);
  MachineSpindleOn(rec_);
  MachineCloseFinal(rec_);
  EXPECT_EQ(MachineMeasureZ(rec_), 0.0f);
  // A marker sent afterwards is the first thing the controller sees.
  SendString("", '#');
  ASSERT_TRUE(sim.WaitForReceived(1));
  EXPECT_EQ(sim.Received(), "#");
}

TEST_F(MachineDispatchTest, AnotherDriversBlockIsGivenUpAtOpen) {
  // The block is made for type 5 while the record says type 1.
  DriverStateBlock = std::make_unique<TDriverStateBlock>(5);
  rec_.Type = 1;
  MachineOpen(rec_, nullptr);
  EXPECT_EQ(DriverStateBlock, nullptr);

  // The end of the session frees only a LANG MCG block.
  DriverStateBlock = std::make_unique<TDriverStateBlock>(8);
  FreeMachineStateAtExit();
  EXPECT_NE(DriverStateBlock, nullptr);
  DriverStateBlock = std::make_unique<TDriverStateBlock>(2);
  FreeMachineStateAtExit();
  EXPECT_EQ(DriverStateBlock, nullptr);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
