#include "machining/job_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/element_file_utils.h"
#include "machining/cam_edit_database.h"
#include "machining/job_table.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::MakeTool;
using testing::Move;
using testing::PutRecords;
using testing::Records;

class JobListTest : public testing::MachiningDialogFolder {
 protected:
  void SetUp() override {
    MachiningDialogFolder::SetUp();
    PutRecords("JOB.TMP", {});
    state_ = std::make_unique<TJobListState>();
    state_->File = "JOB.TMP";
  }
  // Appends block `id`: a tool whose station is the id and a square at X = id.
  void AddBlock(uint16_t id, float depth = 0) {
    int32_t start = 0;
    const TToolRec tool = MakeTool({.name = "T", .station = id, .tip = 0.1f, .depth = 1});
    testing::AppendToolBlock("JOB.TMP", tool, 0,
                             {Move(id, 0), Draw3D(id + 1, 0, depth), Draw3D(id + 1, 1, depth),
                              Draw3D(id, 1, depth), Draw3D(id, 0, depth)},
                             TBoxRec{}, start);
  }
  void AddStray() {
    Records r = GetRecords("JOB.TMP");
    r.push_back({kOpLayer, 3, 0, 0});
    PutRecords("JOB.TMP", r);
  }
  // The station of each block of the file, in order.
  std::vector<int> Stations() {
    std::vector<int> s;
    for (const TElementRec& r : GetRecords("JOB.TMP"))
      if (r.Op == 157) s.push_back(int(std::nearbyint(float(r.Z))));
    return s;
  }
  void Read() { RereadJobTable(*state_, false); }
  std::unique_ptr<TJobListState> state_;
};

TEST_F(JobListTest, TableListsAtMost199BlocksAndCountsTheRest) {
  for (uint16_t i = 1; i <= 250; ++i) AddBlock(i);
  auto table = std::make_unique<TJobTable>();
  int16_t count = 0;
  EXPECT_EQ(ReadJobTable("JOB.TMP", *table, count, false), 250);
  EXPECT_EQ(count, 199);
  // Each block: 12 header records, 5 path records and the op 9.
  EXPECT_EQ(int32_t((*table)[198].Start), 198 * 18);
  EXPECT_EQ(int32_t((*table)[198].End), 198 * 18 + 17);
  EXPECT_EQ(+(*table)[198].Tool.Station, 199);
  EXPECT_EQ(+(*table)[0].Tool.MachiningKind, 50);
  // A click at the last block of the file still selects no block past 199.
  EXPECT_EQ(NearestJobBlock("JOB.TMP", 250, 0), 198);
  EXPECT_EQ(NearestJobBlock("JOB.TMP", 3, 0), 2);
  EXPECT_EQ(NearestJobBlock("JOB.TMP", 20000, 0), -1);
}

TEST_F(JobListTest, PathLengthAddsPlungesAndThreeDimensionalSteps) {
  int32_t start = 0;
  testing::AppendToolBlock("JOB.TMP", MakeTool({.name = "T", .station = 1, .depth = 2}), 0,
                           {Move(0, 0), Draw(3, 4), Draw3D(3, 4, 2)}, TBoxRec{}, start);
  Read();
  // 5 along the draw, 2 for its plunge, 2 down to the 3D point.
  EXPECT_FLOAT_EQ(state_->Table[0].Tool.PathUsed, 9);
}

