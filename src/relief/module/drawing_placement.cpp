// Drawing placement on the relief (see drawing_placement.h).
#include "relief/module/drawing_placement.h"

#include <algorithm>
#include <cmath>

#include "construct/relief_projection.h"
#include "construct/view_3d.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/toolpath_files.h"
#include "exchange/dispatch/exchange_menus.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/header_tools.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "relief/exchange/relief_export_3d.h"
#include "relief/milling/relief_projection_paths.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "shell/path_layers.h"
#include "shell/side_menu.h"
#include "toolpaths/layer_collection.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Path layers are numbered from 0, so this count gives layers 0 to 15.
constexpr int16_t kPathLayers = 16;
constexpr int16_t kDrawingColour = 12;
constexpr int16_t kToolColour = 274;
constexpr uint8_t kFitView = 127;
constexpr int16_t kDrawingFolderSection = 9;
constexpr uint8_t kDrawingFileKind = 1;
constexpr uint8_t kCopyFlags = 21;
constexpr float kProjectionKind = 33.0f;
// A shift below this on both axes counts as none: the drawing is not rewritten and the paths made
// from it stay.
constexpr float kSmallestShift = 0.001f;
// Bounds of the distortion factors. The lower one is also the floor for scaling by percent, which
// has no upper bound except that the factor must be finite.
constexpr float kFactorLow = 0.001f, kFactorHigh = 1000.0f;
constexpr int16_t kAfterExportPage = 45;

// The menu's own title and export label (texts 2046 and 2582 name the
// Z warning and the layer series elsewhere).
constexpr int16_t kTextMenuTitle = 8557;
constexpr int16_t kTextAskNew1 = 3758, kTextAskNew2 = 3759;
constexpr int16_t kTextNoRelief = 3178, kTextNoDrawing = 3761, kTextNoPaths = 3762;
constexpr int16_t kTextToolMissing = 508;
constexpr int16_t kTextPrompt = 32;
constexpr int16_t kTextShift = 727, kTextScale = 105, kTextSize = 104;
constexpr int16_t kTextDistort = 106, kTextFactorX = 109, kTextFactorY = 110;
constexpr int16_t kTextScaleTooSmall = 8555;

// Available and greyed colours of the menu's two item groups.
constexpr uint8_t kEditOn = 17, kEditOff = 19, kPathOn = 33, kPathOff = 35;

// Put together at each call, so the path follows WorkFolder when that changes.
std::string Drawing() { return WorkFolder + kPlacementDrawingFile; }

std::string PathLayer(int16_t n) {
  std::string name;
  PathLayerFilePath(n, name);
  return name;
}

TPlacementRoutines& Table() {
  static TPlacementRoutines table;
  return table;
}
// Keeps PlacementRoutines from filling the table a second time, which would overwrite entries that
// a test has replaced.
bool TableFilled = false;

// The checks of operations 2 to 10; false after the warning.
bool Refuse(bool needPaths) {
  // True tells the caller to stop, with the warning already shown; false lets it go on. The first
  // thing missing decides the warning: relief, then drawing, then paths, and paths count only for
  // the operations that show or export them.
  if (!CurrentReliefPresent()) {
    ShowWarning(GetText(kTextNoRelief, -39));
    return true;
  }
  if (!PlacementDrawingPresent()) {
    ShowWarning(GetText(kTextNoDrawing, -39));
    return true;
  }
  if (needPaths && !PathLayersHoldRecords()) {
    ShowWarning(GetText(kTextNoPaths, -39));
    return true;
  }
  return false;
}

// False when the drawing could not be moved (text 8 shown): it stands as it
// was, and so do the paths made from it.
[[nodiscard]] bool ShiftDrawingFile(float dx, float dy) {
  // The shift is given as a pair of points, from the origin to (dx, dy).
  return TransformElementFile(Drawing(), TProfilePointRec{0, 0, 0}, TProfilePointRec{0, dx, dy}, 1);
}

