// Commands that append a toolpath block to layer 16 after Ctrl+A (inlay
// clearing, hatching) stopped, as a kill or a power loss stops them, before
// their file-changing calls (hatching: those on the layers and the record
// of the holds), and the program started again in the same
// folder: the selected contours, which stand nowhere else after Ctrl+A,
// come back to their layer whole, and the target layer holds the new block
// whole or not at all (never its header with part of its path and no end).
// A clearing pattern's path, which has no header, likewise stands whole in
// the current layer or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/held_aside.h"
#include "machining/toolpath_header.h"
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

// After a stop: the source layer as laid, nothing left selected, and the
// target without the block or with it whole.
void ExpectSourceAndTargetWhole(const fs::path& home, const std::string& source,
                                const std::string& block) {
  EXPECT_EQ(testing::ReadWholeFile(home / "Layer0.TMP"), source);
  EXPECT_EQ(fs::exists(home / "VekAR1.TMP") ? fs::file_size(home / "VekAR1.TMP") : 0u, 0u)
      << "records left selected";
  const std::string target = testing::ReadWholeFile(home / "Layer16.TMP");
  EXPECT_TRUE(target.empty() || target == block)
      << target.size() << " bytes in the target layer, neither none nor the whole block";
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
        ExpectSourceAndTargetWhole(home, source, block);
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
      });
  EXPECT_LE(calls, 150u);
}

// The hatching row stops at the calls on the layers (the target, the copy
// beside it, the source's layer) and on the record of the holds: where a
// block can tear, not the hatching's scratch files.
TEST(HatchBlockCrashRun, TheTargetLayerHoldsTheBlockWholeOrNotAtAllAfterAStop) {
  // Ctrl+A; Toolpath (264, 10), "Hatching" (297, 164) into the stored
  // target layer 16; OK, and yes to bringing the end distance down to half
  // the step should it be asked.
  const std::string script = testing::ToTheMainScreen() + "key Ctrl+A\n" + Idle(10) +
                             Click("264 10", 5) + Click("297 164", 30) + "stops\n" +
                             "key F1\n" + Idle(20) + "key Y\n" + Idle(30) + "settle\n" +
                             Idle(20) + "close\n" + Idle(20);
  const std::string restart = testing::RestartAnswered();
  testing::CrashPointRun crash("hatch-block-crash");
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(crash, Lay);
  crash.RunWhole(Lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(crash.Home());
  const std::string source = testing::RecordBytes(Drawing());
  ASSERT_EQ(testing::ReadWholeFile(crash.Home() / "Layer0.TMP"), source);
  const std::string block = testing::ReadWholeFile(crash.Home() / "Layer16.TMP");
  const testing::Records whole = testing::GetRecords((crash.Home() / "Layer16.TMP").string());
  ASSERT_GT(whole.size(), 13u) << "the command did not run whole";
  ASSERT_EQ(+whole.front().Op, kOpBoxMin);
  ASSERT_EQ(HeaderRecordCount(whole.front()), int32_t(whole.size()));
  ASSERT_EQ(+whole.back().Op, kOpBlockEnd);
  uint64_t stopped = 0;
  crash.StopOnlyAt(testing::WithStartRecords({"Layer16.*", "Layer0.*"}));
  crash.ForEveryCall(Lay, script, restart, [&](const testing::TCrashPoint&, const fs::path& home) {
    ++stopped;
    ExpectSourceAndTargetWhole(home, source, block);
    testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
  });
  EXPECT_GE(stopped, 4u);
}

// Toolpath (264, 10), "Area clearing" (297, 181), yes to adding to the
// drawing of layer 0, "Clear the work area" (370, 250); the mode "R" (the
// spiral, reversed) and OK (363, 14). The path is appended to layer 0, then
// every contour of the layer is turned, the drawing's too.
TEST(ClearingPatternCrashRun, TheReversedSpiralStandsWholeInTheLayerOrNotAtAllAfterAStop) {
  const std::string script = testing::ToTheMainScreen() + "stops\n" + Click("264 10", 5) +
                             Click("297 181", 30) + "key Y\n" + Idle(30) + Click("370 250", 30) +
                             "key R\n" + Idle(20) + Click("363 14", 30) + "settle\n" + Idle(20) +
                             "close\n" + Idle(20);
  const std::string restart = testing::RestartAnswered();
  testing::CrashPointRun crash("clearing-pattern-crash");
  // The stops at the layers (the hold's copy LayerN.HLD among them), the
  // selection and the records; not at the settings the dialog stores.
  crash.StopOnlyAt(testing::WithStartRecords({"Layer*", "VekAR1.TMP*"}));
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(crash, Lay);
  crash.RunWhole(Lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(crash.Home());
  const std::string source = testing::RecordBytes(Drawing());
  const std::string after = testing::ReadWholeFile(crash.Home() / "Layer0.TMP");
  // The drawing's two rectangles turned, then the path.
  const std::string turned = testing::RecordBytes(testing::Joined(
      {testing::Square(10, 10, 60, 40, false), testing::Square(20, 20, 40, 30, false)}));
  ASSERT_GT(after.size(), turned.size() + 13 * sizeof(TElementRec)) << "no path was written";
  ASSERT_EQ(after.substr(0, turned.size()), turned);
  const uint64_t calls = crash.ForEveryCall(
      Lay, script, restart, [&](const testing::TCrashPoint&, const fs::path& home) {
        const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
        EXPECT_TRUE(layer == source || layer == after)
            << layer.size() << " bytes in layer 0, neither the drawing (" << source.size()
            << ") nor the drawing with the whole path (" << after.size() << ")";
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
      });
  EXPECT_GT(calls, 0u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
