/*
 * Copies a box of cells out of a relief file into a new one, in counts or in float heights, and
 * masks a relief by closed contours before such a copy. A crop sends the kept rows to a work file
 * while it measures their range, then makes the target from that file. The contour cut builds a
 * masked copy of the whole relief and hands it to the crop. Failures travel through the global
 * ReliefState, which each crop or contour cut clears at its start and tests before going on.
 */
#include "relief/texture/relief_crop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/relief_bridge.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// The two work names must differ: the cut's masked copy is the crop's source and is still open
// while the crop fills its own work file.
constexpr const char* kCropWork = "SRELAR1.BAK";
constexpr const char* kCutWork = "SRELAR0.BAK";
constexpr int16_t kStateEmpty = 2;
constexpr int16_t kStateEsc = 1;

// The relief file layer's view of a file: header and cells through the
// quiet layer, every failure left in the relief state word.
bool ReadHeaderQuiet(TFileVar& f, TReliefHeader& h) {
  uint32_t got = 0;
  BlockReadQuiet(f, &h, sizeof h, got);
  return got == sizeof h;
}

bool ReadQuiet(TFileVar& f, void* p, size_t bytes) {
  uint32_t got = 0;
  BlockReadQuiet(f, p, uint32_t(bytes), got);
  // A short transfer that the layer gave no code for becomes 1011; a code already set is kept, so
  // the first failure is the one reported.
  if (got != bytes && ReliefState == 0) ReliefState = 1011;
  return got == bytes;
}

bool WriteQuiet(TFileVar& f, const void* p, size_t bytes) {
  uint32_t put = 0;
  BlockWriteQuiet(f, p, uint32_t(bytes), put);
  if (put != bytes && ReliefState == 0) ReliefState = 1011;
  return put == bytes;
}

void SeekQuietRecord(TFileVar& f, int64_t position) { unchecked::Seek(f, position); }

struct TCropBox {
  int32_t firstColumn, firstRow, columns, rows;
};

// Clamps the half-open box to the raster; false (state 2) when it holds
// no cell.
bool ClampCropBox(const TReliefHeader& h, int32_t firstColumn, int32_t firstRow,
                  int32_t lastColumn, int32_t lastRow, TCropBox& box) {
  firstColumn = std::max(firstColumn, 0);
  firstRow = std::max(firstRow, 0);
  lastColumn = std::min(lastColumn, int32_t(h.Columns) - 1);
  lastRow = std::min(lastRow, int32_t(h.Rows) - 1);
  // The last indexes are exclusive, so the size is a plain difference: columns 2 to 5 of a relief
  // 10 wide keep columns 2, 3 and 4.
  box = {firstColumn, firstRow, lastColumn - firstColumn, lastRow - firstRow};
  if (box.columns <= 0 || box.rows <= 0) {
    ReliefState = kStateEmpty;
    return false;
  }
  return true;
}

// The target header: the kept size, the Z offset raised by the lowest
// kept height, the range from 0 (or -1) and the origin moved when asked.
void CroppedHeader(TReliefHeader& h, const TCropBox& box, double least, double greatest,
                   uint8_t moveOrigin, uint8_t emptyBelow, int16_t leastCount,
                   int16_t greatestCount) {
  const uint16_t oldRows = h.Rows;
  h.Rows = uint16_t(box.rows);
  h.Columns = uint16_t(box.columns);
  // In CropRelief the cells lose what the offset gains: with a lowest count of 40 and a step of
  // 0.1, the offset grows by 4.0 and each set cell drops by 40.
  h.ZOffset = float(double(h.ZOffset) + least);
  h.MaxHeight = int16_t(greatestCount - leastCount);
  h.MinHeight = emptyBelow != 0 ? int16_t(-1) : int16_t(0);
  h.MinZ = float(double(h.MinHeight) * h.HeightStep);
  h.MaxZ = float(greatest - least);
  if (moveOrigin != 0) {
    h.OriginX = float(double(h.OriginX) + double(box.firstColumn) * h.CellX);
    // The origin lies at the bottom while rows count from the top, so it rises by the rows dropped
    // below the box. Of 100 rows, a box of 30 from row 10 leaves 60 below: OriginY grows by 60 x
    // CellY.
    h.OriginY = float(double(h.OriginY) +
                      double(int32_t(oldRows) - (box.firstRow + box.rows)) * h.CellY);
  }
}

