// The screen layout and the colour schemes: the rectangles the window is
// divided into for the layout settings and window sizes, and the colour
// roles each scheme hands on to the toolkit.
#include "shell/screen_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/window.h"
#include "shell/colour_schemes.h"
#include "shell/input_loop.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Checks the rectangles the window is divided into and the colours each scheme sets. Layout tests
// choose a window size, write the display settings and run SetupScreen, RelayoutScreen or
// RedrawView, then read the global rectangles through Of, which turns both record types into a
// Rect. The settings have to be written before the setup call that reads them. Much of the result
// is kept in globals that outlive a test, so several tests and the fixture set them back at the
// end.
struct Rect {
  int x1, y1, x2, y2;
};
Rect Of(const TButtonRec& b) { return {b.X1, b.Y1, b.X2, b.Y2}; }
Rect Of(const TScreenAreaRec& a) { return {a.Left, a.Top, a.Right, a.Bottom}; }
bool operator==(const Rect& a, const Rect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
// GoogleTest finds this function by its name and argument type and uses it to show the coordinates
// in a failure message instead of raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

class ScreenLayoutTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    LoadSettings();
    ModuleMode = 0;
    TopBarSet = 1;
  }
  void TearDown() override {
    // The module mode is a global, and a value left here would change the layout in later tests.
    ModuleMode = 0;
    TempProgramFolder::TearDown();
  }
  // Display settings: layer list (byte 86), rulers (85), layout mode (63).
  void SetDisplay(uint8_t list, uint8_t rulers, uint8_t layout) {
    uint8_t display[122];
    // The section is read first and written back whole, so the other 119 bytes keep their stored
    // values.
    ReadSection(3, display, sizeof display);
    display[86] = list;
    display[85] = rulers;
    display[63] = layout;
    WriteSection(3, display, sizeof display);
    LayoutMode = layout;
  }
  void Screen(int w, int h) { testing::EnsureHeadlessWindow(w, h); }
};

TEST_F(ScreenLayoutTest, StandardLayoutAt1024x768) {
  Screen(1024, 768);
  SetDisplay(1, 1, 3);
  SetupScreen();
  EXPECT_EQ(Of(CommandBarRect), (Rect{0, 0, 1024, 24}));
  EXPECT_EQ(Of(SideMenuRect), (Rect{848, 51, 1024, 529}));
  // The left edge 35 is the 21 columns of the layer list plus 14 for the ruler, and the top 65 is
  // the band of 51 plus 14. The right edge 847 is one less than the side menu's 848, which is 1024
  // less 176.
  EXPECT_EQ(Of(DrawingArea()), (Rect{35, 65, 847, 768}));
  EXPECT_EQ(int(DrawingArea().Shown), 1);
  EXPECT_EQ(Of(LayerListArea), (Rect{0, 51, 21, 768}));
  EXPECT_EQ(Of(HorizontalRulerRect), (Rect{21, 51, 847, 65}));
  EXPECT_EQ(Of(VerticalRulerRect), (Rect{21, 52, 35, 768}));
  EXPECT_EQ(int(RulerLabelStrips[0].State), 0);
  // Both label strips are empty here: the first ends at y 50, above its top of 51, and the second
  // ends at x 20, left of its start at 22.
  EXPECT_EQ(Of(RulerLabelStrips[0]), (Rect{47, 51, 847, 50}));
  EXPECT_EQ(Of(RulerLabelStrips[1]), (Rect{22, 51, 20, 768}));
  EXPECT_EQ(SidePanelX, 848);
  EXPECT_EQ(TopBandHeight, 51);
  EXPECT_EQ(LastDrawingColumn, 847);
  EXPECT_EQ(LayoutValid, 1);
  // The toolkit sees the same side panel.
  EXPECT_EQ(int(SidePanelUpperArea.Top), 51);
  EXPECT_EQ(int(SidePanelUpperArea.Bottom), 529);
  // The separating line at y 50 is black across the width.
  const platform::Surface& shot = platform::Framebuffer();
  // Both sides are masked so that bits of a pixel outside its colour cannot make equal colours
  // differ.
  const uint32_t black = platform::RgbToPixel(0) & platform::kPixelMask;
  EXPECT_EQ(shot.At(5, 50) & platform::kPixelMask, black);
  EXPECT_EQ(shot.At(1000, 50) & platform::kPixelMask, black);
}

