#include "exchange/device/hpgl_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/device/hpgl_machine_menu.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machine/serial_link.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/plot_fixture.h"
#include "support/run_program.h"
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

TEST_F(HpglOutputTest, MachineMenuEndsWithThePlainPlotFile) {
  testing::EnsureHeadlessWindow();
  TMenuInfoLines info;
  TMenuRec menu;
  BuildHpglMachineMenu(menu, info);
  EXPECT_EQ(menu.Items[kPlotFileItem], "HP-GL plot file");
  EXPECT_EQ(menu.Icons[kPlotFileItem], "FILTERHP");
  EXPECT_EQ(menu.Picture, "MASCHINEHPGL");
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

// The commands of single operations in one dialect: step 0.025, comma.
class HpglDialectTest : public HpglOutputTest {
 protected:
  template <typename F>
  Lines Commands(int16_t dialect, F f) {
    THpglRun r;
    r.Dialect = dialect;
    ReadPlotterSettings(r.S);
    r.S.Separator = ',';
    r.S.SafetyHeight = 2;
    EXPECT_TRUE(r.Out.OpenFile("ops.plt"));
    f(r);
    EXPECT_TRUE(r.Out.Close());
    return CrLfLines(ReadFile("ops.plt"));
  }
};

TEST_F(HpglDialectTest, MovesSpeedsAndToolChanges) {
  // Relative steps: the first draw after a move switches the pen, the next
  // draws only step, a draw that does not move is left out.
  EXPECT_EQ(Commands(2,
                     [](THpglRun& r) {
                       WriteHpglMove(r, kOpDraw, 1, 0, 0);
                       WriteHpglMove(r, kOpDraw, 2, 0, 0);
                       WriteHpglMove(r, kOpDraw, 2, 0, 0);
                     }),
            (Lines{"PD; PR 40,0;", "PR 40,0;"}));
  // After a speed command (1.2 m/min is 20 mm/s) the next move and draw
  // carry the pen commands again.
  EXPECT_EQ(Commands(4,
                     [](THpglRun& r) {
                       r.P.Op = 0;
                       WriteHpglSpeed(r, 1.2f);
                       WriteHpglMove(r, kOpMove, 1, 1, 0);
                       WriteHpglSpeed(r, 0.6f);
                       WriteHpglMove(r, kOpDraw, 2, 1, 0.5f);
                       WriteHpglMove(r, kOpDraw, 3, 1, 0.5f);
                     }),
            (Lines{"VS20;", "PD;PU;PA40,40,0;", "VS10;", "PD;PA80,40,20;", "PA120,40,20;"}));
  // The first move goes up to the safety height in the machine's upward Z.
  EXPECT_EQ(Commands(8, [](THpglRun& r) { WriteHpglMove(r, kOpMove, 1, 1, 0); }),
            (Lines{"V 100", "F 100", "Z 40,40,80"}));
  // A tool change with 5000 rpm raises the speed to the machine's least.
  float spindle = 0;
  EXPECT_EQ(Commands(8,
                     [&](THpglRun& r) {
                       r.CurrentTool = 1;
                       r.Spindle = 5000;
                       WriteHpglToolChange(r, 2);
                       spindle = r.Spindle;
                     }),
            (Lines{"!MC 0", "!ZM 0", "!NR", "!MC 1", "!RC 8000"}));
  EXPECT_EQ(spindle, 8000.0f);
  // The Y axis of the vav controller points the other way.
  EXPECT_EQ(Commands(10, [](THpglRun& r) { WriteHpglMove(r, kOpDraw, 1, 2, 0.5f); }),
            (Lines{"PA40,-80,20;"}));
  // "ZP" follows every tool call, also without a change.
  EXPECT_EQ(Commands(15,
                     [](THpglRun& r) {
                       WriteHpglToolChange(r, 1);
                       WriteHpglToolChange(r, 1);
                     }),
            (Lines{"SP1;", "ZT1;", "SD0;", "ZP20,0;", "ZP20,0;"}));
  // Only Z changed: two separators before it.
  EXPECT_EQ(Commands(17, [](THpglRun& r) { WriteHpglMove(r, kOpMove, 0, 0, 1); }), (Lines{"GA,,40;"}));
  // The raw end block of dialect 5 without park moves: 102 characters.
  const Lines end = Commands(5, [](THpglRun& r) {
    r.Aborted = true;
    WriteHpglEnd(r);
  });
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].size(), 102u);
  EXPECT_EQ(end[0].substr(0, 4), std::string(1, char(3)) + "D1,");
  EXPECT_EQ(end[0].substr(89), std::string(13, ';'));
}

