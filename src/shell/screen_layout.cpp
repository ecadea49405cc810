/*
 * Divides the client area into the rectangles the shell draws in, and rebuilds the screen in
 * nested stages. RedrawView calls RelayoutScreen, which calls SetupScreen, which measures the
 * window and derives the rectangles from it. The stages share their results through globals, so
 * the order matters: the client size comes before the side panel's column, and both come before
 * the menu rectangles. RedrawRequest steers the two outer stages: 201 has the menus reloaded, 255
 * stops after the re-layout, and a finished redraw leaves 2.
 */
#include "shell/screen_layout.h"

#include <algorithm>
#include <string>

#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "shell/colour_schemes.h"
#include "shell/input_loop.h"
#include "drawing/transform_dialog.h"
#include "shell/side_menu.h"
#include "shell/tab_menu.h"
#include "ui/drawing_frame.h"
#include "ui/file_selection.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/window_title.h"
#include "ui/world_view.h"

namespace zarn {

int16_t ScreenWidth = 0;
int16_t ScreenHeight = 0;
int16_t DrawingAreaTop = 51;
int16_t LastDrawingColumn = 0;

TButtonRec CommandBarRect{};
TButtonRec SideMenuRect{};
TButtonRec TabMenuRect{};
TButtonRec HorizontalRulerRect{};
TButtonRec VerticalRulerRect{};
TButtonRec RulerLabelStrips[2]{};

uint8_t LayoutValid = 0;

std::function<void()> FontEditorViewHook;
std::function<void()> ObjectNumberOverlayHook;
std::function<void()> ViewContentCallback;

namespace {

constexpr int16_t kRulerWidth = 14;
constexpr int16_t kLayerListWidth = 21;
constexpr int16_t kCommandBarBottom = 24;
constexpr int16_t kSideMenuHeight = 478;
constexpr uint16_t kDisplaySectionSize = 122;

// Takes 32-bit corners so that callers can pass sums without a cast. They are cut to 16 bits
// unchecked, so they must lie within -32768 to 32767.
TButtonRec Rect(uint8_t state, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return TButtonRec{state, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}

// W and H from the client area; a minimised window (0 x 0) keeps the last.
void TakeClientSize() {
  // The window reports its last column and row, so the size is one more: 1023 gives a width of
  // 1024. Both values must pass the test, so width and height are replaced together or not at all.
  int16_t lastColumn = 0, lastRow = 0;
  GetClientSize(lastColumn, lastRow);
  if (lastColumn + 1 > 0 && lastRow + 1 > 0) {
    ScreenWidth = int16_t(lastColumn + 1);
    ScreenHeight = int16_t(lastRow + 1);
  }
  ScreenLastColumn = int16_t(ScreenWidth - 1);
  ScreenLastRow = int16_t(ScreenHeight - 1);
}

// The menu rectangles of the side panel and the command bar.
void SetMenuRectangles() {
  const int16_t w = ScreenWidth, h = ScreenHeight;
  CommandBarRect = Rect(1, 0, 0, w, kCommandBarBottom);
  const int16_t sideTop = DrawingAreaTop;
  // With the top at 51 the side menu ends at 529, or at the window's bottom when that comes first:
  // a height of 500 gives 500.
  const int16_t sideBottom = int16_t(std::min<int32_t>(sideTop + kSideMenuHeight, h));
  SideMenuRect = Rect(1, SidePanelX, sideTop, w, sideBottom);

  int32_t tabTop = h - kTabMenuHeight;
  int32_t tabBottom = h;
  // The tab menu hangs from the bottom edge but starts at least 17 pixels below the side panel's
  // top. A height of 768 gives 96, which stands; 700 gives 28, which is raised to 68.
  if (tabTop < sideTop + 17) tabTop = sideTop + 17;
  // In a tall window a gap would open under the side menu, so the tab menu moves up to touch it: a
  // height of 1300 gives 628, which becomes 529, with the bottom at 1201.
  if (sideBottom < tabTop) {
    tabTop = sideBottom;
    tabBottom = tabTop + kTabMenuHeight;
  }
  // Layout 2 overrides both results above and lets the tab menu share the side menu's space, from
  // y 67 down to the window's bottom.
  if (LayoutMode == 2) {
    tabTop = sideTop + 16;
    tabBottom = h;
  }
  TabMenuRect = Rect(1, SidePanelX, tabTop, w, tabBottom);

  // The toolkit's own view of the side panel: the upper area under the
  // read-out and the rest down to the bottom.
  SidePanelUpperArea = TScreenAreaRec{1, SidePanelX, sideTop, w, sideBottom};
  SidePanelLowerArea = TScreenAreaRec{1, SidePanelX, sideBottom, w, h};
}

}  // namespace

TButtonRec DrawingAreaRect() {
  const TScreenAreaRec a = DrawingArea();
  return TButtonRec{a.Shown, a.Left, a.Top, a.Right, a.Bottom};
}

// Works from ScreenWidth, ScreenHeight and DrawingAreaTop, which must be current. With list and
// rulers the drawing area begins at x 21 + 14 = 35 and y 51 + 14 = 65, without them at (0, 51).
void SetScreenLayout(bool layerList, bool rulers) {
  const int16_t w = ScreenWidth, h = ScreenHeight;
  const int16_t top = DrawingAreaTop;
  const int16_t listWidth = layerList ? kLayerListWidth : 0;
  LayerListArea = layerList ? TScreenAreaRec{1, 0, top, kLayerListWidth, h}
                            : TScreenAreaRec{0, 0, top, 0, h};
  LastDrawingColumn = int16_t(w - 177);
  const int16_t ruler = rulers ? kRulerWidth : 0;
  ShowRulers = rulers ? 1 : 0;
  const int16_t x1 = int16_t(listWidth + ruler);
  const int16_t y1 = int16_t(top + ruler);
  SetDrawingArea(TScreenAreaRec{ShowRulers, x1, y1, LastDrawingColumn, h});
  HorizontalRulerRect = Rect(ShowRulers, listWidth, top, LastDrawingColumn, top + kRulerWidth);
  VerticalRulerRect = Rect(ShowRulers, listWidth, top + 1, listWidth + kRulerWidth, h);
  RulerLabelStrips[0] = Rect(0, listWidth + 26, top, LastDrawingColumn, y1 - 15);
  RulerLabelStrips[1] = Rect(0, listWidth + 1, top, x1 - 15, h);
}

// Reads the stored settings on each call, so a changed choice must be written to section 3 before
// this runs.
void ApplyScreenLayout() {
  uint8_t display[kDisplaySectionSize] = {};
  ReadSection(3, display, sizeof display);
  // 'N' is how the settings dialogs store "no" in yes/no bytes.
  auto yes = [](uint8_t b) { return b != 0 && b != 'N'; };
  SetScreenLayout(yes(display[86]), yes(display[85]));
}

void FullDrawingAreaLayout() { SetScreenLayout(false, false); }

void SetupScreen() {
  // Viewport, write mode and line style are reset before the first fill, so that nothing left by
  // earlier drawing clips or alters what is painted here.
  ResetPalette();
  SetFullViewPort();
  ResetWriteMode();
  SetLineStyle(0, 0xFFFF, 1);
  SetTextJustify(0, 2);

  TakeClientSize();
  FillBarRGB(0, 0, ScreenWidth, ScreenHeight, PanelRoleColour());

  // These follow TakeClientSize and precede the layout calls, which take their top from
  // DrawingAreaTop and the side menus' left edge from SidePanelX.
  DrawingAreaTop = 51;
  TopBandHeight = DrawingAreaTop;
  SidePanelX = int16_t(ScreenWidth - kSidePanelWidth);
  ProgressShown = 1;

  // Module modes 0, 1 and 5 follow the stored list and ruler choices; other modes get the full
  // drawing area.
  if (ModuleMode == 0 || ModuleMode == 1 || ModuleMode == 5) {
    ApplyScreenLayout();
  } else {
    FullDrawingAreaLayout();
  }

  FillBarRGB(0, 0, ScreenWidth, 49, PanelRoleColour());
  DrawTopButtonBar();

  SetMenuRectangles();
  ClearSidePanel();

  ResetWriteMode();
  SetLineStyle(0, 0xFFFF, 1);
  SetColor(274);
  DrawLine(0, 50, ScreenWidth, 50);
  LayoutValid = 1;
}

void RelayoutScreen() {
  // Must be read before SetupScreen, which replaces the drawing area.
  const TScreenAreaRec kept = DrawingArea();

  SetupScreen();
  SetFullViewPort();
  // The screen under the handles is gone: forget them without drawing.
  SelectionHandles.fill(TButtonRec{});
  UpdateWindowTitle(kProgramVersion);

  // The request is cleared once the menus are reloaded, so that the next redraw does not load them
  // again.
  if (RedrawRequest == 201) {
    ReloadMenus();
    RedrawRequest = 0;
  }

  ForgetTooltips();
  // Right and Bottom stay as SetupScreen computed them, so the area still follows a new window
  // size.
  TScreenAreaRec area = DrawingArea();
  area.Shown = kept.Shown;
  area.Left = kept.Left;
  area.Top = kept.Top;
  SetDrawingArea(area);

  TabMenuGeometry();
  BuildTabMenu(TabContext, true);
  LoadCommandBar(ModuleMode == 1 ? 44 : 0);

  // 255 leaves the menus unpainted. The value is left standing here, because RedrawView tests it
  // next and returns.
  if (RedrawRequest != 255) {
    if (SideMenuPage > 0) LoadSideMenuPage(SideMenuPage);
    MenusStale = 1;
    RedrawStaleMenus();
  }
}

void RedrawView() {
  if (!WorkFolder.empty()) ChangeDir(WorkFolder);
  const int16_t keptColour = GetColor();
  const float keptPenX = PenX, keptPenY = PenY;

  RelayoutScreen();
  if (RedrawRequest == 255) return;

  switch (ViewType) {
    case 0:
    case 98:
    case 99:
    case kViewNone:
    case kViewStartUp:
      break;
    case kViewHelpLayer:
      RedrawDrawing(kHelpLayerFileName, ViewType);
      break;
    case kViewNothing:
      if (FontEditorViewHook) FontEditorViewHook();
      break;
    case kViewRelief:
      ApplyStoredPalette();
      RedrawDrawing("", ViewType);
      break;
    case kViewToolpaths:
    case kViewFileOnly:
      RedrawDrawing(kPreviewFileName, ViewType);
      break;
    case kViewSelection:
      // Gives up the layer list but keeps the rulers as the re-layout left them. The layout has to
      // change before the drawing is requested, since it moves the drawing area.
      SetScreenLayout(false, ShowRulers != 0);
      RedrawDrawing(kSelectionFileName, ViewType);
      break;
    case kViewFileOnGrid:
    case kViewToolPreviewOnGrid:
      SetScreenLayout(false, ShowRulers != 0);
      RequestRedraw(ViewType);
      if (ObjectNumberOverlayHook) ObjectNumberOverlayHook();
      break;
    case kViewReliefAndLayers:
      if (RedrawHook) RedrawHook();
      break;
    case kViewEmpty:
      SetScreenLayout(false, ShowRulers != 0);
      ClearDrawingArea();
      break;
    default:
      RequestRedraw(ViewType);
      if (ViewContentCallback) ViewContentCallback();
      break;
  }

  DrawIdleStatusLine();
  DrawCoordinateBoxes(true);
  CommandCode = 0;
  RedrawRequest = 2;
  RepaintWindows();
  // The cursor is painted into the picture, so it is drawn again after the windows have been
  // repainted.
  HideCursor();
  CursorMode = kCursorArrow;
  DrawCursor(MouseX, MouseY);
  SetColor(keptColour);
  PenX = keptPenX;
  PenY = keptPenY;
  // The handles come late so that they lie over the finished picture; RelayoutScreen had emptied
  // their records.
  ShowSelectionHandles(SelectionHandles, SelectionHandleBox);
  if (FileDialogOpen != 0) ClearStatusLine();
}

}  // namespace zarn
