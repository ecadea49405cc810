// "Offset to one side" with the source removed appends the parallel of the
// selection to the layer and drops the selection. Stopped before each of its
// file-changing calls in turn, as a kill stops it, and started again in the
// same folder, the layer holds the source (given back) or its parallel,
// never both.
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

TEST(SideOffsetCrashRun, TheSourceOrItsParallelStandsNeverBoth) {
  // An open line: the offset asks nothing about closed contours.
  const testing::Records line = {testing::Move(10, 10), testing::Draw(40, 10),
                                 testing::Draw(40, 40)};
  const std::string source = testing::RecordBytes(line);
  testing::CrashPointRun run("side-offset");
  const auto layDrawing = [&](const fs::path& home) {
    testing::PutRecords((home / "Layer0.TMP").string(), line);
    testing::PutRecords((home / "VekAR1.TMP").string(), {});
  };
  // The shipped menus have no row for the command: the "Split contours"
  // row runs it.
  const auto lay = run.WithMenuRow(layDrawing, "Split contours ", 639, 711);
  ASSERT_TRUE(lay);
  // Ctrl+A, the command; its menu opens beside the pointer: 2 mm, the source
  // removed (each click opens the menu again beside it), OK.
  const std::string script = testing::ToTheMainScreen() + "key Ctrl+A\n" + Idle(10) +
                             "click 105 10\n" + Idle(5) + "click 150 351\n" + Idle(20) +
                             "click 230 357\n" + Idle(20) + "text \"2\"\nkey Enter\n" +
                             Idle(20) + "click 320 405\n" + Idle(20) + "stops\n" +
                             "click 360 474\n" + Idle(30) + "close\n" + Idle(20);
  const std::string restart = Idle(80) + "close\n" + Idle(20);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  const std::string parallel = testing::ReadWholeFile(run.Home() / "Layer0.TMP");
  // Three records 2 mm to the left of the line's course.
  ASSERT_EQ(parallel.size(), source.size());
  ASSERT_NE(parallel, source) << "the offset did not run or kept the source";
  bool parallelSeen = false;
  const uint64_t calls = run.ForEveryCall(
      lay, script, restart, [&](const testing::TCrashPoint& point, const fs::path& home) {
        const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
        EXPECT_TRUE(layer == source || layer == parallel)
            << (point.stopped ? "" : "(ran to its end) ") << "layer 0 of " << layer.size()
            << " bytes: the source " << testing::TimesIn(layer, source) << " times";
        EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
        if (layer == parallel) parallelSeen = true;
      });
  EXPECT_GT(calls, 0u);
  EXPECT_TRUE(parallelSeen);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
