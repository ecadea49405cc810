// The relief against the background relief (see relief_difference.h).
#include "relief/filter/relief_difference.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint16_t kTextNoData = 42;
// The menu title; the four choices follow it.
constexpr int16_t kTitleText = 9696;

// Height step and Z offset may differ between the two files, because CombineWithBackground turns
// both into mm before it combines them. Flag has to agree, so one test of the relief's own Flag
// settles the cell type of both.
bool SameGrid(const TReliefHeader& a, const TReliefHeader& b) {
  return a.Format == b.Format && a.Flag == b.Flag && a.Rows == b.Rows &&
         a.Columns == b.Columns && a.OriginX == b.OriginX && a.OriginY == b.OriginY;
}

}  // namespace

void ReliefDifferenceCommand() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(kTitleText, -20);
  for (int16_t i = 1; i <= 4; ++i) menu.Items[size_t(i)] = GetText(int16_t(kTitleText + i), -39);
  menu.Selected = 1;
  RunMenu(menu);
  const int16_t item = menu.Selected;
  // The fourth choice skips the background's data check and the restore copy: it reads the current
  // relief and creates the background anew, so none has to exist beforehand.
  if (item == 4) {
    ShiftReliefIntoBackground(CurrentReliefName(), BackgroundReliefName(), 2, 2);
  } else if (item >= 1 && item <= 3) {
    if (!ReliefFileHasData(BackgroundReliefName())) {
      ShowError(kTextNoData);
      return;
    }
    // The relief is changed in place: without a whole backup (a failed copy
    // shows the write error and leaves the backup before) it is not touched.
    if (!HoldReliefRestoreCopy()) return;
    CombineWithBackground(BackgroundReliefName(), uint8_t(item - 1));
    ReliefFileRoutines().RedrawDrawing(CurrentReliefName(), kReliefView);
  }
}

void CombineWithBackground(const std::string& backgroundName, uint8_t mode) {
  TFileVar rf, bf;
  if (!FileExists(CurrentReliefName()) || !FileExists(backgroundName)) return;
  if (!OpenByteFile(rf, CurrentReliefName(), 2)) return;
  if (!OpenByteFile(bf, backgroundName, 0)) {
    Close(rf);
    return;
  }
  TReliefHeader h{}, b{};
  const bool read = ReadExactly(rf, &h, sizeof h) && ReadExactly(bf, &b, sizeof b);
  if (read) {
    CheckReliefHeader(h);
    CheckReliefHeader(b);
  }
  // The cells below are handled as 2-byte counts, so a float relief is refused here, before the
  // first cell is written.
  if (!read || !SameGrid(h, b) || h.Flag == kFloatReliefFlag) {
    Close(rf);
    Close(bf);
    return;
  }
  const int32_t columns = h.Columns;
  const uint32_t bytes = uint32_t(columns) * 2;
  std::vector<int16_t> row(columns), back(columns);
  // Both start at 0, so the range in the header takes in 0 even when the combined cells all lie on
  // one side of it: counts 40 to 90 give 0 to 90.
  int32_t low = 0, high = 0;
  const double step = h.HeightStep, zoff = h.ZOffset;
  OpenProgressBar(h.Rows);
  for (int32_t r = 0; r < h.Rows; ++r) {
    AdvanceProgressBarTimed(r);
    const int64_t at = kReliefHeaderBytes + int64_t(r) * bytes;
    // Reading a row moves the file position past it, so the position is set again before the row
    // is written back over itself. The background needs no seek, as its rows are read one after
    // another behind its header.
    Seek64(rf, at);
    if (!ReadExactly(rf, row.data(), bytes) || !ReadExactly(bf, back.data(), bytes)) break;
    for (int32_t j = 0; j < columns; ++j) {
      // A hole in either relief has no height to combine.
      if (row[j] < kLowestSetCell || back[j] < kLowestSetCell) {
        row[j] = kEmptyReliefCell;
        continue;
      }
      // Each file's counts become mm with its own step and offset, and the result goes back
      // through the relief's. In mode 0 with Z offsets 0 and steps 0.01 and 0.02, counts 500 and
      // 300 are 5 mm and 6 mm; the difference of -1 mm becomes count -100.
      const float hv = float(zoff + step * row[j]);
      const float bv = float(double(b.ZOffset) + double(b.HeightStep) * back[j]);
      const float m = mode == 0 ? hv - bv : mode == 1 ? hv + bv : 2 * hv - bv;
      const int16_t c = HeightToCount((double(m) - zoff) / step);
      row[j] = c;
      if (c > high)
        high = c;
      else if (c < low)
        low = c;
    }
    Seek64(rf, at);
    if (!WriteExactly(rf, row.data(), bytes)) break;
    if (CheckEscAbort()) break;
  }
  ClearProgressBar();
  h.MinHeight = int16_t(low);
  h.MaxHeight = int16_t(high);
  Seek64(rf, 0);
  WriteExactly(rf, &h, sizeof h);
  Close(rf);
  Close(bf);
}

void ShiftReliefIntoBackground(const std::string& sourceName, const std::string& destinationName,
                               int32_t columnShift, int32_t rowShift) {
  if (columnShift == 0 && rowShift == 0) return;
  if (columnShift < 0 || rowShift < 0 || !FileExists(sourceName)) return;
  TFileVar in, out;
  TReliefHeader h{};
  if (!OpenByteFile(in, sourceName, 0)) return;
  if (!ReadExactly(in, &h, sizeof h)) {
    Close(in);
    return;
  }
  CheckReliefHeader(h);
  // A shift as large as the relief would make the copy below start or end outside the row, or
  // leave no row to read. It is turned down before the destination is created.
  if (rowShift >= h.Rows || columnShift >= h.Columns || !CreateByteFile(out, destinationName)) {
    Close(in);
    return;
  }
  const int32_t columns = h.Columns;
  const uint32_t bytes = uint32_t(columns) * 2;
  bool ok = WriteExactly(out, &h, sizeof h);
  std::vector<int16_t> row(columns), moved(columns);
  Seek64(in, kReliefHeaderBytes + int64_t(rowShift) * bytes);
  for (int32_t r = rowShift; ok && r < h.Rows; ++r) {
    if (!ReadExactly(in, row.data(), bytes)) {
      ok = false;
      break;
    }
    // With five columns and a shift of 2, the row a b c d e becomes 0 0 a b c and the last two
    // cells drop out. A 0 is a count, standing for the height of the Z offset, and not a hole.
    std::fill(moved.begin(), moved.begin() + columnShift, int16_t(0));
    std::copy(row.begin(), row.end() - columnShift, moved.begin() + columnShift);
    ok = WriteExactly(out, moved.data(), bytes);
    if (ok && CheckEscAbort()) ok = false;
  }
  if (ok) {
    // The source ran out rowShift rows early; these rows bring the destination up to the row count
    // in its copied header.
    std::fill(moved.begin(), moved.end(), int16_t(0));
    for (int32_t r = 0; ok && r < rowShift; ++r) ok = WriteExactly(out, moved.data(), bytes);
  }
  Close(in);
  Close(out);
}

}  // namespace zarn
