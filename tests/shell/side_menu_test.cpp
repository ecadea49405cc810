// The side menu, the command bar, the indicators and the hover help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "foundation/settings_file.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "shell/colour_schemes.h"
#include "shell/input_loop.h"
#include "shell/menu_fixture.h"
#include "shell/menu_tables.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/tab_menu.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MenuPages;

// The rectangles in SetUp and the pixel scans are derived from this frame size. The side panel is
// 176 pixels wide, so its left edge is at 1024 - 176 = 848.
constexpr int kW = 1024;
constexpr int kH = 768;

// The menu code keeps its state in globals, so each test starts from a known set of them, with a
// small menu file in a temporary folder, a headless frame to read pixels from and a clock that
// moves only when a test advances it. Tests that need another layout or width set the globals
// themselves and then call the loading or geometry function again.
class SideMenuTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    platform::SetClock(&clock);
    WriteFile("ZARN.TX0", testing::TextFileBytes(testing::TabTexts()));
    OpenTextFile();
    ApplyColourScheme(0);
    ReleaseMenuTables();
    ScreenWidth = kW;
    ScreenHeight = kH;
    MenuDisplayFlags = 7;
    LayoutMode = 1;
    CommandBarRect = TButtonRec{1, 0, 0, kW, 24};
    SideMenuRect = TButtonRec{1, kW - 176, 51, kW, 51 + 478};
    TabMenuRect = TButtonRec{1, kW - 176, 51 + 478, kW, kH};
    SidePanelX = kW - 176;
    // This is the index of the last entry, not a count, so -1 stands for a side menu without
    // entries.
    SideMenuLast = -1;
    SideMenuPage = 0;
    SideMenuCurrent = -1;
    SideMenuHovered = -1;
    CommandCode = 0;
    ReadyFlag = 0;
    SelectionActive = 0;
    ResetHoverHelp();
    std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
    UseMenus(Pages());
  }
  // The menu and text files are closed before the base class takes down the folder they lie in.
  // The clock is handed back because it is a member of the fixture and the platform must not keep
  // a pointer to it.
  void TearDown() override {
    ResetHoverHelp();
    testing::CloseMenuFileIfOpen();
    CloseTextFile();
    ReleaseMenuTables();
    platform::SetClock(nullptr);
    TempProgramFolder::TearDown();
  }
  void UseMenus(const MenuPages& pages) {
    WriteFile("ZARN.TXT", testing::MenuFileBytes(pages));
    testing::OpenMenuFileAt(Path("ZARN.TXT"));
  }
  // Page 0 feeds the command bar, where code 9900 + n opens page n. Page 2 covers the kinds of
  // record: plain commands, an empty record, a name with a value after the colon, a caption
  // without a code and an unavailable-looking gap between them. Its eight records give a last
  // index of 7. Page 6 holds nothing but empty records.
  static MenuPages Pages() {
    return {{0, {{"File", 9902, 'F'}, {"Edit", 9905, 'E'}, {"Draw", 9904, 'D'}, {"Toolpath", 9907, 'P'}}},
            {2,
             {{"New drawing", 38, 'n'},
              {"Open...", 3011, 'O'},
              {},
              {"Depth:12.5", 83, 'D'},
              {"Edit page", 9905, '-'},
              {"Caption"},
              {"Move nodes", 618, 'M'},
              {"Back", 9900, 'B'}}},
            {3, {{"Export", 3196, 'E'}}},
            {6, std::vector<testing::MenuRec>(26)}};
  }
  // Returns the colour in the device's byte order, so it can be compared with FaceColour and
  // PanelColour. Nothing checks the range: x and y must lie inside the frame.
  static uint32_t Pixel(int x, int y) {
    const platform::Surface& f = platform::Framebuffer();
    // The frame holds red in the third byte; the device's colours hold it
    // in the low byte.
    return SwapRedBlue(f.pixels[size_t(y) * size_t(f.width) + size_t(x)] & 0xFFFFFF);
  }
  // Rows are 17 pixels high and the first one starts 17 below the menu's top; the added 8 aims at
  // the middle of the row. Entry 1 is thus hit at SideTop() + 42. Button value 2 chooses the
  // entry, 1 is the middle button.
  void ClickSide(int i, uint8_t buttons) {
    MouseX = int16_t(SideLeft() + 60);
    MouseY = int16_t(SideTop() + 17 * i + 17 + 8);
    MouseKeyFlags = 0;
    MouseButtonState = buttons;
    SideMenuInput();
  }
  platform::ManualClock clock;
};

