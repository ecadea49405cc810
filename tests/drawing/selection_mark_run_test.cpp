// The selection's user mark stands on disk: whatever leaves a layer for the
// selection file is given back after a close or a kill, also where a command
// waits with its pick and nothing was made active, and it goes back to the
// layer it came from.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/element_file_io.h"
#include "support/small_contour_drawing.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Idle;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
const std::string kWaitForTheKill = "idle 1000000\n";

using TDrawing = testing::SmallContourDrawing;
using testing::TimesIn;

// Every contour of layer 0 stands there once, whole, and nothing else.
::testing::AssertionResult Layer0Whole(const fs::path& home, const TDrawing& d) {
  const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
  const std::string selection = testing::ReadWholeFile(home / "VekAR1.TMP");
  for (const testing::Records* c : {&d.A, &d.B, &d.C})
    if (TimesIn(layer, *c) != 1)
      return ::testing::AssertionFailure()
             << "a contour stands " << TimesIn(layer, *c) << " times in layer 0 ("
             << TimesIn(selection, *c) << " in the selection)";
  if (layer.size() != testing::RecordBytes(d.Layer0()).size())
    return ::testing::AssertionFailure() << "layer 0 holds other records too";
  return ::testing::AssertionSuccess();
}

std::string At(float x, float y) { return testing::PixelAt(x, y); }

// The Nodes menu's commands that wait after their first pick, by the row of
// the menu (y pixel of its item).
struct TNodesCommand {
  int code;
  int row;
};
class NodesPickRun : public ::testing::TestWithParam<TNodesCommand> {};

TEST_P(NodesPickRun, AClosedWindowAfterTheFirstPickLeavesThePickedContourWhole) {
  const TDrawing d(301);
  const testing::ScriptedRun run("nodes-pick-" + std::to_string(GetParam().code));
  d.Write(run.home);
  // The Nodes menu, the command, one click on B's right-hand point, the
  // window's close box while the command waits for more.
  ASSERT_EQ(run.Run(kStarted + "click 105 10\n" + Idle(5) + "click 150 " +
                    std::to_string(GetParam().row) + "\n" + Idle(10) + "click " + At(70, 55) +
                    "\n" + Idle(20) + "close\n" + Idle(20) + "key Esc\n" + Idle(10)),
            0);
  EXPECT_TRUE(Layer0Whole(run.home, d)) << "after the session";
  ASSERT_EQ(run.Run(kStarted + "close\n" + Idle(20)), 0);
  EXPECT_TRUE(Layer0Whole(run.home, d)) << "after a second start";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NodesPickRun,
    ::testing::Values(TNodesCommand{617, 45}, TNodesCommand{607, 96}, TNodesCommand{611, 147},
                      TNodesCommand{614, 164}, TNodesCommand{615, 181}, TNodesCommand{616, 198},
                      TNodesCommand{620, 215}, TNodesCommand{660, 283}, TNodesCommand{637, 317},
                      TNodesCommand{638, 334}, TNodesCommand{649, 402}, TNodesCommand{618, 28},
                      TNodesCommand{631, 368}),
    [](const ::testing::TestParamInfo<TNodesCommand>& info) {
      return "Code" + std::to_string(info.param.code);
    });

TEST(SelectionMarkRun, DeselectPickedAfterSelectAllAndAClosedWindowKeepsTheLayer) {
  const TDrawing d(301);
  const testing::ScriptedRun run("deselect-picked-close");
  d.Write(run.home);
  // Ctrl+A, the selection's menu at (400, 300), "Deselect picked", and the
  // window closed while it waits for the pick.
  ASSERT_EQ(run.Run(kStarted + "key Ctrl+A\n" + Idle(10) + testing::DeselectPickedFromTheMenu() +
                    "close\n" + Idle(20) + "key Esc\n" + Idle(10)),
            0);
  EXPECT_TRUE(Layer0Whole(run.home, d)) << "after the session";
  ASSERT_EQ(run.Run(kStarted + "close\n" + Idle(20)), 0);
  EXPECT_TRUE(Layer0Whole(run.home, d)) << "after a second start";
}

