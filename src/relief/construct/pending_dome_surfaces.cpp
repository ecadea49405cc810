// Least forms (see pending_dome_surfaces.h).
#include "relief/construct/pending_dome_surfaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/raster/scan_fill.h"
#include "shell/pending_commands.h"
#include "ui/info_panel.h"

namespace zarn {

void DomeCommand() { ShowNotAvailableNote(); }
void GuideCurveSurfaceCommand(uint8_t) { ShowNotAvailableNote(); }
void DirectionalCommand(uint8_t) { ShowNotAvailableNote(); }
void MirrorProfileTool(uint8_t) { ShowNotAvailableNote(); }

namespace {

// Marks cells of the turned raster that no span has reached. Count stops at -32766, one above, so
// a computed height can never be taken for the mark.
constexpr int16_t kEmptyCell = -32767;

// Converts a height plus base into raster steps: 1.5 + 0.5 at a step of 0.001 gives 2000.
int16_t Count(double h, float base, float step) {
  return int16_t(std::clamp(std::nearbyint((h + base) / step), -32766.0, 32767.0));
}

}  // namespace

// Raises the cells around (x, y) to an elliptical cap when s is negative, or to a bowl when it is
// positive: zero in the middle and rising to s at the rim. The greater value stays in each cell.
void DomeFill(TReliefRaster& raster, int32_t& row, uint8_t show, float x, float y, float s,
              float rx, float ry, float base) {
  (void)show;
  const TReliefHeader& h = raster.Header;
  if (raster.Rows.empty() || !(rx >= 0.001f) || !(ry >= 0.001f) || !(h.CellX > 0) ||
      !(h.CellY > 0))
    return;
  double e = s;
  // Holds the height just below both radii, so the roots below stay real. The division by the
  // absolute value is reached only when that is above zero, since the radii are at least 0.001.
  if (rx - 0.0001 < std::abs(e)) e = e / std::abs(e) * (rx - 0.0002);
  if (ry - 0.0001 < std::abs(e)) e = e / std::abs(e) * (ry - 0.0002);
  // Half the extent of the base in Y. With ry = 5 and a height of 2 it is sqrt(25 - 9) = 4; with
  // rx = 10 bx becomes 8, and k = 0.5 turns the X distance 8 back into 4 on the circle.
  const double RY = ry, by = std::sqrt(RY * RY - (RY - std::abs(e)) * (RY - std::abs(e)));
  const double bx = by * rx / ry, k = RY / rx;
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  auto column = [&](double v) {
    return std::clamp(RoundCellIndex((v - h.OriginX) / h.CellX), 0, columns - 1);
  };
  const int32_t c0 = column(x - bx), c1 = column(x + bx);
  const int32_t rTop =
      std::clamp(RoundCellIndex((y + by - h.OriginY) / h.CellY), 0, raster.RowCount() - 1);
  double bottom = y - by - 0.0001;
  // Needed because rTop is clamped into the raster: a dome lying wholly above it would otherwise
  // start at the last row.
  if (bottom > h.OriginY + raster.RowCount() * double(h.CellY)) return;
  bottom = std::max(bottom, double(h.OriginY));
  for (int32_t r = rTop; r >= 0 && h.OriginY + r * double(h.CellY) >= bottom; --r) {
    const double Y = h.OriginY + r * double(h.CellY);
    RasterRowAt(raster, row, float(Y));
    int16_t* cells = raster.Rows[size_t(r)].get();
    for (int32_t c = c0; c <= c1; ++c) {
      const double dx = h.OriginX + c * double(h.CellX) - x, dy = Y - y;
      const double rho2 = (k * dx) * (k * dx) + dy * dy;
      double v = 0;
      if (e < 0) {
        if (rho2 < RY * RY) v = std::max(0.0, std::sqrt(RY * RY - rho2) - (RY - std::abs(e)));
      } else if (rho2 < RY * RY) {
        v = RY - std::sqrt(RY * RY - rho2);
        if (v > std::abs(e)) v = 0;
      }
      // Zero stands for outside the shape. Skipping it keeps the base from being laid over the
      // rest of the rectangle.
      if (v == 0) continue;
      const int16_t n = Count(v, base, h.HeightStep);
      if (n > cells[c]) cells[c] = n;
    }
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      return;
    }
  }
}

