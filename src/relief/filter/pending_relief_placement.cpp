// Least forms (see pending_relief_placement.h).
#include "relief/filter/pending_relief_placement.h"

#include "shell/pending_commands.h"
#include <algorithm>
#include <string>

#include "foundation/element_records.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/view_commands.h"
#include "ui/world_view.h"
#include "ui/drawing_frame.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefViewType = 7;
constexpr uint16_t kTextWriteFailed = 8;
constexpr int16_t kTextSizeX = 1742;  // then Y and Z
constexpr int16_t kTextSizeTitle = 1748;
constexpr float kLeastReliefSize = 0.1f;
constexpr float kLargestReliefSize = 10000.0f;

}  // namespace

void ReliefVolumeCommand() { ShowNotAvailableNote(); }
void ReliefPlacementMenu() { ShowNotAvailableNote(); }
void ReliefScaleMenu(uint8_t) { ShowNotAvailableNote(); }
void ReliefZPositionMenu() { ShowNotAvailableNote(); }
void ExtractWithLimitsCommand() { ShowNotAvailableNote(); }
void ReliefDifferenceCommand() { ShowNotAvailableNote(); }
void RuledSurfaceMenu() { ShowNotAvailableNote(); }
void ScaleMirrorTiltMenu(uint8_t) { ShowNotAvailableNote(); }


// --- Relief headers and the view ----------------------------------------------------------

void ScaleReliefHeader(char mode, float x, float y, float z) {
  // Checked before the file is read, so another mode causes no file access.
  if (mode != 'M') return;
  TReliefHeader h{};
  const std::string name = CurrentReliefName();
  ReadReliefFileHeader(name, h);
  CheckReliefHeader(h);
  // The size runs between the outer cell centres: 101 columns have 100 gaps, so x = 50 gives cells
  // of 0.5 mm. A single column has no gap and keeps its old cell size.
  if (h.Columns >= 2) h.CellX = x / float(h.Columns - 1);
  if (h.Rows >= 2) h.CellY = y / float(h.Rows - 1);
  // Taken in 32 bits, since counts from -20000 to 20000 span 40000, more than a signed 16-bit
  // value holds.
  const int32_t range = int32_t(h.MaxHeight) - h.MinHeight;
  if (range >= 1) h.HeightStep = z / float(range);
  // Both limits are recomputed from the step just set, so that counts, step and mm values in the
  // header agree.
  h.MinZ = float(h.MinHeight) * h.HeightStep;
  h.MaxZ = float(h.MaxHeight) * h.HeightStep;
  WriteReliefFileHeader(name, h);
}

void SetReliefHeightStep(float height) {
  TReliefHeader h{};
  const std::string name = CurrentReliefName();
  ReadReliefFileHeader(name, h);
  const int32_t range = int32_t(h.MaxHeight) - h.MinHeight;
  // A flat relief has range 0 and would divide by zero, so its step becomes the height itself.
  // Counts 0 to 250 and a height of 0.5 give a step of 0.002.
  h.HeightStep = range >= 2 ? height / float(range) : height;
  h.MinZ = float(h.MinHeight) * h.HeightStep;
  h.MaxZ = float(h.MaxHeight) * h.HeightStep;
  WriteReliefFileHeader(name, h);
}

void ScaleReliefCommand(char mode, uint8_t /*keepView*/) {
  if (mode != 'M' || !ReliefFileHasData(CurrentReliefName())) return;
  TElementRec frame[2]{};
  CurrentReliefFrame(frame, false);
  const float sizes[3] = {frame[1].X - frame[0].X, frame[1].Y - frame[0].Y,
                          frame[1].Z - frame[0].Z};
  TFieldDescArray f;
  for (size_t i = 0; i < 3; ++i) {
    f[i].Label = GetText(int16_t(kTextSizeX + i), -39);
    f[i].Kind = 'R';
    f[i].Width = 8;
    f[i].Decimals = 3;
    f[i].Min = kLeastReliefSize;
    f[i].Max = kLargestReliefSize;
    // The preset must lie within the field's own limits: a flat relief with a Z size of 0 is
    // offered as 0.1.
    f[i].Value = std::clamp(sizes[i], kLeastReliefSize, kLargestReliefSize);
  }
  ReliefFileRoutines().RunFieldDialogPlain(GetText(kTextSizeTitle, -39), f, 3);
  // The exit code is read from the Decimals of the last record in the array, not from one of the
  // three fields shown.
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  ScaleReliefHeader('M', f[0].Value, f[1].Value, f[2].Value);
}

void WriteReliefHeaderKeepingBackup(const TReliefHeader& header) {
  // A true return counts as failure here. The copy must precede the write, because the header is
  // changed in place.
  if (CopyFileBlocks(CurrentReliefName(), ReliefBackupName())) {
    ShowError(kTextWriteFailed);
    return;
  }
  WriteReliefFileHeader(CurrentReliefName(), header);
}

void FitWorkAreaToRelief(bool redraw) {
  TElementRec frame[2]{};
  CurrentReliefFrame(frame, false);
  // An Op of 0 is taken as no frame; the work area and the view then stay as they are.
  if (frame[0].Op == 0) return;
  WorkArea.Min = {1, frame[0].X, frame[0].Y};
  WorkArea.Max = {5, frame[1].X, frame[1].Y};
  SaveWorkArea();
  if (redraw) {
    ReliefFileRoutines().SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefViewType);
  } else {
    FitViewToBox(WorkArea);
  }
}

void RestoreReliefView() { FitWorkAreaToRelief(true); }

void SetReliefZOffset(uint8_t kind) {
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName(), h);
  // With a minimum of -200 and a step of 0.01 the offset is 2 mm. A kind other than 1 or 2 changes
  // no field, yet the backup and the header are still written.
  if (kind == 1) h.ZOffset = -float(h.MinHeight) * h.HeightStep;
  if (kind == 2) h.ZOffset = -float(h.MaxHeight) * h.HeightStep;
  WriteReliefHeaderKeepingBackup(h);
}

}  // namespace zarn
