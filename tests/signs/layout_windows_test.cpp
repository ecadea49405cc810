// The row and table layout windows driven by keys: a row height typed in
// the table and kept on OK, the whole row list back after Cancel, and a new
// column count that re-initialises the columns with the last gap at 0.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "fonts/text_line_file.h"
#include "signs/layout/layout_dialogs.h"
#include "signs/layout/layout_engine.h"
#include "support/dialog_fixture.h"
#include "support/sign_fixture.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class LayoutWindows : public DialogFolder {
 protected:
  LayoutWindows() : DialogFolder({{3831, "Redistributed"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    InitFontUnit();
    WriteSignFont(Path(kSignFont));
    SignHeader = DefaultSignHeader();
    WriteSignLines({});
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    FreeLayoutState();
    InitLayoutState();
    // The plate of the section's defaults: 4 rows, 45 % text share.
    TSignLayoutRec s;
    ReadLayoutSettings(s);
    LayoutState->PlateBox = LayoutBox(0, 0, s.PlateWidth, s.PlateHeight);
  }
  void TearDown() override {
    FreeLayoutState();
    DialogFolder::TearDown();
  }
  // From the row count to row 2's height: percent, alignment, then row 1's
  // weight, height and gap, row 2's weight.
  static void ToRowTwoHeight(std::deque<platform::Message>& steps) {
    for (int i = 0; i < 7; ++i) Key(steps, "Enter");
  }
  std::vector<TLayoutRowRec> Rows() const {
    return {LayoutState->Rows.get(), LayoutState->Rows.get() + kLayoutRowEntries};
  }
};

TEST_F(LayoutWindows, ARowHeightTypedInTheTableIsKeptOnOk) {
  std::deque<platform::Message> steps;
  ToRowTwoHeight(steps);
  AppendTyped(steps, "2");
  Key(steps, "Enter");
  Key(steps, "F1");
  Feed(steps);
  EXPECT_TRUE(EditRowLayout());
  EXPECT_FLOAT_EQ(LayoutState->Rows[2].Height, 2.0f);
  // OK writes the template's four lines.
  EXPECT_EQ(+StoredSignHeader().LineCount, 4);
}

TEST_F(LayoutWindows, CancelPutsEveryRowBack) {
  // Opened once with OK so that the rows exist, then edited and cancelled.
  std::deque<platform::Message> steps;
  Key(steps, "F1");
  Feed(steps);
  ASSERT_TRUE(EditRowLayout());
  const std::vector<TLayoutRowRec> before = Rows();
  steps.clear();
  ToRowTwoHeight(steps);
  AppendTyped(steps, "2");
  Key(steps, "Enter");
  Key(steps, "Esc");
  Feed(steps);
  EXPECT_FALSE(EditRowLayout());
  const std::vector<TLayoutRowRec> after = Rows();
  EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(TLayoutRowRec)), 0);
}

TEST_F(LayoutWindows, ANewColumnCountInitialisesTheColumns) {
  std::deque<platform::Message> steps;
  AppendTyped(steps, "3");
  Key(steps, "Enter");
  Key(steps, "F1");
  Feed(steps);
  EXPECT_TRUE(EditTableLayout());
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  EXPECT_EQ(+s.ColumnCount, 3);
  const TLayoutColumnRec* c = LayoutState->Columns.get();
  EXPECT_FLOAT_EQ(c[3].Gap, 0.0f);
  // Fresh columns share the width equally.
  EXPECT_FLOAT_EQ(c[1].Width, c[2].Width);
  EXPECT_FLOAT_EQ(c[2].Width, c[3].Width);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
