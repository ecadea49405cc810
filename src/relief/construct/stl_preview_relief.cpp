/*
 * Replaces the current relief with one made from a facet file. The box and cell counts are checked
 * first, then a relief of empty cells is written under the current name, opened as a raster,
 * filled with the turned facets and finished. Failures are reported through PendingErrorCode,
 * which is cleared on entry.
 */
#include "relief/construct/stl_preview_relief.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/checked_files.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/facet_raster.h"

namespace zarn {

namespace {

constexpr uint16_t kWriteErrorText = 8;

}  // namespace

void MakeStlPreviewRelief(const std::string& facetFile, const TBox3DRec& box,
                          const TElementRec& centre, int32_t columns, int32_t rows,
                          float angleXY, float angleYZ, float angleXZ) {
  PendingErrorCode = 0;
  const float width = box.Max.X - box.Min.X, height = box.Max.Y - box.Min.Y;
  const float depth = box.Max.Z - box.Min.Z;
  // The sizes are tested as !(x > 0) so that NaN is refused too. Two columns and rows are the
  // least, since the cell size divides by columns - 1 and rows - 1: 101 columns over a width of 50
  // lie 0.5 apart.
  if (columns < 2 || rows < 2 || !(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) ||
      !std::isfinite(height) || !std::isfinite(depth) || depth < 0.0f) {
    PendingErrorCode = 1;
    return;
  }
  const float step = HeightStepForRange(depth);
  const int32_t top = int32_t(std::min(depth / step, 32766.0f));
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), columns, 0, int16_t(top), width / float(columns - 1),
                   height / float(rows - 1), step, box.Min.X, box.Min.Y, box.Min.Z, "STL");
  // Whole or not at all: a preview the disk cannot hold leaves the file
  // under the name as it was.
  if (!WriteFilledRelief(CurrentReliefName(), h, kEmptyReliefCell)) {
    ShowError(kWriteErrorText);
    PendingErrorCode = 1;
    return;
  }
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  const float k = std::numbers::pi_v<float> / 180.0f;
  if (PendingErrorCode == 0)
    RasterizeFacetFile(facetFile, raster, centre, false, angleXY * k, angleYZ * k, angleXZ * k);
  ReliefRasterFinish(raster, -1, 0);
}

}  // namespace zarn
