/*
 * Checks how exit codes move the cell cursor and what the depth dialog hands back when it ends.
 * The dialog tests queue their input first: Key and AppendTyped build a message list, Feed
 * installs it, and only then does RunDepthDialog run on the fixture's rows.
 */
#include "machining/depth_dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "support/tool_fixture.h"
#include "ui/line_editor.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(DepthCursorTest, ExitCodesMoveThroughTheTable) {
  // Rows and columns count from 1. Accept at 1,3 would wrap like Down does, to 2,1; at 12,3 the
  // cursor stays put.
  struct Case {
    uint8_t exit;
    int16_t row, column, newRow, newColumn;
  } cases[] = {{kExitAccept, 1, 1, 1, 2},   {kExitDown, 1, 3, 2, 1},  {kExitAccept, 12, 3, 12, 3},
               {kExitUp, 2, 1, 1, 3},       {kExitUp, 1, 1, 1, 1},    {kExitPageDown, 12, 2, 12, 2},
               {kExitPageDown, 4, 2, 5, 2}, {kExitPageUp, 1, 2, 1, 2}, {kExitPageUp, 4, 2, 3, 2}};
  for (const Case& c : cases) {
    int16_t row = c.row, column = c.column;
    MoveDepthCursor(c.exit, row, column);
    // The cast prints the code as a number, since a uint8_t would be streamed as a character.
    EXPECT_EQ(row, c.newRow) << int(c.exit) << " " << c.row << "," << c.column;
    EXPECT_EQ(column, c.newColumn) << int(c.exit) << " " << c.row << "," << c.column;
  }
}

class DepthDialogTest : public testing::MachiningDialogFolder {
 protected:
  void SetUp() override {
    MachiningDialogFolder::SetUp();
    for (TDepthRowRec& r : rows_) {
      r = TDepthRowRec{};
      r.Passes = 1;
      r.StepMode = 'L';
      r.PlungeAngle = 90;
      InitToolRec(r.Tool, 0);
    }
    rows_[0].Used = 1;
    rows_[0].Tool = testing::MakeTool({.name = "V", .station = 1, .tip = 0.1f, .flank = 30,
                                       .depth = 2});
  }
  // Takes the list by value, so adding the pointer move in front leaves the caller's list
  // unchanged.
  void Feed(std::deque<platform::Message> steps) {
    steps.push_front(testing::MoveTo(700, 590));
    testing::UseFieldFeed(std::move(steps));
  }
  static void Key(std::deque<platform::Message>& steps, const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i)
      for (const auto& m : testing::KeyStrokeOf(name)) steps.push_back(m);
  }
  TDepthRowRec rows_[kDepthRows];
};

TEST_F(DepthDialogTest, AnUnusedRowEditsTheMirrorDepth) {
  // Only layer 0 is used: Tab past row 1 column 3 lands on row 2, whose
  // cells cannot be edited, so the mirror depth is.
  std::deque<platform::Message> steps;
  // From 1,1 the Tabs lead to 1,2, then 1,3, then 2,1.
  Key(steps, "Tab", 3);
  Key(steps, "Backspace", 10);
  testing::AppendTyped(steps, "2.5");
  Key(steps, "F1");
  Feed(steps);
  float mirror = 0;
  uint8_t exit = 0;
  RunDepthDialog(rows_, mirror, exit);
  EXPECT_EQ(exit, kExitF1);
  EXPECT_FLOAT_EQ(mirror, 2.5f);
  EXPECT_EQ(int(rows_[1].Passes), 1);
}

TEST_F(DepthDialogTest, CancelHandsTheEditedRowsBack) {
  std::deque<platform::Message> steps;
  Key(steps, "Backspace", 10);
  testing::AppendTyped(steps, "7");
  Key(steps, "Tab");
  Key(steps, "Esc");
  Feed(steps);
  // Starts nonzero so that a cleared value would show.
  float mirror = 1;
  uint8_t exit = 0;
  RunDepthDialog(rows_, mirror, exit);
  EXPECT_EQ(exit, kExitCancel);
  // Cancel does not roll back: a caller that needs the old rows must keep a copy.
  EXPECT_EQ(int(rows_[0].Passes), 7);
  EXPECT_FLOAT_EQ(mirror, 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
