/*
 * Walks the raster line by line from top to bottom, intersects each line with the contours and
 * pairs the crossings into inside spans. Each span is clipped to the raster's columns and handed
 * to the caller's function, which decides what to do with the cells; nothing is written to them
 * here. Esc ends the walk through PendingErrorCode.
 */
#include "relief/construct/contour_span_scan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/info_panel.h"
#include "ui/relief_bridge.h"

namespace zarn {

// With origin 0, cell 0.5 and 10 columns, a span from -1 to 2 becomes columns 0 to 4. One from 6
// to 7 gives cl = 12 and a clipped cr = 9, and is refused as lying outside.
bool SpanColumns(const TReliefHeader& h, int32_t columns, float xl, float xr, int32_t& cl,
                 int32_t& cr) {
  cl = RoundCellIndex((double(xl) - h.OriginX) / h.CellX);
  cr = RoundCellIndex((double(xr) - h.OriginX) / h.CellX);
  if (cl < 0) cl = 0;
  if (cr >= columns) cr = columns - 1;
  return cl < columns && cr >= 0 && cl <= cr;
}

void ScanContourSpans(TReliefRaster& raster, std::span<const TElementRec> records, int32_t count,
                      const TBoxRec& box, bool show, TScanLines lines, const TScanSpanFill& span) {
  const TReliefHeader& h = raster.Header;
  const int32_t columns = std::min<int32_t>(int32_t(h.Columns), raster.CellColumns);
  const double cellY = h.CellY;
  if (raster.Rows.empty() || columns <= 0 || !(cellY > 0)) return;
  double top = 0, bottom = 0;
  if (lines == TScanLines::kTenth)
    ScanLineRange(top, bottom, raster, box);
  else
    ScanRangeY(top, bottom, raster, box);
  // An infinite limit would make the row count infinite and the loop endless.
  if (!std::isfinite(top) || !std::isfinite(bottom)) return;
  double start = 0, factor = 0;
  ProgressPercentStart(start, factor, bottom, top);
  std::vector<TCrossingRec> list;
  const float retry = float(cellY / 20);
  // Counted, not stepped, so a cell too small to move a float still ends.
  const double rows = std::floor((top - bottom) / cellY);
  // Both limits are included: top 10, bottom 9 and cell 0.25 give rows = 4 and five lines.
  for (double i = 0; i <= rows; ++i) {
    const float y = float(top - i * cellY);
    int32_t crossings = 0;
    if (lines == TScanLines::kTenth) {
      int16_t n = 0;
      ScanRowCrossings(records, count, list, n, retry, y);
      crossings = n;
    } else {
      FloatRowCrossings(records, count, list, crossings, retry, y);
    }
    if (crossings > 0) {
      int32_t row = 0;
      RasterRowAt(raster, row, y);
      int16_t* cells = CurrentRasterRow;
      // Sorted descending, the pairs are those taken from the right.
      std::sort(list.begin(), list.end(),
                [](const TCrossingRec& a, const TCrossingRec& b) { return a.Value > b.Value; });
      const int32_t screenRow = show ? WorldToScreenY(y) : 0;
      // Crossings at 9, 7, 4 and 1 give the spans 7 to 9 and 1 to 4. With an odd number the
      // leftmost crossing stays unpaired and is ignored.
      for (size_t k = 0; k + 1 < list.size(); k += 2) {
        const float xr = list[k].Value, xl = list[k + 1].Value;
        int32_t cl = 0, cr = 0;
        if (!SpanColumns(h, columns, xl, xr, cl, cr)) continue;
        span(cells, y, xl, xr, cl, cr);
        if (show) DrawRasterSpanScreen(raster, cl, cr, screenRow);
      }
    }
    ProgressPercentStep(factor, start, y);
    // Asked after the line is done, so lines already handed out stay filled.
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      break;
    }
  }
}

}  // namespace zarn