TEST_F(ScreenLayoutTest, LayerListAndRulersChooseTheDrawingArea) {
  Screen(1024, 768);
  struct Case {
    uint8_t list, rulers;
    Rect area;
    uint8_t shown;
    uint8_t listShown;
  };
  // The list takes 21 columns and the rulers take 14 on both the left and the top, and each is
  // added only when switched on. The letter N is not zero, so a test for zero alone would wrongly
  // show both.
  const Case cases[] = {
      {1, 1, {35, 65, 847, 768}, 1, 1},
      {1, 0, {21, 51, 847, 768}, 0, 1},
      {0, 1, {14, 65, 847, 768}, 1, 0},
      {0, 0, {0, 51, 847, 768}, 0, 0},
      {'N', 'N', {0, 51, 847, 768}, 0, 0},  // "no" as the dialogs store it
  };
  for (const Case& c : cases) {
    SetDisplay(c.list, c.rulers, 1);
    SetupScreen();
    EXPECT_EQ(Of(DrawingArea()), c.area) << int(c.list) << " " << int(c.rulers);
    EXPECT_EQ(int(DrawingArea().Shown), int(c.shown));
    EXPECT_EQ(ShowRulers, c.shown);
    EXPECT_EQ(int(LayerListArea.Shown), int(c.listShown));
    EXPECT_EQ(int(HorizontalRulerRect.State), int(c.shown));
  }
}

TEST_F(ScreenLayoutTest, OtherModulesGetTheFullDrawingArea) {
  Screen(1024, 768);
  SetDisplay(1, 1, 3);
  for (int16_t mode : {0, 1, 5}) {
    ModuleMode = mode;
    SetupScreen();
    EXPECT_EQ(Of(DrawingArea()), (Rect{35, 65, 847, 768})) << mode;
  }
  // 261 is 256 + 5, so a mode cut to its low byte would be taken for mode 5 and get the rulers and
  // the list.
  for (int16_t mode : {2, 3, 4, 261}) {
    ModuleMode = mode;
    SetupScreen();
    EXPECT_EQ(Of(DrawingArea()), (Rect{0, 51, 847, 768})) << mode;
    EXPECT_EQ(int(LayerListArea.Shown), 0);
  }
}

TEST_F(ScreenLayoutTest, TabMenuPlacedByHeightAndLayout) {
  struct Case {
    int height;
    uint8_t layout;
    int y1, y2;
  };
  // The tab menu is 672 high where it fits. At 768 it starts at 768 - 672 = 96; at 739 that would
  // be 67, so the limit of 68 applies. At 1300 it would start at 628, below the side menu's end at
  // 529, so it moves up to 529 and ends at 529 + 672 = 1201.
  const Case cases[] = {
      {768, 3, 96, 768},    // room for 672 pixels from the bottom
      {739, 3, 68, 739},    // lower than 672 + 68: right under the first side row
      {600, 1, 68, 600},
      {1300, 3, 529, 1201}, // the side menu ends above: the tab menu follows it
      {768, 2, 67, 768},    // tab layout: under the side menu's first row to the bottom
      {1300, 2, 67, 1300},
  };
  for (const Case& c : cases) {
    Screen(1024, c.height);
    SetDisplay(1, 1, c.layout);
    SetupScreen();
    EXPECT_EQ(Of(TabMenuRect), (Rect{848, c.y1, 1024, c.y2})) << c.height << " " << int(c.layout);
  }
}

TEST_F(ScreenLayoutTest, SideMenuBottomLimitedToTheWindow) {
  Screen(800, 400);
  SetDisplay(1, 1, 3);
  SetupScreen();
  // The side menu would run to 529, but the window ends at 400, so its bottom is cut there.
  EXPECT_EQ(Of(SideMenuRect), (Rect{624, 51, 800, 400}));
  EXPECT_EQ(Of(DrawingArea()), (Rect{35, 65, 623, 400}));
}

