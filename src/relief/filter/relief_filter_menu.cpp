/*
 * Offers the relief filters in a picture menu and runs the chosen one on the current relief, after
 * taking an undo copy. Items 1 to 6 pass through RunFilter, which moves the relief to its backup,
 * lets the filter write the current relief from it and brings the backup back when the result is
 * stopped or short. The ball offset does this renaming itself, and the tool closing chains a
 * border, two offsets, two mirrors and a cut over scratch files. The dialogs go through one
 * replaceable table, and failures travel in ReliefState and PendingErrorCode.
 */
#include "relief/filter/relief_filter_menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/filter/relief_limits.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/texture/relief_crop.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/tool_shape_filter.h"
#include "ui/drawing_frame.h"
#include "ui/help_viewer.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr int16_t kNoReliefText = 3178;
constexpr int16_t kMenuTitle = 1347;
constexpr int16_t kFirstInfoText = 2460;
constexpr int16_t kSpikeTitle = 470, kSpikeLabel = 472;
constexpr int16_t kCountText = 476;
constexpr int16_t kClosingTitle = 1976;
constexpr int16_t kRadiusLabel = 2456, kShapeLabel = 2457, kFlatText = 2458, kBallText = 2459;
constexpr int16_t kModeLabel = 2340, kFullModeText = 1741, kSeparableModeText = 1728;
constexpr int16_t kHelpText = 1154, kHelpEntry = 1741;
constexpr uint8_t kFilterColours = 18, kHelpColours = 34;
constexpr uint8_t kArrowCursorMode = 4;
constexpr uint8_t kCancelled = 3;
constexpr int16_t kOffsetFailed = 10;
constexpr float kLeastThreshold = 0.01f, kLargestThreshold = 10.0f;
constexpr float kLeastRadius = 0.01f, kLargestRadius = 10.0f;
constexpr int16_t kSpinnerRow = 6;
constexpr uint8_t kRefineKernel = 7;
constexpr char kFixedBorder = 'N';
constexpr uint16_t kWriteErrorText = 8;

std::string Current() { return CurrentReliefName(); }
std::string Backup() { return ReliefBackupName(); }
// The scratch files of ReliefToolClosing, which works from one into the other and deletes both
// after its last step.
std::string WorkTmr() { return WorkFolder + "RELAR1.TMR"; }
std::string WorkBak() { return WorkFolder + "RELAR1.BAK"; }

void Redraw() { ReliefFileRoutines().RedrawDrawing(Current(), kReliefView); }

bool HasRelief() {
  if (ReliefFileHasData(Current())) return true;
  ShowWarning(GetText(kNoReliefText, -39));
  return false;
}

// RELAR0.BAK back as the current relief, byte for byte: renamed, since a
// copy could fail again on the full disk that spoilt the result.
void RestoreFromBackup() {
  if (ReliefFileHasData(Backup())) RenameWorkFile(Backup(), Current());
}

// The frame of the streamed and raster filters: the relief moves to its
// backup, the filter writes the current relief anew, and a filter that
// wrote nothing, was stopped or wrote its result short (a full disk, shown
// with text 8) leaves the backup's relief in place. True when the filter
// wrote the relief whole.
template <typename Filter>
bool RunFilter(Filter filter) {
  // Cleared so that a state left by an earlier command is not taken for this filter's. The
  // callers' lambdas name Backup() as their source, which holds the relief once it has been moved.
  ReliefState = 0;
  MoveReliefToBackup();
  // A rename that failed leaves the relief where it was, and RELAR0.BAK
  // holds an older relief that must not be filtered over it.
  if (FileExists(Current())) return false;
  filter();
  const bool hasData = ReliefFileHasData(Current());
  const bool whole = hasData && ReliefFileComplete(Current());
  // A state from kErrReset up, or a result that has data but is short, counts as a write failure
  // and shows text 8. A lower state with a whole result, or with no result at all, brings the
  // backup back without a message.
  const bool writeFailed = ReliefState >= kErrReset || (hasData && !whole);
  const bool written = ReliefState == 0 && whole;
  if (!written) RestoreFromBackup();
  // Kept or put back: RELAR0.BAK is the Undo copy from here on, and a close
  // leaves the relief as it now stands.
  ReleaseParkedRelief(Backup());
  if (!written && writeFailed) ShowError(kWriteErrorText);
  ReliefState = 0;
  return written;
}

