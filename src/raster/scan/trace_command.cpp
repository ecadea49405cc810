/*
 * Turns the scan raster into vector contours in the current layer. TraceCommand settles what
 * happens to a layer that already holds something, TraceDialog stores the settings in the Scan
 * globals and the geometry record, and RunTrace picks one of three tracers by its run number. The
 * steps hand their contours on through VekAR1.TMP to VekAR3.TMP in the working folder, so the
 * order of the calls decides which file holds the current state. The finished contours end in
 * VekAR1.TMP and are appended to the layer from there. Failures travel through PendingErrorCode,
 * which is tested between steps.
 */
#include "raster/scan/trace_command.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/contour_simplify.h"
#include "machining/vector_optimisation.h"
#include "raster/scan/scan_raster.h"
#include "raster/scan/scan_trace.h"
#include "raster/scan/scan_view.h"
#include "foundation/main_window.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextNoData = 42;
constexpr int16_t kTextDefaultLevel = 9834;
constexpr int16_t kTextKeepTitle = 2080;
constexpr int16_t kTextKeepLine1 = 2081;
constexpr int16_t kTextKeepLine2 = 2082;
constexpr int16_t kTextCancelTrace = 2083;
constexpr int16_t kTextAppend = 2084;
// Text 609 reads "Cancel" elsewhere; this button empties the layer.
constexpr int16_t kTextEmptyLayer = 2085;
constexpr int16_t kTextResolution = 292;
constexpr int16_t kTextSmoothing = 293;
constexpr int16_t kTextContourKind = 294;
constexpr int16_t kTextTraceTitle = 295;
constexpr int16_t kTextArcPass = 1908;
constexpr int16_t kTextFirstKind = 1896;
constexpr int16_t kTextFirstSmoothing = 1902;
constexpr int16_t kTextSmoothTitle = 3441;
constexpr int16_t kTextStrength = 3442;
constexpr int16_t kTextLimitLevel = 3443;
constexpr int16_t kTextCornerLevel = 3444;
constexpr int16_t kTextReduceLevel = 3445;
constexpr float kTwoPi = 6.28318530717958647692f;

// Indexed by level - 1, and in all three tables the numbers fall as the level rises. The level 6
// entries 0.75, 0.5 and 50 are also the fallbacks of the three lookup functions below.
constexpr float kLimitFactors[10] = {10, 4, 2, 1.2f, 0.9f, 0.75f, 0.7f, 0.65f, 0.6f, 0.5f};
constexpr float kCornerFactors[10] = {2, 1, 0.7f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.3f, 0.2f};
constexpr float kReductionDivisors[10] = {200, 150, 100, 75, 60, 50, 40, 30, 20, 10};

// Joined without a separator, so WorkFolder has to end in one.
std::string Work(const char* name) { return WorkFolder + name; }

// Entries count from 1, so callers holding a setting that counts from 0 add 1 before the call and
// take it off afterwards. With first 1896 and count 5 the list shows texts 1896 to 1900.
void ChoiceField(TFieldDescRec& f, const std::string& label, int first, int count, int width,
                 int selected) {
  f.Label = label;
  f.Kind = 'A';
  f.Width = uint8_t(width);
  f.Min = 1;
  f.Max = float(count);
  // A stored setting outside the list shows as its nearest entry.
  f.Value = float(std::clamp(selected, 1, count));
  NewChoiceList(f.List);
  f.List->Width = int16_t(width);
  for (int i = 0; i < count; ++i) f.List->Entries[size_t(i + 1)] = GetText(int16_t(first + i), width);
}

// Pads short entries to eight characters so that the numbers line up at the right.
std::string LevelEntry(int level) {
  if (level == 1) return "1(min.)1";
  if (level == 6) {
    std::string s = GetText(kTextDefaultLevel, -6) + " 6";
    // The min keeps the unsigned subtraction from wrapping when the text is longer than eight
    // characters.
    return std::string(8 - std::min<size_t>(s.size(), 8), ' ') + s;
  }
  if (level == 10) return "(max.)10";
  std::string s = std::to_string(level);
  return std::string(8 - s.size(), ' ') + s;
}

void LevelField(TFieldDescRec& f, const std::string& label, int32_t level) {
  f.Label = label;
  f.Kind = 'A';
  f.Width = 8;
  f.Min = 1;
  f.Max = 10;
  f.Value = float(std::clamp(level, 1, 10));
  NewChoiceList(f.List);
  f.List->Width = 8;
  for (int i = 1; i <= 10; ++i) f.List->Entries[size_t(i)] = LevelEntry(i);
}

