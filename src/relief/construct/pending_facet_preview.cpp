/*
 * Turns a file of facets, three records each, into a small relief of 16-bit height counts for
 * previews. One path rasterises the facets here into a cell array of its own and writes header and
 * rows straight to a named file; its hook feeds it a squared box and a fixed size. The other path
 * first writes the current relief as an empty file, then opens it as a raster and hands the facets
 * to the shared rasteriser, reporting failure in PendingErrorCode. Both take the height step from
 * the Z range of the box.
 */
#include "relief/construct/pending_facet_preview.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_files.h"
#include "platform/files.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/facet_raster.h"

namespace zarn {

void FacetPreviewRelief(const std::string& facetFile, const TBox3DRec& box, int32_t columns,
                        int32_t rows, const std::string& target) {
  // The upper limit also keeps the row count within the header's uint16_t.
  if (columns < 2 || rows < 2 || columns > 4000 || rows > 4000) return;
  const float width = box.Max.X - box.Min.X, height = box.Max.Y - box.Min.Y;
  const float depth = box.Max.Z - box.Min.Z;
  // The negated comparisons reject NaN as well as zero and negative sizes.
  if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height) ||
      !std::isfinite(depth) || depth < 0.0f)
    return;
  const float step = HeightStepForRange(depth);
  // Counts run from -half to half, and -half - 1 marks an empty cell: depth 10 at step 0.001 gives
  // -5000 to 5000 with -5001 as empty. The cap of 32766 keeps that marker inside int16_t.
  const int32_t half = static_cast<int32_t>(std::min(depth / 2.0f / step, 32766.0f));
  const float zOffset = depth / 2.0f + box.Min.Z;
  const float cellX = width / float(columns), cellY = height / float(rows);
  TReliefHeader header{};
  FillReliefHeader(header, static_cast<uint16_t>(rows), columns, static_cast<int16_t>(-half - 1),
                   static_cast<int16_t>(half), cellX, cellY, step, box.Min.X, box.Min.Y, zOffset,
                   "STL");
  // Row 0 here is the bottom row; the file stores the top row first.
  std::vector<int16_t> cells(size_t(columns) * size_t(rows), static_cast<int16_t>(-half - 1));

  // A facet file that is not found skips the loop, so the target is still written, with empty
  // cells throughout.
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(facetFile));
  std::ifstream in(found, std::ios::binary);
  TElementRec v[3];
  while (!found.empty() && in.read(reinterpret_cast<char*>(v), sizeof v)) {
    // The cells whose centres lie in the triangle, by barycentric weights.
    const double ax = v[0].X, ay = v[0].Y, bx = v[1].X, by = v[1].Y, cx = v[2].X, cy = v[2].Y;
    // Twice the signed area. Dividing the weights by it makes both windings work; facets upright
    // in plan have no area and are skipped.
    const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    if (!(std::fabs(area) > 1e-12)) continue;
    const double minX = std::min({ax, bx, cx}), maxX = std::max({ax, bx, cx});
    const double minY = std::min({ay, by, cy}), maxY = std::max({ay, by, cy});
    // Column c stands at Min.X + c * cellX. With Min.X 0 and cellX 0.5, a triangle from 0.6 to 1.9
    // covers columns 2 and 3.
    const int32_t c0 = std::max<int32_t>(0, int32_t(std::ceil((minX - box.Min.X) / cellX)));
    const int32_t c1 = std::min<int32_t>(columns - 1, int32_t(std::floor((maxX - box.Min.X) / cellX)));
    const int32_t r0 = std::max<int32_t>(0, int32_t(std::ceil((minY - box.Min.Y) / cellY)));
    const int32_t r1 = std::min<int32_t>(rows - 1, int32_t(std::floor((maxY - box.Min.Y) / cellY)));
    for (int32_t r = r0; r <= r1; ++r) {
      const double y = box.Min.Y + double(r) * cellY;
      for (int32_t c = c0; c <= c1; ++c) {
        const double x = box.Min.X + double(c) * cellX;
        const double wa = ((bx - x) * (cy - y) - (cx - x) * (by - y)) / area;
        const double wb = ((cx - x) * (ay - y) - (ax - x) * (cy - y)) / area;
        const double wc = 1.0 - wa - wb;
        // The small tolerance keeps a point on an edge shared by two facets from being lost to
        // rounding in both.
        if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) continue;
        const double z = wa * v[0].Z + wb * v[1].Z + wc * v[2].Z;
        const double count =
            std::clamp(std::nearbyint((z - zOffset) / step), double(-half - 1), double(half));
        int16_t& cell = cells[size_t(r) * size_t(columns) + size_t(c)];
        cell = std::max(cell, static_cast<int16_t>(count));
      }
    }
  }
  std::ofstream out(platform::ResolvePathForCreate(platform::ToHostPath(target)),
                    std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  for (int32_t r = rows - 1; r >= 0; --r)
    out.write(reinterpret_cast<const char*>(cells.data() + size_t(r) * size_t(columns)),
              static_cast<std::streamsize>(size_t(columns) * sizeof(int16_t)));
}

