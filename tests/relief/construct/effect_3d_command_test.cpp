// The 3D effect command in the construction frame: its menu, the values a
// new object starts from, the record and the re-edit.
#include "relief/construct/effect_3d_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_kinds.h"
#include "support/element_file_io.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

// Runs the command without a user: SetUp builds a flat relief, empty selection and layer files and
// an empty property store, Answer scripts the contour pick and the menu, and the tests read the
// outcome from the recorded menus, the property store and the relief.
class Effect3DCommandTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    // The menu captions the tests expect are built from these texts: 3399 and 3396 give
    // "Form:Walls", 3400 and 3398 give "Position:Levelled". Changing a text here means changing
    // the expected strings as well.
    WriteFile(kTextFileName, testing::MakeTextFile({{697, "Relief"},
                                                    {712, "Scale"},
                                                    {1289, "The selection does not fit."},
                                                    {1734, "Block"},
                                                    {1950, "Calculate"},
                                                    {1969, "Lower limit"},
                                                    {2366, "3D effect"},
                                                    {3392, "Depth and angles"},
                                                    {3396, "Walls"},
                                                    {3397, "As turned"},
                                                    {3398, "Levelled"},
                                                    {3399, "Form"},
                                                    {3400, "Position"}},
                                                   4200));
    OpenTextFile();
    // The drawing area and the layer file name are globals, so they are saved before being
    // overwritten; TearDown puts them back for the tests that follow.
    area_ = DrawingArea();
    layerFile_ = ReliefDrawingLayerFile;
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, -1, -1}, {5, 21, 21}});
    TReliefHeader h{};
    FillReliefHeader(h, 20, 20, 0, 0, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    // Every one of the 20 by 20 cells starts at 0, so a positive cell after the command can only
    // come from the merge.
    WriteRelief(CurrentReliefName(),
                h, std::vector<std::vector<int16_t>>(20, std::vector<int16_t>(20, 0)));
    testing::PutRecords(kSelectionFile, {});
    testing::PutRecords(ReliefDrawingLayerFile, {});
    WriteFile(kPropertyStoreName, "");
    SelectionActive = 0;
  }
  void TearDown() override {
    testing::SettleInput();
    // The routines set by Answer hold a pointer to this fixture and must be dropped before it is
    // destroyed.
    ResetConstructionFrameRoutines();
    SetDrawingArea(area_);
    ReliefDrawingLayerFile = layerFile_;
    SelectionActive = 0;
    ReliefFixture::TearDown();
  }
  // The pick puts the contours into the selection; the menu is answered
  // by item numbers, one a round (0 closes it).
  void Answer(const Records& picked, std::vector<int16_t> items) {
    // Captured by value, because the command calls the routine after Answer has returned and its
    // parameters are gone.
    ConstructionFrameRoutines().PickContours = [picked] {
      testing::PutRecords(kSelectionFile, picked);
    };
    ConstructionFrameRoutines().RunMenu = [this, items](TMenuRec& menu) {
      // The menu is copied before it is answered, so menus_[n] shows the state before answer n,
      // and the effect of that answer first appears in menus_[n + 1].
      menus_.push_back(menu);
      const size_t round = menus_.size() - 1;
      menu.Selected = round < items.size() ? items[round] : 0;
    };
  }
  static int16_t AcceptItem() { return 13; }
  std::vector<TMenuRec> menus_;
  TScreenAreaRec area_{};
  std::string layerFile_;
};

TEST_F(Effect3DCommandTest, NewObjectStartsAtCopyAndStoresItsEightValues) {
  // Item 1 switches the form from Walls to Block in the first round, and the second round accepts.
  // The 1 in seventh place of the stored line is that form.
  Answer(testing::Square(4, 4, 14, 14), {1, AcceptItem()});
  Effect3DCommand(1);
  ASSERT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[0].Items[1], "Form:Walls");
  EXPECT_EQ(menus_[1].Items[1], "Form:Block");
  EXPECT_EQ(menus_[0].Items[4], "ScaleZ:0.2");
  EXPECT_EQ(menus_[0].Items[5], "Lower limit:0");
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nFLAE3D 0.2 0 0 1 10 35 1 0\r\n");
  // The block was merged by COPY: cells inside the square were raised.
  int raised = 0;
  for (const auto& row : RowsOf(CurrentReliefName(), 20))
    for (int16_t v : row) raised += v > 0;
  EXPECT_GT(raised, 0);
}

TEST_F(Effect3DCommandTest, OpenContoursKeepFormZeroAndShowItNotApplicable) {
  // The path runs from (2,2) over (10,2) to (10,10) and never returns to its start, so the contour
  // is open. Choosing item 1 leaves the seventh stored value at 0.
  Answer({Move(2, 2), Draw(10, 2), Draw(10, 10)}, {1, 1, AcceptItem()});
  Effect3DCommand(1);
  ASSERT_EQ(menus_.size(), 3u);
  EXPECT_EQ(menus_[2].Items[1], "Form:Walls");
  EXPECT_EQ(menus_[0].Colours[1], 19);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nFLAE3D 0.2 0 0 1 10 35 0 0\r\n");
}

TEST_F(Effect3DCommandTest, ReEditKeepsANegativeTurnAndTheForm) {
  WriteFile(kPropertyStoreName, "#000004\r\nFLAE3D 0.2 0 0 1 -25 35 1 0\r\n");
  Records outline = testing::Square(4, 4, 14, 14);
  // The Z of -1004 on the first record goes with property number 4 in the store written above.
  outline[0].Z = -1004;
  testing::PutRecords(kSelectionFile, outline);
  Answer(outline, {3, AcceptItem()});
  Effect3DCommand(0);
  ASSERT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[0].Items[1], "Form:Block");
  EXPECT_EQ(menus_[1].Items[3], "Position:Levelled");
  // Only the last value differs from the line written at the start, 0 becoming 1 through item 3;
  // the number 4, the turn of -25 and the form 1 must survive.
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000004\r\nFLAE3D 0.2 0 0 1 -25 35 1 1\r\n");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
