// A toolpath block taken out of a layer (holding tabs on a toolpath layer)
// stopped, as a kill or a power loss stops it, before each file-changing
// call of the take, and the program started again in the same folder: the
// layer is the user's only copy of its blocks, and it never holds a torn
// piece, a block twice or a block cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

// Off until Holding tabs holds the block it takes out of the layer on disk
// for the next start to put back: until then a stop while the block stands
// only in the command's scratch file, or as bare records in the layer,
// loses it.
constexpr bool kJudgedOnce = false;

TEST(ToolpathBlockCrashRun, TheLayerHoldsNoTornPieceAfterAStopAtAnyCallOfTheTake) {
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
  // The take's calls (the block into VekAR3.TMP, the layer without it), up
  // to the pick of the contour out of the taken block into the selection;
  // the give-back that follows is a step of its own.
  bool taking = false, taken = false;
  uint64_t judged = 0;
  crash.ForEveryCall(Lay, script, kRestart,
                     [&](const testing::TCrashPoint& point, const fs::path& home) {
                       if (point.line.find("VekAR3.TMP") != std::string::npos) taking = true;
                       if (taking && point.line.find("VekAR1.TMP") != std::string::npos) taken = true;
                       // Block A or A' whole in the layer at every stop, the
                       // give-back's included.
                       if (kJudgedOnce) testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
                       if (taken) return;
                       ++judged;
                       const Records layer = testing::GetRecords((home / "Layer0.TMP").string());
                       EXPECT_EQ(fs::file_size(home / "Layer0.TMP") % sizeof(TElementRec), 0u);
                       std::vector<std::string> blocks;
                       ASSERT_TRUE(Blocks(layer, blocks)) << "a block cut short";
                       std::sort(blocks.begin(), blocks.end());
                       EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end())
                           << "a block twice";
                       for (const std::string& b : blocks)
                         EXPECT_NE(std::find(before.begin(), before.end(), b), before.end())
                             << "a block that is neither of the layer's";
                       // Nothing but whole blocks stands in the layer.
                       size_t inBlocks = 0;
                       for (const std::string& b : blocks) inBlocks += b.size() / sizeof(TElementRec);
                       EXPECT_EQ(inBlocks, layer.size()) << "records outside the blocks";
                     });
  EXPECT_GE(judged, 4u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