void AskOneValueDefault(const std::string& title, const std::string& label, float& value,
                        uint8_t& exitCode) {
  float unused = 0;
  AskFourValues(title, label, value, "", unused, "", unused, "", unused, 1, exitCode);
}

void RunClosingDialogDefault(const std::string& title, TFieldDescArray& fields, uint16_t count) {
  RunFieldDialogPicture(title, fields, count, "RelKorrFilter", 80, 180);
}

void ChoiceField(TFieldDescRec& field, int16_t label, float value, int16_t first,
                 int16_t second) {
  // Entries are numbered from 1, so the value is 1 for the first text and 2 for the second, in
  // line with Min and Max. The caller converts to and from its own codes.
  field.Label = GetText(label, -39);
  field.Kind = 'A';
  field.Width = 8;
  field.Min = 1;
  field.Max = 2;
  field.Value = value;
  NewChoiceList(field.List);
  field.List->Width = 8;
  field.List->Entries[1] = GetText(first, -8);
  field.List->Entries[2] = GetText(second, -8);
}

// The module mode back to 1 however the closing ends.
struct TReliefModeGuard {
  ~TReliefModeGuard() { ModuleMode = 1; }
};

}  // namespace

TReliefFilterDialogs& ReliefFilterDialogs() {
  static TReliefFilterDialogs dialogs;
  static bool filled = false;
  if (!filled) {
    // Set before the call, because ResetReliefFilterDialogs fetches the table through this same
    // function: set afterwards, the first use would call itself without end.
    filled = true;
    ResetReliefFilterDialogs();
  }
  return dialogs;
}

// Fills the table with the ordinary dialogs. The commands here ask through its entries, so one can
// be exchanged for a function with the same parameters and set back by this call.
void ResetReliefFilterDialogs() {
  TReliefFilterDialogs& d = ReliefFilterDialogs();
  d.RunMenu = [](TMenuRec& menu) { RunMenu(menu); };
  d.AskOneValue = AskOneValueDefault;
  d.AskRealSpinner = [](const std::string& caption, int16_t row, float& value, float min,
                        float max, float step, uint8_t& exitCode) {
    AskRealSpinner(caption, row, value, min, max, step, exitCode);
  };
  d.RunFieldDialog = RunClosingDialogDefault;
}

void ShowFilterCount(int32_t count) {
  std::string n;
  // The count passes through a float, which holds whole numbers exactly up to 16777216. The delay
  // keeps the text standing before the caller redraws.
  RealToText(0, 3, n, float(count));
  WriteTextCell(1, 2, n + " " + GetText(kCountText, 39), false, 274, 261);
  Delay(500);
}

// --- Items 1 to 6 ---------------------------------------------------------------------------

void RemoveSpikesCommand() {
  float threshold = 0.1f;
  uint8_t exit = 0;
  ReliefFilterDialogs().AskOneValue(GetText(kSpikeTitle, -39), GetText(kSpikeLabel, -39),
                                    threshold, exit);
  // The range test is negated as a whole so that NaN is refused too: it fails each comparison, and
  // separate tests for too small and too large would let it through.
  if (exit == kCancelled || !(threshold >= kLeastThreshold && threshold <= kLargestThreshold))
    return;
  int32_t count = 0;
  if (RunFilter([&] { RemoveReliefSpikes(Backup(), Current(), count, threshold); })) {
    RecomputeReliefFileRange(Current());
    ShowFilterCount(count);
  }
  // Runs after a failure as well, to show the relief that was put back.
  Redraw();
}

