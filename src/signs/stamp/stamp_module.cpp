/*
 * Runs the stamp module as one input loop: the current layer is rendered into a temporary drawing
 * file, then command codes are carried out until the leave code arrives. The drawing file and the
 * stamp's box are shared state: both are renewed together when the module opens and when the
 * active layer changes. The view commands read the file by name, while the strategy and special
 * cutter commands take the box. View menu, deletion and export first test whether toolpath layers
 * have content and otherwise end with the same error text.
 */
#include "signs/stamp/stamp_module.h"

#include <algorithm>
#include <cmath>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/job_copies.h"
#include "drawing/machining_records.h"
#include "drawing/path_position.h"
#include "drawing/selection.h"
#include "exchange/dispatch/exchange_menus.h"
#include "exchange/dispatch/import_export.h"
#include "fonts/font_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/correction_settings.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "relief/model/raster/profile_depth_paths.h"
#include "relief/view/relief_pictures.h"
#include "shell/dispatcher.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "signs/sign_render.h"
#include "signs/stamp/profile_flanks.h"
#include "signs/stamp/stamp_machining.h"
#include "toolpaths/layer_collection.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/layer_chooser.h"
#include "ui/layer_panel.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/work_file_cleanup.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextNoToolpaths = 42;
constexpr int16_t kTextDeleteToolpaths = 9;

bool ToolpathsPresent() { return AnyLayerHasContent(kToolpathLayers); }

// The display's choice of toolpath layers (the switches of settings
// section 7) in the layer panel.
void ChooseShownToolpathLayers() {
  // The section is read whole and written back whole, so the settings other than the layer
  // switches survive the change.
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  uint8_t flags[kLayerTableSize] = {};
  // Only the first 16 entries come from the settings; later entries of the table start as 0 and
  // are not stored afterwards.
  for (int i = 0; i < 16; ++i) flags[i] = c.LayerSwitches[i];
  // A false return leaves the stored switches untouched and asks for no redraw.
  if (!RunLayerPanelPlain(kLayerPanelVisibility, flags)) return;
  for (int i = 0; i < 16; ++i) c.LayerSwitches[i] = flags[i] ? 1 : 0;
  WriteSection(kCorrectionSection, &c, kCorrectionSectionSize);
  RequestRedraw(kViewHelpLayer);
}

void ExportToolpaths() {
  if (!ToolpathsPresent()) {
    ShowError(kTextNoToolpaths);
    return;
  }
  // Only MergeOrder is used here: 0 gives the collector 16 + 1 = 17, any other value gives 1.
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  // Byte 25 of the settings: 0 lets the collector take layer 10 last (16).
  CollectLayerFiles("VekAR1.TMP", uint16_t((c.MergeOrder == 0 ? 16 : 0) + 1));
  const uint8_t way = GetOutputTarget();
  if (way <= 1) {
    ExportMenu("VekAR1.TMP");
  } else if (way == 2) {
    // DispatchImportExport gets no code as an argument, so it is set in the global; the caller
    // resets CommandCode to 0 afterwards.
    CommandCode = 3113;
    DispatchImportExport("VekAR1.TMP", false);
  }
  DispatchRoutines().ShowMenuPageWithPicture(29, "M3-Stempel.gif");
}

}  // namespace

