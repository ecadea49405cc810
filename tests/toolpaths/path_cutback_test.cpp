// Resuming a toolpath from a position and keeping one tool block: both cut
// a toolpath file back, and both must leave it whole when the cut cannot be
// written.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"
#include "toolpaths/path_resume.h"
#include "toolpaths/tool_block.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::Move;
using testing::Records;

const TBoxRec kBox{{1, 0, 0}, {5, 10, 5}};

class PathCutBack : public testing::ToolTableFolder {
 protected:
  // Appends a block and returns the record number of its op-1 record.
  int32_t AddBlock(const char* tool, const Records& path) {
    return testing::AppendHeaderBlock("PATH.TMP", testing::MakeTool({tool, 1, 1, 0, 0, 3, 1}), path);
  }
  static bool Same(const TElementRec& a, const TElementRec& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
  static void ExpectPoint(const TElementRec& r, uint8_t op, float x, float y, float z = 0) {
    EXPECT_EQ(+r.Op, +op);
    EXPECT_FLOAT_EQ(r.X, x);
    EXPECT_FLOAT_EQ(r.Y, y);
    EXPECT_FLOAT_EQ(r.Z, z);
  }
  // Only the file itself (and the session log) is left in the folder.
  void ExpectNoOtherFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "PATH.TMP" || name == "MENUREC.TXT" || name == kTextFileName ||
                  name == "ZARN.PAR")
          << name;
    }
  }
};

TEST_F(PathCutBack, FromADrawTheFileHoldsHeaderMoveAndTheRestOfTheCut) {
  AddBlock("A", {Move(0, 0), Draw(5, 0), Draw(10, 0), Draw(10, 5)});
  const Records before = GetRecords("PATH.TMP");
  ASSERT_EQ(before.size(), 17u);
  ASSERT_TRUE(WriteFileFromPosition("PATH.TMP", 0, 14));  // the draw to (10, 0)
  const Records r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), 15u);
  for (size_t i = 1; i < 12; ++i) EXPECT_TRUE(Same(r[i], before[i])) << i;
  EXPECT_EQ(+r[0].Op, +kOpBoxMin);
  EXPECT_EQ(ElementRecRawZ(r[0]), 15);
  ExpectPoint(r[12], kOpMove, 10, 0);
  ExpectPoint(r[13], kOpDraw, 10, 5);
  EXPECT_EQ(+r[14].Op, +kOpBlockEnd);
}

TEST_F(PathCutBack, FromA3DRecordTheMoveIsFollowedByThatRecordAndLaterBlocksStay) {
  AddBlock("A", {Move(0, 0), Draw3D(5, 0, 1), Draw3D(10, 0, 2)});
  const int32_t second = AddBlock("B", {Move(1, 1), Draw(2, 2)});
  const Records before = GetRecords("PATH.TMP");
  ASSERT_TRUE(WriteFileFromPosition("PATH.TMP", 0, 13));
  const Records r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), 16u + (before.size() - size_t(second)));
  ExpectPoint(r[12], kOpMove, 5, 0, 1);
  ExpectPoint(r[13], kOpDraw3D, 5, 0, 1);
  ExpectPoint(r[14], kOpDraw3D, 10, 0, 2);
  EXPECT_EQ(ElementRecRawZ(r[0]), 16);
  for (size_t i = size_t(second); i < before.size(); ++i)
    EXPECT_TRUE(Same(r[16 + i - size_t(second)], before[i])) << i;
}

TEST_F(PathCutBack, IndexCountsContoursBlocksAndLengths) {
  AddBlock("A", {Move(0, 0), Draw(3, 4), Move(10, 0), Draw(10, 2)});
  AddBlock("B", {Move(0, 0), Draw(0, 1)});
  TPathIndex index;
  ASSERT_TRUE(BuildPathIndex("PATH.TMP", index));
  EXPECT_EQ(index.RecordCount, 32);
  EXPECT_EQ(index.ToolCount, 2);
  EXPECT_EQ(index.BlockCount, 2);
  ASSERT_EQ(index.ContourCount, 3);
  EXPECT_FLOAT_EQ(index.TotalLength, 8);
  const int32_t contours[3][2] = {{12, 13}, {14, 15}, {29, 30}};
  const float lengths[3] = {5, 2, 1};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(index.Contours[size_t(c)].Start, contours[c][0]) << c;
    EXPECT_EQ(index.Contours[size_t(c)].End, contours[c][1]) << c;
    EXPECT_FLOAT_EQ(index.Contours[size_t(c)].Length, lengths[c]) << c;
  }
  // A contour counts for the block in which it is closed, that is when the
  // next move (or the end of the file) is read: the second contour of block
  // 1 closes in block 2, the last one after every block.
  EXPECT_EQ(index.Blocks[0].Start, 0);
  EXPECT_EQ(index.Blocks[0].End, 16);
  EXPECT_FLOAT_EQ(index.Blocks[0].Length, 5);
  EXPECT_EQ(index.Blocks[1].Start, 17);
  EXPECT_EQ(index.Blocks[1].End, 31);
  EXPECT_FLOAT_EQ(index.Blocks[1].Length, 2);
}

