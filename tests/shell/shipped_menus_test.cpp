// The shipped menu file as the program shows it: every command of the main
// pages reaches the dispatcher, the labels say what their codes run, no tab
// of the tab menu drops or cuts off commands at the supported screen sizes,
// and every command of every page shows a drawn picture.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/dispatch_recorder.h"
#include "shell/dispatcher.h"
#include "shell/input_loop.h"
#include "shell/menu_file.h"
#include "shell/menu_fixture.h"
#include "shell/menu_tables.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/tab_menu.h"
#include "support/headless_window.h"
#include "support/shipped_pictures.h"
#include "support/temp_program_folder.h"
#include "ui/drawing_frame.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

struct ShownRecord {
  int page;
  std::string text;
  int16_t code;
  char flag;
};

class ShippedMenusTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName));
    OpenTextFile();
    LoadSettings();
    testing::CloseMenuFileIfOpen();
    testing::OpenMenuFileAt(std::string(ZARN_SHIPPED) + "/ZARN.TXT");
    ASSERT_TRUE(MenuFileVar.IsOpen());
    pageCount = int(fs::file_size(fs::path(ZARN_SHIPPED) / "ZARN.TXT") / 1092);
    ReleaseMenuTables();
    MenuDisplayFlags = 7;
    ModuleMode = 0;
    ReliefModuleActive = 0;
    SelectionActive = 0;
    TabContext = 0;
    SideMenuPage = 0;
  }
  void TearDown() override {
    testing::CloseMenuFileIfOpen();
    CloseTextFile();
    ReleaseMenuTables();
    SelectionActive = 0;
    CommandCode = 0;
    ReadyFlag = 0;
    TempProgramFolder::TearDown();
  }

  // The records of a page that carry a text (the commands it shows).
  std::vector<ShownRecord> Shown(int page) const {
    std::vector<ShownRecord> shown;
    for (const TMenuPageRec& r : ReadMenuPage(int16_t(page)))
      if (!r.Text().empty()) shown.push_back({page, r.Text(), r.Code(), r.RowFlag()});
    return shown;
  }

  // The pages the command bar opens, and the File, Draw and Toolpath pages
  // of the tab menu: the pages whose codes the main dispatcher runs.
  std::set<int> MainPages() const {
    std::set<int> pages = {2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (const ShownRecord& r : Shown(0))
      if (r.code >= 9900 && r.code < 9900 + pageCount) pages.insert(r.code - 9900);
    return pages;
  }

  int pageCount = 0;
};

TEST_F(ShippedMenusTest, EveryCommandOfTheMainPagesHasADispatcherRow) {
  testing::DispatchRecorder recorder;
  HighestLayer = 15;
  CurrentLayer = 0;
  for (uint8_t& v : LayerVisible) v = 1;
  uint8_t cursorMode = 0;
  const std::set<int> pages = MainPages();
  EXPECT_GE(pages.size(), 12u);
  for (int page : pages) {
    const std::vector<ShownRecord> shown = Shown(page);
    EXPECT_FALSE(shown.empty()) << "page " << page << " is empty";
    for (const ShownRecord& r : shown) {
      recorder.calls.clear();
      CommandCode = r.code;
      DispatchCommand(cursorMode);
      if (!recorder.calls.empty()) continue;
      // Not a command: it must name a page that shows something.
      const bool namesPage = r.code >= 9900 && r.code < 9900 + pageCount;
      EXPECT_TRUE(namesPage && !Shown(r.code - 9900).empty())
          << "page " << page << ": \"" << r.text << "\" runs code " << r.code
          << ", which no dispatcher row takes and which names no page";
    }
  }
}