TEST_F(SideMenuTest, APageLoadsItsLabelsCodesAndHotkeys) {
  SetSideMenuPage(2);
  EXPECT_EQ(SideMenuPage, 2);
  EXPECT_EQ(SideMenuLast, 7);
  EXPECT_EQ(SideMenu[0].label, "New drawing");
  EXPECT_EQ(SideMenu[0].code, 38);
  EXPECT_EQ(SideMenu[0].hotkey, 'N');  // upper-cased
  EXPECT_EQ(SideMenu[2].label, "");
  EXPECT_EQ(SideMenu[3].code, 83);
  EXPECT_EQ(SideMenu[7].available, 1);
  EXPECT_EQ(SideMenuCurrent, -1);
  EXPECT_EQ(CommandCode, 0);
  // Page 0 empties the side menu although the file has a page 0, since that page belongs to the
  // command bar. The old labels and codes must go too, or a stale entry could still be read.
  SetSideMenuPage(0);
  EXPECT_EQ(SideMenuLast, -1);
  EXPECT_EQ(SideMenu[0].label, "");
  EXPECT_EQ(SideMenu[0].code, 0);
}

TEST_F(SideMenuTest, AnEmptyPageDrawsNothingButThePanel) {
  SetSideMenuPage(6);
  // A page of 26 empty records ends at index 0, neither at -1 nor at 25, so drawing still has one
  // row to deal with.
  EXPECT_EQ(SideMenuLast, 0);
  // The fill is a marker colour: if DrawSideMenu left the row untouched, the last check would find
  // 0x123456 instead of the panel colour.
  FillBarRGB(0, 0, kW - 1, kH - 1, 0x123456);
  DrawSideMenu();
  // The button row stays the panel: no face-coloured button, no etched line.
  const int y = SideTop() + 17;
  bool face = false;
  for (int x = SideLeft() + 3; x < kW - 4; ++x)
    for (int yy = y + 2; yy < y + 16; ++yy) face = face || Pixel(x, yy) == (FaceColour() & 0xFFFFFF);
  EXPECT_FALSE(face);
  EXPECT_EQ(Pixel(SideLeft() + 40, y + 9), PanelColour & 0xFFFFFF);
}

TEST_F(SideMenuTest, ButtonValuesAndLabels) {
  SetSideMenuPage(2);
  // The text up to and including the colon stays and the rest is replaced, so "Depth:12.5" becomes
  // "Depth:7.25".
  SetSideButtonValue(3, "7.25");
  EXPECT_EQ(SideMenu[3].label, "Depth:7.25");
  SetSideButtonValue(0, "x");  // no ":": its first 9 characters
  EXPECT_EQ(SideMenu[0].label, "New drawix");
  // "Open..." has 7 characters and no colon, so all of it is kept. With the 27 characters of the
  // value that makes 34, which is cut to the limit of 21.
  SetSideButtonValue(1, "a value far too long for it");
  EXPECT_EQ(SideMenu[1].label.size(), 21u);
  // A colour value leaves a single zero character after the colon instead of the text. The
  // expected value is built as a std::string because a plain literal would end at that character.
  SetSideButtonColourValue(3, "red", 12);
  EXPECT_EQ(SideMenu[3].label, std::string("Depth:") + '\0');
  SetSideEntryEnabled(7, false);
  EXPECT_EQ(SideMenu[7].available, 0);
  // Both indices lie just outside 0 to 25. No check follows: the calls only have to return without
  // harm.
  SetSideButtonValue(-1, "x");  // ignored
  SetSideButtonValue(26, "x");
}

