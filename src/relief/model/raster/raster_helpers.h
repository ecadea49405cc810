// Raster operations for either cell kind, chosen by the raster's flag byte
// (10: float heights in mm, else 16-bit counts) or, for the current-row
// writers, by the float relief mode: allocation with the size limit,
// clearing, the range, empty cells, rows and cells in millimetres, and
// loading and saving by kind. The raster itself is declared here, below the
// units that build and merge rasters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "relief/model/files/relief_header.h"

namespace zarn {

// One row of a raster: a pointer into the raster's cell block, which owns
// the cells.
template <typename Cell>
class TRasterRow {
 public:
  TRasterRow() = default;
  explicit TRasterRow(Cell* cells) : cells_(cells) {}
  Cell* get() const { return cells_; }
  Cell& operator[](size_t i) const { return cells_[i]; }
  explicit operator bool() const { return cells_ != nullptr; }

 private:
  Cell* cells_ = nullptr;
};

struct TCellBlockFree {
  void operator()(void* cells) const;
};

// A header and a table of rows: 16-bit counts in Rows or floats in
// FloatRows, never both. The rows lie one after the other in one block, so
// a raster is made, read and written in a few large steps. The table's size
// and CellColumns are what was allocated; every access keeps within them
// whatever the header says later.
struct TReliefRaster {
  TReliefRaster() = default;
  TReliefRaster(TReliefRaster&&) = default;
  TReliefRaster& operator=(TReliefRaster&&) = default;
  // A current row that points into these rows is cleared with them.
  ~TReliefRaster();

  TReliefHeader Header{};
  std::vector<TRasterRow<int16_t>> Rows;
  std::vector<TRasterRow<float>> FloatRows;
  int32_t CellColumns = 0;
  std::unique_ptr<void, TCellBlockFree> CellBlock;  // the cells of every row

  bool HasRows() const { return !Rows.empty() || !FloatRows.empty(); }
  int32_t RowCount() const { return int32_t(Rows.empty() ? FloatRows.size() : Rows.size()); }
};

// The current rows through which single-cell writers write. They point
// into a raster's own rows, never into the 2-byte unit buffer of the
// element files, so no file read can land in a raster.
extern int16_t* CurrentRasterRow;
extern float* CurrentFloatRow;

// A raster holds at most this many bytes of cells (2 or 4 x rows x columns).
inline constexpr int64_t kRasterByteLimit = 1073741823;
// The widest relief the model takes.
inline constexpr int64_t kMostReliefColumns = 32768;

// True when the cells of a 16-bit relief of rows x columns fit in a raster.
// The program itself makes and saves reliefs up to 65534 columns wide: its
// own packed files are held to this limit alone.
inline bool ReliefCellsAllowed(int64_t rows, int64_t columns) {
  return 2 * rows * columns <= kRasterByteLimit;
}

// True when a 16-bit relief of rows x columns stays within the model's
// limits. Readers that make a relief from an outside picture check it before
// they write anything, so that a few bytes of a picture's runs cannot
// declare gigabytes.
inline bool ReliefSizeAllowed(int64_t rows, int64_t columns) {
  return columns <= kMostReliefColumns && ReliefCellsAllowed(rows, columns);
}

bool IsFloatRaster(const TReliefRaster& raster);
// A relief beyond the size limit: text 4105 as a warning, log line 1757
// with it, relief state word 1.
void RefuseRaster();

// Makes the rows of the header's size and kind within the size limit (and
// when the memory can be had); otherwise text 4105 as a warning, log line
// 1757 with it, relief state word 1, false, and no rows.
bool AllocReliefRaster(TReliefRaster& raster);
// The same for a kind given by the caller.
bool AllocRasterOfKind(TReliefRaster& raster, bool floatCells);
// Float: every cell := value; 16-bit: every cell := round(value).
void ClearReliefRaster(TReliefRaster& raster, double value);
void FreeReliefRaster(TReliefRaster& raster);
void RecomputeRasterRange(TReliefRaster& raster);
void FillEmptyCells(TReliefRaster& raster, double height);

// Rows in mm: empty cells are -9999.999 as floats and -32767 as counts;
// each converted value widens the header's range.
void CountsRowToFloat(TReliefRaster& raster, const int16_t* counts, float* out, int32_t n);
void FloatRowToCounts(TReliefRaster& raster, const float* heights, int16_t* out, int32_t n);
void ReadRasterRow(TReliefRaster& raster, int32_t row, float* out);
void WriteRasterRow(TReliefRaster& raster, int32_t row, const float* heights);
double GetRasterHeight(const TReliefRaster& raster, int32_t column, int32_t row);
void SetRasterHeight(TReliefRaster& raster, int32_t column, int32_t row, double height);
double RasterMinHeight(const TReliefRaster& raster);
double RasterMaxHeight(const TReliefRaster& raster);
void SetRasterMinHeight(TReliefRaster& raster, double height);
void SetRasterMaxHeight(TReliefRaster& raster, double height);

// The current row by Y or by number, held to 0..rows - 1: the float row in
// float relief mode, else the 16-bit row.
void SelectActiveRasterRow(TReliefRaster& raster, float y);
void SelectActiveRasterRowIndex(TReliefRaster& raster, int32_t row);
// Cell writers on the current row (nothing without one); KeepHigherCell is
// RaiseCell to some callers.
void KeepHigherCell(double height, int32_t column, float heightStep);
void KeepLowerCell(double height, int32_t column, float heightStep);
void KeepHigherCellWithRange(double height, int32_t column, TReliefRaster& raster);
uint16_t ReliefFileState();

// The header as a 16-bit raster's file carries it: a raster made from a
// float file (format and flag 1 in memory) is stored as format 2, flag 0.
TReliefHeader StoredCountsHeader(const TReliefHeader& header);

// The rows' cells in the order a file stores them (reversed: the last row
// first), for one gathered read or write.
std::vector<const void*> RowsInFileOrder(const TReliefRaster& raster, bool reversed);

// Reads a relief file that holds more than minRecords cell-sized records
// into the raster: 16-bit cells through the checked wrappers, float cells
// (floatCells) through the quiet layer; rows in stored order or, reversed,
// stored row j into memory row rows - 1 - j. Rows a short file leaves
// unread are 0; a smaller file leaves the raster as it was.
void LoadRasterCells(const std::string& name, TReliefRaster& raster, bool floatCells,
                     bool reversed, int64_t minRecords);

// Whole files; rows are read and written whole, in stored order.
void LoadReliefRaster(const std::string& name, TReliefRaster& raster);
void LoadFloatReliefRaster(const std::string& name, TReliefRaster& raster);
void LoadReliefRasterAuto(const std::string& name, TReliefRaster& raster);
void SaveReliefRaster(const TReliefRaster& raster, const std::string& name, bool reversed);
void SaveFloatReliefRaster(const TReliefRaster& raster, const std::string& name, bool reversed);
void SaveReliefRasterAuto(const TReliefRaster& raster, const std::string& name, bool reversed);
// A float relief file as counts spanning its range with -16383..16383
// (format and flag byte 1 in memory); a 16-bit raster as a float file.
void LoadFloatAsCounts(const std::string& name, TReliefRaster& raster);
void SaveCountsAsFloat(TReliefRaster& raster, const std::string& name, bool reversed);
bool IsFloatReliefFile(const std::string& name);

// A float relief file into memory, rows in file order (top row first),
// through the raster size limit; the caller frees it with FreeFloatRelief.
// Rows a short file leaves unread are 0.
void LoadFloatRelief(const std::string& name, TReliefRaster& relief);
void FreeFloatRelief(TReliefRaster& relief);

}  // namespace zarn