// Labels of the commands that are easy to mix up, each with the code that
// runs what it says (the first record of the file with that code).
TEST_F(ShippedMenusTest, LabelsSayWhatTheirCodesRun) {
  const struct {
    int16_t code;
    const char* label;
  } cases[] = {
      {98, "Arc 3 points"},          {99, "Tangent arc"},
      {100, "Circle centre/rad."},   {101, "Circle 2 points"},
      {134, "Arc 2 points/radius"},  {105, "Polyline"},
      {123, "Continuous polyline"},  {803, "Rhinestone layout"},
      {804, "Rhinestone picture"},   {856, "Machining property"},
      {857, "Machining, drilling"},  {118, "Rectangle"},
      {119, "Rect. centre/corner"},  {120, "Rect. centre/size"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandName(c.code), c.label) << "code " << c.code;
  // The profile-curve editor of the reliefs is no drawing command: where the
  // Draw pages offer it, it says so.
  for (int page : {4, 5, 6, 9})
    for (const ShownRecord& r : Shown(page))
      if (r.code == 699) {
        EXPECT_EQ(r.text, "Profile polyline") << "page " << page;
      }
}

// Every tab shows every command of its pages that is not marked to be left
// out (row flag 0), in the pages' order, and every cell lies inside the tab
// menu's rectangle, at each supported screen size.
TEST_F(ShippedMenusTest, NoTabDropsOrCutsOffCommands) {
  const struct {
    int16_t w, h;
  } sizes[] = {{800, 600}, {1024, 768}, {1280, 1024}};
  const struct {
    int16_t context;
    std::vector<int> pages;
  } tabs[] = {{2, {2, 3, 10}}, {4, {4, 9, 5, 6}}, {7, {7, 8}}, {45, {45, 46, 47}},
              {48, {48, 49, 50}}};
  for (const auto& size : sizes)
  for (uint8_t layout : {2, 3}) {  // the tab layout, and side menu and tab menu together
    testing::EnsureHeadlessWindow(size.w, size.h);
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    display[63] = layout;
    WriteSection(3, display, sizeof display);
    LayoutMode = layout;
    SetupScreen();
    TabMenuGeometry();
    for (const auto& tab : tabs) {
      const std::string where = std::to_string(size.w) + "x" + std::to_string(size.h) +
                                " layout " + std::to_string(layout) + " context " +
                                std::to_string(tab.context);
      BuildTabMenu(tab.context, false);
      ASSERT_NE(TabMenuTable, nullptr);
      std::vector<int16_t> wanted;
      for (int page : tab.pages)
        for (const ShownRecord& r : Shown(page)) {
          if (r.flag == '0') continue;
          if (tab.context == 45 && (r.code == 9946 || r.code == 9947)) continue;
          wanted.push_back(r.code);
        }
      std::vector<int16_t> shown;
      for (int n = 7; n <= kTabEntries; ++n) {
        const int16_t code = TabMenuTable[n - 1].Code();
        if (code == 0) continue;
        shown.push_back(code < 0 ? int16_t(-code) : code);
        const int bottom = TabCells[size_t(n)].Y2, limit = TabMenuRect.Y2;
        EXPECT_LE(bottom, limit)
            << where << ": entry " << n << " (" << TabMenuTable[n - 1].Text()
            << ") stands below the tab menu";
      }
      EXPECT_EQ(shown, wanted) << where;
    }
  }
  ModuleMode = 0;
  DrawingMode = 1;
  CommandCode = 0;
}

// The 3D view's own page: every command is one the view's loop runs (a
// code it does not know only warns "#" and the code), the seven preset
// directions and the mouse turn are there, and the last command leaves the
// view (its loop ends at 9999; Esc does not leave it).
TEST_F(ShippedMenusTest, TheThreeDViewPageRunsOnlyTheViewsCommandsAndLeaves) {
  const std::set<int> loopCodes = {1092, 1102, 1105, 1106, 1107, 1111, 1830, 1831,
                                   1832, 1833, 1834, 1835, 1836, 1837, 1838};
  const std::vector<ShownRecord> shown = Shown(25);
  ASSERT_FALSE(shown.empty());
  std::set<int> codes;
  for (const ShownRecord& r : shown) {
    codes.insert(r.code);
    if (r.code < 9999) {
      EXPECT_TRUE(loopCodes.count(r.code)) << "\"" << r.text << "\" runs " << r.code;
    }
  }
  for (int code = 1830; code <= 1837; ++code) EXPECT_TRUE(codes.count(code)) << code;
  EXPECT_GE(shown.back().code, 9999);
}

// No menu of the file shows a generated letter tile or an empty picture box:
// every command of every page has a picture that was drawn, in the side
// menu and the pop-up menus (MenuPicture) as in the tab menu's entries.
TEST_F(ShippedMenusTest, EveryCommandShowsADrawnPicture) {
  const std::set<std::string> drawn = testing::DrawnPictureKeys();
  ASSERT_GT(drawn.size(), 200u);
  for (int page = 1; page < pageCount; ++page) {
    for (const ShownRecord& r : Shown(page)) {
      if (r.code == 0) continue;  // a caption
      const std::string picture = MenuPicture(r.code);
      if (picture.empty()) {
        ADD_FAILURE() << "page " << page << ": \"" << r.text << "\" (" << r.code
                      << ") has no picture";
        continue;
      }
      EXPECT_TRUE(drawn.count(testing::PictureIndexKey(picture)))
          << "page " << page << ": \"" << r.text << "\" (" << r.code << ") shows "
          << picture << ", which was not drawn";
    }
  }
  testing::EnsureHeadlessWindow(1024, 768);
  LayoutMode = 2;
  TabMenuRect = TButtonRec{1, 848, 67, 1024, 767};
  TabMenuGeometry();
  for (int16_t context : {2, 4, 7, 45, 48}) {
    BuildTabMenu(context, false);
    for (int n = 1; n <= kTabEntries; ++n) {
      const TTabMenuRec& e = TabMenuTable[n - 1];
      if (e.Code() == 0) continue;
      EXPECT_TRUE(drawn.count(testing::PictureIndexKey(e.Picture())))
          << "context " << context << " entry " << n << " (" << e.Text() << ") shows \""
          << e.Picture() << "\"";
    }
  }
  DrawingMode = 1;
  CommandCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