TEST_F(JobListTest, MovingTheLastBlockFirstRewritesTheFileWithoutStrays) {
  AddBlock(1);
  AddStray();
  AddBlock(2);
  AddBlock(3);
  Read();
  ASSERT_EQ(state_->Count, 3);
  MoveJobEntry(state_->Table, state_->Count, 2, 0);
  ASSERT_TRUE(ApplyJobOrder("JOB.TMP", state_->Table, state_->Count));
  EXPECT_EQ(Stations(), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(GetRecords("JOB.TMP").size(), 3u * 18);
  // The table took the new positions.
  EXPECT_EQ(int32_t(state_->Table[1].Start), 18);
  EXPECT_EQ(+state_->Table[1].Tool.Station, 1);
}

TEST_F(JobListTest, MoveEntryClosesUpTheOthers) {
  TJobTable table{};
  for (int i = 0; i < 5; ++i) table[size_t(i)].Start = i;
  MoveJobEntry(table, 5, 4, 1);
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) order.push_back(int32_t(table[size_t(i)].Start));
  EXPECT_EQ(order, (std::vector<int>{0, 4, 1, 2, 3}));
  MoveJobEntry(table, 5, 0, 4);
  order.clear();
  for (int i = 0; i < 5; ++i) order.push_back(int32_t(table[size_t(i)].Start));
  EXPECT_EQ(order, (std::vector<int>{4, 1, 2, 3, 0}));
  MoveJobEntry(table, 5, 0, 7);  // out of range: nothing moves
  EXPECT_EQ(int32_t(table[0].Start), 4);
}

TEST_F(JobListTest, DeletionKeepsTheLastBlockAndRefusesLongFiles) {
  AddBlock(1);
  AddBlock(2);
  Read();
  state_->Selected = 0;
  EXPECT_TRUE(DeleteJobBlock(*state_));
  EXPECT_EQ(Stations(), (std::vector<int>{2}));
  // The only block stays, with a warning.
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(DeleteJobBlock(*state_)); }), 1u);
  EXPECT_EQ(Stations(), (std::vector<int>{2}));
  // More than 199 blocks: the table would lose the later ones.
  for (uint16_t i = 3; i <= 201; ++i) AddBlock(i);
  Read();
  const size_t size = GetRecords("JOB.TMP").size();
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(DeleteJobBlock(*state_)); }), 1u);
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(RunJobOrderDialog(*state_)); }), 1u);
  EXPECT_EQ(GetRecords("JOB.TMP").size(), size);
}

TEST_F(JobListTest, ShortWriteLeavesTheFileAsItWas) {
  for (uint16_t i = 1; i <= 20; ++i) AddBlock(i);
  Read();
  const Records before = GetRecords("JOB.TMP");
  {
    testing::FileSizeLimit limit(2000);
    EXPECT_FALSE(ReplaceJobBlock("JOB.TMP", "", state_->Table[0]));
  }
  const Records after = GetRecords("JOB.TMP");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(TElementRec)), 0);
}

TEST_F(JobListTest, DepthLayersOfABlockAndTheirRemoval) {
  AddBlock(1, 3);
  AddBlock(2, 3);
  const Records original = GetRecords("JOB.TMP");
  Read();
  state_->Selected = 1;
  FeedKeys({"F1"});
  ASSERT_TRUE(ApplyBlockDepthLayers(*state_));
  EXPECT_EQ(state_->Count, 2);
  EXPECT_EQ(+state_->Table[0].Tool.DepthPassMarker, 0);
  EXPECT_EQ(+state_->Table[1].Tool.DepthPassMarker, 1);
  EXPECT_EQ(Stations(), (std::vector<int>{1, 2}));
  // Item 13 puts the saved source back and deletes its copy.
  int32_t position = -1;
  FindEditEntry("JOB.TMP", state_->Table[1].Start, position);
  ASSERT_GE(position, 0);
  EXPECT_TRUE(FileExists("CAMEdQDat001.TMP"));
  EXPECT_TRUE(RemoveBlockDepthLayers(*state_));
  EXPECT_FALSE(FileExists("CAMEdQDat001.TMP"));
  const Records restored = GetRecords("JOB.TMP");
  ASSERT_EQ(restored.size(), original.size());
  EXPECT_EQ(std::memcmp(restored.data(), original.data(), original.size() * sizeof(TElementRec)),
            0);
  // The first block has no entry: nothing to remove.
  state_->Selected = 0;
  EXPECT_FALSE(RemoveBlockDepthLayers(*state_));
}

