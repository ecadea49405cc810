/*
 * Turns the current command code into a call of one edit routine, made through a table of
 * replaceable function objects. The table fills itself with the real routines on first use, so no
 * start-up call is needed, and an entry swapped afterwards stays swapped until ResetEditRoutines
 * runs. The dispatcher checks the selection, waits for the mouse and then switches on the code.
 * The milling menu is reached through that switch and starts its commands directly, without a
 * second pass through the checks.
 */
#include "drawing/edit_dispatch.h"

#include <type_traits>

#include "construct/input_aids.h"
#include "drawing/array_copies.h"
#include "drawing/contour_direction.h"
#include "drawing/drag_transform.h"
#include "drawing/edit_commands.h"
#include "drawing/selection.h"
#include "drawing/selection_offsets.h"
#include "drawing/undo.h"
#include "drawing/z_course.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "geometry/crossing_split.h"
#include "geometry/stroke_outline.h"
#include "toolpaths/contour_milling.h"
#include "toolpaths/hatch_command.h"
#include "toolpaths/laser_hatching.h"
#include "toolpaths/layer_parameters.h"
#include "toolpaths/depth_infeed.h"
#include "toolpaths/milling_paths.h"
#include "toolpaths/inlay.h"
#include "ui/buttons.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

TEditRoutines& Table() {
  static TEditRoutines table;
  return table;
}
bool TableFilled = false;

}  // namespace

TEditRoutines& EditRoutines() {
  if (!TableFilled) ResetEditRoutines();
  return Table();
}

// Works on Table() directly: going through EditRoutines here would recurse without end while
// TableFilled is still false.
void ResetEditRoutines() {
  TEditRoutines& r = Table();
// The cast picks the overload with the listed signature, so a routine whose parameters no longer
// match its table row fails to compile.
#define ZARN_EDIT_DEFAULT(name, signature) \
  r.name = static_cast<std::add_pointer_t<signature>>(&name);
  ZARN_EDIT_ROUTINES(ZARN_EDIT_DEFAULT)
#undef ZARN_EDIT_DEFAULT
  TableFilled = true;
}

bool EditCodeNeedsNoSelection(int16_t code) {
  return code > 790 || code == 50 || code == 702 || code == 710 || code == 713;
}

void EditCommandDispatch() {
  TEditRoutines& r = EditRoutines();
  const int16_t code = CommandCode;
  // This comes before the switch, so a code without a row, such as 52, still goes through the
  // selection check and the mouse wait.
  if (!EditCodeNeedsNoSelection(code) && !r.EnsureSelectionClean()) return;
  r.WaitMouseRelease();
  const std::string selection = kSelectionFileName;
  switch (code) {
    case 50: r.HatchCommand(); break;
    case 51: r.MillingKindMenu(); break;
    case 55: r.ReverseSelection(); break;
    case 56: r.StrokesToContours(); break;
    case 57: r.ArrayCopy(kArrayRow); break;
    case 58: r.ArrayCopy(kArrayTiles); break;
    case 59:
      // Undo is saved first because both file arguments of the split name the selection itself.
      r.SaveUndo(kUndoCurrentLayer | kUndoSelection);
      r.SplitAtCrossings(selection, selection);
      r.QueueSelectLayer();
      break;
    case 60: r.MirrorMenu(); break;
    case 61: r.MirrorAboutLine(); break;
    case 62: r.RotateMenu(); break;
    case 63: r.DragTransform(kDragSlant, kPlaceMove); break;
    case 66: r.ScaleMenu(); break;
    case 67: r.MoveCopyMenu(false); break;
    case 68: r.MoveCopyMenu(true); break;
    case 69: r.DeleteSelection(); break;
    case 70: r.ParallelLines(); break;
    case 71: r.ToolCorrection(1); break;
    case 72: r.ToolCorrection(3); break;
    case 73: r.ToolCorrection(5); break;
    case 74: r.ContourOffsetCommand(); break;
    case 75: r.SelectionToLayer(false); break;
    case 76: r.SelectionToLayer(true); break;
    case 77: r.SaveSelectionWithReference(); break;
    case 78: r.PolarArray(); break;
    case 700: r.MillingPathMenu(); break;
    case 701: r.ContourMillCommand(); break;
    case 702: r.LayerMachiningParameters(); break;
    case 703: r.AlignSelectionToContour(); break;
    case 704: r.OffsetInSteps(); break;
    case 705: r.ToolCorrectionMenu(); break;
    case 706: r.ArrayMenu(); break;
    case 707: r.Gradient3DMenu(); break;
    case 708: r.EditZCourse(selection); break;
    case 709: r.InlayMenu(); break;
    case 710: r.LaserDirections(); break;
    case 711: r.OffsetSideMenu(); break;
    case 712: r.OutlineCommand(); break;
    case 713: r.InlayClearingCommand(); break;
    case 796: r.DepthInfeedPath(); break;
    // The same routine as 701, but a code above 790 skips the selection check that 701 has to
    // pass.
    case 797: r.ContourMillCommand(); break;
    case 798: r.EngraveOnLine(); break;
    case 799: r.InsertFileIntoSelection(); break;
    default: break;
  }
}

void MillingKindMenu() {
  TEditRoutines& r = EditRoutines();
  const int choice =
      RunMenuAtPointer(1050, {{3736, "Fraesweg"}, {1050, "Fraesweg"}, {138, "SCHRAUSS"},
                              {2393, "LaserIco"}});
  switch (choice) {
    // The code is set before the call, so that whatever reads CommandCode during the command finds
    // 798 and not 51.
    case 1: CommandCode = 798; r.EngraveOnLine(); break;
    case 2: CommandCode = 700; r.MillingPathMenu(); break;
    case 3: CommandCode = 50; r.HatchCommand(); break;
    case 4: CommandCode = 710; r.LaserDirections(); break;
    default: break;
  }
}

}  // namespace zarn
