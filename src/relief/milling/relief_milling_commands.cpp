// The relief milling commands (see relief_milling_commands.h).
#include "relief/milling/relief_milling_commands.h"

#include <cstring>
#include <string>

#include "construct/relief_projection.h"
#include "drawing/point_markers.h"
#include "exchange/dispatch/exchange_menus.h"
#include "exchange/dispatch/import_export.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/contour_crossings.h"
#include "machining/tool_table.h"
#include "raster/patterns/relief_milling_steps.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/tool_shape_filter.h"
#include "shell/path_layers.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "toolpaths/layer_collection.h"
#include "ui/number_fields.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// Runs the relief milling commands and hands finished paths to the output. A command first checks
// the relief and its frame, loads the pass records from the settings, lets a dialog edit them and
// writes them back. Tool and boundary checks may still end it; after them StartPaths deletes the
// old paths and the passes mill. The outcome of the passes decides in FinishMilling whether the
// path mark is set, and ExportReliefPaths refuses to work without that mark. TMillingRun carries
// the values the passes share, while PendingErrorCode is global and must be cleared before a run.
constexpr uint8_t kReliefView = 7;
constexpr uint16_t kTextNoData = 42, kTextNoReliefPath = 1254;
constexpr int16_t kPassCaption[3] = {688, 689, 690};
constexpr int16_t kFlankWarning[3] = {2614, 2615, 2616};
constexpr int16_t kParallelTitle = 3796, kLineTitle = 3795;
constexpr int16_t kParallelCode = 1788, kLineCode = 1787;
constexpr uint16_t kNeededToolValues = 30;  // radius, both feeds, changer station
constexpr int32_t kToolShapeMode = kExactToolCorrection;
constexpr uint8_t kReliefPathMark = 1;
constexpr uint16_t kSaveCommand = 3113;
constexpr uint8_t kPathLayerFamily = 2;
constexpr uint8_t kMenuFlagsAfterOutput = 5;
// The header records NewElementFileWithHeader puts before a path.
constexpr int32_t kPathHeaderRecords = 12;
constexpr int16_t kReliefPathLayers = 3;

const char* const kBoundaryFile = "VekArZw.TMP";
const char* const kCollectFile = "VekAR1.TMP";

// Joined anew at each call, so the path follows the value WorkFolder has at that moment.
std::string Boundary() { return WorkFolder + kBoundaryFile; }

// Values of one milling command shared by its passes.
struct TMillingRun {
  // Frame[1].Z is also the value stored with the path mark when the run finishes.
  TElementRec Frame[2]{};
  // Used just as zero or not zero: the dialogs are told whether it differs from 0.
  int32_t BoundaryResult = 0;
  // Correction and Angle are filled by StartPaths, so they hold nothing useful before it.
  TCorrectionSettingsRec Correction{};
  float Angle = 0;
};

// Steps 1, 2 and 5 of the common start: false when the command ends.
bool BeginMilling(TMillingRun& run) {
  // PassesFinished treats a positive code as a stop; one left by an earlier command would make
  // this run count as failed.
  PendingErrorCode = 0;
  if (!ReliefPresent()) return false;
  WizardReliefFrame(run.Frame);
  // Copied before WizardDepthRange receives the frame, so the Z check judges the frame as
  // WizardReliefFrame delivered it.
  TBox3DRec box{run.Frame[0], run.Frame[1]};
  if (!WarnIfZValues(box)) return false;
  WizardDepthRange(run.Frame);
  run.BoundaryResult = CheckContourFile();
  return true;
}

// Missing tool values of a used pass, shown with the pass's caption; true
// when the tool is complete.
bool PassToolComplete(const TToolPlanRec& pass, const TToolRec& tool, int index) {
  // An unused pass counts as complete, otherwise its empty tool would block the passes that are in
  // use.
  if (pass.Tool < 0) return true;
  const uint16_t missing = FindMissingToolValues(tool, kNeededToolValues);
  if (missing == 0) return true;
  WarnMissingToolValues(GetText(kPassCaption[index], 16), missing);
  return false;
}

// For these letters the commands run the crossing check before milling; the other strategies skip
// it.
bool StrategyInsideBoundary(char letter) {
  return letter == 'D' || letter == 'E' || letter == 'F';
}