void MedianFilterCommand() {
  int32_t count = 0;
  if (RunFilter([&] { MedianFilterReliefFile(Backup(), Current(), count); })) {
    RecomputeReliefFileRange(Current());
    ShowFilterCount(count);
  }
  Redraw();
}

void SmoothReliefCommand(uint8_t kernel) {
  RunFilter([&] { SmoothReliefFile(Backup(), Current(), kernel); });
  Redraw();
}

void RefineReliefCommand() {
  RunFilter([&] {
    // Deleted inside the filter, thus after the relief has moved, and not at all when that move
    // failed.
    DeleteReliefTempFiles();
    RefineReliefFile(Backup(), Current(), kRefineKernel);
  });
  Redraw();
}

void LimitCurvature(uint8_t redraw, float x) {
  if (RunFilter([&] { LimitReliefCurvature(Backup(), Current(), x); }))
    RecomputeReliefFileRange(Current());
  if (redraw != 0) Redraw();
}

void LimitCurvatureCommand() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  float v = 25;
  uint8_t exit = 0;
  ReliefFilterDialogs().AskRealSpinner("1%..100%", kSpinnerRow, v, 1, 100, 2, exit);
  if (exit == kCancelled) return;
  // The percentage becomes a length that grows with the cell: 25 with a CellX of 0.1 gives 252 *
  // 0.1 / 2 = 12.6. The range 1 to 100 spans 6 to 501 cell widths.
  LimitCurvature(1, (10 * v + 2) * h.CellX / 2);
}

// --- Item 7 ---------------------------------------------------------------------------------

void BallOffset(uint8_t kernelMode, float radius) {
  // Does without RunFilter, as the outcome of ToolShapeFilter is fetched with TakeReliefResult,
  // where 0 is success. On another result the message is shown and the backup renamed back; the
  // parked relief is released either way.
  RenameReliefToBak();
  ToolShapeFilter(Backup(), Current(), kernelMode, 0, 0, radius, radius);
  const int32_t result = TakeReliefResult();
  if (result != 0) {
    ShowReliefResultMessage(result);
    RenameWorkFile(Backup(), Current());
  } else {
    RecomputeReliefFileRange(Current());
  }
  ReleaseParkedRelief(Backup());
}

void BallOffsetCommand() {
  if (!HasRelief()) return;
  float v = 10;
  uint8_t exit = 0;
  ReliefFilterDialogs().AskRealSpinner("1%..100%", kSpinnerRow, v, 1, 100, 2, exit);
  if (exit == kCancelled) return;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // 10 percent with a CellX of 0.1 gives 12 * 0.1 / 2 = 0.6; the spinner's range spans 1.5 to 51
  // cell widths. The header is read above because BallOffset renames the relief away.
  BallOffset(2, (v + 2) * h.CellX / 2);
  Redraw();
}

// --- Item 8: the tool closing ---------------------------------------------------------------

void ApplyToolShape(uint8_t kernelMode, uint8_t shape, const std::string& source, float radius,
                    const std::string& destination) {
  // A flat tool passes its radius right after the kernel mode, a ball two places later; the last
  // argument is the radius for both. A failure is shown at once and kept in PendingErrorCode,
  // which ReliefToolClosing tests between its steps.
  if (shape == 0)
    ToolShapeFilter(source, destination, kernelMode, radius, 0, 0, radius);
  else
    ToolShapeFilter(source, destination, kernelMode, 0, 0, radius, radius);
  const int32_t result = TakeReliefResult();
  if (result != 0) {
    ShowReliefResultMessage(result);
    PendingErrorCode = kOffsetFailed;
  }
}