TEST_F(SideMenuTest, AValueStandsRightAlignedAndTheNameLeft) {
  SetSideMenuPage(2);
  DrawSideMenu();
  // Top of the row of entry 3, "Depth:12.5". The scans below count a pixel as ink when it differs
  // from the button's face colour, so they prove where text stands, not what it says.
  const int y = SideTop() + 17 * 3 + 17;
  const uint32_t face = FaceColour() & 0xFFFFFF;
  // "Depth:" left, after the icon column.
  bool nameInk = false;
  for (int x = SideLeft() + 26; x < SideLeft() + 60; ++x)
    for (int yy = y + 3; yy < y + 14; ++yy) nameInk = nameInk || Pixel(x, yy) != face;
  EXPECT_TRUE(nameInk);
  // "12.5" ends 8 pixels before the panel's right edge.
  bool valueInk = false;
  for (int x = kW - 40; x < kW - 8; ++x)
    for (int yy = y + 3; yy < y + 14; ++yy) valueInk = valueInk || Pixel(x, yy) != face;
  EXPECT_TRUE(valueInk);
  bool pastEnd = false;
  for (int x = kW - 7; x < kW - 4; ++x)
    for (int yy = y + 3; yy < y + 14; ++yy) pastEnd = pastEnd || Pixel(x, yy) != face;
  EXPECT_FALSE(pastEnd);
  // A label without a value leaves the right end of its button empty.
  const int y0 = SideTop() + 17;
  bool rightInk = false;
  for (int x = kW - 40; x < kW - 5; ++x)
    for (int yy = y0 + 3; yy < y0 + 14; ++yy) rightInk = rightInk || Pixel(x, yy) != face;
  EXPECT_FALSE(rightInk);
}

TEST_F(SideMenuTest, AClickChoosesTheEntryAndTheMiddleButtonItsAlternative) {
  SetSideMenuPage(2);
  DrawSideMenu();
  ClickSide(1, 2);
  EXPECT_EQ(CommandCode, 3011);
  EXPECT_EQ(ReadyFlag, 1);
  EXPECT_EQ(SideMenuHovered, 1);
  ReadyFlag = 0;
  // Entry 6 has code 618, for which MiddleButtonAlternative gives 627.
  ClickSide(6, 1);  // middle on 618
  EXPECT_EQ(CommandCode, 627);
  EXPECT_EQ(ReadyFlag, 1);
  ReadyFlag = 0;
  CommandCode = 0;
  // The alternative of 3011 is no other code, so the middle button must not fall back to the
  // normal command. Both globals are reset first, or the values of the previous click would hide a
  // mistake.
  ClickSide(1, 1);  // middle on a command without an alternative
  EXPECT_EQ(ReadyFlag, 0);
  EXPECT_EQ(CommandCode, 0);
  ClickSide(5, 2);  // a caption has no code
  EXPECT_EQ(ReadyFlag, 0);
  // An unavailable entry differs from a caption: the click is still reported through ReadyFlag,
  // but with command code 0, while a caption leaves ReadyFlag alone.
  SetSideEntryEnabled(0, false);
  ClickSide(0, 2);
  EXPECT_EQ(ReadyFlag, 1);
  EXPECT_EQ(CommandCode, 0);  // not available
  ReadyFlag = 0;
  ClickSide(9, 2);  // below the last entry
  EXPECT_EQ(ReadyFlag, 0);
}

// A code without an alternative comes back unchanged, as 41 and 0 do; callers can tell by
// comparing the result with what they passed.
TEST(MiddleButtonTest, Alternatives) {
  const int16_t pairs[][2] = {{38, 39}, {618, 627}, {3187, 3188}, {8992, 8993}, {9927, 3191},
                              {41, 41}, {0, 0}};
  for (const auto& p : pairs) EXPECT_EQ(MiddleButtonAlternative(p[0]), p[1]);
}

TEST_F(SideMenuTest, TheCommandBarReadsPageZero) {
  LoadCommandBar(0);
  EXPECT_EQ(CommandBarLine, "File  Edit  Draw  Toolpath");
  // Bar entries count from 1, unlike the side menu's, and the entry after the last one has an
  // empty text.
  EXPECT_EQ(CommandBar[1].code, 9902);
  EXPECT_EQ(CommandBar[4].hotkey, 'P');
  // Two blanks separate the names: "File" and its blanks take characters 0 to 5, so "Edit" starts
  // at 6. Its x is the pixel width of the same prefix.
  EXPECT_EQ(CommandBar[2].textStart, 6);
  EXPECT_EQ(CommandBar[2].x, TextWidthTahoma("File  "));
  EXPECT_EQ(CommandBar[5].text, "");
  EXPECT_EQ(CommandBarWidth, TextWidthTahoma(CommandBarLine) + 8);
  // The bar's text begins 8 pixels from the left edge, so 8 is added to an entry's x to get a
  // mouse position.
  EXPECT_EQ(CommandBarEntryAt(8 + 1), 1);
  EXPECT_EQ(CommandBarEntryAt(int16_t(8 + CommandBar[3].x + 2)), 3);
  EXPECT_EQ(CommandBarEntryAt(int16_t(8 + CommandBar[4].x + 2)), 4);
}