// The usual resolutions; 300, 600 and 1200 stand out. 0 when cancelled.
int32_t ResolutionMenu() {
  constexpr int32_t kResolutions[] = {50, 100, 150, 200, 300, 600, 1200, 2400, 4800, 9600};
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextResolution);
  for (size_t i = 0; i < std::size(kResolutions); ++i) {
    const int32_t dpi = kResolutions[i];
    menu.Items[i + 1] = std::to_string(dpi);
    menu.Colours[i + 1] = (dpi == 300 || dpi == 600 || dpi == 1200) ? 49 : 18;
  }
  RunMenu(menu);
  // Items count from 1, so item 5 gives kResolutions[4], which is 300; a selection outside the ten
  // items counts as cancelled.
  if (menu.Selected < 1 || size_t(menu.Selected) > std::size(kResolutions)) return 0;
  return kResolutions[menu.Selected - 1];
}

// kept is the answer for a level outside 1 to 10, so a damaged setting cannot index past the
// table.
float FromTable(const float (&table)[10], int32_t level, float kept) {
  return level >= 1 && level <= 10 ? table[level - 1] : kept;
}

void FitViewToScanAndWorkArea() {
  TBoxRec scan{};
  GetScanBox(scan);
  TBoxRec box{};
  UnionBox(scan, WorkArea, box);
  FitViewToBox(box);
  DrawWorkArea(true);
}

// The traced contours behind the layer's own. The trace's result only:
// an append that comes up short is cut back off and its write error shown,
// and the user's contours stand as they were.
void AppendToLayer(const std::string& source) {
  std::string layer;
  CurrentLayerFileName(layer);
  (void)CopyComplete(source, layer, kCopyDraw | kCopyDropHeaders | kCopyDropLayers,
                     CurrentLayerColour());
}

// The steps after the centre and edge tracers.
void PostProcess(int16_t run, int32_t minimumPoints, float pixel) {
  // The tracer's result is expected in VekAR2.TMP; after a failed trace the layer is left as it
  // is.
  if (PendingErrorCode > 0) return;
  const std::string v1 = Work("VekAR1.TMP"), v2 = Work("VekAR2.TMP"), v3 = Work("VekAR3.TMP");
  if (ScanContourKind == 0) {
    // No torn trace into the layer; the copy showed its write error.
    if (!CopyElementFile(v2, v1, kCopyOverwrite | kCopyDraw | kCopyDropHeaders | kCopyDropLayers,
                         CurrentLayerColour()))
      return;
  } else {
    // Kinds 1 to 4 are passed as 0 to 3, since kind 0 has taken the plain copy above.
    SimplifyContourFile(v2, v1, uint8_t(ScanContourKind - 1), minimumPoints, pixel);
  }
  if (ScanArcPass == 'J') {
    // The detour over VekAR3.TMP brings the result back to VekAR1.TMP, where the optimiser reads
    // it with or without the arc pass.
    RoundCorners(v1, v3, -1, pixel / 3.0f);
    FitArcs(v3, v1, 7, kTwoPi, pixel / 3.0f, 5000.0f);
  }
  // The tolerances follow the pixel size, and kind 4 allows three times as much. At 300 dpi a
  // pixel is about 0.0847, so t is about 0.0071, or 0.0212 for kind 4.
  const float t = ScanContourKind == 4 ? pixel / 4.0f : pixel / 12.0f;
  OptimizeVectorFile(v1, int16_t(minimumPoints), run == 10 ? 1 : 0, t, t, 2.0f * t * t, 0.001f,
                     0.001f, 256);
  AppendToLayer(v1);
}

}  // namespace

float SmoothLimitFactorOfLevel(int32_t level) { return FromTable(kLimitFactors, level, 0.75f); }
float CornerFactorOfLevel(int32_t level) { return FromTable(kCornerFactors, level, 0.5f); }
float ReductionDivisorOfLevel(int32_t level) { return FromTable(kReductionDivisors, level, 50.0f); }

