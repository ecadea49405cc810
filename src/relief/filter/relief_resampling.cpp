/*
 * Makes a relief coarser by a factor and runs the two dialogs that ask for it. A dialog turns its
 * value into a factor; the current relief is then moved to its backup, loaded from there, reduced
 * in memory and saved under its own name. A reduction that cannot be written brings the backup
 * back, so the move has to come before the resampling. The dialog's paint routine finds its state
 * through one file-wide pointer, valid only while the dialog runs. The notice for the Z warning
 * setting is handled here too.
 */
#include "relief/filter/relief_resampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "construct/relief_projection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr int16_t kTitleText = 3940;
constexpr int16_t kFirstLineText = 461, kSecondLineText = 462;
constexpr int16_t kPercentText = 463, kCellSizeText = 2146;
constexpr int16_t kWarningText = 2045, kWarningMoreText = 2331;
constexpr int16_t kDisplaySection = 3;
constexpr size_t kDisplaySectionBytes = 122;
constexpr int16_t kDialogWidth = 384, kDialogHeight = 128;
constexpr int16_t kFieldColumnOffset = 34;  // text cells from the window's left edge
constexpr int16_t kBlack = 274;
// The largest factor that still counts as a reduction of the cell size.
constexpr float kLeastCellReduction = 0.995f;
constexpr uint16_t kWriteErrorText = 8;

}  // namespace

void ResampleRaster(TReliefRaster& raster, float factor) {
  // Written as a negated comparison so that a NaN factor is refused as well. Factor 1 is let
  // through and yields a raster of the same size.
  if (!(factor > 0.0f) || factor > 1.0f || !raster.HasRows()) return;
  const TReliefHeader& old = raster.Header;
  // The header and the memory held may disagree, so the smaller count bounds the reading.
  const int32_t rows = std::min<int32_t>(old.Rows, raster.RowCount());
  const int32_t columns = std::min<int32_t>(old.Columns, raster.CellColumns);
  if (rows < 1 || columns < 1) return;
  // Halves round to the even number in the default rounding mode: 5 rows at 0.5 give 2.5 and so 2.
  // At least one row and one column remain.
  const int32_t newRows = std::max<int32_t>(int32_t(std::nearbyint(double(rows) * factor)), 1);
  const int32_t newColumns =
      std::max<int32_t>(int32_t(std::nearbyint(double(columns) * factor)), 1);
  TReliefRaster out;
  out.Header = old;
  out.Header.Rows = uint16_t(newRows);
  out.Header.Columns = uint16_t(newColumns);
  // Derived from the rounded count and not from the factor, so the frame is kept: 5 columns of
  // size 2 become 2 columns of size 5, both 10 wide.
  out.Header.CellX = float(double(columns) * old.CellX / newColumns);
  out.Header.CellY = float(double(rows) * old.CellY / newRows);
  // The result is built beside the source, so a failed allocation leaves the raster unchanged.
  if (!AllocReliefRaster(out)) return;
  ClearReliefRaster(out, 0.0);
  // Source column of each target cell, never behind the last one.
  std::vector<int32_t> map(size_t(newColumns) + 2);
  for (size_t t = 0; t < map.size(); ++t)
    map[t] = std::min<int32_t>(int32_t(std::nearbyint(double(t) / factor)), columns - 1);
  std::vector<float> row(size_t(std::max(raster.CellColumns, newColumns)));
  int32_t n = 0;
  for (int32_t s = 0; s < rows && n < newRows; ++s) {
    // Skips a source row until its rounded target position reaches row n. Ten rows at 0.5 pick the
    // rows 0, 2, 3, 6 and 7; skipped rows are not merged into their neighbours.
    if (int32_t(std::nearbyint(double(s) * factor)) < n) continue;
    ReadRasterRow(raster, s, row.data());
    // In place: a reduction's map never points behind the cell written.
    int32_t p = -1;
    for (int32_t t = 0; t < newColumns; ++t) {
      const int32_t m = map[size_t(t)];
      float h = row[size_t(m)];
      // Takes in the source columns passed over since the last target cell. At 0.5 the map runs 0,
      // 2, 4, so target 1 is the highest of columns 1 and 2, and target 2 of columns 3 and 4.
      for (int32_t c = p + 1; c <= m; ++c) h = std::max(h, row[size_t(c)]);
      row[size_t(t)] = h;
      p = std::max(p, m);
    }
    WriteRasterRow(out, n, row.data());
    ++n;
  }
  // `old` refers to the header inside `raster`, so it must not be read for source values from here
  // on.
  FreeReliefRaster(raster);
  raster = std::move(out);
}

// A factor that ResampleRaster refuses still counts as written: the raster is then saved as it was
// loaded.
TResampleResult ResampleReliefFile(const std::string& source, const std::string& destination,
                                   float factor) {
  TReliefRaster raster;
  LoadRasterFile(source, raster);
  if (!raster.HasRows()) return TResampleResult::NotLoaded;
  ResampleRaster(raster, factor);
  const bool written = SaveRasterFile(raster, destination, false);
  FreeRaster(raster);
  return written ? TResampleResult::Written : TResampleResult::WriteFailed;
}