// Opens the source and reads its repaired header; false with the state
// set (2 for a short header).
bool OpenCropSource(const std::string& source, TFileVar& in, TReliefHeader& h) {
  // ReliefState must be 0 on entry, or an old code would pass for a failed open. After false there
  // is nothing left for the caller to close.
  ResetFileQuiet(in, 1, 0);
  if (ReliefState != 0) return false;
  if (!ReadHeaderQuiet(in, h)) {
    CloseFileQuiet(in);
    ReliefState = kStateEmpty;
    return false;
  }
  CheckReliefHeaderQuiet(h);
  // The quiet repair marks more than 32768 columns; the crop itself can
  // take them, so only an unreadable header ends it.
  if (ReliefState == 1) ReliefState = 0;
  return true;
}

}  // namespace

bool RunReliefPass(const std::string& source, const std::string& target,
                   const TRasterCellBox& cells, uint8_t moveOrigin, uint8_t emptyBelow) {
  CropRelief(source, target, cells.LeftColumn, cells.TopRow, cells.RightColumn, cells.BottomRow,
             moveOrigin, emptyBelow);
  return ReliefState == 0;
}

bool RunReliefPass(const std::string& source, const std::string& target,
                   const TReliefCellRange& cells, uint8_t moveOrigin, uint8_t emptyBelow) {
  CropRelief(source, target, cells.firstColumn, cells.firstRow, cells.lastColumn, cells.lastRow,
             moveOrigin, emptyBelow != 0 ? 1 : 0);
  return ReliefState == 0;
}

