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
#include "support/close_box_run.h"
#include "support/grey_bmp.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::CutOutRectangle;
using testing::ExpectReached;
using testing::ExpectReliefKeptOverCloseAndRestart;
using testing::ProgressShown;
using testing::ReachedShot;
using testing::TitleBarIn;
using testing::BoxStl;
using testing::Idle;
using testing::InReliefModule;
using testing::MilledTrackStarted;
using testing::ReadWholeFile;
using testing::Settled;
using testing::Started;
using testing::Typed;
using testing::WriteUserRelief;

// The codes of the commands the runs close in, as the session log has them.
constexpr int kRender = 1781;
constexpr int kVolumeView = 1203;
constexpr int kMilledTrack = 1003;
constexpr int kRhinestonePicture = 804;
constexpr int kImportMenu = 3308;
constexpr int kBackgroundPicture = 1113;
constexpr int kReliefFilters = 1741;
constexpr int kReleaseTaper = 1779;
constexpr int kLayerSeries = 1759;
constexpr int kMagicWand = 1720;
constexpr int kReliefWizard = 9915;

// Output, "Volume view", shown as a relief; "Calculate" opens its menu.
std::string VolumeViewMenu() {
  return Click("310 10", 10) + Settled("352 215") + Settled("610 263") + Settled("610 284");
}

// Milling, "Render" (18th row) in the relief module: the shading stands
// in the relief's place.
std::string ReliefModuleRenderMenu() {
  return "key Alt+M\n" + Idle(20) + "click 203 317\nsettle\n" + Idle(20);
}

TEST(CloseBoxRun, InTheReliefModulesRenderMenu) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-render",
      [](auto&, auto&) { return InReliefModule() + ReliefModuleRenderMenu(); }, {kRender});
}

TEST(CloseBoxRun, InTheVolumeViewsMenu) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-volume", [](auto&, auto&) { return CutOutRectangle() + VolumeViewMenu(); },
      {kVolumeView});
}

// The volume view's "Render": two reliefs aside, the user's and the volume
// relief, and the shading in their place.
TEST(CloseBoxRun, InTheRenderMenuOpenedFromTheVolumeView) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-volume-render",
      [](auto&, auto&) { return CutOutRectangle() + VolumeViewMenu() + Settled("660 416"); },
      {kVolumeView});
}

TEST(CloseBoxRun, AScriptThatRunsOutInTheVolumeViewsRenderMenuEnds) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-volume-runout",
      [](auto&, auto&) { return CutOutRectangle() + VolumeViewMenu() + Settled("660 416"); },
      {kVolumeView}, false);
}

TEST(CloseBoxRun, WhileTheMilledReliefIsComputed) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-track-build", [](auto&, auto&) { return MilledTrackStarted() + Idle(20); },
      {kMilledTrack});
}

// The milled relief is drawn first (a look for input a row), then the tool
// runs along the path.
TEST(CloseBoxRun, InTheMilledTrackSimulation) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-track", [](auto&, auto&) { return MilledTrackStarted() + Idle(800); },
      {kMilledTrack});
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
  }, {kRhinestonePicture});
}

// The relief tab; the import menu's "STL" row; a box of 10 x 8 x 2 mm:
// its preview stands in the relief's place while the placement dialog waits.
TEST(CloseBoxRun, InTheStlPlacementDialog) {
  ExpectReliefKeptOverCloseAndRestart("close-stl", [](const testing::ScriptedRun& run, auto&) {
    std::ofstream(run.home / "BOX.STL", std::ios::binary) << BoxStl();
    return Settled("723 108") + Settled("749 173") + Settled("650 431") +
           "text \"" + (run.home / "BOX.STL").string() + "\"\nkey Enter\nsettle\n";
  }, {kImportMenu});
}

// The background button's "Load background picture", a GIF: the picture's
// relief stands in the relief's place while its scale dialog waits.
TEST(CloseBoxRun, InTheScaleDialogOfAGifBackground) {
  ExpectReliefKeptOverCloseAndRestart("close-gif", [](const testing::ScriptedRun& run, auto&) {
    const fs::path picture = run.base / "C.GIF";
    fs::copy_file(fs::path(ZARN_FIXTURES) / "pictures" / "c.gif", picture);
    return Settled("638 38") + Settled("680 167") + "text \"" + picture.string() +
           "\"\nkey Enter\nsettle\n";
  }, {kBackgroundPicture});
}

