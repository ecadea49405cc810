/*
 * Sorts the tool blocks of small path files and reads the resulting block order back. AddBlock
 * puts a built header, a few draw records and an end record behind what PATH.TMP already holds,
 * with the block's id as the X of the draws; Order collects those ids again, so an expected list
 * such as {2, 3, 1} names blocks by id, not by station. A sort rewrites PATH.TMP, so a second sort
 * in the same test starts from the order the first one left. Other cases cover runs that must
 * leave the file alone: fewer than two blocks, a closed menu, a failed write.
 */
#include "machining/path_block_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/element_files.h"
#include "machining/header_tools.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CountMessageBoxes;
using testing::GetRecords;
using testing::MakeTool;
using testing::PutRecords;
using testing::Records;

class PathBlockSortTest : public testing::ToolTableFolder {
 protected:
  // Appends a block whose path is `marks` draw records with X = id, so the
  // order of the blocks can be read back from the file.
  void AddBlock(const TToolRec& tool, float id, int marks = 2) {
    TElementFileHeader h;
    BuildElementFileHeader(0, tool, h, KindBits(kKindContour));
    Records file = GetRecords("PATH.TMP");
    file.insert(file.end(), h.Records, h.Records + 12);
    for (int i = 0; i < marks; ++i) file.push_back(testing::Draw(id, float(i)));
    file.push_back(h.Records[12]);
    // The first record of a block carries the block's record count in its raw Z: 12 header
    // records, the marks and the end record. With two marks that is 15, written at index size -
    // 15, where the new block begins.
    SetElementRecRawZ(file[file.size() - size_t(marks) - 13], 13 + marks);
    PutRecords("PATH.TMP", file);
  }
  // The ids of the blocks in file order.
  std::vector<float> Order() {
    std::vector<float> ids;
    const Records r = GetRecords("PATH.TMP");
    // A block start is known by two header records, kOpBoxMin and op 150 four records later; the
    // first mark lies 12 behind the start. Adding 12 to i, not subtracting it from the unsigned
    // size, keeps the loop from running on an empty file.
    for (size_t i = 0; i + 12 < r.size(); ++i)
      if (r[i].Op == kOpBoxMin && r[i + 4].Op == 150) ids.push_back(float(r[i + 12].X));
    return ids;
  }
  TToolRec Station(uint16_t s, float tip = 0.1f, float flank = 30.0f) {
    return MakeTool({"T", s, tip, flank, 0, 2, 0.5f});
  }
  void SetUp() override {
    ToolTableFolder::SetUp();
    PutRecords("PATH.TMP", {});
  }
};

TEST_F(PathBlockSortTest, StationKeysOrderBlocksAndEqualKeysComeInReverseFileOrder) {
  AddBlock(Station(2), 1);
  AddBlock(Station(1), 2);
  AddBlock(Station(2), 3);
  const Records before = GetRecords("PATH.TMP");
  SortPathBlocks("PATH.TMP", kSortStationUp);
  // Ids 1, 2, 3 have stations 2, 1, 2: station 1 comes first, then the two blocks of station 2
  // with the later one ahead.
  EXPECT_EQ(Order(), (std::vector<float>{2, 3, 1}));
  EXPECT_EQ(GetRecords("PATH.TMP").size(), before.size());
  EXPECT_FALSE(Exists("PATH.BAK"));

  SortPathBlocks("PATH.TMP", kSortStationDown);
  // The file now reads 2, 3, 1, so the equal pair 3, 1 turns round once more and station 1 goes
  // last.
  EXPECT_EQ(Order(), (std::vector<float>{1, 3, 2}));
}

TEST_F(PathBlockSortTest, ReverseKeyAndTheLastBlockKeepsEverythingToTheEnd) {
  AddBlock(Station(1), 1);
  AddBlock(Station(2), 2);
  AddBlock(Station(3), 3, 5);
  // Records behind the last block's op 9 travel with it.
  Records r = GetRecords("PATH.TMP");
  r.push_back(testing::Move(77, 77));
  PutRecords("PATH.TMP", r);
  SortPathBlocks("PATH.TMP", kSortReverse);
  EXPECT_EQ(Order(), (std::vector<float>{3, 2, 1}));
  const Records sorted = GetRecords("PATH.TMP");
  ASSERT_EQ(sorted.size(), r.size());
  // Block 3 has 12 + 5 + 1 = 18 records, so its end is at index 17 and the extra move follows at
  // 18, ahead of block 2.
  EXPECT_EQ(sorted[17].Op, kOpBlockEnd);
  EXPECT_FLOAT_EQ(float(sorted[18].X), 77.0f);
}