TEST_F(ScreenLayoutTest, RelayoutKeepsTheDrawingAreasCorner) {
  Screen(1024, 768);
  SetDisplay(1, 1, 3);
  SetupScreen();
  // A module narrowed the drawing area's top-left corner and state.
  TScreenAreaRec area = DrawingArea();
  area.Left = 100;
  area.Top = 120;
  area.Shown = 0;
  SetDrawingArea(area);
  RedrawRequest = 0;
  Screen(1280, 1024);
  RelayoutScreen();
  // Only the right and bottom edges follow the window: 1280 - 176 - 1 = 1103 and 1024. The corner
  // set above and the Shown value of 0 are kept, where a full setup would work them out again.
  EXPECT_EQ(Of(DrawingArea()), (Rect{100, 120, 1103, 1024}));
  EXPECT_EQ(int(DrawingArea().Shown), 0);
  EXPECT_EQ(Of(CommandBarRect).x1, 0);
  EXPECT_EQ(SidePanelX, 1104);
}

TEST_F(ScreenLayoutTest, RedrawViewEndsWithCodeZeroAndRequestTwo) {
  Screen(1024, 768);
  SetDisplay(1, 1, 3);
  SetupScreen();
  ViewType = 97;  // the empty view: layer list off, area cleared
  // 77 only serves as a marker: it shows below whether the redraw cleared the code or left it
  // alone.
  CommandCode = 77;
  RedrawRequest = 0;
  RedrawView();
  EXPECT_EQ(CommandCode, 0);
  EXPECT_EQ(RedrawRequest, 2);
  EXPECT_EQ(int(LayerListArea.Shown), 0);
  // The settings still ask for the layer list, but this view drops its 21 columns, so only the 14
  // of the ruler are left.
  EXPECT_EQ(int(DrawingArea().Left), 14);
  // A request of 255 stops the redraw after the re-layout.
  CommandCode = 77;
  RedrawRequest = 255;
  RedrawView();
  EXPECT_EQ(CommandCode, 77);
  EXPECT_EQ(RedrawRequest, 255);
  // The marker values are cleared because these globals are still there for the tests that follow.
  RedrawRequest = 0;
  CommandCode = 0;
  ViewType = 254;
}

// --- Colour schemes ---------------------------------------------------------------------

TEST(ColourSchemeTest, SchemeOneGivesTheToolkitsStartColours) {
  ApplyColourScheme(1);
  // UI colours 1..14 of the toolkit start with the values of scheme 1.
  const uint32_t expected[15] = {0,        0xC8C0C0, 0x043D6B, 0xD2E6E6, 0xFFE1E1,
                                 0xFFE1E1, 0xFFDCDC, 0xE6C8B4, 0xFFDCDC, 0xFFDCDC,
                                 0xF5F5F5, 0xB4FFFF, 0xFFD2D2, 0xFFFFFF, 0xDCDCDC};
  // Element 0 of the table is a filler that keeps the indexes equal to the colour numbers, so the
  // loop starts at 1.
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(UiColour[i], expected[i]) << i;
  EXPECT_EQ(PanelColour, 0xFFDCDCu);
  EXPECT_EQ(StatusBarColour, 0xFFDCDCu);
  EXPECT_EQ(ConfiguredColours[0], 0xDCDCDCu);
  EXPECT_EQ(ConfiguredColours[1], 0xC8C0C0u);
  EXPECT_EQ(ConfiguredColours[2], 0xF5F5F5u);
  EXPECT_EQ(FaceColour(), 0xFFBEBEu);
  EXPECT_EQ(CurrentColourScheme, 1);
}