// Two passes are needed because the lowest kept height must be known before the first target cell
// is written. The source is closed before the target is created, so a failure in the first pass
// leaves the target untouched.
void CropRelief(const std::string& source, const std::string& target, int32_t firstColumn,
                int32_t firstRow, int32_t lastColumn, int32_t lastRow, uint8_t moveOrigin,
                uint8_t emptyBelow) {
  ReliefState = 0;
  TFileVar in;
  Assign(in, source);
  TReliefHeader h{};
  if (!OpenCropSource(source, in, h)) return;
  TCropBox box{};
  if (!ClampCropBox(h, firstColumn, firstRow, lastColumn, lastRow, box)) {
    CloseFileQuiet(in);
    return;
  }
  // The kept rows into the intermediate file, with the range of their set
  // cells.
  TFileVar work;
  Assign(work, kCropWork);
  RewriteFileQuiet(work, 1);
  const size_t columns = h.Columns;
  std::vector<int16_t> row(columns);
  // The limits start crossed. If they are still crossed after the rows, the box held no set cell
  // and the range becomes 0 to 0.
  int32_t least = 32767, greatest = -32767;
  TReliefHeader wh = h;
  wh.Rows = uint16_t(box.rows);
  wh.Columns = uint16_t(box.columns);
  if (ReliefState == 0) WriteQuiet(work, &wh, sizeof wh);
  for (int32_t r = 0; r < box.rows && ReliefState == 0; ++r) {
    // The offset uses the source's width: row 10 of a relief 200 columns wide starts 10 x 200 x 2
    // = 4000 bytes after the header. The largest reliefs need the 64-bit product.
    SeekQuietRecord(in, kReliefHeaderBytes + (int64_t(box.firstRow + r) * h.Columns) * 2);
    if (!ReadQuiet(in, row.data(), columns * 2)) break;
    const int16_t* kept = row.data() + box.firstColumn;
    for (int32_t c = 0; c < box.columns; ++c)
      if (kept[c] >= kLowestSetCell) {
        least = std::min<int32_t>(least, kept[c]);
        greatest = std::max<int32_t>(greatest, kept[c]);
      }
    WriteQuiet(work, kept, size_t(box.columns) * 2);
  }
  CloseFileQuiet(in);
  if (greatest < least) least = greatest = 0;
  wh.MinHeight = int16_t(least);
  wh.MaxHeight = int16_t(greatest);
  wh.MinZ = float(least) * wh.HeightStep;
  wh.MaxZ = float(greatest) * wh.HeightStep;
  if (ReliefState == 0) {
    SeekQuietRecord(work, 0);
    WriteQuiet(work, &wh, sizeof wh);
  }
  CloseFileQuiet(work);
  if (ReliefState == 0) {
    // The target from the intermediate file: every set cell lowered by the
    // least, every empty cell the new min.
    ResetFileQuiet(work, 1, 0);
    TFileVar out;
    Assign(out, target);
    if (ReliefState == 0) RewriteFileQuiet(out, 1);
    TReliefHeader th = h;
    CroppedHeader(th, box, double(least) * h.HeightStep, double(greatest) * h.HeightStep,
                  moveOrigin, emptyBelow, int16_t(least), int16_t(greatest));
    TReliefHeader skip{};
    // This read serves to move the work file on to its first cell; the target's header is built
    // from the source's.
    if (ReliefState == 0 && ReadQuiet(work, &skip, sizeof skip)) WriteQuiet(out, &th, sizeof th);
    std::vector<int16_t> cells(static_cast<size_t>(box.columns));
    for (int32_t r = 0; r < box.rows && ReliefState == 0; ++r) {
      if (!ReadQuiet(work, cells.data(), cells.size() * 2)) break;
      // With a least of 40, a count of 55 becomes 15. Without emptyBelow an empty cell becomes 0
      // and can no longer be told from the lowest set cell.
      for (int16_t& v : cells)
        v = v < kLowestSetCell ? th.MinHeight : int16_t(int32_t(v) - least);
      WriteQuiet(out, cells.data(), cells.size() * 2);
    }
    CloseFileQuiet(out);
    CloseFileQuiet(work);
  }
  DeleteFileQuiet(kCropWork);
}

// The cells are copied unchanged, so one pass is enough: the finished header is written over the
// first one and the work file is renamed to the target. Empty cells keep their value; emptyBelow
// changes just the header's MinHeight.
void CropFloatRelief(const std::string& source, const std::string& target, int32_t firstColumn,
                     int32_t firstRow, int32_t lastColumn, int32_t lastRow, uint8_t moveOrigin,
                     uint8_t emptyBelow) {
  ReliefState = 0;
  TFileVar in;
  Assign(in, source);
  TReliefHeader h{};
  if (!OpenCropSource(source, in, h)) return;
  TCropBox box{};
  if (!ClampCropBox(h, firstColumn, firstRow, lastColumn, lastRow, box)) {
    CloseFileQuiet(in);
    return;
  }
  TFileVar work;
  Assign(work, kCropWork);
  RewriteFileQuiet(work, 1);
  TReliefHeader wh = h;
  wh.Rows = uint16_t(box.rows);
  wh.Columns = uint16_t(box.columns);
  if (ReliefState == 0) WriteQuiet(work, &wh, sizeof wh);
  std::vector<float> row(h.Columns);
  float least = 9999.999f, greatest = -9999.999f;
  for (int32_t r = 0; r < box.rows && ReliefState == 0; ++r) {
    SeekQuietRecord(in, kReliefHeaderBytes + (int64_t(box.firstRow + r) * h.Columns) * 4);
    if (!ReadQuiet(in, row.data(), row.size() * 4)) break;
    const float* kept = row.data() + box.firstColumn;
    for (int32_t c = 0; c < box.columns; ++c)
      if (kept[c] > kEmptyFloatCell && std::isfinite(kept[c])) {
        least = std::min(least, kept[c]);
        greatest = std::max(greatest, kept[c]);
      }
    WriteQuiet(work, kept, size_t(box.columns) * 4);
  }
  CloseFileQuiet(in);
  if (greatest < least) least = greatest = 0;
  const double step = h.HeightStep;
  // The header also needs the range in counts: 12.34 at a step of 0.1 gives 123. Clamping comes
  // first because the cast is undefined for values that do not fit.
  const int16_t leastCount = int16_t(std::clamp(std::nearbyint(least / step), -32767.0, 32767.0));
  const int16_t greatestCount =
      int16_t(std::clamp(std::nearbyint(greatest / step), -32767.0, 32767.0));
  TReliefHeader th = h;
  th.MinZ = least;
  th.MaxZ = greatest;
  // This call sets MinZ and MaxZ as if the cells had been lowered to start at 0, so the measured
  // range has to be put back after it.
  CroppedHeader(th, box, double(leastCount) * step, double(greatest), moveOrigin, emptyBelow,
                leastCount, greatestCount);
  // Cell values stay in mm: only the header moves.
  th.MinZ = least;
  th.MaxZ = greatest;
  if (ReliefState == 0) {
    SeekQuietRecord(work, 0);
    WriteQuiet(work, &th, sizeof th);
  }
  CloseFileQuiet(work);
  if (ReliefState == 0) RenameFileQuiet(kCropWork, target);
  DeleteFileQuiet(kCropWork);
}

