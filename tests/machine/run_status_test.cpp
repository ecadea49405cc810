/*
 * Checks what a run shows the operator: machine errors as message boxes, the time estimate with
 * its status window, a value bar, the work area picture and the job summary, besides the table of
 * jog steps. The fixture gives each test a program folder with numbered texts and clears the
 * global error word before and after it. Drawing is checked in two ways: either the calls are
 * recorded into a log and compared as text, or pixels are read back from the framebuffer. The
 * window test replaces the program clock, so elapsed times are exact and nothing really waits.
 */
#include "machine/run_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "platform/canvas.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"
#include "foundation/texts.h"
#include "machine/serial_link.h"
#include <cstring>
#include "platform/clock.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The order of the steps matters: the folder must exist before the text file is written, and the
// file must be written before OpenTextFile. TearDown goes the other way and closes the text file
// before the base class ends the folder.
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
  // Pads a text with blanks to 39 characters, the form in which most messages reach the box. The
  // link fault and tool messages are expected without trailing blanks, so their cases do not use
  // it.
  static std::string Raw(const std::string& text) {
    std::string t = text;
    t.resize(39, ' ');
    return t;
  }
};

TEST_F(RunStatusTest, JogStepTable) {
  // The values are compared exactly, not within a tolerance. Indices 0 to 14 have a step of their
  // own; everything tried above that, up to 255, gives 1000.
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
  // The low byte of the word is the kind of error, the high byte its detail. 0x0203 is kind 3 with
  // detail 2 and gives "Link fault no.2"; 0x0504 is kind 4 with detail 5 and adds the YMax line.
  // Details out of range differ by kind: 0x0903 shows no box, while 0x0704 still shows the plain
  // travel message.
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
    if (c.boxes > 0) {
      EXPECT_EQ(LastMessageBox().text, c.text);
    }
    // The word must be back at 0 after the silent kinds too, not just after a box.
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
  // Below a share of 0.55 the share done is raised before the elapsed time is divided by it: 60000
  // / 0.324380 gives 184968. From 0.55 on it is used as it is, so 55000 / 0.55 gives 100000. A
  // share of 0.001 is too small for an estimate, 0.01 is enough, and a total of 0 gives none.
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
    if (c.shown) {
      EXPECT_EQ(t, c.totalMs);
    }
  }
}

TEST_F(RunStatusTest, WindowRedrawsOncePerTwoSecondTick) {
  // The program has waited a while before the run (on a clock of its own):
  // its window would rest at every look for input, but not at the run's
  // looks at the mouse.
  platform::ManualClock before;
  platform::SetClock(&before);
  for (int i = 0; i < 300; ++i) PumpMessages();
  platform::ManualClock clock;
  platform::SetClock(&clock);
  TRunStatusRec status;
  status.CopyNumber = 1;
  status.CopyCount = 1;
  status.PathLength = 100;
  OpenRunStatusWindow(status);
  // The unary plus hands the macro a value instead of a reference to the record's field.
  EXPECT_NE(+status.Window.Background, 0u);
  EXPECT_EQ(+status.Window.X2 - status.Window.X1 + 1, 175);
  status.Done = 25;
  clock.Advance(60000);
  // The 25 percent after 60 seconds repeat the first case of the estimate test: 184.968 s in total
  // less 60 s elapsed leaves 124.968 s.
  UpdateRunStatusWindow(status, false);
  EXPECT_EQ(status.UpdateCount, 1u);
  EXPECT_EQ(status.ShownPercent, 25);
  EXPECT_FLOAT_EQ(status.ShownElapsed, 60.0f);
  EXPECT_FLOAT_EQ(status.ShownRemaining, 124.968f);
  EXPECT_FLOAT_EQ(status.ShownTotal, 184.968f);
  clock.Advance(500);
  UpdateRunStatusWindow(status, false);
  EXPECT_EQ(status.UpdateCount, 1u);
  // Forced, the window is redrawn although only 500 ms have passed since the last time.
  UpdateRunStatusWindow(status, true);
  EXPECT_EQ(status.UpdateCount, 2u);
  // This reaches 62000 ms, 2000 after the first redraw but only 1500 after the forced one. The
  // redraw expected here shows that a forced one does not put off the next tick.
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
  // Both clocks are locals of this test, so the program must let go of them before they end.
  platform::SetClock(nullptr);
}

TEST_F(RunStatusTest, ValueBarFillsItsShare) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // w = 202 - 100 - 2 = 100; f = round(100 / 200 x 50) = 25.
  DrawValueBar(100, 200, 202, 216, 50, 200);
  RecordDrawing(nullptr);
  std::vector<std::string> calls;
  for (const TDrawCall& c : log) {
    // Other drawing calls are left out, but the order of these three kinds still counts, since
    // each fill style applies to the rectangle after it.
    if (c.op != "SetFillStyle" && c.op != "DrawFilledRect" && c.op != "OutTextXY") continue;
    std::string line = c.op;
    for (int32_t a : c.args) line += " " + std::to_string(a);
    if (!c.text.empty()) line += " " + c.text;
    calls.push_back(line);
  }
  // The filled part runs from 101 to 101 + 25 = 126, and the rest begins at that same column and
  // ends at 201.
  EXPECT_EQ(calls, (std::vector<std::string>{"SetFillStyle 1 15", "DrawFilledRect 101 202 126 214",
                                             "SetFillStyle 1 260", "DrawFilledRect 126 202 201 214",
                                             "OutTextXY 151 204 50.00"}));
}

