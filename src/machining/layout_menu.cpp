/*
 * Shows one picture menu over and over until a choice outside its items ends it, and hands each
 * choice to a transform for the current layer or for all layers, as AllLayersMode says. That scope
 * is read afresh in every round, so switching it changes the label, icon, colours and mode codes
 * of the next round. For most transforms the loop itself puts the selection back and saves the
 * undo state before the call. The work-area reference command does both for itself, then moves the
 * layer files, the text lines and the work area by one common shift.
 */
#include "machining/layout_menu.h"

#include <string>

#include "construct/layer_rotation.h"
#include "construct/layer_transforms.h"
#include "construct/work_area_dialog.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/checked_files.h"
#include "drawing/job_copies.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr uint16_t kLayoutCommand = 26;
constexpr uint8_t kAllLayerColours = 0x41;
constexpr uint8_t kLayerColours = 0x11;
constexpr int kItems = 16;

// Text lines are part of both scopes because the transforms move them along with the layer files;
// an undo without them would leave the texts shifted.
uint16_t ScopeUndo(bool all) {
  return all ? uint16_t(kUndoAllLayers | kUndoTextLines) : uint16_t(kUndoCurrentLayer | kUndoTextLines);
}

std::string ScopeLabel() {
  if (AllLayersMode == 1) return GetText(749, -39);
  return GetText(748, -39) + " #" + std::to_string(CurrentLayer);
}

void Logged() { AppendLogLine(LayerLogNumber, LayerLogText); }

}  // namespace

// Any column other than 12 or 18 counts as centre, and any row other than 1 or 3 as middle.
// Example: code 90 is row 1 (64) plus column 26, so a box from (10, 20) to (110, 80) gives dx =
// -60 and dy = -20.
void ReferenceShift(const TBoxRec& box, uint8_t code, float& dx, float& dy) {
  const int column = code & 63, row = code >> 6;
  dx = column == 12 ? -box.Min.X : column == 18 ? -box.Max.X : -(box.Min.X + box.Max.X) / 2;
  dy = row == 1 ? -box.Min.Y : row == 3 ? -box.Max.Y : -(box.Min.Y + box.Max.Y) / 2;
}

void WorkAreaReferenceCommand() {
  const uint8_t current = WorkAreaOriginCode(WorkArea);
  uint8_t code = current;
  ChooseTextAlignment(GetText(245, -39), code);
  // Leaving here on an unchanged code comes before the selection, the undo state or a file is
  // touched.
  if (code == current) return;
  float dx = 0, dy = 0;
  ReferenceShift(WorkArea, code, dx, dy);
  const bool all = AllLayersMode == 1;
  if (!Deselect()) return;
  SaveUndo(ScopeUndo(all));
  // A layer that cannot be moved (text 8 shown) keeps the work area where
  // it was.
  if (!ChangeEachFile(ScopeLayerFiles(all), [&](const std::string& name) {
        return TransformElementFile(name, MakeProfilePointRec(0, 0, 0), MakeProfilePointRec(0, dx, dy), 1);
      })) {
    ShowNormalView(WorkArea, 2);
    return;
  }
  // Runs only after the layer files have moved, so texts and contours cannot part when a file
  // fails. Layer -1 stands for all layers.
  TransformTextLines(all ? int16_t(-1) : CurrentLayer, TFramePoint{dx, dy}, TFramePoint{0, 0}, 1);
  // Both corners take the same shift, so the work area keeps its size.
  WorkArea.Min.X = WorkArea.Min.X + dx;
  WorkArea.Min.Y = WorkArea.Min.Y + dy;
  WorkArea.Max.X = WorkArea.Max.X + dx;
  WorkArea.Max.Y = WorkArea.Max.Y + dy;
  // Kept with the settings, as the other work-area commands keep it.
  SaveWorkArea();
  ShowNormalView(WorkArea, 2);
}