// True when the boundary's contours cross (the search shows them).
bool BoundaryCrosses() {
  // A file shorter than one record cannot hold a contour, so it counts as free of crossings and
  // the search is not started.
  if (GetFileSize(Boundary()) < int64_t(sizeof(TElementRec))) return false;
  return CheckContourCrossings(Boundary(), 0, 1, 1);
}

// The point of no return: the old paths are deleted here, so a check that may still refuse the run
// has to come before this call. It must also precede the passes, which take the angle and
// correction from the run.
void StartPaths(TMillingRun& run) {
  SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
  StartWorkTimer();
  // The paths the mark stood for go: it comes back only with finished ones.
  DeletePathLayerFiles(0);
  ClearReliefPathMark();
  run.Angle = GetWizardAngle();
  ReadSection(7, &run.Correction, sizeof run.Correction);
}

void ShowPassStatus(int index) { ShowStatusInfoText(GetText(kPassCaption[index], 16)); }

// Layer numbers run against pass numbers: pass 1 goes to layer 2, pass 2 to layer 1 and pass 3 to
// layer 0.
void MillPass1(const TMillingRun& run, const TToolPlanRec& p, const TToolRec& tool) {
  ShowPassStatus(0);
  MillReliefLayer2(WizardReliefName(), Boundary(), tool, float(p.StepOver), p.Flag28, ZWarning,
                   kToolShapeMode, p.Strategy, p.Direction, p.PathValue, GetWizardZOffset(),
                   GetWizardRampAngle(), p.Layers, run.Angle, p.Spiral, p.Angle, run.Correction,
                   GetLinePatternValue());
}

// Takes the same values as pass 1 except PathValue, which MillReliefLayer1 does not receive.
void MillPass2(const TMillingRun& run, const TToolPlanRec& p, const TToolRec& tool) {
  ShowPassStatus(1);
  MillReliefLayer1(WizardReliefName(), Boundary(), tool, float(p.StepOver), p.Flag28, ZWarning,
                   kToolShapeMode, p.Strategy, p.Direction, GetWizardZOffset(),
                   GetWizardRampAngle(), p.Layers, run.Angle, p.Spiral, p.Angle, run.Correction,
                   GetLinePatternValue());
}

// Pass 3; smoothing and the top allowance are the parameter flags (byte 27)
// of passes 2 and 3.
void MillPass3(const TMillingRun& run, const TToolPlanRec (&passes)[3], const TToolRec& tool,
               uint8_t pass1Unused, int32_t passCount) {
  // The whole array is needed because Flag27 of pass 2 is passed on too, even when pass 2 itself
  // is not milled.
  const TToolPlanRec& p = passes[2];
  ShowPassStatus(2);
  MillReliefLayer0(WizardReliefName(), Boundary(), tool, float(p.StepOver), passes[1].Flag27,
                   p.Flag27, ZWarning, kToolShapeMode, pass1Unused, p.Strategy, p.Direction,
                   p.PathValue, GetWizardZOffset(), GetWizardRampAngle(), passCount, run.Angle,
                   p.Spiral, p.Angle, run.Correction, GetLinePatternValue());
}

// True while every pass so far finished: no failed offset or pattern, no
// stop with Escape.
bool PassesFinished(int32_t result) { return result == 0 && PendingErrorCode <= 0; }

// Paths of a failed or stopped pass are incomplete: they get no mark, so
// the output does not take them for a finished path.
void FinishMilling(const TMillingRun& run, int32_t result) {
  // The mark was cleared in StartPaths, so leaving it alone here is enough to keep a failed run
  // out of the export.
  if (PassesFinished(result)) MarkReliefPathIfWritten(run.Frame[1].Z);
  ShowReliefResultMessage(result);
}

}  // namespace

TReliefMillingRoutines& ReliefMillingRoutines() {
  static TReliefMillingRoutines routines;
  static bool filled = false;
  if (!filled) {
    // Set before the reset, because ResetReliefMillingRoutines calls this function again; with the
    // flag still false the two would call each other without end.
    filled = true;
    ResetReliefMillingRoutines();
  }
  return routines;
}

void ResetReliefMillingRoutines() { ReliefMillingRoutines().PlanPasses = MillingPlanWizard; }

