#include "construct/parameter_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "support/dialog_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(ParameterDialogRows, KeysMoveOverTheRowsThatExist) {
  struct Case {
    int16_t row;
    uint8_t exit;
    uint8_t count;
    int16_t first;
    int16_t next;
  } cases[] = {
      {1, 2, 0, 1, 2},  // no groups: from the tool to the layer
      {2, 2, 0, 1, 2},  // and no further
      {2, 5, 0, 1, 2},
      {2, 5, 4, 1, 4},  // row 3 is passed over
      {6, 5, 4, 1, 7},
      {7, 5, 4, 1, 7},  // the last group stays
      {5, 2, 2, 1, 5},  // with two groups the last row is 5
      {4, 4, 4, 1, 2},  // up passes row 3
      {1, 4, 4, 1, 1},
      {4, 4, 4, 4, 4},  // the fixed-tool form starts at row 4
      {1, 5, 2, 4, 4},  // its tool row goes on to the first group
      {0, 2, 3, 1, 1},  // a click on the tool row
      {6, 6, 4, 1, 6},  // page keys stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextParameterRow(c.row, c.exit, c.count, c.first), c.next)
        << c.row << " exit " << int(c.exit) << " groups " << int(c.count);
  }
  // Clicks: rows from 112 pixels below the top, 16 high, within the groups.
  EXPECT_EQ(ClickedParameterRow(176 + 112, 176, 4), 0);
  EXPECT_EQ(ClickedParameterRow(176 + 199, 176, 4), 5);
  EXPECT_EQ(ClickedParameterRow(176 + 230, 176, 2), 4);
}

class ParameterDialogTest : public testing::DialogFolder {
 protected:
  ParameterDialogTest()
      : DialogFolder({{540, "Tool table"}, {3387, "Tool of the layer"}, {2699, "Parameters"}}) {}
  // The 800 x 600 screen centres the dialog at (392, 288): left 128, top 176;
  // values at x 448 to 512, row r of the groups at y 176 + 144 + 16 r.
  static constexpr int32_t kValueX = 460;
  static int32_t GroupY(int g) { return 176 + 144 + 16 * g + 8; }
};

TEST_F(ParameterDialogTest, AClickSelectsTheGroupWhileAnotherFieldIsEdited) {
  float v[4] = {1, 2, 3, 4};
  TParameterGroups groups;
  for (int i = 0; i < 4; ++i) groups[size_t(i)] = {"Value", &v[i], 100, 0};
  std::deque<platform::Message> steps;
  ClickIn(steps, kValueX, GroupY(3));  // while the tool number is edited
  testing::AppendTyped(steps, "7");
  Key(steps, "F1");
  Feed(steps);
  int16_t tool = 5, layer = 2;
  uint8_t exit = 0;
  ParameterDialogWithPicture("Test", "", 0, 0, tool, layer, groups, 4, exit);
  EXPECT_EQ(exit, kParameterAccepted);
  EXPECT_EQ(feed_->rescues, 0);
  EXPECT_FLOAT_EQ(v[2], 7);
  EXPECT_FLOAT_EQ(v[0], 1);
  EXPECT_FLOAT_EQ(v[1], 2);
  EXPECT_FLOAT_EQ(v[3], 4);
  EXPECT_EQ(tool, 5);
  EXPECT_EQ(layer, 2);
}

TEST_F(ParameterDialogTest, ToolAndLayerRowsStepWithThePageKeys) {
  float v = 1;
  TParameterGroups groups;
  groups[0] = {"Value", &v, 100, 0};
  std::deque<platform::Message> steps;
  Key(steps, "PgUp");  // tool 5 -> 6
  Key(steps, "PgUp");
  Key(steps, "Enter");
  Key(steps, "PgDn");  // layer 2 -> 1
  Key(steps, "Enter");
  testing::AppendTyped(steps, "250");  // refused: above the maximum
  Key(steps, "Enter");
  testing::AppendTyped(steps, "\b\b\b\b\b\b\b\b42");
  Key(steps, "Esc");
  Feed(steps);
  int16_t tool = 5, layer = 2;
  uint8_t exit = 0;
  ParameterDialogWithPicture("Test", "", 0, 0, tool, layer, groups, 1, exit);
  EXPECT_EQ(exit, kParameterCancelled);
  EXPECT_EQ(tool, 7);
  EXPECT_EQ(layer, 1);
  EXPECT_FLOAT_EQ(v, 42);  // edited in place, the caller decides on cancel
}