TEST(ColourSchemeTest, OutOfRangeNumbersGiveTheDefaultScheme) {
  const auto fallback = ColourSchemeRoles(0);
  EXPECT_EQ(fallback[0], 0xF0AAA0u);
  EXPECT_EQ(fallback[15], 0xDCC6C6u);
  // 13 is the first number past the last scheme, 12, and the others cover negative values and the
  // lowest 16-bit number. All must end as scheme 0, in the returned roles and in the stored scheme
  // number.
  for (int16_t n : {int16_t(13), int16_t(-1), int16_t(255), int16_t(-32768)}) {
    EXPECT_EQ(ColourSchemeRoles(n), fallback) << n;
    ApplyColourScheme(n);
    EXPECT_EQ(CurrentColourScheme, 0);
    // ColourRole counts from 1 while the returned array counts from 0, so this is the same colour
    // as fallback[0].
    EXPECT_EQ(ColourRole[1], 0xF0AAA0u);
  }
  EXPECT_EQ(ColourSchemeRoles(12)[0], 0x965AD2u);
}

TEST(ColourSchemeTest, SecondRoleIsTheFaceSwappedAndWindowRolesAgree) {
  for (int16_t n = 0; n <= kColourSchemeCount; ++n) {
    const auto roles = ColourSchemeRoles(n);
    EXPECT_EQ(roles[5], roles[6]) << n;  // roles 6 and 7
    // Schemes 10 and 11 do not follow the swap rule checked below, though their roles 6 and 7 must
    // still agree.
    if (n == 10 || n == 11) continue;
    const uint32_t face = roles[0];
    // The lowest and highest of the three colour bytes change places and the middle one stays: a
    // face of 0xFFDBBF gives 0xBFDBFF, the value checked for scheme 3.
    const uint32_t swapped = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    EXPECT_EQ(roles[1], swapped) << n;
  }
  // Scheme 7 lists a second role that is not the swapped face; it is computed.
  EXPECT_EQ(ColourSchemeRoles(7)[1], 0x8CB411u);
  EXPECT_EQ(ColourSchemeRoles(3)[1], 0xBFDBFFu);
}

class ColourSettingsTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    LoadSettings();
  }
  void SetDisplayWord(int at, int16_t value) {
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    // The number is stored low byte first, so 700 becomes the bytes BC and 02.
    display[at] = uint8_t(value & 0xFF);
    display[at + 1] = uint8_t((value >> 8) & 0xFF);
    WriteSection(3, display, sizeof display);
  }
};

TEST_F(ColourSettingsTest, LoadColourSchemeReadsTheDisplaySettings) {
  SetDisplayWord(120, 5);
  LoadColourScheme();
  EXPECT_EQ(CurrentColourScheme, 5);
  EXPECT_EQ(ColourRole[1], 0xA0E6A0u);
  SetDisplayWord(120, 700);  // damaged
  LoadColourScheme();
  EXPECT_EQ(CurrentColourScheme, 0);
}

TEST_F(ColourSettingsTest, DashPatternFromTheTwoLowBits) {
  struct Case {
    uint8_t b;
    uint16_t before, after;
  };
  // The low two bits choose: 0 solid, 1 dotted, 2 none, and 3 leaves the pattern as it was. Higher
  // bits do not count, so 5 acts as 1 and 0xFC as 0. Except for 3, the starting pattern differs
  // from the expected one, so a call that did nothing would fail.
  const Case cases[] = {
      {0, kCrosshairDotted, kCrosshairSolid}, {1, kCrosshairSolid, kCrosshairDotted},
      {2, kCrosshairSolid, kCrosshairNone},   {3, kCrosshairDotted, kCrosshairDotted},
      {3, kCrosshairNone, kCrosshairNone},    {5, kCrosshairSolid, kCrosshairDotted},
      {0xFC, kCrosshairDotted, kCrosshairSolid},
  };
  for (const Case& c : cases) {
    CrosshairPattern = c.before;
    SetDashPattern(c.b);
    EXPECT_EQ(CrosshairPattern, c.after) << int(c.b);
  }
  uint8_t display[122];
  ReadSection(3, display, sizeof display);
  // Byte 62 of the display settings holds the same value that SetDashPattern takes, so 2 must turn
  // the solid crosshair off.
  display[62] = 2;
  WriteSection(3, display, sizeof display);
  CrosshairPattern = kCrosshairSolid;
  ApplyDisplaySettings();
  EXPECT_EQ(CrosshairPattern, kCrosshairNone);
  CrosshairPattern = kCrosshairSolid;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
