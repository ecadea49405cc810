// The relief module (see relief_module.h).
#include "relief/module/relief_module.h"

#include <type_traits>
#include <vector>

#include "construct/layer_transforms.h"
#include "construct/view_3d.h"
#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/tool_files.h"
#include "machining/tool_list.h"
#include "relief/construct/axis_profile.h"
#include "relief/construct/ball_surface.h"
#include "relief/construct/contour_bead.h"
#include "relief/construct/contour_distance_relief.h"
#include "relief/construct/contour_offset_relief.h"
#include "relief/construct/directional_surface.h"
#include "relief/construct/edge_plateau.h"
#include "relief/construct/effect_3d_command.h"
#include "relief/construct/ellipsoid_dome.h"
#include "relief/construct/engraved_line.h"
#include "relief/construct/gradient_relief.h"
#include "relief/construct/grid_surface.h"
#include "relief/construct/guide_curve_surface.h"
#include "relief/construct/layer_insert.h"
#include "relief/construct/line_3d.h"
#include "relief/construct/line_blend.h"
#include "relief/construct/mirrored_profile_surface.h"
#include "relief/construct/polygon_profile.h"
#include "relief/construct/profile_line.h"
#include "relief/construct/profile_smoothing.h"
#include "relief/construct/radius_profile_body.h"
#include "relief/construct/relief_insert.h"
#include "relief/construct/relief_object_commands.h"
#include "relief/construct/relief_object_list.h"
#include "relief/construct/relief_path.h"
#include "relief/construct/relief_plane.h"
#include "relief/construct/relief_recompute.h"
#include "relief/construct/sculpt_brush.h"
#include "relief/construct/vault_relief.h"
#include "relief/exchange/converter_import.h"
#include "relief/exchange/dxf_faces.h"
#include "relief/exchange/exchange_menus.h"
#include "relief/exchange/picture_relief.h"
#include "relief/exchange/point_imports.h"
#include "relief/filter/local_edits.h"
#include "relief/filter/relief_difference.h"
#include "relief/filter/relief_extract.h"
#include "relief/filter/relief_filter_menu.h"
#include "relief/filter/relief_limits.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_placement.h"
#include "relief/filter/relief_scaling.h"
#include "relief/filter/relief_z_position.h"
#include "relief/filter/scale_mirror_tilt.h"
#include "relief/milling/milling_diagnosis.h"
#include "relief/milling/relief_laser_layers.h"
#include "relief/milling/relief_layer_commands.h"
#include "relief/milling/relief_layer_milling.h"
#include "relief/milling/relief_layer_series.h"
#include "relief/milling/relief_milling_commands.h"
#include "relief/milling/relief_taper.h"
#include "relief/milling/tool_correction_command.h"
#include "relief/model/files/kept_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_exchange.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_info.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/merge_journal.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/texture/ellipse_points.h"
#include "relief/texture/hammered_surface.h"
#include "relief/texture/new_relief.h"
#include "relief/texture/relief_border_floor.h"
#include "relief/texture/relief_cell_tools.h"
#include "relief/texture/relief_height_edits.h"
#include "relief/texture/relief_slicing.h"
#include "relief/texture/ruled_surface_menu.h"
#include "relief/texture/weave_textures.h"
#include "relief/view/height_line_view.h"
#include "relief/view/relief_pictures.h"
#include "relief/view/render_menu.h"
#include "relief/view/view_3d_module.h"
#include "relief/view/view_settings_menu.h"
#include "shell/help_menu.h"
#include "shell/input_loop.h"
#include "shell/projects.h"
#include "shell/settings_panel.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/tab_menu.h"
#include "toolpaths/layer_collection.h"
#include "ui/about_box.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/info_panel.h"
#include "ui/layer_panel.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_file_editing.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/window_title.h"

