// The real program with everything selected in the relief module, whose
// exit cannot take the parked selection back because the disk filled
// meanwhile: the selection waits parked, unseen in 2D, while the user
// selects another contour in another layer; then a kill. A start with room
// again gives both back, each whole and once, each to its own layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/contour_disk_fixture.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/held_script_step.h"
#include "support/scripted_run.h"
#include "support/small_contour_drawing.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Idle;
using testing::ReadWholeFile;
using testing::RecordBytes;

// The file holds the contours, each once, and nothing else.
::testing::AssertionResult HoldsEachOnce(const fs::path& file,
                                         const std::vector<testing::Records>& contours) {
  const std::string bytes = ReadWholeFile(file);
  size_t size = 0;
  for (const testing::Records& c : contours) {
    size += RecordBytes(c).size();
    if (testing::TimesIn(bytes, c) != 1)
      return ::testing::AssertionFailure() << file.filename() << " holds a contour "
                                           << testing::TimesIn(bytes, c) << " times";
  }
  if (bytes.size() != size)
    return ::testing::AssertionFailure()
           << file.filename() << " holds " << bytes.size() << " bytes, not " << size;
  return ::testing::AssertionSuccess();
}

TEST(ParkedSelectionFullDiskRun, AFailedExitASelectionIn2DAndAKillLeaveBothToTheNextStart) {
  const testing::SmallContourDrawing d(301);
  const testing::ScriptedRun run("parked-full-disk");
  d.Write(run.home);
  const std::string layer0 = RecordBytes(d.Layer0());
  const fs::path home = run.home;
  // Layer 0's A, B and C selected with Ctrl+A, the relief tab: the module
  // parks them. The program waits at the held step until the disk is full;
  // then the File tab leaves the module, whose take-back of A, B and C
  // fails in its last record (text 8, answered). Layer 2 made current with
  // its button, its square clicked at its left edge: selected. A picture of
  // the screen then says all that is done (its file is made, though the
  // full disk takes no picture), and the program waits for the kill.
  const testing::HeldScriptStep held(run.base / "parked.bmp");
  const fs::path picked = run.base / "picked.bmp";
  const std::string script =
      testing::ToTheMainScreen() + "key Ctrl+A\n" + Idle(20) + "click 723 109\nsettle\n" +
      Idle(20) + held.Step() + "click 670 109\n" + Idle(30) + "key Enter\n" + Idle(20) +
      "click 10 100\n" + Idle(20) + "click " + testing::PixelAt(30, 75) + "\n" + Idle(20) +
      run.Shot("picked.bmp") + "idle 1000000\n";
  const rlim_t limit = testing::FullDiskLimits(0, int64_t(layer0.size()))[2];
  bool parked = false, limited = false, released = false, killed = false;
  {
    const testing::FileSizeSignalIgnored shortWrites;
    const testing::TStartedProgram started = run.Start(script);
    // Parked whole: the mark reads "M" and the intermediate holds layer 0.
    parked = testing::ScriptedRun::HoldsWhileRunning(started, [&] {
      return ReadWholeFile(home / "VekArZwM.TMP").rfind('M', 0) == 0 &&
             ReadWholeFile(home / "VekArZw.TMP") == layer0 &&
             ReadWholeFile(home / "Layer0.TMP").empty();
    });
    limited = parked && testing::LimitFileSizeOf(started.pid, limit);
    released = limited && held.Release(started);
    killed = run.KillWhen(started, [&] { return !released || fs::exists(picked); });
  }
  ASSERT_TRUE(parked) << "the relief module did not park layer 0";
  ASSERT_TRUE(limited);
  ASSERT_TRUE(released) << "the program did not come to the held step";
  ASSERT_TRUE(killed);
  // What the kill left: A, B and C still parked, the square selected.
  EXPECT_EQ(ReadWholeFile(home / "VekArZw.TMP"), layer0);
  EXPECT_EQ(ReadWholeFile(home / "VekArZwM.TMP").substr(0, 1), "M");
  EXPECT_EQ(ReadWholeFile(home / "VekAR1.TMP"), RecordBytes(d.Square2));
  EXPECT_TRUE(ReadWholeFile(home / "Layer0.TMP").empty());
  EXPECT_TRUE(ReadWholeFile(home / "Layer2.TMP").empty());
  const std::string session = ReadWholeFile(home / "MENUREC.TXT");
  const size_t module = session.find("#9944 : ");
  ASSERT_NE(module, std::string::npos) << "the relief module was not entered";
  EXPECT_NE(session.find("IOResult", module), std::string::npos) << "no write failed";

  // A start with room: its messages answered, then the window closed.
  ASSERT_EQ(run.Run(Idle(60) + "key Enter\n" + Idle(20) + "key Enter\n" + Idle(20) +
                    testing::ToTheMainScreen() + "close\n" + Idle(20)),
            0);
  EXPECT_TRUE(HoldsEachOnce(home / "Layer0.TMP", {d.A, d.B, d.C}));
  EXPECT_TRUE(HoldsEachOnce(home / "Layer2.TMP", {d.Square2}));
  EXPECT_TRUE(ReadWholeFile(home / "Layer1.TMP").empty());
  EXPECT_TRUE(ReadWholeFile(home / "VekAR1.TMP").empty());
  EXPECT_TRUE(ReadWholeFile(home / "VekArZw.TMP").empty());
  EXPECT_FALSE(fs::exists(home / "VekArZwM.TMP"));
  // The user was told of each, in its layer.
  const std::string log = ReadWholeFile(home / "MENUREC.TXT");
  EXPECT_NE(log.find("Auswahl der letzten Sitzung in Layer 0"), std::string::npos);
  EXPECT_NE(log.find("Auswahl der letzten Sitzung in Layer 2"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
