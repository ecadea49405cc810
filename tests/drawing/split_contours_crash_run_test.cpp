// Split contours picks the clicked contour out of the layer into the
// selection file, rewrites the layer with the contour split and then drops
// the pick. Stopped before each of its file-changing calls in turn, as a kill
// stops it, and started again in the same folder, the layer holds the contour
// once: as before the command (the pick given back behind the others) or
// split, never both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/small_contour_drawing.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Idle;

TEST(SplitContoursCrashRun, ThePickedContourStandsOnceAsBeforeOrSplit) {
  // B of 41 records: a vertex every 9 degrees, (55, 70) among them.
  const testing::SmallContourDrawing d(41);
  const std::string a = testing::RecordBytes(d.A), b = testing::RecordBytes(d.B),
                    c = testing::RecordBytes(d.C);
  testing::CrashPointRun run("split-contours");
  const auto lay = [&](const fs::path& home) { d.Write(home); };
  // The Nodes menu, "Split contours" (the row above "Cut closed contour"),
  // then a click on B's top vertex: B split there into two open pieces.
  const std::string script = testing::ToTheMainScreen() + "click 105 10\n" + Idle(5) +
                             "click 150 351\n" + Idle(10) + "stops\n" + "click " +
                             testing::PixelAt(55, 70) + "\n" + Idle(30) + "close\n" + Idle(20);
  const std::string restart = Idle(80) + "close\n" + Idle(20);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  const std::string split = testing::ReadWholeFile(run.Home() / "Layer0.TMP");
  // Split where it stood: A first, C last, B's records and one more move
  // between them.
  ASSERT_EQ(split.size(), a.size() + b.size() + c.size() + 13) << "B was not split";
  ASSERT_EQ(split.substr(0, a.size()), a);
  ASSERT_EQ(split.substr(split.size() - c.size()), c);
  const std::string before = a + b + c, givenBack = a + c + b;
  bool splitSeen = false;
  const uint64_t calls = run.ForEveryCall(
      lay, script, restart, [&](const testing::TCrashPoint& point, const fs::path& home) {
        const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
        EXPECT_TRUE(layer == before || layer == givenBack || layer == split)
            << (point.stopped ? "" : "(ran to its end) ") << "layer 0 of " << layer.size()
            << " bytes: B " << testing::TimesIn(layer, d.B) << " times";
        EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
        if (layer == split) splitSeen = true;
      });
  EXPECT_GT(calls, 0u);
  EXPECT_TRUE(splitSeen);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
