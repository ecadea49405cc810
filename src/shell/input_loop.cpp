/*
 * Polls keys and pointer until a command is ready or a redraw is requested, and leaves the
 * command's number in CommandCode. A pass goes from the key actions to the mouse shortcuts, then
 * to the drawing area or its surroundings, and last to AfterReady, which sets the look of the
 * buttons and in help mode swaps the command for its help. ReadyFlag and RedrawRequest end the
 * loop; DragFlags and TopButtonFlags outlive it and carry a drag or a pressed button into the next
 * run. EnterLoop releases the mouse and clears the busy indicator, and LeaveLoop reverses both.
 */
#include "shell/input_loop.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "drawing/drawing_commands.h"
#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "shell/menu_tables.h"
#include "shell/command_note.h"
#include "drawing/transform_dialog.h"
#include "shell/screen_layout.h"
#include "shell/session_log.h"
#include "shell/side_menu.h"
#include "shell/tab_menu.h"
#include "ui/dialog_frames.h"
#include "ui/drawing_frame.h"
#include "ui/layer_panel.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

// Nonzero ends MainInputLoop. It is cleared at the start of each pass, so a handler must set it in
// the same pass in which it picks the command.
uint8_t ReadyFlag = 0;
// Kept between runs of the loop: kHandPanDrag, set by a click on the hand icon, later lets a
// command repeat with no button held.
uint8_t DragFlags = 0;
uint8_t TopButtonFlags = 0;
// The mode that SyncCursorMode brings CursorMode to; setting it alone changes nothing on the
// screen.
uint8_t WantedCursorMode = 0;
// Row of the layer list whose tooltip is open, -1 for none. It shares HintWindow with
// TooltipIndex, so whoever opens a tooltip closes both kinds first.
int16_t LayerTooltipIndex = -1;
// A button inside the drawing area; while its State is 1, a left press on it gives command 1116.
TButtonRec DrawingAreaButton{};

