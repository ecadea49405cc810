// The automatic sign layout panel (see layout_panel.h).
#include "signs/editor/layout_panel.h"

#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "signs/editor/sign_editor.h"
#include "signs/layout/layout_dialogs.h"
#include "signs/layout/layout_engine.h"
#include "signs/layout/layout_file.h"
#include "signs/layout/layout_lines.h"
#include "signs/layout/sign_matrix.h"
#include "ui/help_viewer.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kPanelCode = 1319;
constexpr uint8_t kOffered = 0x01;
constexpr uint8_t kNotYet = 0x03;

// The plate dialog; the work area it set becomes the plate box.
void PlateDialog() {
  EditPlateSize();
  InitLayoutState();
  LayoutState->PlateBox = WorkArea;
}

bool PlateReady() {
  InitLayoutState();
  // The dialog can be left without a plate being defined, so the flag is read again afterwards and
  // a false result stops the template steps.
  if (LayoutState->PlateDefined == 0) PlateDialog();
  return LayoutState->PlateDefined != 0;
}

void FramesAndTexts() {
  DrawTextLineFrames();
  EditLayoutTexts();
}

}  // namespace

// Adds its bit with |=, so the row or table bit that the matrix was built from stays set. When the
// menu returns false nothing changes.
void MatrixFromTemplate(int32_t& madeFlags) {
  if (!SignMatrixMenu()) return;
  DrawTextLineFrames();
  EditLayoutTexts();
  madeFlags |= kMadeMatrix;
}

// Cases 4 to 8 test their own preconditions and do nothing when these fail, also when called
// without the menu. The tests mirror the `offered` values in AutoSignLayout, so a change to one
// belongs in both.
void LayoutPanelItem(int16_t item, int32_t& madeFlags) {
  switch (item) {
    case 1:
      PlateDialog();
      break;
    case 2:
      if (PlateReady()) {
        if (EditRowLayout()) {
          FramesAndTexts();
          // A plain assignment: new rows drop the table and matrix bits, so steps 4 to 8 go by the
          // new template alone.
          madeFlags = kMadeRows;
        }
      }
      FitLayoutTexts(true);
      break;
    case 3:
      if (PlateReady() && EditTableLayout()) {
        FramesAndTexts();
        madeFlags = kMadeTable;
      }
      break;
    case 4:
      if ((madeFlags & (kMadeRows | kMadeTable)) == 0) break;
      LayoutState->MatrixKind = int16_t((madeFlags & kMadeRows) ? 0 : 1);
      MatrixFromTemplate(madeFlags);
      FitLayoutTexts(false);
      break;
    case 5:
      if (madeFlags <= 0) break;
      RunSignEditorAsModule();
      FitLayoutTexts(false);
      break;
    case 6:
      if (madeFlags <= 0) break;
      FramesAndTexts();
      FitLayoutTexts(false);
      break;
    case 7:
      // Compared for equality, not by bit: once a matrix exists madeFlags holds a second bit, this
      // step closes and step 8 takes over.
      if (madeFlags != kMadeRows && madeFlags != kMadeTable) break;
      DrawTextLineFrames();
      FillLayoutFromTextList(false);
      FitLayoutTexts(false);
      break;
    case 8:
      if ((madeFlags & kMadeMatrix) == 0) break;
      DrawTextLineFrames();
      FillLayoutFromTextList(true);
      FitLayoutTexts(false);
      break;
    case 9:
      SignLayoutFileMenu(madeFlags);
      // The file menu can change the flags. The read bit is a one-time signal, cleared before the
      // matrix menu runs so that it does not start that menu again on the next visit.
      if ((madeFlags & kMadeMatrix) && (madeFlags & kMadeMatrixFileRead)) {
        madeFlags &= ~kMadeMatrixFileRead;
        MatrixFromTemplate(madeFlags);
      }
      break;
    case 10:
      EditLayoutOptions();
      FitLayoutTexts(false);
      RedrawSignTexts();
      break;
    case 11:
      ShowHelpEntry(kPanelCode);
      break;
    default:
      break;
  }
}

void AutoSignLayout() {
  InitLayoutState();
  int32_t made = 0;
  ViewType = kViewDrawing;
  RedrawCurrentView();
  // Kept outside the loop because each new menu points to it.
  TMenuInfoLines info;
  info[0] = GetText(3868, -39);
  info[1] = GetText(3869, -39);
  info[2] = GetText(3870, -39);
  int16_t selected = 1;
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = ScreenLastColumn;
    menu.Y = int16_t(MouseY - 48);
    menu.Title = GetText(3871, -39);
    menu.InfoLines = &info;
    struct Item {
      int16_t text;
      const char* icon;
      bool offered;
    };
    const bool templ = (made & (kMadeRows | kMadeTable)) != 0;
    // The order is fixed: entry i becomes menu item i + 1, and that number is the case in
    // LayoutPanelItem. The fourth entry, _SCHILDMATRIX, is thus item 4. A new entry also needs the
    // limit of 11 below changed.
    const Item items[] = {
        {3875, "GRENZEN", true},
        {3810, "_AUTOSCHILDAUSW", true},
        {3838, "_SCHILDKOLONNEN", true},
        {3854, "_SCHILDMATRIX", templ},
        {2830, "TEXT", made > 0},
        {1204, "TEXEDIT", made > 0},
        {3872, "TEXEDIT", made == kMadeRows || made == kMadeTable},
        {3873, "TEXEDIT", (made & kMadeMatrix) != 0},
        {3874, "OEFFNEN", true},
        {1456, "TEXEDIT", true},
        {1154, "HilfeText", true},
    };
    for (size_t i = 0; i < std::size(items); ++i) {
      menu.Items[i + 1] = GetText(items[i].text, -39);
      menu.Icons[i + 1] = items[i].icon;
      menu.Colours[i + 1] = items[i].offered ? kOffered : kNotYet;
    }
    menu.Selected = selected;
    CommandCode = kPanelCode;
    RunMenu(menu);
    if (menu.Selected < 1 || menu.Selected > 11) break;
    // Remembered so that the rebuilt menu starts on the step just chosen.
    selected = menu.Selected;
    LayoutPanelItem(menu.Selected, made);
  }
  ViewType = 1;
  RedrawCurrentView();
}

}  // namespace zarn
