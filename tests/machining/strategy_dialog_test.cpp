#include "machining/strategy_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "ui/line_editor.h"
#include "support/dialog_fixture.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeTool;

TEST(StrategyFields, KeysFollowTheFieldOrder) {
  const struct {
    int16_t field;
    uint8_t exit;
    int16_t next;
  } cases[] = {
      {1, 2, 2},   {3, 5, 4},   {30, 2, 31},  {31, 2, 37}, {37, 2, 32}, {34, 5, 40},
      {40, 2, 40}, {37, 4, 31}, {32, 4, 37},  {1, 4, 1},   {40, 4, 34},
      {2, 6, 4},   {26, 6, 28}, {28, 6, 29},  {31, 6, 37}, {33, 6, 34},  // PgDn
      {5, 7, 1},   {7, 7, 4},   {30, 7, 25},  {31, 7, 28}, {32, 7, 37}, {37, 7, 31},
      {33, 7, 32}, {34, 7, 33}, {40, 7, 34},  // PgUp
      {12, 3, 12}, {12, 8, 12},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextStrategyField(c.field, c.exit), c.next) << c.field << " exit " << int(c.exit);
}

class StrategyDialogTest : public testing::DialogFolder {
 protected:
  StrategyDialogTest()
      : DialogFolder({{510, "No first tool"}, {507, "Strategy"}, {1540, "Contour"},
                      {1541, "Area"}, {1542, "Finish"}, {1543, "Clearing"},
                      {1868, "Tool page"}, {1690, "Tool table"}, {598, "Open"},
                      {739, "Save as"}, {787, "OK"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    // Tools 3, 6 and 9 with growing tips; tool 5 without a depth.
    SetToolRec(MakeTool({"Fine", 1, 0.2f, 0, 0, 2, 1}), 3);
    SetToolRec(MakeTool({"Middle", 1, 0.5f, 0, 0, 2, 1}), 4);
    SetToolRec(MakeTool({"Wide", 1, 1.0f, 0, 0, 2, 1}), 6);
    SetToolRec(MakeTool({"Nothing", 1, 0.2f, 0, 0, 2, 0}), 5);
    TStrategyBlock block{};
    for (TStrategyRow& row : block.Rows) row = {-1, '3'};
    block.Method = 'Z';
    block.WidthReference = 'G';
    block.Direction = 'E';
    block.ClearingAngle = 45;
    WriteStrategyBlock(block);
  }
  static TStrategyBlock Stored() {
    TStrategyBlock b{};
    ReadStrategyBlock(b);
    return b;
  }
  bool Run(TStrategyResults& results, uint8_t simple = 0) {
    float angle = 0, step = 0, offset = 0, width = 0;
    char direction = 0, reference = 0, method = 0;
    const bool ok = EditStampStrategy(results, angle, step, simple, direction, reference, method,
                                      offset, width);
    if (ok) {
      EXPECT_NEAR(angle, M_PI / 4, 1e-6);
      EXPECT_EQ(method, 'Z');
    }
    return ok;
  }
};

TEST_F(StrategyDialogTest, TypedToolsAreCheckedAndStored) {
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "3");
  Key(steps, "Right");  // one up: tool 4
  Key(steps, "PgDn");   // to row 2
  testing::AppendTyped(steps, "6");
  Key(steps, "F1");
  Feed(steps);
  TStrategyResults results{};
  ASSERT_TRUE(Run(results));
  EXPECT_EQ(feed_->rescues, 0);
  const TStrategyBlock b = Stored();
  EXPECT_EQ(+b.Rows[0].Tool, 4);
  EXPECT_EQ(+b.Rows[1].Tool, 6);
  EXPECT_EQ(+b.Rows[2].Tool, -1);
  EXPECT_EQ(+results[0].Tool, 4);
  EXPECT_FLOAT_EQ(+results[0].Width, 0.5f);
  EXPECT_EQ(+results[1].Tool, 6);
  EXPECT_EQ(+results[2].Tool, -1);
}

TEST_F(StrategyDialogTest, RejectedStrategyStaysOpenAndCancelKeepsTheOldOne) {
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "5");  // a tool without a depth
  Key(steps, "F1");
  Key(steps, "Enter");  // answers "No first tool"; the dialog goes on at row 1
  testing::AppendTyped(steps, "3");
  Key(steps, "Esc");
  Feed(steps);
  TStrategyResults results{};
  const uint32_t boxes = LastMessageBox().shownCount;
  EXPECT_FALSE(Run(results));
  EXPECT_EQ(LastMessageBox().shownCount - boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "No first tool");
  EXPECT_EQ(+Stored().Rows[0].Tool, -1);
}