// Rewrites the drawing with each record changed by the function.
template <typename F>
void RewriteDrawing(F change) {
  // The whole file goes through memory: the function may change records in place, but their number
  // and order stay as loaded.
  std::vector<TElementRec> records = LoadRecordList(Drawing());
  for (TElementRec& r : records) change(r);
  SaveRecordList(Drawing(), records);
}

}  // namespace

TPlacementRoutines& PlacementRoutines() {
  // Filled on first use, so callers need no set-up call; a replacement made through the returned
  // reference holds until ResetPlacementRoutines runs.
  if (!TableFilled) ResetPlacementRoutines();
  return Table();
}

void ResetPlacementRoutines() {
  TPlacementRoutines& r = Table();
  r.SelectFileName = [](const std::string& folder, const std::string& ext, uint8_t kind,
                        uint8_t mode, std::string& name) {
    SelectFileName(folder, ext, kind, mode, name);
  };
  r.AskYesNo = [](const std::string& text) { return AskYesNo(text); };
  r.AskFourValues = &AskFourValues;
  r.EditToolDialog = &EditSingleTool;
  r.RunMenu = [](TMenuRec& menu) { RunMenu(menu); };
  r.Show3DView = &Show3DView;
  r.ExportMenu = [](const std::string& name) { ExportMenu(name); };
  r.DragDrawingOffset = &DragDrawingOffset;
  TableFilled = true;
}

bool CurrentReliefPresent() { return ReliefFileHasData(CurrentReliefName()); }
// More than two records' worth of bytes is needed, so an emptied file or one with just one or two
// records counts as no drawing.
bool PlacementDrawingPresent() { return GetFileSize(Drawing()) > 2 * int64_t(sizeof(TElementRec)); }
bool PathLayersHoldRecords() { return AnyLayerHasContent(2); }

void ClearPathLayerFiles() {
  for (int16_t n = 0; n < kPathLayers; ++n) {
    const std::string name = PathLayer(n);
    // Layer files that do not exist are skipped, because CreateEmptyFile would otherwise leave new
    // empty ones behind.
    if (FileExists(name)) CreateEmptyFile(name);
  }
}

void DrawPlacementDrawing() {
  if (FileExists(Drawing()))
    DrawElementFile(Drawing(), platform::kRop2CopyPen, kDrawingColour, 0);
}

void RedrawWithPlacementDrawing() {
  RedrawDrawing(ReliefDrawingLayerFile, kViewRelief);
  // The drawing is a separate file from the layer redrawn above, so it has to be drawn afterwards
  // to lie on top of it.
  DrawPlacementDrawing();
}

void FitAndRedrawWithPlacementDrawing() {
  SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kViewRelief);
  DrawPlacementDrawing();
}

void OpenPlacementDrawing() {
  std::string name;
  PlacementRoutines().SelectFileName(ReadFolderSection(kDrawingFolderSection), "",
                                     kDrawingFileKind, 0, name);
  // An empty name means nothing was chosen: drawing, paths and stored folder stay, and only the
  // view is redrawn.
  if (!name.empty()) {
    // A selection still active here goes back to the drawing it came from
    // rather than being emptied; one that cannot stays, and nothing is
    // opened (text 8 shown).
    if (!GiveSelectionBack(ReliefDrawingLayerFile, 0)) return;
    StoreFolderSection(kDrawingFolderSection, name);
    // A chosen file without element records leaves the present drawing and its paths alone, though
    // its folder has already been stored.
    if (CountElementRecords(name) > 0) {
      // No torn drawing to place; the copy showed its write error.
      if (!CopyElementFile(name, Drawing(), kCopyFlags, kDrawingColour)) CreateEmptyFile(Drawing());
      // Needed after a failed copy as well, since the drawing is then empty and the old paths
      // would belong to nothing.
      ClearPathLayerFiles();
    }
  }
  FitAndRedrawWithPlacementDrawing();
}