namespace {

// Keys of the loop (the poll's codes).
constexpr uint8_t kCtrlA = 1;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kCtrlS = 19;
constexpr uint8_t kCtrlV = 22;
constexpr uint8_t kCtrlX = 24;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kSpace = 32;
constexpr uint8_t kPlus = 43;
constexpr uint8_t kMinus = 45;
constexpr uint8_t kF1 = 59;
// 83 is also the letter S, so this code means Del only together with ExtendedKey.
constexpr uint8_t kDel = 83;

// The help pointer (the arrow with a question mark).
constexpr uint8_t kHelpCursorMode = 254;

// A help line within this many pixels of the pointer answers the middle button.
constexpr int32_t kHelpLineReach = 10;
// Height of a tooltip window.
constexpr int16_t kTooltipHeight = 22;
// Text number of the layer tooltip's "layer" word.
constexpr int16_t kTextLayerWord = 1511;

enum class TopKind : uint8_t { Row, Icon, Layer3D, Indicator };

struct TTopButton {
  TopKind kind;
  int index;       // row button number or icon number; indicator offset from W
  int16_t text;    // tooltip text
  int16_t code;    // left and right buttons
  int16_t middle;  // middle button
};

// The top buttons in the order the loop tests them.
constexpr TTopButton kTopButtons[] = {
    {TopKind::Row, 0, 2927, 7926, 8916},
    {TopKind::Row, 2, 2776, 1105, 1105},
    {TopKind::Row, 3, 2778, 1106, 1114},
    {TopKind::Row, 4, 2777, 1107, 1114},
    {TopKind::Row, 5, 2931, 40, 40},
    {TopKind::Row, 6, 2932, 41, 45},
    {TopKind::Row, 7, 1667, 1306, 1094},
    {TopKind::Icon, kIconUndo, 2935, 632, 632},
    {TopKind::Icon, kIconRedo, 2934, 636, 636},
    {TopKind::Icon, kIconSave, 1686, 3113, 3114},
    {TopKind::Icon, kIconPrint, 756, 3232, 3232},
    {TopKind::Icon, kIconExport, 2933, 3189, 3190},
    {TopKind::Layer3D, 50, 2937, 945, 946},
    {TopKind::Icon, kIconHint, 2028, 1113, 1113},
    {TopKind::Icon, kIconSelect, 1459, 1110, 1110},
    {TopKind::Icon, kIconHand, 2779, 1112, 1112},
    {TopKind::Icon, kIconAll, 2929, 1111, 1111},
    {TopKind::Icon, kIconNew, 2930, 1102, 1102},
    {TopKind::Icon, kIconHelp, 2928, 0, 7901},
    {TopKind::Icon, kIconParameter, 287, 1092, 1109},
};
// Tooltip indices run on from here: with 20 buttons, 0 to 19 are buttons and 20 to 23 the
// indicators.
constexpr int kTopButtonCount = int(std::size(kTopButtons));

// The indicator icons at the right end of the command bar (x from W - n),
// tooltip step only.
constexpr TTopButton kIndicators[] = {
    {TopKind::Indicator, 25, 2936, 0, 0},
    {TopKind::Indicator, 50, 2937, 0, 0},
    {TopKind::Indicator, 76, 2938, 0, 0},
    {TopKind::Indicator, 102, 2939, 0, 0},
};

// Whether the command bar left room for the indicator at W - offset.
bool IndicatorShown(int offset) {
  switch (offset) {
    case 25: return (IndicatorFlags & kIndicatorBusyShown) != 0;
    case 50: return (IndicatorFlags & kIndicatorLayerShown) != 0;
    case 76: return (IndicatorFlags & kIndicatorToolpathShown) != 0;
    case 102: return (IndicatorFlags & kIndicatorPathShown) != 0;
    default: return false;
  }
}

// The rectangle of a top button now; State 0 when it is not in use.
TButtonRec TopButtonRect(const TTopButton& b) {
  switch (b.kind) {
    case TopKind::Row: return TopRowButtons[b.index];
    case TopKind::Icon: return TopIconButtons[b.index];
    case TopKind::Layer3D: {
      // No button record exists for this one; its square follows from the screen width. At 1920
      // pixels and offset 50 it spans x 1870 to 1895.
      const int16_t x1 = int16_t(ScreenWidth - b.index);
      return TButtonRec{1, x1, 0, int16_t(x1 + 25), 25};
    }
    case TopKind::Indicator: {
      const int16_t x1 = int16_t(ScreenWidth - b.index);
      return TButtonRec{uint8_t(IndicatorShown(b.index) ? 1 : 0), x1, 0, int16_t(x1 + 25), 25};
    }
  }
  return TButtonRec{};
}

bool TopButtonHit(const TTopButton& b) {
  const TButtonRec r = TopButtonRect(b);
  return r.State == 1 && MouseInButton(r);
}

// Row buttons 5 to 7 are active only while the menu flags say so.
void DrawRowButton(int16_t index, bool pressed) {
  const bool active = index < 5 || (MenuDisplayFlags & 2) != 0;
  // An inactive button is drawn unpressed, whatever the caller asked for.
  DrawTopButton(index, active, pressed && active);
}

void DrawIconPressed(int icon, bool pressed) {
  TButtonRec& b = TopIconButtons[icon];
  if (b.State != 1) return;
  HideCursor();
  DrawTopIconButton(icon, pressed);
}

// A cursor shape drawn in XOR must go before the mode changes, or it stays.
void TakeCursorMode(uint8_t mode) {
  if (CursorMode == mode) return;
  HideCursor();
  CursorMode = mode;
}

bool PointerInDrawingArea() {
  return CursorX >= ScreenLeft && CursorX <= ScreenRight && CursorY >= ScreenTop &&
         CursorY <= ScreenBottom;
}

bool PointerInClientArea() {
  // The right and lower limits are exclusive here, unlike those of the drawing area: at width
  // 1920, x may be 0 to 1919.
  return CursorX >= 0 && CursorY >= 0 && CursorX < ScreenWidth && CursorY < ScreenHeight;
}

bool PointerIn(const TButtonRec& r) {
  return r.State == 1 && ButtonContains(r, CursorX, CursorY);
}

bool PointerInLayerList() {
  return LayerListArea.Shown != 0 && CursorX >= LayerListArea.Left &&
         CursorX <= LayerListArea.Right && CursorY >= LayerListArea.Top &&
         CursorY <= LayerListArea.Bottom;
}

// Over the side menu, or over the tab menu where the layout shows it; the
// menus themselves decide which of the two has the pointer.
bool PointerOverMenus() {
  const bool tabShown = LayoutMode == 2 || LayoutMode == 3;
  return PointerIn(SideMenuRect) || (tabShown && PointerIn(TabMenuRect));
}

// Whether the pointer is in one of the menu areas the layout shows.
bool PointerInLayoutMenus() {
  const bool bar = PointerIn(CommandBarRect);
  const bool side = PointerIn(SideMenuRect);
  const bool tab = PointerIn(TabMenuRect);
  // Layout 1 leaves out the tab menu and layout 2 the side menu; any other value tests all three
  // areas.
  switch (LayoutMode) {
    case 1: return side || bar;
    case 2: return tab || bar;
    default: return side || tab || bar;
  }
}

void RedrawCurrentSideButton() {
  if (TabMenuActive == 0) DrawSideButton(SideMenuCurrent, true);
}

// A help line of settings section 1 within reach of the pointer, while the
// lines are shown and points snap to them.
bool HelpLineNearPointer() {
  THelpLinesRec lines{};
  ReadSection(1, &lines, sizeof lines);
  if (lines.Show == 0 || HelpLineSnapActive == 0) return false;
  // The scan stops at the first unused slot, so the used ones must be packed at the front; a line
  // behind a gap would not be found.
  for (int i = 0; i < 55 && lines.X[i] > kNoHelpLine; ++i) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, lines.X[i], ViewBottom);
    // Compared in screen pixels, so the reach stays the same at every zoom. Only sx matters for a
    // vertical line.
    if (std::abs(int32_t(sx) - CursorX) <= kHelpLineReach) return true;
  }
  for (int i = 0; i < 55 && lines.Y[i] > kNoHelpLine; ++i) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, ViewLeft, lines.Y[i]);
    if (std::abs(int32_t(sy) - CursorY) <= kHelpLineReach) return true;
  }
  return false;
}