TEST_F(StrategyDialogTest, EmptyRowsAfterTheFirstArePassedAndDeleteEmptiesARow) {
  TStrategyBlock b = Stored();
  b.Rows[0] = {3, '3'};
  b.Rows[1] = {6, 'A'};
  WriteStrategyBlock(b);
  std::deque<platform::Message> steps;
  Key(steps, "PgDn");    // row 2
  Key(steps, "Delete");  // empties it and goes back to row 1
  Key(steps, "PgDn");    // row 2 again: empty, but row 1 has a tool
  Key(steps, "PgDn");    // row 3 cannot be edited: passed on to the method
  Key(steps, "F1");
  Feed(steps);
  TStrategyResults results{};
  ASSERT_TRUE(Run(results, 1));  // simple mode
  EXPECT_EQ(feed_->rescues, 0);
  const TStrategyBlock stored = Stored();
  EXPECT_EQ(+stored.Rows[0].Tool, 3);
  EXPECT_EQ(+stored.Rows[0].Role, +uint8_t('2'));  // roles '3' and 'A' become '2'
  EXPECT_EQ(+stored.Rows[1].Tool, -1);
  EXPECT_EQ(+results[1].Tool, -1);
}

// The "Tools" button fills the rows from a page of the tool table: the
// tools with a changer station, page by page.
TEST_F(StrategyDialogTest, ToolPageMenuFillsTheRowsFromThePage) {
  for (int16_t n = 50; n < 70; ++n) SetToolRec(MakeTool({"Page", 0, 0.2f, 0, 0, 2, 1}), n);
  SetToolRec(MakeTool({"A", 1, 0.2f, 0, 0, 2, 1}), 62);
  SetToolRec(MakeTool({"B", 2, 0.4f, 0, 0, 2, 1}), 65);
  std::deque<platform::Message> steps;
  ClickIn(steps, 260, 320);  // "Tools": page 50 has no station tool, row 1 takes tool 50
  ClickIn(steps, 340, 336);  // "+ 50": page 60
  ClickIn(steps, 340, 399);  // OK
  Key(steps, "Esc");
  Feed(steps);
  TStrategyBlock block = Stored();
  TStrategyResults results{};
  uint8_t exit = 0;
  RunStrategyDialog(block, results, 0, exit);
  EXPECT_EQ(exit, kExitCancel);
  EXPECT_EQ(feed_->rescues, 0);
  EXPECT_EQ(+block.Rows[0].Tool, 62);  // the dialog's block comes back even when cancelled
  EXPECT_EQ(+block.Rows[1].Tool, 65);
  EXPECT_EQ(+block.Rows[2].Tool, -1);
  EXPECT_EQ(+Stored().Rows[0].Tool, -1);
}

// The dialog as the user sees it, with three tools and the picture of the
// first one.
TEST_F(StrategyDialogTest, SnapshotShowsRowsParametersAndPicture) {
  UseShippedTextsAndPictures();
  TToolRec v;
  TypicalTool(12, v);
  SetToolRec(v, 3);
  TStrategyBlock b = Stored();
  b.Rows[0] = {3, 'E'};
  b.Rows[1] = {4, '2'};
  b.Rows[2] = {6, 'A'};
  b.Method = 'K';
  WriteStrategyBlock(b);
  platform::Surface shot;
  testing::UseInput(
      std::make_unique<testing::SnapshotWhenDone>(std::deque<platform::Message>{}, shot, 2));
  TStrategyResults results{};
  EXPECT_FALSE(Run(results));
  testing::SettleInput();
  ASSERT_FALSE(shot.pixels.empty());
  if (const char* dir = std::getenv("ZARN_TEST_SHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/strategy-dialog.bmp");
  // The V-cutter of row 1 in the picture box (344, 98)-(496, 257): its
  // tip stands low in the middle, not the plain box of a row without tool.
  EXPECT_NE(shot.At(420, 200) & 0xFFFFFF, shot.At(346, 100) & 0xFFFFFF);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