void CentreDrawingOnRelief() {
  if (Refuse(false)) return;
  TBoxRec box{};
  GetFileBox(Drawing(), true, box);
  SetZWarning(0);
  TElementRec frame[2]{};
  CurrentReliefFrame(frame, false);
  // The shift is the distance between the two centres. With a frame from 0 to 100 and a drawing
  // from 10 to 30 in X, dx is 50 - 20 = 30.
  const float dx = (frame[0].X + frame[1].X) / 2 - (box.Min.X + box.Max.X) / 2;
  const float dy = (frame[0].Y + frame[1].Y) / 2 - (box.Min.Y + box.Max.Y) / 2;
  // One axis over the limit is enough, and then both shifts are applied, the tiny one included.
  if (std::fabs(dx) >= kSmallestShift || std::fabs(dy) >= kSmallestShift) {
    if (ShiftDrawingFile(dx, dy)) ClearPathLayerFiles();
  }
  FitAndRedrawWithPlacementDrawing();
}

void DrawArrayOffset(const std::vector<TElementRec>& records, int32_t writeMode, int16_t colour,
                     const TElementRec& offset) {
  // With the XOR pen a second call with the same records and offset removes what the first one
  // drew; DragDrawingOffset relies on this for its preview.
  SetColorMode(writeMode, colour);
  for (const TElementRec& r : records) {
    const float x = r.X + offset.X, y = r.Y + offset.Y;
    // Ops 10 and 12 draw a line to the point, while 11, 13 and 27 only move the pen there. Other
    // records, such as those of a tool header, leave the pen where it is.
    if (r.Op == kOpDraw || r.Op == kOpDraw3D)
      LineToWorld(x, y);
    else if (r.Op == kOpMove || r.Op == 13 || r.Op == 27)
      MoveToWorld(x, y);
  }
  ResetWriteMode();
}

void ShiftElementArray(std::vector<TElementRec>& records, const TElementRec& offset) {
  // Ops 10 to 13 and 27 are the same ones DrawArrayOffset draws, so after the shift the array
  // drawn with a zero offset lies where the preview showed it. Z stays as it is.
  for (TElementRec& r : records)
    if ((r.Op >= kOpDraw && r.Op <= 13) || r.Op == 27) {
      r.X += offset.X;
      r.Y += offset.Y;
    }
}

bool DragDrawingOffset(std::vector<TElementRec>& records) {
  // The pointer's world position is itself the offset, so the drawing's origin hangs on the
  // pointer. With the pointer at (50, 20), a point at (5, 5) appears at (55, 25).
  TElementRec offset{0, MouseWorld.X, MouseWorld.Y, 0};
  DrawArrayOffset(records, platform::kRop2XorPen, kDrawingColour, offset);
  ShowInputPrompt(GetText(kTextPrompt, -39));
  // The click that chose the menu item may still be held down; without this wait it would end the
  // loop below at once.
  WaitMouseRelease();
  std::string typed;
  do {
    StatusInputStep(typed);
    // Erase at the old offset, take over the new one, draw again: the order matters, because XOR
    // removes the preview only at exactly the offset it was drawn with. A pointer at rest causes
    // no redrawing and so no flicker.
    if (MouseWorld.X != offset.X || MouseWorld.Y != offset.Y) {
      DrawArrayOffset(records, platform::kRop2XorPen, kDrawingColour, offset);
      offset.X = MouseWorld.X;
      offset.Y = MouseWorld.Y;
      DrawArrayOffset(records, platform::kRop2XorPen, kDrawingColour, offset);
    }
  } while (MouseButtonState == kButtonNone);
  // Takes the last preview off the screen before the offset is settled, since typed values may
  // replace it.
  DrawArrayOffset(records, platform::kRop2XorPen, kDrawingColour, offset);
  TPointTriple points{};
  uint8_t count = 0;
  if (!typed.empty()) ParsePointText(typed, points, 0, count);
  // Typed text counts only when it yields exactly two values; with anything else the pointer
  // position is used.
  if (count == 2) {
    offset.X = points[0].X;
    offset.Y = points[0].Y;
  } else {
    offset.X = MouseWorld.X;
    offset.Y = MouseWorld.Y;
  }
  // The right button cancels even when values were typed, and the records are then returned
  // unchanged.
  const bool shifted = MouseButtonState != kButtonRight;
  if (shifted) ShiftElementArray(records, offset);
  ResetStatusLine();
  // Drawn for good with a zero offset: the records already contain the shift, or after a cancel
  // still stand at their old place.
  DrawArrayOffset(records, platform::kRop2CopyPen, kDrawingColour, TElementRec{});
  return shifted;
}