// Opens the tooltip window with its top-left corner at (x, y), moved left to
// end at the screen's right edge.
void OpenTooltip(int16_t x, int16_t y, const std::string& text) {
  const int16_t width = int16_t(TextWidthTahoma(text) + 10);
  // A text 90 pixels wide needs a window of 100. With x 1850 and last column 1919 it moves to
  // 1819; a window wider than the screen starts at 0 and runs over the right edge.
  if (x + width > ScreenLastColumn) x = int16_t(std::max(0, ScreenLastColumn - width));
  HideCursor();
  HintWindow.X1 = x;
  HintWindow.Y1 = y;
  HintWindow.X2 = int16_t(x + width);
  HintWindow.Y2 = int16_t(y + kTooltipHeight);
  HintWindow.Rows = RowsForHeight(int16_t(kTooltipHeight + 2));
  OpenWindow(HintWindow);
  FillBarRGB(HintWindow.X1, HintWindow.Y1, HintWindow.X2, HintWindow.Y2, 0x00E1FFFF);
  ResetWriteMode();
  SetLineStyle(0, 0xFFFF, 1);
  SetColor(274);
  DrawRectOutline(HintWindow.X1, HintWindow.Y1, HintWindow.X2, HintWindow.Y2);
  SetTextJustify(0, 2);
  OutTextTahoma(HintWindow.X1 + 5, HintWindow.Y1 + 4, text);
}

void CloseTooltipWindow() {
  // Background is nonzero while the window is open; without it there is nothing to put back.
  if (HintWindow.Background != 0) {
    HideCursor();
    CloseWindow(HintWindow);
  }
}

