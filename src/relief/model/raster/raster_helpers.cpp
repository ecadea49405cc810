/*
 * Keeps relief rasters in memory as either 16-bit counts or floats and moves them to and from
 * files. AllocRasterOfKind sizes one zeroed block from the header and lays the row table over it,
 * so the loaders read the header first. Counts stand for mm through HeightStep and ZOffset, which
 * the row converters and cell accessors apply. The Keep writers work on CurrentRasterRow or
 * CurrentFloatRow, shared globals that a Select call has to set beforehand and that
 * FreeReliefRaster clears when they point into the freed rows. A refused allocation shows in
 * ReliefState.
 */
#include "relief/model/raster/raster_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_files.h"

namespace zarn {

namespace {

constexpr int16_t kTooLargeText = 4105;
constexpr uint16_t kTooLargeLogLine = 1757;
constexpr uint32_t kConversionColumns = 32768;  // one 131072-byte float buffer

bool IsEmptyFloat(float v) { return v <= kEmptyFloatCell; }


// A raster's cells are filled whole soon after they are made: large pages
// spare the system a fault for every 4 KiB of a block of many megabytes.
// Only the whole 2 MiB pieces inside the block are asked for; a refusal
// changes nothing.
void AskForLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // The start is rounded up and the end down: a block from 1 MiB to 5 MiB asks for 2 to 4 MiB, and
  // one holding no whole piece makes no call.
  constexpr uintptr_t kLarge = uintptr_t(2) << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

// Zeroed cells for every row in one block: a large block comes zeroed from
// the system, so nothing is written until the cells are used.
template <typename Cell>
bool AllocRows(TReliefRaster& raster, std::vector<TRasterRow<Cell>>& table, int32_t rows,
               int32_t columns) {
  // At least one cell is asked for, since calloc may return null for zero bytes and that would
  // look like a lack of memory.
  const size_t width = size_t(std::max(columns, 1));
  Cell* cells = static_cast<Cell*>(std::calloc(size_t(std::max(rows, 1)) * width, sizeof(Cell)));
  if (cells == nullptr) return false;
  raster.CellBlock.reset(cells);
  AskForLargePages(cells, size_t(std::max(rows, 1)) * width * sizeof(Cell));
  try {
    table.resize(size_t(rows));
  } catch (const std::bad_alloc&) {
    table.clear();
    raster.CellBlock.reset();
    return false;
  }
  for (size_t r = 0; r < table.size(); ++r) table[r] = TRasterRow<Cell>(cells + r * width);
  return true;
}

template <typename Cell>
void FillRows(std::vector<TRasterRow<Cell>>& table, int32_t columns, Cell value) {
  if (table.empty()) return;
  std::fill(table[0].get(), table[0].get() + columns, value);
  for (size_t r = 1; r < table.size(); ++r)
    std::memcpy(table[r].get(), table[0].get(), size_t(columns) * sizeof(Cell));
}

// The quiet block transfers of whole files; count of records moved.
uint32_t ReadRecords(TFileVar& f, void* buffer, uint32_t n) {
  uint32_t count = 0;
  BlockReadQuiet(f, buffer, n, count);
  return count;
}

void WriteRecords(TFileVar& f, const void* buffer, uint32_t n) {
  uint32_t count = 0;
  BlockWriteQuiet(f, buffer, n, count);
}

// Memory row of output position i.
int32_t OrderedRow(int32_t i, int32_t rows, bool reversed) { return reversed ? rows - 1 - i : i; }

}  // namespace

int16_t* CurrentRasterRow = nullptr;
float* CurrentFloatRow = nullptr;

void TCellBlockFree::operator()(void* cells) const { std::free(cells); }

TReliefRaster::~TReliefRaster() { FreeReliefRaster(*this); }

std::vector<const void*> RowsInFileOrder(const TReliefRaster& raster, bool reversed) {
  // With three rows and reversed set, the list points to memory rows 2, 1, 0. The pointers hold
  // until the raster is freed or allocated anew.
  const int32_t rows = raster.RowCount();
  std::vector<const void*> parts(size_t(std::max(rows, 0)));
  for (int32_t i = 0; i < rows; ++i) {
    const size_t r = size_t(OrderedRow(i, rows, reversed));
    parts[size_t(i)] = raster.Rows.empty() ? static_cast<const void*>(raster.FloatRows[r].get())
                                           : static_cast<const void*>(raster.Rows[r].get());
  }
  return parts;
}

namespace {

}  // namespace

TReliefHeader StoredCountsHeader(const TReliefHeader& header) {
  TReliefHeader h = header;
  // Both fields at 1 is the state LoadFloatAsCounts sets; other headers pass through unchanged,
  // and the change is made on a copy.
  if (h.Format == 1 && h.Flag == 1) {
    h.Format = 2;
    h.Flag = 0;
  }
  return h;
}

void RefuseRaster() {
  const std::string text = GetText(kTooLargeText, -39);
  ShowWarning(text);
  AppendLogLine(kTooLargeLogLine, text);
  ReliefState = 1;
}

bool IsFloatRaster(const TReliefRaster& raster) {
  return raster.Header.Flag == kFloatReliefFlag;
}

bool AllocRasterOfKind(TReliefRaster& raster, bool floatCells) {
  // The old rows go first, so a refusal leaves the raster without rows. The header survives the
  // freeing and supplies the new size.
  FreeReliefRaster(raster);
  const int64_t rows = raster.Header.Rows, columns = raster.Header.Columns;
  // Computed in 64 bits, before anything is allocated. 16384 rows of 32768 counts need 1073741824
  // bytes, one more than the limit, while 16383 rows fit.
  const int64_t bytes = (floatCells ? 4 : 2) * rows * columns;
  if (bytes > kRasterByteLimit) {
    RefuseRaster();
    return false;
  }
  const bool made = floatCells
                        ? AllocRows(raster, raster.FloatRows, int32_t(rows), int32_t(columns))
                        : AllocRows(raster, raster.Rows, int32_t(rows), int32_t(columns));
  if (!made) {
    RefuseRaster();
    return false;
  }
  raster.CellColumns = int32_t(columns);
  return true;
}

bool AllocReliefRaster(TReliefRaster& raster) {
  return AllocRasterOfKind(raster, IsFloatRaster(raster));
}

// The table that exists decides, not the flag. For 16-bit cells the value is itself a count, not
// mm, and the full int16 range is given so that the mark for empty cells can be written as well.
void ClearReliefRaster(TReliefRaster& raster, double value) {
  if (!raster.FloatRows.empty())
    FillRows(raster.FloatRows, raster.CellColumns, float(value));
  else
    FillRows(raster.Rows, raster.CellColumns, HeightToCount(value, -32768, 32767));
}

void FreeReliefRaster(TReliefRaster& raster) {
  // Current rows are set to row starts, so comparing starts finds a pointer into this raster. It
  // is cleared before the block goes, or the Keep writers would write into freed memory.
  for (auto& row : raster.Rows)
    if (row.get() == CurrentRasterRow) CurrentRasterRow = nullptr;
  for (auto& row : raster.FloatRows)
    if (row.get() == CurrentFloatRow) CurrentFloatRow = nullptr;
  raster.Rows.clear();
  raster.FloatRows.clear();
  raster.CellBlock.reset();
  raster.CellColumns = 0;
}

void RecomputeRasterRange(TReliefRaster& raster) {
  TReliefHeader& h = raster.Header;
  if (IsFloatRaster(raster)) {
    float low = 10000.0f, high = -10000.0f;
    for (auto& row : raster.FloatRows)
      for (int32_t c = 0; c < raster.CellColumns; ++c) {
        low = std::min(low, row[size_t(c)]);
        high = std::max(high, row[size_t(c)]);
      }
    h.MinZ = low;
    h.MaxZ = high;
    h.HeightStep = 1.0f;
    h.MinHeight = 0;
    h.MaxHeight = 1;
  } else {
    // The limits start crossed so that the first cell replaces both; a raster without cells keeps
    // 32767 and -32768.
    int32_t low = 32767, high = -32768;
    for (auto& row : raster.Rows)
      for (int32_t c = 0; c < raster.CellColumns; ++c) {
        low = std::min<int32_t>(low, row[size_t(c)]);
        high = std::max<int32_t>(high, row[size_t(c)]);
      }
    h.MinHeight = int16_t(low);
    h.MaxHeight = int16_t(high);
    h.MinZ = float(double(low) * h.HeightStep);
    h.MaxZ = float(double(high) * h.HeightStep);
  }
}

void FillEmptyCells(TReliefRaster& raster, double height) {
  if (IsFloatRaster(raster)) {
    for (auto& row : raster.FloatRows)
      for (int32_t c = 0; c < raster.CellColumns; ++c)
        if (IsEmptyFloat(row[size_t(c)])) row[size_t(c)] = float(height);
    return;
  }
  // With a HeightStep of 0.01, a height of 2.5 becomes count 250.
  const double v = height / raster.Header.HeightStep;
  // The negated test also returns on NaN, as from 0 divided by a step of 0; heights that round
  // below count -32767 change nothing.
  if (!(std::nearbyint(v) >= -32767.0)) return;
  const int16_t count = HeightToCount(v, -32767, 32767);
  for (auto& row : raster.Rows)
    for (int32_t c = 0; c < raster.CellColumns; ++c)
      if (row[size_t(c)] < kLowestSetCell) row[size_t(c)] = count;
}

// --- Rows and cells in mm -----------------------------------------------------------

void CountsRowToFloat(TReliefRaster& raster, const int16_t* counts, float* out, int32_t n) {
  // With ZOffset 10 and HeightStep 0.5, count 4 gives 12 mm. The raster is not const because the
  // range in its header widens, though the counts are only read.
  TReliefHeader& h = raster.Header;
  for (int32_t c = 0; c < n; ++c) {
    const float v = counts[c] == kEmptyReliefCell
                        ? kEmptyFloatCell
                        : float(double(h.ZOffset) + double(h.HeightStep) * counts[c]);
    out[c] = v;
    if (v < h.MinZ) h.MinZ = v;
    if (v > h.MaxZ) h.MaxZ = v;
  }
}

void FloatRowToCounts(TReliefRaster& raster, const float* heights, int16_t* out, int32_t n) {
  // The inverse of CountsRowToFloat: 12 mm with ZOffset 10 and HeightStep 0.5 gives count 4.
  // MinHeight and MaxHeight can widen here but not shrink.
  TReliefHeader& h = raster.Header;
  for (int32_t c = 0; c < n; ++c) {
    const int16_t v = IsEmptyFloat(heights[c])
                          ? kEmptyReliefCell
                          : HeightToCount((double(heights[c]) - h.ZOffset) / h.HeightStep);
    out[c] = v;
    h.MinHeight = std::min(int16_t(h.MinHeight), v);
    h.MaxHeight = std::max(int16_t(h.MaxHeight), v);
  }
}

// The buffer out needs room for CellColumns floats and stays untouched for a row outside the
// raster. Float rows are copied without a change to the header, while counts widen MinZ and MaxZ.
void ReadRasterRow(TReliefRaster& raster, int32_t row, float* out) {
  if (row < 0 || row >= raster.RowCount()) return;
  if (!raster.FloatRows.empty())
    std::copy_n(raster.FloatRows[size_t(row)].get(), raster.CellColumns, out);
  else
    CountsRowToFloat(raster, raster.Rows[size_t(row)].get(), out, raster.CellColumns);
}

void WriteRasterRow(TReliefRaster& raster, int32_t row, const float* heights) {
  if (row < 0 || row >= raster.RowCount()) return;
  if (!raster.FloatRows.empty())
    std::copy_n(heights, raster.CellColumns, raster.FloatRows[size_t(row)].get());
  else
    FloatRowToCounts(raster, heights, raster.Rows[size_t(row)].get(), raster.CellColumns);
}

namespace {
bool InRaster(const TReliefRaster& r, int32_t column, int32_t row) {
  return row >= 0 && row < r.RowCount() && column >= 0 && column < r.CellColumns;
}
}  // namespace

double GetRasterHeight(const TReliefRaster& raster, int32_t column, int32_t row) {
  // A position outside gives 0.0, which a caller cannot tell from a cell at height 0.
  if (!InRaster(raster, column, row)) return 0.0;
  if (!raster.FloatRows.empty()) return raster.FloatRows[size_t(row)][size_t(column)];
  const TReliefHeader& h = raster.Header;
  return double(raster.Rows[size_t(row)][size_t(column)]) * h.HeightStep + h.ZOffset;
}

void SetRasterHeight(TReliefRaster& raster, int32_t column, int32_t row, double height) {
  if (!InRaster(raster, column, row)) return;
  if (!raster.FloatRows.empty()) {
    raster.FloatRows[size_t(row)][size_t(column)] = float(height);
    return;
  }
  const TReliefHeader& h = raster.Header;
  raster.Rows[size_t(row)][size_t(column)] = HeightToCount((height - h.ZOffset) / h.HeightStep);
}

double RasterMinHeight(const TReliefRaster& raster) {
  // The answer comes from the header, not from a scan of the cells. With the values
  // LoadFloatAsCounts sets, -16383 x HeightStep + ZOffset gives the file's MinZ back.
  const TReliefHeader& h = raster.Header;
  if (IsFloatRaster(raster)) return h.MinZ;
  return double(h.MinHeight) * h.HeightStep + h.ZOffset;
}

double RasterMaxHeight(const TReliefRaster& raster) {
  const TReliefHeader& h = raster.Header;
  if (IsFloatRaster(raster)) return h.MaxZ;
  return double(h.MaxHeight) * h.HeightStep + h.ZOffset;
}

namespace {
// The header's min (low) or max, as a height or as a count.
void SetRasterLimit(TReliefRaster& raster, double height, bool low) {
  TReliefHeader& h = raster.Header;
  if (IsFloatRaster(raster)) {
    if (low)
      h.MinZ = float(height);
    else
      h.MaxZ = float(height);
    return;
  }
  const int16_t count = HeightToCount((height - h.ZOffset) / h.HeightStep, -32768, 32767);
  if (low)
    h.MinHeight = count;
  else
    h.MaxHeight = count;
}
}  // namespace

void SetRasterMinHeight(TReliefRaster& raster, double height) { SetRasterLimit(raster, height, true); }

void SetRasterMaxHeight(TReliefRaster& raster, double height) { SetRasterLimit(raster, height, false); }

// --- Current row and cell writers ---------------------------------------------------

void SelectActiveRasterRowIndex(TReliefRaster& raster, int32_t row) {
  const int32_t rows = raster.RowCount();
  if (rows == 0) return;
  row = std::clamp(row, 0, rows - 1);
  // FloatReliefMode decides which pointer moves, not the raster's flag; if the raster has no rows
  // of that kind, the previous current row stays in force.
  if (FloatReliefMode) {
    if (!raster.FloatRows.empty()) CurrentFloatRow = raster.FloatRows[size_t(row)].get();
  } else if (!raster.Rows.empty()) {
    CurrentRasterRow = raster.Rows[size_t(row)].get();
  }
}

void SelectActiveRasterRow(TReliefRaster& raster, float y) {
  const TReliefHeader& h = raster.Header;
  // With OriginY 10 and CellY 0.5, y 12.6 gives 5.2 and so row 5.
  const double r = std::nearbyint((double(y) - h.OriginY) / h.CellY);
  // The double is limited before the cast, since converting an out-of-range value to int is
  // undefined; NaN becomes row 0. An infinite or far value ends at -1 or 65536, and the called
  // method clamps it to the first or last row.
  SelectActiveRasterRowIndex(raster, int32_t(std::clamp(std::isnan(r) ? 0.0 : r, -1.0, 65536.0)));
}

void KeepHigherCell(double height, int32_t column, float heightStep) {
  // The column is not checked here: the caller keeps it within the row. An empty cell holds a mark
  // below the set heights, so the first height written replaces it.
  if (FloatReliefMode) {
    if (CurrentFloatRow && height > CurrentFloatRow[column]) CurrentFloatRow[column] = float(height);
    return;
  }
  if (!CurrentRasterRow) return;
  // No ZOffset is taken off here, unlike in KeepHigherCellWithRange, so the height is measured
  // from count 0.
  const int16_t c = HeightToCount(height / heightStep);
  if (c > CurrentRasterRow[column]) CurrentRasterRow[column] = c;
}

void KeepLowerCell(double height, int32_t column, float heightStep) {
  if (FloatReliefMode) {
    if (!CurrentFloatRow) return;
    float& cell = CurrentFloatRow[column];
    // The mark for empty is lower than the set heights and would win the comparison, so it is
    // tested on its own.
    if (cell > height || IsEmptyFloat(cell)) cell = float(height);
    return;
  }
  if (!CurrentRasterRow) return;
  const int16_t c = HeightToCount(height / heightStep);
  int16_t& cell = CurrentRasterRow[column];
  if (c < cell || cell == kEmptyReliefCell) cell = c;
}

void KeepHigherCellWithRange(double height, int32_t column, TReliefRaster& raster) {
  TReliefHeader& h = raster.Header;
  if (FloatReliefMode) {
    if (!CurrentFloatRow || !(height > CurrentFloatRow[column])) return;
    CurrentFloatRow[column] = float(height);
    // One test or the other is enough while the minimum is not above the maximum. With crossed
    // starting limits the first height would move MaxZ alone.
    if (height > h.MaxZ)
      h.MaxZ = float(height);
    else if (height < h.MinZ)
      h.MinZ = float(height);
    return;
  }
  if (!CurrentRasterRow) return;
  const int16_t c = HeightToCount((height - h.ZOffset) / h.HeightStep);
  if (c <= CurrentRasterRow[column]) return;
  CurrentRasterRow[column] = c;
  if (c > h.MaxHeight)
    h.MaxHeight = c;
  else if (c < h.MinHeight)
    h.MinHeight = c;
}

uint16_t ReliefFileState() { return GetReliefState(); }

// --- Files --------------------------------------------------------------------------

namespace {

// Header and rows, in memory order or last row first, through the checked
// rewrite and the quiet block write.
void SaveRows(const TReliefHeader& header, const TReliefRaster& raster, const std::string& name,
              bool reversed) {
  const bool floats = raster.Rows.empty();
  const uint32_t size = floats ? 4 : 2;
  TFileVar f;
  Assign(f, name);
  Rewrite(f, size);
  if (!f.IsOpen()) return;
  // The cell size is the file's record size, so the header's length is counted in cells: half its
  // bytes for counts, a quarter for floats.
  WriteRecords(f, &header, uint32_t(kReliefHeaderBytes) / size);
  const std::vector<const void*> rows = RowsInFileOrder(raster, reversed);
  BlockWritePiecesQuiet(f, rows.data(), uint32_t(rows.size()), uint32_t(raster.CellColumns));
  Close(f);
}

}  // namespace

void LoadRasterCells(const std::string& name, TReliefRaster& raster, bool floatCells,
                     bool reversed, int64_t minRecords) {
  const uint32_t size = floatCells ? 4 : 2;
  TFileVar f;
  Assign(f, name);
  if (floatCells)
    ResetFileQuiet(f, size, 0);
  else
    Reset(f, size, 0);
  if (!f.IsOpen()) return;
  // FileSize counts records of the cell size: 64 of 2 bytes or 32 of 4 bytes, as the two loaders
  // pass, are both 128 bytes. A file of just that length holds no cell and is not read.
  if (unchecked::FileSize(f) > minRecords) {
    const uint32_t headerRecords = uint32_t(kReliefHeaderBytes) / size;
    auto read = [&](void* into, uint32_t n) {
      uint32_t count = 0;
      if (floatCells)
        BlockReadQuiet(f, into, n, count);
      else
        BlockRdL(f, into, n, count);
    };
    // The header lands in the raster before the allocation, which takes rows and columns from it.
    // If that is refused, the new header stays with no rows.
    read(&raster.Header, headerRecords);
    if (AllocRasterOfKind(raster, floatCells)) {
      // The cells are writable: the table only hands out const pointers.
      const std::vector<const void*> rows = RowsInFileOrder(raster, reversed);
      void* const* parts = const_cast<void* const*>(rows.data());
      if (floatCells)
        BlockReadPiecesQuiet(f, parts, uint32_t(rows.size()), uint32_t(raster.CellColumns));
      else
        BlockReadPieces(f, parts, uint32_t(rows.size()), uint32_t(raster.CellColumns));
    }
  }
  if (floatCells)
    CloseFileQuiet(f);
  else
    Close(f);
}

void LoadReliefRaster(const std::string& name, TReliefRaster& raster) {
  if (!FileExists(name)) {
    ReliefState = 1102;
    return;
  }
  LoadRasterCells(name, raster, false, false, 64);
}

void LoadFloatReliefRaster(const std::string& name, TReliefRaster& raster) {
  LoadRasterCells(name, raster, true, false, 32);
}

void LoadReliefRasterAuto(const std::string& name, TReliefRaster& raster) {
  TReliefHeader h;
  ReadReliefHeader(name, h);
  if (h.Flag == kFloatReliefFlag)
    LoadFloatReliefRaster(name, raster);
  else
    LoadReliefRaster(name, raster);
}

void SaveReliefRaster(const TReliefRaster& raster, const std::string& name, bool reversed) {
  if (raster.Rows.empty()) return;  // float cells are saved by their own saver
  SaveRows(StoredCountsHeader(raster.Header), raster, name, reversed);
}

void SaveFloatReliefRaster(const TReliefRaster& raster, const std::string& name, bool reversed) {
  if (raster.FloatRows.empty()) return;
  SaveRows(raster.Header, raster, name, reversed);
}

void SaveReliefRasterAuto(const TReliefRaster& raster, const std::string& name, bool reversed) {
  // The flag picks the saver, and that saver writes nothing when the table of its kind is empty.
  if (IsFloatRaster(raster))
    SaveFloatReliefRaster(raster, name, reversed);
  else
    SaveReliefRaster(raster, name, reversed);
}

void LoadFloatAsCounts(const std::string& name, TReliefRaster& raster) {
  ReliefState = 0;
  TFileVar f;
  Assign(f, name);
  ResetFileQuiet(f, 4, 0);
  if (!f.IsOpen()) return;
  FreeReliefRaster(raster);
  ReadRecords(f, &raster.Header, 32);
  TReliefHeader& h = raster.Header;
  float d = h.MaxZ - h.MinZ;
  // The negated test also catches NaN. A flat relief gets a range of 0.01 mm, so that HeightStep
  // is not 0 when FloatRowToCounts divides by it.
  if (!(d >= 0.01f)) d = 0.01f;
  // From MinZ 0 and MaxZ 32.766 follow HeightStep 0.001 and ZOffset 16.383; height 0 then becomes
  // count -16383 and 32.766 becomes 16383.
  h.HeightStep = d / 32766.0f;
  h.ZOffset = float(double(h.MinZ) + 16383.0 * h.HeightStep);
  h.MinHeight = -16383;
  h.MaxHeight = 16383;
  h.Format = 1;
  h.Flag = 1;
  // The limit is the length of the row buffer, tested before a row is read into it.
  if (h.Columns > kConversionColumns) {
    ReliefState = 1;
  } else if (AllocRasterOfKind(raster, false)) {
    std::vector<float> buffer(kConversionColumns);
    // The conversion widens min and max from where the header puts them.
    for (auto& row : raster.Rows) {
      // Cleared for each row so that a short file yields height 0 instead of the previous row's
      // heights.
      std::fill(buffer.begin(), buffer.end(), 0.0f);
      ReadRecords(f, buffer.data(), uint32_t(raster.CellColumns));
      FloatRowToCounts(raster, buffer.data(), row.get(), raster.CellColumns);
    }
  }
  CloseFileQuiet(f);
}

void SaveCountsAsFloat(TReliefRaster& raster, const std::string& name, bool reversed) {
  TReliefHeader& h = raster.Header;
  if (raster.Rows.empty()) return;
  if (raster.CellColumns > int32_t(kConversionColumns)) {
    ReliefState = 1;
    return;
  }
  // The reverse of LoadFloatAsCounts: count 16383 with HeightStep 0.001 and ZOffset 16.383 gives
  // 32.766. The range has to be set first because the header goes out ahead of the rows.
  h.MaxZ = float(double(h.MaxHeight) * h.HeightStep + h.ZOffset);
  h.MinZ = float(double(h.ZOffset) + double(h.HeightStep) * h.MinHeight);
  h.Format = kFloatReliefFlag;
  h.Flag = kFloatReliefFlag;
  TFileVar f;
  Assign(f, name);
  RewriteFileQuiet(f, 4);
  if (!f.IsOpen()) return;
  WriteRecords(f, &h, 32);
  std::vector<float> buffer(kConversionColumns);
  const int32_t rows = raster.RowCount();
  // The conversion widens min Z and max Z in the raster's header; the file
  // keeps the range written above.
  for (int32_t i = 0; i < rows; ++i) {
    CountsRowToFloat(raster, raster.Rows[size_t(OrderedRow(i, rows, reversed))].get(),
                     buffer.data(), raster.CellColumns);
    WriteRecords(f, buffer.data(), uint32_t(raster.CellColumns));
  }
  CloseFileQuiet(f);
}

bool IsFloatReliefFile(const std::string& name) {
  TReliefHeader h;
  ReadReliefHeader(name, h);
  return h.Flag == kFloatReliefFlag;
}

// --- Float reliefs in memory ----------------------------------------------------------

void LoadFloatRelief(const std::string& name, TReliefRaster& relief) {
  FreeFloatRelief(relief);
  TFileVar f;
  Assign(f, name);
  ResetFileQuiet(f, 4, 0);
  ReadOpenReliefHeader(f, relief.Header);
  // The cells are taken as floats whatever the flag says, and each row is the read target itself,
  // without a buffer between.
  if (f.IsOpen() && AllocRasterOfKind(relief, true)) {
    for (auto& row : relief.FloatRows) {
      uint32_t count = 0;
      BlockReadQuiet(f, row.get(), uint32_t(relief.CellColumns), count);
    }
  }
  CloseFileQuiet(f);
}

void FreeFloatRelief(TReliefRaster& relief) { FreeReliefRaster(relief); }

}  // namespace zarn
