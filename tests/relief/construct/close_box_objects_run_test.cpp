// The window's close box inside the relief object commands, and after a
// milled-track simulation, as a user meets it: the user's files (the
// relief, the layer files, the objects' property records and rasters) end
// the session, and the next start, as a session closed just before the
// command leaves them, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/close_box_run.h"
#include "support/pixel_checks.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::ExpectCaption;
using testing::ExpectLogged;
using testing::ExpectUserFilesAsClosedBeforeTheCommand;
using testing::Idle;
using testing::ScriptedRun;

// A flat relief of 200 x 200 cells of 0.5 mm, and in layer 0 a rectangle
// from (20, 20) to (60, 40) with a smaller one, (30, 25) to (40, 32), in it.
void TwoRectangles(const fs::path& home) {
  testing::WriteFlatRelief((home / "RELAR0.TMR").string(), 200, 0.5f);
  const std::string layer = (home / "Layer0.TMP").string();
  testing::WriteClosedRectangle(layer, 20, 20, 60, 40);
  testing::WriteClosedRectangle(layer, 30, 25, 40, 32, true);
}

// The same with the larger rectangle alone: once its plateau is made no
// free contour is left.
void OneRectangle(const fs::path& home) {
  testing::WriteFlatRelief((home / "RELAR0.TMR").string(), 200, 0.5f);
  testing::WriteClosedRectangle((home / "Layer0.TMP").string(), 20, 20, 60, 40);
}

// At 1280 x 800 the drawing shows 7.26 pixels a millimetre from (40, 797):
// the larger rectangle's lower edge runs along y 651, the smaller one's
// along y 614. Both selected, the relief tab: they are the free contours.
std::string IntoReliefModule() { return "key Ctrl+A\n" + Idle(10) + Click("1204 109", 300); }

// VTR, "Plateau with edge", the contour at the point picked: its menu.
std::string PlateauMenu(const char* contour) {
  return "key Alt+V\n" + Idle(20) + Click("250 79", 0) + "settle\n" + Idle(30) +
         Click(contour, 0) + "settle\n" + Idle(30);
}
// The menu's "Calculate".
std::string Calculate() { return Click("94 380", 0) + "settle\n" + Idle(60); }

// The construction menu stands at the top left, its caption right of the
// title from x 145 to 195.
void ExpectConstructionMenu(const ScriptedRun& run) {
  ExpectCaption(run, "menu.bmp", 145, 77, 195, 89);
}

// Route 4: the larger rectangle picked, the close in the Plateau menu.
TEST(CloseBoxObjectsRun, InTheConstructionMenuAfterThePick) {
  ExpectUserFilesAsClosedBeforeTheCommand(
      "close-frame", TwoRectangles, IntoReliefModule(),
      [](const ScriptedRun& run) { return PlateauMenu("400 651") + run.Shot("menu.bmp"); },
      [](const ScriptedRun& run) {
        ExpectLogged(run, "Plateau with edge");
        ExpectConstructionMenu(run);
      });
}

// Route 5: a plateau made on the rectangle, then opened for editing; the
// close in its menu.
void ExpectReEditClosedAsBefore(const char* tag, const std::string& steps) {
  ExpectUserFilesAsClosedBeforeTheCommand(
      tag, OneRectangle, IntoReliefModule() + PlateauMenu("400 651") + Calculate(),
      [&steps](const ScriptedRun& run) { return steps + run.Shot("menu.bmp"); },
      ExpectConstructionMenu);
}

// Objects, "Edit object", a click on the outline.
TEST(CloseBoxObjectsRun, InTheMenuOfAnObjectOpenedForEditing) {
  ExpectReEditClosedAsBefore("close-reedit", "key Alt+O\n" + Idle(20) + Click("102 198", 0) +
                                                 "settle\n" + Idle(30) + Click("400 651", 0) +
                                                 "settle\n" + Idle(30));
}

// Objects, "Object list", its edit button (the first row is chosen).
TEST(CloseBoxObjectsRun, InTheMenuOfAnObjectOpenedFromTheObjectList) {
  ExpectReEditClosedAsBefore("close-list-edit", "key Alt+O\n" + Idle(20) + Click("100 181", 60) +
                                                    Click("932 403", 0) + "settle\n" + Idle(30));
}

// Objects, "Insert layer relief" on a relief with no free contours: the
// new insert's menu, while its work-area rectangle stands in the
// selection; the close there leaves no rectangle in layer 0.
TEST(CloseBoxObjectsRun, InTheMenuOfANewLayerInsert) {
  ExpectUserFilesAsClosedBeforeTheCommand(
      "close-layer-insert",
      [](const fs::path& home) {
        testing::WriteFlatRelief((home / "RELAR0.TMR").string(), 200, 0.5f);
      },
      Click("1204 109", 300),
      [](const ScriptedRun& run) {
        return "key Alt+O\n" + Idle(20) + Click("102 317", 0) + "settle\n" + Idle(30) +
               run.Shot("menu.bmp");
      },
      [](const ScriptedRun& run) {
        ExpectLogged(run, "Insert layer relief");
        // Its caption, right of the title and left of the close cross.
        ExpectCaption(run, "menu.bmp", 165, 77, 185, 89);
      });
}