// A held button over a top button: the command of the table.
void TopButtonClick(uint8_t button) {
  const bool middle = button == kButtonMiddle;
  for (const TTopButton& b : kTopButtons) {
    if (!TopButtonHit(b)) continue;
    if (b.kind == TopKind::Row && b.index == 6 && !middle) {
      // The selection-mode button arms the select command without running it.
      CommandCode = 41;
      DrawRowButton(6, true);
      // Keeps the button drawn pressed over later passes and runs, until AfterReady sees a ready
      // command other than 41. ReadyFlag stays 0, so the loop goes on.
      TopButtonFlags |= kSelectButtonHeld;
      TrackMouseUntilRelease();
      RedrawCurrentSideButton();
      if (HelpMode != 0) {
        int16_t code = 41;
        ShowHelpFor(code, true);
      }
      return;
    }
    if (b.kind == TopKind::Icon && b.index == kIconHelp && !middle) {
      DrawIconPressed(kIconHelp, true);
      // No command is set here: help mode waits for the next one that becomes ready, and
      // AfterReady then shows its help.
      HelpMode = 1;
      TakeCursorMode(kHelpCursorMode);
      WaitMouseRelease();
      DrawIconPressed(kIconHelp, false);
      return;
    }
    int16_t code = middle ? b.middle : b.code;
    if (b.kind == TopKind::Row && b.index == 2 && middle) code = ModuleMode == 1 ? 1115 : 1105;
    CommandCode = code;
    ReadyFlag = 1;
    if (b.kind == TopKind::Icon) {
      DrawIconPressed(b.index, true);
      // Lets the next passes over the drawing area pan without a held button. The middle button
      // gives the same code 1112 but does not arm this.
      if (b.index == kIconHand && !middle) DragFlags |= kHandPanDrag;
    }
    return;
  }
}

// The key actions of one pass.
void KeyActions() {
  const uint8_t key = InputKey;
  const bool extended = ExtendedKey != 0;
  // Bit value 4 alone does not count: flags 4 give false, flags 5 give true.
  const bool menusActive = (MenuDisplayFlags & ~4) != 0;
  if (key == kNoKey) return;
  if ((extended && key == kDel) || (!extended && key == kBackspace)) {
    // In this mode the deletion is left to command 1356, which ends the loop; in other modes it is
    // done right here and the loop goes on.
    if (ModuleMode == 261) {
      CommandCode = 1356;
      ReadyFlag = 1;
    } else if (menusActive && (SelectionActive != 0 || (MenuDisplayFlags & 1) == 0)) {
      // The handles go before the selection changes and return after it, so that none stays behind
      // at an old place.
      HideSelectionHandles(SelectionHandles, SelectionHandleBox);
      DeleteSelection();
      ShowSelectionHandles(SelectionHandles, SelectionHandleBox);
    }
    return;
  }
  if (extended && key == kKeyF9) {
    HelpMode = 1;
    TakeCursorMode(kHelpCursorMode);
    return;
  }
  if (key == kF1) {
    TrackMouseUntilRelease();
    QueueSelectLayer();
    RedrawCurrentSideButton();
    return;
  }
  // Without this stop an extended key would be taken for the control key or letter of the same
  // number. Codes from 0x80 up go on to the hotkey look-up.
  if (extended && key < 0x80) return;  // other extended keys do nothing here
  switch (key) {
    case kCtrlA:
      if (ModuleMode == 0) {
        HideSelectionHandles(SelectionHandles, SelectionHandleBox);
        SelectAll();
        ShowSelectionHandles(SelectionHandles, SelectionHandleBox);
      }
      return;
    case kCtrlC: CopySelection(); return;
    case kCtrlV: PasteClipboard(); return;
    case kCtrlX:
      HideSelectionHandles(SelectionHandles, SelectionHandleBox);
      CutSelection();
      return;
    case kTab:
    case kSpace:
      if (menusActive) {
        SetBusyIndicator(true);
        HideSelectionHandles(SelectionHandles, SelectionHandleBox);
        // Code and flag are set just for the time of the dialog and cleared after it, so
        // AfterReady and the dispatcher do not see 643.
        CommandCode = 643;
        ReadyFlag = 1;
        TransformDialog(SelectionHandles, SelectionHandleBox, true);
        CommandCode = 0;
        ReadyFlag = 0;
        ShowSelectionHandles(SelectionHandles, SelectionHandleBox);
        QueueSelectLayer();
        SetBusyIndicator(false);
      }
      return;
    case kCtrlS:
      // Any flag is enough here, even bit value 4 alone, which does not count for menusActive.
      if (MenuDisplayFlags != 0) SaveDrawing(0);
      return;
    case kEsc:
      if (ModuleMode == 0) {
        HideSelectionHandles(SelectionHandles, SelectionHandleBox);
        // One that cannot go back whole stays selected (text 8 shown).
        if (!Deselect()) RequestRedraw(kViewDrawing);
      }
      return;
    case kPlus:
    case kMinus:
      if (ModuleMode != 2 && ModuleMode != 4) {
        ZoomAtCursor(key == kPlus);
        // Without menu flags the zoom ends the loop as well: request 1 makes LeaveLoop drop the
        // command code.
        if (MenuDisplayFlags == 0) RedrawRequest = 1;
      }
      return;
    default:
      // A matching hotkey becomes a left click on its menu entry. ReadyFlag is still 0, so the
      // same pass goes on to handle that click.
      HotkeyToClick(key);
      return;
  }
}