bool AskToolCorrection(float& radius, int16_t& kernelMode, uint8_t& shape) {
  // Codes and choices differ: shapes 0 and 1 are choices 1 and 2, and so are kernel modes 2 and 3.
  // A stored mode other than 3 appears as the first choice and, if kept, comes back as 2.
  TFieldDescArray f;
  f[0].Label = GetText(kRadiusLabel, -39);
  f[0].Kind = 'S';
  f[0].Width = 8;
  f[0].Decimals = 3;
  f[0].Min = kLeastRadius;
  f[0].Max = kLargestRadius;
  // Section 48 starts out as zeros (and is shared): show a value in range.
  f[0].Value = std::isfinite(radius) ? std::clamp(radius, kLeastRadius, kLargestRadius)
                                     : kLeastRadius;
  ChoiceField(f[1], kShapeLabel, shape == 1 ? 2.0f : 1.0f, kFlatText, kBallText);
  ChoiceField(f[2], kModeLabel, kernelMode == 3 ? 2.0f : 1.0f, kFullModeText,
              kSeparableModeText);
  ReliefFilterDialogs().RunFieldDialog(GetText(kClosingTitle, -20) + " 2", f, 3);
  // The dialog's exit code comes back in the Decimals of the array's last record. A cancel leaves
  // the three references unchanged.
  if (f[kFieldRecordCount - 1].Decimals == kCancelled) return false;
  radius = f[0].Value;
  shape = uint8_t(std::clamp<long>(std::lround(f[1].Value) - 1, 0, 1));
  kernelMode = std::lround(f[2].Value) == 2 ? 3 : 2;
  return true;
}

// Offsets the relief by the tool shape, mirrors it, offsets it again and mirrors it back.
// PendingErrorCode has to be 0 on entry, since a leftover code would end the run after the border
// step. That step already overwrites the current relief, so after a failure the caller must bring
// the backup back.
void ReliefToolClosing(uint8_t kernelMode, uint8_t shape, uint8_t redraw, float radius) {
  TReliefModeGuard guard;
  ModuleMode = -1;
  DrawIdleStatusLine();
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // Worked out before the border is added: the frame gives the border its height and later the box
  // that cuts the result back to the old extent.
  TElementRec frame[2]{};
  ReliefFrame(h, frame, ZWarning != 0);
  SaveReliefBackup();
  DeleteReliefTempFiles();
  const auto failed = [] { return PendingErrorCode > 0; };
  ReliefState = 0;
  AddBorderToReliefFile(kFixedBorder, Backup(), Current(), frame[0].Z, radius);
  // Carried over because the failed test looks at PendingErrorCode alone; a code that is already
  // set is kept.
  if (ReliefState != 0 && PendingErrorCode <= 0) PendingErrorCode = ReliefState;
  ReliefState = 0;
  if (failed()) return;
  ApplyToolShape(kernelMode, shape, Current(), radius, WorkTmr());
  if (failed()) return;
  // The second mirror must undo the first, so both take the range the
  // first one found (MirrorRelief rescans the file it mirrored).
  TReliefHeader first{};
  ReadReliefFileHeader(WorkTmr(), first);
  MirrorRelief(WorkTmr(), 3);
  if (!failed()) ApplyToolShape(kernelMode, shape, WorkTmr(), radius, WorkBak());
  if (!failed()) {
    TReliefHeader offset{};
    ReadReliefFileHeader(WorkBak(), offset);
    offset.MinHeight = first.MinHeight;
    offset.MaxHeight = first.MaxHeight;
    WriteReliefFileHeader(WorkBak(), offset);
    MirrorReliefFile(WorkBak(), WorkTmr(), 3);
  }
  if (!failed()) {
    TBoxRec box{};
    box.Min.X = frame[0].X;
    box.Min.Y = frame[0].Y;
    box.Max.X = frame[1].X + h.CellX;
    box.Max.Y = frame[1].Y + h.CellY;
    const TReliefCellRange cells = ReliefCellRange(WorkTmr(), box);
    ModuleMode = 1;
    // Move the origin with the cut, so the relief stays where it was.
    if (RunReliefPass(WorkTmr(), Current(), cells, 1, 0)) {
      if (redraw != 0)
        ReliefFileRoutines().SetViewAndRedraw(Current(), WorkArea, kReliefView);
    } else if (PendingErrorCode <= 0) {
      // A failed cut that set no code of its own gets one here, or ReliefToolClosingCommand would
      // not restore the backup.
      PendingErrorCode = kOffsetFailed;
    }
    ReliefState = 0;
  }
  DeleteFileIfExists(WorkTmr());
  DeleteFileIfExists(WorkBak());
}

