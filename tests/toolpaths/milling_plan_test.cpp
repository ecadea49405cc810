/*
 * Checks the plan that spreads milling over three tool columns, first through its separate rules
 * and then through the whole wizard. The rules cover tool order, strategy codes, derived figures,
 * growth by tool size and cursor movement. The wizard tests store tools, build a plan that refers
 * to them by number, queue keys and then call the wizard, which edits the plan in place and fills
 * the tool array once the plan is accepted. Hooks, the pending error and the key queue are shared
 * state, so they are reset around the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "support/command_state.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"
#include "toolpaths/milling_plan.h"
#include "foundation/main_window.h"
#include "ui/pointer_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class MillingPlan : public DialogFolder {
 protected:
  MillingPlan() : DialogFolder({{685, "Tools in the wrong order"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ResetCommandState();
    WriteDefaultSettings();
    ClearKeyQueue();
  }
  // The hooks outlive a test, and one of them captures local variables by reference. Left set, it
  // would write to a dead stack frame when a later test opens the wizard.
  void TearDown() override {
    PlanReliefRangeHook = nullptr;
    PlanReliefInfoHook = nullptr;
    HelpHook = nullptr;
    DialogFolder::TearDown();
  }
  // Fields not named here start at zero, among them Opened, which the wizard sets itself. A tool
  // of -1 leaves the column without a tool.
  static TToolPlanRec Column(int16_t tool, char code) {
    TToolPlanRec p{};
    p.Tool = tool;
    p.Strategy = code;
    p.Direction = 'A';
    p.StepOver = 50;
    p.Layers = 4;
    return p;
  }
  // Stores the tool under number n, the number that Column puts into the plan. The tip is the size
  // the wizard compares.
  static void Tool(int16_t n, float tip) {
    TToolRec t = MakeTool({.name = "T", .station = 1, .tip = tip, .shaft = 10, .depth = 1});
    SetToolRec(t, n);
  }
};

// The last column must be used, and sizes may not grow from one used column to the next. Unused
// columns are skipped: 3, unused, 3 passes although the middle size is 0, while 3, 1, 2 fails at
// the step from 1 to 2.
TEST_F(MillingPlan, ToolsMustShrinkFromColumnToColumn) {
  const struct {
    bool used[3];
    float size[3];
    bool ok;
  } cases[] = {
      {{true, true, false}, {3, 2, 0}, false},  // columns 1 and 2 only: never
      {{true, true, false}, {1, 2, 0}, false},
      {{true, true, true}, {3, 2, 1}, true},
      {{true, true, true}, {3, 1, 2}, false},
      {{true, false, true}, {3, 0, 3}, true},
      {{true, false, true}, {2, 0, 3}, false},
      {{false, true, false}, {0, 2, 0}, false},
      {{true, false, false}, {0, 0, 0}, false},
      {{false, false, true}, {0, 0, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size[0]) + " " + std::to_string(c.size[1]) + " " +
                 std::to_string(c.size[2]));
    EXPECT_EQ(CheckPlanTools(c.used, c.size), c.ok);
  }
}

// The same code can end differently by mode: 'b' becomes 'B' only with the single flag, and 'R' is
// kept for roughing but turns into 'A' for finishing. Codes without a place in the mode fall back
// to a default, so 'X' gives 'B'.
TEST_F(MillingPlan, CodesAreRepairedByMode) {
  const struct {
    char stored;
    bool finishing, single;
    char shown;
  } cases[] = {{'K', true, false, 'A'}, {'z', false, false, 'R'}, {'R', true, false, 'A'},
               {'b', false, true, 'B'}, {'b', false, false, 'b'}, {'q', true, false, 'q'},
               {'X', false, false, 'B'}, {'G', false, false, 'B'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.stored));
    TToolPlanRec p = Column(0, c.stored);
    RepairPlanCode(p, c.finishing, c.single);
    EXPECT_EQ(V(p.Strategy), c.shown);
  }
}

TEST_F(MillingPlan, SummaryOfDepthPerLayerAndStepOver) {
  // Heights 0..2000 at 0.005 in 4 layers: 2.5 a layer, 50 % of a size 5.
  TPlanSummary s = PlanSummary(0, 2000, 0.005f, 4, 5.0f, 40);
  EXPECT_FLOAT_EQ(s.DepthPerLayer, 2.5f);
  EXPECT_FLOAT_EQ(s.Percent, 50.0f);
  // The last argument is a percentage of the tool size: 40 % of 5 is 2.
  EXPECT_FLOAT_EQ(s.StepOverMm, 2.0f);
  // 1000 steps of 0.01 are 10, over 10 layers 1 each. A size of 0 must give 0 percent instead of a
  // division by zero.
  s = PlanSummary(0, 1000, 0.01f, 10, 0.0f, 40);
  EXPECT_FLOAT_EQ(s.DepthPerLayer, 1.0f);
  EXPECT_FLOAT_EQ(s.Percent, 0.0f);  // no tool size
}

// Both values move the same way, so this shifts them and does not widen a range: with code 8, 1
// becomes 5 and -1 becomes 3. The sums are once or twice the last argument; the 1.5 shows in none
// of them.
TEST_F(MillingPlan, GrowByToolSizeDoublesForTheLowCodes) {
  const struct {
    uint8_t code;
    float added;
  } cases[] = {{8, 4.0f}, {9, 4.0f}, {3, 2.0f}, {0, 4.0f}, {10, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    float a = 1.0f, b = -1.0f;
    GrowByToolSize(a, b, c.code, 1.5f, 2.0f);
    EXPECT_FLOAT_EQ(a, 1.0f + c.added);
    EXPECT_FLOAT_EQ(b, -1.0f + c.added);
  }
}

// Exits 5 and 2 go forward, 4 goes back, 6 and 7 change the column within the row. Leaving row 7
// leads to the top of the next column, but in the last column to row 8. Going back from the top of
// column 1 lands on row 6 of column 0, and moves past the first or last column leave the cursor
// where it is.
TEST_F(MillingPlan, CursorRunsDownTheColumnsAndBack) {
  const struct {
    int16_t column, row;
    uint8_t exit;
    int16_t toColumn, toRow;
  } cases[] = {{0, 7, 5, 1, 1}, {0, 8, 2, 1, 1}, {1, 1, 4, 0, 6}, {0, 1, 4, 0, 1},
               {0, 3, 6, 1, 3}, {2, 3, 6, 2, 3}, {1, 3, 7, 0, 3}, {2, 7, 5, 2, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "/" + std::to_string(c.row));
    // The move changes both in place, so it works on copies of the constant case.
    int16_t column = c.column, row = c.row;
    PlanCursorMove(c.exit, 3, column, row);
    EXPECT_EQ(column, c.toColumn);
    EXPECT_EQ(row, c.toRow);
  }
}

TEST_F(MillingPlan, WizardRefusesTwoColumnsThenKeepsEditsAfterCancel) {
  Tool(1, 3.0f);
  Tool(2, 2.0f);
  // Supplies a relief 2000 steps of 0.005 high, which is 10.
  PlanReliefRangeHook = [](int16_t& low, int16_t& high, float& step) {
    low = 0;
    high = 2000;
    step = 0.005f;
    return true;
  };
  // Sizes 3 and 2 do shrink; the refusal comes from the third column having no tool.
  TToolPlanRec plan[3] = {Column(1, 'K'), Column(2, 'z'), Column(-1, 'R')};
  // Zeroed so that a radius still at 0 proves that nothing was copied.
  TToolRec tools[3]{};
  std::deque<platform::Message> steps;
  Key(steps, "F1");      // OK: refused with text 685
  Key(steps, "Enter");  // the error box
  Key(steps, "Esc");  // cancel
  Feed(steps);
  const uint32_t before = LastMessageBox().shownCount;
  uint8_t exit = 0;
  // Cleared first because a value left by earlier code would pass for the wizard's own result.
  PendingErrorCode = 0;
  MillingPlanWizard(plan, false, tools, exit);
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "Tools in the wrong order");
  EXPECT_EQ(exit, 3);
  EXPECT_EQ(PendingErrorCode, 1);
  // The repaired codes and the opening mark stay after Cancel.
  EXPECT_EQ(V(plan[0].Strategy), 'K');
  EXPECT_EQ(V(plan[1].Strategy), 'R');
  EXPECT_EQ(V(plan[0].Opened), 2);
  EXPECT_EQ(V(tools[0].TipRadius), 0.0f);  // not copied
}

TEST_F(MillingPlan, WizardAcceptsShrinkingToolsAndCopiesThem) {
  Tool(1, 3.0f);
  Tool(2, 2.0f);
  Tool(3, 1.0f);
  TToolPlanRec plan[3] = {Column(1, 'K'), Column(2, 'R'), Column(3, 'B')};
  TToolRec tools[3]{};
  std::deque<platform::Message> steps;
  Key(steps, "F1");
  Feed(steps);
  uint8_t exit = 0;
  PendingErrorCode = 0;
  MillingPlanWizard(plan, true, tools, exit);
  // Exit 3 stands for cancel, so any other value counts as accepted.
  EXPECT_NE(exit, 3);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_FLOAT_EQ(V(tools[0].TipRadius), 3.0f);
  EXPECT_FLOAT_EQ(V(tools[2].TipRadius), 1.0f);
  // Finishing mode: K and R become A, B too.
  EXPECT_EQ(V(plan[0].Strategy), 'A');
  EXPECT_EQ(V(plan[1].Strategy), 'A');
  EXPECT_EQ(V(plan[2].Strategy), 'A');
}

TEST_F(MillingPlan, ARepaintRebuildsTheEditorInsteadOfCancellingIt) {
  Tool(1, 3.0f);
  Tool(2, 2.0f);
  Tool(3, 1.0f);
  TToolPlanRec plan[3] = {Column(1, 'K'), Column(2, 'R'), Column(3, 'B')};
  TToolRec tools[3]{};
  int opened = 0, closed = 0;
  // Counts openings and closings apart; equal totals show that each opened window was closed
  // again.
  PlanReliefInfoHook = [&](bool open) { ++(open ? opened : closed); };
  // F9 in the tool field stands for a repaint arriving while it is edited:
  // the repaint hook raises the flag that ends the field.
  HelpHook = [] { ViewInterrupt = 2; };
  std::deque<platform::Message> steps;
  Key(steps, "F9");
  // Were the interruption taken for a cancel, the wizard would end with exit 3 before this key
  // counted.
  Key(steps, "F1");  // OK in the rebuilt editor
  Feed(steps);
  uint8_t exit = 0;
  PendingErrorCode = 0;
  MillingPlanWizard(plan, false, tools, exit);
  EXPECT_EQ(opened, 2);  // the relief data window too is opened again
  EXPECT_EQ(closed, 2);
  EXPECT_NE(exit, 3);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(V(plan[0].Tool), 1);  // the interrupted field kept its value
  EXPECT_FLOAT_EQ(V(tools[1].TipRadius), 2.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
