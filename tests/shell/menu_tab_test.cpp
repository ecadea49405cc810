// The tab menu built from menu pages: entries, gaps, row kinds, captions,
// the 120-entry limit, and the mouse over its cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/selection.h"
#include "foundation/command_names.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "shell/input_loop.h"
#include "shell/menu_fixture.h"
#include "shell/menu_tables.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/tab_menu.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MenuPages;
using testing::MenuRec;

// One expected entry: text, code and icon name.
struct Expect {
  int n;
  std::string text;
  int code;
  std::string icon;
};

class TabMenuTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(1024, 768);
    WriteFile("ZARN.TX0", testing::TextFileBytes(testing::TabTexts()));
    OpenTextFile();
    ReleaseMenuTables();
    MenuDisplayFlags = 7;
    LayoutMode = 2;
    SetTabHeight(700);
    SideMenuRect = TButtonRec{1, 848, 51, 1024, 529};
    ReliefModuleActive = 0;
    DrawingMode = 1;
    CommandCode = 0;
    ReadyFlag = 0;
    ViewInterrupt = 0;
    SelectionActive = 0;
    TabContext = 0;
    SideMenuPage = 0;
    for (auto& e : CommandBar) e = TCommandBarEntry{};
  }
  void TearDown() override {
    testing::CloseMenuFileIfOpen();
    CloseTextFile();
    ReleaseMenuTables();
    TempProgramFolder::TearDown();
  }
  void SetTabHeight(int h) {
    TabMenuRect = TButtonRec{1, 848, 67, 1024, int16_t(67 + h)};
    TabMenuGeometry();
  }
  void UseMenus(const MenuPages& pages) {
    WriteFile("ZARN.TXT", testing::MenuFileBytes(pages));
    testing::OpenMenuFileAt(Path("ZARN.TXT"));
  }
  static const TTabMenuRec& E(int n) { return TabMenuTable[n - 1]; }
  void Check(const std::vector<Expect>& expects) {
    for (const Expect& x : expects) {
      EXPECT_EQ(E(x.n).Text(), x.text) << "entry " << x.n;
      EXPECT_EQ(E(x.n).Code(), x.code) << "entry " << x.n;
      EXPECT_EQ(E(x.n).Picture(), x.icon) << "entry " << x.n;
    }
  }
  // Entries first..last are empty entries (the header text, no code).
  void CheckEmpty(int first, int last) {
    for (int n = first; n <= last; ++n) {
      EXPECT_EQ(E(n).Code(), 0) << "entry " << n;
      EXPECT_EQ(E(n).Text(), TabHeaderText) << "entry " << n;
      EXPECT_EQ(E(n).Picture(), "") << "entry " << n;
    }
  }
  // The File pages: two blanks in a row give one gap, a row flag 0 skips,
  // a row flag 2 starts a new row, a selection command comes out negative.
  static MenuPages FilePages() {
    return {{0, {{"File", 9903, 'F'}, {"Edit", 9905}, {"Draw", 9904, 'D'}}},
            {2,
             {{"Open", 3011, 'O'},
              {},
              {},
              {"Copy", 68, 'C'},
              {"Skip", 5, ' ', '0'},
              {"Row", 43, ' ', '2'}}},
            {3, {{"Export", 3196}}},
            {10, {{"About", 1091}}}};
  }
};

