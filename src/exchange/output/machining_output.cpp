/*
 * Runs the machining output commands, which share one frame: PrepareJob puts the selection back
 * and settles the layer order, the build fills VekAR1.TMP, FitArcsAfterOutput may rewrite it, a
 * destination routine takes it, and EndJob drops the leftover selection and restores the screen.
 * Trouble is passed on in the global PendingErrorCode, so it is tested between build and hand-on.
 * Dialogs, screen changes, build and destinations go through the OutputRoutines table, where tests
 * can replace them.
 */
#include "exchange/output/machining_output.h"

#include <type_traits>

#include "drawing/selection.h"
#include "exchange/dispatch/exchange_menus.h"
#include "exchange/dispatch/import_export.h"
#include "exchange/print/print_job.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "ncout/nc_export.h"
#include "shell/menu_file.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/field_dialogs.h"
#include "ui/layer_chooser.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr const char* kTextLineFile = "ZS01.TMP";
constexpr const char* kMachiningFile = "VekAR1.TMP";
constexpr const char* kArcFile = "VekAR2.TMP";
constexpr const char* kCopiesFile = "VekAR3.TMP";

constexpr int16_t kArcSection = 42;
constexpr uint16_t kArcSectionSize = 117;
constexpr uint16_t kArcSwitchByte = 116;

constexpr int16_t kTextNoData = 42;
constexpr int16_t kTextDrawingEmpty = 3152;
constexpr int16_t kTextNoPaths = 3151;
constexpr int16_t kTextCommand = 3153;
constexpr int16_t kTextDirectMillAuto = 9833;
constexpr int16_t kTextCopiesTitle = 3290;
constexpr int16_t kTextCopiesLabel = 3291;

constexpr uint8_t kKindList = 7;
constexpr uint8_t kPrintFlag = 128;
constexpr uint32_t kDirectPauseMs = 600;
constexpr uint8_t kOutputMenuFlags = 0;
constexpr uint8_t kNormalMenuFlags = 7;

TOutputRoutines& Table() {
  static TOutputRoutines table;
  return table;
}
bool TableFilled = false;

// The default layer panel: mode = kind; in list mode three extra rows with
// the layer-order string.
bool RunOutputLayerPanelDefault(uint8_t kind, TOutputLayers& selection, bool listMode,
                                std::string& order) {
  // The panel works on a plain byte array, so the switches are copied in and out. They come back
  // even after a refusal; PrepareJob then drops them unsaved.
  uint8_t flags[kLayerTableSize];
  for (int i = 0; i < kLayerTableSize; ++i) flags[i] = selection[size_t(i)];
  const bool ok = RunLayerPanel(kind, flags, listMode ? 3 : 0, 255, order);
  for (int i = 0; i < kLayerTableSize; ++i) selection[size_t(i)] = flags[i];
  return ok;
}

std::string MachiningPath() {
  return WorkFolder + kMachiningFile;
}

// Where the machining file goes after a build, by the output target.
void HandOnByTarget(TOutputRoutines& r) {
  // Targets 0 and 1 open the export menu, target 2 goes to the dispatcher under command code 3113,
  // and a higher value hands the file to nobody.
  const uint8_t target = GetOutputTarget();
  if (target <= 1) {
    r.ExportMenu(kMachiningFile);
  } else if (target == 2) {
    CommandCode = 3113;
    r.DispatchImportExport(kMachiningFile, false);
  }
}

int16_t RememberedMenuPage = 0;

}  // namespace

TOutputRoutines& OutputRoutines() {
  if (!TableFilled) ResetOutputRoutines();
  return Table();
}

