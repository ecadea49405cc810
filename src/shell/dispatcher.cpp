// The main command dispatcher.
#include "shell/dispatcher.h"

#include <type_traits>

#include "construct/construction.h"
#include "construct/help_lines.h"
#include "construct/layer_transforms.h"
#include "construct/relief_projection.h"
#include "construct/view_3d.h"
#include "construct/work_area_dialog.h"
#include "drawing/contour_cutting.h"
#include "drawing/contour_joining.h"
#include "drawing/contour_sections.h"
#include "drawing/contour_start.h"
#include "drawing/corner_restore.h"
#include "drawing/corner_rounding.h"
#include "drawing/drawing_commands.h"
#include "drawing/drawing_layers.h"
#include "drawing/edit_commands.h"
#include "drawing/edit_dispatch.h"
#include "drawing/filled_display.h"
#include "drawing/left_selection.h"
#include "drawing/measuring.h"
#include "drawing/point_markers.h"
#include "drawing/section_spline.h"
#include "drawing/segment_edits.h"
#include "drawing/segment_tools.h"
#include "drawing/selection.h"
#include "drawing/transform_dialog.h"
#include "drawing/undo.h"
#include "drawing/vertex_edit.h"
#include "drawing/wide_line_strokes.h"
#include "exchange/dispatch/exchange_menus.h"
#include "exchange/output/layer_track_preview.h"
#include "exchange/output/machining_output.h"
#include "exchange/output/tiled_output.h"
#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "foundation/contour_check.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "geometry/boolean_merge.h"
#include "geometry/contour_simplify.h"
#include "geometry/line_patterns.h"
#include "machining/depth_layers.h"
#include "machining/job_list.h"
#include "machining/layout_menu.h"
#include "machining/machining_cycles.h"
#include "machining/optimize_command.h"
#include "machining/tool_files.h"
#include "machining/tool_list.h"
#include "ncout/nc_handoff_setup.h"
#include "platform/canvas.h"
#include "raster/engrave/photo_engraving.h"
#include "raster/engrave/quick_raster_milling.h"
#include "raster/engrave/raster_module.h"
#include "raster/scan/scanner_mode.h"
#include "relief/exchange/background_picture.h"
#include "relief/milling/relief_projection_paths.h"
#include "relief/model/profiles/polyline_editor.h"
#include "relief/module/relief_module.h"
#include "relief/module/relief_wizard.h"
#include "relief/view/milled_track.h"
#include "relief/view/view_3d_module.h"
#include "relief/view/volume_view.h"
#include "shell/command_note.h"
#include "shell/context_menu.h"
#include "shell/exit_check.h"
#include "shell/help_menu.h"
#include "shell/input_loop.h"
#include "shell/menu_file.h"
#include "shell/module_view.h"
#include "shell/overview.h"
#include "shell/projects.h"
#include "shell/samples_browser.h"
#include "shell/screen_layout.h"
#include "shell/settings_panel.h"
#include "shell/side_menu.h"
#include "shell/start_window.h"
#include "shell/startup.h"
#include "signs/editor/production_menu.h"
#include "signs/editor/sign_editor.h"
#include "signs/editor/sign_entries.h"
#include "signs/rhinestone/rhinestone_layout.h"
#include "signs/rhinestone/stone_picture.h"
#include "signs/stamp/stamp_module.h"
#include "toolpaths/area_clearing.h"
#include "toolpaths/contour_machining.h"
#include "toolpaths/contour_order.h"
#include "toolpaths/drill_patterns.h"
#include "toolpaths/holding_tabs.h"
#include "toolpaths/layer_report.h"
#include "toolpaths/lead_moves.h"
#include "toolpaths/whirl_milling.h"
#include "ui/about_box.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/help_viewer.h"
#include "ui/layer_chooser.h"
#include "ui/layer_panel.h"
#include "ui/status_line.h"
#include "ui/system_summary.h"
#include "ui/text_file_editing.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/window_title.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// The table is built at the first call, so it can be used from other static initialisers. This
// function does not fill it; the row helpers may call it directly because RunRow has gone through
// DispatchRoutines before them.
TDispatchRoutines& Table() {
  static TDispatchRoutines table;
  return table;
}

