// Least forms (see pending_local_edits.h).
#include "relief/filter/pending_local_edits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "relief/model/raster/relief_raster.h"
#include "shell/pending_commands.h"
#include "ui/info_panel.h"

namespace zarn {

// Lays a plan path onto a relief held in memory, giving each drawn point the relief's depth there;
// the three edit commands at the top only show a note. The path is loaded as records, its lines
// are cut into short pieces and sampled through DepthAt, and the resulting list is saved once at
// the end. The raster must be filled beforehand and is only read here.
void RampReliefRectangle() { ShowNotAvailableNote(); }
void CloseReliefRectangle() { ShowNotAvailableNote(); }
void ExtractCrestLinesCommand() { ShowNotAvailableNote(); }

namespace {

// The depth of the relief at a point (bilinear between the four cells
// around it); 0 outside the raster.
double DepthAt(const TReliefRaster& raster, double x, double y) {
  const TReliefHeader& h = raster.Header;
  const int32_t rows = std::min<int32_t>(h.Rows, raster.RowCount());
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  if (!(h.CellX > 0) || !(h.CellY > 0) || raster.Rows.empty()) return 0;
  const double u = (x - h.OriginX) / h.CellX, v = (y - h.OriginY) / h.CellY;
  // The negated tests also catch NaN, before the casts to int; the last column is refused because
  // c + 1 is read below.
  if (!(u >= 0) || !(v >= 0) || u >= columns - 1 || v >= rows) return 0;
  const int32_t c = int32_t(u), r = int32_t(v);
  // Rows holds the top row first while v counts upwards: with 100 rows, v = 10.25 blends row 89
  // (weight 0.75) with row 88 (0.25).
  const int32_t row = rows - 1 - r;
  if (row < 1 || row > rows - 1) return 0;
  const double fx = u - c, fy = v - r;
  const int16_t* lower = raster.Rows[size_t(row)].get();
  const int16_t* upper = raster.Rows[size_t(row - 1)].get();
  const double h0 = lower[c] + fx * (lower[c + 1] - lower[c]);
  const double h1 = upper[c] + fx * (upper[c + 1] - upper[c]);
  const double count = h0 + (h1 - h0) * fy;
  if (ZWarning != 0) {
    const double base = h.ZOffset >= 0 ? -double(h.ZOffset) : 0.0;
    return base - count * h.HeightStep;
  }
  return (double(h.MaxHeight) - count) * h.HeightStep;
}

}  // namespace

void ProjectPathOntoReliefRaster(const std::string& input, const std::string& output,
                                 const std::string&, TReliefRaster& raster, float zLift,
                                 float toolSize, int32_t& abortCode, float& highestDepth) {
  abortCode = 0;
  highestDepth = 0;
  const double lift = zLift > 0 ? zLift : 0.0;
  const TReliefHeader& h = raster.Header;
  double step = std::min<double>(h.CellX, h.CellY);
  if (toolSize / 8.0 > step) step = toolSize / 8.0;
  if (!(step > 0)) step = 0.01;
  const std::vector<TElementRec> in = LoadRecordList(input);
  std::vector<TElementRec> out;
  auto put = [&](uint8_t op, double x, double y) {
    const double d = DepthAt(raster, x, y) - lift;
    const TElementRec r{op, float(x), float(y), float(d)};
    // Z follows from X and Y, so it need not be compared; the op 11 and op 12 at a contour's start
    // differ in Op and both stay.
    if (!out.empty() && out.back().Op == r.Op && out.back().X == r.X && out.back().Y == r.Y)
      return;
    out.push_back(r);
    highestDepth = std::max(highestDepth, float(r.Z));
  };
  bool start = true;
  TElementRec prev{};
  for (const TElementRec& rec : in) {
    if (rec.Op == kOpMove) {
      // The contour is opened only by the next drawn line, so a move without one leaves no record.
      start = true;
      prev = rec;
      continue;
    }
    if (rec.Op != kOpDraw || !std::isfinite(rec.X) || !std::isfinite(rec.Y)) continue;
    if (start) {
      put(kOpMove, prev.X, prev.Y);
      put(kOpDraw3D, prev.X, prev.Y);
      start = false;
    }
    const double dx = double(rec.X) - prev.X, dy = double(rec.Y) - prev.Y;
    // Counted along the longer axis: dx = 1 at step 0.25 gives 5 pieces of 0.2. The cap keeps the
    // cast to int32_t in range.
    const double n = std::min(std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step) + 1, 1e6);
    if (n >= 2)
      for (int32_t i = 1; i < int32_t(n); ++i)
        put(kOpDraw3D, prev.X + dx * i / n, prev.Y + dy * i / n);
    put(kOpDraw3D, rec.X, rec.Y);
    prev = rec;
    if (CheckEscAbort()) {
      abortCode = 4;
      break;
    }
  }
  SaveRecordList(output, out);
}

}  // namespace zarn
