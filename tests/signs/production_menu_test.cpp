// The sign production menu's stages: plate and tool lead to the texts,
// writing the texts to the output, whatever order the user takes.
#include "signs/editor/production_menu.h"

#include <gtest/gtest.h>

#include "foundation/main_window.h"
#include "shell/dispatcher.h"
#include "support/routine_recorder.h"
#include "support/sign_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Calls the production menu's items one by one and checks the stage each leaves behind. The
// routines the items would start are replaced in the dispatch table by a recorder, so a test sees
// which were called, in what order and with which arguments, without any dialog opening.
// ProductionStage is global and is set back before each test.
class ProductionMenu : public testing::SignFolder {
 protected:
  void SetUp() override {
    SignFolder::SetUp();
    TDispatchRoutines& r = DispatchRoutines();
    recorder.Install(r.WorkAreaCommand, "WorkAreaCommand");
    recorder.Install(r.ChooseActiveLayer, "ChooseActiveLayer");
    recorder.Install(r.EditTools, "EditTools");
    recorder.Install(r.HelpLineMenu, "HelpLineMenu");
    recorder.Install(r.SignModuleCommand, "SignModuleCommand");
    recorder.Install(r.ComputeLayerToolpaths, "ComputeLayerToolpaths");
    recorder.Install(r.SetOutputTarget, "SetOutputTarget");
    recorder.Install(r.OutputMachiningJob, "OutputMachiningJob");
    // The code is copied at the moment of the call, because the global may hold something else
    // once the item has returned.
    recorder.effects["SignModuleCommand"] = [this] { codeSeen = CommandCode; };
    ProductionStage = 0;
  }
  void TearDown() override {
    // The table outlives the fixture, so the recorder's entries must leave it before the recorder
    // is destroyed.
    ResetDispatchRoutines();
    SignFolder::TearDown();
  }
  testing::RoutineRecorder recorder;
  int32_t codeSeen = 0;
};

TEST_F(ProductionMenu, PlateAndToolInEitherOrderLeadToTheTexts) {
  for (auto order : {std::pair{3, 2}, {2, 3}}) {
    ProductionStage = 0;
    uint8_t mask = 0;
    ASSERT_TRUE(ProductionMenuItem(order.first, mask));
    // One of the two items alone is not enough; the stage moves only when the other has run as
    // well.
    EXPECT_EQ(ProductionStage, 0);
    ASSERT_TRUE(ProductionMenuItem(order.second, mask));
    EXPECT_EQ(ProductionStage, 1) << order.first << " then " << order.second;
    EXPECT_EQ(mask, 0);
  }
  // The tool: the layer panel, then the tool table on the current layer in
  // list mode 2.
  EXPECT_EQ(recorder.calls[0], "ChooseActiveLayer(true)");
  // The recorder is not emptied between the rounds: the first two calls belong to item 3 of the
  // first round, while the work area is counted once per round.
  EXPECT_EQ(recorder.calls[1], "EditTools(0,2)");
  EXPECT_EQ(recorder.Count("WorkAreaCommand"), 2u);
}

TEST_F(ProductionMenu, TheSameItemTwiceDoesNotAdvance) {
  uint8_t mask = 0;
  ProductionMenuItem(3, mask);
  ProductionMenuItem(3, mask);
  EXPECT_EQ(ProductionStage, 0);
}

TEST_F(ProductionMenu, WritingTextsLeavesTheMenuAtTheOutputStage) {
  // Stage 2 is reached from each starting stage, and the mask, set to 1 beforehand, must come back
  // as 0.
  for (uint8_t start : {0, 1, 2}) {
    ProductionStage = start;
    uint8_t mask = 1;
    ASSERT_TRUE(ProductionMenuItem(5, mask));
    EXPECT_EQ(ProductionStage, 2);
    EXPECT_EQ(mask, 0);
  }
  EXPECT_EQ(codeSeen, 9920);  // the sign editor's own code
}

TEST_F(ProductionMenu, OutputItemsAndLeaving) {
  uint8_t mask = 0;
  ASSERT_TRUE(ProductionMenuItem(4, mask));
  EXPECT_EQ(ProductionStage, 1);
  ASSERT_TRUE(ProductionMenuItem(7, mask));
  EXPECT_EQ(ProductionStage, 2);
  // The first call comes from item 4, the other two from item 7, which sets the target before the
  // job is put out.
  EXPECT_EQ(recorder.Joined(), "HelpLineMenu(256); SetOutputTarget(1); OutputMachiningJob(7)");
  // Item 9 returns false and sets the stage back to 0.
  EXPECT_FALSE(ProductionMenuItem(9, mask));
  EXPECT_EQ(ProductionStage, 0);
  EXPECT_FALSE(ProductionMenuItem(0, mask));  // cancelled
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
