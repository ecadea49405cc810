// The selection's user mark stands on disk: whatever leaves a layer for the
// selection file is given back after a close or a kill, also where a command
// waits with its pick and nothing was made active, and it goes back to the
// layer it came from.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/element_file_io.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Idle;
using testing::Records;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
const std::string kWaitForTheKill = "idle 1000000\n";

// Layer 0: a square A, a closed polygon B of 301 records (a circle of
// radius 15 about (55, 55), starting at (70, 55)) and a triangle C; layer 2
// a square.
struct TDrawing {
  Records A = testing::Square(10, 10, 20, 20);
  Records B;
  Records C = {testing::Move(80, 10), testing::Draw(95, 10), testing::Draw(88, 25),
               testing::Draw(80, 10)};
  Records Square2 = testing::Square(30, 70, 40, 80);
  TDrawing() {
    B.push_back(testing::Move(70, 55));
    for (int i = 1; i < 300; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / 300;
      B.push_back(testing::Draw(float(55 + 15 * std::cos(a)), float(55 + 15 * std::sin(a))));
    }
    B.push_back(testing::Draw(70, 55));
  }
  void Write(const fs::path& home) const {
    testing::PutRecords((home / "Layer0.TMP").string(), testing::Joined({A, B, C}));
    testing::PutRecords((home / "Layer1.TMP").string(), {});
    testing::PutRecords((home / "Layer2.TMP").string(), Square2);
    testing::PutRecords((home / "VekAR1.TMP").string(), {});
  }
};

// How often the contour's bytes stand in the file.
size_t Count(const std::string& bytes, const Records& contour) {
  const std::string c = testing::RecordBytes(contour);
  size_t n = 0;
  for (size_t at = bytes.find(c); at != std::string::npos; at = bytes.find(c, at + 1)) ++n;
  return n;
}

// Every contour of layer 0 stands there once, whole, and nothing else.
::testing::AssertionResult Layer0Whole(const fs::path& home, const TDrawing& d) {
  const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
  const std::string selection = testing::ReadWholeFile(home / "VekAR1.TMP");
  for (const Records* c : {&d.A, &d.B, &d.C})
    if (Count(layer, *c) != 1)
      return ::testing::AssertionFailure()
             << "a contour stands " << Count(layer, *c) << " times in layer 0 ("
             << Count(selection, *c) << " in the selection)";
  if (layer.size() != testing::RecordBytes(testing::Joined({d.A, d.B, d.C})).size())
    return ::testing::AssertionFailure() << "layer 0 holds other records too";
  return ::testing::AssertionSuccess();
}

// A world point's client pixel at 800 x 600 after a fresh start.
std::string At(float x, float y) {
  return std::to_string(std::lround(40 + 5.25 * x)) + " " + std::to_string(std::lround(595 - 5.25 * y));
}

// The Nodes menu's commands that wait after their first pick, by the row of
// the menu (y pixel of its item).
struct TNodesCommand {
  int code;
  int row;
};
class NodesPickRun : public ::testing::TestWithParam<TNodesCommand> {};

TEST_P(NodesPickRun, AClosedWindowAfterTheFirstPickLeavesThePickedContourWhole) {
  const TDrawing d;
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
  const TDrawing d;
  const testing::ScriptedRun run("deselect-picked-close");
  d.Write(run.home);
  // Ctrl+A, the selection's menu at (400, 300), "Deselect picked", and the
  // window closed while it waits for the pick.
  ASSERT_EQ(run.Run(kStarted + "key Ctrl+A\n" + Idle(10) + "click 400 300 right\n" + Idle(10) +
                    "click 470 369\n" + Idle(20) + "close\n" + Idle(20) + "key Esc\n" + Idle(10)),
            0);
  EXPECT_TRUE(Layer0Whole(run.home, d)) << "after the session";
  ASSERT_EQ(run.Run(kStarted + "close\n" + Idle(20)), 0);
  EXPECT_TRUE(Layer0Whole(run.home, d)) << "after a second start";
}

TEST(SelectionMarkRun, ASelectionOfLayer2LeftByAKillGoesBackToLayer2) {
  const TDrawing d;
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
               testing::ReadWholeFile(run.home / "VekAR1.TMP") == testing::RecordBytes(d.Square2) &&
               fs::exists(run.home / "VekAR1M.TMP");
      }));
  // The next start tells, the message answered.
  ASSERT_EQ(run.Run(Idle(60) + "key Enter\n" + Idle(20) + kStarted + "close\n" + Idle(20)), 0);
  EXPECT_EQ(testing::ReadWholeFile(run.home / "Layer2.TMP"), testing::RecordBytes(d.Square2));
  EXPECT_TRUE(Layer0Whole(run.home, d));
  const std::string log = testing::ReadWholeFile(run.home / "MENUREC.TXT");
  EXPECT_NE(log.find("Auswahl der letzten Sitzung in Layer 2"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