// Keeps DispatchRoutines from filling the table a second time, so a routine that a caller has
// exchanged in the table stays in force until ResetDispatchRoutines is called.
bool TableFilled = false;

// The settings bytes the dispatcher reads and writes.
constexpr int16_t kDisplaySection = 3;
// Reaches to byte 121, which takes in the 16-bit colour scheme number at bytes 120 and 121 as well
// as the two layout bytes below.
constexpr uint16_t kDisplaySectionSize = 122;
constexpr uint16_t kLayoutModeByte = 63;
constexpr uint16_t kLayerListShownByte = 86;
constexpr int16_t kExternalSection = 14;
// The first of two bytes, low byte first: the value occupies bytes 2098 and 2099.
constexpr uint16_t kAutoExportTargetByte = 2098;

// Selected elements are drawn in colour 12.
constexpr int16_t kSelectionColour = 12;

// The menu display flags while the relief module or wizard runs, and after.
constexpr uint8_t kWizardMenuFlags = 4;
constexpr uint8_t kAllMenuFlags = 7;

// Returns the name as a value so that the rows can pass it straight on. It is asked for anew at
// each call and so follows a change of the current layer.
std::string CurrentLayerFile() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

// A selection exists and its file holds at least one record.
bool SelectionHoldsRecords() {
  // The flag is tested first, so the file is not looked at without a selection. A file shorter
  // than one record counts as empty.
  return SelectionActive != 0 && GetFileSize(SelectionFilePath()) >= int64_t(sizeof(TElementRec));
}

// The parked selection back after a module. One that cannot come back
// whole stays parked (text 8 shown): the next module's parking adds to it,
// and the next start hands it back.
void TakeParkedSelectionBack(TDispatchRoutines& r) {
  if (!r.IntermediateToSelection()) r.RequestRedraw(kViewDrawing);
}

// Codes 1754 and 9923: the raster module with its menu page.
void RasterModuleRow(bool emptyIntermediate) {
  TDispatchRoutines& r = Table();
  // When the module view cannot be entered nothing has been freed or changed yet, so there is
  // nothing to undo and LeaveModuleView is not called.
  if (!r.EnterModuleView()) return;
  r.FreeFontData();
  r.FreePointMarkers();
  r.ShowMenuPageWithPicture(23, kRasterModulePicture);
  // From a menu the module starts without contours parked from before.
  if (emptyIntermediate) CreateEmptyFile(WorkFolder + kIntermediateFile);
  r.RasterModuleLoop();
  r.LeaveModuleView(1);
}

// Code 9915: the relief-milling wizard.
void ReliefWizardRow() {
  // Shares its frame with ReliefModuleRow: park the selection, keep the view, run the module, take
  // the selection back, restore menu flags and command bar, leave the view. A new early return
  // must come before KeepModuleView or go through the restoring steps.
  TDispatchRoutines& r = Table();
  // A selection that cannot be parked whole keeps the wizard out (text 8
  // shown), before the layout is touched.
  if (!r.SelectionToIntermediate()) return;
  // Comes before ReliefWizardLayout, which overwrites the stored layout mode and layer list
  // setting.
  KeepModuleView();
  ReliefWizardLayout();
  r.LoadCommandBar(15);
  r.FreeFontData();
  r.FreePointMarkers();
  // Noted before page 15 is shown, so that it holds the page the user came from.
  PreviousSidePage = SideMenuPage;
  r.SetMenuFlags(kWizardMenuFlags);
  r.ShowMenuPage(15);
  // Hides the list in the running program; ReliefWizardLayout has changed the stored setting
  // alone.
  LayerListArea.Shown = 0;
  r.ReliefWizard();
  TakeParkedSelectionBack(r);
  r.SetMenuFlags(kAllMenuFlags);
  r.LoadCommandBar(0);
  r.LeaveModuleView(1);
  r.RequestRedraw(kViewDrawing);
  // Comes last, when the selection, the command bar and the normal view are back.
  r.ReportPendingError();
}

