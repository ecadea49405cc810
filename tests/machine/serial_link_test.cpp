#include "machine/serial_link.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <vector>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "support/headless_window.h"
#include "support/simulated_controller.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// How many descriptors of this process are open on a device.
int OpenDescriptorsOn(const std::string& device) {
  int n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code readError;
    const fs::path target = fs::read_symlink(entry.path(), readError);
    if (!readError && target == device) ++n;
  }
  return n;
}

class SerialLinkTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    WriteFile(kTextFileName, testing::MakeTextFile({{29, "Stop?"}, {759, "Waiting for the machine"}}, 800));
    OpenTextFile();
    ClearKeyQueue();
    savedStatusWidth_ = StatusLineWidth;
    StatusLineWidth = 600;
    LinkState = 0;
    BusyMessageDelay = 2000;
    PendingErrorCode = 0;
  }
  void TearDown() override {
    CloseComPort();
    LinkState = 0;
    StatusLineWidth = savedStatusWidth_;
    ClearKeyQueue();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }

  // The first clock time at which a line stood in the status line.
  void WatchStatusLine() {
    clock_.OnEveryStep([this] {
      if ((StatusState & kStatusLineWritten) && messageAt_ == 0) messageAt_ = clock_.NowMs();
    });
  }

  testing::LinkClock clock_;
  uint64_t messageAt_ = 0;
  int16_t savedStatusWidth_ = 0;
};

TEST_F(SerialLinkTest, OpenSetsTheLineAsAsked) {
  testing::SimulatedController sim(1, &clock_);
  ASSERT_TRUE(sim.Ready());
  OpenComPort(1, 19200, 'O', 2, 8, 255, 0);
  EXPECT_EQ(LinkState, 0);
  EXPECT_TRUE(ComPortOpen);
  struct termios t = sim.SlaveTermios();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
  // A pseudo-terminal keeps the parity kind and the stop bits but always
  // reports 8 data bits and clears the parity enable bit.
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_FALSE(t.c_cflag & CMSPAR);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_TRUE(t.c_iflag & INPCK);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
  EXPECT_FALSE(t.c_lflag & ICANON);

  OpenComPort(1, 115200, ' ', 1, 8, 3, 0);
  EXPECT_EQ(LinkState, 0);
  t = sim.SlaveTermios();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
  EXPECT_TRUE(t.c_cflag & CMSPAR);
  EXPECT_FALSE(t.c_cflag & PARODD);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  // Handshake 3: the kernel holds back our input, the link does the sending side.
  EXPECT_TRUE(t.c_iflag & IXOFF);
  EXPECT_FALSE(t.c_iflag & IXON);
  EXPECT_EQ(t.c_cc[VSTART], 17);
  EXPECT_EQ(t.c_cc[VSTOP], 19);
}

TEST_F(SerialLinkTest, OpeningAnotherPortClosesTheFirst) {
  testing::SimulatedController first(1, &clock_);
  testing::SimulatedController second(2, &clock_);
  ASSERT_TRUE(first.Ready() && second.Ready());
  const int harnessOnly = OpenDescriptorsOn(first.SlavePath());
  OpenComPort(1, 9600, 'N', 1, 8, 255, 0);
  EXPECT_EQ(OpenDescriptorsOn(first.SlavePath()), harnessOnly + 1);
  OpenComPort(2, 9600, 'N', 1, 8, 255, 0);
  EXPECT_EQ(LinkState, 0);
  EXPECT_EQ(OpenDescriptorsOn(first.SlavePath()), harnessOnly);
  SendString("Q", 13);
  EXPECT_TRUE(second.WaitForReceived(2));
  EXPECT_EQ(second.Received(), "Q\r");

  // A port whose device does not exist: state 8 and no port open at all.
  WriteStoreValue("com3", Path("no-such-tty"));
  OpenComPort(3, 9600, 'N', 1, 8, 255, 0);
  EXPECT_EQ(LinkState, 8);
  EXPECT_FALSE(ComPortOpen);
  EXPECT_EQ(OpenDescriptorsOn(second.SlavePath()), harnessOnly);
  // A read of a closed link.
  LinkState = 0;
  EXPECT_EQ(ReadByteTimed(), 0);
  EXPECT_EQ(LinkState, 8);
  EXPECT_EQ(BytesWaiting(), 0);
}