TEST_F(RunStatusTest, WorkAreaPictureShowsWhatLeavesTheTravelInRed) {
  LastPaletteIndex = 245;
  BuildBasePalette();
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  PixelMargin = 8;
  PixelAspect = 1.0f;
  TMachineRec rec;
  std::memset(&rec, 0, sizeof rec);
  rec.TravelX = 480;
  rec.TravelY = 300;
  rec.ClampIndex = 1;
  rec.Clamps[0].CentreX = rec.Clamps[0].CentreY = 'N';
  rec.Clamps[0].X = 0;
  // The clamping position shifts the job, so its Y from 0 to 50 comes to lie at 20 to 70 on the
  // machine.
  rec.Clamps[0].Y = 20;
  TMachineJobRec job;
  job.Extents.Min = TElementRec{1, -60, 0, 0};
  job.Extents.Max = TElementRec{5, 80, 50, 0};
  job.JobFile = Path("job.TMP");
  ShowWorkAreaPicture(job, rec);
  // Takes machine coordinates and relies on the scale in force, so it is called only once the
  // picture has been drawn.
  auto pixel = [](float x, float y) {
    int16_t sx, sy;
    WorldToScreen(sx, sy, x, y);
    return platform::Framebuffer().At(sx, sy) & platform::kPixelMask;
  };
  auto entry = [](int n) {
    platform::PaletteEntry e;
    GetPaletteColours(n, 1, &e);
    return platform::RgbToPixel(platform::MakeRgb(e.red, e.green, e.blue)) & platform::kPixelMask;
  };
  // The job from X -60 to 80 at Y 20 to 70: left of X 0 it lies outside.
  EXPECT_EQ(pixel(-30, 45), entry(12));
  // Inside the travel the colour is the same within the job, as here, and beside it, as at (300,
  // 200).
  EXPECT_EQ(pixel(40, 45), entry(10));
  EXPECT_EQ(pixel(300, 200), entry(10));
  // Left of X 0 but above the job: being outside the travel alone does not make a point red.
  EXPECT_NE(pixel(-30, 150), entry(12));
}

TEST_F(RunStatusTest, JobSummaryValues) {
  WriteFile(kTextFileName, testing::MakeTextFile({{100, "Yes"}, {101, "No"}, {1581, "   table"},
                                                  {2466, "Tools"}, {2467, "Special"}}, 3000));
  // SetUp has already opened the earlier text file, so it is closed and opened again to bring in
  // the new texts.
  CloseTextFile();
  OpenTextFile();
  TMachineRec rec;
  std::memset(&rec, 0, sizeof rec);
  rec.Type = 2;
  rec.StationInSpindle = 7;
  rec.ToolChanger = 'J';
  rec.ToolLengthMode = 3;
  TMachineJobRec job;
  job.ToolCount = 2;
  job.Tools[0].PathUsed = 100.25f;
  job.Tools[1].PathUsed = 20.5f;
  job.Tools[2].PathUsed = 999;  // not a tool of the job
  job.ToolRuns[0].MaxDepth = 1.5f;
  job.ToolRuns[1].MaxDepth = 3.25f;
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ShowJobSummary(rec, job);
  RecordDrawing(nullptr);
  std::vector<std::string> texts;
  // Only trailing blanks are cut here. A text of nothing but blanks becomes empty, because npos +
  // 1 wraps round to 0.
  for (const TDrawCall& c : log)
    if (!c.text.empty()) texts.push_back(c.text.substr(0, c.text.find_last_not_of(' ') + 1));
  auto shown = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  // Whole texts are compared. 120.75 is the sum of the two tools' paths, 100.25 + 20.5, and 3.25
  // is the greater of the two depths; "table" must come without the leading blanks it has in the
  // text file.
  for (const char* t : {"7", "2", "Yes", "table", "120.75", "3.25", "Tools"}) EXPECT_TRUE(shown(t)) << t;
  EXPECT_FALSE(shown("Special"));
  // Nothing for the vav, Gravograph and Roland 3D machines.
  for (uint8_t type : {uint8_t(4), uint8_t(8), uint8_t(9)}) {
    rec.Type = type;
    // Emptied for each type, so that calls logged earlier cannot count against this one.
    log.clear();
    RecordDrawing(&log);
    ShowJobSummary(rec, job);
    RecordDrawing(nullptr);
    EXPECT_TRUE(log.empty()) << int(type);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