TEST_F(ParameterDialogTest, TheFixedToolFormKeepsTheLayersTool) {
  CurrentLayer = 3;
  float v = 1;
  TParameterGroups groups;
  groups[0] = {"Value", &v, 100, 0};
  std::deque<platform::Message> steps;
  ClickIn(steps, kValueX, 176 + 112 + 8);  // the raised tool button: the tool table
  Key(steps, "PgDn");                       // another tool there
  Key(steps, "F1");
  Key(steps, "Enter");                      // answers the warning
  testing::AppendTyped(steps, "9");         // back on the first group
  Key(steps, "F1");
  Feed(steps);
  int16_t tool = int16_t(~CurrentLayer), layer = CurrentLayer;
  uint8_t exit = 0;
  const uint32_t boxes = LastMessageBox().shownCount;
  ParameterDialogWithPicture("Test", "", 0, 0, tool, layer, groups, 1, exit);
  EXPECT_EQ(exit, kParameterAccepted);
  EXPECT_EQ(feed_->rescues, 0);
  EXPECT_EQ(LastMessageBox().shownCount - boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Tool of the layer!");
  EXPECT_EQ(tool, int16_t(~3));
  EXPECT_FLOAT_EQ(v, 9);
}

TEST_F(ParameterDialogTest, RampAngleIsShownAsNinetyLessTheStoredValue) {
  auto stored = [](size_t offset) {
    uint8_t bytes[85];
    ReadSection(35, bytes, 85);
    float f;
    std::memcpy(&f, bytes + offset, sizeof f);
    return f;
  };
  uint8_t bytes[85];
  ReadSection(35, bytes, 85);
  const float zero = 0;
  std::memcpy(bytes + 32, &zero, sizeof zero);
  WriteSection(35, bytes, 85);
  // Shown as 90, which is in range, so accepting keeps the stored 0.
  std::deque<platform::Message> steps;
  Key(steps, "F1");
  Feed(steps);
  ContourParameterDialog();
  EXPECT_FLOAT_EQ(stored(32), 0);
  steps.clear();
  testing::AppendTyped(steps, "80\r1\r");  // the angle, then the tab count
  Key(steps, "F1");
  Feed(steps);
  ContourParameterDialog();
  EXPECT_FLOAT_EQ(stored(32), 10);
  int16_t tabs;
  ReadSection(35, bytes, 85);
  std::memcpy(&tabs, bytes + 45, sizeof tabs);
  EXPECT_EQ(tabs, 1);
  // Cancelled, nothing is written.
  steps.clear();
  testing::AppendTyped(steps, "50");
  Key(steps, "Esc");
  Feed(steps);
  ContourParameterDialog();
  EXPECT_FLOAT_EQ(stored(32), 10);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The countersink dialog as the user sees it: the picture centred left of
// the tool column, the tool's side view at the right.
TEST_F(ParameterDialogTest, SnapshotShowsThePictureAndTheTool) {
  UseShippedTextsAndPictures();
  TToolRec t;
  TypicalTool(12, t);  // a V-cutter
  SetToolRec(t, 0);
  float v[4] = {0.5f, 10, 90, 3.2f};
  TParameterGroups groups;
  const char* labels[4] = {"Counterbore depth", "Counterbore diameter", "Cone angle",
                           "Hole diameter"};
  for (int i = 0; i < 4; ++i) groups[size_t(i)] = {labels[i], &v[i], 999, 0};
  platform::Surface shot;
  testing::UseInput(std::make_unique<testing::SnapshotWhenDone>(std::deque<platform::Message>{}, shot, 2));
  int16_t tool = int16_t(~0), layer = 0;
  uint8_t exit = 0;
  ParameterDialogWithPicture("Countersink", "SenkungBild", 192, 63, tool, layer, groups, 4, exit);
  testing::SettleInput();
  ASSERT_FALSE(shot.pixels.empty());
  if (const char* dir = std::getenv("ZARN_TEST_SHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/parameter-dialog.bmp");
  EXPECT_EQ(exit, kParameterCancelled);
  // The picture: 192 wide, centred between the left edge (128) and the
  // tool column (528): its white background begins at x 232, y 176 + 35.
  EXPECT_EQ(shot.At(233, 212) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(shot.At(231, 212) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
