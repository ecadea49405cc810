// F1 at a pick of the relief module, as a user presses it: the relief
// module entered with nothing selected (so with no free contours), VTR,
// "Plateau with edge", F1 at its pick. The key takes all of what the pick
// reads, never the 2D layer, so whatever ends the command (Escape, the
// window's close box, a kill) leaves layer 0 whole, at the end and after a
// second start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/close_box_run.h"
#include "support/contour_disk_fixture.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::ExpectLogged;
using testing::Idle;
using testing::ReadWholeFile;
using testing::ScriptedRun;

// The drawing of the full-disk runs (layer 0: square, polygon of 12,001
// records, triangle; layer 2: a square) over a flat relief.
void WriteWork(const ScriptedRun& run) {
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 200, 0.5f);
  testing::WriteContourDrawing(run.home.string() + "/");
}

// At 1280 x 800: the relief tab, VTR, "Plateau with edge", and F1 at the
// pick.
std::string F1AtThePlateauPick() {
  return testing::Started() + Click("1204 109", 300) + "key Alt+V\n" + Idle(20) +
         Click("250 79", 0) + "settle\n" + Idle(30) + "key F1\n" + "settle\n" + Idle(30);
}

// Every contour of the user's in its layer, byte for byte, and nothing
// left selected.
void ExpectDrawingWhole(const ScriptedRun& run, const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(ReadWholeFile(run.home / "Layer0.TMP"),
            testing::RecordBytes(testing::UserContours().Layer0()));
  EXPECT_EQ(ReadWholeFile(run.home / "Layer2.TMP"),
            testing::RecordBytes(testing::UserContours().Layer2()));
  EXPECT_EQ(ReadWholeFile(run.home / "VekAR1.TMP"), "");
}

void ExpectWholeAfterASecondStart(const ScriptedRun& run) {
  ASSERT_EQ(run.Run(testing::Started() + "close\n" + Idle(20), "1280x800"), 0);
  ExpectDrawingWhole(run, "after a second start");
}

// `ending` after F1, then the close.
void ExpectEndingKeepsTheDrawing(const char* tag, const std::string& ending) {
  const ScriptedRun run(tag);
  WriteWork(run);
  ASSERT_EQ(run.Run(F1AtThePlateauPick() + ending + "close\n" + Idle(20), "1280x800"), 0);
  ExpectLogged(run, "Plateau with edge");
  ExpectDrawingWhole(run, "at the close");
  ExpectWholeAfterASecondStart(run);
}

TEST(PickSelectAllRun, EscapeAfterF1KeepsTheLayer) {
  ExpectEndingKeepsTheDrawing("f1-pick-escape", "key Esc\n" + Idle(20) + "settle\n" + Idle(20));
}

TEST(PickSelectAllRun, TheCloseBoxAfterF1KeepsTheLayer) {
  ExpectEndingKeepsTheDrawing("f1-pick-close", "");
}

TEST(PickSelectAllRun, AKillAfterF1KeepsTheLayer) {
  const ScriptedRun run("f1-pick-kill");
  WriteWork(run);
  const fs::path shot = run.base / "f1.bmp";
  ASSERT_TRUE(run.RunKilledWhen(F1AtThePlateauPick() + run.Shot("f1.bmp") + "idle 1000000\n",
                                [&shot] { return fs::exists(shot); }, std::chrono::seconds(300),
                                "1280x800"));
  ExpectLogged(run, "Plateau with edge");
  ExpectWholeAfterASecondStart(run);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