TEST_F(PathBlockSortTest, ValueAndNameKeys) {
  TToolRec a = Station(1, 0.5f), b = Station(2, 0.1f), c = Station(3, 0.3f);
  // The name starts with its length byte. The literal is split because the letters a to f would
  // otherwise be read as further hex digits of the escape.
  std::memcpy(a.Name, "\x03" "abc", 4);
  std::memcpy(b.Name, "\x02" "ab", 3);
  std::memcpy(c.Name, "\x03" "Abd", 4);
  AddBlock(a, 1);
  AddBlock(b, 2);
  AddBlock(c, 3);
  SortPathBlocks("PATH.TMP", kSortTipRadius);
  EXPECT_EQ(Order(), (std::vector<float>{2, 3, 1}));
  SortPathBlocks("PATH.TMP", kSortName);  // byte order: "Abd" < "ab" < "abc"
  EXPECT_EQ(Order(), (std::vector<float>{3, 2, 1}));
}

TEST_F(PathBlockSortTest, FewerThanTwoBlocksWarnAndLeaveTheFile) {
  PutRecords("PATH.TMP", {testing::Move(1, 1)});
  EXPECT_EQ(CountMessageBoxes([] { SortPathBlocks("PATH.TMP", kSortStationUp); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "The path file holds no block.");
  PutRecords("PATH.TMP", {});
  AddBlock(Station(1), 1);
  const Records one = GetRecords("PATH.TMP");
  EXPECT_EQ(CountMessageBoxes([] { SortPathBlocks("PATH.TMP", kSortReverse); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "The path file holds one block.");
  EXPECT_EQ(GetRecords("PATH.TMP").size(), one.size());
  EXPECT_FALSE(Exists("PATH.BAK"));
}

TEST_F(PathBlockSortTest, OneWarningPerStationWithDifferentToolShapes) {
  AddBlock(Station(1, 0.1f, 15), 1);
  AddBlock(Station(1, 0.1f, 10), 2);
  AddBlock(Station(1, 0.2f, 10), 3);
  AddBlock(Station(2), 4);
  AddBlock(Station(2), 5);
  EXPECT_EQ(CountMessageBoxes([] { SortPathBlocks("PATH.TMP", kSortStationUp); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("Changer station"), std::string::npos);
  EXPECT_NE(LastMessageBox().text.find(" 1\r\n"), std::string::npos);
  // The warning does not stop the sort. Station 1 differs in flank angle and in tip radius yet
  // brings one box, and station 2 with equal tools brings none.
  EXPECT_EQ(Order(), (std::vector<float>{3, 2, 1, 5, 4}));
}

TEST_F(PathBlockSortTest, ClosingTheKeyMenuWithoutAChoiceSortsNothing) {
  AddBlock(Station(2), 1);
  AddBlock(Station(1), 2);
  const std::string before = ReadFile("PATH.TMP");
  testing::UseScriptedInput({});  // the right click closes the menu
  // Preset to a positive value, so the check below fails if the menu leaves the key untouched.
  int16_t key = 99;
  ChooseBlockSortKey(key);
  EXPECT_LE(key, 0);
  SortPathFileByTool("PATH.TMP");
  EXPECT_EQ(ReadFile("PATH.TMP"), before);
  platform::UseHeadlessBackend(800, 600);
}

TEST_F(PathBlockSortTest, AFailedWriteLeavesThePathFileAsItWas) {
  // Stations 3, 2, 1 make the sort change the order, and 300 marks a block give 939 records,
  // enough to run into the size limit below.
  for (int i = 0; i < 3; ++i) AddBlock(Station(uint16_t(3 - i)), float(i), 300);
  const std::string before = ReadFile("PATH.TMP");
  {
    testing::FileSizeLimit limit(4000);
    SortPathBlocks("PATH.TMP", kSortStationUp);
  }
  EXPECT_EQ(ReadFile("PATH.TMP"), before);
  EXPECT_FALSE(Exists("PATH.BAK"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