void CutReliefByContours(const std::string& source, const std::string& target,
                         std::span<const TElementRec> contours, uint8_t moveOrigin,
                         const TPointBoxRec& box, int32_t count) {
  ReliefState = 0;
  TFileVar in;
  Assign(in, source);
  TReliefRaster frame;
  TReliefHeader& h = frame.Header;
  if (!OpenCropSource(source, in, h)) return;
  const size_t columns = h.Columns;
  // The masked copy, every cell empty to begin with.
  TFileVar masked;
  Assign(masked, kCutWork);
  RewriteFileQuiet(masked, 1);
  if (ReliefState == 0) WriteQuiet(masked, &h, sizeof h);
  {
    std::vector<int16_t> empty(columns, kEmptyReliefCell);
    for (int32_t r = 0; r < h.Rows && ReliefState == 0; ++r)
      WriteQuiet(masked, empty.data(), columns * 2);
  }
  // Both row buffers hold a whole row, however wide the relief.
  std::vector<int16_t> sourceRow(columns), maskedRow(columns);
  // One masked row is held in memory, and current is its stored number, -1 before the first. It is
  // saved when the scan reaches another row and once after the loop. After a failure or Esc
  // nothing is saved, so a half-read row cannot reach the file.
  int64_t current = -1;
  auto rowOffset = [&](int64_t r) { return kReliefHeaderBytes + r * int64_t(columns) * 2; };
  auto writeBack = [&] {
    if (current < 0 || ReliefState != 0) return;
    SeekQuietRecord(masked, rowOffset(current));
    WriteQuiet(masked, maskedRow.data(), columns * 2);
  };
  count = std::min<int32_t>(count, int32_t(contours.size()));
  if (count >= 4 && ReliefState == 0 && h.Rows > 0 && columns > 0) {
    double top = 0, bottom = 0;
    ScanRangeY(top, bottom, frame, box);
    std::vector<TCrossingRec> list;
    const double cellY = h.CellY;
    // The small allowance keeps the last line in the scan when repeated subtraction has left y
    // slightly below bottom.
    for (double y = top; y >= bottom - cellY * 0.001 && ReliefState == 0; y -= cellY) {
      int32_t crossings = 0;
      FloatRowCrossings(contours, count, list, crossings, float(cellY / 20), float(y));
      if (crossings <= 0) continue;
      // With 100 rows, origin 0 and CellY 0.5, y = 10 lies 20 rows up from the bottom row, which
      // is stored row 79.
      const int64_t fromBottom = RoundCellIndex((y - h.OriginY) / cellY);
      const int64_t stored = int64_t(h.Rows) - 1 - fromBottom;
      if (stored < 0 || stored >= h.Rows) continue;
      if (stored != current) {
        writeBack();
        current = stored;
        SeekQuietRecord(masked, rowOffset(current));
        ReadQuiet(masked, maskedRow.data(), columns * 2);
        SeekQuietRecord(in, rowOffset(current));
        ReadQuiet(in, sourceRow.data(), columns * 2);
        if (ReliefState != 0) break;
      }
      const int32_t screenY = WorldToScreenY(float(y));
      for (;;) {
        int32_t a = 0, b = 0;
        // The two rightmost crossings still flagged bound one inside stretch, then the next two.
        // Crossings at 10, 8, 5 and 2 copy 8 to 10 and 2 to 5, and the gap between them, such as a
        // hole, stays empty. A single crossing left over is dropped.
        MaxCrossingIndex(list, crossings, a);
        if (a >= crossings) break;
        list[size_t(a)].Flag = 0;
        MaxCrossingIndex(list, crossings, b);
        if (b >= crossings) break;
        list[size_t(b)].Flag = 0;
        const double larger = list[size_t(a)].Value, smaller = list[size_t(b)].Value;
        const int32_t first =
            std::max(0, RoundCellIndex((smaller - h.OriginX) / double(h.CellX)));
        const int32_t last = std::min(int32_t(columns) - 1,
                                      RoundCellIndex((larger - h.OriginX) / double(h.CellX)));
        if (first > last) continue;
        std::copy(sourceRow.begin() + first, sourceRow.begin() + last + 1,
                  maskedRow.begin() + first);
        DrawRasterSpan(&h, first, last, screenY);
      }
      // Esc is looked at once per scan line with crossings; its state ends the loop, blocks the
      // write-back and skips the crop, so no target is made.
      if (ReliefEscPressed()) ReliefState = kStateEsc;
    }
    writeBack();
  }
  CloseFileQuiet(masked);
  CloseFileQuiet(in);
  TRasterCellBox cells;
  BoxToRasterCells(frame, box, cells);
  // The state is tested first because CropRelief resets it to 0, which would hide an earlier
  // failure or Esc.
  if (ReliefState == 0)
    CropRelief(kCutWork, target, cells.LeftColumn, cells.TopRow, cells.RightColumn,
               cells.BottomRow, moveOrigin, 1);
  DeleteFileQuiet(kCutWork);
}

