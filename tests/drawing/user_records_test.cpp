// The crash rows' judge of the user's records over folders laid by hand:
// the states a stopped command leaves, the sound ones passed and each loss,
// doubling, stray piece or misplaced unit named.
#include "support/user_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;
using testing::TRecordUnit;
using testing::TUserRecords;

// A toolpath block around the path: its twelve header records (op 1 holding
// the block's record count), the path, the block's end.
Records Block(const Records& path) {
  Records block = {{kOpBoxMin, 0, 0, 0}, {kOpBoxMax, 0, 0, 0}, {kOpHeader6, 0, 0, 0},
                   {kOpHeader7, 0, 0, 0}};
  for (int op = kOpToolFirst; op <= kOpToolLast; ++op) block.push_back({uint8_t(op), 0, 0, 0});
  block.insert(block.end(), path.begin(), path.end());
  block.push_back({kOpBlockEnd, 0, 0, 0});
  SetElementRecRawZ(block[0], int32_t(block.size()));
  return block;
}

class UserRecordsJudgeTest : public testing::TempProgramFolder {
 protected:
  // Lays the files (every other layer and the selection empty) and reads
  // what a start finds.
  TUserRecords Laid(const std::vector<std::pair<std::string, Records>>& files) {
    for (const char* name : {"Layer0.TMP", "Layer1.TMP", "Layer2.TMP", "VekAR1.TMP", "VekAR3.TMP"})
      testing::PutRecords(Path(name), {});
    for (const auto& [name, records] : files) testing::PutRecords(Path(name), records);
    return testing::UserRecordsOf(Path(""));
  }
};

// The layout of the toolpath block row: layer 0 holds block A (the square
// (10, 10)-(20, 20)) and block B (the rectangle (30, 30)-(90, 75)); the
// command gives A back as A' (the square with its tabs: here one more
// vertex on its bottom edge).
TEST_F(UserRecordsJudgeTest, AToolpathLayerStandsWithEachBlockOnceAsBeforeOrAsAfter) {
  const Records square = testing::Square(10, 10, 20, 20);
  const Records a = Block(square), b = Block(testing::Square(30, 30, 90, 75));
  const Records tabbed = Block({testing::Move(10, 10), testing::Draw(15, 10), testing::Draw(20, 10),
                                testing::Draw(20, 20), testing::Draw(10, 20), testing::Draw(10, 10)});
  const TUserRecords before = Laid({{"Layer0.TMP", testing::Joined({a, b})}});
  const TUserRecords after = Laid({{"Layer0.TMP", testing::Joined({b, tabbed})}});
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Records>> files;
    std::vector<std::string> named;  // what the faults must name; none: sound
  };
  const std::string blockA = "the toolpath block of 18 records whose path starts at (10, 10)";
  const std::string blockATabbed = "the toolpath block of 19 records whose path starts at (10, 10)";
  const Case cases[] = {
      {"as before", {{"Layer0.TMP", testing::Joined({a, b})}}, {}},
      {"as after, in another order", {{"Layer0.TMP", testing::Joined({tabbed, b})}}, {}},
      {"A taken into the selection", {{"Layer0.TMP", b}, {"VekAR1.TMP", a}}, {}},
      // The take stopped with A only in the command's scratch file.
      {"A only in VekAR3.TMP", {{"Layer0.TMP", b}, {"VekAR3.TMP", a}},
       {blockA + " missing (0 of 1; it stood in Layer0.TMP)"}},
      // The layer rewritten with A's path but not its header and end.
      {"A's bare path in the layer",
       {{"Layer0.TMP", testing::Joined({b, square})}},
       {blockA + " missing", "the contour of 5 records from (10, 10) stands, which is no unit"}},
      {"A and A' both", {{"Layer0.TMP", testing::Joined({a, b, tabbed})}},
       {blockATabbed + " stands, which is no unit of this state",
        blockA + " stands, which is no unit of this state"}},
      {"B twice", {{"Layer0.TMP", testing::Joined({a, b})}, {"VekAR1.TMP", b}},
       {"stands 2 times, not 1 (in Layer0.TMP, VekAR1.TMP)"}},
      {"A in another layer", {{"Layer0.TMP", b}, {"Layer2.TMP", a}},
       {blockA + " stands in Layer2.TMP, where it stood neither before nor after the command "
                 "(before: Layer0.TMP; after: none)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string faults = testing::UserRecordFaults(before, after, Laid(c.files));
    if (c.named.empty()) EXPECT_EQ(faults, "");
    for (const std::string& text : c.named) EXPECT_NE(faults.find(text), std::string::npos) << faults;
  }
  // A record cut short at the layer's end is a piece of its own.
  Laid({{"Layer0.TMP", testing::Joined({a, b})}});
  {
    std::ofstream(Path("Layer0.TMP"), std::ios::binary | std::ios::app) << "torn";
  }
  const std::string faults = testing::UserRecordFaults(before, after, testing::UserRecordsOf(Path("")));
  EXPECT_NE(faults.find("a torn record of 4 bytes stands"), std::string::npos) << faults;
}

// A command that saves the drawing and then clears the layers: the drawing
// pool and the saved file's pool each as before or as after, and the
// drawing, which the command keeps in the saved file, never in neither.
TEST_F(UserRecordsJudgeTest, ADrawingTheCommandSavesStandsInTheLayersOrTheSavedFileOrBoth) {
  const std::string r0 = testing::RecordBytes(testing::Square(10, 10, 30, 20));
  const std::string r2 = testing::RecordBytes(testing::Square(40, 10, 60, 20));
  const auto records = [&](std::vector<TRecordUnit> drawing, std::vector<TRecordUnit> saved) {
    TUserRecords r;
    r.saved = {"A.SLD"};
    r.pools[testing::kDrawingPool] = std::move(drawing);
    r.pools["A.SLD"] = std::move(saved);
    return r;
  };
  const std::vector<TRecordUnit> layers = {{"Layer0.TMP", r0}, {"Layer2.TMP", r2}};
  const std::vector<TRecordUnit> file = {{"A.SLD layer 0", r0}, {"A.SLD layer 2", r2}};
  const TUserRecords before = records(layers, {}), after = records({}, file);
  EXPECT_EQ(testing::UserRecordFaults(before, after, before), "");
  EXPECT_EQ(testing::UserRecordFaults(before, after, after), "");
  EXPECT_EQ(testing::UserRecordFaults(before, after, records(layers, file)), "");
  const std::string lost = testing::UserRecordFaults(before, after, records({}, {}));
  EXPECT_NE(lost.find("the contour of 5 records from (10, 10), which stands before the command "
                      "and after it, stands in no file a start reads"),
            std::string::npos)
      << lost;
  EXPECT_NE(lost.find("from (40, 10), which stands before"), std::string::npos) << lost;
  // Half cleared: layer 2 gone, layer 0 left, no saved file.
  const std::string half = testing::UserRecordFaults(before, after, records({layers[0]}, {}));
  EXPECT_NE(half.find("In the drawing the user's records stand neither as before"),
            std::string::npos)
      << half;
  EXPECT_NE(half.find("from (40, 10) missing (0 of 1; it stood in Layer2.TMP)"), std::string::npos)
      << half;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