// Route 7: plateaus on both rectangles; Objects, "Recompute objects", then
// the steps while the first object is merged ("Obj:1/2" in the status line
// at the top left), and the close.
void ExpectRecomputeEndedAsBefore(const char* tag, const std::string& steps,
                                  const std::function<void(const ScriptedRun&)>& reached) {
  ExpectUserFilesAsClosedBeforeTheCommand(
      tag, TwoRectangles,
      IntoReliefModule() + PlateauMenu("400 651") + Calculate() + PlateauMenu("300 614") +
          Calculate(),
      [&steps](const ScriptedRun& run) {
        return "key Alt+O\n" + Idle(20) + Click("122 164", 12) + run.Shot("status.bmp") + steps;
      },
      reached);
}

TEST(CloseBoxObjectsRun, InARecomputeOfTheObjects) {
  ExpectRecomputeEndedAsBefore("close-recompute", "", [](const ScriptedRun& run) {
    ExpectLogged(run, "Recompute objects");
    platform::Surface s;
    ASSERT_EQ(platform::ReadBmpFile((run.base / "status.bmp").string(), s),
              platform::BmpError::None);
    EXPECT_TRUE(testing::AnyDark(s, 8, 18, 130, 32)) << "no Obj:1/2";
  });
}

// Escape there, the abort confirmed; the close comes after the recompute.
TEST(CloseBoxObjectsRun, AfterARecomputeStoppedByEscape) {
  ExpectRecomputeEndedAsBefore(
      "escape-recompute", "key Esc\n" + Idle(10) + "key J\n" + Idle(5) + "settle\n",
      [](const ScriptedRun& run) { ExpectLogged(run, "Abbruch mit Esc-Taste"); });
}

// Route 6: the user's relief with a block; a rectangle cut out; Output,
// "Milled track" with the relief background, left to finish. The milled
// relief stays current in the session, but the session's end, by the close
// box or by File, "Quit", gives the user's relief back.
void ExpectSimulationEndedAsBefore(const char* tag, const std::string& ending) {
  ExpectUserFilesAsClosedBeforeTheCommand(
      tag,
      [](const fs::path& home) {
        testing::WriteBlockRelief((home / "RELAR0.TMR").string(), 100, 0.5f, 20, 60, 300);
      },
      testing::CutOutRectangle(),
      [](const ScriptedRun&) {
        return testing::MilledTrackStarted().substr(testing::CutOutRectangle().size()) +
               "settle\n" + Idle(20);
      },
      [](const ScriptedRun& run) { ExpectLogged(run, "Milled track"); }, ending, "800x600");
}

TEST(CloseBoxObjectsRun, AfterAFinishedMilledTrackSimulation) {
  ExpectSimulationEndedAsBefore("close-after-track", "close\n");
}

// File, "Quit".
TEST(CloseBoxObjectsRun, QuitAfterAFinishedMilledTrackSimulation) {
  ExpectSimulationEndedAsBefore("quit-after-track", "key Alt+F\n" + Idle(20) + Click("51 334", 20));
}

// In the relief module at 800 x 600: Textures, Filter, "Smooth".
std::string SmoothFilter() {
  return "key Alt+T\n" + Idle(20) + Click("132 351", 0) + "settle\n" + Idle(20) +
         Click("418 399", 0) + "settle\n" + Idle(30);
}

// After the simulation a filter works on the milled relief and moves it to
// the one-step backup: the session's end must not put the user's relief (or
// the milled one) back over the filter's result.
TEST(CloseBoxObjectsRun, AFilterAfterTheSimulationKeepsItsResult) {
  const ScriptedRun run("close-track-filter");
  testing::WriteBlockRelief((run.home / "RELAR0.TMR").string(), 100, 0.5f, 20, 60, 300);
  const std::string user = testing::ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(run.Run(testing::Started() + testing::MilledTrackStarted() + "settle\n" + Idle(20) +
                        testing::InReliefModule() + SmoothFilter() + "close\n",
                    "800x600"),
            0);
  ExpectLogged(run, "Milled track");
  ExpectLogged(run, "Filter");
  const std::string filtered = testing::ReadWholeFile(run.home / "RELAR0.TMR");
  // The milled relief spans the work area in 536 x 536 cells, not the
  // user's 100 x 100.
  EXPECT_EQ(filtered.size(), 128u + 536u * 536u * 2u);
  EXPECT_NE(filtered, user);
  ASSERT_EQ(run.Run(testing::Started() + "close\n", "800x600"), 0);
  EXPECT_EQ(testing::ReadWholeFile(run.home / "RELAR0.TMR"), filtered);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