void ResetOutputRoutines() {
  TOutputRoutines& r = Table();
  r.RunOutputLayerPanel = RunOutputLayerPanelDefault;
  r.AskCopyCount = AskCopyCount;
  r.EnterOutputView = EnterOutputView;
  r.LeaveOutputView = LeaveOutputView;
  r.BuildMachiningFile = BuildMachiningFile;
  r.ExportMenu = ExportMenu;
  r.DispatchImportExport = DispatchImportExport;
  r.PrintDrawing = PrintDrawing;
  r.ExportDinIso = static_cast<void (*)(const std::string&, int16_t)>(&ExportDinIso);
  r.ReportNothingToOutput = ReportNothingToOutput;
  r.Delay = Delay;
  TableFilled = true;
}

// Digits gather in typed, a hyphen moves them to start, and another character ends the item and
// adds it. With highestLayer 10, "3,1,5-8" gives 3, 1, 5, 6, 7, 8 and returns 6. The written order
// and duplicates are kept; a range whose start is not below its end adds just the end.
int ParseLayerOrder(const std::string& text, int16_t highestLayer, TLayerOrderList& order) {
  for (uint8_t& b : order) b = kLayerOrderEnd;
  int count = 0;
  auto add = [&](int layer) {
    if (layer > highestLayer || count >= int(kLayerOrderSize)) return;
    order[count++] = uint8_t(layer);
  };
  // A typed number: above 50 or empty counts as none (-1).
  auto take = [](const std::string& digits) {
    if (digits.empty()) return -1;
    const int v = std::stoi(digits);
    return v > 50 ? -1 : v;
  };
  int start = -1, end = -1;
  std::string typed;
  for (size_t i = 0; i <= text.size(); ++i) {
    // One step past the end acts as a comma, so the last item is closed like the others.
    const char c = i < text.size() ? text[i] : ',';
    if (c >= '0' && c <= '9') {
      // Two digits are enough for layers up to 50 and keep std::stoi far from its range limit;
      // further digits are dropped, so 123 reads as 12.
      if (typed.size() < 2) typed += c;
      continue;
    }
    if (c == '-') {
      if (!typed.empty()) start = take(typed);
      typed.clear();
      continue;
    }
    if (!typed.empty()) end = take(typed);
    typed.clear();
    // An item without a usable end adds nothing: an empty one between two commas, 77, or the open
    // range 4-.
    if (end >= 0 && count <= 50) {
      if (start >= 0 && start < end) {
        for (int layer = start; layer <= end && count <= highestLayer; ++layer) add(layer);
      } else {
        add(end);
      }
    }
    start = end = -1;
  }
  return count;
}

void OrderSelectedLayers(const TOutputLayers& selection, TLayerOrderList& order) {
  for (uint8_t& b : order) b = kLayerOrderEnd;
  size_t count = 0;
  for (size_t layer = 0; layer < kOutputLayerCount && count < kLayerOrderSize; ++layer)
    if (selection[layer] != 0) order[count++] = uint8_t(layer);
}

bool ChooseOutputLayers(uint8_t kind, bool direct, TOutputLayers& selection,
                        TLayerOrderList& order) {
  // The saved string is the panel's starting value, and a refusal returns before it is written
  // back. In list mode a non-empty string alone decides the order list; otherwise the switched-on
  // layers follow in ascending order.
  std::string text = ReadLayerOrderString();
  const bool listMode = kind == kKindList;
  if (!direct && !OutputRoutines().RunOutputLayerPanel(kind, selection, listMode, text))
    return false;
  for (uint8_t& b : order) b = kLayerOrderEnd;
  if (listMode && !text.empty())
    ParseLayerOrder(text, HighestLayer, order);
  else
    OrderSelectedLayers(selection, order);
  WriteLayerOrderString(text);
  return true;
}

uint8_t OutputViewFlag = 1;

void EnterOutputView() {
  TopBarSet = 2;
  RememberedMenuPage = SideMenuPage;
  SetMenuFlags(kOutputMenuFlags);
  FullDrawingAreaLayout();
  FitViewToBox(WorkArea);
  DrawWorkArea(true);
}

void LeaveOutputView() {
  TopBarSet = 1;
  SetMenuFlags(kNormalMenuFlags);
  ApplyScreenLayout();
  ShowMenuPage(RememberedMenuPage);
  ShowNormalView(WorkArea, kViewDrawing);
}