TEST_F(PathCutBack, IndexRefusesFilesBeyondItsTables) {
  Records blocks;
  for (int i = 0; i < 200; ++i) blocks.insert(blocks.end(), {{kOpBoxMin, 0, 0, 0}, {kOpBlockEnd, 0, 0, 0}});
  testing::PutRecords("PATH.TMP", blocks);
  TPathIndex index;
  EXPECT_TRUE(BuildPathIndex("PATH.TMP", index));
  blocks.insert(blocks.end(), {{kOpBoxMin, 0, 0, 0}, {kOpBlockEnd, 0, 0, 0}});
  testing::PutRecords("PATH.TMP", blocks);
  EXPECT_FALSE(BuildPathIndex("PATH.TMP", index));
  Records contours;
  for (int i = 0; i < 99999; ++i) contours.insert(contours.end(), {Move(0, 0), Draw(1, 0)});
  testing::PutRecords("PATH.TMP", contours);
  EXPECT_TRUE(BuildPathIndex("PATH.TMP", index));
  contours.insert(contours.end(), {Move(0, 0), Draw(1, 0)});
  testing::PutRecords("PATH.TMP", contours);
  EXPECT_FALSE(BuildPathIndex("PATH.TMP", index));
  // The interaction refuses such a file with a message and leaves it alone.
  const std::string before = ReadFile("PATH.TMP");
  EXPECT_EQ(testing::CountMessageBoxes([] { ResumeFromPosition("PATH.TMP"); }), 1u);
  EXPECT_EQ(ReadFile("PATH.TMP"), before);
}

TEST_F(PathCutBack, KeepingTheFirstToolLeavesExactlyItsBlock) {
  AddBlock("A", {Move(0, 0), Draw(5, 0)});
  const int32_t second = AddBlock("B", {Move(1, 1), Draw(2, 2)});
  AddBlock("C", {Move(3, 3), Draw(4, 4)});
  const Records before = GetRecords("PATH.TMP");
  ASSERT_TRUE(KeepToolBlockFrom("PATH.TMP", 4));
  Records r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), size_t(second));
  for (size_t i = 0; i < r.size(); ++i) EXPECT_TRUE(Same(r[i], before[i])) << i;
  // The middle one: from its op-1 record through its op 9.
  testing::PutRecords("PATH.TMP", before);
  ASSERT_TRUE(KeepToolBlockFrom("PATH.TMP", second + 4));
  r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), 15u);
  EXPECT_TRUE(Same(r[0], before[size_t(second)]));
  EXPECT_EQ(+r[14].Op, +kOpBlockEnd);
  // A block without op 9 is kept to the end of the file.
  const int32_t third = second + 15;
  testing::PutRecords("PATH.TMP", Records(before.begin() + third, before.end() - 1));
  ASSERT_TRUE(KeepToolBlockFrom("PATH.TMP", 4));
  EXPECT_EQ(GetRecords("PATH.TMP").size(), 14u);
}

TEST_F(PathCutBack, AFileWithoutToolHeadersShowsText42AndStays) {
  WriteFile(kTextFileName, testing::MakeTextFile({{42, "No data!"}}, 5000));
  OpenTextFile();
  testing::PutRecords("PATH.TMP", {Move(0, 0), Draw(1, 1)});
  const std::string before = ReadFile("PATH.TMP");
  EXPECT_EQ(testing::CountMessageBoxes([] { KeepOneToolBlock("PATH.TMP"); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("No data!"), std::string::npos);
  EXPECT_EQ(ReadFile("PATH.TMP"), before);
}

TEST_F(PathCutBack, ACutThatCannotBeWrittenLeavesTheFileAndNoBackup) {
  AddBlock("A", {Move(0, 0), Draw(5, 0), Draw(10, 0), Draw(10, 5)});
  AddBlock("B", {Move(1, 1), Draw(2, 2)});
  const std::string before = ReadFile("PATH.TMP");
  {
    testing::FileSizeLimit limit(100);
    PendingErrorCode = 0;
    EXPECT_FALSE(WriteFileFromPosition("PATH.TMP", 0, 14));
    EXPECT_EQ(PendingErrorCode, kErrBlock);
    PendingErrorCode = 0;
    EXPECT_FALSE(KeepToolBlockFrom("PATH.TMP", 4));
  }
  PendingErrorCode = 0;
  EXPECT_EQ(ReadFile("PATH.TMP"), before);
  ExpectNoOtherFiles();
}

class ResumeMenu : public testing::DialogFolder {
 protected:
  ResumeMenu()
      : DialogFolder({{787, "OK"}, {854, "Start"}, {1972, "Start here?"}, {2920, "a"},
                      {2921, "b"}, {2922, "c"}, {2923, "Pick"}, {2924, "Position"}}) {}
};

TEST_F(ResumeMenu, AnsweringNoKeepsTheMenuAndTheFileAsItWas) {
  testing::AppendHeaderBlock("PATH.TMP", testing::MakeTool({"A", 1, 1, 0, 0, 3, 1}),
                             {Move(0, 0), Draw(5, 0), Draw(10, 0), Draw(10, 5)});
  const std::string before = ReadFile("PATH.TMP");
  // The menu opens at the pointer, (40, 100): a title band of 24, items 21
  // high from 4 below it, right of the picture column (170 + 4 + 8 wide).
  MouseX = 40;
  MouseY = 100;
  const int32_t x = 40 + 182 + 20, okY = 100 + 24 + 4 + 6 * 21 + 10;
  std::deque<platform::Message> steps = {testing::MoveTo(40, 100)};
  for (const auto& m : testing::ClickAt(x, okY)) steps.push_back(m);
  Key(steps, "Esc");  // the question: no
  for (const auto& m : testing::RightClickAt(x, okY)) steps.push_back(m);  // the menu: closed
  testing::UseFieldFeed(std::move(steps));
  const uint32_t boxes = LastMessageBox().shownCount;
  ResumeFromPosition("PATH.TMP");
  testing::SettleInput();
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1) << "the question was asked once";
  EXPECT_NE(LastMessageBox().text.find("Start here?"), std::string::npos);
  EXPECT_EQ(ReadFile("PATH.TMP"), before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
