// "Selection to layer" with a copy appends the selection to the chosen layer,
// then gives it back to its own layer. Stopped before each of its
// file-changing calls in turn, as a kill stops it, and started again in the
// same folder, layer 0 holds each of its contours once and whole, and the
// chosen layer its own square with no copy or one whole copy behind it,
// never a torn piece.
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
using testing::TimesIn;

TEST(SelectionToLayerCrashRun, TheCopyStandsWholeOrNotAtAllAndLayer0Once) {
  // B of more records than one block of a copy: an append of the selection
  // takes two writes, and a stop between them leaves a torn piece behind.
  const testing::SmallContourDrawing d(6001);
  const std::string layer0 = testing::RecordBytes(d.Layer0());
  const std::string square2 = testing::RecordBytes(d.Square2);
  testing::CrashPointRun run("selection-to-layer");
  const auto layDrawing = [&](const fs::path& home) { d.Write(home); };
  // The shipped menus have no row for the command: the "Split contours"
  // row runs it.
  const auto lay = run.WithMenuRow(layDrawing, "Split contours ", 639, 76);
  ASSERT_TRUE(lay);
  // Ctrl+A selects A, B and C; the command's row, then layer 2 in the layer
  // panel (its cell in the panel's left column, the third row).
  const std::string script = testing::ToTheMainScreen() + "key Ctrl+A\n" + Idle(10) +
                             "click 105 10\n" + Idle(5) + "stops\n" + "click 150 351\n" +
                             Idle(20) + "click 300 98\n" + Idle(30) + "close\n" + Idle(20);
  const std::string restart = Idle(80) + "close\n" + Idle(20);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  // Run to its end: the copy behind layer 2's square, the selection back in
  // layer 0 as it stood.
  ASSERT_EQ(testing::ReadWholeFile(run.Home() / "Layer2.TMP"), square2 + layer0)
      << "the command did not copy the selection into layer 2";
  ASSERT_EQ(testing::ReadWholeFile(run.Home() / "Layer0.TMP"), layer0);
  bool copySeen = false, noCopySeen = false;
  const uint64_t calls = run.ForEveryCall(
      lay, script, restart, [&](const testing::TCrashPoint& point, const fs::path& home) {
        const std::string zero = testing::ReadWholeFile(home / "Layer0.TMP");
        const std::string two = testing::ReadWholeFile(home / "Layer2.TMP");
        const std::string ran = point.stopped ? "" : "(ran to its end) ";
        EXPECT_EQ(zero.size(), layer0.size())
            << ran << "layer 0: A " << TimesIn(zero, d.A) << ", B " << TimesIn(zero, d.B)
            << ", C " << TimesIn(zero, d.C) << " times";
        EXPECT_EQ(TimesIn(zero, d.A), 1u);
        EXPECT_EQ(TimesIn(zero, d.B), 1u);
        EXPECT_EQ(TimesIn(zero, d.C), 1u);
        EXPECT_TRUE(two == square2 || two == square2 + layer0)
            << ran << "layer 2 of " << two.size() << " bytes, its square " << square2.size()
            << ", a whole copy " << layer0.size();
        EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
        if (two == square2) noCopySeen = true;
        if (two == square2 + layer0) copySeen = true;
      });
  EXPECT_GT(calls, 0u);
  EXPECT_TRUE(copySeen);
  EXPECT_TRUE(noCopySeen);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