// The pointer in the drawing area.
void DrawingAreaInput() {
  if (TabHoveredEntry != 0) EndTabHover();
  CloseTopButtonTooltip();
  const bool leftHeld = MouseButtonState == kButtonLeft;
  if (DrawingAreaButton.State == 1 && MouseInButton(DrawingAreaButton)) {
    SetArrowCursor();
    if (leftHeld) {
      CommandCode = 1116;
      ReadyFlag = 1;
      return;
    }
  }
  // In help mode the question-mark pointer has to stay, so the wanted mode is not applied.
  if (HelpMode == 0) SyncCursorMode();
  // A press that HandleClick does not take makes the waiting CommandCode ready; this is how the
  // armed command 41 gets started.
  if (!HandleClick(SelectionHandles, SelectionHandleBox, true)) ReadyFlag = leftHeld ? 1 : 0;
  // With no code, or one above 9899, layer selection is queued again. This also happens on passes
  // without a press, where the wait for release returns at once.
  if (CommandCode == 0 || CommandCode > 9899) {
    TrackMouseUntilRelease();
    QueueSelectLayer();
    RedrawCurrentSideButton();
  }
  if (leftHeld || (DragFlags & kHandPanDrag) != 0) {
    if (IsDragRepeatCommand(CommandCode)) {
      DragFlags |= kDragRepeat;
      ReadyFlag = 1;
      // The pan runs without a held button, so the click that came with it is taken out of the
      // state.
      if ((DragFlags & kHandPanDrag) != 0) MouseButtonState = kButtonNone;
    } else {
      // A press with a command that does not repeat also ends the armed hand.
      DragFlags &= uint8_t(~(kDragRepeat | kHandPanDrag));
    }
  }
  // Stands last, so in these two modes the middle button overrides the code chosen above.
  if ((ModuleMode == 0 || ModuleMode == 5) && MouseButtonState == kButtonMiddle) {
    CommandCode = HelpLineNearPointer() ? 1695 : 1698;
    ReadyFlag = 1;
  }
}

// The pointer outside the drawing area.
void OutsideInput() {
  if (PointerInClientArea()) SetArrowCursor();
  if (HelpMode == 0) TakeCursorMode(kCursorArrow);
  const uint8_t button = MouseButtonState;
  const bool leftHeld = button == kButtonLeft;
  // The areas are tested in this order and the first match wins. A ruler press in another module
  // mode falls through to the tests below it.
  if (PointerIn(CommandBarRect)) {
    CloseTopButtonTooltip();
    CommandBarInput();
  } else if (PointerInLayerList()) {
    // Only a left press gives the command; hovering, or another button, leads to the tooltip.
    if (leftHeld) {
      CommandCode = 7927;
      ReadyFlag = 1;
    } else {
      LayerTooltip();
    }
  } else if ((ModuleMode == 0 || ModuleMode == 5) && leftHeld && PointerIn(HorizontalRulerRect)) {
    CommandCode = 1696;
    ReadyFlag = 1;
  } else if ((ModuleMode == 0 || ModuleMode == 5) && leftHeld && PointerIn(VerticalRulerRect)) {
    CommandCode = 1697;
    ReadyFlag = 1;
  } else if (PointerOverMenus()) {
    MenuAreaInput();
    TopButtonTooltip();
  } else if (button != kButtonLeft && button != kButtonRight && button != kButtonMiddle) {
    TopButtonTooltip();
  } else {
    TopButtonClick(button);
  }
}