void FacetPreviewHook(const TBox3DRec& box, const std::string& facetFile,
                      const std::string& target) {
  // A box of 100 x 40 becomes a square of side 108 about the same centre. Equal sides with equal
  // cell counts keep the shape undistorted; the Z range stays as it was.
  const float cx = (box.Min.X + box.Max.X) / 2.0f, cy = (box.Min.Y + box.Max.Y) / 2.0f;
  const float half =
      std::max(box.Max.X - box.Min.X, box.Max.Y - box.Min.Y) / 2.0f * 1.08f;
  TBox3DRec square = box;
  square.Min.X = cx - half;
  square.Max.X = cx + half;
  square.Min.Y = cy - half;
  square.Max.Y = cy + half;
  FacetPreviewRelief(facetFile, square, 186, 186, target);
}

void MakeStlPreviewRelief(const std::string& facetFile, const TBox3DRec& box,
                          const TElementRec& centre, int32_t columns, int32_t rows,
                          float angleXY, float angleYZ, float angleXZ) {
  PendingErrorCode = 0;
  const float width = box.Max.X - box.Min.X, height = box.Max.Y - box.Min.Y;
  const float depth = box.Max.Z - box.Min.Z;
  if (columns < 2 || rows < 2 || !(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) ||
      !std::isfinite(height) || !std::isfinite(depth) || depth < 0.0f) {
    PendingErrorCode = 1;
    return;
  }
  const float step = HeightStepForRange(depth);
  // Counts start at 0 on Min.Z here, not at the middle of the range as in FacetPreviewRelief.
  const int32_t top = int32_t(std::min(depth / step, 32766.0f));
  TReliefHeader h{};
  // Dividing by columns - 1 puts the last column on Max.X: 101 columns over 100 give cells of 1.
  FillReliefHeader(h, uint16_t(rows), columns, 0, int16_t(top), width / float(columns - 1),
                   height / float(rows - 1), step, box.Min.X, box.Min.Y, box.Min.Z, "STL");
  int16_t handle = 0;
  OpenElementFile(CurrentReliefName(), 12, handle, 2);
  if (handle == 0) {
    PendingErrorCode = 1;
    return;
  }
  uint16_t count = 0;
  BlockWrite(ElementFiles[handle], &h, 64, count);
  // The relief is filled with empty cells and closed before the raster is created on it.
  WriteFilledRows(h, handle, kEmptyReliefCell);
  CloseFile(handle);
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  const float k = std::numbers::pi_v<float> / 180.0f;
  if (PendingErrorCode == 0)
    RasterizeFacetFile(facetFile, raster, centre, false, angleXY * k, angleYZ * k, angleXZ * k);
  // Runs after a refused raster too; only the rasterising is skipped then.
  ReliefRasterFinish(raster, -1, 0);
}

void DrawRenderedPreview() { DrawReliefShaded(CurrentReliefName()); }

}  // namespace zarn
