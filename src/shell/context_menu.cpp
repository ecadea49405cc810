/*
 * Offers the selection and clipboard commands in a menu at the pointer and carries out the chosen
 * one. SelectionMenu derives the colour of its thirteen items from SelectionActive and the record
 * counts of the layer, clipboard and selection files, read afresh at each opening, and returns an
 * item number or 0. SelectionContextMenu turns that number into a call and queues the layer
 * selection afterwards, even when nothing was chosen.
 */
#include "shell/context_menu.h"

#include "drawing/contour_direction.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/texts.h"
#include "ui/buttons.h"
#include "ui/layer_panel.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

struct Item {
  int16_t text;
  const char* icon;
};
// The position is the item number, so the greyed table in SelectionMenu and the cases in
// SelectionContextMenu must keep this order: entry 8, text 3006, is cut by case 8. Entry 0 is a
// filler.
constexpr Item kItems[14] = {{0, ""},
                             {1557, "SUCHALLE"},
                             {1556, "EntMarkAlle"},
                             {2238, "MarkPos"},
                             {713, "EntMarkPos"},
                             {2328, "MarkInLayer"},
                             {4025, "BAHNDREH"},
                             {2731, "_Wegeinfo"},
                             {3006, "Ausschneiden"},
                             {701, "Kopieren_W"},
                             {1355, "Einfuegen"},
                             {3375, "LOESCHEN"},
                             {2239, "GRUPPIEREN"},
                             {2240, "GRUPPIERAUFHEB"}};

// The records of a work file; a missing file holds none (and is no error).
int32_t RecordsOf(const std::string& name) {
  return FileExists(name) ? CountElementRecords(name) : 0;
}

}  // namespace

uint8_t SelectionGroupState(const std::string& file) {
  TElementArray a;
  if (FileExists(file)) LoadElementArray(file, a);
  if (a.Count <= 0) return 2;
  // One link is enough to call the selection grouped. The bound is inclusive: a draw record at Z
  // -10000 counts, one at -9999 does not.
  for (int32_t i = 0; i < a.Count; ++i)
    if (a.Records[i].Op == kOpDraw && a.Records[i].Z <= -10000.0f) return 1;
  return 0;
}

int16_t SelectionMenu(uint8_t kind) {
  std::string layer;
  CurrentLayerFileName(layer);
  const bool layerEmpty = RecordsOf(layer) <= 0;
  const bool selected = SelectionActive != 0;
  const bool drawingEmpty = !AnyLayerHasData(0);
  const bool clipboard = RecordsOf(WorkFolder + kClipboardFile) > 0;
  const uint8_t group = selected ? SelectionGroupState(SelectionFilePath()) : 2;
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(1555, -40);
  // Items 8 to 11 stay false here because they get colours of their own below. Item 12 is open at
  // group state 0 and item 13 at state 1; state 2, no records, greys both.
  const bool greyed[14] = {false,
                           layerEmpty,
                           !selected,
                           layerEmpty,
                           !selected,
                           drawingEmpty,
                           !selected,
                           layerEmpty && !selected,
                           false, false, false, false,
                           group != 0,
                           group != 1};
  for (int i = 1; i <= 13; ++i) {
    menu.Items[size_t(i)] = GetText(kItems[i].text, -40);
    menu.Icons[size_t(i)] = kItems[i].icon;
    menu.Colours[size_t(i)] = greyed[i] ? kMenuGreyed : 1;
  }
  // Must follow the loop, which has already given these four items colour 1.
  menu.Colours[8] = selected ? kMenuClipEnabled : kMenuClipGreyed;
  menu.Colours[9] = selected ? kMenuClipEnabled : kMenuClipGreyed;
  menu.Colours[10] = clipboard ? kMenuClipEnabled : kMenuClipGreyed;
  menu.Colours[11] = selected ? kMenuClipEnabled : kMenuClipGreyed;
  (void)kind;
  menu.Selected = 1;
  RunMenu(menu);
  const int16_t chosen = menu.Selected;
  if (chosen < 1 || chosen > 13) return 0;
  if (menu.Colours[size_t(chosen)] == kMenuGreyed) return 0;
  return chosen;
}

bool SelectionContextMenu() {
  const int16_t item = SelectionMenu(3);
  std::string layer;
  CurrentLayerFileName(layer);
  switch (item) {
    case 1: SelectAll(); break;
    case 2: DeselectAllCommand(); break;
    // Leaves early because true asks the caller for a further pick, so the layer selection is
    // queued here as well.
    case 3:
      SelectCommand(layer, 1);
      QueueSelectLayer();
      return true;
    case 4: DeselectPicked(); break;
    case 5: SelectInLayerCommand(); break;
    case 6: ReverseSelection(); break;
    case 7: PathInfoCommand(); break;
    case 8: CutSelection(); break;
    case 9: CopySelection(); break;
    case 10: PasteClipboard(); break;
    case 11: DeleteSelection(); break;
    case 12:
      if (SelectionActive != 0) ConvertPenUpMarks(SelectionFilePath(), 1);
      break;
    case 13:
      if (SelectionActive != 0) ConvertPenUpMarks(SelectionFilePath(), 0);
      break;
    default: break;
  }
  QueueSelectLayer();
  return false;
}

void DeselectAllCommand() {
  // Saved before Deselect moves the records; both the layer and the selection are covered because
  // both change.
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  // One that cannot go back whole stays selected (text 8 shown).
  if (!Deselect()) RequestRedraw(kViewDrawing);
}

void SelectInLayerCommand() {
  if (SelectionActive == 0) DropSelection();
  ClearKeyQueue();
  // Waits for a mouse button to pick with; a key press does not end the loop.
  do {
    PollInput();
  } while (MouseButtonState == kButtonNone);
  PickContourAllLayers(7);
}

void PathInfoCommand() {
  if (!EnsureSelectionClean()) return;
  ShowSelectionStatistics();
}

}  // namespace zarn
