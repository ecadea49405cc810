/*
 * Offsets a contour file by a radius through two nested retry loops. CorrectToolRadius reduces the
 * source's points, prepares the reduced file and passes it to OffsetContoursRetry, which repeats
 * one offset step at slightly changed distances; when that gives up, the outer loop starts again
 * from the source with other parameters. The stages report through the shared PendingErrorCode, so
 * it has to be read after a stage and cleared before a retry. The boundary and direction helpers
 * stand apart from these loops and work on files of their callers.
 */
#include "geometry/tool_radius_correction.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/ram_file.h"
#include "foundation/silent_files.h"
#include "geometry/engine_files.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/piece_assembly.h"
#include "geometry/point_reduction.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

OffsetRunStep OffsetRetryStep = OffsetAndAssemble;

namespace {

constexpr float kGrowth = 1.05f;
constexpr float kSmallestTolerance = 0.03f;
constexpr float kMargin = 0.01f;
constexpr float kBoxShare = 0.0005f;
constexpr float kRetryStepMax = 0.01f;
constexpr float kRetryCeiling = 0.999f;
constexpr int16_t kPiecesPen = 13;
constexpr float kStartPointTolerance = 0.001f;
constexpr int kAttempts = 3;
constexpr float kNoCrossing = 10000.0f;

}  // namespace

// For r = 3 and a box of 1000 by 400 the growth factor wins with 3.15; for r = 0.1 the same box
// gives 0.5 from its width. The fixed margin keeps the result clearly above a small r, where five
// percent adds next to nothing.
float OffsetTolerance(const TBoxRec& box, float r) {
  return std::max({kGrowth * r, kSmallestTolerance, kBoxShare * (box.Max.X - box.Min.X),
                   kBoxShare * (box.Max.Y - box.Min.Y), r + kMargin});
}

float RadiusTolerance(float r) { return std::max({kGrowth * r, kSmallestTolerance, r + kMargin}); }

void OffsetContoursRetry(const std::string& name, const std::string& target, uint8_t side,
                         float maxDistance, float distance, int16_t pen, uint8_t unused) {
  (void)unused;
  ReliefSetColor(platform::kRop2CopyPen, pen);
  const float step = std::min((maxDistance - distance) / 2.0f, kRetryStepMax);
  float r = distance;
  int i = 0;
  for (;;) {
    OffsetRetryStep(name, target, side, maxDistance, r, 0, pen);
    if (PendingErrorCode != kAssemblyPieceLeft) return;
    r += step;
    if (r > kRetryCeiling * maxDistance) {
      r = kRetryCeiling * maxDistance;
      // Once the ceiling is reached a further step would change nothing, so the counter jumps
      // ahead and leaves exactly one more run.
      if (i < 4) i = 4;
    }
    // A code left standing here could be taken for the result of the next run.
    PendingErrorCode = 0;
    ++i;
    if (i > 5) {
      PendingErrorCode = kCorrectionRetriesFailed;
      return;
    }
  }
}

// With r = 2 and a corner angle of 90, up to three attempts use d = 2.1, 2.31 and 2.002, angles
// 90, 45 and 44, and t = 0.001, 0.002 and 0.004. The angle is changed in the caller's settings and
// is not put back.
void CorrectToolRadius(const std::string& source, const std::string& target, int16_t pen, float r,
                       float unused, TCorrectionSettingsRec& settings) {
  float t = kStartPointTolerance;
  float d = RadiusTolerance(r);
  for (int k = 1;; ++k) {
    ReduceContourPoints(source, kReducedContoursFile, pen, t, -float(settings.PointReduction), d,
                        unused);
    if (PendingErrorCode > 0) return;
    if (CountElementRecordsQuiet(kReducedContoursFile) < 4) {
      PendingErrorCode = kCorrectionNoData;
      return;
    }
    const float angle = float(settings.CornerAngle * std::numbers::pi / 180.0);
    PrepareContourOffset(kReducedContoursFile, settings.Side, d, angle, float(std::numbers::pi));
    if (PendingErrorCode > 0) return;
    OffsetContoursRetry("VekAR9", target, settings.Side, d, r, kPiecesPen, k == kAttempts ? 1 : 0);
    if (PendingErrorCode != kCorrectionRetriesFailed || k >= kAttempts) return;
    PendingErrorCode = 0;
    d = k == 1 ? 1.1f * d : 1.001f * r;
    settings.CornerAngle = settings.CornerAngle > 45.0f ? 45.0f : settings.CornerAngle - 1.0f;
    t = t < 0.01f ? 2.0f * t : 1.1f * t;
  }
}

