// The bracket around a module that takes over the screen.
#include "shell/module_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/transform_fixture.h"
#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/menu_fixture.h"
#include "shell/menu_tables.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "shell/tab_menu.h"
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
  ASSERT_TRUE(EnterModuleView());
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

// In the tab layout the page a module was entered from comes back as the
// tab menu: its header is drawn, and no side-menu button is drawn over it.
TEST_F(ModuleViewTest, LeavingInTheTabLayoutBringsTheTabsBackWithoutTheSideMenu) {
  TViewStateRec view;
  SaveViewState(view);
  const uint8_t options = BackgroundFlags;
  const int16_t background = BackgroundColour;
  const TButtonRec side = SideMenuRect, tabs = TabMenuRect;
  const int16_t panelX = SidePanelX, page = SideMenuPage;
  WriteFile(kTextFileName, testing::TextFileBytes(testing::TabTexts()));
  OpenTextFile();
  WriteFile("ZARN.TXT", testing::MenuFileBytes({{0, {{"File", 9902, 'F'}}},
                                                {7, {{"Tools", 944, 'W'}}},
                                                {8, {{"Milled track", 1003, 'T'}}},
                                                {25, {{"Turn with mouse", 1837, 'T'}}}}));
  testing::OpenMenuFileAt(Path("ZARN.TXT"));
  ReleaseMenuTables();
  LayoutMode = 2;
  SetMenuFlags(7);
  SidePanelX = 848;
  SideMenuRect = TButtonRec{1, 848, 51, 1024, 529};
  TabMenuRect = TButtonRec{1, 848, 67, 1024, 767};
  TabMenuGeometry();
  ShowMenuPage(8);  // the Toolpath tab in front
  ASSERT_TRUE(TabMenuReady());
  ASSERT_EQ(TabHeaderText, "[Toolpath]");

  ASSERT_TRUE(EnterModuleView());
  ShowMenuPage(25);  // the module's own page, as a side menu
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  LeaveModuleView(1);
  RecordDrawing(nullptr);
  bool header = false, button = false;
  for (const TDrawCall& c : log) {
    header = header || c.text == "[Toolpath]";
    button = button || c.text == "Milled track";
  }
  EXPECT_TRUE(header);
  EXPECT_FALSE(button);
  EXPECT_EQ(SideMenuPage, 8);
  EXPECT_EQ(TabMenuActive, 1);

  testing::CloseMenuFileIfOpen();
  ReleaseMenuTables();
  SideMenuRect = side;
  TabMenuRect = tabs;
  SidePanelX = panelX;
  SideMenuPage = page;
  RestoreViewState(view);
  BackgroundFlags = options;
  BackgroundColour = background;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