void PlaceDrawingByMouse() {
  if (Refuse(false)) return;
  std::vector<TElementRec> records = LoadRecordList(Drawing());
  const bool shifted = PlacementRoutines().DragDrawingOffset(records);
  // Saved after a cancel too, but the records are then the ones just loaded; only a real shift
  // empties the paths.
  SaveRecordList(Drawing(), records);
  if (shifted) ClearPathLayerFiles();
  RedrawWithPlacementDrawing();
}

void ShiftDrawingXY() {
  if (Refuse(false)) return;
  // The dialog takes four values in every case; the unused ones get empty labels, and the 2 after
  // them matches the number of labelled fields.
  float x = 0, y = 0, unused3 = 0, unused4 = 0;
  uint8_t exitCode = 0;
  PlacementRoutines().AskFourValues(GetText(kTextShift, -39), "X:", x, "Y:", y, "", unused3, "",
                                    unused4, 2, exitCode);
  // Exit code 3 leaves before anything is changed or redrawn.
  if (exitCode == 3) return;
  if (std::fabs(x) >= kSmallestShift || std::fabs(y) >= kSmallestShift) {
    if (ShiftDrawingFile(x, y)) ClearPathLayerFiles();
  }
  RedrawWithPlacementDrawing();
}

void ScaleDrawingFile(float factor) {
  // Scaling is about the world origin, not the drawing's centre, so a drawing away from the origin
  // also moves: at factor 1.5 the point (10, 20) goes to (15, 30).
  RewriteDrawing([factor](TElementRec& r) {
    if (r.Op == 1 || r.Op == 5 || r.Op == kOpDraw3D || r.Op == 27) {
      r.X *= factor;
      r.Y *= factor;
      r.Z *= factor;
    } else if (r.Op == kOpDraw || r.Op == kOpMove) {
      r.X *= factor;
      r.Y *= factor;
    }
  });
}

void ScaleDrawingPercent() {
  if (Refuse(false)) return;
  float percent = 100, unused2 = 0, unused3 = 0, unused4 = 0;
  uint8_t exitCode = 0;
  PlacementRoutines().AskFourValues(GetText(kTextScale, -39), GetText(kTextSize, -39), percent,
                                    "", unused2, "", unused3, "", unused4, 1, exitCode);
  if (exitCode == 3) return;
  // The sign is dropped, so -50 gives 0.5 and does not mirror the drawing. The check below is
  // written as a negated comparison so that a value that is not a number is refused as well.
  const float factor = std::fabs(percent / 100.0f);
  // A factor below the floor of the distortion would collapse the drawing
  // onto the origin: refused, the drawing kept.
  if (!(factor >= kFactorLow) || !std::isfinite(factor)) {
    ShowWarning(GetText(kTextScaleTooSmall, -39));
    return;
  }
  ScaleDrawingFile(factor);
  ClearPathLayerFiles();
  RedrawWithPlacementDrawing();
}

void ClampDistortFactor(float& factor) {
  // The negated comparison also catches a value that is not a number. Zero and negative factors
  // become 0.001 and 5000 becomes 1000, so a distortion can neither mirror nor flatten the
  // drawing.
  if (!(factor >= kFactorLow)) factor = kFactorLow;
  if (factor > kFactorHigh) factor = kFactorHigh;
}

void DistortDrawingFile(float factorX, float factorY) {
  RewriteDrawing([&](TElementRec& r) {
    // Works from the origin like the scaling but leaves Z alone: factors 2 and 0.5 take (10, 20)
    // to (20, 10).
    if (r.Op >= kOpDraw && r.Op <= kOpDraw3D) {
      r.X *= factorX;
      r.Y *= factorY;
    }
  });
}