void ReduceCurrentRelief(float factor) {
  MoveReliefToBackup();
  const TResampleResult result = ResampleReliefFile(ReliefBackupName(), CurrentReliefName(), factor);
  // A relief too small to load (or refused) is not written, and one that
  // could not be written is no relief: either way the relief comes back as
  // it was, the failed write with its error.
  if (result == TResampleResult::WriteFailed) {
    RestoreReliefBackup();
    ShowError(kWriteErrorText);
    return;
  }
  // NotLoaded also arrives here, with no result written. The range is rescanned only for a kept
  // result, because the skipped rows may have held the lowest or highest cell.
  if (KeepWrittenReliefResult()) RecomputeReliefFileRange(CurrentReliefName());
}

// --- The two reduction dialogs --------------------------------------------------------------

namespace {

struct TReductionDialog {
  TWindowRec Window;
  TButtonRec Cancel, Ok;
  int16_t LastText = kPercentText;
};

// The paint routine takes no arguments and reaches the dialog through this. It points at a local
// of RunReductionDialog and must be null again before that returns.
TReductionDialog* Shown = nullptr;

int16_t FirstRow(const TWindowRec& w) { return int16_t(w.Y1 / 16 + 2); }
int16_t FieldColumn(const TWindowRec& w) { return int16_t(w.X1 / 8 + kFieldColumnOffset); }

// Drawing the two buttons also fills in their areas, which the click tests rely on; it therefore
// has to run once before the loop starts.
void PaintReduction() {
  if (Shown == nullptr) return;
  TReductionDialog& d = *Shown;
  const TWindowRec& w = d.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kTitleText, 29));
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Ok);
  SetColor(kBlack);
  SetTransparentText(true);
  const int16_t lines[3] = {kFirstLineText, kSecondLineText, d.LastText};
  for (int i = 0; i < 3; ++i)
    OutTextArial(w.X1 + 8, (FirstRow(w) + i) * 16, GetText(lines[i], -39));
}

// The value edited between the bounds; true when confirmed.
bool RunReductionDialog(int16_t lastText, float& value, float low, float high) {
  TReductionDialog d;
  d.LastText = lastText;
  TWindowRec& w = d.Window;
  w.X1 = int16_t(std::max(0, (ScreenLastColumn + 1 - kDialogWidth) / 2));
  // Rounded down to a multiple of 16 because lines and field are placed by text rows: 236 becomes
  // 224, and the first line stands in row 224 / 16 + 2 = 16.
  w.Y1 = int16_t(std::max(0, (ScreenLastRow + 1 - kDialogHeight) / 2) / 16 * 16);
  w.X2 = int16_t(w.X1 + kDialogWidth);
  w.Y2 = int16_t(w.Y1 + kDialogHeight);
  w.Rows = int16_t(kDialogHeight / 16);
  Shown = &d;
  OpenWindowWithPaint(PaintReduction, w);
  PaintReduction();
  uint8_t result = 0;
  while (result == 0) {
    uint8_t exit = kExitNone;
    // The field takes the upper bound before the lower, the reverse of this function's own
    // parameters. An exit that matches no branch below opens the field again with the value
    // reached so far.
    EditRealField3(value, FieldColumn(w), int16_t(FirstRow(w) + 2), high, low, exit);
    if (MouseButtonState == kButtonRight || exit == kExitCancel) {
      result = kExitCancel;
    } else if (MouseButtonState == kButtonLeft) {
      if (ButtonContains(d.Cancel, MouseX, MouseY)) {
        result = kExitCancel;
      } else if (ButtonContains(d.Ok, MouseX, MouseY)) {
        result = kExitAccept;
      } else if (MouseY >= w.Y1 && MouseY < w.Y1 + 28 && MouseX >= w.X1 && MouseX <= w.X2) {
        DragWindow(w);
      }
    } else if (exit == kExitAccept) {
      result = kExitAccept;
    }
  }
  WaitMouseRelease();
  CloseWindowWithPaint(w);
  Shown = nullptr;
  return result == kExitAccept;
}

void RunReduction(float factor) {
  DeleteReliefTempFiles();
  ReduceCurrentRelief(factor);
  ReliefFileRoutines().RedrawDrawing(CurrentReliefName(), kReliefView);
}

}  // namespace

void AskReductionPercent() {
  float value = 100.0f;
  if (!RunReductionDialog(kPercentText, value, 1.0f, 100.0f)) return;
  // 50 percent gives 0.5. The starting value of 100 gives 1 and so changes nothing when merely
  // confirmed.
  const float factor = std::fabs(value / 100.0f);
  if (factor > 0.0f && factor < 1.0f) RunReduction(factor);
}

void AskReductionCellSize() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  float value = h.CellX;
  // The present cell size is the lower bound, so cells can only grow, up to a hundred times.
  if (!RunReductionDialog(kCellSizeText, value, h.CellX, 100.0f * h.CellX)) return;
  if (value == 0.0f) return;
  // From cell size 2 to 2.5 the factor is 0.8 and the relief is reduced; to 2.005 it is about
  // 0.9975, above the limit, and nothing happens.
  const float factor = std::fabs(h.CellX / value);
  if (factor > 0.0f && factor < kLeastCellReduction) RunReduction(factor);
}

void EnableZWarning() {
  // The stored setting decides, not the ZWarning variable. The buffer starts zeroed, so a byte
  // that is not filled in counts as off.
  uint8_t display[kDisplaySectionBytes]{};
  ReadSection(kDisplaySection, display, sizeof display);
  if (display[kZWarningByte] != 0) return;
  ShowWarning(GetText(kWarningText, -39) + "\r\n" + GetText(kWarningMoreText, -39));
  SetZWarning(1);
}

}  // namespace zarn