void FitArcsAfterOutput(uint8_t kind) {
  // With an error pending the machining file is left untouched, so a failed build is not fitted.
  if (kind != kKindList || PendingErrorCode > 0) return;
  uint8_t arcs[kArcSectionSize];
  ReadSection(kArcSection, arcs, sizeof arcs);
  if (arcs[kArcSwitchByte] == 0) return;
  // Maximum sweep a full turn, maximum radius 10000 mm.
  NormaliseAndFitArcs(WorkFolder + kMachiningFile, WorkFolder + kArcFile, 8, 6.2831855f, 0.1f,
                      10000.0f);
  // The fitted copy takes the machining file's name, so the destinations need not know whether
  // fitting ran. That takes VekAR2.TMP away, so it is created again, empty.
  RenameWorkFile(WorkFolder + kArcFile, WorkFolder + kMachiningFile);
  CreateEmptyFile(WorkFolder + kArcFile);
}

void ReportNothingToOutput() {
  SignalAttention();
  std::string name =
      CommandCode == 3189 ? GetText(kTextDirectMillAuto, -39) : CommandName(CommandCode);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const int16_t reason = TotalLayerRecords() < 2 ? kTextDrawingEmpty : kTextNoPaths;
  ShowWarning(GetText(kTextNoData, -39) + "\r\n" + GetText(reason, -39) + "\r\n" +
              GetText(kTextCommand, -39) + " \"" + name + "\"");
}

int16_t AskCopyCount() {
  TFieldDescArray fields;
  fields[1].Label = GetText(kTextCopiesLabel, -29);
  fields[1].Kind = 'I';
  fields[1].Width = 4;
  fields[1].Decimals = 0;
  fields[1].Value = 2;
  fields[1].Min = 2;
  fields[1].Max = 9999;
  uint8_t exitCode = 0;
  RunFieldDialog(GetText(kTextCopiesTitle, -29), fields, 1, 0, exitCode);
  // Exit code 3 becomes 0, which OutputMachiningCopies treats as no copies because it is below 2.
  if (exitCode == 3) return 0;
  return int16_t(fields[1].Value);
}

void AppendPauseRecord(const std::string& fileName, bool first) {
  const TElementRec pause{kOpLayer, 0.0f, first ? 1.0f : 2.0f, 0.0f};
  TFileVar f;
  Assign(f, fileName);
  Reset(f, sizeof(TElementRec), 2);
  if (PendingErrorCode > 1000) return;
  // Seeking to the end makes this an append. OutputMachiningCopies creates the file before the
  // first call.
  Seek(f, FileSize(f));
  uint16_t written = 0;
  BlockWrite(f, &pause, 1, written);
  Close(f);
}

namespace {

// The common frame of the job and its variants up to the build.
bool PrepareJob(uint8_t kind, bool direct, TLayerOrderList& order) {
  // The job is built from the layers: a selection that cannot go back
  // whole stops it (text 8 shown), before anything uses the selection file.
  if (!Deselect()) return false;
  // A copy of the saved switches. They are written back once the order is settled, but not in
  // direct mode, where no panel could have changed them.
  TOutputLayers selection = ReadOutputLayers();
  if (!ChooseOutputLayers(kind, direct, selection, order)) return false;
  if (!direct) WriteOutputLayers(selection);
  return true;
}

// What the job left in the selection file goes with the output view. A
// selection of the user's made meanwhile stays selected (text 8 shown) and
// is drawn again.
void EndJob(TOutputRoutines& r) {
  // False from DiscardSelection means a selection was kept. The redraw is requested after the
  // normal view is back, so it applies to that view.
  const bool kept = !DiscardSelection();
  r.LeaveOutputView();
  if (kept) RequestRedraw(kViewDrawing);
}

}  // namespace