TEST_F(SerialLinkTest, SettingsThePortCannotTakeLeaveNothingOpen) {
  testing::SimulatedController sim(1, &clock_);
  ASSERT_TRUE(sim.Ready());
  const int harnessOnly = OpenDescriptorsOn(sim.SlavePath());
  struct Case {
    int32_t baud;
    char parity;
    uint8_t stop, data;
  };
  for (const Case& c : {Case{9600, 'N', 3, 8}, Case{9600, 'N', 0, 8}, Case{9600, 'X', 1, 8},
                        Case{12345, 'N', 1, 8}, Case{9600, 'E', 1, 6}}) {
    SCOPED_TRACE(std::to_string(c.baud) + c.parity + std::to_string(c.stop) + std::to_string(c.data));
    OpenComPort(1, c.baud, c.parity, c.stop, c.data, 1, 0);
    EXPECT_EQ(LinkState, 7);
    EXPECT_FALSE(ComPortOpen);
    EXPECT_EQ(OpenDescriptorsOn(sim.SlavePath()), harnessOnly);
  }
  // The same port opens fine right after.
  OpenComPort(1, 9600, 'N', 1, 8, 1, 0);
  EXPECT_EQ(LinkState, 0);
}

TEST_F(SerialLinkTest, ReadsGiveUpOnTheirOwnTime) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 255, 0);
  ASSERT_EQ(LinkState, 0);
  uint64_t start = clock_.NowMs();
  EXPECT_EQ(ReadByteTimed(), 0);
  EXPECT_EQ(LinkState, 5);
  EXPECT_GE(clock_.NowMs() - start, 500u);
  EXPECT_LT(clock_.NowMs() - start, 600u);

  LinkState = 0;
  start = clock_.NowMs();
  EXPECT_EQ(ReadByteWithin(1500), ' ');
  EXPECT_EQ(LinkState, 9);
  EXPECT_GE(clock_.NowMs() - start, 1500u);
  EXPECT_LT(clock_.NowMs() - start, 1600u);

  // A byte that is there comes at once, without the clock moving.
  LinkState = 0;
  ASSERT_TRUE(sim.Send("K"));
  EXPECT_EQ(BytesWaiting(), 1);
  start = clock_.NowMs();
  EXPECT_EQ(ReadByteTimed(), 'K');
  EXPECT_EQ(LinkState, 0);
  EXPECT_EQ(clock_.NowMs(), start);

  // A late answer still counts when it comes within the limit.
  sim.OnReceive("?", "!", 300);
  SendString("", '?');
  EXPECT_EQ(ReadByteWithin(1500), '!');
  EXPECT_EQ(LinkState, 0);
  EXPECT_GE(clock_.NowMs() - start, 300u);
}

TEST_F(SerialLinkTest, ReadByteLongShowsTheMessageAndGivesUpAfterThirtySeconds) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 255, 0);
  WatchStatusLine();
  const uint64_t start = clock_.NowMs();
  EXPECT_EQ(ReadByteLong(), ' ');
  EXPECT_EQ(LinkState, 5);
  // Seen at the first clock step after the round that showed it.
  EXPECT_GT(messageAt_ - start, 2000u);
  EXPECT_LE(messageAt_ - start, 2030u);
  EXPECT_GT(clock_.NowMs() - start, 30000u);
  EXPECT_LE(clock_.NowMs() - start, 30030u);
  EXPECT_FALSE(StatusState & kStatusLineWritten);
}

TEST_F(SerialLinkTest, EscapeAfterTheMessageStopsTheWait) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 255, 0);
  // Escape, then Enter for the question whether to stop.
  clock_.After(2500, [] {
    PushKey(27);
    PushKey(13);
  });
  WaitForInput();
  EXPECT_EQ(LinkState, 1000);
  EXPECT_EQ(PendingErrorCode, 1);
}

