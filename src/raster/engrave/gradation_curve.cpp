// The gradation curve (see gradation_curve.h).
#include "raster/engrave/gradation_curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/arc_points.h"
#include "geometry/record_lists.h"

namespace zarn {

namespace {
constexpr int32_t kCurvePoints = 20;
constexpr float kControlFactor = 1.8f;
}  // namespace

// The sign of g decides where the two control points sit. At gradation 0.5, g is 0.9 and they lie
// at (0.9, 0) and (0.1, 1); at -0.5 they lie at (0, 0.9) and (1, 0.1).
void BuildGradationTable(TProfileTableRec& table, float gradation) {
  const float g = kControlFactor * gradation;
  PointXY c1(g, 0.0f), c2(1.0f - g, 1.0f);
  if (g < 0) {
    c1 = PointXY(0.0f, -g);
    c2 = PointXY(1.0f, 1.0f + g);
  }
  std::array<TProfilePointRec, kCurvePoints + 1> points{};
  // The Bezier points go in behind this start point, so count leaves it out and the resampling
  // gets count + 1.
  points[0] = {11, 0.0f, 0.0f};
  int32_t count = 0;
  AppendCubicBezierProfile(PointXY(0, 0), c1, c2, PointXY(1, 1), kCurvePoints,
                           std::span<TProfilePointRec>(points).subspan(1), count);
  ResampleProfile(points, count + 1, table, 1.0f, 1.0f);
}

float MapDepthThroughGradation(const TProfileTableRec& table, float z, float fullDepth) {
  // A zero depth would divide by zero, and a non-finite z cannot become a table index.
  if (fullDepth == 0 || !std::isfinite(z)) return z;
  // Half the full depth gives 0.5 * 9999 = 4999.5, rounded to entry 5000.
  const double k = std::nearbyint(double(z) / fullDepth * (kProfileSamples - 1));
  const size_t i = size_t(std::clamp(k, 0.0, double(kProfileSamples - 1)));
  return fullDepth * table.Heights[i];
}

void ApplyGradationToFile(const std::string& fileName, float gradation, float fullDepth) {
  if (std::fabs(gradation) < kLeastGradation || fullDepth == 0) return;
  TProfileTableRec table;
  BuildGradationTable(table, gradation);
  std::vector<TElementRec> records = LoadRecordList(fileName);
  for (TElementRec& r : records)
    if (r.Op == 12) r.Z = MapDepthThroughGradation(table, r.Z, fullDepth);
  SaveRecordList(fileName, records);
}

}  // namespace zarn