bool TraceDialog() {
  // The dialog works on copies, with choices counted from 1, so that cancel leaves the globals
  // alone and the entries survive a detour to the resolution menu.
  float dpi = float(std::clamp(ScanDpi, 50, 9600));
  float kind = float(ScanContourKind + 1), arc = ScanArcPass == 'J' ? 1.0f : 0.0f;
  float smoothing = float(ScanSmoothing + 1);
  uint8_t exitCode = 0;
  for (;;) {
    // The dialog frees its choice lists, so every round builds the fields anew.
    TFieldDescArray fields;
    TFieldDescRec& d = fields[0];
    d.Label = GetText(kTextResolution, -30) + " <M,F2>";
    d.Kind = 'I';
    d.Width = 5;
    d.Min = 50;
    d.Max = 9600;
    d.Value = dpi;
    ChoiceField(fields[1], GetText(kTextContourKind, -39), kTextFirstKind, 5, 16, int(kind));
    TFieldDescRec& a = fields[2];
    a.Label = GetText(kTextArcPass, -39);
    a.Kind = 'B';
    a.Width = 5;
    a.Max = 1;
    a.Value = arc;
    ChoiceField(fields[3], GetText(kTextSmoothing, -39), kTextFirstSmoothing, 5, 16,
                int(smoothing));
    // Kinds 0 and 1 (entries 1 and 2) do not use the smoothing.
    fields[3].Disabled = [&fields] { return fields[1].Value < 2.5f; };
    RunFieldDialog(GetText(kTextTraceTitle, -39), fields, 4, 0, exitCode);
    // Read back after every round, since the fields die with this pass of the loop.
    dpi = fields[0].Value;
    kind = fields[1].Value;
    arc = fields[2].Value;
    smoothing = fields[3].Value;
    // F2 (or the middle button) in the resolution field: the resolution menu.
    if (exitCode != kExitF2 || fields[kFieldRecordCount - 1].Min != 1) break;
    const int32_t chosen = ResolutionMenu();
    // A cancelled menu returns 0, and the typed resolution stays.
    if (chosen > 0) dpi = float(chosen);
  }
  if (exitCode == kExitCancel) return false;
  ScanDpi = int32_t(std::nearbyint(dpi));
  // Adding 0.5 before the cast rounds to the nearest entry: 3.0 becomes 3 and is stored as kind 2.
  ScanContourKind = uint8_t(std::clamp(int(kind + 0.5f), 1, 5) - 1);
  ScanArcPass = arc >= 0.5f ? 'J' : 'N';
  ScanSmoothing = uint8_t(std::clamp(int(smoothing + 0.5f), 1, 5) - 1);
  // Read first and then changed, so that the smoothing tracer's levels in the same record are
  // kept.
  TScanGeometryRec rec = ReadScanGeometryRec();
  rec.Dpi = ScanDpi;
  rec.ContourKind = ScanContourKind;
  rec.ArcPass = ScanArcPass;
  rec.Smoothing = ScanSmoothing;
  WriteScanGeometryRec(rec);
  return true;
}

bool SmoothTraceDialog(int32_t& strength, float& limitFactor, float& cornerFactor,
                       float& reductionDivisor) {
  TScanGeometryRec rec = ReadScanGeometryRec();
  TFieldDescArray fields;
  TFieldDescRec& s = fields[0];
  s.Label = GetText(kTextStrength, -39);
  s.Kind = 'I';
  s.Width = 5;
  s.Min = 1;
  s.Max = 200;
  // std::clamp takes its arguments by reference, and a packed member cannot be bound to one, hence
  // the copy.
  const int32_t strengthNow = rec.SmoothStrength;  // packed
  s.Value = float(std::clamp(strengthNow, 1, 200));
  LevelField(fields[1], GetText(kTextLimitLevel, -39), rec.SmoothLimitLevel);
  LevelField(fields[2], GetText(kTextCornerLevel, -39), rec.CornerLevel);
  LevelField(fields[3], GetText(kTextReduceLevel, -39), rec.ReduceLevel);
  RunFieldDialogPlain(GetText(kTextSmoothTitle, -39), fields, 4);
  // This dialog's exit code comes back in the Decimals of the last record, not through a parameter
  // as in TraceDialog. On cancel the caller's four values stay unchanged.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  rec.SmoothStrength = int32_t(std::nearbyint(fields[0].Value));
  rec.SmoothLimitLevel = int32_t(std::nearbyint(fields[1].Value));
  rec.CornerLevel = int32_t(std::nearbyint(fields[2].Value));
  rec.ReduceLevel = int32_t(std::nearbyint(fields[3].Value));
  WriteScanGeometryRec(rec);
  strength = rec.SmoothStrength;
  limitFactor = FromTable(kLimitFactors, rec.SmoothLimitLevel, limitFactor);
  // Corner level 6, for example, turns RunTrace's starting value of 0.52 into 0.5.
  cornerFactor = FromTable(kCornerFactors, rec.CornerLevel, cornerFactor);
  reductionDivisor = FromTable(kReductionDivisors, rec.ReduceLevel, reductionDivisor);
  return true;
}