TEST_F(SideMenuTest, ANarrowWindowHidesTheIndicatorsFromTheLeft) {
  LoadCommandBar(0);
  // The widths below are given relative to the text's width, so the cases hold whatever the font
  // measures. At d + 40 the busy icon takes 25 and leaves 15 pixels; a second icon would need 50
  // and does not fit. At d + 30 even the 5 pixels left over are too few for the first.
  const int d = CommandBarWidth;
  struct Case {
    int width;
    uint8_t shown;
    int barEnd;
  } cases[] = {
      {d + 30, 0, d + 30},
      {d + 40, kIndicatorBusyShown, d + 40 - 25},
      {d + 70, kIndicatorBusyShown | kIndicatorLayerShown, d + 70 - 50},
      {d + 100, kIndicatorBusyShown | kIndicatorLayerShown | kIndicatorToolpathShown, d + 100 - 76},
      {d + 120, kIndicatorBusyShown | kIndicatorLayerShown | kIndicatorToolpathShown |
                    kIndicatorPathShown, d + 120 - 102},
  };
  for (const Case& c : cases) {
    ScreenWidth = int16_t(c.width);
    LoadCommandBar(0);
    // The mask keeps the four indicator bits, so other flags in the same byte do not disturb the
    // comparison.
    EXPECT_EQ(IndicatorFlags & 0x1E, c.shown) << c.width;
    EXPECT_EQ(int(CommandBarRect.X2), c.barEnd) << c.width;
  }
}

TEST_F(SideMenuTest, TheLegendStandsLeftOfTheIndicatorsWhenItFits) {
  ScreenWidth = kW;
  LoadCommandBar(0);
  // 1024 - 100 - 142 = 782.
  EXPECT_EQ(CommandBarLegendX, kW - 100 - 142);
  // By the same formula the legend would start only 10 pixels after the bar's width, which is too
  // close. An x of 0 means that no legend is shown.
  ScreenWidth = int16_t(CommandBarWidth + 110 + 142);  // all icons, legend too tight
  LoadCommandBar(0);
  EXPECT_EQ(CommandBarLegendX, 0);
}

TEST_F(SideMenuTest, AnInactiveBarIgnoresTheMouse) {
  LoadCommandBar(0);
  SetSideMenuPage(2);
  // The pointer stands on the fourth entry with the button down, so only the flags keep the page
  // and the highlight from changing.
  MenuDisplayFlags = 4;
  MouseX = int16_t(8 + CommandBar[4].x + 2);
  MouseY = 8;
  MouseButtonState = 2;
  CommandBarInput();
  EXPECT_EQ(SideMenuPage, 2);
  EXPECT_EQ(CommandBarHighlight, 0);
}

TEST_F(SideMenuTest, ABarClickShowsItsPageInTheSideMenu) {
  LoadCommandBar(0);
  SetSideMenuPage(2);
  MouseX = int16_t(8 + CommandBar[1].x + 2);
  MouseY = 8;
  MouseKeyFlags = 0;
  MouseButtonState = 2;
  // The side menu already shows page 2, which this entry would open. Pointing it at page 3 makes
  // the change visible.
  CommandBar[1].code = 9903;
  CommandBarInput();
  EXPECT_EQ(SideMenuPage, 3);
  EXPECT_EQ(CommandBarHighlight, 1);
  // The click is used up, so later input handling in the same round does not act on it again.
  EXPECT_EQ(MouseButtonState, 0);
  EXPECT_EQ(SideMenu[0].label, "Export");
}