// Another program's reading of what we write: hp2xx renders the dialect -1
// plot of a square with one diagonal, scaled to fill its picture. The
// diagonal must run from the lower left to the upper right (Y up), the
// square's edges must be drawn and its two halves left empty.
TEST_F(HpglOutputTest, AnotherRendererDrawsTheShapesWeWrote) {
  if (testing::RunProgram({"/bin/sh", "-c", "command -v hp2xx"}) != 0)
    GTEST_SKIP() << "hp2xx is not installed";
  Plotter([](TPlotterSettingsRec& s) { s.Separator = ','; });
  Run({Move(0, 0), Draw(40, 0), Draw(40, 40), Draw(0, 40), Draw(0, 0), Draw(40, 40)}, -1, "square.plt");
  ASSERT_EQ(testing::RunProgram({"hp2xx", "-q", "-m", "pbm", "-f", Path("square.pbm"), Path("square.plt")}), 0);
  const std::string pbm = ReadFile("square.pbm");
  ASSERT_EQ(pbm.substr(0, 3), "P4\n");
  int w = 0, h = 0, used = 0;
  ASSERT_EQ(std::sscanf(pbm.c_str() + 3, "%d %d%n", &w, &h, &used), 2);
  const size_t start = 3 + size_t(used) + 1;
  const int row = (w + 7) / 8;
  ASSERT_GT(w, 100);
  ASSERT_GE(pbm.size(), start + size_t(row) * size_t(h));
  auto dark = [&](int x, int y) {  // any black pixel within 2 pixels
    for (int yy = std::max(0, y - 2); yy <= std::min(h - 1, y + 2); ++yy)
      for (int xx = std::max(0, x - 2); xx <= std::min(w - 1, x + 2); ++xx)
        if ((uint8_t(pbm[start + size_t(yy * row + xx / 8)]) >> (7 - xx % 8)) & 1) return true;
    return false;
  };
  auto black = [&](int x, int y) {
    return ((uint8_t(pbm[start + size_t(y * row + x / 8)]) >> (7 - x % 8)) & 1) != 0;
  };
  // The drawing's box in the picture (the picture may be wider by padding).
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (black(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  ASSERT_GT(x1 - x0, 100);
  EXPECT_NEAR(double(x1 - x0), double(y1 - y0), 3.0);  // a square stays square
  const int bw = x1 - x0, bh = y1 - y0;
  // Picture rows run downwards: the lower left corner is (x0, y1).
  EXPECT_TRUE(dark(x0 + bw / 4, y1 - bh / 4));  // on the diagonal, lower left
  EXPECT_TRUE(dark(x0 + 3 * bw / 4, y0 + bh / 4));  // on the diagonal, upper right
  EXPECT_FALSE(dark(x0 + bw / 4, y0 + bh / 4));  // upper left half: empty
  EXPECT_FALSE(dark(x0 + 3 * bw / 4, y1 - bh / 4));  // lower right half: empty
  EXPECT_TRUE(dark(x0, y0 + bh / 2));  // the four edges
  EXPECT_TRUE(dark(x1, y0 + bh / 2));
  EXPECT_TRUE(dark(x0 + bw / 2, y0));
  EXPECT_TRUE(dark(x0 + bw / 2, y1));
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
  // A rule, so that every step of the link's clock lets the plotter take in
  // what was sent: the end of the plot must be taken before the close.
  sim.OnReceive("never sent", "");
  UseSerial();
  testing::PutRecords("JOB.TMP", job);
  OutputHpglJob("JOB.TMP", "", -1);
  EXPECT_EQ(LinkState, 0);
  ASSERT_TRUE(sim.WaitForReceived(file.size())) << sim.Received();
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
