// Least forms (see pending_distance_fields.h).
#include "relief/construct/pending_distance_fields.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "relief/construct/profile_sweeps.h"
#include "relief/model/raster/scan_fill.h"
#include "shell/pending_commands.h"

namespace zarn {

void ContourDistanceCommand(uint8_t) { ShowNotAvailableNote(); }
void ProfileSmoothingCommand(uint8_t) { ShowNotAvailableNote(); }
void GradientCommand(uint8_t) { ShowNotAvailableNote(); }
void VaultCommand(uint8_t) { ShowNotAvailableNote(); }
void RadiusProfileCommand(uint8_t) { ShowNotAvailableNote(); }
void BallSurfaceCommand(uint8_t) { ShowNotAvailableNote(); }

void ContourDistanceFill(TReliefRaster& raster, int32_t& row, const TProfileTableRec& profile,
                         uint8_t show, float base) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  if (count < 2 || raster.Rows.empty()) return;
  const TReliefHeader& h = raster.Header;
  // Returns the shortest distance from a point to the drawn segments. It compares squares and
  // takes one root at the end.
  auto distance = [&](double x, double y) {
    double best = 1e30;
    for (int32_t i = 1; i < count; ++i) {
      const TElementRec& b = records[size_t(i)];
      // Only draw records end a segment; its start is the record before, whatever kind that is. A
      // move therefore adds no segment of its own.
      if (b.Op != kOpDraw && b.Op != kOpDraw3D) continue;
      const TElementRec& a = records[size_t(i) - 1];
      const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
      const double l2 = dx * dx + dy * dy;
      // The foot of the perpendicular is held to the segment. From (0,0) to (10,0) the point
      // (13,4) gives 1.3, held to 1, and so the distance 5 to the end point. A segment of no
      // length counts as its start point.
      const double t = l2 > 0 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / l2, 0.0, 1.0) : 0;
      const double ex = a.X + t * dx - x, ey = a.Y + t * dy - y;
      best = std::min(best, ex * ex + ey * ey);
    }
    return std::sqrt(best);
  };
  ScanFillContourSpans(raster, row, records, count, box, true, show != 0,
                       [&](int16_t* cells, int32_t c0, int32_t c1, float y) {
                         for (int32_t c = c0; c <= c1; ++c) {
                           const double x = h.OriginX + c * double(h.CellX);
                           const double v = ProfileHeightAt(profile, float(distance(x, y))) + base;
                           // Clamped while still a double, because a value outside the int16 range
                           // must not reach the cast.
                           const int16_t n = int16_t(std::clamp(
                               std::nearbyint(v / h.HeightStep), -32766.0, 32767.0));
                           if (n > cells[c]) cells[c] = n;
                         }
                       });
}

}  // namespace zarn
