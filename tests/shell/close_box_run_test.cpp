// The window's close box while a command holds the user's relief aside and
// shows a working copy in its place: the session ends at once, and the
// user's relief must be the current relief when the program has ended and
// after the next start, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/settings_file.h"
#include "support/grey_bmp.h"
#include "support/close_box_run.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::CutOutRectangle;
using testing::ExpectReliefKeptOverCloseAndRestart;
using testing::Idle;
using testing::InReliefModule;
using testing::MilledTrackStarted;
using testing::ReadWholeFile;
using testing::Settled;
using testing::Started;
using testing::Typed;
using testing::WriteUserRelief;

// Output, "Volume view", shown as a relief; "Calculate" opens its menu.
std::string VolumeViewMenu() {
  return Click("310 10", 10) + Settled("352 215") + Settled("610 263") + Settled("610 284");
}

// A box of 10 x 8 x 2 mm as twelve facets in text form: corner k has bit 0
// for X, bit 1 for Y and bit 2 for Z; each face two triangles.
std::string BoxStl() {
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::string s = "solid box\n";
  for (const auto& f : faces)
    for (const int* t : {f, f + 1}) {
      s += "facet normal 0 0 0\nouter loop\n";
      for (int k : {f[0], t[1], t[2]})
        s += "vertex " + std::to_string(k & 1 ? 10 : 0) + " " + std::to_string(k & 2 ? 8 : 0) +
             " " + std::to_string(k & 4 ? 2 : 0) + "\n";
      s += "endloop\nendfacet\n";
    }
  return s + "endsolid box\n";
}

// Milling, "Render" (18th row) in the relief module: the shading stands
// in the relief's place.
std::string ReliefModuleRenderMenu() {
  return "key Alt+M\n" + Idle(20) + "click 203 317\nsettle\n" + Idle(20);
}

TEST(CloseBoxRun, InTheReliefModulesRenderMenu) {
  ExpectReliefKeptOverCloseAndRestart("close-render", [](auto&, const fs::path& user) {
    return InReliefModule() + ReliefModuleRenderMenu();
  });
}

TEST(CloseBoxRun, InTheVolumeViewsMenu) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-volume", [](auto&, auto&) { return CutOutRectangle() + VolumeViewMenu(); });
}

// The volume view's "Render": two reliefs aside, the user's and the volume
// relief, and the shading in their place.
TEST(CloseBoxRun, InTheRenderMenuOpenedFromTheVolumeView) {
  ExpectReliefKeptOverCloseAndRestart("close-volume-render", [](auto&, auto&) {
    return CutOutRectangle() + VolumeViewMenu() + Settled("660 416");
  });
}

TEST(CloseBoxRun, AScriptThatRunsOutInTheVolumeViewsRenderMenuEnds) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-volume-runout",
      [](auto&, auto&) { return CutOutRectangle() + VolumeViewMenu() + Settled("660 416"); },
      false);
}

TEST(CloseBoxRun, WhileTheMilledReliefIsComputed) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-track-build", [](auto&, auto&) { return MilledTrackStarted() + Idle(20); });
}

// The milled relief is drawn first (a look for input a row), then the tool
// runs along the path.
TEST(CloseBoxRun, InTheMilledTrackSimulation) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-track", [](auto&, auto&) { return MilledTrackStarted() + Idle(800); });
}

// Draw, "Rhinestone picture" (tab menu), a disc: the wizard's picture
// relief stands in the relief's place.
TEST(CloseBoxRun, InTheRhinestonePictureWizard) {
  ExpectReliefKeptOverCloseAndRestart("close-stones", [](const testing::ScriptedRun& run, auto&) {
    const fs::path picture = run.base / "DISC.BMP";
    testing::WriteGreyBmp(picture.string(), 40, 40, [](int x, int y) {
      return (x - 20) * (x - 20) + (y - 20) * (y - 20) < 200 ? 0 : 255;
    });
    return Click("70 10", 5) + "key Esc\n" + Idle(5) + Click("723 301", 40) + "text \"" +
           picture.string() + "\"\n" + Idle(5) + "key Enter\nsettle\n" + Idle(30);
  });
}

// The relief tab; the import menu's "STL" row; a box of 10 x 8 x 2 mm:
// its preview stands in the relief's place while the placement dialog waits.
TEST(CloseBoxRun, InTheStlPlacementDialog) {
  ExpectReliefKeptOverCloseAndRestart("close-stl", [](const testing::ScriptedRun& run, auto&) {
    std::ofstream(run.home / "BOX.STL", std::ios::binary) << BoxStl();
    return Settled("723 108") + Settled("749 173") + Settled("650 431") +
           "text \"" + (run.home / "BOX.STL").string() + "\"\nkey Enter\nsettle\n";
  });
}

// The background button's "Load background picture", a GIF: the picture's
// relief stands in the relief's place while its scale dialog waits.
TEST(CloseBoxRun, InTheScaleDialogOfAGifBackground) {
  ExpectReliefKeptOverCloseAndRestart("close-gif", [](const testing::ScriptedRun& run, auto&) {
    const fs::path picture = run.base / "C.GIF";
    fs::copy_file(fs::path(ZARN_FIXTURES) / "pictures" / "c.gif", picture);
    return Settled("638 38") + Settled("680 167") + "text \"" + picture.string() +
           "\"\nkey Enter\nsettle\n";
  });
}

// With the save question at the end switched on, a yes to it saves the
// user's relief, not the shading that stood in its place.
TEST(CloseBoxRun, TheSaveQuestionOnTheWayOutSavesTheUsersRelief) {
  const testing::ScriptedRun run("close-save");
  const fs::path user = WriteUserRelief(run);
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  {
    std::fstream par(run.home / "ZARN.PAR", std::ios::in | std::ios::out | std::ios::binary);
    par.seekp(GetSectionOffset(3) + 87);
    par.put(0);
  }
  fs::copy_file(user, run.home / "RELAR0.TMR", fs::copy_options::overwrite_existing);
  const fs::path saved = run.base / "SAVED.ZRL";
  ASSERT_EQ(run.Run(Started() + InReliefModule() + ReliefModuleRenderMenu() +
                    "close\n" + Idle(20) +
                    "key Enter\n" + Idle(30) + Typed(saved.string()) + "settle\n" + Idle(20)),
            0);
  EXPECT_EQ(ReadWholeFile(saved), ReadWholeFile(user));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