namespace zarn {

namespace {

// The loop compares CommandCode, read as unsigned, against this value, so 9998 and everything
// above it ends the module. A negative int16_t code counts as well: -1 reads as 65535.
constexpr uint16_t kLeaveCode = 9998;
// Has two uses: entering at this page shows the summary first, and code 9900 goes to it when
// pressed on a page other than the entry page.
constexpr int16_t kSummaryPage = 44;
constexpr uint8_t kSlopeView = 8;
constexpr uint8_t kMenuSelectionOff = 255;
// The relief milling path mark of the relief settings.
constexpr uint8_t kReliefPathMark = 1;

// The error text goes to ShowError as an unsigned number; the signed ones below go to GetText for
// the labels and values of the entry summary.
constexpr uint16_t kTextNoReliefPath = 1254;
constexpr int16_t kTextReliefSize = 1803;
constexpr int16_t kTextZWarning = 2045;
constexpr int16_t kTextZOn = 8903;
constexpr int16_t kTextZOff = 8904;
constexpr int16_t kTextNone = 8900;
constexpr int16_t kTextContours = 8901;
constexpr int16_t kTextPoints = 1931;
constexpr int16_t kTextClosed = 1812;
constexpr int16_t kTextOpen = 8902;
// The widest relief name the summary shows, in pixels.
constexpr int32_t kNameWidth = 272;

// Returns the table as it stands, filled or not. ResetReliefModuleRoutines has to take it from
// here: going through ReliefModuleRoutines would call the reset again, without end, because
// TableFilled is still false at that point. The local static is built on the first call, so the
// order of static initialisation does not matter.
TReliefModuleRoutines& Table() {
  static TReliefModuleRoutines table;
  return table;
}

// Set at the end of the first reset and not cleared afterwards. The lazy fill therefore runs once
// at most, and an entry replaced later keeps its replacement until somebody calls the reset.
bool TableFilled = false;

// Looks the table up through the filling accessor, so code in this file can call an entry without
// checking that it has been set.
TReliefModuleRoutines& R() { return ReliefModuleRoutines(); }

// Draws the relief layer's file, not the current layer's. Going through the RedrawDrawing entry
// lets a test see both the file and the view type.
void RedrawReliefView(uint8_t type = kViewRelief) { R().RedrawDrawing(ReliefDrawingLayerFile, type); }

// The relief views draw the current layer over the relief while its
// visibility says so.
void TakeLayerOverlayFlag() {
  // CurrentLayer may lie outside the table, and indexing LayerVisible with it would then read past
  // the array. Such a layer counts as not visible and the flag becomes 0.
  const bool inTable = CurrentLayer >= 0 && CurrentLayer < kLayerTableSize;
  ReliefOverlayFlags[0] = inTable ? LayerVisible[CurrentLayer] : 0;
}

// Rows that write into the path layers tell the shell whether any holds data.
void RefreshPathFlag() { PathLayersPresent = AnyLayerHasData(2) ? 1 : 0; }

// The rows that work on the relief milling path refuse without one.
bool ReliefPathExists() {
  // Asks the relief settings for the mark and looks at no path file. The refusal is reported here,
  // so a caller only has to skip its work on false.
  if (ReliefSettingIs(kReliefPathMark)) return true;
  ShowError(kTextNoReliefPath);
  return false;
}

// Points counts move-to and draw records alike, so a contour of one move and two draws adds 3.
// Closed plus Open is the number of contour pairs counted.
struct TEntryCounts {
  int32_t Points = 0;
  int32_t Closed = 0;
  int32_t Open = 0;
};

// A contour is the pair of an op-11 record and the last op-10 or op-12
// record read before the next op 11 (or the end), once any op 10 or 12 has
// been read at all: a move-to without draws after earlier contours still
// pairs with the last draw of those.
TEntryCounts CountIntermediateContours(const std::string& name) {
  // All counts stay 0 when the file is missing or does not open, so the summary needs no separate
  // case for that.
  TEntryCounts c;
  if (!FileExists(name)) return c;
  TFileVar f;
  Assign(f, name);
  // FileMode is shared state that Reset consults while opening: 0 asks for read-only. It goes back
  // to 2 directly after the Reset, ahead of the early return, so that a failed open cannot leave
  // later opens read-only.
  FileMode = 0;
  Reset(f, kElementRecSize, 0);
  FileMode = 2;
  if (!f.IsOpen()) return c;
  // These live outside the block loop because a contour may begin in one block and end in a later
  // one.
  PointXY first{}, last{};
  bool haveFirst = false, haveLast = false;
  // Closes the account of the contour read so far. Until both a move and a draw have been seen it
  // does nothing, so leading moves count no contour. Example: move A, draw B, draw A, move C, draw
  // D gives one closed contour at the second move, one open contour at the end, and 5 points.
  auto count = [&] {
    if (!haveFirst || !haveLast) return;
    // Only X and Y were kept, so a contour whose ends differ in height alone still counts as
    // closed.
    if (SamePoint(first, last))
      ++c.Closed;
    else
      ++c.Open;
  };
  std::vector<TElementRec> block(kElementBlock);
  uint32_t got = 0;
  // A block that is not full marks the end of the file. If the record count is an exact multiple
  // of the block size, one more read returns 0 records and ends the loop.
  do {
    BlockRdL(f, block.data(), uint32_t(kElementBlock), got);
    for (uint32_t i = 0; i < got; ++i) {
      const TElementRec& r = block[i];
      // Other records may stand between the points; they count neither as points nor as the end of
      // a contour.
      if (r.Op != kOpMove && r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
      ++c.Points;
      if (r.Op == kOpMove) {
        // Must run before first is overwritten, since it compares the start of the previous
        // contour with that contour's last draw.
        count();
        first = PointXY{r.X, r.Y};
        haveFirst = true;
      } else {
        last = PointXY{r.X, r.Y};
        haveLast = true;
      }
    }
  } while (got == kElementBlock);
  Close(f);
  // No move-to follows the last contour, so the loop has not counted it yet. With move A, draw B,
  // move C the loop counts the pair A and B, and this call counts C with B, which makes two open
  // contours when the points differ.
  count();
  return c;
}

}  // namespace

// Hands out the shared table by reference, so assigning an entry takes effect from the next call
// through it. The fill comes before the reference is returned, so a first replacement is not
// overwritten by the defaults.
TReliefModuleRoutines& ReliefModuleRoutines() {
  if (!TableFilled) ResetReliefModuleRoutines();
  return Table();
}

void ResetReliefModuleRoutines() {
  TReliefModuleRoutines& r = Table();
// The cast to the listed signature picks the matching overload and fails to compile if the routine
// has none. Default arguments are lost in a std::function, which is why the rows below spell out
// every argument.
#define ZARN_RELIEF_MODULE_DEFAULT(name, signature) \
  r.name = static_cast<std::add_pointer_t<signature>>(&name);
  ZARN_RELIEF_MODULE_ROUTINES(ZARN_RELIEF_MODULE_DEFAULT)
#undef ZARN_RELIEF_MODULE_DEFAULT
  TableFilled = true;
}

// Gathers the relief header and the contour counts and shows them as seven label and value pairs.
// It only displays; the loop decides how long the summary stays.
void ShowReliefEntrySummary() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const TEntryCounts c = CountIntermediateContours(WorkFolder + kIntermediateFile);
  // The product is taken in 64 bits because a large grid can exceed 32: 50000 x 50000 is
  // 2500000000, above 2147483647. It is 0 as soon as either side is 0, and the text for none then
  // replaces the size.
  const std::string size = int64_t(h.Columns) * h.Rows == 0
                               ? GetText(kTextNone, -39)
                               : std::to_string(h.Columns) + " x " + std::to_string(h.Rows);
  std::string name = ReliefHeaderName(h);
  // Cut in the panel's own, larger type, or a long name runs into its border.
  CutToInfoWidth(name, kNameWidth);
  // The arguments alternate between label and value, so an empty string has to hold the place
  // beside the name. The contours row carries a value only when there are no points; otherwise it
  // acts as a heading for the three counts after it.
  R().ShowInfoPairs(GetText(kTextReliefSize, -39), size, GetText(kTextZWarning, -39),
                    GetText(ZWarning ? kTextZOn : kTextZOff, -39), name, "",
                    GetText(kTextContours, -39), c.Points == 0 ? GetText(kTextNone, -39) : "",
                    GetText(kTextPoints, -39), std::to_string(c.Points),
                    GetText(kTextClosed, -39), std::to_string(c.Closed), GetText(kTextOpen, -39),
                    std::to_string(c.Open));
}

void ReliefHelpCommand() {
  // On false the command bar and the menu page stay as they are.
  if (!R().HelpMenu()) return;
  R().LoadCommandBar(0);
  R().ShowMenuPage(2);
}

void RunReliefModuleCommand(uint16_t code, int16_t entryPage) {
  // Whatever the command left held aside is its result once it has ended.
  const TDropRastersAfterCommand rasters;
  // Declared after rasters and therefore destroyed before it, on the early return for menu pages
  // as well as at the end. Keep both at the top so that they span the whole command.
  const THoldsOfCommand holds;
  TReliefModuleRoutines& r = R();
  const std::string& layer = ReliefDrawingLayerFile;
  // Codes 9901 to 9950 open the page given by the code less 9900, so 9944 shows page 44. 9926 is
  // left out of the range because it is a command of its own in the switch below.
  if ((code >= 9901 && code <= 9925) || (code >= 9927 && code <= 9950)) {
    r.ShowMenuPage(int16_t(code - 9900));
    return;
  }
  switch (code) {
    case 859: {
      const std::string properties = WorkFolder + "EIGENSCH.TMP";
      // Without the file the code does nothing, and no empty file is opened for editing.
      if (FileExists(properties)) r.EditTextFile(properties, 75, 0);
      break;
    }
    case 944:
    case 945: r.EditTools(0, 0); break;
    case 1002: r.ScreenPictureMenu(); break;
    case 1091: r.ShowAboutWindow(); break;
    case 1092:
      r.CadParameterMenu();
      // The overlay flag is a copy of the layer's visibility, so it is taken again in case the
      // menu changed the layer or its visibility.
      TakeLayerOverlayFlag();
      break;
    case 1102: RedrawReliefView(); break;
    case 1103: RedrawReliefView(kSlopeView); break;
    case 1105: r.SetViewAndRedraw(layer, WorkArea, kViewRelief); break;
    case 1106: r.ZoomOutThreefold(layer, kViewRelief); break;
    case 1107: r.ZoomToPickedWindow(layer, kViewRelief); break;
    case 1111: r.ZoomToExtents(layer, kViewRelief); break;
    case 1114: r.ZoomMenu(layer, kViewRelief, kMenuSelectionOff); break;
    case 1115:
      // The menu's result decides on the redraw; on false the picture stays as it is.
      if (r.ReliefViewSettingsMenu()) RedrawReliefView();
      break;
    case 1201:
      if (ReliefPathExists()) r.Show3DViewPathLayers();
      break;
    case 1202:
      if (ReliefPathExists()) r.Show3DView(3);
      break;
    case 1701:
      r.StepReliefForward();
      RedrawReliefView();
      break;
    case 1702: r.UndoReliefCommand(); break;
    // The top band's undo and redo: the drawing's steps, which the object
    // commands take of the relief layer, its properties and the free contours.
    case 632:
    case 636:
      // 632 passes 0 for undo and 636 passes 1 for redo. UndoRedo is called directly and has no
      // table entry, so replacing entries does not intercept it.
      UndoRedo(code == 632 ? 0 : 1);
      RedrawReliefView();
      break;
    case 1709: r.ReliefVolumeCommand(); break;
    case 1710: r.RowProfileCommand(); break;
    case 1711: r.CellEditCommand(); break;
    case 1712: r.RampLineCommand(); break;
    case 1713: r.BrushWindowCommand(); break;
    case 1714: r.ShowReliefHeightAtPoint(); break;
    case 1715:
      // The new relief must exist before the objects are computed onto it. The recompute is
      // skipped while an error is pending or the relief layer file is empty. The loop zeroes
      // PendingErrorCode at the end of each turn, so a failure of an earlier command does not
      // block it.
      r.NewReliefCommand();
      r.UpdateWindowTitle(kProgramVersion);
      // The objects' outlines live in the relief layer file.
      if (PendingErrorCode == 0 && GetFileSize(layer) > 0) r.RecomputeReliefObjects(1);
      break;
    case 1716: r.DrawReliefOverlays(); break;
    case 1717: r.LineBlendCommand(1); break;
    case 1718: r.RampReliefRectangle(); break;
    case 1719: r.ReliefHeightMenuCommand(); break;
    case 1720: r.ReliefContoursCommand(); break;
    case 1721: r.ReliefPlaneCommand(1, 1); break;
    case 1722: r.ContourDistanceCommand(1); break;
    case 1723: r.EdgePlateauCommand(1); break;
    case 1724: r.ReliefPathTool(1); break;
    case 1725: r.ProfileLineCommand(1); break;
    case 1726: r.GridSurfaceCommand(1); break;
    case 1727: r.DomeCommand(); break;
    case 1728: r.GradientCommand(1); break;
    case 1729: r.AxisProfileCommand(1); break;
    case 1730: r.ReEditPickedObject(); break;
    case 1731: r.RecomputeReliefObjects(1); break;
    case 1732: r.DeleteReliefObjects(); break;
    case 1733: r.ObjectOrderCommand(); break;
    case 1734: r.ReliefObjectListCommand(); break;
    case 1735: r.MirrorProfileTool(1); break;
    case 1736: r.ReliefTextureMenu(); break;
    case 1737: r.TransformObjectOutline(); break;
    case 1738: r.ReliefMirrorMenu(); break;
    case 1739: r.ReliefPlacementMenu(); break;
    case 1740: r.ReliefScaleMenu(0); break;
    case 1741: r.ReliefFilterMenu(); break;
    case 1742: r.EngravedLineSettingsMenu(); break;
    case 1743: r.EngravedLineInputCommand(); break;
    case 1746: r.ShowHeightLineView(); break;
    case 1747:
      r.ShowReliefFacetView();
      // Puts the normal relief view back on the screen once the facet view has returned.
      RedrawReliefView();
      break;
    case 1749: r.ReliefZPositionMenu(); break;
    case 1750: r.ReliefInfoCommand(); break;
    case 1751: r.OpenReliefCommand(); break;
    case 1752: r.SaveReliefCommand(); break;
    case 1756: r.ReliefToolCorrectionCommand(); break;
    case 1757:
      r.ReliefCorrectionMillingCommand();
      // The flag is a stored answer, not a live one, so it is refreshed after the routine has run.
      // A new row whose routine writes path layers needs the same call.
      RefreshPathFlag();
      break;
    case 1758: r.ThreeDViewParameterDialog(); break;
    case 1759: r.ReliefLayerSeriesCommand(); break;
    case 1760:
      r.ReliefLayerMillingCommand();
      RefreshPathFlag();
      break;
    case 1761:
      r.ReliefLayerOutlineCommand();
      RefreshPathFlag();
      break;
    case 1762: r.ReliefLimitsMenu(0); break;
    case 1765: r.ReliefToPcxCommand(); break;
    case 1766: r.ReliefToBmpCommand(); break;
    case 1767: r.ExtractWithLimitsCommand(); break;
    case 1768: r.ExtractByContoursCommand(); break;
    case 1769: r.ReliefInsertTool(); break;
    case 1770: r.VaultCommand(1); break;
    case 1771: r.SaveBackgroundRelief(); break;
    case 1772: r.CopyOutlinesToFreeContours(); break;
    case 1773: r.ProfileSmoothingCommand(1); break;
    case 1774: r.ReliefDisplayOptionsMenu(); break;
    case 1775: r.ReplaceOutlineCommand(); break;
    case 1776: r.MeasureDistance(); break;
    // The same routine as code 1721, with 0 instead of 1 as its second argument.
    case 1777: r.ReliefPlaneCommand(1, 0); break;
    case 1778: r.ExtractCrestLinesCommand(); break;
    case 1779: r.ReliefTaperCommand(); break;
    case 1780: r.ReliefDifferenceCommand(); break;
    case 1781: r.RenderMenu(); break;
    case 1782: r.ReliefSettingsDialog(); break;
    case 1783: r.CloseReliefRectangle(); break;
    case 1784: r.ReliefMillingDiagnosisCommand(); break;
    case 1785: r.ReliefLaserLayerCommand(); break;
    case 1786: r.AddBorderCommand(); break;
    case 1787:
      r.ReliefLineClearingCommand();
      RefreshPathFlag();
      break;
    case 1788:
      r.ReliefParallelClearingCommand();
      RefreshPathFlag();
      break;
    case 1789: r.ReliefFloorCommand(); break;
    case 1800: r.ContourBeadCommand(1); break;
    case 1801: r.EllipsePointsCommand(1); break;
    case 1802: r.RuledSurfaceMenu(); break;
    case 1803: r.ReliefContourOffsetCommand(1); break;
    case 1804: r.LayerInsertCommand(1); break;
    case 1805: r.Effect3DCommand(1); break;
    case 1806: r.ShowReliefLevels(); break;
    case 1807: r.RadiusProfileCommand(1); break;
    case 1808: r.DirectionalCommand(1); break;
    case 1809: r.PolygonProfileCommand(1); break;
    case 1811: r.BallSurfaceCommand(1); break;
    case 1812: r.Line3DCommand(1); break;
    case 1813: r.ScaleMirrorTiltMenu(1); break;
    case 1814: r.HammeredSurfaceCommand(1); break;
    case 1817: r.WeaveTextureCommand(1); break;
    case 1818: r.ZoneWeaveTextureCommand(1); break;
    case 1820: r.GuideCurveSurfaceCommand(1); break;
    case 1821: r.SculptCommand(1); break;
    case 3095: r.SaveToolFile(); break;
    case 3096: r.LoadToolFile(); break;
    case 3123:
      if (ReliefPathExists()) r.CopyPathsToLayer(2);
      break;
    case 3192: r.NewProject(); break;
    case 3194: r.OpenProject(); break;
    case 3195: r.SaveProjectArchive(); break;
    case 3301: r.ImportRlfCommand(); break;
    case 3302: r.ExportRlfCommand(); break;
    case 3303: r.ImportLg1LinesCommand(); break;
    case 3304: r.ImportDinIsoLinesCommand(); break;
    case 3305: r.ImportBffCommand(); break;
    case 3306: r.PictureToReliefDialog(0); break;
    case 3307: r.ImportMirrorSurfaceCommand(); break;
    case 3308: r.ReliefImportMenu(); break;
    case 3309: r.ReliefImportShortMenu(); break;
    case 3310: r.ReliefExportMenu(); break;
    case 3311: r.ReliefExportShortMenu(); break;
    case 3314: r.ExportReliefDxfCommand(); break;
    case 3316: r.ConverterImportMenu(); break;
    case 7901:
    // Goes through the table entry although the routine stands in this file, so that a test can
    // replace it like the others.
    case 7902: r.ReliefHelpCommand(); break;
    case 7926: r.ChooseActiveLayer(false); break;
    case 7927:
      r.LayerListClick();
      r.QueueSelectLayer();
      r.ClearDirectionDisplay();
      break;
    case 9900:
      // Leaving is possible only from the page the module was entered at. Entered at 44, the code
      // leaves on page 44, while on page 12 it shows page 44 again.
      if (SideMenuPage == entryPage) {
        // Writes the global the loop tests after the command returns; the parameter code is only a
        // copy, and changing it would not end the loop.
        CommandCode = int16_t(kLeaveCode);
      } else {
        r.ShowMenuPage(kSummaryPage);
        r.DrawPaletteLegend();
      }
      break;
    case 9926:
      if (ReliefPathExists()) r.ExportReliefPaths();
      break;
    default: break;
  }
}

// Runs in three stages: entry sets up the modes, menus and first picture, the turns read and run
// one command each, and exit hands the screen and the shared state back to the drawing. The global
// CommandCode carries the code from the input loop to the command table and then to the loop's end
// test.
void ReliefModuleLoop(int16_t entryPage) {
  TReliefModuleRoutines& r = R();
  // Entry.
  const int16_t savedTabContext = TabContext;
  ModuleMode = kReliefModuleMode;
  r.ResetStatusLine();
  // Comes before the file check and the first redraw, so that both work on the relief as the
  // recovery leaves it.
  r.RecoverInterruptedMerge();
  r.CheckCurrentReliefFile();
  // Needed before the first redraw below, because the relief views read the flag to decide whether
  // to draw the current layer.
  TakeLayerOverlayFlag();
  HideCursor();
  DefaultCursorMode = kReliefCursorMode;
  CursorMode = kReliefCursorMode;
  r.BuildTabMenu(entryPage, false);
  r.ShowMenuPage(entryPage);
  // The palette is applied before the legend and the relief are drawn, so that both appear in its
  // colours.
  r.ApplyStoredPalette();
  r.DrawPaletteLegend();
  RedrawReliefView();
  ReliefModuleActive = 1;
  ReliefObjectListPosition = 0;
  // The lambda captures nothing, so it stays valid after this function returns; the exit leaves
  // the hook installed.
  ReliefRecomputeHook = [] { RecomputeLayerObjects(); };
  r.UpdateWindowTitle(kProgramVersion);
  bool redrawAfterSummary = false;
  if (entryPage == kSummaryPage) {
    // Shown after the first redraw so that it is not painted over. It stays up while the first
    // input is awaited, and the redraw that clears it is put off until then.
    r.ShowReliefEntrySummary();
    redrawAfterSummary = true;
  }

  // The turns: every command starts with no error pending and a clear
  // relief state, whatever the one before left.
  do {
    r.MainInputLoop();
    r.ResetStatusLine();
    // Runs once, after the first input and before its command, so that the command starts on a
    // clean relief picture instead of the summary.
    if (redrawAfterSummary) {
      RedrawReliefView();
      redrawAfterSummary = false;
    }
    CheckIOResult();
    // A leaving code passes through here too; the command table has no row for 9998 or 9999, so
    // nothing happens and the test below ends the loop. That test reads CommandCode afresh, so a
    // routine can end the module by writing such a code.
    RunReliefModuleCommand(uint16_t(CommandCode), entryPage);
    // Has to come before the reset of PendingErrorCode, or the command's error would be lost
    // without being shown.
    ShowEngineError();
    PendingErrorCode = 0;
    // Waits for the button so that the click which ended the command is not taken as input for the
    // next turn.
    r.WaitMouseRelease();
    ClearReliefState();
  } while (uint16_t(CommandCode) < kLeaveCode);

  // Exit: the mode goes back to 0 whatever a command left in it.
  // The module's picks go; a selection of the user's stays (text 8 shown)
  // for the parked one to join.
  if (!DiscardSelection()) RequestRedraw(kViewDrawing);
  ViewType = kViewDrawing;
  ReliefModuleActive = 0;
  std::string layerFile;
  // Commands may have rewritten the current layer's file or switched to another layer, so the
  // record count is taken anew for the layer that is current now.
  CurrentLayerFileName(layerFile);
  // A layer without its file has no records (counting would report the
  // missing file as an error after the module has ended).
  if (CurrentLayer >= 0 && CurrentLayer < kLayerTableSize)
    LayerRecordCounts[CurrentLayer] = FileExists(layerFile) ? CountElementRecords(layerFile) : 0;
  DrawingMode = 1;
  r.DrawTopButtonBar();
  ModuleMode = 0;
  // The title is written after ModuleMode is back at 0, just as the entry writes it after setting
  // the mode.
  r.UpdateWindowTitle(kProgramVersion);
  // Only a value above 10 is replaced by the one from entry. Entered with 3, a final 12 goes back
  // to 3, while a final 7 stays.
  if (TabContext > 10) TabContext = savedTabContext;
}

}  // namespace zarn