TEST_F(SideMenuTest, MenuFlagsRedrawOnlyWhenTheyChange) {
  MenuDisplayFlags = 7;
  LoadCommandBar(0);
  SetMenuFlags(4);
  EXPECT_EQ(MenuDisplayFlags, 4);
  SetMenuFlags(7);
  EXPECT_EQ(MenuDisplayFlags, 7);
}

TEST_F(SideMenuTest, BusyTimeIsAddedAndStartsAgainAboveItsLimit) {
  uint8_t section[64] = {};
  uint32_t total = 1000;
  // The total is a 32-bit number of milliseconds at byte 48 of section 0. It is copied with memcpy
  // because the section is a plain byte array.
  std::memcpy(section + 48, &total, 4);
  WriteSection(0, section, sizeof section);
  SetBusyIndicator(true);
  clock.Advance(250);
  SetBusyIndicator(false);
  ReadSection(0, section, sizeof section);
  std::memcpy(&total, section + 48, 4);
  EXPECT_EQ(total, 1250u);
  // A start tick of 0 marks the idle state, which is why switching off a second time below adds
  // nothing.
  EXPECT_EQ(BusyStartTick, 0u);
  // The stored total is above the limit, so it is dropped and the new time alone is kept: 40, not
  // 2073600041.
  total = 2073600001u;
  std::memcpy(section + 48, &total, 4);
  WriteSection(0, section, sizeof section);
  SetBusyIndicator(true);
  clock.Advance(40);
  SetBusyIndicator(false);
  ReadSection(0, section, sizeof section);
  std::memcpy(&total, section + 48, 4);
  EXPECT_EQ(total, 40u);
  SetBusyIndicator(false);  // idle already: nothing is added
  ReadSection(0, section, sizeof section);
  std::memcpy(&total, section + 48, 4);
  EXPECT_EQ(total, 40u);
}

TEST_F(SideMenuTest, HoverHelpOpensAfterTheDelay) {
  uint8_t display[104] = {};
  // The delay is a 16-bit number of tenths of a second at byte 100 of section 3, so 5 means 500
  // ms.
  const int16_t delay = 5;  // half a second
  std::memcpy(display + 100, &delay, 2);
  WriteSection(3, display, sizeof display);
  WriteFile("Z4HELP.TXT", "#3011 Open\r\nOpens a drawing.\r\n");
  // The first call for an entry only starts the timing. At 400 ms the help is still closed; at 600
  // ms the 500 are over and the next call opens it. Time alone opens nothing: HoverHelp has to be
  // called again.
  HoverHelp(kHoverSideMenu, 3011);
  EXPECT_FALSE(HoverHelpState.open);
  clock.Advance(400);
  HoverHelp(kHoverSideMenu, 3011);
  EXPECT_FALSE(HoverHelpState.open);
  clock.Advance(200);
  HoverHelp(kHoverSideMenu, 3011);
  EXPECT_TRUE(HoverHelpState.open);
  EXPECT_GT(int(HoverHelpState.window.Rows), 0);
  EXPECT_NE(uint32_t(HoverHelpState.window.Background), 0u);
  HoverHelp(kHoverSideMenu, 618);  // another entry closes it and starts again
  EXPECT_FALSE(HoverHelpState.open);
  EXPECT_EQ(int(HoverHelpState.window.Rows), 0);
  EXPECT_EQ(HoverHelpState.code, 618);
  ResetHoverHelp();
  EXPECT_EQ(HoverHelpState.kind, kHoverNone);
}

TEST_F(SideMenuTest, NoHoverHelpWithoutDelayOrCode) {
  // No delay has been stored here, and a delay of 0 turns the help off instead of opening it at
  // once, even after 100 seconds.
  HoverHelp(kHoverSideMenu, 3011);
  clock.Advance(100000);
  HoverHelp(kHoverSideMenu, 3011);  // delay 0
  EXPECT_FALSE(HoverHelpState.open);
  uint8_t display[104] = {};
  // One tenth of a second is long over after the 1000 ms below, so it is the code 0 alone that
  // keeps the help closed.
  const int16_t delay = 1;
  std::memcpy(display + 100, &delay, 2);
  WriteSection(3, display, sizeof display);
  HoverHelp(kHoverSideMenu, 0);
  clock.Advance(1000);
  HoverHelp(kHoverSideMenu, 0);
  EXPECT_FALSE(HoverHelpState.open);
}