void ReadReliefPasses(TToolPlanRec (&passes)[3]) {
  // Three records of 29 bytes make 87. A changed or padded field would shift passes 2 and 3 within
  // the stored section, so it must not compile.
  static_assert(sizeof passes == 87);
  ReadSection(kReliefPassesSection, passes, sizeof passes);
}

void WriteReliefPasses(const TToolPlanRec (&passes)[3]) {
  TToolPlanRec copy[3];
  // WriteSection gets a local copy, so the caller's const records are not handed out.
  std::memcpy(copy, passes, sizeof copy);
  WriteSection(kReliefPassesSection, copy, sizeof copy);
}

void SetLineClearingDefaults(TToolPlanRec& pass) {
  pass.Tool = kReliefDefaultToolSlot;
  pass.Opened = 2;
  pass.Direction = 'A';
  pass.StepOver = 50;
  pass.PathValue = 0;
  pass.Layers = 1;
  pass.Bytes11[0] = 'J';
  pass.Bytes11[1] = 'N';
  pass.Bytes11[2] = 'J';
  pass.Angle = 45.0f;
  pass.Spiral = 5.0f;
  pass.Bytes22[0] = 'N';
  const float allowance = 0.5f;
  // The float fills Bytes22[1] to Bytes22[4], behind the letter in Bytes22[0]. Copying bytes
  // avoids a float access at an address that need not be aligned.
  std::memcpy(&pass.Bytes22[1], &allowance, sizeof allowance);
  pass.Flag27 = 1;
  pass.Flag28 = 1;
}

// The header alone does not count: a layer with 12 records is empty, one with 13 holds a path. One
// such layer is enough.
bool ReliefPathWritten() {
  for (int16_t n = 0; n < kReliefPathLayers; ++n)
    if (RecordCountQuiet(PathLayerFileName(n)) > kPathHeaderRecords) return true;
  return false;
}

bool MarkReliefPathIfWritten(float value) {
  // A run can end without an error and still have milled nothing, for example when the pass has no
  // tool.
  if (!ReliefPathWritten()) return false;
  MarkReliefPathDone(value);
  return true;
}

// Only the first record goes to the dialog, but all three are read and written back together, so
// passes 2 and 3 keep their settings.
void ReliefParallelClearingCommand() {
  TMillingRun run;
  if (!BeginMilling(run)) return;
  TToolRec tool;
  InitToolRec(tool, 0);
  TToolPlanRec passes[3];
  ReadReliefPasses(passes);
  uint8_t exitCode = 0;
  SingleToolPlanWizard(passes[0], tool, exitCode, kParallelCode, kParallelTitle, false,
                       run.BoundaryResult != 0);
  // Exit code 3 leaves before the write, so the dialog's changes are dropped.
  if (exitCode == 3) return;
  // Written before the checks below, so the user's entries survive when a missing tool value or a
  // crossing ends the command.
  WriteReliefPasses(passes);
  const TToolPlanRec& p = passes[0];
  if (!PassToolComplete(p, tool, 0)) return;
  if (StrategyInsideBoundary(p.Strategy) && BoundaryCrosses()) return;
  StartPaths(run);
  if (p.Tool >= 0) MillPass1(run, p, tool);
  FinishMilling(run, TakeReliefResult());
}

void ReliefLineClearingCommand() {
  TMillingRun run;
  if (!BeginMilling(run)) return;
  TToolRec tool;
  InitToolRec(tool, 0);
  TToolPlanRec passes[3];
  ReadReliefPasses(passes);
  // An unused pass 3 has no tool to show, so it is filled with defaults. They are stored before
  // the dialog opens and therefore stay even if it is cancelled.
  if (passes[2].Tool < 0) {
    EnsureReliefToolPreset(kReliefDefaultToolSlot);
    SetLineClearingDefaults(passes[2]);
    WriteReliefPasses(passes);
  }
  uint8_t exitCode = 0;
  SingleToolPlanWizard(passes[2], tool, exitCode, kLineCode, kLineTitle, true,
                       run.BoundaryResult != 0);
  if (exitCode == 3) return;
  WriteReliefPasses(passes);
  const TToolPlanRec& p = passes[2];
  if (!PassToolComplete(p, tool, 2)) return;
  if (StrategyInsideBoundary(p.Strategy) && BoundaryCrosses()) return;
  StartPaths(run);
  // The 1 reports pass 1 as unused whatever its record says, since this command mills pass 3
  // alone; the pass then uses its own layer count.
  if (p.Tool >= 0) MillPass3(run, passes, tool, 1, p.Layers);
  FinishMilling(run, TakeReliefResult());
}

