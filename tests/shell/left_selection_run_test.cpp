// What a session leaves selected is the user's work: the whole program
// killed with everything selected, or ended on a full disk that would not
// take the selection back, and started again in the same folder. The next
// start gives the selection back to its layer and says so; when the layer
// cannot take it either, it stays selected, byte for byte, and the user is
// told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drawing/selection_mark.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/contour_disk_fixture.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/pixel_checks.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
// Keeps the program waiting for input until the test ends it.
const std::string kWaitForTheKill = "idle 1000000\n";

std::string Home(const testing::ScriptedRun& run) { return run.home.string() + "/"; }

// Whether the file holds exactly these records.
bool Holds(const fs::path& file, const testing::Records& records) {
  return testing::ReadWholeFile(file) == testing::RecordBytes(records);
}

// The drawing's layer 0 selected with Ctrl+A, and the program killed the
// moment the selection holds all of it (the layer emptied).
::testing::AssertionResult KilledWithLayer0Selected(const testing::ScriptedRun& run) {
  testing::WriteContourDrawing(Home(run));
  const testing::Records layer0 = testing::UserContours().Layer0();
  const bool killed = run.RunKilledWhen(kStarted + "key Ctrl+A\n" + kWaitForTheKill, [&] {
    return fs::file_size(run.home / "Layer0.TMP") == 0 && Holds(run.home / "VekAR1.TMP", layer0);
  });
  if (!killed) return ::testing::AssertionFailure() << "the program was not killed with layer 0 selected";
  return ::testing::AssertionSuccess();
}

// The start-up's message, looked at before it is answered: the box's lines
// stand in the middle of the screen.
bool MessageShown(const testing::ScriptedRun& run, const char* shot) {
  platform::Surface screen;
  if (platform::ReadBmpFile((run.base / shot).string(), screen) != platform::BmpError::None)
    return false;
  // The two lines of text, between the box's icon and its right edge.
  return testing::LegibleText(screen, 330, 275, 520, 292, 30) &&
         testing::LegibleText(screen, 330, 292, 520, 309, 15);
}

TEST(LeftSelectionRun, AKillWithEverythingSelectedGivesItBackToItsLayerAtTheNextStart) {
  const testing::ScriptedRun run("leftsel-kill");
  ASSERT_TRUE(KilledWithLayer0Selected(run));
  // The next start: the message, answered; then the window closed.
  ASSERT_EQ(run.Run(Idle(60) + run.Shot("message.bmp") + "key Enter\n" + Idle(20) + "key Space\n" +
                    Idle(10) + "key Esc\n" + Idle(10) + run.Shot("after.bmp") + "close\n" +
                    Idle(20)),
            0);
  // Every contour stands whole in layer 0, in its order, and nothing is
  // selected any more.
  EXPECT_TRUE(Holds(run.home / "Layer0.TMP", testing::UserContours().Layer0()));
  EXPECT_TRUE(testing::UserContoursStandWhole(false, Home(run)));
  EXPECT_EQ(fs::file_size(run.home / "VekAR1.TMP"), 0u);
  EXPECT_TRUE(MessageShown(run, "message.bmp"));
  const std::string log = testing::ReadWholeFile(run.home / "MENUREC.TXT");
  EXPECT_NE(log.find("Auswahl der letzten Sitzung in Layer 0"), std::string::npos);
}

TEST(LeftSelectionRun, ALeftSelectionThatTheFullLayerCannotTakeStaysSelectedAndTheUserIsTold) {
  const testing::ScriptedRun run("leftsel-full");
  // A first run lays out the program folder, so that the one on the full
  // disk writes little but the give-back.
  ASSERT_EQ(run.Run(kStarted + "close\n"), 0);
  // What the kill left: layer 0 all in the selection, the layer empty.
  testing::WriteContourDrawing(Home(run));
  const testing::Records layer0 = testing::UserContours().Layer0();
  testing::PutRecords(Home(run) + "VekAR1.TMP", layer0);
  testing::PutRecords(Home(run) + "Layer0.TMP", {});
  testing::MarkSelectionAsTheUsers(Home(run));
  const std::string before = testing::ReadWholeFile(run.home / "VekAR1.TMP");
  // The layer takes the selection up to the middle of its second block.
  const rlim_t limit = testing::FullDiskLimits(0, testing::BytesOf(layer0))[1];
  int code = -1;
  {
    const testing::FileSizeLimit full(limit);
    // The write error, then the message; at the close the selection cannot
    // go back either, which is said again. (No picture of the screen fits
    // on this disk: the session log shows what the user was told.)
    code = run.Run(Idle(60) + "key Enter\n" + Idle(20) + "key Enter\n" + Idle(20) + kStarted +
                   "close\n" + Idle(20) + "key Enter\n" + Idle(20));
  }
  EXPECT_EQ(code, 0);
  // The selection is as the kill left it, byte for byte; the layer is as
  // empty as before, with no torn piece in it.
  EXPECT_EQ(testing::ReadWholeFile(run.home / "VekAR1.TMP"), before);
  EXPECT_EQ(fs::file_size(run.home / "Layer0.TMP"), 0u);
  EXPECT_TRUE(testing::UserContoursStandWhole(true, Home(run)));
  const std::string log = testing::ReadWholeFile(run.home / "MENUREC.TXT");
  EXPECT_NE(log.find("Auswahl der letzten Sitzung bleibt ausgewaehlt"), std::string::npos);
}