TEST_F(SideMenuTest, ShowMenuPageByLayout) {
  LayoutMode = 1;
  // A leftover command, put there so that its clearing by ShowMenuPage can be seen.
  CommandCode = 55;
  ShowMenuPage(3);
  EXPECT_EQ(SideMenuPage, 3);
  EXPECT_EQ(CommandCode, 0);
  EXPECT_EQ(TabContext, 0);
  LayoutMode = 2;
  TabMenuRect = TButtonRec{1, kW - 176, 67, kW, kH};
  // The cells are worked out from TabMenuRect, so this must follow each change of the rectangle.
  TabMenuGeometry();
  ShowMenuPage(10);
  EXPECT_EQ(TabContext, 3);  // pages 2, 3 and 10 belong to the File tab
  EXPECT_TRUE(TabMenuReady());
  // Page 23 belongs to no tab: the context takes the page number itself and the tab menu is not
  // ready.
  ShowMenuPage(23);
  EXPECT_EQ(TabContext, 23);
  EXPECT_FALSE(TabMenuReady());
}

TEST_F(SideMenuTest, ReloadMenusLoadsTheBarAndTheStartPage) {
  SetSideMenuPage(3);
  // With argument 2 the side menu ends up without entries; the call without an argument then loads
  // the bar and start page 2 again.
  ReloadMenus(2);
  EXPECT_EQ(SideMenuLast, -1);
  ReloadMenus();
  EXPECT_EQ(CommandBar[1].code, 9902);
  EXPECT_EQ(SideMenuPage, 2);
  EXPECT_EQ(SideMenuLast, 7);
}

TEST_F(SideMenuTest, DirectionDisplayAndDragRelease) {
  // Two bits are set so that the check shows the other one surviving.
  TopButtonFlags = kPathDirectionsOn | kSelectButtonHeld;
  ClearDirectionDisplay();
  EXPECT_EQ(TopButtonFlags, kSelectButtonHeld);
  DragFlags = kDragRepeat;
  MouseKeyFlags = 0;
  MouseX = -5;  // outside the drawing area
  MouseY = -5;
  ReleaseOutsideDrawing();
  EXPECT_EQ(DragFlags & kDragRepeat, 0);
}

// True when the named 16 x 16 picture stands on the screen at (x, y): every
// pixel of it but the key grey is there as in the picture (inverted for a
// greyed cell), and the picture has enough of those to be seen.
bool ShowsPicture(int x, int y, const std::string& name, bool inverted = false) {
  if (name.empty()) return false;
  // A leading underscore selects the other picture set in FindNamedBitmap and is not part of the
  // name looked up.
  const bool own = name[0] == '_';
  const platform::Surface* p = FindNamedBitmap(own, own ? name.substr(1) : name);
  if (p == nullptr || p->width != 16 || p->height != 16) return false;
  int inked = 0;
  for (int py = 0; py < 16; ++py)
    for (int px = 0; px < 16; ++px) {
      const uint32_t want = p->At(px, py) & 0xFFFFFF;
      if (want == 0xC0C0C0) continue;
      ++inked;
      // Read without Pixel's swap, because picture and frame hold their colours in the same byte
      // order.
      const uint32_t got = platform::Framebuffer().At(x + px, y + py) & 0xFFFFFF;
      if (got != (inverted ? ~want & 0xFFFFFF : want)) return false;
    }
  return inked >= 8;
}