void DistortDrawingXY() {
  if (Refuse(false)) return;
  float fx = 1, fy = 1, unused3 = 0, unused4 = 0;
  uint8_t exitCode = 0;
  PlacementRoutines().AskFourValues(GetText(kTextDistort, -39), GetText(kTextFactorX, -39), fx,
                                    GetText(kTextFactorY, -39), fy, "", unused3, "", unused4, 2,
                                    exitCode);
  if (exitCode == 3) return;
  ClampDistortFactor(fx);
  ClampDistortFactor(fy);
  // The exact comparison is enough here, because the preset 1 comes through the clamping
  // unchanged; confirming it keeps the paths.
  if (fx != 1.0f || fy != 1.0f) {
    DistortDrawingFile(fx, fy);
    ClearPathLayerFiles();
  }
  RedrawWithPlacementDrawing();
}

bool StartProjectionPathFile(const std::string& pathFile, TToolRec& tool,
                             std::vector<uint8_t>& working) {
  if (!PlacementRoutines().EditToolDialog(tool)) return false;
  // The depth must be above 0, while a clearance of exactly 0 is allowed. Both tests are negated
  // so that values that are not numbers fail too.
  if (!(tool.PlungeDepth > 0) || !(tool.ClearanceHeight >= 0)) {
    ShowWarning(GetText(kTextToolMissing, -39));
    return false;
  }
  // The projection reads its values from these settings bytes, so they must match the tool as it
  // left the dialog.
  SetSettingsFloat(working, kProjDepthByte, tool.PlungeDepth);
  SetSettingsFloat(working, kProjClearanceByte, tool.ClearanceHeight);
  SetSettingsFloat(working, kProjBallRadiusByte, tool.BallRadius);
  TElementFileHeader header{};
  WriteVectorHeader(CurrentTool, tool, header, kProjectionKind);
  // Only the 12 header records are written here; ProjectFileOntoRelief is given the same file
  // afterwards.
  SaveRecordList(pathFile, std::vector<TElementRec>(header.Records, header.Records + 12));
  return true;
}

void ProjectPlacementDrawing(TToolRec& tool) {
  if (Refuse(false)) return;
  // A local copy: the values set below serve this one projection and are not written back here.
  TReliefSettingsBytes working = ReadReliefSettings();
  float cellX = 0, cellY = 0;
  GetReliefCellSizes(cellX, cellY);
  // The step in X and Y is set to the relief's own cell size, whatever the stored settings say.
  SetSettingsFloat(working, kProjStepXByte, cellX);
  SetSettingsFloat(working, kProjStepYByte, cellY);
  SetZWarning(0);
  // Emptied before the tool dialog, so cancelling there also leaves the drawing without paths.
  ClearPathLayerFiles();
  const std::string target = PathLayer(0);
  // A drawing that is itself a toolpath file brings its own tool, which replaces the caller's and
  // becomes the preset of the dialog.
  if (IsToolpathFile(Drawing())) {
    CreateEmptyFile(target);
    ReadToolFromFileHeader(Drawing(), tool);
    SetSettingsFloat(working, kProjDepthByte, tool.PlungeDepth);
    SetSettingsFloat(working, kProjClearanceByte, tool.ClearanceHeight);
    SetSettingsFloat(working, kProjBallRadiusByte, tool.BallRadius);
  }
  if (!StartProjectionPathFile(target, tool, working)) return;
  uint8_t abort = 0;
  ProjectFileOntoRelief(working, Drawing(), target, tool.PlungeDepth, abort);
  DeletePathLayerFiles(1);
  RedrawWithPlacementDrawing();
}

void ProjectDrawingWithDefaultTool() {
  // A new tool at each call, unlike the menu, which passes the same one in every round.
  TToolRec tool{};
  InitToolRec(tool, kToolColour);
  ProjectPlacementDrawing(tool);
}

void ShowProjectionPathsView(uint16_t mode) {
  if (Refuse(true)) return;
  PlacementRoutines().Show3DView(mode);
}