TEST(LeftSelectionRun, ASelectionTheFullDiskKeptAtTheCloseGoesBackAtTheNextStart) {
  const testing::ScriptedRun run("leftsel-close");
  ASSERT_EQ(run.Run(kStarted + "close\n"), 0);
  testing::WriteContourDrawing(Home(run));
  const testing::DiskContours& c = testing::UserContours();
  // Layer 0 takes the polygon back up to its last record.
  const rlim_t limit = testing::FullDiskLimits(testing::BytesOf(c.Square0) +
                                                   testing::BytesOf(c.Triangle),
                                               testing::BytesOf(c.Polygon))[2];
  {
    const testing::FileSizeLimit full(limit);
    // The polygon picked at its right-hand point (75, 55), the window
    // closed: the give-back fails and says so.
    ASSERT_EQ(run.Run(kStarted + Click("435 298", 20) + "close\n" + Idle(20) + "key Enter\n" +
                      Idle(20)),
              0);
  }
  ASSERT_TRUE(Holds(run.home / "VekAR1.TMP", c.Polygon));
  // The next start gives it back.
  ASSERT_EQ(run.Run(Idle(60) + "key Enter\n" + Idle(20) + kStarted + "close\n" + Idle(20)), 0);
  EXPECT_TRUE(Holds(run.home / "Layer0.TMP", testing::Joined({c.Square0, c.Triangle, c.Polygon})));
  EXPECT_TRUE(testing::UserContoursStandWhole(false, Home(run)));
}

TEST(LeftSelectionRun, AKillInsideTheReliefModuleGivesBackTheParkedSelectionNotTheModulesPick) {
  const testing::ScriptedRun run("leftsel-module");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 100, 0.5f);
  testing::WriteContourDrawing(Home(run));
  const testing::Records layer0 = testing::UserContours().Layer0();
  // Everything selected, then the relief tab: the module parks the
  // selection in the intermediate while it runs; the program is killed there.
  ASSERT_TRUE(run.RunKilledWhen(
      kStarted + "key Ctrl+A\n" + Idle(20) + Click("723 108", 100) + "settle\n" + kWaitForTheKill,
      [&] {
        // The mark reads "M" (parked) once the intermediate is whole.
        return fs::file_size(run.home / "Layer0.TMP") == 0 &&
               fs::file_size(run.home / "VekAR1.TMP") == 0 &&
               Holds(run.home / "VekArZw.TMP", layer0) &&
               testing::ReadWholeFile(run.home / "VekArZwM.TMP").rfind('M', 0) == 0;
      }));
  // What a pick of the module's own leaves in the selection file: an
  // object's outline, no contour of the user's.
  const testing::Records pick = testing::Square(60, 60, 70, 70);
  testing::PutRecords(Home(run) + "VekAR1.TMP", pick);
  ASSERT_EQ(run.Run(Idle(60) + run.Shot("message.bmp") + "key Enter\n" + Idle(20) + kStarted +
                    "close\n" + Idle(20)),
            0);
  // The user's selection is back in layer 0, whole and alone: the pick went
  // nowhere, and nothing waits parked any more.
  EXPECT_TRUE(Holds(run.home / "Layer0.TMP", layer0));
  EXPECT_EQ(fs::file_size(run.home / "VekAR1.TMP"), 0u);
  EXPECT_EQ(fs::file_size(run.home / "VekArZw.TMP"), 0u);
  EXPECT_TRUE(MessageShown(run, "message.bmp"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