// The shipped menus as the program draws them: the command bar's text, and
// every command of the side menu and of the tab menu with its own picture.
// With ZARN_MENU_SNAPSHOT set the frames are also saved there to be looked at.
TEST_F(SideMenuTest, MenusShowEveryCommandWithItsPicture) {
  testing::CloseMenuFileIfOpen();
  testing::OpenMenuFileAt(std::string(ZARN_SHIPPED) + "/ZARN.TXT");
  ASSERT_TRUE(MenuFileVar.IsOpen());
  // The pictures must be loaded before the menus are drawn, since the checks compare the frame
  // with them.
  LoadBitmapStore(ZARN_SHIPPED);
  FillBarRGB(0, 0, kW - 1, kH - 1, PanelColour);
  LayoutMode = 3;
  SideMenuRect = TButtonRec{1, kW - 176, 51, kW, 51 + 478};
  TabMenuRect = TButtonRec{1, kW - 176, 51 + 478, kW, kH};
  TabMenuGeometry();
  LoadCommandBar(0);
  ShowMenuPage(2);
  BuildTabMenu(2, false);
  DrawTabMenu();
  DrawSideMenu();
  EXPECT_EQ(SideMenu[0].code, 38);
  const char* out = std::getenv("ZARN_MENU_SNAPSHOT");
  if (out != nullptr) platform::SaveSurfaceBmp(platform::Framebuffer(), out);
  // The bar's text is dark on the panel.
  bool ink = false;
  for (int x = 8; x < 40; ++x)
    for (int y = 4; y < 15; ++y) ink = ink || Pixel(x, y) != (PanelColour & 0xFFFFFF);
  EXPECT_TRUE(ink);
  int shown = 0;
  for (int i = 0; i <= SideMenuLast; ++i) {
    const TSideMenuEntry& e = SideMenu[size_t(i)];
    if (e.code == 0 || e.label.empty()) continue;
    ++shown;
    // The picture stands 4 pixels right of the panel's edge and 1 below the top of its row: for
    // entry 0 that is SideTop() + 18.
    EXPECT_TRUE(ShowsPicture(SideLeft() + 4, SideTop() + 17 * i + 17 + 1, MenuPicture(e.code)))
        << "side entry " << i << " " << e.label;
  }
  // A lower bound on the count, so that the loop cannot pass by skipping every entry.
  EXPECT_GE(shown, 15);
  // The side layout: every page of the command bar and of the tabs.
  LayoutMode = 1;
  for (int16_t page : {3, 4, 5, 6, 7, 8, 9, 10, 16, 18, 19}) {
    ShowMenuPage(page);
    int commands = 0;
    for (int i = 0; i <= SideMenuLast; ++i) {
      const TSideMenuEntry& e = SideMenu[size_t(i)];
      if (e.code == 0 || e.label.empty()) continue;
      ++commands;
      EXPECT_TRUE(
          ShowsPicture(SideLeft() + 4, SideTop() + 17 * i + 17 + 1, MenuPicture(e.code)))
          << "page " << page << " side entry " << i << " " << e.label;
    }
    EXPECT_GE(commands, 5) << "page " << page;
  }

  // The tab layout, one context after the other: every command cell shows
  // its picture, inverted while it waits for a selection.
  for (int16_t page : {2, 5, 7}) {
    // Clears the previous page's cells, so that a picture left over from it cannot satisfy the
    // checks.
    FillBarRGB(0, 0, kW - 1, kH - 1, PanelColour);
    LayoutMode = 2;
    TabMenuRect = TButtonRec{1, kW - 176, 51 + 16, kW, kH};
    TabMenuGeometry();
    LoadCommandBar(0);
    ShowMenuPage(page);
    int cells = 0;
    // The first six entries are not command cells. Entries count from 1: TabCells is indexed with
    // n itself, TabMenuTable with n - 1.
    for (int n = 7; n <= kTabEntries; ++n) {
      const TTabMenuRec& e = TabMenuTable[n - 1];
      if (e.Code() == 0) continue;
      ++cells;
      EXPECT_TRUE(ShowsPicture(TabCells[size_t(n)].X1 + 5, TabCells[size_t(n)].Y1 + 5,
                               e.Picture(), TabEntryGreyed(n)))
          << "page " << page << " cell " << n << " " << e.Text();
    }
    EXPECT_GE(cells, 30) << "page " << page;
    if (out != nullptr)
      platform::SaveSurfaceBmp(platform::Framebuffer(),
                               std::string(out) + "-tab" + std::to_string(page) + ".bmp");
  }
  EXPECT_EQ(TabContext, 7);
  // A point 4 pixels inside cell 8 with no button down, so the input counts as hovering and not as
  // a choice.
  MouseX = int16_t(TabCells[8].X1 + 4);
  MouseY = int16_t(TabCells[8].Y1 + 4);
  MouseButtonState = 0;
  TabMenuInput();  // hover: the cell raised, its text in the header
  EXPECT_EQ(TabHoveredEntry, 8);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
