/*
 * Builds profile tables from fixed unit point lists and rescales the heights of a raster row by
 * row. A shape number selects a list, which is put after the origin, lengthened by an optional
 * plateau and resampled. The raster functions read each row into a float buffer and treat heights
 * at or below one sentinel as empty; scaling to a wanted maximum first scans for the top, then
 * multiplies.
 */
#include "relief/construct/construction_rasters.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/raster_helpers.h"

namespace zarn {

namespace {

// A cell counts as filled only when its height is strictly above this, so the search for the
// greatest height can also start from it.
constexpr float kEmptyHeight = -9999.999f;

// The points after (0, 0) of each shape, as 32-bit values. Shape 2's are
// (1 - cos(k/6), sin(k/6)) for k = 1 .. 8 rounded to float.
struct TUnitPoint {
  float X, Y;
};
// The lists are static, so the returned reference stays valid after the call.
const std::vector<TUnitPoint>& ShapePoints(int16_t shape) {
  static const std::vector<TUnitPoint> kBox{{0.0f, 1.0f}, {1.0f, 1.0f}};
  static const std::vector<TUnitPoint> kRamp{{1.0f, 1.0f}};
  static const std::vector<TUnitPoint> kRound{
      {0.0138567686f, 0.165896133f}, {0.0550430529f, 0.327194691f}, {0.122417435f, 0.47942555f},
      {0.214112744f, 0.618369818f},  {0.327587754f, 0.740176857f},  {0.459697694f, 0.841470957f},
      {0.606781304f, 0.919444978f},  {0.764762402f, 0.971937895f},  {1.0f, 1.0f}};
  static const std::vector<TUnitPoint> kParabola{
      {0.1f, 0.19f}, {0.2f, 0.36f}, {0.3f, 0.51f}, {0.4f, 0.64f}, {0.5f, 0.75f},
      {0.6f, 0.84f}, {0.7f, 0.91f}, {0.8f, 0.96f}, {0.9f, 0.99f}, {1.0f, 1.0f}};
  static const std::vector<TUnitPoint> kSCurve{
      {0.150849f, 0.028f}, {0.2768f, 0.104f},    {0.38295f, 0.216f}, {0.4744f, 0.352f},
      {0.55625f, 0.5f},    {0.6336f, 0.648f},    {0.711549f, 0.784f}, {0.7952f, 0.896f},
      {0.889649f, 0.972f}, {1.0f, 1.0f}};
  switch (shape) {
    case 0: return kBox;
    case 2: return kRound;
    case 4: return kParabola;
    case 5: return kSCurve;
    default: return kRamp;
  }
}

}  // namespace

void UnitProfileShape(int16_t shape, float heightFactor, float lengthFactor, float flat,
                      std::array<float, kProfileSamples>& heights, float& length, float& step,
                      float& endHeight) {
  std::vector<TProfilePointRec> points{{kOpMove, 0.0f, 0.0f}};
  for (const TUnitPoint& p : ShapePoints(shape)) points.push_back({kOpDraw, p.X, p.Y});
  // With flat = 0.5 the last point is (1.5, 1), a level stretch after the rise; at 0 or below none
  // is added.
  if (flat > 0) points.push_back({kOpDraw, 1.0f + flat, 1.0f});
  // The table is large: it lives on the heap for the call.
  auto table = std::make_unique<TProfileTableRec>();
  ResampleProfile(points, int32_t(points.size()), *table, lengthFactor, heightFactor);
  heights = table->Heights;
  length = table->Length;
  step = table->Step;
  endHeight = table->EndHeight;
}

float MaxFilledHeight(TReliefRaster& raster) {
  float best = kEmptyHeight;
  // One row as wide as the raster, whatever its width.
  std::vector<float> row(size_t(std::max(raster.CellColumns, 0)));
  for (int32_t r = 0; r < raster.RowCount(); ++r) {
    ReadRasterRow(raster, r, row.data());
    for (float v : row)
      if (v > best) best = v;
  }
  return best;
}

void ScaleRasterHeights(TReliefRaster& raster, float factor) {
  std::vector<float> row(size_t(std::max(raster.CellColumns, 0)));
  for (int32_t r = 0; r < raster.RowCount(); ++r) {
    ReadRasterRow(raster, r, row.data());
    for (float& v : row)
      if (v > kEmptyHeight) v *= factor;
    WriteRasterRow(raster, r, row.data());
  }
}

void ScaleRasterToMaxHeight(TReliefRaster& raster, float height) {
  // With a top of 4 and a wanted height of 10 the factor is 2.5, so a cell of 2 becomes 5. In an
  // empty raster the top is the sentinel, and no cell passes the filled test.
  const float top = MaxFilledHeight(raster);
  if (top == 0.0f) return;
  ScaleRasterHeights(raster, height / top);
}

}  // namespace zarn
