/*
 * Turns a region's element records into points, has the hatch engine fill them with lines and
 * brings those lines back as element records. The linked and the one-way form share HatchRegion,
 * which leaves its output in the lines file; the caller copies that file on success and deletes it
 * in either case. Both forms use the same two fixed work files, so one run must end before the
 * next begins.
 */
#include "toolpaths/region_hatching.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "geometry/engine_files.h"
#include "toolpaths/hatch_engine.h"

namespace zarn {

namespace {

constexpr int32_t kRegionMinBytes = 39;
constexpr float kTiltedAngle = 0.01f;

// Steps 1 to 7 shared by both forms; true when the engine ran without error.
bool HatchRegion(const std::string& region, const std::string& extra, uint8_t frameGiven,
                 float step, float angle, const TBoxRec& box, int16_t colour, uint8_t linked) {
  // Going by the four-record minimum, 39 bytes is three records, so a file of that size or less is
  // left unhatched.
  if (GetFileSizeQuiet(region) <= kRegionMinBytes) return false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ConvertToPointFileWithBox(region, kHatchRegionPointsFile, x0, y0, x1, y1);
  THatchParamRec p = RegionHatchParams(box, x0, y0, x1, y1, step, angle, frameGiven, linked);
  // The extra contours join after the box was measured, so they do not widen x0 to y1. Without a
  // given frame they switch BoxFromContours on.
  if (frameGiven == 0 && !extra.empty()) {
    CopyElementsToPoints(extra, kHatchRegionPointsFile, true);
    p.BoxFromContours = 1;
  }
  uint8_t code = 0;
  HatchContours(kHatchRegionPointsFile, kHatchRegionLinesFile, colour, p, code);
  // Engine code 3, for example, becomes pending code 23; on success the pending code is not
  // touched here.
  if (code != 0) PendingErrorCode = int32_t(code) + 20;
  DeleteFileQuiet(kHatchRegionPointsFile);
  return code == 0;
}

}  // namespace

// With step 2 the quarter is 0.5: contours from 0 to 10 and a given box from 3 to 20 yield -0.5 to
// 20. An inverted contour box (10000 / -10000) leaves an ordinary given box as it is.
THatchParamRec RegionHatchParams(const TBoxRec& box, float x0, float y0, float x1, float y1,
                                 float step, float angle, uint8_t frameGiven, uint8_t linked) {
  const float q = step / 4.0f;
  THatchParamRec p{};
  p.MinX = std::min(float(box.Min.X), float(x0 - q));
  p.MinY = std::min(float(box.Min.Y), float(y0 - q));
  p.MaxX = std::max(float(box.Max.X), float(x1 + q));
  p.MaxY = std::max(float(box.Max.Y), float(y1 + q));
  p.Step = step;
  p.Offset = q;
  p.Angle = angle;
  p.BoxFromContours = frameGiven;
  p.Linked = linked;
  p.OneDirection = linked != 0 ? 0 : 1;
  return p;
}

void ConvertToPointFileWithBox(const std::string& elementFile, const std::string& pointFile,
                               float& xmin, float& ymin, float& xmax, float& ymax) {
  xmin = ymin = 10000.0f;
  xmax = ymax = -10000.0f;
  const std::vector<TElementRec> records = LoadWorkRecords<TElementRec>(elementFile);
  std::vector<TProfilePointRec> points;
  points.reserve(records.size());
  for (const TElementRec& r : records) {
    points.push_back({r.Op, r.X, r.Y});
    // Moves are copied too, but a rapid position must not widen the box.
    if (r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    xmin = std::min(float(xmin), float(r.X));
    ymin = std::min(float(ymin), float(r.Y));
    xmax = std::max(float(xmax), float(r.X));
    ymax = std::max(float(ymax), float(r.Y));
  }
  SaveWorkRecords(pointFile, points);
}

void HatchRegionLinked(const std::string& region, const std::string& extra, uint8_t frameGiven,
                       float step, float angle, const TBoxRec& box, int16_t colour) {
  if (HatchRegion(region, extra, frameGiven, step, angle, box, colour, 1)) {
    // These must be appended before the copy below, which overwrites the region.
    if (!extra.empty() && std::fabs(angle) > kTiltedAngle)
      CopyElementsToPoints(extra, kHatchRegionLinesFile, true);
    CopyPointsToElements(kHatchRegionLinesFile, region, false);
  }
  DeleteFileQuiet(kHatchRegionLinesFile);
}

void HatchRegionOneWay(const std::string& region, const std::string& result,
                       const std::string& extra, uint8_t frameGiven, float step, float angle,
                       const TBoxRec& box, int16_t colour) {
  // Appends when the result file exists already, so the first region creates it.
  if (HatchRegion(region, extra, frameGiven, step, angle, box, colour, 0))
    CopyPointsToElements(kHatchRegionLinesFile, result, FileExistsQuiet(result));
  DeleteFileQuiet(kHatchRegionLinesFile);
}

}  // namespace zarn