TEST_F(TabMenuTest, TallFileContextHasCaptionsBetweenTheGroups) {
  UseMenus(FilePages());
  BuildTabMenu(0, false);
  ASSERT_NE(TabMenuTable, nullptr);
  EXPECT_EQ(TabHeaderText, "[File]");
  EXPECT_EQ(ActiveTab, 1);
  EXPECT_EQ(TabContext, 3);
  EXPECT_TRUE(TabMenuReady());
  Check({{1, "File", 2, "_MenDatei1A"},
         {2, "Draw", 4, "MenZeichnen3"},
         {3, "Toolpath", 7, "MenWBahn1"},
         {4, "Relief", 45, "MenRelief"},
         {5, "Relief VTR", 48, "MenRelVTR"}});
  CheckEmpty(6, 12);  // entry 6, then the empty row before the first caption
  Check({{13, "Open", 3011, "OEFFNEN"}});
  CheckEmpty(14, 14);  // one gap for two blank records
  Check({{15, "Copy", -68, "KOPIEREN"}});
  CheckEmpty(16, 18);  // the row flag 2 pads the row
  Check({{19, "Row", 43, "SUCHALLE"}});
  CheckEmpty(20, 30);
  Check({{31, "Export", 3196, "EXPORTFR"}});
  CheckEmpty(32, 42);
  Check({{43, "About", 1091, "ZARNInfo"}});
  CheckEmpty(44, 120);
  const std::array<uint8_t, kTabRows> kinds = {0, 0, 4, 0, 0, 4, 0, 4};
  EXPECT_EQ(TabRowKinds, kinds);
  EXPECT_EQ(TabCaptions[2], "File");
  EXPECT_EQ(TabCaptions[5], "Import/export");
  EXPECT_EQ(TabCaptions[7], "Extras");
  EXPECT_EQ(CommandCode, 41);  // the default command selects the current layer
  EXPECT_EQ(TabMenuPosition(), 121);
}

TEST_F(TabMenuTest, ShortFileContextHasSeparators) {
  UseMenus(FilePages());
  SetTabHeight(470);  // not more than 470: the short form
  BuildTabMenu(2, false);
  Check({{7, "Open", 3011, "OEFFNEN"}, {9, "Copy", -68, "KOPIEREN"}, {13, "Row", 43, "SUCHALLE"},
         {19, "Export", 3196, "EXPORTFR"}, {25, "About", 1091, "ZARNInfo"}});
  CheckEmpty(8, 8);
  CheckEmpty(10, 12);
  CheckEmpty(14, 18);
  CheckEmpty(20, 24);
  CheckEmpty(26, 120);
  const std::array<uint8_t, kTabRows> kinds = {0, 0, 0, 1, 1};
  EXPECT_EQ(TabRowKinds, kinds);
  for (const std::string& c : TabCaptions) EXPECT_EQ(c, "");
}

TEST_F(TabMenuTest, OutsideTheTabLayoutTheShortFormIsUsed) {
  UseMenus(FilePages());
  LayoutMode = 3;
  BuildTabMenu(3, false);
  EXPECT_EQ(E(7).Code(), 3011);
  EXPECT_EQ(TabRowKinds[3], kRowSeparator);
}

TEST_F(TabMenuTest, AnEmptyPageAddsNothing) {
  MenuPages pages = FilePages();
  pages[2] = std::vector<MenuRec>(26);
  pages[3] = {};
  UseMenus(pages);
  SetTabHeight(400);
  BuildTabMenu(2, false);
  // Page 2 and page 3 add nothing, so both separators fall on row 1.
  EXPECT_EQ(TabRowKinds[1], kRowSeparator);
  Check({{7, "About", 1091, "ZARNInfo"}});
  CheckEmpty(8, 120);
}

TEST_F(TabMenuTest, ThePagesStopAtEntry120) {
  std::vector<MenuRec> full;
  for (int i = 0; i < 26; ++i) full.push_back({"Cmd" + std::to_string(i), 3011});
  UseMenus({{4, full}, {9, full}, {5, full}, {6, full}});
  SetTabHeight(600);  // the Draw context's short form up to 665 pixels
  BuildTabMenu(4, false);
  EXPECT_EQ(TabContext, 4);
  EXPECT_EQ(TabMenuPosition(), 121);
  EXPECT_EQ(E(7).Text(), "Cmd0");
  EXPECT_EQ(E(32).Text(), "Cmd25");
  EXPECT_EQ(E(37).Text(), "Cmd0");  // page 9 after the separator's padding
  EXPECT_EQ(E(97).Text(), "Cmd0");  // page 6
  EXPECT_EQ(E(120).Text(), "Cmd23");
  EXPECT_EQ(E(120).Code(), 3011);
  const std::array<uint8_t, kTabRows> kinds = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(TabRowKinds, kinds);
}

