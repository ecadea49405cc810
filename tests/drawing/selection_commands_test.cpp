// The commands of the selection context menu and the measuring readouts.
#include "shell/context_menu.h"

#include <gtest/gtest.h>

#include "drawing/contour_direction.h"
#include "drawing/measuring.h"
#include "drawing/transform_fixture.h"
#include "foundation/settings_file.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::RecordBytes;

// Runs the selection menu's commands and the measuring readout against small hand-made files. The
// group state is read straight from a record file, while the menu and the reversal act on the
// active selection. Each test checks the records, flags or text left behind, and the reversal is
// also taken back through the undo store.
class SelectionCommandsTest : public testing::TransformFixture {};

TEST_F(SelectionCommandsTest, GroupStateOfTheSelection) {
  testing::PutRecords("g.TMP", {});
  EXPECT_EQ(SelectionGroupState(Path("g.TMP")), 2);
  testing::PutRecords("g.TMP", {Move(0, 0), Draw(1, 1), Move(2, 2), Draw(3, 3)});
  EXPECT_EQ(SelectionGroupState(Path("g.TMP")), 0);
  // One record differs from the list above: a draw-to with Z -10000 stands where the second
  // move-to was.
  testing::PutRecords("g.TMP", {Move(0, 0), Draw(1, 1), Draw(2, 2, -10000), Draw(3, 3)});
  EXPECT_EQ(SelectionGroupState(Path("g.TMP")), 1);
}

TEST_F(SelectionCommandsTest, ClosingTheMenuWithoutAChoiceChangesNothing) {
  const Records square = testing::Square(0, 0, 10, 10);
  Select(square);
  testing::UseScriptedInput(testing::RightClickAt(300, 300));
  EXPECT_FALSE(SelectionContextMenu());
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(square));
}

TEST_F(SelectionCommandsTest, ReverseSelectionAndItsUndo) {
  PutLayer(0, {Move(50, 50), Draw(60, 60)});
  Select({Move(0, 0), Draw(10, 0), Draw(10, 10)});
  // Both files are kept as raw bytes, since the undo has to restore the layer along with the
  // selection.
  const std::string layer = Layer(0), selection = ReadFile(kSelectionFileName);
  ReverseSelection();
  // The points change order but the ops do not travel with them: the new first record is again the
  // move-to.
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes({Move(10, 10), Draw(10, 0), Draw(0, 0)}));
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(Layer(0), layer);
  EXPECT_EQ(ReadFile(kSelectionFileName), selection);
}

TEST_F(SelectionCommandsTest, WorkAreaReadoutGivesTheFourEdgeDistances) {
  WriteFile(kTextFileName, testing::MakeTextFile({{2873, " Le"}, {2874, "Bot"}, {2875, "Rig"},
                                                  {2876, "Top"}},
                                                 3000));
  OpenTextFile();
  std::string a, b;
  // The box spans X 0 to 100 and Y 0 to 50, so the point (10,20) gives 10 - 0, 20 - 0, 100 - 10 =
  // 90 and 50 - 20 = 30.
  WorkAreaReadout(TElementRec{10, 10, 20, 0}, TBoxRec{{1, 0, 0}, {5, 100, 50}}, a, b);
  EXPECT_EQ(a, "X =10.0000  Y =20.0000  Z =0.0000");
  EXPECT_EQ(b, "Le=10.0000 Bot=20.0000 Rig=90.0000 Top=30.0000");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