// What follows a ready command inside the loop.
void AfterReady(bool leftStarted) {
  if (!leftStarted && TabMenuActive == 0) {
    CloseTopButtonTooltip();
    RedrawCurrentSideButton();
  }
  switch (CommandCode) {
    // Code 40 is a switch. The first click sets the flag and runs 40; the next clears the flag and
    // runs 1102 instead, the code that kIconNew has in the table.
    case 40:
      if ((TopButtonFlags & kPathDirectionsOn) == 0) {
        TopButtonFlags |= kPathDirectionsOn;
        DrawRowButton(5, true);
      } else {
        TopButtonFlags &= uint8_t(~kPathDirectionsOn);
        DrawRowButton(5, false);
        CommandCode = 1102;
        WaitMouseRelease();
      }
      break;
    case 1105: DrawRowButton(2, true); break;
    case 1106: DrawRowButton(3, true); break;
    case 1107: DrawRowButton(4, true); break;
    case 1306: DrawRowButton(7, true); break;
    default: break;
  }
  if (HelpMode != 0) {
    int16_t code = CommandCode;
    ShowHelpFor(code, true);
    // In help mode the chosen command only shows its help.
    ResetHoverHelp();
    ResetTopButtons();
    WaitMouseRelease();
    ReadyFlag = 0;
    CommandCode = 0;
    HelpMode = 0;
    TakeCursorMode(kCursorArrow);
  }
  // Placed after the help block, which sets the code to 0, so that the select button is also
  // released when its help was shown.
  if ((TopButtonFlags & kSelectButtonHeld) != 0 && CommandCode != 41) {
    DrawRowButton(6, false);
    TopButtonFlags &= uint8_t(~kSelectButtonHeld);
  }
}

void EnterLoop() {
  TooltipIndex = -1;
  LayerTooltipIndex = -1;
  EnsureMenuTables();
  ResetTopButtons();
  // ResetTopButtons has just drawn these unpressed, so the lasting states must be drawn again
  // after it.
  if ((TopButtonFlags & kSelectButtonHeld) != 0) DrawRowButton(6, true);
  if ((TopButtonFlags & kPathDirectionsOn) != 0) DrawRowButton(5, true);
  if (CommandCode == 1112) DrawIconPressed(kIconHand, true);
  ReleaseMouse();
  if (TabMenuReady() && TabDrawnSelection != SelectionActive) RedrawTabEntries();
  HandlesShown = 1;
  SetBusyIndicator(false);
  RedrawStaleMenus();
  // A right button still held from the last command would otherwise count as a new click and could
  // start command 45.
  if (PollMouseButtons() == kButtonRight) WaitMouseRelease();
}

void LeaveLoop() {
  // Closed before the command draws, because closing puts back saved pixels that would then be out
  // of date.
  CloseTopButtonTooltip();
  CloseLayerTooltip();
  // Request 1 discards the command, even one that became ready in the same pass; with another
  // value the code is kept and logged.
  if (RedrawRequest == 1) {
    CommandCode = 0;
  } else {
    HideSelectionHandles(SelectionHandles, SelectionHandleBox);
    LogCommand();
  }
  SetBusyIndicator(true);
  SyncCursorMode();
  CaptureMouse();
  // Worked out from the final code, since a redraw may have set it to 0 above.
  if (IsDragRepeatCommand(CommandCode)) {
    DragFlags |= kDragRepeat;
  } else {
    DragFlags &= uint8_t(~kDragRepeat);
  }
  ResetHoverHelp();
}

}  // namespace

// Says whether a command is given again while the left button stays down or the hand is armed. For
// example 101 repeats and 102 does not.
bool IsDragRepeatCommand(int32_t code) {
  auto in = [code](int32_t a, int32_t b) { return code >= a && code <= b; };
  return code == 69 || code == 84 || in(93, 101) || in(105, 107) || code == 114 ||
         in(116, 121) || code == 611 || in(613, 618) || in(633, 635) || in(651, 653) ||
         code == 1112 || code == 1115;
}

void SyncCursorMode() {
  const uint8_t wanted = WantedCursorMode;
  const uint8_t kind = wanted & kCursorShapeMask;
  bool accepted = CursorMode == wanted;
  // For these shapes the next higher mode is accepted too: if 8 is wanted, a cursor already in
  // mode 9 is left alone.
  if (!accepted && (kind == 5 || kind == 8 || kind == 10 || kind == 12 || kind == 14)) {
    accepted = CursorMode == uint8_t(wanted + 1);
  }
  if (accepted) return;
  HideCursor();
  CursorMode = wanted;
}