// Codes 9944, 9945 and 9948: the relief module at its entry page.
void ReliefModuleRow(uint16_t code) {
  TDispatchRoutines& r = Table();
  r.SetZWarning(0);
  if (!r.SelectionToIntermediate()) return;
  KeepModuleView();
  // The three relief codes share this command bar; what tells them apart is the number given to
  // the module loop.
  r.LoadCommandBar(44);
  r.FreeFontData();
  r.FreePointMarkers();
  PreviousSidePage = SideMenuPage;
  ZWarning = 0;
  // The module gets the code less 9900: 9944 gives 44, 9945 gives 45 and 9948 gives 48. A code
  // added to this row must keep to that scheme.
  r.ReliefModuleLoop(int16_t(code - 9900));
  TakeParkedSelectionBack(r);
  r.SetMenuFlags(kAllMenuFlags);
  r.LoadCommandBar(0);
  r.LeaveModuleView(1);
  r.RequestRedraw(kViewDrawing);
}

}  // namespace

TDispatchRoutines& DispatchRoutines() {
  if (!TableFilled) ResetDispatchRoutines();
  return Table();
}

// Puts the default routine into each entry of the list and so also undoes any exchange made by a
// caller. The two selection routines are set after the list because they replace the defaults it
// has just assigned.
void ResetDispatchRoutines() {
  TDispatchRoutines& r = Table();
// For a list entry this writes one assignment of the function with the same name. The cast selects
// the overload with the listed signature, and a routine whose signature no longer matches the list
// stops the build here.
#define ZARN_DISPATCH_DEFAULT(name, signature) \
  r.name = static_cast<std::add_pointer_t<signature>>(&name);
  ZARN_DISPATCH_ROUTINES(ZARN_DISPATCH_DEFAULT)
#undef ZARN_DISPATCH_DEFAULT
  // A module's entry and exit mark where the user's selection waits, so
  // that the start after a crash inside the module finds it.
  r.SelectionToIntermediate = ParkSelectionForModule;
  r.IntermediateToSelection = TakeBackParkedSelection;
  TableFilled = true;
}

void DirectOutput() {
  TDispatchRoutines& r = DispatchRoutines();
  // The size is the offset plus two, 2100 bytes, just enough to hold both bytes of the target.
  uint8_t external[kAutoExportTargetByte + 2];
  ReadSection(kExternalSection, external, sizeof external);
  // Put together byte by byte, so the result does not depend on the alignment or byte order of the
  // machine: bytes 2 and 1 give 2 + 256 = 258.
  const uint16_t target =
      uint16_t(external[kAutoExportTargetByte] | (external[kAutoExportTargetByte + 1] << 8));
  if (target == 0) {
    r.OutputMachiningDirect();
  } else {
    // The target is set before the job starts. Any stored value other than 0 leads here; the value
    // itself is not passed on.
    r.SetOutputTarget(2);
    r.OutputMachiningJob(7);
  }
}

void ReliefWizardLayout() {
  uint8_t display[kDisplaySectionSize];
  // The section is read, changed in two bytes and written back whole, so the other 120 bytes keep
  // their values. Writing without reading first would overwrite them with undefined contents.
  ReadSection(kDisplaySection, display, sizeof display);
  display[kLayoutModeByte] = 2;
  display[kLayerListShownByte] = 0;
  WriteSection(kDisplaySection, display, sizeof display);
}