TEST_F(TabMenuTest, TallDrawContextNeedsMoreThan665Pixels) {
  std::vector<MenuRec> one = {{"Line", 106}};
  UseMenus({{4, one}, {9, one}, {5, one}, {6, one}});
  SetTabHeight(665);
  BuildTabMenu(1, false);
  EXPECT_EQ(TabRowKinds[2], kRowSeparator);
  SetTabHeight(666);
  BuildTabMenu(1, false);
  EXPECT_EQ(TabRowKinds[2], kRowCaption);
  EXPECT_EQ(TabCaptions[2], "Draw");
  EXPECT_EQ(E(13).Text(), "Line");
  EXPECT_EQ(TabCaptions[4], "Text lines");
  EXPECT_EQ(TabCaptions[6], "Transform");
  EXPECT_EQ(TabCaptions[8], "Nodes");
  EXPECT_EQ(E(49).Text(), "Line");  // page 6 after the last caption
}

TEST_F(TabMenuTest, ReliefContextSkipsPageSwitchesAndStartsTheModule) {
  UseMenus({{45, {{"Plane", 1721}, {"More", 9946}, {"Milling", 9947}, {"Dome", 1811}}},
            {46, {{"Lattice", 1736}}},
            {47, {{"Mill", 1757}}}});
  SetTabHeight(400);
  BuildTabMenu(45, false);
  EXPECT_EQ(TabContext, 44);
  EXPECT_EQ(ActiveTab, 4);
  EXPECT_EQ(TabHeaderText, "[Relief]");
  EXPECT_EQ(E(4).Picture(), "_MenReliefA");
  Check({{7, "Plane", 1721, "PSchraege3P"}, {8, "Dome", 1811, "_BallFlaeche1"},
         {13, "Lattice", 1736, "RelGitter"}, {19, "Mill", 1757, "RelFrKorr"}});
  EXPECT_EQ(CommandCode, 9944);
  EXPECT_EQ(ReadyFlag, 1);
  EXPECT_EQ(DrawingMode, 2);
}

TEST_F(TabMenuTest, ReliefVtrPadsBetweenItsPages) {
  UseMenus({{48, {{"Slope", 9933}}}, {49, {{"Ring", 9942}}}, {50, {{"Paint", 9949}}}});
  SetTabHeight(400);
  BuildTabMenu(49, false);
  EXPECT_EQ(TabContext, 48);
  Check({{7, "Slope", 9933, "PSchraege"}, {13, "Ring", 9942, "PPolyring"},
         {19, "Paint", 9949, "PaintObjekt"}});
  EXPECT_EQ(CommandCode, 9948);
}

TEST_F(TabMenuTest, AnotherContextHasNoTabAndIsNotReady) {
  UseMenus(FilePages());
  BuildTabMenu(23, false);
  EXPECT_EQ(ActiveTab, 0);
  EXPECT_EQ(TabHeaderText, "[]");
  EXPECT_FALSE(TabMenuReady());
  EXPECT_EQ(TabContext, 23);  // kept, so that a re-layout builds the same
  EXPECT_EQ(E(1).Picture(), "MenDatei1");
  EXPECT_EQ(E(7).Code(), 3011);
  EXPECT_EQ(E(6).Text(), "[]");
}

TEST_F(TabMenuTest, WithoutTheTabFlagNothingIsBuilt) {
  UseMenus(FilePages());
  MenuDisplayFlags = 3;
  BuildTabMenu(2, false);
  EXPECT_EQ(TabMenuTable, nullptr);
  EXPECT_FALSE(TabMenuReady());
}

