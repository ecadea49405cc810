// The bracket around a module that takes over the screen.
#include "shell/module_view.h"

#include <gtest/gtest.h>

#include "drawing/transform_fixture.h"
#include "foundation/settings_file.h"
#include "shell/side_menu.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ModuleViewTest : public testing::TransformFixture {};

TEST_F(ModuleViewTest, GridStepsComeBackAfterTheModule) {
  // The screen layout and view go back afterwards for the tests that follow.
  TViewStateRec view;
  SaveViewState(view);
  const uint8_t flags = MenuDisplayFlags, options = BackgroundFlags;
  const int16_t background = BackgroundColour;
  GridX = 2.5f, GridY = 5.0f;
  EnterModuleView();
  EXPECT_EQ(GridX, 0);
  EXPECT_EQ(DrawingMenuActive, 0);
  GridX = 7;  // the module changes the grid
  LeaveModuleView(0);
  EXPECT_EQ(GridX, 2.5f);
  EXPECT_EQ(GridY, 5.0f);
  EXPECT_EQ(DrawingMenuActive, 1);
  EXPECT_EQ(ViewType, 2);
  RestoreViewState(view);
  SetMenuFlags(flags);
  BackgroundFlags = options;
  BackgroundColour = background;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
