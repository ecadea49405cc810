#include "machine/run_status.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machine/serial_link.h"
#include "platform/clock.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class RunStatusTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    WriteFile(kTextFileName,
              testing::MakeTextFile({{28, "General failure"},
                                     {29, "Stop?"},
                                     {42, "No data"},
                                     {58, "Invalid values"},
                                     {157, "Refused"},
                                     {835, "Link fault no.   "},
                                     {836, "Outside the travel"},
                                     {837, "Machine fault"},
                                     {838, "Bad answer"},
                                     {839, "Position unknown"},
                                     {877, "travel"},
                                     {1102, "Tool not measured   "}},
                                    1200));
    OpenTextFile();
    MachineErrorWord = 0;
  }
  void TearDown() override {
    MachineErrorWord = 0;
    CloseTextFile();
    TempProgramFolder::TearDown();
  }
  static std::string Raw(const std::string& text) {
    std::string t = text;
    t.resize(39, ' ');
    return t;
  }
};

TEST_F(RunStatusTest, JogStepTable) {
  const float expected[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500};
  for (uint8_t i = 0; i < 15; ++i) EXPECT_EQ(JogStepSize(i), expected[i]) << int(i);
  for (uint8_t i : {uint8_t(15), uint8_t(20), uint8_t(255)}) EXPECT_EQ(JogStepSize(i), 1000.0f);
}

TEST_F(RunStatusTest, MachineErrorReportByKind) {
  struct Case {
    uint16_t word;
    int boxes;
    std::string text;
  };
  const Case cases[] = {
      {0x0001, 1, Raw("General failure")},
      {0x0002, 1, Raw("No data")},
      {0x0203, 1, "Link fault no.2"},
      {0x0803, 1, "Link fault no.8"},
      {0x0903, 0, ""},
      {0x6803, 0, ""},
      {0x0104, 1, Raw("Outside the travel") + "\r\nXMin < 0!"},
      {0x0504, 1, Raw("Outside the travel") + "\r\nYMax > travel!"},
      {0x0704, 1, Raw("Outside the travel")},
      {0x0B05, 0, ""},
      {0x000B, 0, ""},
      {0x0006, 1, Raw("Machine fault")},
      {0x0007, 1, Raw("Bad answer")},
      {0x0008, 1, Raw("Position unknown")},
      {0x0009, 1, Raw("Refused")},
      {0x000A, 1, "Tool not measured"},
      {0x000C, 1, Raw("Invalid values")},
      {0x0000, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    MachineErrorWord = c.word;
    EXPECT_EQ(testing::CountMessageBoxes([] { ReportMachineError(); }), uint32_t(c.boxes));
    if (c.boxes > 0) EXPECT_EQ(LastMessageBox().text, c.text);
    EXPECT_EQ(MachineErrorWord, 0);
  }
}

TEST_F(RunStatusTest, TimeEstimateCorrectsTheEarlyShare) {
  struct Case {
    float done, total;
    uint32_t elapsed;
    bool shown;
    int32_t totalMs;
  };
  const Case cases[] = {
      // r = 0.25 x (1 + (0.30 / 0.55)^2) = 0.324380...
      {25, 100, 60000, true, 184968},
      // r = 0.01 x (1 + (0.54 / 0.55)^2) = 0.0196397: 1000 / r = 50917.3
      {1, 100, 1000, true, 50917},
      {55, 100, 55000, true, 100000},
      {60, 100, 60000, true, 100000},
      {0.1f, 100, 1000, false, 0},
      {0, 100, 1000, false, 0},
      {5, 0, 1000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.done);
    int32_t t = 0;
    EXPECT_EQ(RunTimeEstimate(c.done, c.total, c.elapsed, t), c.shown);
    if (c.shown) EXPECT_EQ(t, c.totalMs);
  }
}

TEST_F(RunStatusTest, WindowRedrawsOncePerTwoSecondTick) {
  platform::ManualClock clock;
  platform::SetClock(&clock);
  TRunStatusRec status;
  status.CopyNumber = 1;
  status.CopyCount = 1;
  status.PathLength = 100;
  OpenRunStatusWindow(status);
  EXPECT_NE(+status.Window.Background, 0u);
  EXPECT_EQ(+status.Window.X2 - status.Window.X1 + 1, 175);
  status.Done = 25;
  clock.Advance(60000);
  UpdateRunStatusWindow(status, false);
  EXPECT_EQ(status.UpdateCount, 1u);
  EXPECT_EQ(status.ShownPercent, 25);
  EXPECT_FLOAT_EQ(status.ShownElapsed, 60.0f);
  EXPECT_FLOAT_EQ(status.ShownRemaining, 124.968f);
  EXPECT_FLOAT_EQ(status.ShownTotal, 184.968f);
  clock.Advance(500);
  UpdateRunStatusWindow(status, false);
  EXPECT_EQ(status.UpdateCount, 1u);
  UpdateRunStatusWindow(status, true);
  EXPECT_EQ(status.UpdateCount, 2u);
  clock.Advance(1500);
  UpdateRunStatusWindow(status, false);
  EXPECT_EQ(status.UpdateCount, 3u);
  // Without a path length nothing happens at all.
  status.PathLength = 0;
  clock.Advance(5000);
  UpdateRunStatusWindow(status, true);
  EXPECT_EQ(status.UpdateCount, 3u);
  EXPECT_EQ(status.StopAnswer, 0);
  CloseRunStatusWindow(status);
  EXPECT_EQ(+status.Window.Background, 0u);
  platform::SetClock(nullptr);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
