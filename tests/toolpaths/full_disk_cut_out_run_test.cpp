// The cut-out of the real program on a disk that fills while it gives the
// selection back to its layer: the polygon picked in the drawing and cut out
// outside through the Toolpath page's "Machining, drilling" menu. The write
// error is reported, no path is made, and every contour of the user's stands
// whole in a layer or the selection when the program has ended, and in a
// layer once it has been started again. (A picture of the screen cannot be
// written on that disk; the unit table sees the box.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/contour_disk_fixture.h"
#include "support/file_size_limit.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);

TEST(FullDiskCutOutRun, TheSelectionStaysWholeAndTheWriteErrorIsReported) {
  const testing::ScriptedRun run("fulldiskcut");
  // A first run lays out the program folder, so that the second one, on
  // the full disk, writes nothing but what the command writes.
  ASSERT_EQ(run.Run(kStarted + "close\n"), 0);
  const std::string home = run.home.string() + "/";
  testing::WriteContourDrawing(home);

  const testing::DiskContours& c = testing::UserContours();
  const int64_t rest = testing::BytesOf(c.Square0) + testing::BytesOf(c.Triangle);
  // Layer 0 takes the polygon back up to its last record.
  const rlim_t limit = testing::FullDiskLimits(rest, testing::BytesOf(c.Polygon))[2];
  const std::string script =
      kStarted +
      // The polygon picked at its right-hand point (75, 55).
      Click("435 298", 20) +
      // Toolpath, "Machining, drilling", "Cut out outside", tool 5 into
      // layer 2, OK; the write error, then the report of the failed write,
      // answered.
      Click("264 10", 10) + Click("320 198", 20) + Click("560 225", 30) + "text \"5\"\n" +
      Idle(5) + "key Enter\n" + Idle(5) + "text \"2\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
      "key F1\nsettle\nkey Enter\nsettle\nkey Enter\nsettle\n" +
      // The window closed: the selection cannot go back to its layer either,
      // which is said again.
      "close\n" + Idle(20) + "key Enter\n" + Idle(20);
  int code = -1;
  {
    const testing::FileSizeLimit full(limit);
    code = run.Run(script);
  }
  EXPECT_EQ(code, 0);
  // The polygon stayed in the selection, nothing was torn, and no path was
  // written into layer 2.
  EXPECT_TRUE(testing::UserContoursStandWhole(true, home));
  EXPECT_EQ(fs::file_size(run.home / "Layer2.TMP"), size_t(testing::BytesOf(c.Square2)));
  // The failed write was reported to the user (the report logs its code).
  const std::string log = testing::ReadWholeFile(run.home / "MENUREC.TXT");
  EXPECT_NE(log.find("IOFehler 1011"), std::string::npos);

  // Started again with room on the disk: the polygon the close could not
  // give back goes back to its layer (the message answered).
  ASSERT_EQ(run.Run(Idle(60) + "key Enter\n" + Idle(20) + kStarted + "close\n" + Idle(20)), 0);
  EXPECT_TRUE(testing::UserContoursStandWhole(false, home));
  EXPECT_EQ(fs::file_size(run.home / "VekAR1.TMP"), 0u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
