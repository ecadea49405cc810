// Inlay clearing stopped, as a kill or a power loss stops it, before each of
// its file-changing calls, and the program started again in the same
// folder: the selected contours, which stand nowhere else after Ctrl+A,
// come back to their layer whole, and the target layer holds the new block
// whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

// Layer 0: a rectangle with a smaller one in it, which the clearing sorts
// the other way round on its copy.
testing::Records Drawing() {
  return testing::Joined({testing::Square(10, 10, 60, 40), testing::Square(20, 20, 40, 30)});
}

void Lay(const fs::path& home) {
  testing::PutRecords((home / "Layer0.TMP").string(), Drawing());
  testing::PutRecords((home / "Layer16.TMP").string(), {});
}

TEST(InlayCrashRun, TheSourceAndTheTargetLayerStandWholeAfterAStopAtAnyCall) {
  // At 800 x 600: both selected; Toolpath, "Inlay", "Inlay clearing" into
  // the stored target layer 16 with the shipped tool 0, a V-cutter; OK,
  // and the warning about its flank answered.
  const std::string script = testing::ToTheMainScreen() + "key Ctrl+A\n" + Idle(10) +
                             Click("264 10", 5) + Click("297 266", 30) + Click("360 293", 30) +
                             "stops\n" + "key F1\n" + Idle(30) + "key Enter\n" + Idle(30) +
                             "settle\n" + Idle(20) + "close\n" + Idle(20);
  const std::string restart = testing::RestartAnswered();
  testing::CrashPointRun crash("inlay-crash");
  // Most of the clearing's calls are on its work files: the stops are at
  // the layers (the target's hold LayerN.HLD among them), the selection and
  // the records.
  crash.StopOnlyAt(testing::WithStartRecords({"Layer*", "VekAR1.TMP*"}));
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(crash, Lay);
  crash.RunWhole(Lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(crash.Home());
  const std::string source = testing::RecordBytes(Drawing());
  ASSERT_EQ(testing::ReadWholeFile(crash.Home() / "Layer0.TMP"), source);
  const std::string block = testing::ReadWholeFile(crash.Home() / "Layer16.TMP");
  ASSERT_GT(block.size(), 13 * sizeof(TElementRec)) << "the command did not run whole";
  const uint64_t calls = crash.ForEveryCall(
      Lay, script, restart, [&](const testing::TCrashPoint&, const fs::path& home) {
        EXPECT_EQ(testing::ReadWholeFile(home / "Layer0.TMP"), source);
        const std::string target = testing::ReadWholeFile(home / "Layer16.TMP");
        EXPECT_TRUE(target.empty() || target == block)
            << target.size() << " bytes in the target layer, neither none nor the whole block";
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
      });
  EXPECT_LE(calls, 150u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