// Textures, "Filter": the relief filters' menu.
std::string ReliefFilters() {
  return InReliefModule() + "key Alt+T\n" + Idle(20) + Settled("133 351");
}

// A filter or pass computing on the user's relief (moved to its backup or
// copied aside, with a working relief in its place) when the close comes.
// "Smooth", a round after its start.
TEST(CloseBoxRun, WhileTheSmoothFilterComputes) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-smooth", [](auto&, auto&) { return ReliefFilters() + "click 419 399\n" + Idle(2); },
      {kReliefFilters, ProgressShown});
}

// "Relief filter 1" (the ball offset), its spinner taken with Enter.
TEST(CloseBoxRun, WhileTheBallOffsetComputes) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-ball",
      [](auto&, auto&) {
        return ReliefFilters() + Settled("419 483") + "key Enter\n" + Idle(3);
      },
      {kReliefFilters, ProgressShown});
}

// Milling, "Release taper", the dialog's tick: the passes change the relief
// while its copy waits.
TEST(CloseBoxRun, WhileTheReleaseTaperComputes) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-taper",
      [](auto&, auto&) {
        return InReliefModule() + "key Alt+M\n" + Idle(20) + Settled("203 164") +
               "click 482 207\n" + Idle(3);
      },
      {kReleaseTaper});
}

// Milling, "Layer series", OK: the first slab stands in the relief's place
// while the milling plan dialog waits.
TEST(CloseBoxRun, InTheLayerSeriesMillingPlan) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-series",
      [](auto&, auto&) {
        return InReliefModule() + "key Alt+M\n" + Idle(20) + Settled("199 147") +
               Settled("640 219");
      },
      {kLayerSeries, [](const platform::Surface& s) { return TitleBarIn(s, 100, 170, 480, 178); }});
}

// Textures, "Magic wand", "relative": the slope picture stands in the
// relief's place while a point is picked (the readout line shows).
TEST(CloseBoxRun, AtTheMagicWandsRelativePointPick) {
  ExpectReliefKeptOverCloseAndRestart(
      "close-wand",
      [](auto&, auto&) {
        return InReliefModule() + "key Alt+T\n" + Idle(20) + Settled("148 249") +
               Settled("176 276");
      },
      {kMagicWand, testing::ReadoutLineShown});
}

// Modules, "Relief wizard", Next, "Relief filters", "Smooth": back in the
// wizard's step menu the smoothed relief is the result, and a close there
// keeps it, as the wizard's own End does.
TEST(CloseBoxRun, AtTheWizardsStepMenuAfterAFinishedSmoothKeepsTheSmoothedRelief) {
  const auto smoothed = [] {
    return Started() + "key Alt+M\n" + Idle(20) + Settled("259 181") + Idle(10) +
           Settled("543 336") + Settled("561 252") + Settled("641 300");
  };
  const testing::ScriptedRun closed("close-wizard"), ended("close-wizard-end");
  const fs::path user = WriteUserRelief(closed);
  for (const auto* run : {&closed, &ended})
    fs::copy_file(user, run->home / "RELAR0.TMR");
  ASSERT_EQ(closed.Run(smoothed() + ReachedShot(closed) + "close\n"), 0);
  ExpectReached(closed, {kReliefWizard, [](const platform::Surface& s) {
                           return TitleBarIn(s, 410, 202, 600, 212);
                         }});
  ASSERT_EQ(closed.Run(Started() + "close\n"), 0);
  ASSERT_EQ(ended.Run(smoothed() + Settled("541 399") + "close\n"), 0);
  const std::string kept = ReadWholeFile(closed.home / "RELAR0.TMR");
  EXPECT_NE(kept, ReadWholeFile(user)) << "the relief was not smoothed";
  EXPECT_EQ(kept, ReadWholeFile(ended.home / "RELAR0.TMR"));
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
  ASSERT_EQ(run.Run(Started() + InReliefModule() + ReliefModuleRenderMenu() + ReachedShot(run) +
                    "close\n" + Idle(20) +
                    "key Enter\n" + Idle(30) + Typed(saved.string()) + "settle\n" + Idle(20)),
            0);
  ExpectReached(run, {kRender});
  EXPECT_EQ(ReadWholeFile(saved), ReadWholeFile(user));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