// Blocks until no button is down and calls TrackMouse meanwhile; returns at once when none is
// held.
void TrackMouseUntilRelease() {
  while (MouseButtons() != kButtonNone) TrackMouse();
}

void ResetTopButtons() {
  for (int16_t i = 1; i <= 7; ++i) {
    if (TopRowButtons[i].State == 0) continue;
    if (i >= 5 && (MenuDisplayFlags & 2) == 0) continue;
    DrawRowButton(i, false);
  }
  // The undo, redo, save, print and export icons are not in this list and keep the look they have.
  for (int icon : {kIconHint, kIconSelect, kIconHand, kIconAll, kIconNew, kIconHelp,
                   kIconParameter}) {
    DrawIconPressed(icon, false);
  }
}

bool HotkeyToClick(uint8_t key) {
  int16_t x = 0, y = 0;
  bool found = false;
  // The high bit marks a letter of the command bar: 0xC1 less 128 is 65, the letter A. A code
  // without it is looked up in the side menu.
  if ((key & 0x80) != 0) {
    const char letter = char(key - 128);
    for (int i = 1; i <= kCommandBarEntries && !found; ++i) {
      if (CommandBar[i].hotkey == letter && letter != ' ' && CommandBar[i].code != 0) {
        // The bar line starts 8 pixels from the left; x + 8 is the entry's
        // left boundary, which the bar's look-up gives to the entry before,
        // so the pointer goes one pixel further, onto the entry's text.
        x = int16_t(CommandBar[i].x + 9);
        y = 14;
        found = true;
      }
    }
  } else {
    const char letter = char(key);
    for (int i = 0; i <= SideMenuLast && !found; ++i) {
      if (SideMenu[i].hotkey == letter && letter != ' ' && letter != '-') {
        x = int16_t(SidePanelX + 2);
        // Entries are 17 pixels apart: entry 3 is clicked at 51 + 19 = 70 pixels below SideTop.
        y = int16_t(SideTop() + 17 * i + 19);
        found = true;
      }
    }
  }
  if (!found) return false;
  HideCursor();
  // Both pairs are moved, so that tests on the cursor and tests on the mouse position find the
  // same entry.
  CursorX = x;
  CursorY = y;
  MouseX = x;
  MouseY = y;
  MouseButtonState = kButtonLeft;
  return true;
}

void CloseTopButtonTooltip() {
  // The index test keeps this from closing a layer tooltip, which uses the same window.
  if (TooltipIndex >= 0) CloseTooltipWindow();
  TooltipIndex = -1;
}

void CloseLayerTooltip() {
  if (LayerTooltipIndex >= 0) CloseTooltipWindow();
  LayerTooltipIndex = -1;
}

// Throws the saved background away without drawing it, for a screen that has been repainted since;
// closing the window normally would bring old pixels back.
void ForgetTooltips() {
  if (HintWindow.Background != 0) {
    BitmapHandle saved = HintWindow.Background;
    DeleteBitmap(saved);
    HintWindow.Background = 0;
  }
  TooltipIndex = -1;
  LayerTooltipIndex = -1;
}

void TopButtonTooltip() {
  int index = -1;
  TButtonRec rect{};
  for (int i = 0; i < kTopButtonCount && index < 0; ++i) {
    if (TopButtonHit(kTopButtons[i])) {
      index = i;
      rect = TopButtonRect(kTopButtons[i]);
    }
  }
  for (int i = 0; i < int(std::size(kIndicators)) && index < 0; ++i) {
    if (TopButtonHit(kIndicators[i])) {
      index = kTopButtonCount + i;
      rect = TopButtonRect(kIndicators[i]);
    }
  }
  if (index < 0) {
    CloseTopButtonTooltip();
    return;
  }
  // The tooltip of this button is already open; opening it again on each pass would make it
  // flicker.
  if (index == TooltipIndex) return;
  CloseLayerTooltip();
  CloseTopButtonTooltip();
  const int16_t text = index < kTopButtonCount ? kTopButtons[index].text
                                              : kIndicators[index - kTopButtonCount].text;
  OpenTooltip(int16_t(rect.X2 + 2), int16_t(rect.Y2 + 2), GetText(text, -39));
  TooltipIndex = int16_t(index);
}

