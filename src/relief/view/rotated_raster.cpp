/*
 * Turns and tilts a height raster and writes the result as a new raster. The projection bounds the
 * turned relief, sizes the output to it, then places neighbouring source rows as strips of two
 * triangles per span, which the triangle filler writes row by row. There is no depth test: a later
 * triangle overwrites an earlier one, so the order of the strips decides what remains. The source
 * raster is replaced after the last strip, which keeps it whole on failure or Escape.
 */
#include "relief/view/rotated_raster.h"

#include <algorithm>
#include <cmath>

#include "foundation/checked_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/view/projection_view.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"

namespace zarn {

void FillRasterTriangle(TReliefRaster& raster, const double (&x)[3], const double (&y)[3],
                        const double (&z)[3]) {
  const int32_t rows = raster.RowCount(), columns = raster.CellColumns;
  const int32_t from = RoundToInt(std::min({y[0], y[1], y[2]}));
  const int32_t to = RoundToInt(std::max({y[0], y[1], y[2]}));
  for (int32_t i = std::max(from, -1); i <= to && i < rows; ++i) {
    // The scan line is moved slightly into the triangle at its first row and slightly back at the
    // others, so that it does not run exactly through a corner lying on a whole row.
    const double line = i == from ? i + 0.001 : i - 0.001;
    double xs[2], zs[2];
    int found = 0;
    for (int k = 0; k < 3 && found < 2; ++k) {
      const int n = (k + 1) % 3;
      if (y[k] == y[n]) continue;
      const double t = (line - y[k]) / (y[n] - y[k]);
      // The range is half open: a corner shared by two edges counts as the start of one and not as
      // the end of the other. Horizontal edges were skipped above, as they would divide by 0.
      if (!(t >= 0.0 && t < 1.0)) continue;
      xs[found] = x[k] + t * (x[n] - x[k]);
      zs[found] = z[k] + t * (z[n] - z[k]);
      ++found;
    }
    if (found < 2 || i < 0) continue;
    if (xs[0] > xs[1]) {
      std::swap(xs[0], xs[1]);
      std::swap(zs[0], zs[1]);
    }
    int16_t* row = raster.Rows[size_t(i)].get();
    // The span is widened so that neighbouring triangles leave no gaps. Crossings at 2.3 and 4.2
    // give columns 2 to 5; with heights 100 and 400 these get 100, 200, 300 and 400. The slope
    // uses the unclipped c0, so cutting at the raster's edge does not change the heights.
    const int32_t c0 = RoundToInt(xs[0] - 0.45), c1 = RoundToInt(xs[1] + 0.45);
    if (c1 <= c0) {
      if (c0 >= 0 && c0 < columns) row[c0] = HeightToCount(zs[0]);
      continue;
    }
    for (int32_t c = std::max(c0, 0); c <= c1 && c < columns; ++c)
      row[c] = HeightToCount(zs[0] + (zs[1] - zs[0]) * double(c - c0) / double(c1 - c0));
  }
}

void ProjectReliefRaster(TReliefRaster& raster, uint8_t q, float contrast, double tilt,
                         double turn) {
  // A reference into the raster, so it must not be read once the raster has been freed at the end.
  const TReliefHeader& src = raster.Header;
  if (src.Rows == 0 || src.Columns == 0 || raster.Rows.empty()) {
    PendingErrorCode = 1;
    return;
  }
  const double cosT = std::cos(tilt), sinT = std::sin(tilt);
  TElementRec frame[2];
  ReliefFrame(src, frame, false);
  const double cx = (double(frame[0].X) + frame[1].X) / 2.0 - src.OriginX;
  const double cy = (double(frame[0].Y) + frame[1].Y) / 2.0 - src.OriginY;
  auto project = [&](double x, double y, double zmm, double& px, double& py) {
    RotateAboutCentre(x, y, turn, cy, cx);
    px = x;
    py = y * cosT + zmm * sinT;
  };
  double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
  // The bits of k choose the low or high X, Y and height, which gives the eight corners of the
  // relief's box. Their projected bounds enclose the surface between them.
  for (int k = 0; k < 8; ++k) {
    double px, py;
    project(double((k & 1) ? frame[1].X : frame[0].X) - src.OriginX,
            double((k & 2) ? frame[1].Y : frame[0].Y) - src.OriginY,
            double((k & 4) ? src.MaxHeight : src.MinHeight) * src.HeightStep, px, py);
    left = std::min(left, px);
    right = std::max(right, px);
    bottom = std::min(bottom, py);
    top = std::max(top, py);
  }
  left -= 2.0 * src.CellX;
  right += 2.0 * src.CellX;
  bottom -= src.CellY;
  top += src.CellY;
  const double w = right - left, hgt = top - bottom;
  // Output cells per unit of length, raised where the picture would fall below 500 times q. A
  // width of 40 with cells of 0.1 and q 1 gives 400 columns, so ex goes from 10 to 12.5 and the
  // cell width to 0.08.
  double ex = double(q) / src.CellX, ey = double(q) / src.CellY;
  if (w * ex < 500.0) ex = 500.0 * q / w;
  if (hgt * ey < 500.0) ey = 500.0 * q / hgt;
  // At least 1, so that a flat relief does not divide by 0 when heights are scaled. With heights
  // from -100 to 300, a count of 100 becomes 16000.
  const double d = std::max(1.0, double(src.MaxHeight) - src.MinHeight);

  TReliefRaster out;
  out.Header = src;
  out.Header.Columns = uint16_t(std::clamp(RoundToInt(w * ex) + 1, 1, 65534));
  out.Header.Rows = uint16_t(std::clamp(RoundToInt(hgt * ey), 1, 65535));
  out.Header.MinHeight = 0;
  out.Header.MaxHeight = 32000;
  out.Header.CellX = float(1.0 / ex);
  out.Header.CellY = float(1.0 / ey);
  // Undoes the scaling to 32000, times the contrast. The shape of the projection is therefore the
  // same at each contrast.
  out.Header.HeightStep = float(std::fabs((double(src.MaxHeight) - src.MinHeight) *
                                          src.HeightStep / 32000.0 * contrast));
  out.Header.OriginX = out.Header.OriginY = out.Header.ZOffset = 0.0f;
  out.Header.MinZ = 0.0f;
  out.Header.MaxZ = float(32000.0 * out.Header.HeightStep);
  const std::string name = "ProjAnsicht";
  out.Header.Name[0] = uint8_t(name.size());
  std::copy(name.begin(), name.end(), out.Header.Name + 1);
  if (!AllocRasterRows(out)) {
    if (PendingErrorCode == 0) PendingErrorCode = 1;
    return;
  }
  FillRaster(out, 0);

  const int32_t rows = src.Rows, columns = src.Columns;
  const double newRows = out.Header.Rows;
  auto place = [&](int32_t c, int32_t r, int16_t h, double& px, double& py, double& pz) {
    double x, y;
    project(double(c) * src.CellX, double(rows - r) * src.CellY, double(h) * src.HeightStep, x,
            y);
    px = (x - left) * ex;
    // World y grows upwards and row numbers grow downwards, hence the subtraction.
    py = newRows - (y - bottom) * ey;
    pz = (double(h) - src.MinHeight) * 32000.0 / d;
  };
  OpenProgressBar(rows);
  for (int32_t s = 1; s < rows; ++s) {
    const int16_t* near = raster.Rows[size_t(s)].get();
    const int16_t* far = raster.Rows[size_t(s - 1)].get();
    double ax, ay, az, bx, by, bz;
    place(0, s, near[0], ax, ay, az);
    place(0, s - 1, far[0], bx, by, bz);
    // A skipped column leaves the a and b corners where the run began. If columns 0 to 5 are equal
    // in both rows and 6 differs, columns 1 to 4 are skipped and column 5 closes one span from 0
    // to 5.
    for (int32_t c = 1; c < columns; ++c) {
      // Inside a run of equal pairs: the run's last column closes one span.
      if (c + 1 < columns && near[c] == near[c - 1] && far[c] == far[c - 1] &&
          near[c + 1] == near[c] && far[c + 1] == far[c])
        continue;
      double a1x, a1y, a1z, b1x, b1y, b1z;
      place(c, s, near[c], a1x, a1y, a1z);
      place(c, s - 1, far[c], b1x, b1y, b1z);
      FillRasterTriangle(out, {ax, a1x, bx}, {ay, a1y, by}, {az, a1z, bz});
      FillRasterTriangle(out, {a1x, bx, b1x}, {a1y, by, b1y}, {a1z, bz, b1z});
      ax = a1x, ay = a1y, az = a1z, bx = b1x, by = b1y, bz = b1z;
    }
    AdvanceProgressBarTimed(s);
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      FreeRaster(out);
      return;
    }
  }
  FreeRaster(raster);
  raster = std::move(out);
}

}  // namespace zarn