void AddBoundaryContour(const std::string& target, const std::string& scratch,
                        const std::string& boundary, const TBoxRec& box, uint8_t flag,
                        int16_t pen) {
  if (!boundary.empty()) {
    // Appending to a target that is not there yet creates it.
    const bool append = FileExistsQuiet(target);
    const int32_t before = append ? GetFileSizeQuiet(target) : 0;
    // The copies say when they come up short; the size check below turns
    // that into the pending code.
    if (flag != 0) {
      (void)CopyFileBytesQuiet(boundary, target, append);
    } else if (CopyFileBytesQuiet(boundary, scratch, false)) {
      // Only the scratch copy is reversed, so the boundary file keeps its direction.
      ReverseContours(scratch, pen);
      (void)CopyFileBytesQuiet(scratch, target, append);
    } else {
      PendingErrorCode = kWorkFileWriteFailed;
    }
    if (GetFileSizeQuiet(target) != before + GetFileSizeQuiet(flag != 0 ? boundary : scratch))
      PendingErrorCode = kWorkFileWriteFailed;
    return;
  }
  const float x0 = box.Min.X, y0 = box.Min.Y, x1 = box.Max.X, y1 = box.Max.Y;
  TElementArray a;
  a.Count = 5;
  AllocElementArrayQuiet(a);
  if (a.Count != 5) return;
  a.Records[0] = {kOpMove, x0, y0, 0.0f};
  if (flag != 0) {
    a.Records[1] = {kOpDraw, x0, y1, 0.0f};
    a.Records[2] = {kOpDraw, x1, y1, 0.0f};
    a.Records[3] = {kOpDraw, x1, y0, 0.0f};
  } else {
    a.Records[1] = {kOpDraw, x1, y0, 0.0f};
    a.Records[2] = {kOpDraw, x1, y1, 0.0f};
    a.Records[3] = {kOpDraw, x0, y1, 0.0f};
  }
  // The rectangle ends with a draw back to its first corner, which makes five records for four
  // sides.
  a.Records[4] = {kOpDraw, x0, y0, 0.0f};
  // A negative pen writes the rectangle without drawing it on screen.
  if (pen >= 0) {
    ReliefSetColor(platform::kRop2CopyPen, pen);
    ReliefMoveTo(x0, y0);
    for (int i = 1; i < 5; ++i) ReliefLineTo(a.Records[size_t(i)].X, a.Records[size_t(i)].Y);
  }
  uint32_t written = 0;
  if (FileExistsQuiet(target)) {
    (void)AppendElementArrayQuiet(target, a, written);  // written tells, below
  } else {
    SaveElementArrayQuiet(target, a, written);
  }
  if (written != 5) PendingErrorCode = kWorkFileWriteFailed;
}

bool IsCounterClockwise(const std::string& name) {
  const std::vector<TElementRec> r = LoadWorkRecords<TElementRec>(name);
  if (r.size() < 4) return true;
  bool found = false;
  TElementRec a{}, b{}, c{};
  size_t start = 0;
  while (start < r.size()) {
    size_t end = start + 1;
    while (end < r.size() && r[end].Op != kOpMove) ++end;
    size_t firstDraw = end;
    for (size_t j = start; j < end; ++j) {
      if (r[j].Op == kOpDraw || r[j].Op == kOpDraw3D) {
        firstDraw = j;
        break;
      }
    }
    for (size_t j = start + 1; j < end; ++j) {
      if (r[j].Op != kOpDraw && r[j].Op != kOpDraw3D) continue;
      const TElementRec& pa = r[j - 1];
      // The last point of a contour takes the first draw as its successor, not the move: in a
      // closed contour the move lies on the last point and would give no direction.
      const TElementRec& pc = j + 1 < end ? r[j + 1] : r[firstDraw];
      if (pa.X == pc.X && pa.Y == pc.Y) continue;
      // Among points with the same smallest X the last one read wins.
      if (!found || r[j].X <= b.X) {
        found = true;
        a = pa;
        b = r[j];
        c = pc;
      }
    }
    start = end;
  }
  if (!found) return true;
  const double ay = a.Y, by = b.Y, cy = c.Y;
  const double span = cy - ay;
  // If b lies between its neighbours in height, the path runs one way through it and one
  // comparison decides. At t = 0 the incoming edge is level, so the outgoing one is used.
  if (span != 0.0) {
    const double t = (by - ay) / span;
    if (t >= 0.0 && t <= 1.0) return t != 0.0 ? ay > by : by > cy;
  }
  // Here both neighbours lie on the same side of b, so the edges are compared at half the height
  // of the nearer one, which both reach. With b (0,0), a (2,4) and c (4,2), y0 is 1, the crossings
  // are 0.5 and 2, and the answer is true because a lies above b.
  const double y0 = (std::fabs(ay - by) < std::fabs(cy - by)) ? (by + ay) / 2.0 : (by + cy) / 2.0;
  auto crossX = [y0](const TElementRec& p, const TElementRec& q) {
    const double lo = std::min<double>(p.Y, q.Y), hi = std::max<double>(p.Y, q.Y);
    if (y0 < lo || y0 > hi || p.Y == q.Y) return double(kNoCrossing);
    return p.X + (y0 - p.Y) * (double(q.X) - p.X) / (double(q.Y) - p.Y);
  };
  const double xA = crossX(a, b), xC = crossX(b, c);
  return xC > xA ? ay > by : by > cy;
}

}  // namespace zarn