void ReliefCorrectionMillingCommand() {
  TMillingRun run;
  if (!BeginMilling(run)) return;
  TToolRec tools[3];
  for (TToolRec& t : tools) InitToolRec(t, 0);
  TToolPlanRec passes[3];
  ReadReliefPasses(passes);
  uint8_t exitCode = 0;
  ReliefMillingRoutines().PlanPasses(passes, run.BoundaryResult != 0, tools, exitCode);
  if (exitCode == 3) return;
  WriteReliefPasses(passes);
  // The loop does not stop at the first incomplete tool, so the user hears about each one in a
  // single go.
  bool complete = true, warned = false;
  for (int i = 0; i < 3; ++i) {
    if (!PassToolComplete(passes[i], tools[i], i)) complete = false;
    // A finishing tool with a wider flank than a roughing tool cannot reach
    // what the rougher left; said once.
    if (i < 2 && !warned && passes[i].Tool >= 0 && passes[2].Tool >= 0 &&
        tools[i].FlankAngle < tools[2].FlankAngle) {
      // Flank angles of 20 for pass 1 and 30 for pass 3 bring this warning. It leaves complete
      // unchanged, so milling can still go on.
      ShowWarning(GetText(kFlankWarning[0], 39) + "\r\n" + GetText(kFlankWarning[1], 39) +
                  "\r\n" + GetText(kFlankWarning[2], 39));
      warned = true;
    }
  }
  if (!complete) return;
  bool inside = false;
  for (const TToolPlanRec& p : passes) inside = inside || StrategyInsideBoundary(p.Strategy);
  // One search serves all passes, as they share the same boundary file.
  if (inside && BoundaryCrosses()) return;
  StartPaths(run);
  // Starting at 0 lets pass 2 or 3 begin when the passes before it are unused.
  int32_t result = 0;
  if (passes[0].Tool >= 0) {
    MillPass1(run, passes[0], tools[0]);
    result = TakeReliefResult();
  }
  if (PassesFinished(result) && passes[1].Tool >= 0) {
    MillPass2(run, passes[1], tools[1]);
    result = TakeReliefResult();
  }
  if (PassesFinished(result) && passes[2].Tool >= 0) {
    const bool pass1Used = passes[0].Tool >= 0;
    // With pass 1 in use, pass 3 gets 0 and a count of 1. Without it, a record with Layers 4 gives
    // 1 and 4, so pass 3 works down in its own layers.
    MillPass3(run, passes, tools[2], pass1Used ? 0 : 1, pass1Used ? 1 : passes[2].Layers);
    result = TakeReliefResult();
  }
  FinishMilling(run, result);
}

bool ExportReliefPaths() {
  if (!AnyLayerHasContent(kPathLayerFamily)) {
    ShowError(kTextNoData);
    return false;
  }
  // Layers with content are not enough: a stopped run leaves incomplete paths behind, and those
  // carry no mark.
  if (!ReliefSettingIs(kReliefPathMark)) {
    ShowError(kTextNoReliefPath);
    return false;
  }
  // Kept because the layout and the output menus may change the page; it is shown again at the
  // end.
  const int16_t page = SideMenuPage;
  FullDrawingAreaLayout();
  CollectLayerFiles(kCollectFile, kPathLayerFamily);
  bool handed = false;
  // Any other value hands nothing on, and the function returns false after restoring the view.
  const uint8_t way = GetOutputTarget();
  if (way == 0 || way == 1) {
    ExportMenu(kCollectFile);
    handed = true;
  } else if (way == 2) {
    // The save command travels in this global, as the call below has no parameter for it.
    CommandCode = int16_t(kSaveCommand);
    DispatchImportExport(kCollectFile, false);
    handed = true;
  }
  // The relief module draws in the full drawing area: that is the layout
  // it gets back.
  FullDrawingAreaLayout();
  SetMenuFlags(kMenuFlagsAfterOutput);
  SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
  ShowMenuPage(page);
  return handed;
}

}  // namespace zarn