// The cut reads the relief from its backup name and writes the result under the current name, so
// the uncut relief stays whole until the outcome is known.
void CutReliefBySelection(uint8_t saveOnly) {
  std::vector<TElementRec> contours;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(contours, box, count);
  const std::string current = CurrentReliefName();
  const std::string backup = ReliefBackupName();
  MoveReliefToBackup();
  if (!FileExistsQuiet(backup)) {
    ShowError(28);
    return;
  }
  CutReliefByContours(backup, current, contours, 0, box, count);
  // The code is kept aside because the state is cleared before the rename below, then set again
  // for the caller. Esc restores the relief without a message.
  const int16_t state = ReliefState;
  if (state != 0) {
    // The user's relief comes back whatever went wrong.
    DeleteFileQuiet(current);
    ReliefState = 0;
    RenameFileQuiet(backup, current);
    if (state == kStateEmpty) {
      ShowError(28);
    } else if (state != kStateEsc) {
      ShowErrorText(GetText(8, -39) + " (" + std::to_string(state) + ")");
    }
    ReliefState = state;
    return;
  }
  SelectionActive = 0;
  if (saveOnly != 0) {
    RedrawDrawing(ReliefDrawingLayerFile, 7);
    SaveReliefCommand();
    ReliefState = 0;
    RenameFileQuiet(backup, current);
  }
}

}  // namespace zarn