TEST_F(SerialLinkTest, SendStringWaitsTheByteDelayBeforeEveryByte) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'E', 1, 7, 255, 20);
  ASSERT_EQ(LinkState, 0);
  SendString("AB", 13);
  EXPECT_EQ(clock_.SleptMs(), (std::vector<uint32_t>{20, 20, 20}));
  ASSERT_TRUE(sim.WaitForReceived(3));
  EXPECT_EQ(sim.Received(), "\x41\x42\x0D");

  // Without a delay nothing waits.
  OpenComPort(1, 9600, 'E', 1, 7, 255, 0);
  ASSERT_EQ(LinkState, 0);
  const size_t sleeps = clock_.SleptMs().size();
  SendString("C", 13);
  EXPECT_EQ(clock_.SleptMs().size(), sleeps);
  ASSERT_TRUE(sim.WaitForReceived(5));
  EXPECT_EQ(sim.Received(), "AB\rC\r");
}

// A second "Run job" opens the port the first one closed. The settings a
// pseudo-terminal cannot hold (it has no line: no parity bit, always 8 data
// bits) must not make that second open fail where the first one worked.
TEST_F(SerialLinkTest, EveryOpenWithParitySetsThePortUpAsTheFirst) {
  testing::SimulatedController sim(1, &clock_);
  struct Case {
    char parity;
    uint8_t data;
  };
  std::string expected;
  for (const Case c : {Case{'O', 8}, Case{'E', 7}, Case{'O', 7}, Case{'E', 8}}) {
    for (const char run : {'1', '2', '3'}) {
      SCOPED_TRACE(std::string(1, c.parity) + std::to_string(c.data) + " run " + run);
      OpenComPort(1, 9600, c.parity, 1, c.data, 3, 0);
      EXPECT_EQ(LinkState, 0);
      EXPECT_TRUE(ComPortOpen);
      SendString(std::string(1, run), 13);
      CloseComPort();
      expected += std::string(1, run) + "\r";
    }
  }
  ASSERT_TRUE(sim.WaitForReceived(expected.size()));
  EXPECT_EQ(sim.Received(), expected);
  // What the pseudo-terminal does hold is set: odd parity, XON/XOFF.
  OpenComPort(1, 4800, 'O', 2, 8, 3, 0);
  ASSERT_EQ(LinkState, 0);
  const struct termios t = sim.SlaveTermios();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_iflag & IXOFF);
}

TEST_F(SerialLinkTest, LinesThatCannotBeReadNeverCountAsBusy) {
  testing::SimulatedController sim(1, &clock_);
  for (uint8_t kind : {uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(255)}) {
    SCOPED_TRACE(int(kind));
    OpenComPort(1, 9600, 'N', 1, 8, kind, 0);
    EXPECT_FALSE(IsSendBlocked());
  }
  CloseComPort();
  EXPECT_FALSE(IsSendBlocked());
}

TEST_F(SerialLinkTest, XoffHoldsSendingUntilXon) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 115200, 'N', 1, 8, 3, 0);
  ASSERT_EQ(LinkState, 0);
  WatchStatusLine();
  ASSERT_TRUE(sim.Send("\x13"));
  EXPECT_TRUE(IsSendBlocked());
  // Flow-control bytes are not input.
  EXPECT_EQ(BytesWaiting(), 0);
  const uint64_t start = clock_.NowMs();
  uint64_t releasedAt = 0;
  clock_.After(5000, [&] {
    releasedAt = clock_.NowMs();
    sim.Send("\x11");
  });
  PendingErrorCode = 1011;
  SendByteWaitReady('Z');
  EXPECT_EQ(LinkState, 0);
  EXPECT_GT(messageAt_ - start, 2000u);
  EXPECT_LE(messageAt_ - start, 2030u);
  EXPECT_GE(clock_.NowMs(), releasedAt);
  EXPECT_FALSE(IsSendBlocked());
  ASSERT_TRUE(sim.WaitForReceived(1));
  EXPECT_EQ(sim.Received(), "Z");
  EXPECT_EQ(PendingErrorCode, 1011);

  // The same wait with no code pending leaves -1 behind.
  ASSERT_TRUE(sim.Send("\x13"));
  clock_.After(3000, [&] { sim.Send("\x11"); });
  PendingErrorCode = 0;
  SendByteWaitReady('Y');
  EXPECT_EQ(PendingErrorCode, -1);
  ASSERT_TRUE(sim.WaitForReceived(2));
  EXPECT_EQ(sim.Received(), "ZY");
}