void LayerTooltip() {
  const int32_t row = (int32_t(CursorY) - LayerListArea.Top) / kLayerCellHeight;
  // Division rounds toward zero, so a pointer just above the list would give row 0; the test
  // against Top rules that out. Rows after HighestLayer have no layer.
  if (!PointerInLayerList() || CursorY < LayerListArea.Top || row > HighestLayer) {
    CloseLayerTooltip();
    return;
  }
  if (row == LayerTooltipIndex) return;
  CloseTopButtonTooltip();
  CloseLayerTooltip();
  std::string text;
  if (row == CurrentLayer) {
    text = "AktLayer, ";
  } else {
    text = GetText(kTextLayerWord, -10) + " " + std::to_string(row) + ", ";
  }
  // The tool whose number equals the layer number names the layer's tool.
  TToolRec tool{};
  const int32_t offset = row * int32_t(sizeof(TToolRec));
  // A layer whose tool record would reach past the section keeps the zeroed record, and with it an
  // empty name.
  if (offset + int32_t(sizeof(TToolRec)) <= int32_t(kSectionSizes[15])) {
    std::vector<uint8_t> tools(kSectionSizes[15]);
    ReadSection(15, tools.data(), uint16_t(tools.size()));
    std::copy_n(tools.begin() + offset, sizeof tool, reinterpret_cast<uint8_t*>(&tool));
  }
  // The first byte holds the length; it is limited to the field so that a bad value cannot read
  // beyond it.
  const size_t nameLength = std::min<size_t>(tool.Name[0], sizeof tool.Name - 1);
  text += std::string(reinterpret_cast<const char*>(tool.Name + 1), nameLength);
  int32_t count = row < kLayerTableSize ? LayerRecordCounts[row] : 0;
  // Selected elements are counted from the selection file and added: 12 in the layer and 3
  // selected show 15. A negative count adds nothing.
  if (row == CurrentLayer && SelectionActive != 0) {
    count += std::max<int32_t>(0, CountElementRecords(SelectionFilePath()));
  }
  text += ", " + std::to_string(count);
  const int16_t y = int16_t(LayerListArea.Top + row * kLayerCellHeight);
  OpenTooltip(int16_t(LayerListArea.Right + 2), y, text);
  LayerTooltipIndex = int16_t(row);
}

void MainInputLoop() {
  EnterLoop();
  do {
    if (HandlesShown != 0) ShowSelectionHandles(SelectionHandles, SelectionHandleBox);
    ReadyFlag = 0;
    // A request survives in the start-up view, and request 2 in the scale module; if it is still
    // set after this one pass, the loop ends.
    if (ViewType != kViewStartUp && !(RedrawRequest == 2 && ModuleMode == kScaleModuleMode)) {
      RedrawRequest = 0;
    }
    PollInput();
    // Copied before the actions run, since one of them may poll again and change InputKey.
    const uint8_t key = InputKey;

    KeyActions();

    // Mouse shortcuts.
    if (ReadyFlag == 0 && ModuleMode == 0) {
      if (MouseButtonState == kButtonMiddle) {
        QueueSelectLayer();
      } else if (MouseButtonState == kButtonRight && PointerInDrawingArea() && key != kEsc) {
        // On an empty drawing with no selection a right click gives no command here and goes on to
        // the normal handling.
        if (SelectionActive != 0 || TotalLayerRecords() > 0) {
          CommandCode = 45;
          ReadyFlag = 1;
        }
      }
    }

    // Read after KeyActions, so that a hotkey turned into a click counts as a left start, and
    // before DrawingAreaInput, which may clear the button state.
    const bool leftStarted = MouseButtonState == kButtonLeft;
    if (ReadyFlag == 0) {
      if (PointerInDrawingArea()) {
        DrawingAreaInput();
      } else {
        OutsideInput();
      }
    }
    if (ReadyFlag != 0) AfterReady(leftStarted);

    if (!PointerInLayoutMenus()) ResetHoverHelp();
  } while (ReadyFlag == 0 && RedrawRequest == 0);
  LeaveLoop();
}

}  // namespace zarn
