// The scan-line fill of closed contours into a relief raster: the
// selection loaded into a record block with its box, the frame that turns
// an inside fill into an outside fill, the crossings of a scan line with
// the contours (retried a twentieth of a cell lower when the line touches
// a vertex or crosses an odd number of times), the even-odd pairing into
// spans, the scan range, and the fill itself.
//
// Two families work alike: the 16-bit family writes counts through the
// 16-bit current row and reports through the pending error code; the float
// family writes heights in mm through the float current row and reports
// through the relief state word.
//
// Record blocks are growing containers: a fill appends its frame to a copy
// of its own, and a crossing list takes as many crossings as a line has.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// At most this many records of a selection are filled.
inline constexpr int32_t kFillRecordsMax = 200000;
// Relief state of a block that is too large for the float family.
inline constexpr int16_t kFillTooManyRecords = 1101;

#pragma pack(push, 1)
struct TCrossingRec {
  uint8_t Flag;  // 1 not yet used, 0 used
  float Value;   // X of a row crossing, Y of a column crossing
};
#pragma pack(pop)
static_assert(sizeof(TCrossingRec) == 5);

// The 18-byte box of the fill: op 1 with the minima, op 5 with the maxima.
using TPointBoxRec = TBoxRec;

// Rounds a cell or row position (halves to even); not a number gives 0,
// and the result is held far inside the 32-bit range.
int32_t RoundCellIndex(double value);

// --- Input preparation -------------------------------------------------------------

// VekAR1.TMP into the buffer (replaced), at most 200000 records; 200000
// read shows warning text 1097.
void LoadSelectionBuffer(std::vector<TElementRec>& buffer, int32_t& count);
// The same, then the box of ElementBufferBox (nothing more below 2 records).
void LoadSelectionWithBox(std::vector<TElementRec>& buffer, TPointBoxRec& box, int32_t& count);
// The empty box widened by every record; op-10 records at Z -10000 or lower
// become op 11. A count of 200000 or more shows warning 1097 and uses
// 200000; at most 1 record leaves the box empty.
void ElementBufferBox(std::span<TElementRec> records, int32_t count, TPointBoxRec& box);
// The float twin: 200000 or more sets the relief state word to 1101 and
// does nothing else.
void ElementBlockBox(std::span<TElementRec> records, int32_t count, TPointBoxRec& box);
void OpsTwelveToTen(std::span<TElementRec> records, int32_t count);
// The box grown by 0.01 mm, united with the work area (its top raised by a
// cell), then appended at `count` as a closed outline of five records.
void AppendFrameContour(std::vector<TElementRec>& records, TPointBoxRec& box,
                        const TReliefRaster& raster, int32_t& newCount, int32_t count);
// The float twin with the second box from the caller; more than 200000
// records in all set the relief state word to 1101 and append nothing.
void AppendBoxOutline(std::vector<TElementRec>& records, TPointBoxRec& box,
                      const TPointBoxRec& second, int32_t& newCount, int32_t count);
void UniteBoxes(const TPointBoxRec& a, const TPointBoxRec& b, TPointBoxRec& result);

// --- Crossings and spans -----------------------------------------------------------

// The crossings of the line at y (x) with the draw-to segments, up to 11
// tries a retry step lower each; no crossings after the last failed try.
// Line positions are 32-bit, as the coordinates they are compared with.
// The list is replaced and holds exactly the crossings.
void ScanRowCrossings(std::span<const TElementRec> records, int32_t count,
                      std::vector<TCrossingRec>& list, int16_t& crossings, float retryStep,
                      float y);
void ScanColumnCrossings(std::span<const TElementRec> records, int32_t count,
                         std::vector<TCrossingRec>& list, int16_t& crossings, float retryStep,
                         float x);
void FloatRowCrossings(std::span<const TElementRec> records, int32_t count,
                       std::vector<TCrossingRec>& list, int32_t& crossings, float retryStep,
                       float y);
void FloatColumnCrossings(std::span<const TElementRec> records, int32_t count,
                          std::vector<TCrossingRec>& list, int32_t& crossings, float retryStep,
                          float x);
// The unused entry of greatest value (not below -10000; of equal values
// the later); count when there is none.
void HighestCrossing(std::span<const TCrossingRec> list, int32_t count, int32_t& index);
void MaxCrossingIndex(std::span<const TCrossingRec> list, int32_t count, int32_t& index);

float SnapToColumn(const TReliefRaster& raster, float x);
float SnapToRow(const TReliefRaster& raster, float y);
float SnapToRasterColumn(const TReliefRaster& raster, float x);
float SnapToRasterRow(const TReliefRaster& raster, float y);
// The first and last scan line for a box: 0.1 cell (16-bit) or 0.2 cell
// (float) above the snapped top, as far below the box or the raster.
void ScanLineRange(double& top, double& bottom, const TReliefRaster& raster,
                   const TPointBoxRec& box);
void ScanRangeY(double& top, double& bottom, const TReliefRaster& raster,
                const TPointBoxRec& box);

struct TRasterCellBox {
  int32_t LeftColumn = 0;
  int32_t TopRow = 0;  // rows counted from the top
  int32_t RightColumn = 0;
  int32_t BottomRow = 0;
};
void BoxToRasterCells(const TReliefRaster& raster, const TPointBoxRec& box, TRasterCellBox& cells);
// A line in colour 7 at the screen row between the screen X of two columns.
void DrawRasterSpanScreen(const TReliefRaster& raster, int32_t a, int32_t b, int32_t screenRow);

// --- The fills ---------------------------------------------------------------------

// Sets the cells inside the contours (or, unless insideOnly, everything in
// the raster outside them) to the fill count; row is the last filled row.
// Esc between scan lines: pending error code 1.
void ScanFillContour(TReliefRaster& raster, int32_t& row, std::span<const TElementRec> records,
                     int32_t count, TPointBoxRec box, int16_t fillCount, bool insideOnly,
                     bool draw);
// The same scan, with each span of the current row (cells, first and last
// column, the scan line's Y) handed to the caller, which sets the cells.
using TRasterSpanFill = std::function<void(int16_t* cells, int32_t first, int32_t last, float y)>;
void ScanFillContourSpans(TReliefRaster& raster, int32_t& row,
                          std::span<const TElementRec> records, int32_t count, TPointBoxRec box,
                          bool insideOnly, bool draw, const TRasterSpanFill& fill);
// The float twin: heights in mm; Esc sets the relief state word to 1.
void FillContourIntoRaster(TReliefRaster& raster, std::span<const TElementRec> records,
                           int32_t count, TPointBoxRec box, float fillHeight, bool insideOnly,
                           bool draw);

}  // namespace zarn
