// The row scan that the scan-filled construction kinds share: the picked
// contours are crossed by one line a row, from the top of their box down by
// one cell height; the crossings are paired from the greatest X, and each
// pair is handed on with the columns it covers, on the row made current.
// A percent bar follows the rows; a confirmed Esc sets the pending error
// code to 1 and ends the scan.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// One span of the current row: the row's cells, the scan line's Y, the two
// crossings xl < xr and their columns cl <= cr (held inside the raster).
using TScanSpanFill =
    std::function<void(int16_t* cells, float y, float xl, float xr, int32_t cl, int32_t cr)>;

// Where the scan lines lie: a tenth of a cell above the snapped box top
// (ScanLineRange), or a fifth (ScanRangeY).
enum class TScanLines : uint8_t { kTenth, kFifth };

// Scans the records (pen-up links already move-tos) over their box; with
// show the spans are drawn on screen.
void ScanContourSpans(TReliefRaster& raster, std::span<const TElementRec> records, int32_t count,
                      const TBoxRec& box, bool show, TScanLines lines, const TScanSpanFill& span);

// The columns of a span's crossings: the left one below 0 becomes 0, the
// right one beyond the last column the last; false when the span lies
// wholly outside the raster.
bool SpanColumns(const TReliefHeader& h, int32_t columns, float xl, float xr, int32_t& cl,
                 int32_t& cr);

}  // namespace zarn
