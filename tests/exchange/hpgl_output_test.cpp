#include "exchange/device/hpgl_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/device/hpgl_machine_menu.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machine/serial_link.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/plot_fixture.h"
#include "support/simulated_controller.h"
#include "support/text_file.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CrLfLines;
using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;
using Lines = std::vector<std::string>;

TElementRec Tool(float speed, float station) { return TElementRec{kOpToolLast, speed, 0, station}; }

class HpglOutputTest : public testing::PlotterFolder {
 protected:
  std::string Run(const Records& job, int16_t dialect, const std::string& out = "out.plt") {
    testing::PutRecords("JOB.TMP", job);
    OutputHpglJob("JOB.TMP", out, dialect);
    return ReadFile(out);
  }
};

TEST_F(HpglOutputTest, StartCommandsOnlyForAOneRecordJob) {
  EXPECT_EQ(Run({Move(1, 1)}, 0), ";IN;MC1;\r\n");
  EXPECT_EQ(Run({Move(1, 1)}, 1), "PA;\r\n");
  EXPECT_EQ(Run({Move(1, 1)}, 12), "IN;PA;\r\n!MC1;\r\n!DR 0;\r\nPU 0,0;\r\nVS0;\r\n");
  // An unknown dialect writes nothing at all; the dialect run is kept.
  EXPECT_EQ(Run({Move(1, 1), Draw(2, 2)}, 40), "");
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  EXPECT_EQ(s.LastDialect, 40);
}

TEST_F(HpglOutputTest, PlainDialectWalk) {
  // Step 0.025, blank separator, safety height 0 (run at 0.5), park (0, 0).
  // The first move goes out at the safety height; the travel-height move to
  // the same point is within a step and skipped; the plunge sends the
  // plunge feed 1.0 m/min as "VS1;"; park lifts and travels to (0, 0).
  EXPECT_EQ(CrLfLines(Run({Move(1, 1), Draw(2, 1)}, -1)),
            (Lines{"IN;PA;", "PU40 40;", "VS1;", "PD40 40;", "PD80 40;", "PU80 40;", "PU0 0;", "SP0;"}));
  // A tool station 3 selects pen 3 before the first move.
  EXPECT_EQ(CrLfLines(Run({Tool(1000, 3), Move(1, 1), Draw(2, 1)}, -1))[1], "SP3;");
}

TEST_F(HpglOutputTest, NumberFormats) {
  EXPECT_EQ(FourDecimalsText(1.5), "1.5");
  EXPECT_EQ(FourDecimalsText(1.0), "1");
  EXPECT_EQ(FourDecimalsText(90.0), "90");
  EXPECT_EQ(FourDecimalsText(-12.25), "-12.25");
  EXPECT_EQ(FourDecimalsText(0.1234), "0.1234");
  EXPECT_DOUBLE_EQ(FeedToMmPerSecond(0.6), 10.0);
  EXPECT_DOUBLE_EQ(FeedToMmPerSecond(0), 1.0);
  EXPECT_DOUBLE_EQ(FeedToMmPerSecond(600), 1000.0);
}

TEST_F(HpglOutputTest, MachineChecksOfSeparatorAndStep) {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  s.Separator = ',';
  s.Step = 0.0014f;
  EXPECT_TRUE(HpglStepAndSeparatorSuit(10, s));
  s.Step = 0.0017f;
  EXPECT_FALSE(HpglStepAndSeparatorSuit(10, s));
  s.Step = 0.001f;
  s.Separator = ' ';
  EXPECT_FALSE(HpglStepAndSeparatorSuit(10, s));
  EXPECT_FALSE(HpglStepAndSeparatorSuit(8, s));
  EXPECT_TRUE(HpglStepAndSeparatorSuit(12, s));
  s.Separator = ',';
  EXPECT_FALSE(HpglStepAndSeparatorSuit(13, s));
  EXPECT_TRUE(HpglStepAndSeparatorSuit(-1, s));
}

TEST_F(HpglOutputTest, HalfTurnPlotsAScratchCopyAndLeavesTheJobAlone) {
  const Records job = {Tool(12000, 1), Move(1, 2), Draw3D(2, 2, 0.5f)};
  testing::PutRecords("JOB.TMP", job);
  const std::string before = ReadFile("JOB.TMP");
  OutputHpglJob("JOB.TMP", "first.plt", 17);
  EXPECT_EQ(ReadFile("JOB.TMP"), before);
  OutputHpglJob("JOB.TMP", "second.plt", 17);
  EXPECT_EQ(ReadFile("JOB.TMP"), before);
  const std::string first = ReadFile("first.plt");
  EXPECT_EQ(first, ReadFile("second.plt"));
  // The first move, turned to (-1, -2), at the safety height 0.5 during the
  // tool-change sequence: X, Y and Z in units of 0.025 mm.
  const Lines lines = CrLfLines(first);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "GA-40 -80 -20;"), lines.end()) << first;
  EXPECT_EQ(lines[2], "T10;");
}

class HpglSerialTest : public HpglOutputTest {
 protected:
  void SetUp() override {
    HpglOutputTest::SetUp();
    testing::EnsureHeadlessWindow();
    WriteFile(kTextFileName, testing::MakeTextFile({{29, "Stop?"}, {759, "Waiting for the machine"}}, 4000));
    OpenTextFile();
    savedStatusWidth_ = StatusLineWidth;
    StatusLineWidth = 600;
    BusyMessageDelay = 2000;
    SilentMode = 1;
    Plotter([](TPlotterSettingsRec& s) {
      s.Port = 1;
      s.Baud = 9600;
      s.Handshake = 3;
      s.ByteDelay = 0;
    });
  }
  void TearDown() override {
    CloseComPort();
    LinkState = 0;
    StatusLineWidth = savedStatusWidth_;
    ClearKeyQueue();
    HpglOutputTest::TearDown();
  }
  void UseSerial() {
    Plotter([](TPlotterSettingsRec& s) { s.OutputMode = 'N'; });
  }
  testing::LinkClock clock_;
  int16_t savedStatusWidth_ = 0;
};

TEST_F(HpglSerialTest, ThePortGetsTheBytesOfTheFile) {
  const Records job = {Move(1, 1), Draw(2, 1), Draw(2, 3)};
  const std::string file = Run(job, -1);
  ASSERT_FALSE(file.empty());
  testing::SimulatedController sim(1, &clock_);
  UseSerial();
  testing::PutRecords("JOB.TMP", job);
  OutputHpglJob("JOB.TMP", "", -1);
  EXPECT_EQ(LinkState, 0);
  ASSERT_TRUE(sim.WaitForReceived(file.size()));
  EXPECT_EQ(sim.Received(), file);
}

TEST_F(HpglSerialTest, HeldByXoffWaitsAndEscapeEndsWithoutAnotherByte) {
  testing::SimulatedController sim(1, &clock_);
  UseSerial();
  testing::PutRecords("JOB.TMP", {Move(1, 1), Draw(2, 1)});
  uint64_t messageAt = 0;
  // The machine says XOFF once the port is open, before the first byte.
  clock_.After(1, [&] { sim.Send("\x13"); });
  clock_.OnEveryStep([&] {
    if ((StatusState & kStatusLineWritten) && messageAt == 0) messageAt = clock_.NowMs();
  });
  clock_.After(10000, [] {
    PushKey(27);
    PushKey(13);
  });
  OutputHpglJob("JOB.TMP", "", -1);
  EXPECT_EQ(LinkState, kLinkEscape);
  EXPECT_GT(messageAt, 0u);
  EXPECT_EQ(sim.Received(), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