TEST_F(SerialLinkTest, SendByteWritesEvenAfterEscape) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 3, 0);
  ASSERT_TRUE(sim.Send("\x13"));
  clock_.After(100, [] {
    PushKey(27);
    PushKey(13);
  });
  SendByte('W');
  EXPECT_EQ(LinkState, 1000);
  ASSERT_TRUE(sim.WaitForReceived(1));
  EXPECT_EQ(sim.Received(), "W");
}

TEST_F(SerialLinkTest, SendByteShowsTheWaitingMessageWhileHeld) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 3, 0);
  WatchStatusLine();
  ASSERT_TRUE(sim.Send("\x13"));
  const uint64_t start = clock_.NowMs();
  clock_.After(5000, [&] { sim.Send("\x11"); });
  SendByte('V');
  EXPECT_EQ(LinkState, 0);
  EXPECT_GT(messageAt_ - start, 2000u);
  EXPECT_LE(messageAt_ - start, 2030u);
  // The message goes with the wait.
  EXPECT_FALSE(StatusState & kStatusLineWritten);
  ASSERT_TRUE(sim.WaitForReceived(1));
  EXPECT_EQ(sim.Received(), "V");
}

// Stopping one wait ends the line: no further wait starts for the bytes
// left, nor for the lines a driver still hands over.
TEST_F(SerialLinkTest, AStoppedWaitEndsTheLineAtOnce) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 3, 0);
  ASSERT_TRUE(sim.Send("\x13"));
  const uint32_t boxes = LastMessageBox().shownCount;
  clock_.After(2500, [] {
    PushKey(27);
    PushKey(13);
  });
  SendString("ZM1,1,0;", 13);
  EXPECT_EQ(LinkState, 1000);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  const uint64_t stoppedAt = clock_.NowMs();
  SendString("!MC0;", 13);
  EXPECT_FALSE(LinkReady());
  SendByteWaitReady('X');
  WaitWhileBlocked();
  EXPECT_EQ(clock_.NowMs(), stoppedAt);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(LinkState, 1000);
  // SendByte still writes its byte, without a wait.
  SendByte('W');
  EXPECT_EQ(clock_.NowMs(), stoppedAt);
  ASSERT_TRUE(sim.WaitForReceived(1));
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(sim.Received(), "W");
}

TEST_F(SerialLinkTest, BusyForTenMinutesAsksAndNoKeepsWaiting) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 3, 0);
  ASSERT_TRUE(sim.Send("\x13"));
  // Each question is answered while it is up: "N" to the first, "Y" to the second.
  const uint32_t boxes = LastMessageBox().shownCount;
  const uint64_t start = clock_.NowMs();
  std::vector<uint64_t> askedAt;
  clock_.OnEveryStep([&] {
    if (LastMessageBox().shownCount - boxes <= askedAt.size()) return;
    askedAt.push_back(clock_.NowMs() - start);
    PushKey(askedAt.size() == 1 ? 'N' : 'Y');
  });
  WaitWhileBlocked();
  EXPECT_EQ(LinkState, 6);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 2);
  EXPECT_EQ(LastMessageBox().answer, kIdYes);
  EXPECT_EQ(LastMessageBox().text, "Waiting for the machine\r\nStop?");
  ASSERT_EQ(askedAt.size(), 2u);
  EXPECT_GT(askedAt[0], 600000u);
  EXPECT_LT(askedAt[0], 601000u);
  EXPECT_GT(askedAt[1], 1200000u);
  EXPECT_GT(clock_.NowMs() - start, 1200000u);
  EXPECT_EQ(PendingErrorCode, -1);
}