TEST(JobMenuColoursTest, ItemsThatNeedAnEntryAreGreyedOutWithoutOne) {
  struct Case {
    bool entry, marker;
    uint8_t depth, report, remove, edit;
  } cases[] = {{false, false, 0x41, 0x23, 0x23, 0x23},
               // Layered by the stamp module's multi-pass tool: marker, no entry.
               {false, true, 0x43, 0x23, 0x23, 0x23},
               {true, false, 0x41, 0x21, 0x23, 0x21},
               {true, true, 0x43, 0x21, 0x21, 0x21}};
  for (const Case& c : cases) {
    const TJobMenuColours m = JobMenuColours(c.entry, c.marker);
    EXPECT_EQ(m.DepthLayers, c.depth);
    EXPECT_EQ(m.Report, c.report);
    EXPECT_EQ(m.RemoveLayers, c.remove);
    EXPECT_EQ(m.ReEdit, c.edit);
  }
}

TEST(JobListRowsTest, NineRowsAroundTheSelection) {
  struct Case {
    int16_t selected, count, first, rows;
  } cases[] = {{0, 3, 0, 3}, {2, 20, 0, 9}, {10, 20, 6, 9}, {18, 20, 14, 6}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    int16_t first = -1, rows = -1;
    JobListRows(c.selected, c.count, first, rows);
    EXPECT_EQ(first, c.first) << c.selected;
    EXPECT_EQ(rows, c.rows) << c.selected;
  }
}

// Where another part of the program gives a text number the job list uses
// another wording, the job list shows its own: the shipped texts.
class JobListTextsTest : public JobListTest {
 protected:
  static void UseShippedTexts() { testing::OpenShippedTexts(); }
};

TEST_F(JobListTextsTest, ALayerWithoutToolRecordsSaysSo) {
  UseShippedTexts();
  CurrentLayer = 0;
  std::string layer;
  CurrentLayerFileName(layer);
  PutRecords(layer, {Move(0, 0), Draw(5, 0)});
  EXPECT_EQ(testing::CountMessageBoxes([] { JobListCommand(); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "The layer holds no tool records.");
}

TEST_F(JobListTextsTest, AnOrderThatLostBlocksSaysSoAndKeepsTheFile) {
  UseShippedTexts();
  AddBlock(1);
  AddBlock(2);
  Read();
  ASSERT_EQ(state_->Count, 2);
  // The second block is gone from the file since the table was read.
  Records r = GetRecords("JOB.TMP");
  r.resize(size_t(state_->Table[1].Start));
  PutRecords("JOB.TMP", r);
  const std::string before = ReadFile("JOB.TMP");
  MoveJobEntry(state_->Table, 2, 1, 0);
  bool applied = true;
  EXPECT_EQ(testing::CountMessageBoxes(
                [&] { applied = ApplyJobOrder("JOB.TMP", state_->Table, 2); }),
            1u);
  EXPECT_FALSE(applied);
  EXPECT_EQ(LastMessageBox().text, "Blocks were lost: the order stays.");
  EXPECT_EQ(ReadFile("JOB.TMP"), before);
}

// The order dialog's title is its own text (4961), not the title of the
// correction menu (1443): the screen changes with the one, not the other.
TEST_F(JobListTextsTest, TheOrderDialogHasItsOwnTitle) {
  AddBlock(1);
  AddBlock(2);
  Read();
  auto shot = [&](const std::string& ownTitle, const std::string& correctionTitle) {
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{1443, correctionTitle},
                                                    {4961, ownTitle},
                                                    {2117, "To position"},
                                                    {787, "OK"}},
                                                   5000));
    OpenTextFile();
    platform::Framebuffer().Fill(0x00808080);
    platform::Surface frame;
    testing::UseInput(std::make_unique<testing::ShotThenCancel>(&frame));
    EXPECT_FALSE(RunJobOrderDialog(*state_));
    platform::UseHeadlessBackend(800, 600);  // the shot's backend goes with the frame
    testing::SettleInput();
    return frame;
  };
  const platform::Surface a = shot("Order", "Correction");
  const platform::Surface b = shot("Order", "Other words here");
  const platform::Surface c = shot("Another title here", "Correction");
  EXPECT_TRUE(a.pixels == b.pixels);
  EXPECT_FALSE(a.pixels == c.pixels);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