void ReliefToolClosingCommand() {
  if (!HasRelief()) return;
  PendingErrorCode = 0;
  uint8_t s[kToolClosingBytes]{};
  // The whole section is read, three values in it are changed and all of it is written, so its
  // other bytes survive. The values move by memcpy because a byte offset need not be aligned for
  // them. They are stored before the closing runs and stay stored when it fails.
  ReadSection(kToolClosingSection, s, sizeof s);
  float radius = 0;
  int16_t mode = 0;
  std::memcpy(&radius, s + kClosingRadiusByte, sizeof radius);
  std::memcpy(&mode, s + kClosingModeByte, sizeof mode);
  uint8_t shape = s[kClosingShapeByte];
  if (!AskToolCorrection(radius, mode, shape)) return;
  std::memcpy(s + kClosingRadiusByte, &radius, sizeof radius);
  std::memcpy(s + kClosingModeByte, &mode, sizeof mode);
  s[kClosingShapeByte] = shape;
  WriteSection(kToolClosingSection, s, sizeof s);
  ReliefToolClosing(uint8_t(mode & 0xFF), shape, 1, radius);
  if (PendingErrorCode > 0) {
    RestoreFromBackup();
    Redraw();
  }
}

// --- The menu -------------------------------------------------------------------------------

void ReliefFilterMenu() {
  if (!HasRelief()) return;
  TMenuInfoLines info;
  for (int i = 0; i < 3; ++i) info[size_t(i)] = GetText(int16_t(kFirstInfoText + i), -39);
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(kMenuTitle, -39);
  menu.InfoLines = &info;
  menu.Style = 3;
  const struct {
    std::string Text;
    const char* Icon;
  } items[9] = {
      {GetText(1348, -39), "BAHNGLAE"},
      {GetText(1349, -39), "BAHNGLAE"},
      {GetText(1350, -39), "RelFiltern"},
      {GetText(1350, -39) + " " + GetText(1047, -39), "RelFiltern"},
      {GetText(2435, -39), "RelFiltern"},
      {GetText(1971, -39), "RelFiltern"},
      {GetText(kClosingTitle, -20) + " 1", "RelFiltern"},
      {GetText(kClosingTitle, -20) + " 2", "STL3DSystems"},
      {GetText(kHelpText, -39), "HILFE_W"},
  };
  // The table counts from 0 and the menu's entries from 1, so the last row, the help with its own
  // colour, is item 9.
  for (size_t i = 0; i < 9; ++i) {
    menu.Items[i + 1] = items[i].Text;
    menu.Icons[i + 1] = items[i].Icon;
    menu.Colours[i + 1] = i < 8 ? kFilterColours : kHelpColours;
  }
  menu.Selected = 1;
  ReliefFilterDialogs().RunMenu(menu);
  const int16_t item = menu.Selected;
  // Taken before the command asks for its values, so a dialog that is then cancelled has made a
  // copy too. Help and a menu left without a choice make none.
  if (item >= 1 && item <= 8) SaveReliefUndoCopy();
  switch (item) {
    case 1: RemoveSpikesCommand(); break;
    case 2: MedianFilterCommand(); break;
    case 3: SmoothReliefCommand(5); break;
    case 4: SmoothReliefCommand(7); break;
    case 5: RefineReliefCommand(); break;
    case 6: LimitCurvatureCommand(); break;
    case 7: BallOffsetCommand(); break;
    case 8: ReliefToolClosingCommand(); break;
    case 9:
      HideCursor();
      CursorMode = kArrowCursorMode;
      ShowHelpEntry(kHelpEntry);
      break;
    default: break;
  }
  ClearProgressBar();
}

}  // namespace zarn