void RunTrace(int16_t run) {
  if (!ScanRasterPresent()) {
    EnsureFileExists(ScanFilePath());
    return;
  }
  SaveUndoLayer(CurrentLayer);
  ClearDrawingArea();
  PreviewWholeScan(ScanWidth, ScanHeight);
  SaveScanGeometry();
  const float pixel = ScanPixelSize();
  // Without a resolution there is no pixel size, and the tolerances below would all be zero.
  if (!(pixel > 0.0f)) return;
  // Edge tracing with contour kind 0 goes to the smoothing tracer, so PostProcess sees run 10 only
  // with kinds 1 to 4.
  if (run == 10 && ScanContourKind == 0) run = 13;
  const std::string v1 = Work("VekAR1.TMP"), v2 = Work("VekAR2.TMP");
  if (run == 10) {
    TraceScanEdges(ScanZoom, PreviewFirstRow, ScanReduce, v1, -pixel / 2.0f, pixel / 2.0f, pixel,
                   pixel);
    FitViewToScanAndWorkArea();
    // Moves the edges from VekAR1.TMP to VekAR2.TMP, where PostProcess looks for them. The centre
    // tracer below writes VekAR2.TMP directly.
    if (PendingErrorCode == 0) RoundCorners(v1, v2, -1, pixel);
    PostProcess(10, 4, pixel);
  } else if (run == 11) {
    TraceScanCentres(ScanZoom, PreviewFirstRow, ScanReduce, v2, 1, -pixel / 2.0f, pixel / 2.0f,
                     pixel, pixel);
    FitViewToScanAndWorkArea();
    PostProcess(11, 2, pixel);
  } else {
    int32_t strength = 40;
    float limit = 0.75f, corner = 0.52f, divisor = 50.0f;
    // Cancel ends the run before the tracer starts, with nothing appended.
    if (!SmoothTraceDialog(strength, limit, corner, divisor)) return;
    TraceScanSmooth(ScanZoom, PreviewFirstRow, ScanReduce, v2, 200000, corner, limit, strength,
                    pixel / 2.0f, 6, -pixel / 2.0f, pixel / 2.0f, pixel, pixel);
    // This branch does its own clean-up instead of calling PostProcess, so it has to test for
    // errors itself before the next step reads the file.
    if (PendingErrorCode > 0) return;
    // The tolerance is a quarter pixel but at most 0.01. At 300 dpi the quarter is 0.0212 and the
    // cap applies; at 1200 dpi it is about 0.0053 and is used as it is.
    FitArcs(v2, v1, 7, kTwoPi, std::min(pixel / 4.0f, 0.01f), 10000.0f);
    if (PendingErrorCode > 0) return;
    FitViewToScanAndWorkArea();
    // A higher reduce level has a smaller divisor and so a wider tolerance: at 300 dpi level 6
    // gives 0.0847 / 50, about 0.0017, and level 10 about 0.0085.
    const float t = pixel / divisor;
    OptimizeVectorFile(v1, 4, 1, t, t, 2.0f * t * t, 0.001f, 0.001f, 256);
    AppendToLayer(v1);
    FitViewToScanAndWorkArea();
  }
  // The early returns above leave before anything is appended, so no new count is needed there.
  UpdateCurrentLayerCount();
}

void TraceCommand(int16_t run) {
  if (!ScanRasterPresent()) {
    ShowWarning(GetText(kTextNoData, -39));
    return;
  }
  std::string layer;
  CurrentLayerFileName(layer);
  // An empty layer has nothing to lose, so the question is skipped.
  if (GetFileSize(layer) > 0) {
    int16_t answer = 2;
    ButtonMessageBox(GetText(kTextKeepTitle, -39),
                     GetText(kTextKeepLine1, -39) + "\r\n" + GetText(kTextKeepLine2, -39),
                     GetText(kTextAppend, -39), "OK", GetText(kTextEmptyLayer, -39), "LOESCHEN",
                     GetText(kTextCancelTrace, -39), "Abbruch", 0, 0, answer);
    // Answer 1 falls through and appends, 2 empties the layer first, and 0 is treated like the
    // cancel button.
    if (answer == 0 || answer == 3) return;
    if (answer == 2) {
      SaveUndoLayer(CurrentLayer);
      CreateEmptyFile(layer);
      UpdateCurrentLayerCount();
    }
  }
  if (!TraceDialog()) return;
  RunTrace(run);
  // RunTrace reports no result, so the mode ends even when the run stopped early.
  CommandCode = 9998;
}

}  // namespace zarn