// The same killed while it waits: the layer's records wait parked, their
// hold recorded on disk, and the next start puts them back.
TEST(SelectionMarkRun, DeselectPickedAfterSelectAllAndAKillKeepsTheLayer) {
  const TDrawing d(301);
  const testing::ScriptedRun run("deselect-picked-kill");
  d.Write(run.home);
  const size_t bytes = testing::RecordBytes(d.Layer0()).size();
  ASSERT_TRUE(run.RunKilledWhen(
      kStarted + "key Ctrl+A\n" + Idle(10) + testing::DeselectPickedFromTheMenu() +
          kWaitForTheKill,
      [&] {
        return fs::exists(run.home / "VekARH0.TMP") && fs::exists(run.home / "VekHold.LST") &&
               fs::file_size(run.home / "VekARH0.TMP") == bytes &&
               fs::file_size(run.home / "Layer0.TMP") == 0;
      }));
  // The next start tells, the message answered.
  ASSERT_EQ(run.Run(Idle(60) + "key Enter\n" + Idle(20) + kStarted + "close\n" + Idle(20)), 0);
  EXPECT_TRUE(Layer0Whole(run.home, d)) << "after a second start";
}

TEST(SelectionMarkRun, ASelectionOfLayer2LeftByAKillGoesBackToLayer2) {
  const TDrawing d(301);
  const testing::ScriptedRun run("layer2-kill");
  d.Write(run.home);
  // Layer 2 made current with its button, its square framed with the mouse,
  // the program killed while it is selected.
  ASSERT_TRUE(run.RunKilledWhen(
      kStarted + "click 10 100\n" + Idle(10) + "press " + At(27, 83) + "\n" + Idle(3) + "move " +
          At(35, 76) + "\n" + Idle(3) + "move " + At(43, 67) + "\n" + Idle(3) + "release " +
          At(43, 67) + "\n" + Idle(10) + kWaitForTheKill,
      [&] {
        return fs::file_size(run.home / "Layer2.TMP") == 0 &&
               testing::ReadWholeFile(run.home / "VekAR1.TMP") == testing::RecordBytes(d.Square2);
      }));
  // The next start tells, the message answered.
  ASSERT_EQ(run.Run(Idle(60) + "key Enter\n" + Idle(20) + kStarted + "close\n" + Idle(20)), 0);
  EXPECT_EQ(testing::ReadWholeFile(run.home / "Layer2.TMP"), testing::RecordBytes(d.Square2));
  EXPECT_TRUE(Layer0Whole(run.home, d));
  const std::string log = testing::ReadWholeFile(run.home / "MENUREC.TXT");
  EXPECT_NE(log.find("Auswahl der letzten Sitzung in Layer 2"), std::string::npos);
}


// Layer 2's square framed while layer 2 is current, then layer 0 clicked in
// the layer list: the selection is handed to layer 0 and goes back there,
// after a close as after a kill.
std::string FrameSquare2ThenLayer0() {
  return kStarted + "click 10 100\n" + Idle(10) + "press " + At(27, 83) + "\n" + Idle(3) +
         "move " + At(35, 76) + "\n" + Idle(3) + "move " + At(43, 67) + "\n" + Idle(3) +
         "release " + At(43, 67) + "\n" + Idle(10) + "click 10 60\n" + Idle(10);
}

// Layer 0 holds A, B, C and behind them the square; layer 2 is empty.
void ExpectSquareInLayer0(const fs::path& home, const TDrawing& d) {
  EXPECT_EQ(fs::file_size(home / "Layer2.TMP"), 0u);
  EXPECT_TRUE(testing::ReadWholeFile(home / "Layer0.TMP") ==
              testing::RecordBytes(d.Layer0()) + testing::RecordBytes(d.Square2))
      << "layer 0 is not A, B, C and the square";
}

TEST(SelectionMarkRun, ASelectionHandedToLayer0GoesThereAtACloseAndAfterAKill) {
  const TDrawing d(301);
  {
    const testing::ScriptedRun run("handed-close");
    d.Write(run.home);
    ASSERT_EQ(run.Run(FrameSquare2ThenLayer0() + "close\n" + Idle(20) + "key Esc\n" + Idle(10)), 0);
    ExpectSquareInLayer0(run.home, d);
  }
  const testing::ScriptedRun run("handed-kill");
  d.Write(run.home);
  const fs::path shot = run.base / "handed.bmp";
  ASSERT_TRUE(run.RunKilledWhen(FrameSquare2ThenLayer0() + run.Shot("handed.bmp") + kWaitForTheKill,
                                [&] { return fs::exists(shot); }));
  ASSERT_EQ(testing::ReadWholeFile(run.home / "VekAR1.TMP"), testing::RecordBytes(d.Square2));
  // The next start tells, the message answered.
  ASSERT_EQ(run.Run(Idle(60) + "key Enter\n" + Idle(20) + kStarted + "close\n" + Idle(20)), 0);
  ExpectSquareInLayer0(run.home, d);
  const std::string log = testing::ReadWholeFile(run.home / "MENUREC.TXT");
  EXPECT_NE(log.find("Auswahl der letzten Sitzung in Layer 0"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
