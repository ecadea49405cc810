// A toolpath block taken out of a layer (holding tabs on a toolpath layer)
// stopped, as a kill or a power loss stops it, before each file-changing
// call of the command, and the program started again in the same folder:
// the layer is the user's only copy of its blocks, and it holds block A
// whole as before the command or A' whole as after it, never a torn piece,
// a block twice, a block cut short or its records outside any block.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/held_aside.h"
#include "machining/toolpath_header.h"
#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"
#include "support/tool_fixture.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;
using testing::Records;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
const std::string kRestart =
    Idle(60) + "key Enter\n" + Idle(20) + "close\n" + Idle(20) + "key Enter\n" + Idle(20);

// Layer 0, a toolpath layer: block A, the square (10, 10)-(20, 20), and
// block B, the rectangle (30, 30)-(90, 75), each with its header and end.
void Lay(const fs::path& home) {
  const std::string layer = (home / "Layer0.TMP").string();
  testing::PutRecords(layer, {});
  TToolRec tool = testing::MakeTool({"Cutter", 1, 1.5f, 0, 0, 4, 2});
  tool.FeedXY = 1;
  testing::AppendHeaderBlock(layer, tool, testing::Square(10, 10, 20, 20));
  testing::AppendHeaderBlock(layer, tool, testing::Square(30, 30, 90, 75));
  for (const char* name : {"Layer1.TMP", "Layer2.TMP", "VekAR1.TMP"})
    testing::PutRecords((home / name).string(), {});
}

// The blocks of the records, each from its header (op 1) through its end
// (op 9) as its bytes; false when a block is cut short (its header's count
// is not its length).
bool Blocks(const Records& records, std::vector<std::string>& blocks) {
  blocks.clear();
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].Op != kOpBoxMin) continue;
    const int32_t count = HeaderRecordCount(records[i]);
    if (count < 13 || i + size_t(count) > records.size() ||
        records[i + size_t(count) - 1].Op != kOpBlockEnd)
      return false;
    blocks.emplace_back(reinterpret_cast<const char*>(&records[i]), size_t(count) * sizeof(TElementRec));
    i += size_t(count) - 1;
  }
  return true;
}

TEST(ToolpathBlockCrashRun, TheLayerHoldsBlockAOrItsTabbedFormWholeAfterAStopAtAnyCall) {
  // Toolpath (264, 10), Holding tabs (320, 368), the dialog's OK (F1), a
  // click on block A's bottom edge at (15, 10), the right button to end.
  const std::string script = kStarted + "stops\n" + Click("264 10", 10) + Click("320 368", 30) +
                             "key F1\n" + Idle(30) + Click("117 471", 30) +
                             "click 117 471 right\n" + Idle(30) + "close\n" + Idle(20);
  testing::CrashPointRun crash("toolpath-block-crash");
  std::vector<std::string> before;
  {
    const fs::path folder = crash.Home().parent_path() / "toolpath-block-laid";
    fs::create_directories(folder);
    Lay(folder);
    ASSERT_TRUE(Blocks(testing::GetRecords((folder / "Layer0.TMP").string()), before));
    ASSERT_EQ(before.size(), 2u);
    fs::remove_all(folder);
  }
  // The command run whole takes block A out and gives it back changed.
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(crash, Lay);
  crash.RunWhole(Lay, script, kRestart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(crash.Home());
  std::vector<std::string> whole;
  ASSERT_TRUE(Blocks(testing::GetRecords((crash.Home() / "Layer0.TMP").string()), whole));
  ASSERT_EQ(whole.size(), 2u);
  ASSERT_NE(std::find(whole.begin(), whole.end(), before[1]), whole.end());
  ASSERT_EQ(std::find(whole.begin(), whole.end(), before[0]), whole.end())
      << "block A came back unchanged: the command did not run";
  // Block A changed into A' (its tab) and put back behind B.
  std::vector<std::string> after = whole;
  std::sort(after.begin(), after.end());
  std::vector<std::string> sortedBefore = before;
  std::sort(sortedBefore.begin(), sortedBefore.end());
  // Every call of the command on the layer, the selection, the taken block
  // and the record of the holds: the take of the block out of the layer,
  // the pick of its contour, the give-back and the close of the block alike.
  crash.StopOnlyAt(testing::WithStartRecords({"Layer0.*", "VekAR1*", "VekAR3*"}));
  uint64_t judged = 0;
  crash.ForEveryCall(Lay, script, kRestart,
      [&](const testing::TCrashPoint&, const fs::path& home) {
        ++judged;
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
        const Records layer = testing::GetRecords((home / "Layer0.TMP").string());
        EXPECT_EQ(fs::file_size(home / "Layer0.TMP") % sizeof(TElementRec), 0u);
        std::vector<std::string> blocks;
        ASSERT_TRUE(Blocks(layer, blocks)) << "a block cut short";
        std::sort(blocks.begin(), blocks.end());
        EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end())
            << "a block twice";
        for (const std::string& b : blocks)
          EXPECT_TRUE(std::find(before.begin(), before.end(), b) != before.end() ||
                      std::find(whole.begin(), whole.end(), b) != whole.end())
              << "a block that is neither of the layer's";
        // Block A whole, or A' whole: the layer as before the
        // command or as after it.
        EXPECT_TRUE(blocks == sortedBefore || blocks == after)
            << blocks.size() << " blocks, neither A and B nor A' and B";
        // Nothing but whole blocks stands in the layer.
        size_t inBlocks = 0;
        for (const std::string& b : blocks) inBlocks += b.size() / sizeof(TElementRec);
        EXPECT_EQ(inBlocks, layer.size()) << "records outside the blocks";
        // Nor does a piece of a block stand selected.
        EXPECT_TRUE(testing::GetRecords((home / "VekAR1.TMP").string()).empty())
            << "records left selected";
      });
  EXPECT_GE(judged, 20u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