namespace {

// The row of the command code.
void RunRow(uint8_t& drawingCursorMode) {
  TDispatchRoutines& r = DispatchRoutines();
  // Made unsigned so that the range tests need no lower guard: a code of -1 becomes 65535, matches
  // no group or row and is also passed over by the default branch.
  const uint16_t code = uint16_t(CommandCode);
  // The three wide groups first: the edit commands and the constructions.
  if ((code >= 50 && code <= 80 && code != 69) || (code >= 700 && code <= 799)) {
    // Codes in these ranges do not reach the switch, so a row added there for one of them would
    // have no effect. 69 is left out of the range because it has a row of its own; 81, 83 and 84
    // lie between this group and the constructions.
    r.EditCommandDispatch();
    return;
  }
  if (code >= 90 && code <= 399) {
    // Takes the codes 90 to 399 whole and passes the number on, so a new construction in that
    // range needs no row here.
    r.RunConstruction(CurrentLayerFile(), int16_t(code));
    return;
  }
  switch (code) {
    case 1: r.RedrawView(); break;
    case 20: r.WorkAreaCommand(); break;
    case 26: r.SchiebeXYCommand(); break;
    case 36: r.SerialSignJob(); break;
    case 37: r.SignTextJob(2); break;
    case 38: r.ExitCheck(0, 1); break;
    case 39: r.ExitCheck(1, 1); break;
    case 40:
      // The bounds are tested before the layer number is used as an index. With the current layer
      // hidden or out of range, the directions of the selection are not shown either.
      if (CurrentLayer >= 0 && CurrentLayer < kLayerTableSize && LayerVisible[CurrentLayer]) {
        r.ShowPathDirections(CurrentLayerFile(), false);
        if (SelectionActive) r.ShowPathDirections(SelectionFilePath(), false);
      }
      break;
    case 41: r.SelectThenEditTextLine(0); break;
    case 43: r.SelectAll(); break;
    case 44: r.DeselectPicked(); break;
    case 45:
      if (r.SelectionContextMenu()) r.EditTextLineAtPick(uint8_t(CurrentLayer));
      break;
    case 69:
      // A selection with records goes to the edit commands, which the early range test has kept
      // this code away from. Without one, the contour at a picked point of the current layer is
      // deleted, as code 640 does regardless of a selection.
      if (SelectionHoldsRecords()) {
        r.EditCommandDispatch();
      } else {
        r.DeleteContourAtPoint(CurrentLayerFile());
      }
      break;
    case 81: r.CopyFromLayer(); break;
    case 83: r.DepthLayerCommand(false); break;
    case 84: r.BooleanMerge(); break;
    case 400: r.ScalePercentCommand(); break;
    case 401: r.ScaleAxesCommand(); break;
    case 410: r.DeselectAllCommand(); break;
    case 411: r.SelectCommand(CurrentLayerFile(), 1); break;
    case 412: r.SelectInLayerCommand(); break;
    case 413: r.PathInfoCommand(); break;
    case 414: r.CutSelection(); break;
    case 415: r.CopySelection(); break;
    case 416: r.PasteClipboard(); break;
    case 600: r.MeasurePoints(12); break;
    case 606: r.MeasurePoints(13); break;
    case 601: r.MeasureTape(); break;
    case 607: r.SetContourStart(); break;
    case 612: r.AlignVertices(); break;
    case 619: r.DeleteSegment(); break;
    case 613: r.DeleteVertices(0); break;
    case 618: r.MoveVertices(); break;
    case 627: r.SetVertexDepth(); break;
    case 610: r.CloseContour(); break;
    case 617: r.InsertVertex(); break;
    case 621: r.SplitAtPoint(); break;
    case 660: r.JoinAtIntersection(); break;
    case 622: r.ContoursToDrillPoints(); break;
    case 641: r.RestoreCorner(); break;
    case 611: r.EditContourSection(13); break;
    case 614: r.EditContourSection(1); break;
    case 615: r.EditContourSection(2); break;
    case 616: r.EditContourSection(3); break;
    case 620: r.EditContourSection(8); break;
    case 633: r.ReplaceByShape(10); break;
    case 634: r.ReplaceByShape(11); break;
    case 635: r.ReplaceByShape(12); break;
    case 624: r.WideLineSettings(); break;
    case 625: r.WideLineStrokes(); break;
    case 626: r.ShortenToLine(); break;
    case 629: r.JoinAtEndPoints(); break;
    case 631: r.SplitClosedContour(); break;
    case 637: r.JoinTwoLines(); break;
    case 638: r.ContinueContour(); break;
    case 639: r.SplitContoursAtPoints(); break;
    case 640: r.DeleteContourAtPoint(CurrentLayerFile()); break;
    case 698: r.SegmentToolsMenu(); break;
    case 628: r.LineTypeMenu(); break;
    case 630: r.RoundPickedCorners(); break;
    case 632:
      r.UndoRedo(0);
      r.RedrawDrawing("", kViewDrawing);
      break;
    case 636:
      r.UndoRedo(1);
      r.RedrawDrawing("", kViewDrawing);
      break;
    case 642: r.SmoothPathsCommand(); break;
    case 643: r.TransformCommand(); break;
    case 645: r.ToolpathOrderMenu(); break;
    case 649: r.EditSectionSpline(); break;
    case 699: r.PolylineCommand(); break;
    case 801: r.DrillPatternMenu(); break;
    // The command names read 803 as the layout and 804 as the picture.
    case 803: r.RhinestoneLayout(); break;
    case 804: r.RhinestoneFromPicture(); break;
    case 853: r.LeadMovesCommand(); break;
    case 854: r.HoldingTabsCommand(0); break;
    case 860: r.HoldingTabsCommand(1); break;
    case 855: r.AreaClearingCommand(); break;
    case 856: r.MachiningPropertyMenu(); break;
    case 857: r.ContourMachiningCommand(0); break;
    case 861: r.ContourMachiningCommand(1); break;
    case 858: r.JobListCommand(); break;
    case 862: r.WhirlMillingMenu(); break;
    case 944: r.EditTools(CurrentLayer, 0); break;
    case 945: r.LayerToolCommand(); break;
    case 1003: {
      // The name is fetched once so that both calls work on the same file. The selection goes back
      // into the layer first; otherwise the selected contours would be missing from the file the
      // track is shown from.
      const std::string layerFile = CurrentLayerFile();
      r.ReturnSelectionTo(layerFile);
      r.MilledTrackMenu(layerFile);
      break;
    }
    case 1090: r.ShowSystemSummary(); break;
    case 1091:
      r.ShowAboutWindow();
      // Asks for the drawing only when a redraw is already pending after the window has closed;
      // otherwise the screen is left as it is.
      if (RedrawRequest != 0) r.RequestRedraw(kViewDrawing);
      break;
    case 1092: r.CadParameterMenu(); break;
    case 1094:
      // The redraw depends on the answer of the page, while the layer selection is queued in both
      // cases.
      if (r.GraphicsOptionsPage(0)) r.RequestRedraw(kViewDrawing);
      r.QueueSelectLayer();
      break;
    case 1102:
      r.RequestRedraw(kViewDrawing);
      // The caller's cursor mode is passed by reference. Rows that change the view or run a module
      // copy CursorModeForView into it after their call, so that the value belongs to the view
      // just set up.
      drawingCursorMode = CursorModeForView;
      break;
    case 1105:
      // Set before the view is shown, so that the drawing made by the next call already takes the
      // rulers into account.
      ShowRulers = 1;
      r.ShowNormalView(WorkArea, kViewDrawing);
      drawingCursorMode = CursorModeForView;
      break;
    case 1106:
      ShowRulers = 1;
      r.ZoomOutCommand(kViewDrawing);
      drawingCursorMode = CursorModeForView;
      break;
    case 1107:
      ShowRulers = 1;
      r.ZoomInCommand(kViewDrawing);
      drawingCursorMode = CursorModeForView;
      break;
    case 1109:
      // The panel is handed the visibility table itself, and the view is redrawn when it answers
      // true. Code 7925 runs the panel with another argument and leaves its answer unused.
      if (r.RunLayerPanelPlain(12, LayerVisible)) r.RedrawView();
      break;
    case 7925: r.RunLayerPanelPlain(2, LayerVisible); break;
    case 1110: r.OverviewCommand(); break;
    // The middle button asks for the extents of view type 13 instead.
    case 1111: r.ZoomAllCommand(MouseButtonState == 1 ? kViewToolPreview : kViewDrawing); break;
    case 1112: r.DragPanCommand(1); break;
    case 1113:
      r.BackgroundCommand();
      r.RequestRedraw(kViewDrawing);
      break;
    case 1114:
      ShowRulers = 1;
      r.ZoomMenu("", kViewDrawing, 13);
      drawingCursorMode = CursorModeForView;
      break;
    case 1201: r.ShowDrawing3DView(); break;
    case 1203: r.VolumeViewLayerCommand(); break;
    case 1202: r.Show3DView(7); break;
    case 1306: r.ComputeLayerToolpaths(); break;
    case 1311: r.EditFileNote(); break;
    case 1318: r.SignProductionMenu(); break;
    case 1319:
    case 1381:
    case 1382:
    case 1384:
    case 9912:
    case 9920: r.SignModuleCommand(); break;
    case 1383: r.TextIntoSelectionBox(); break;
    case 1695: r.HelpLineMenu(3); break;
    case 1696: r.HelpLineMenu(1); break;
    case 1697: r.HelpLineMenu(2); break;
    case 1698: r.HelpLineMenu(0); break;
    case 1754:
      RasterModuleRow(true);
      drawingCursorMode = CursorModeForView;
      break;
    case 1791:
    case 1794:
    case 1795:
    case 1796:
    // The code goes along because five commands share this routine and it has no other argument to
    // tell them apart.
    case 1797: r.QuickRasterMilling(int16_t(code)); break;
    case 1792: r.QuickSandrivolett(); break;
    case 3011: r.OpenWithDialog(); break;
    case 3012: r.OpenCommand(); break;
    case 3095: r.SaveToolFile(); break;
    case 3096: r.LoadToolFile(); break;
    case 3098: r.EditProgramList(0); break;
    case 3099: r.EditFileTools(CurrentLayerFile()); break;
    case 3113: r.SaveDrawing(0); break;
    case 3114: r.SaveDrawing(1); break;
    case 3184:
    case 3185: r.OutputMachiningDialect(int16_t(code)); break;
    case 3186:
      r.SetOutputTarget(1);
      r.OutputMachiningCopies();
      break;
    case 3188:
    // Both codes let the stored setting decide between direct output and target 2, whereas 3196
    // outputs directly without reading it.
    case 3189: DirectOutput(); break;
    case 3190: r.ExternalProgramMenu(); break;
    case 3191: r.AutoExportMenu(); break;
    case 3192: r.NewProject(); break;
    case 3194: r.OpenProject(); break;
    case 3195: r.SaveProjectArchive(); break;
    case 3196: r.OutputMachiningDirect(); break;
    case 3197: r.OutputMachiningTiles(); break;
    case 3198:
      r.SetOutputTarget(1);
      r.OutputMachiningJob(7);
      break;
    case 3199:
      r.SetOutputTarget(1);
      r.OutputMachiningJob(8);
      break;
    case 3232: r.OutputMachiningJob(136); break;
    case 6005:
      r.ReliefWizardStepMenu(true, 6005);
      r.ShowNormalView(WorkArea, kViewDrawing);
      break;
    case 6006: r.ShowSamplesBrowser(); break;
    case 7901: r.HelpMenuCommand(); break;
    case 7903:
    case 7904:
    case 7905:
    case 7906: r.ShowHelp(int16_t(code)); break;
    case 7926:
    case 7927:
      // The two codes differ in how the layer is chosen. The steps after the choice are shared, so
      // a change to them applies to both.
      if (code == 7926) {
        r.ChooseActiveLayer(true);
      } else {
        r.LayerListClick();
      }
      r.FillClosedContours();
      r.QueueSelectLayer();
      r.ClearDirectionDisplay();
      break;
    case 7937: r.DeleteLayers(); break;
    case 7938: r.ClearAllTextLines(); break;
    case 7940: r.OpenManual(); break;
    case 8795:
      r.ResetProjectionDefaults();
      r.SetZWarning(0);
      // Leaves the row without LeaveModuleView and without touching the cursor mode, since no
      // module view was entered. The rows 9917 and 9929 follow the same pattern.
      if (!r.EnterModuleView()) break;
      r.ProjectOntoRelief();
      r.LeaveModuleView(1);
      drawingCursorMode = CursorModeForView;
      break;
    case 8800: r.OptimizeCommand(); break;
    case 8801: r.ContourCheckMenu(); break;
    case 8803: r.CheckPaths(); break;
    case 8804: r.JoinContours(); break;
    case 8802: r.AreaReport(); break;
    case 8917: r.WriteLayerContentReport(); break;
    case 9911:
      if (!r.SelectionToIntermediate()) break;
      r.RunFontEditor();
      // The font editor runs without a change of module view, so the selection is drawn again
      // here, in its own colour. If it could not be taken back whole, it stays parked and is not
      // drawn.
      if (r.IntermediateToSelection())
        r.DrawElementFile(SelectionFilePath(), platform::kRop2CopyPen, kSelectionColour,
                          DisplayFlagByte());
      break;
    case 9915:
      ReliefWizardRow();
      drawingCursorMode = CursorModeForView;
      break;
    case 9917:
      if (!r.EnterModuleView()) break;
      r.FreeFontData();
      r.FreePointMarkers();
      r.ScannerMode(17);
      r.LeaveModuleView(0);
      drawingCursorMode = CursorModeForView;
      break;
    case 9923:
      RasterModuleRow(false);
      drawingCursorMode = CursorModeForView;
      break;
    case 9925: r.ImportMenu(1); break;
    case 9929:
      if (!r.EnterModuleView()) break;
      r.FreePointMarkers();
      r.StampModuleLoop(29);
      r.LeaveModuleView(1);
      drawingCursorMode = CursorModeForView;
      break;
    case 9944:
    case 9945:
    case 9948:
      ReliefModuleRow(code);
      drawingCursorMode = CursorModeForView;
      break;
    case 9999: r.ConfirmExit(); break;
    // A code without a row does nothing: 0 (nothing to do), the codes with
    // which modules leave (9900, and the "OK" 9998 that a module hands back),
    // keys without a command. Only a cell of the shipped menus whose command
    // is not in this version says so, rather than do nothing.
    default:
      // The cheap number tests come first. The bound below 9999 also ensures that the code fits
      // the 16-bit argument of CommandName; a code for which that gives an empty name is passed
      // over in silence.
      if (code != 0 && code != 9900 && code != 9998 && code < 9999 &&
          !CommandName(int16_t(code)).empty())
        r.CommandNotAvailable();
      break;
  }
}

}  // namespace

// The holds object is declared first and therefore destroyed last, after the row, the selection
// mark and a repeated note, on whichever path the row returned.
void DispatchCommand(uint8_t& drawingCursorMode) {
  // Whatever the command left held aside is its result once it has ended.
  const THoldsOfCommand holds;
  // Cleared before the row runs, so that a flag found set afterwards comes from this command. The
  // note is then written again if the status line has lost it; the command code needs no second
  // reset.
  NotAvailableNoted = 0;
  RunRow(drawingCursorMode);
  // Runs after the row because the command may have changed the selection, and covers the early
  // returns for the wide groups too.
  KeepSelectionMarkCurrent();
  // A module row redraws the screen after its module, which clears the
  // status line: the note of a module not in this version must stay.
  if (NotAvailableNoted != 0 && (StatusState & kStatusLineWritten) == 0) ShowNotAvailableNote();
}

}  // namespace zarn