void MirrorProfileSurface(TReliefRaster& raster, int32_t& row, const TProfileTableRec& profile,
                          uint8_t direction, float asymmetryX, float asymmetryY, float tiltX,
                          float tiltY, float base, uint8_t show) {
  (void)show;
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  if (count < 2 || raster.Rows.empty()) return;
  const TReliefHeader& h = raster.Header;
  // The height of a span point at distance v from end a and u from end b.
  auto spanHeight = [&](double v, double u, double half, float asymmetry, float tilt) {
    const double o = half * (1 + asymmetry), m = half * (1 - asymmetry);
    const double w = v > o ? u / m : v / o;
    // A tilt of 1 gives the factor 1 everywhere. With 0.5 it is 0.5 at end a, 1 in the middle and
    // 1.5 at end b.
    const double a = tilt + (1 - tilt) * v / half;
    const double p = w >= 1 ? profile.EndHeight
                            : profile.Heights[size_t(std::clamp(
                                  int32_t(profile.Length * w / profile.Step), 0,
                                  kProfileSamples - 1))];
    return Count(a * p, base, h.HeightStep);
  };
  if (direction != 2) {
    ScanFillContourSpans(raster, row, records, count, box, true, false,
                         [&](int16_t* cells, int32_t c0, int32_t c1, float) {
                           const double a = h.OriginX + c0 * double(h.CellX);
                           const double b = h.OriginX + c1 * double(h.CellX);
                           const double half = (b - a) / 2;
                           // A span of a single cell has no length, and spanHeight would divide by
                           // zero.
                           if (!(half > 0)) return;
                           for (int32_t c = c0; c <= c1; ++c) {
                             const double x = h.OriginX + c * double(h.CellX);
                             const int16_t n =
                                 spanHeight(x - a, b - x, half, asymmetryX, tiltX);
                             if (n > cells[c]) cells[c] = n;
                           }
                         });
  }
  if (direction == 1 || PendingErrorCode != 0) return;
  // The column pass: the same over each column's spans, read off a
  // transposed copy of the contours.
  std::vector<TElementRec> turned(records.begin(), records.begin() + count);
  // With X and Y exchanged, the row scan runs along the columns of the real raster. Header, cell
  // sizes, origins and box have to be exchanged in the same way.
  for (TElementRec& r : turned) {
    const float x = r.X;
    r.X = r.Y;
    r.Y = x;
  }
  TReliefRaster columnsRaster;
  columnsRaster.Header = h;
  std::swap(columnsRaster.Header.Rows, columnsRaster.Header.Columns);
  std::swap(columnsRaster.Header.CellX, columnsRaster.Header.CellY);
  std::swap(columnsRaster.Header.OriginX, columnsRaster.Header.OriginY);
  if (!AllocRasterRows(columnsRaster)) return;
  FillRaster(columnsRaster, kEmptyCell);
  TPointBoxRec turnedBox{{kOpBoxMin, box.Min.Y, box.Min.X}, {kOpBoxMax, box.Max.Y, box.Max.X}};
  int32_t turnedRow = 0;
  const TReliefHeader& t = columnsRaster.Header;
  ScanFillContourSpans(columnsRaster, turnedRow, turned, count, turnedBox, true, false,
                       [&](int16_t* cells, int32_t r0, int32_t r1, float) {
                         const double a = t.OriginX + r0 * double(t.CellX);
                         const double b = t.OriginX + r1 * double(t.CellX);
                         const double half = (b - a) / 2;
                         if (!(half > 0)) return;
                         for (int32_t r = r0; r <= r1; ++r) {
                           const double yv = t.OriginX + r * double(t.CellX);
                           // Index r is a row of the real raster here, and t.CellX is its CellY.
                           // The values stay in the copy until the merge below.
                           cells[r] = spanHeight(yv - a, b - yv, half, asymmetryY, tiltY);
                         }
                       });
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  for (int32_t r = 0; r < raster.RowCount(); ++r) {
    for (int32_t c = 0; c < columns && c < columnsRaster.RowCount(); ++c) {
      // The indices are reversed because the copy is turned: its rows are the columns of the
      // target.
      const int16_t v = columnsRaster.Rows[size_t(c)][size_t(r)];
      if (v == kEmptyCell) continue;
      int16_t& old = raster.Rows[size_t(r)][size_t(c)];
      if (direction == 2) {
        if (v > old) old = v;
      } else if (old >= 0) {
        // Both directions together give the geometric mean, so 400 from the rows and 900 from the
        // columns become 600. Cells below zero stay unchanged.
        old = int16_t(std::nearbyint(std::sqrt(double(v) * old)));
      }
    }
  }
  FreeRaster(columnsRaster);
}

}  // namespace zarn