TEST_F(TabMenuTest, EntriesAreCutAndIgnoredAboveTheLast) {
  UseMenus(FilePages());
  BuildTabMenu(2, false);
  SetMenuEntry(7, 12, "A text longer than twenty-one", "AnIconNameLongerThanTwenty");
  EXPECT_EQ(E(7).Text(), "A text longer than tw");
  EXPECT_EQ(E(7).Picture(), "AnIconNameLongerThan");
  SetMenuEntry(121, 5, "x", "y");  // ignored
  SetMenuEntry(0, 5, "x", "y");
  EXPECT_EQ(E(120).Code(), 0);
}

TEST_F(TabMenuTest, TheTabSwitchesTheSideMenuToItsBarPage) {
  UseMenus({{0, {{"File", 9903, 'F'}, {"Edit", 9905}, {"Draw", 9904}}},
            {2, {{"Open", 3011}}},
            {3, {{"Export", 3196}, {"Import", 9925}}},
            {4, {{"Line", 106}}}});
  LoadCommandBar(0);
  SideMenuPage = 2;
  BuildTabMenu(2, true);
  EXPECT_EQ(SideMenuPage, 3);
  EXPECT_EQ(PreviousSidePage, 2);
  EXPECT_EQ(SideMenuLast, 1);
  EXPECT_EQ(SideMenu[1].label, "Import");
  // Already on that page: nothing changes.
  PreviousSidePage = 0;
  BuildTabMenu(2, true);
  EXPECT_EQ(PreviousSidePage, 0);
}

TEST_F(TabMenuTest, GeometryFollowsTheTabRectangle) {
  SetTabHeight(700);
  EXPECT_EQ(int(TabCells[1].X1), 848 + 9);
  EXPECT_EQ(int(TabCells[1].Y1), 67 + 29);
  EXPECT_EQ(int(TabCells[2].X1), 848 + 9 + 26);
  EXPECT_EQ(int(TabCells[7].X1), 848 + 9);
  EXPECT_EQ(int(TabCells[7].Y1), 67 + 29 + 32);
  EXPECT_EQ(int(TabCells[120].X1), 848 + 9 + 5 * 26);
  EXPECT_EQ(int(TabCells[120].Y1), 67 + 29 + 19 * 32);
  EXPECT_EQ(int(TabCells[120].X2) - int(TabCells[120].X1), 25);
}

class TabMenuInputTest : public TabMenuTest {
 protected:
  void PointAt(int n, uint8_t buttons) {
    const TButtonRec& c = TabCells[size_t(n)];
    MouseX = int16_t(c.X1 + 10);
    MouseY = int16_t(c.Y1 + 10);
    MouseKeyFlags = 0;  // released by the time the loop waits
    MouseButtonState = buttons;
  }
};

TEST_F(TabMenuInputTest, AGreyedCellDoesNothingOnAClick) {
  UseMenus(FilePages());
  BuildTabMenu(2, false);
  DrawTabMenu();
  CommandCode = 0;
  ReadyFlag = 0;
  PointAt(15, 2);  // "Copy", -68, no selection
  TabMenuInput();
  EXPECT_EQ(CommandCode, 0);
  EXPECT_EQ(ReadyFlag, 0);
  EXPECT_EQ(TabHoveredEntry, 15);
  EXPECT_EQ(TabHeaderText, "[File]");
  // With a selection the same cell runs its command.
  SelectionActive = 1;
  PointAt(15, 2);
  TabMenuInput();
  EXPECT_EQ(CommandCode, 68);
  EXPECT_EQ(ReadyFlag, 1);
}

TEST_F(TabMenuInputTest, ACommandCellMakesItsCodeReady) {
  UseMenus(FilePages());
  BuildTabMenu(2, false);
  DrawTabMenu();
  ReadyFlag = 0;
  PointAt(13, 2);
  TabMenuInput();
  EXPECT_EQ(CommandCode, 3011);
  EXPECT_EQ(ReadyFlag, 1);
}