// Walks the records once, remembering the first and last point of the running contour. A move ends
// the previous contour and starts the next. Move A, draw B, draw C, draw A gives 4 points and one
// closed contour; without the last draw it gives 3 points and one open contour.
TStampStatistics CountStampContours(const std::vector<TElementRec>& records) {
  TStampStatistics s;
  TElementRec first{}, last{};
  bool open = false, drawn = false;
  auto close = [&] {
    // A move without a following draw is no contour, although its point has been counted.
    if (!open || !drawn) return;
    if (SamePoint(first, last))
      ++s.Closed;
    else
      ++s.Open;
  };
  for (const TElementRec& r : records) {
    // Other record kinds are skipped without ending the running contour.
    if (r.Op != kOpMove && r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    ++s.Points;
    if (r.Op == kOpMove) {
      close();
      first = last = r;
      open = true;
      drawn = false;
    } else if (open) {
      last = r;
      drawn = true;
    }
  }
  // No move follows the last contour, so it has to be closed here or it would be missing from the
  // counts.
  close();
  return s;
}

// Counts the current layer's own file, not the rendered drawing file. Open contours are marked
// with an exclamation mark and a beep.
void ShowStampStatistics() {
  std::string layer;
  CurrentLayerFileName(layer);
  const TStampStatistics s = CountStampContours(LoadRecordList(layer));
  std::string open = std::to_string(s.Open);
  if (s.Open > 0) {
    open += "!";
    BeepByKind(4);
  }
  ShowInfoPairs(GetText(2755, -39), std::to_string(CurrentLayer), GetText(1931, -39),
                std::to_string(s.Points), GetText(1812, -39), std::to_string(s.Closed),
                GetText(672, -39), open);
}

// Renders first, because the check, the box and the display all read the file written here. The
// box goes back to the caller, who passes it on to later commands.
void ShowStamp(TBoxRec& stampBox) {
  ClearDrawingArea();
  RenderSignToFile(kStampDrawingFile, CurrentLayer);
  // Code 100 is dropped here and does not count as a failure of the display; other codes stay
  // pending.
  if (PendingErrorCode == 100) PendingErrorCode = 0;
  FreeFontData();
  if (ScanRecordKinds(kStampDrawingFile, 11) != 0) {
    ShowWarning(GetText(58, -39) + "\r\n" + GetText(1082, -39));
    // The warning does not end the function: box, view and drawing still follow.
    PendingErrorCode = 1;
  }
  GetFileBox(kStampDrawingFile, false, stampBox);
  // The view starts as the work area and can only grow. With a work area of 0 to 100 and a stamp
  // from -5 to 120 in X, it spans -5 to 120. With no records the box is ignored and the work area
  // alone is shown.
  TBoxRec view = WorkArea;
  if (RecordCountQuiet(kStampDrawingFile) > 0) {
    view.Min.X = std::min(float(view.Min.X), float(stampBox.Min.X));
    view.Min.Y = std::min(float(view.Min.Y), float(stampBox.Min.Y));
    view.Max.X = std::max(float(view.Max.X), float(stampBox.Max.X));
    view.Max.Y = std::max(float(view.Max.Y), float(stampBox.Max.Y));
  }
  FitViewToBox(view);
  DrawWorkArea(true);
  DrawElementFile(kStampDrawingFile, platform::kRop2CopyPen, GetContrastColour(), 72);
}

void StampViewMenu() {
  if (!ToolpathsPresent()) {
    ShowError(kTextNoToolpaths);
    return;
  }
  TDispatchRoutines& r = DispatchRoutines();
  // Set only after the check above, so the early return leaves the mode alone; every way out of
  // the loop passes the line that sets it back.
  ModuleMode = kStampViewMenuMode;
  static const struct {
    int16_t text;
    const char* icon;
  } kItems[7] = {{1666, "Auswahl"},     {1667, "FrSpur"},       {1668, "MarkAussp"},
                 {1669, "MarkLevel"},   {1670, "ZeigePos3DZ"},  {1671, "ProjNormZoom"},
                 {1672, "ProjNZoom"}};
  for (;;) {
    // Built anew on each pass, so the menu's height on the screen follows the mouse.
    TMenuRec menu;
    InitMenu(menu);
    menu.X = ScreenLastColumn;
    menu.Y = int16_t(MouseY - 80);
    menu.Title = GetText(1665, -39);
    for (int i = 0; i < 7; ++i) {
      // Menu entries count from 1, the table from 0; the cases below use the menu's count.
      menu.Items[size_t(i + 1)] = GetText(kItems[i].text, -39);
      menu.Icons[size_t(i + 1)] = kItems[i].icon;
    }
    RunMenu(menu);
    const int16_t choice = menu.Selected;
    if (choice <= 0) break;
    switch (choice) {
      case 1: ChooseShownToolpathLayers(); break;
      case 2: ViewNavigator(kStampDrawingFile, 36); break;
      case 3:
      case 4:
        // Choices 3 and 4 become levels 0 and 1.
        MarkDepthLevel(kStampDrawingFile, uint8_t(choice - 3));
        break;
      case 5: ShowPathPosition(false); break;
      case 6: r.Show3DView(0); break;
      case 7: r.Show3DView(1); break;
      default: break;
    }
  }
  ModuleMode = kStampModuleMode;
}

// Carries out one code; unknown codes, the leave code among them, fall through to the default and
// do nothing here.
void RunStampCommand(int16_t code, TBoxRec& stampBox) {
  TDispatchRoutines& r = DispatchRoutines();
  switch (code) {
    case 944:
    case 945: r.EditTools(0, 0); break;
    case 1002: ScreenPictureMenu(); break;
    case 1092: r.CadParameterMenu(); break;
    case 1102: r.RequestRedraw(kViewHelpLayer); break;
    case 1105: r.ShowNormalView(WorkArea, kViewHelpLayer); break;
    case 1106: r.ZoomOutCommand(kViewHelpLayer); break;
    case 1107: r.ZoomInCommand(kViewHelpLayer); break;
    case 1108: StampViewMenu(); break;
    case 1111: r.ZoomAllCommand(kViewHelpLayer); break;
    case 1114: r.ZoomMenu(kStampDrawingFile, kViewHelpLayer, 255); break;
    case 1201: r.Show3DView(0); break;
    case 1202: r.Show3DView(1); break;
    case 2004: EditCorrectionSettings(0, 1); break;
    case 2005: ChooseShownToolpathLayers(); break;
    case 2006: r.DepthLayerCommand(true); break;
    case 2010: StampStrategyCommand(stampBox); break;
    case 2011: ProfileFlankCommand(); break;
    case 2012:
      if (!ToolpathsPresent()) {
        ShowError(kTextNoToolpaths);
      } else if (AskYesNo(GetText(kTextDeleteToolpaths, -39))) {
        ClearToolpathLayerFiles();
      }
      break;
    case 2013: StampProfilePathsCommand(); break;
    case 2020: JobCopies(0, 1); break;
    case 2021: JobCopies(1, 1); break;
    case 2022: JobCopiesMenu(1); break;
    case 2023: SpecialCutterCommand(stampBox); break;
    case 3095: r.SaveToolFile(); break;
    case 3096: r.LoadToolFile(); break;
    case 3123:
      if (ToolpathsPresent()) CopyPathsToLayer(1);
      break;
    case 7926: {
      const int16_t before = CurrentLayer;
      r.ChooseActiveLayer(true);
      // Rendering again is needed only when another layer was really chosen; otherwise the drawing
      // file and box still belong to the current layer.
      if (CurrentLayer != before) {
        UpdateCurrentLayerCount();
        ShowStamp(stampBox);
        ClearStatusLine();
      }
      break;
    }
    case 9926:
      ExportToolpaths();
      // Export may have left 3113 in the global code, which must not outlast this command.
      CommandCode = 0;
      break;
    default: break;
  }
}

void StampModuleLoop(int16_t menuPage) {
  TDispatchRoutines& r = DispatchRoutines();
  ModuleMode = kStampModuleMode;
  ClearStatusLine();
  const uint8_t previousView = ViewType;
  ViewType = kViewHelpLayer;
  r.ShowMenuPageWithPicture(menuPage, "M3-Stempel.gif");
  TBoxRec stampBox{};
  // Has to come before the loop, since it fills the box and writes the file that the commands use.
  ShowStamp(stampBox);
  ShowStampStatistics();
  // The module's own records in the selection file go; picks of the user's
  // stay selected (text 8 shown) and are drawn as such after the module.
  const TModuleSelectionEnd selectionEnd(DiscardSelection);
  do {
    // Whatever a command left held aside is its result once it has ended.
    const THoldsOfCommand holds;
    r.MainInputLoop();
    // Copied because a command may change the global while it runs. The loop's condition reads the
    // global again, so a command can also end the module by setting the leave code.
    const int16_t code = CommandCode;
    RunStampCommand(code, stampBox);
    ShowEngineError();
    // Cleared after each command so that its code does not carry over into the next one.
    PendingErrorCode = 0;
    WaitMouseRelease();
    ClearKeyQueue();
    ShowToolpathLayerIndicator();
  } while (CommandCode != kLeaveStampCode);
  // Deleted only after the loop, as the view commands need the file until then.
  DeleteFileIfExists(kStampDrawingFile);
  if (!selectionEnd.Run()) r.RequestRedraw(2);
  ViewType = previousView;
  // Determined afresh from the layers, since commands in the loop can create or delete toolpaths.
  ToolpathLayersPresent = ToolpathsPresent() ? 1 : 0;
  ModuleMode = 0;
}

}  // namespace zarn