void ExportProjectionPaths() {
  if (Refuse(true)) return;
  SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kFitView);
  const std::string collected = WorkFolder + "VekAR1.TMP";
  // The layers are gathered into one work file because the export menu takes a single file name.
  CollectLayerFiles(collected, 2);
  PlacementRoutines().ExportMenu(collected);
  ShowMenuPage(kAfterExportPage);
}

void DrawingPlacementMenu() {
  TPlacementRoutines& r = PlacementRoutines();
  if (!CurrentReliefPresent()) {
    ShowWarning(GetText(kTextNoRelief, -39));
    return;
  }
  if (PlacementDrawingPresent()) {
    // Yes starts afresh with an empty drawing and empty paths; no keeps both, so earlier paths can
    // still be viewed or exported.
    if (r.AskYesNo(GetText(kTextAskNew1, -39) + "\r\n" + GetText(kTextAskNew2, -39))) {
      CreateEmptyFile(Drawing());
      ClearPathLayerFiles();
    }
  } else {
    // Paths left over without a drawing have nothing they belong to.
    ClearPathLayerFiles();
  }
  FitAndRedrawWithPlacementDrawing();
  PendingErrorCode = 0;
  // Declared outside the loop, so what is entered in the tool dialog is offered again at the next
  // projection.
  TToolRec tool{};
  InitToolRec(tool, kToolColour);
  // Row i - 1 belongs to menu item i, and the switch below uses the same numbers; a new or moved
  // row needs its case changed too.
  static const struct {
    int16_t Text;
    const char* Icon;
    int16_t Code;
  } kItems[10] = {{3760, "Oeffnen", 8760},      {670, "_ZENTRIEREN", 8768},
                  {664, "BezugsPosXY", 8767},   {727, "SCHIEBEXY", 8766},
                  {105, "MASS", 8765},          {106, "VerzerrProz", 8763},
                  {477, "PProjektion", 8762},   {1671, "ProjNormZoom", 8757},
                  {1672, "ProjNZoom", 8758},    {8558, "ExportFr", 8759}};
  for (;;) {
    // Built anew in each round, because the last operation may have created or emptied the drawing
    // or the paths and so changed the colours.
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(ScreenRight - 220);
    menu.Y = int16_t(ScreenTop + 32);
    menu.Style = 3;
    menu.Title = GetText(kTextMenuTitle, -39);
    const bool drawing = PlacementDrawingPresent(), paths = PathLayersHoldRecords();
    for (size_t i = 1; i <= 10; ++i) {
      menu.Items[i] = GetText(kItems[i - 1].Text, -39);
      menu.Icons[i] = kItems[i - 1].Icon;
      // Opening is possible at any time, items 2 to 7 need a drawing and 8 to 10 need paths. The
      // colours only show this; the operations check it themselves through Refuse.
      if (i == 1)
        menu.Colours[i] = kEditOn;
      else if (i <= 6)
        menu.Colours[i] = drawing ? kEditOn : kEditOff;
      else if (i == 7)
        menu.Colours[i] = drawing ? kPathOn : kPathOff;
      else
        menu.Colours[i] = paths ? kPathOn : kPathOff;
    }
    menu.Selected = 1;
    CommandCode = 8760;
    r.RunMenu(menu);
    // Any selection outside the ten items leaves the menu, and this also guards the table access
    // that follows.
    if (menu.Selected < 1 || menu.Selected > 10) return;
    CommandCode = kItems[menu.Selected - 1].Code;
    switch (menu.Selected) {
      case 1: OpenPlacementDrawing(); break;
      case 2: CentreDrawingOnRelief(); break;
      case 3: PlaceDrawingByMouse(); break;
      case 4: ShiftDrawingXY(); break;
      case 5: ScaleDrawingPercent(); break;
      case 6: DistortDrawingXY(); break;
      case 7: ProjectPlacementDrawing(tool); break;
      case 8: ShowProjectionPathsView(2); break;
      case 9: ShowProjectionPathsView(3); break;
      // Export ends the menu instead of going round again, since it has already switched to
      // another menu page.
      case 10: ExportProjectionPaths(); return;
      default: return;
    }
  }
}

}  // namespace zarn
