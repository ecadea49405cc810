/*
 * Turns boxes and point records in place about a centre.
 */
#include "relief/texture/pending_box_turning.h"

#include <algorithm>
#include <cmath>

#include "geometry/basic_geometry.h"
#include "shell/pending_commands.h"

namespace zarn {

void GrowAndTurnBox(TBoxRec& box, float margin, float angle) {
  box.Min.X -= margin;
  box.Min.Y -= margin;
  box.Max.X += margin;
  box.Max.Y += margin;
  if (angle == 0.0f) return;
  // Growing evenly on all sides leaves the centre where it was. A box of 4 by 2 from the origin,
  // turned a quarter, becomes X 1 to 3 and Y -1 to 3.
  const PointXY centre{(box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2};
  // The corners are copied out first, because the box fields are overwritten below.
  float xs[4] = {box.Min.X, box.Max.X, box.Max.X, box.Min.X};
  float ys[4] = {box.Min.Y, box.Min.Y, box.Max.Y, box.Max.Y};
  for (int i = 0; i < 4; ++i) RotatePointAbout(xs[i], ys[i], centre, angle);
  box.Min.X = *std::min_element(xs, xs + 4);
  box.Max.X = *std::max_element(xs, xs + 4);
  box.Min.Y = *std::min_element(ys, ys + 4);
  box.Max.Y = *std::max_element(ys, ys + 4);
}

void RotatePointsAbout(TElementRec* records, int32_t count, PointXY centre, float angle) {
  for (int32_t i = 0; i < count; ++i) {
    TElementRec& r = records[i];
    // Records with other ops pass through unchanged.
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D || r.Op == kOpMove3D)
      RotatePointAbout(r.X, r.Y, centre, angle);
  }
}

void EllipsePointsCommand(uint8_t) { ShowNotAvailableNote(); }
void HammeredSurfaceCommand(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