TEST_F(SerialLinkTest, APortThatTakesNothingIsWaitedForNotSpunOn) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 255, 0);
  ASSERT_EQ(LinkState, 0);
  WatchStatusLine();
  sim.SetReading(false);
  // Far more than a pseudo-terminal holds; the controller reads again 5
  // seconds after the first byte, which is in the middle of the wait.
  const size_t count = 200000;
  const uint64_t start = clock_.NowMs();
  bool resumed = false;
  clock_.After(5000, [&] {
    resumed = true;
    sim.SetReading(true);
  });
  for (size_t i = 0; i < count && LinkState == 0; ++i) WriteByteRaw(uint8_t('a' + i % 26));
  EXPECT_EQ(LinkState, 0);
  EXPECT_TRUE(resumed);
  EXPECT_GT(messageAt_ - start, 2000u);
  EXPECT_EQ(PendingErrorCode, -1);
  EXPECT_TRUE(sim.WaitForReceived(count));
  const std::string got = sim.Received();
  ASSERT_EQ(got.size(), count);
  for (size_t i = 0; i < count; i += 9973) EXPECT_EQ(got[i], char('a' + i % 26)) << i;
}

TEST_F(SerialLinkTest, HangUpEndsSendingAndReadingAtOnce) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 255, 5);
  ASSERT_EQ(LinkState, 0);
  sim.CloseAfterReceiving(3);
  SendString("HELLO", 13);
  EXPECT_EQ(LinkState, 8);
  EXPECT_TRUE(sim.MasterClosed());
  EXPECT_EQ(sim.Received(), "HEL");
  // The handle stays until it is closed; reads end at once.
  EXPECT_TRUE(ComPortOpen);
  const uint64_t before = clock_.NowMs();
  EXPECT_EQ(ReadByteWait(), ' ');
  EXPECT_EQ(LinkState, 8);
  EXPECT_EQ(ReadByteTimed(), 0);
  EXPECT_EQ(LinkState, 8);
  WaitForInput();
  EXPECT_EQ(LinkState, 8);
  // Not one round of waiting (the Escape test may take a millisecond).
  EXPECT_LT(clock_.NowMs() - before, 10u);
  CloseComPort();
  EXPECT_FALSE(ComPortOpen);
}

TEST_F(SerialLinkTest, ReapplyPutsBackTheSettingsOfTheLastOpen) {
  testing::SimulatedController sim(1, &clock_);
  EXPECT_FALSE(ReapplyComState());
  OpenComPort(1, 19200, 'E', 2, 8, 1, 0);
  ASSERT_EQ(LinkState, 0);
  // Something else changes the line under the link.
  struct termios t = sim.SlaveTermios();
  ::cfsetospeed(&t, B1200);
  ::cfsetispeed(&t, B1200);
  t.c_cflag &= ~tcflag_t(CSTOPB);
  sim.SetSlaveTermios(t);
  ASSERT_EQ(cfgetospeed(&t), speed_t(B1200));
  t = sim.SlaveTermios();
  ASSERT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(ReapplyComState());
  t = sim.SlaveTermios();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
}

TEST_F(SerialLinkTest, GarbledAndLostAnswersReachTheCaller) {
  testing::SimulatedController sim(1, &clock_);
  OpenComPort(1, 9600, 'N', 1, 8, 255, 0);
  sim.OnReceive("P", "OK");
  sim.SetFault(testing::SimulatedController::Fault::Garble);
  SendString("", 'P');
  const uint8_t first = ReadByteTimed();
  EXPECT_EQ(LinkState, 0);
  EXPECT_EQ(first, uint8_t('O' ^ 0x5A));
  ReadByteTimed();
  sim.SetFault(testing::SimulatedController::Fault::DropNext);
  SendString("", 'P');
  EXPECT_EQ(ReadByteTimed(), 0);
  EXPECT_EQ(LinkState, 5);
  LinkState = 0;
  SendString("", 'P');
  EXPECT_EQ(ReadByteTimed(), 'O');
  EXPECT_EQ(ReadByteTimed(), 'K');
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