TEST_F(TabMenuInputTest, ATabCellRebuildsTheMenuWithoutReadyCode) {
  UseMenus(FilePages());
  BuildTabMenu(2, false);
  DrawTabMenu();
  ReadyFlag = 0;
  PointAt(2, 2);  // the Draw tab
  TabMenuInput();
  EXPECT_EQ(TabContext, 4);
  EXPECT_EQ(ActiveTab, 2);
  EXPECT_EQ(ReadyFlag, 0);
  EXPECT_EQ(CommandCode, 41);  // the default command of the new context
}

TEST_F(TabMenuInputTest, HoverShowsTheCellTextInTheHeader) {
  UseMenus(FilePages());
  BuildTabMenu(2, false);
  DrawTabMenu();
  PointAt(13, 0);
  TabMenuInput();
  EXPECT_EQ(TabHoveredEntry, 13);
  EXPECT_EQ(HoverHelpState.kind, kHoverTabMenu);
  EXPECT_EQ(HoverHelpState.code, 3011);
  MouseX = 0;  // off every cell: the hover ends
  MouseY = 0;
  TabMenuInput();
  EXPECT_EQ(TabHoveredEntry, 0);
  EXPECT_EQ(HoverHelpState.kind, kHoverNone);
}

// A caption stands over the upper part of its row and reaches into the gap
// cells of the row above. The pointer crossing such a gap and leaving it
// gives back the menu as the whole drawing left it, the caption included.
TEST_F(TabMenuInputTest, APointerCrossingAGapLeavesTheCaptionBelowWhole) {
  UseMenus(FilePages());
  BuildTabMenu(2, false);
  DrawTabMenu();
  ASSERT_EQ(TabRowKinds[5], kRowCaption);  // "Import/export"
  const int gap = 4 * kTabColumns + 1;     // the first cell of the row above
  ASSERT_EQ(E(gap).Code(), 0);
  const TButtonRec& cell = TabCells[size_t(gap)];
  const TButtonRec& menu = TabMenuRect;
  auto screen = [&] {
    std::vector<uint32_t> pixels;
    for (int32_t y = menu.Y1; y <= menu.Y2; ++y)
      for (int32_t x = menu.X1; x <= menu.X2; ++x)
        pixels.push_back(CurrentCanvas().GetPixel(x, y));
    return pixels;
  };
  // The caption's ink within the gap cell: it is not one plain colour.
  bool ink = false;
  const uint32_t corner = CurrentCanvas().GetPixel(cell.X1, cell.Y1);
  for (int32_t y = cell.Y1; y <= cell.Y2; ++y)
    for (int32_t x = cell.X1; x <= cell.X2; ++x)
      ink = ink || CurrentCanvas().GetPixel(x, y) != corner;
  ASSERT_TRUE(ink);
  const std::vector<uint32_t> drawn = screen();
  PointAt(gap, 0);
  TabMenuInput();
  EXPECT_EQ(TabHoveredEntry, gap);
  MouseX = 0;  // off every cell: the hover ends
  MouseY = 0;
  TabMenuInput();
  EXPECT_EQ(TabHoveredEntry, 0);
  const std::vector<uint32_t> after = screen();
  int differing = 0;
  for (size_t i = 0; i < drawn.size(); ++i) differing += after[i] != drawn[i];
  EXPECT_EQ(differing, 0);
}

// A cell still hovered when a module switched the menus off: the hover ends
// without drawing the cell or the header over the module's own side menu.
TEST_F(TabMenuInputTest, AHoverEndingWhileTheMenusAreOffDrawsNothing) {
  UseMenus(FilePages());
  BuildTabMenu(2, false);
  DrawTabMenu();
  PointAt(13, 0);
  TabMenuInput();
  ASSERT_EQ(TabHoveredEntry, 13);
  MenuDisplayFlags = 0;
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  EndTabHover();
  DrawTabHeader();
  RecordDrawing(nullptr);
  EXPECT_EQ(TabHoveredEntry, 0);
  EXPECT_TRUE(log.empty()) << log.front().op;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
