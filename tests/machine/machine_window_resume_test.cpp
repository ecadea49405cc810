// Resuming a stopped job in the real program: two rectangles drawn and
// their toolpaths computed from an empty program folder, the machine window
// opened through File -> Export, the LANG MCG type and port 1 (a simulated
// controller on a pseudo-terminal) set, the job run and stopped in the run
// status window; then "Run from ...", the start-from dialog, the marker on
// to the next contour and OK. The controller's second recording begins at
// that contour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/dispatch/exchange_menus.h"
#include "foundation/folders.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "machine/machine_record.h"
#include "support/controller_models.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using Position = testing::McgModel::Position;
using Feeds = std::vector<Position>;

std::string Typed(const char* text) {
  return Idle(10) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}
std::string Rectangle(const char* corner, const char* size) {
  // Draw, "Rectangle X/Y".
  return Click("70 10", 5) + Click("140 181", 20) + Typed(corner) + Typed(size) + "key Esc\n" + Idle(10);
}

// A rectangle from its first corner, counter-clockwise, in controller steps
// of 0.01 mm, 0.2 deep + 1.5 (clamping position 1) - 1.0 (the tool length
// of station 1): Z 70 steps.
Feeds RectangleFeeds(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {{x1, y1, 70}, {x2, y1, 70}, {x2, y2, 70}, {x1, y2, 70}, {x1, y1, 70}};
}

TEST(MachineWindowResumeRun, StoppedRunResumesAtTheNextContour) {
  testing::ScriptedRun run("machine-resume");
  WriteDefaultSettings();
  RememberExport(3200);
  TMachineRec rec{};
  ReadMachineRec(rec);
  rec.Type = 0;
  rec.ComPort = 2;
  // The job runs 31 times over, so that it is still running when the stop
  // click comes.
  rec.RepeatCount = 30;
  rec.PauseAtOpen = 'N';
  WriteMachineRec(rec);
  std::ofstream(run.home / "ZARN.PAR", std::ios::binary)
      .write(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);
  const std::string keptFolder = ProgramFolder;
  ProgramFolder = run.home.string() + "/";
  testing::McgModel model;
  testing::SimulatedController sim(1);
  ProgramFolder = keptFolder;
  ASSERT_TRUE(sim.Ready());
  sim.SetModel(&model);

  const char* shots = std::getenv("ZARN_LOOK");
  auto shot = [&](const char* name) {
    return shots ? "snapshot " + std::string(shots) + "/" + name + "\n" : run.Shot(name);
  };
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      Rectangle("10 10", "50 30") + Rectangle("70 10", "20 20") +
      // Output, "Compute toolpaths"; File, "Export...": the machine window.
      Click("310 10", 5) + Click("372 28", 100) + Click("15 10", 5) + Click("60 147", 60) +
      // The type menu: LANG MCG; port 1 on the serial page.
      Click("680 76", 10) + Click("720 125", 20) + Click("680 93", 20) + "key Esc\n" + Idle(10) +
      Click("539 82", 20) + "text \"1\"\n" + Idle(10) + "key F1\n" + Idle(10) + Click("673 55", 10) +
      // Run the job; a click into the run status window asks to stop: yes.
      "click 660 211\n" + "click 700 200\n" + Idle(20) + shot("stop.bmp") + "key Y\n" + Idle(60) +
      // "Run from ...": the choice at the pointer, its first item (the menu
      // stands against the right screen edge), the dialog.
      Click("660 228", 20) + shot("choice.bmp") + Click("780 230", 30) +
      // The contour row: on to the next contour, OK; then time enough for the
      // resumed run to end before the window is closed.
      "text \"B\"\n" + Idle(5) + "text \"+\"\n" + Idle(10) + shot("startfrom.bmp") + "text \"E\"\n" +
      Idle(1500) + shot("resumed.bmp") + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // The two runs, told apart by the link opening ('U') before each: the
  // feeds of each session.
  std::vector<size_t> sessionStarts;
  size_t feeds = 0;
  for (const auto& c : model.Commands()) {
    if (c.code == 'U') sessionStarts.push_back(feeds);
    if ((c.code >= 0x18 && c.code <= 0x1F) || (c.code >= 0x28 && c.code <= 0x2F)) ++feeds;
  }
  std::vector<std::pair<size_t, size_t>> runs;  // sessions that cut: first feed, end
  for (size_t i = 0; i < sessionStarts.size(); ++i) {
    const size_t end = i + 1 < sessionStarts.size() ? sessionStarts[i + 1] : feeds;
    if (end > sessionStarts[i]) runs.emplace_back(sessionStarts[i], end);
  }
  ASSERT_EQ(runs.size(), 2u);
  const Feeds& all = model.Feeds();
  ASSERT_GE(runs[0].second - runs[0].first, 5u);
  ASSERT_GE(runs[1].second - runs[1].first, 5u);
  const Feeds first(all.begin() + long(runs[0].first), all.begin() + long(runs[0].first) + 5);
  const Feeds second(all.begin() + long(runs[1].first), all.begin() + long(runs[1].first) + 5);
  // The first run was stopped before its 31 copies of both rectangles.
  EXPECT_LT(runs[0].second - runs[0].first, 31u * 10u);
  // Whichever rectangle the toolpaths cut first, the resumed run begins
  // with the other one.
  const Feeds big = RectangleFeeds(1000, 1000, 6000, 4000);
  const Feeds small = RectangleFeeds(7000, 1000, 9000, 3000);
  ASSERT_TRUE(first == big || first == small);
  EXPECT_EQ(second, first == big ? small : big);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