void SchiebeXYCommand() {
  LayerLogNumber = kLayoutCommand;
  TMenuInfoLines info;
  info[0] = GetText(2397, -39);
  info[1] = GetText(2398, -39);
  struct Item {
    int16_t text;
    const char* picture;
  };
  // Indexed by menu item number. Entries 0 and 1 are placeholders: items count from 1, and item 1
  // gets its text and icon from the current scope.
  static constexpr Item kTable[kItems + 1] = {
      {0, ""},          {0, ""},             {2400, "Spiegeln"},   {2401, "MassX"},
      {2402, "MassY"},  {2403, "SkalierProz"}, {2404, "VerzerrX"}, {2405, "VerzerrY"},
      {2406, "VerzerrProz"}, {2407, "VerzerrXYZ"}, {112, "SchiebeXY"}, {2408, "BezugsPosXY"},
      {2488, "BEZUGPRAST"}, {2409, "Reihe"},   {2410, "Drehen"},     {2003, "DreheWagger"},
      {2004, "DreheSenkr"}};
  for (;;) {
    const bool all = AllLayersMode == 1;
    TMenuRec menu;
    InitMenu(menu);
    menu.X = MouseX;
    menu.Y = int16_t(MouseY - 32);
    menu.Title = GetText(2399, -40);
    menu.Picture = "LayoutFu";
    menu.PictureWidth = 80;
    menu.PictureHeight = 64;
    menu.InfoLines = &info;
    menu.Items[1] = ScopeLabel();
    menu.Icons[1] = all ? "LayerNummer" : "AktLayerNr";
    for (int i = 2; i <= kItems; ++i) {
      menu.Items[size_t(i)] = GetText(kTable[i].text, -40);
      menu.Icons[size_t(i)] = kTable[i].picture;
    }
    SetMenuColours(menu, all ? kAllLayerColours : kLayerColours);
    menu.Selected = 1;
    RunMenu(menu);
    WaitMouseRelease();
    const int item = menu.Selected;
    if (item < 1 || item > kItems) break;
    if (item == 1) {
      AllLayersMode = all ? 0 : 1;
      LayerLogText = ScopeLabel();
      Logged();
      continue;
    }
    LayerLogText = GetText(kTable[item].text, -20);
    switch (item) {
      // These items change the layers directly, so the selection goes back first and the undo
      // state then holds it too. Item 12 does the same steps inside its own command. The continue
      // below leaves the switch and shows the menu again.
      case 3: case 4: case 6: case 7: case 8: case 10: case 11: case 14: case 15: case 16:
        // A selection that cannot go back whole keeps the layers as they
        // are (text 8 shown).
        if (!Deselect()) continue;
        SaveUndo(ScopeUndo(all));
        break;
      default:
        break;
    }
    // Added to the mode codes to mean all layers: item 4 passes 2 for the current layer and 10 for
    // all. The rotations do not use it; their pairs 9/25, 6/22 and 7/23 lie 16 apart.
    const uint8_t scope = all ? 8 : 0;
    switch (item) {
      case 2: Logged(); MirrorDialog(); break;
      case 3: ScaleLayersByMeasure(uint8_t(1 + scope)); break;
      case 4: ScaleLayersByMeasure(uint8_t(2 + scope)); break;
      case 5: ScalePercentCommand(); break;
      case 6: ScaleLayersByMeasure(uint8_t(4 + scope)); break;
      case 7: ScaleLayersByMeasure(uint8_t(5 + scope)); break;
      case 8: ScaleLayersByMeasure(uint8_t(6 + scope)); break;
      case 9: ScaleAxesCommand(); break;
      case 10: ShiftLayers(uint8_t(1 + scope)); break;
      case 11: ShiftLayers(uint8_t(2 + scope)); break;
      case 12: WorkAreaReferenceCommand(); break;
      case 13:
        Logged();
        JobCopiesMenu(4);
        UpdateAllLayerCounts();
        break;
      case 14: RotateInteractive(all ? 25 : 9); break;
      case 15: Logged(); RotateInteractive(all ? 22 : 6); break;
      default: Logged(); RotateInteractive(all ? 23 : 7); break;
    }
  }
  LayerLogText.clear();
}

}  // namespace zarn