void OutputMachiningJob(int32_t flags) {
  TOutputRoutines& r = OutputRoutines();
  // Flags 135 split into kind 7 (135 & 15) and the print bit (135 & 128). The build is passed true
  // for kind 7 and false for kind 8, because 8 & 7 is 0.
  const uint8_t kind = uint8_t(flags & 15);
  TLayerOrderList order;
  if (!PrepareJob(kind, false, order)) return;
  OutputViewFlag = 0;
  r.EnterOutputView();
  r.BuildMachiningFile(kTextLineFile, kMachiningFile, order, (flags & 7) == 7, true);
  if (PendingErrorCode <= 0) {
    FitArcsAfterOutput(kind);
    if (flags & kPrintFlag) r.PrintDrawing();
    else HandOnByTarget(r);
  }
  if (PendingErrorCode == kMachiningFileEmpty) r.ReportNothingToOutput();
  EndJob(r);
  OutputViewFlag = 1;
}

void OutputMachiningDirect() {
  TOutputRoutines& r = OutputRoutines();
  if (GetOutputTarget() == 0) return;
  TLayerOrderList order;
  if (!PrepareJob(kKindList, true, order)) return;
  r.EnterOutputView();
  r.BuildMachiningFile(kTextLineFile, kMachiningFile, order, true, true);
  if (PendingErrorCode <= 0) {
    FitArcsAfterOutput(kKindList);
    // Changed just before the dispatch, not earlier: ReportNothingToOutput names the command from
    // the same variable, so a failed build must still find the user's own code there.
    CommandCode = RememberedExportCode();
    r.DispatchImportExport(kMachiningFile, true);
    r.Delay(kDirectPauseMs);
  }
  if (PendingErrorCode == kMachiningFileEmpty) r.ReportNothingToOutput();
  EndJob(r);
}

void OutputMachiningDialect(int16_t code) {
  TOutputRoutines& r = OutputRoutines();
  TLayerOrderList order;
  if (!PrepareJob(kKindList, false, order)) return;
  r.EnterOutputView();
  r.BuildMachiningFile(kTextLineFile, kMachiningFile, order, true, true);
  if (PendingErrorCode <= 0) {
    FitArcsAfterOutput(kKindList);
    if (code == 3184) r.ExportDinIso(kMachiningFile, 117);
    else if (code == 3185) r.ExportDinIso(kMachiningFile, 107);
  }
  if (PendingErrorCode == kMachiningFileEmpty) r.ReportNothingToOutput();
  EndJob(r);
}

void OutputMachiningCopies() {
  TOutputRoutines& r = OutputRoutines();
  TLayerOrderList order;
  if (!PrepareJob(kKindList, false, order)) return;
  const int16_t count = r.AskCopyCount();
  if (count >= 2) {
    r.EnterOutputView();
    const std::string copies = WorkFolder + kCopiesFile;
    CreateEmptyFile(copies);
    // Copies short of a part (text 8 shown, the file error pending) never
    // take the machining file's place.
    bool whole = true;
    // The part is built anew for each copy and appended between two pause records, so 3 copies
    // give start, part, end three times over. The first failure stops the loop.
    for (int16_t i = 0; i < count && whole; ++i) {
      AppendPauseRecord(copies, true);
      r.BuildMachiningFile(kTextLineFile, kMachiningFile, order, true, true);
      // A refused job (told once) makes no copies.
      whole = PendingErrorCode != kMachiningFileTorn &&
              CopyElementFile(MachiningPath(), copies, 0, 0);
      AppendPauseRecord(copies, false);
    }
    // The rename comes before the arc fitting, which works on VekAR1.TMP, so the fitting covers
    // the copies too. After a failure the collected copies are left unused.
    if (whole) RenameWorkFile(copies, MachiningPath());
    if (PendingErrorCode < 1) {
      FitArcsAfterOutput(kKindList);
      HandOnByTarget(r);
    }
    if (PendingErrorCode == kMachiningFileEmpty) r.ReportNothingToOutput();
  }
  EndJob(r);
}

}  // namespace zarn
