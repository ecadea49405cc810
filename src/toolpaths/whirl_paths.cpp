/*
 * Builds milling paths as element records: loops that advance along a contour, and spirals that
 * grow from the middle of a contour out to it. The break-out first copies and offsets the
 * selection through scratch files, then appends trochoid, clearing and finishing records to the
 * target in that order. The spiral pocket uses the same preparation for a single offset and turns
 * each offset contour into a spiral, with a helix entry if asked. The steps communicate through
 * the global PendingErrorCode, so each one checks, clears or saves it before the next step can
 * overwrite it.
 */
#include "toolpaths/whirl_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "geometry/correction_settings.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/ring_pockets.h"
#include "geometry/tool_radius_correction.h"
#include "platform/canvas.h"
#include "toolpaths/contour_rays.h"
#include "toolpaths/helix_paths.h"
#include "toolpaths/region_hatching.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

// Fixed scratch names shared by the steps of one run. Each file is emptied or rewritten before it
// is filled, so a step must load its result before the next step uses the same name.
inline constexpr const char* kOrientedFile = kContourScratchFile;
inline constexpr const char* kOffsetResultFile = "VekAR8.TMP";
inline constexpr const char* kRegionFile = "VekAR9.TMP";
inline constexpr const char* kRingsFile = "VekAR10.TMP";
inline constexpr const char* kClearingResultFile = "VekAR3.TMP";

constexpr float kHelixAngleStep = 0.06981317f;  // 4 degrees
constexpr float kFixedAngleLimit = 0.6283185f;  // 36 degrees
constexpr double kRayNudge = 0.00002;
constexpr float kSpiralMinimumSpacing = 0.1f;
// Marks "no previous point". It is meant to lie far from real coordinates, so that the first point
// of a spiral passes the spacing test in Emit.
constexpr float kNoPoint = -9999.999f;

void Grow(TBoxRec& box, float x, float y) {
  // The box is packed: its fields are copied, never bound.
  const float x0 = box.Min.X, y0 = box.Min.Y, x1 = box.Max.X, y1 = box.Max.Y;
  box.Min.X = x < x0 ? x : x0;
  box.Min.Y = y < y0 ? y : y0;
  box.Max.X = x > x1 ? x : x1;
  box.Max.Y = y > y1 ? y : y1;
}

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// Moves count as points too, since they set the position from which the next segment is measured.
// Records with other ops are passed over.
bool IsPoint(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }

// A later contour's failure must not hide an earlier one: the larger code
// stays.
void KeepWorst(int32_t& worst) { worst = std::max(worst, PendingErrorCode); }

// The contours of the records: [first, last] from an op-11 record to the
// record before the next one; the last ends at the last draw record.
std::vector<std::pair<int32_t, int32_t>> SplitAtMoves(const TElementRec* r, int32_t n) {
  std::vector<std::pair<int32_t, int32_t>> out;
  int32_t lastDraw = -1;
  for (int32_t i = 0; i < n; ++i)
    if (IsDraw(r[i].Op)) lastDraw = i;
  for (int32_t i = 0; i < n; ++i) {
    if (r[i].Op != kOpMove) continue;
    int32_t j = i + 1;
    while (j < n && r[j].Op != kOpMove) ++j;
    // An inner contour runs up to the record before the next move, whatever its op. Only the last
    // one is cut back to the last draw record. For move, draw, draw, move the second contour
    // starts at 3 while lastDraw is 2, so the maximum gives [3, 3], a one-record range that the
    // callers skip.
    int32_t last = j - 1;
    if (j >= n) last = std::max(lastDraw, i);
    out.emplace_back(i, last);
    // The loop's own increment then lands on the next move, or ends the scan. Records before the
    // first move belong to no contour.
    i = j - 1;
  }
  return out;
}

// The trochoid's output: points go out in blocks of the write buffer.
class TrochoidWriter {
 public:
  TrochoidWriter(const std::string& target, int16_t colour, TBoxRec& box)
      : target_(target), colour_(colour), box_(box) {
    buffer_.reserve(size_t(kTrochoidWriteBuffer));
  }
  // Writes the last, partly filled block. The writer lives for one contour, so its points are in
  // the file before the helix of the next contour is appended.
  ~TrochoidWriter() { Flush(); }
  void Put(const TElementRec& r) {
    Grow(box_, r.X, r.Y);
    if (colour_ >= 0) {
      // After a helix entry the first record is already a draw, so first_ is needed to place the
      // screen pen without drawing a line from its old position.
      if (r.Op == kOpMove || first_)
        ReliefMoveTo(r.X, r.Y);
      else
        ReliefLineTo(r.X, r.Y);
      first_ = false;
    }
    buffer_.push_back(r);
    if (int32_t(buffer_.size()) >= kTrochoidWriteBuffer) Flush();
  }
  void Flush() {
    if (buffer_.empty()) return;
    TElementArray a;
    a.Count = a.Capacity = int32_t(buffer_.size());
    a.Records = std::make_unique<TElementRec[]>(buffer_.size());
    std::copy(buffer_.begin(), buffer_.end(), a.Records.get());
    uint32_t written = 0;
    // A short write stops the engine like any failed write of the path.
    if (!AppendElementArrayQuiet(target_, a, written)) PendingErrorCode = kErrBlock;
    buffer_.clear();
  }
  void NewContour() { first_ = true; }

 private:
  std::string target_;
  int16_t colour_;
  TBoxRec& box_;
  std::vector<TElementRec> buffer_;
  bool first_ = true;
};

double Distance(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

}  // namespace

// With r 5, factor 0.5 and allowance 20 percent, the loop radius is 2.5 and the centre offset 5 +
// 2.5 + 1 = 8.5. The loops then bring the tool centre to within 6 of the contour, and the tool's
// edge to within 1, which is the allowance.
TWhirlValues WhirlValues(float r, float factor, float horizontalPercent, float verticalPercent,
                         float allowancePercent, float overlap) {
  TWhirlValues v;
  v.LoopRadius = factor * r;
  v.HorizontalStep = horizontalPercent * r / 100.0f;
  v.VerticalStep = verticalPercent * r / 100.0f;
  v.CentreOffset = r + v.LoopRadius + r * allowancePercent / 100.0f;
  v.LineStep = ClearingLineStep(overlap, r);
  v.RingStep = ClearingRingStep(overlap, r);
  return v;
}

// Clearing starts one step beyond the base line, because the base itself is already cut by the
// trochoid or by the contour pass. Any method other than 1 to 3 gets the bare base.
float WhirlClearingOffset(const TWhirlValues& v, float r, int16_t method, bool withCentreLine) {
  const float base = withCentreLine ? v.CentreOffset : r;
  switch (method) {
    case 1:
    case 2: return base + v.LineStep;
    case 3: return base + v.RingStep;
    default: return base;
  }
}

void TrochoidAlongContours(const TElementRec* records, int32_t count, int16_t pointsPerLoop,
                           int16_t colour, TBoxRec& box, const std::string& target, char helixFlag,
                           float depth, float verticalStep, bool ccw, float horizontalStep,
                           float loopRadius) {
  // An existing target keeps its contents, and the paths are added behind them.
  if (GetFileSizeQuiet(target) <= 0) CreateEmptyFileQuiet(target);
  ResetBox(box);
  // Keeps the divisions and the modulo by pointsPerLoop below valid, and the loop table non-empty.
  if (pointsPerLoop < 1) pointsPerLoop = 1;
  std::vector<TElementRec> loop(static_cast<size_t>(pointsPerLoop));
  for (int16_t k = 0; k < pointsPerLoop; ++k) {
    // The table holds one loop around the origin, starting at angle 0. With 100 points they lie
    // 3.6 degrees apart, and the first is at (loopRadius, 0) from its centre.
    const double a = (ccw ? 1.0 : -1.0) * k * 2.0 * std::numbers::pi / pointsPerLoop;
    loop[size_t(k)] = {kOpDraw, float(loopRadius * std::cos(a)), float(loopRadius * std::sin(a)),
                         0.0f};
  }
  if (colour >= 0) ReliefSetColor(platform::kRop2CopyPen, colour);
  // The centre moves by s for each point, so one full loop advances by horizontalStep. A step of
  // 0.5 with 100 points gives s = 0.005.
  const double s = double(horizontalStep) / pointsPerLoop;
  int32_t worst = 0;
  for (const auto& [first, last] : SplitAtMoves(records, count)) {
    if (last - first + 1 < 2) continue;
    // Cleared for each contour, so that one failing contour does not stop the rest. The largest
    // code is gathered in worst and handed back at the end.
    PendingErrorCode = 0;
    const TElementRec& start = records[first];
    if (helixFlag == 'J') {
      // The helix is appended before this contour's writer exists, which puts the entry ahead of
      // the loops in the file.
      if (WriteHelixPath(target, 'N', colour, start.X, start.Y, loopRadius, loopRadius, 0.0f,
                         kHelixAngleStep, 0.0f, verticalStep, 0.0f, depth) == 1)
        PendingErrorCode = kWhirlHelixRefused;
      KeepWorst(worst);
    }
    double length = 0, px = start.X, py = start.Y;
    for (int32_t i = first; i <= last; ++i) {
      const TElementRec& r = records[i];
      if (IsDraw(r.Op)) length += Distance(px, py, r.X, r.Y);
      if (IsPoint(r.Op)) px = r.X, py = r.Y;
    }
    // The negated comparisons also catch NaN. Such a contour gets no loops, but the following ones
    // are still processed.
    if (!(length > 0) || !(s > 0)) {
      PendingErrorCode = kWhirlZeroLength;
      KeepWorst(worst);
      continue;
    }
    // The added 1 is the point at the start of the contour. A length of 10 with step 0.5 and 100
    // points per loop gives 2000 + 1 = 2001 points.
    double wanted = std::nearbyint(length / horizontalStep * pointsPerLoop) + 1.0;
    // Too long a contour is cut to the limit and reported, not dropped. The count is a whole
    // number held in a double, so the 0.25 only absorbs rounding.
    if (wanted > double(kTrochoidPointsMax) + 0.25) {
      PendingErrorCode = kWhirlTooManyPoints;
      KeepWorst(worst);
      wanted = kTrochoidPointsMax;
    }
    const int64_t most = int64_t(wanted);
    int64_t written = 0;
    int32_t k = 0;
    TrochoidWriter out(target, colour, box);
    auto put = [&](double x, double y) {
      if (written >= most) return;
      const TElementRec& c = loop[size_t(k)];
      TElementRec p{kOpDraw3D, float(x + c.X), float(y + c.Y), depth};
      // Without a helix the first point is a positioning move at Z 0. With one the tool is already
      // at depth, so even the first point is a cutting record.
      if (written == 0 && helixFlag != 'J') {
        p.Op = kOpMove;
        p.Z = 0.0f;
      }
      out.Put(p);
      ++written;
      // The phase runs on across corners and never restarts within a contour, which keeps the
      // loops continuous where the direction changes.
      k = (k + 1) % pointsPerLoop;
    };
    for (int32_t i = first; i <= last; ++i) {
      const TElementRec& r = records[i];
      if (r.Op == kOpMove) {
        put(r.X, r.Y);
        px = r.X, py = r.Y;
      } else if (IsDraw(r.Op)) {
        double d = Distance(px, py, r.X, r.Y);
        const double ux = d > 0 ? (r.X - px) / d : 0, uy = d > 0 ? (r.Y - py) / d : 0;
        // Steps along the segment from its start. With s = 0.3 a segment of length 1 gives centres
        // at 0.3, 0.6 and 0.9. The rest of 0.1 is not carried over, as the next segment starts at
        // the vertex itself.
        while (d > s && written < most) {
          px += ux * s;
          py += uy * s;
          put(px, py);
          d -= s;
        }
        px = r.X, py = r.Y;
      }
    }
  }
  PendingErrorCode = worst;
}

int32_t CountRayCrossings(float x, float y, const std::vector<TElementRec>& contour) {
  std::vector<double> xs;
  ContourCrossings(contour, 0, int32_t(contour.size()) - 1, double(y), kRayNudge, xs);
  // Only crossings strictly left of x count. An odd number means that the point lies inside a
  // closed contour.
  return int32_t(std::count_if(xs.begin(), xs.end(), [x](double cx) { return cx < double(x); }));
}

namespace {

void PointBox(const TElementRec* r, int32_t n, TBoxRec& box) {
  ResetBox(box);
  for (int32_t i = 0; i < n; ++i)
    if (IsPoint(r[i].Op)) Grow(box, r[i].X, r[i].Y);
}

// Filters the raw spiral points of SpiralOne: it leaves out those near the centre and those too
// close together, records the start point, and stores and draws the rest.
struct SpiralOutput {
  std::vector<TElementRec>& out;
  int16_t colour;
  float clearance;
  float spacing;
  TElementRec& start;
  TElementRec centre{};
  bool leftCentre = false;
  bool firstPoint = true;
  float prevX = kNoPoint, prevY = kNoPoint;

  void NewSpiral() {
    firstPoint = true;
    prevX = kNoPoint;
    prevY = kNoPoint;
  }
  void Emit(double x, double y) {
    // A clearance of 0.1 or less switches this filter off. Otherwise points are held back until
    // the first one lies beyond the clearance, after which the test is not made again, even if the
    // path comes nearer.
    if (!leftCentre && clearance > 0.1f) {
      if (Distance(x, y, centre.X, centre.Y) > clearance) {
        leftCentre = true;
      } else {
        if (firstPoint) {
          // The first held-back point is kept only as the start, which SpiralPocketPaths uses as
          // the centre of the helix. Clearing firstPoint makes the first stored point a draw
          // instead of a move.
          start = {kOpMove, float(x), float(y), 0.0f};
          firstPoint = false;
        }
        return;
      }
    }
    if (Distance(x, y, prevX, prevY) <= spacing) return;
    TElementRec p{kOpDraw, float(x), float(y), 0.0f};
    if (firstPoint) {
      p.Op = kOpMove;
      start = p;
      firstPoint = false;
    }
    // Points beyond the limit are lost, while those already stored stay in the output.
    if (int32_t(out.size()) >= kSpiralPointsMax) {
      PendingErrorCode = 1;
      return;
    }
    out.push_back(p);
    prevX = p.X;
    prevY = p.Y;
    if (colour >= 0) {
      if (p.Op == kOpMove)
        ReliefMoveTo(p.X, p.Y);
      else
        ReliefLineTo(p.X, p.Y);
    }
  }
};

// One spiral from the target (two records) out to the contour C.
void SpiralOne(const std::vector<TElementRec>& c, const TElementRec target[2], bool finalContour,
               float step, SpiralOutput& o) {
  PendingErrorCode = 0;
  for (int k = 0; k < 2; ++k) {
    // Both target ends must have exactly one crossing to their left. In a deeply notched contour
    // an inside point can have three, and it is refused as well.
    if (CountRayCrossings(target[k].X, target[k].Y, c) != 1) {
      PendingErrorCode = kSpiralTargetOutside;
      return;
    }
  }
  const size_t n = c.size();
  if (n < 2) return;
  const bool segment = Distance(target[0].X, target[0].Y, target[1].X, target[1].Y) > 0.001;
  // Each contour point is paired with a target point, and the spiral later slides along the line
  // between the two. For a one-point target all pairs share that point.
  std::vector<double> wx(n, target[0].X), wy(n, target[0].Y);
  if (segment) {
    const double ax = target[0].X, ay = target[0].Y;
    const double dx = double(target[1].X) - ax, dy = double(target[1].Y) - ay;
    const double len2 = dx * dx + dy * dy;
    for (size_t i = 1; i < n; ++i) {
      double best = Distance(c[i].X, c[i].Y, wx[i], wy[i]);
      best *= best;
      double cx = target[1].X, cy = target[1].Y;
      if (len2 > 0) {
        // t is the position of the perpendicular foot on the target segment. For a target from (0,
        // 0) to (10, 0), the point (4, 3) gives t = 0.4 and foot (4, 0). The point (12, 5) gives t
        // = 1.2, so the far end (10, 0) is tried. The pairing changes only if the candidate is
        // nearer than the first end.
        const double t = ((c[i].X - ax) * dx + (c[i].Y - ay) * dy) / len2;
        if (t >= 0 && t <= 1) cx = ax + t * dx, cy = ay + t * dy;
      }
      const double d = (c[i].X - cx) * (c[i].X - cx) + (c[i].Y - cy) * (c[i].Y - cy);
      if (d < best) wx[i] = cx, wy[i] = cy;
    }
  }
  // The contour is taken as closed, with its last point on its first. Sharing one partner keeps
  // the laps from jumping at the seam.
  wx[0] = wx[n - 1];
  wy[0] = wy[n - 1];
  double maxD = 0;
  for (size_t i = 0; i < n; ++i) maxD = std::max(maxD, Distance(c[i].X, c[i].Y, wx[i], wy[i]));
  // The number of laps is the largest distance divided by the step, rounded up, so that no lap
  // moves out by more than the step. A distance of 10 with step 3 gives 4 laps and dt = 0.25. An
  // excess of up to 0.001 adds no lap, and there is at least one.
  const double q = step > 0 ? maxD / step : 0;
  int64_t m = int64_t(q);
  if (q - double(m) > 0.001) ++m;
  if (m < 1) m = 1;
  const double dt = 1.0 / double(m);
  // With a closing contour the limit sits well below 1, so rounding in the summed t0 cannot add a
  // lap. For dt = 0.25 it is 0.8: laps start at 0, 0.25, 0.5 and 0.75, and the sum of 1 then ends
  // the loop.
  const double end = finalContour ? 1.0 - 0.8 * dt : 1.0;
  std::vector<double> s(n, 0.0);
  for (size_t i = 1; i < n; ++i) s[i] = s[i - 1] + Distance(c[i - 1].X, c[i - 1].Y, c[i].X, c[i].Y);
  const double length = s[n - 1];
  o.NewSpiral();
  double t0 = 0;
  do {
    for (size_t i = 0; i < n; ++i) {
      // The fraction grows with the length travelled, from t0 to t0 + dt in one lap, so each lap
      // ends where the next begins. Halfway round the second of four laps it is 0.25 + 0.125 =
      // 0.375.
      const double f = std::min(1.0, t0 + (length > 0 ? dt * s[i] / length : 0.0));
      o.Emit(wx[i] + (c[i].X - wx[i]) * f, wy[i] + (c[i].Y - wy[i]) * f);
    }
    t0 += dt;
  } while (t0 < end);
  if (finalContour)
    for (size_t i = 0; i < n; ++i) o.Emit(c[i].X, c[i].Y);
}

}  // namespace

void SpiralMorph(const TElementRec* records, int32_t count, std::vector<TElementRec>& out,
                 int16_t colour, bool finalContour, float centreClearance, float minimumSpacing,
                 float ringStep, int16_t targetMode, TElementRec& start) {
  out.clear();
  start = {kOpMove, 0.0f, 0.0f, 0.0f};
  SpiralOutput o{out, colour, centreClearance, minimumSpacing, start};
  if (colour >= 0) ReliefSetColor(platform::kRop2CopyPen, colour);
  if (targetMode == 1) {
    TBoxRec box;
    PointBox(records, count, box);
    const float w = box.Max.X - box.Min.X, h = box.Max.Y - box.Min.Y;
    const float cx = (box.Min.X + box.Max.X) / 2.0f, cy = (box.Min.Y + box.Max.Y) / 2.0f;
    // A box that is not square gets a centre segment along its longer side. For 100 by 60 it is 40
    // long, and each end lies 30 from the three nearest sides, so the laps stay evenly spaced all
    // round. A square box has no such segment and falls through to the one-point target.
    if (w != h) {
      TElementRec target[2];
      if (w > h) {
        target[0] = {kOpMove, cx - (w - h) / 2.0f, cy, 0.0f};
        target[1] = {kOpDraw, cx + (w - h) / 2.0f, cy, 0.0f};
      } else {
        target[0] = {kOpMove, cx, cy - (h - w) / 2.0f, 0.0f};
        target[1] = {kOpDraw, cx, cy + (h - w) / 2.0f, 0.0f};
      }
      o.centre = target[0];
      // This branch hands over all records as one contour, so the caller should pass a single
      // contour here, as SpiralPocketPaths does.
      SpiralOne(std::vector<TElementRec>(records, records + count), target, finalContour, ringStep,
                o);
      return;
    }
  }
  // A one-point target: each contour spirals to the centre of its own box.
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].Op != kOpMove) continue;
    std::vector<TElementRec> c{records[i]};
    int32_t j = i + 1;
    for (; j < count && records[j].Op != kOpMove; ++j)
      if (IsDraw(records[j].Op)) c.push_back(records[j]);
    i = j - 1;
    if (c.size() < 2) continue;
    TBoxRec box;
    PointBox(c.data(), int32_t(c.size()), box);
    const TElementRec centre{kOpMove, (box.Min.X + box.Max.X) / 2.0f,
                             (box.Min.Y + box.Max.Y) / 2.0f, 0.0f};
    const TElementRec target[2] = {centre, centre};
    o.centre = centre;
    SpiralOne(c, target, finalContour, ringStep, o);
    // The first failing contour ends the run, but the spirals gathered before it remain in the
    // output.
    if (PendingErrorCode != 0) return;
  }
}

void WriteSpiralFile(const TElementRec* records, int32_t count, const std::string& name,
                     int16_t targetMode, float ringStep, float minimumSpacing, bool finalContour,
                     bool draw) {
  std::vector<TElementRec> out;
  TElementRec start{};
  // With a clearance of 0 no point near the centre is left out. The returned start point is not
  // used, and the file is saved whatever code is pending.
  SpiralMorph(records, count, out, draw ? 12 : -1, finalContour, 0.0f, minimumSpacing, ringStep,
              targetMode, start);
  SaveWorkRecords(name, out);
}

namespace {

TCorrectionSettingsRec ReadCorrection() {
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  return c;
}

// Steps 1 to 3 of the break-out: the oriented copy of the selection and the
// array capacity; 0 when the selection is too large (code 124).
int32_t PrepareSelection(TWhirlRun& run) {
  PendingErrorCode = 0;
  const float corner = run.Milling.CornerAngle;
  // std::clamp cannot repair a NaN, so values that are not finite are replaced first. The caller
  // passes its own copy of the run, and the given parameters stay unchanged.
  run.Milling.CornerAngle = std::isfinite(corner) ? std::clamp(corner, 5.0f, 180.0f) : 5.0f;
  CreateEmptyFileQuiet(kOrientedFile);
  if (!AppendOrientedContours(kSelectionFile, kOrientedFile, false, false, 0)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return 0;
  }
  // Leaves room for offsets with more points than the selection. Up to 47500 records pass, since 4
  // * 47500 + 10000 is exactly the limit of 200000. The 64-bit product cannot overflow before the
  // test.
  const int64_t c = 4 * int64_t(CountElementRecordsQuiet(kOrientedFile)) + 10000;
  if (c > kWhirlArrayMax) {
    PendingErrorCode = kWhirlSelectionTooLarge;
    return 0;
  }
  return int32_t(c);
}

// Loads the file into the records; more than the capacity gives code 123
// and loads nothing.
void LoadLimited(const std::string& name, int32_t capacity, std::vector<TElementRec>& into) {
  into.clear();
  if (CountElementRecordsQuiet(name) > capacity) {
    PendingErrorCode = kWhirlArrayFull;
    return;
  }
  into = LoadWorkRecords<TElementRec>(name);
}

struct WhirlOffsets {
  std::vector<TElementRec> finishing;   // A
  std::vector<TElementRec> centreLine;  // B
  std::vector<TElementRec> clearing;    // C
};

void PrepareWhirlOffsets(const TWhirlRun& run, bool wantCentreLine, int32_t capacity,
                         WhirlOffsets& o) {
  TCorrectionSettingsRec c = ReadCorrection();
  PendingErrorCode = 0;
  TBoxRec box;
  InitBox(box);
  GetFileBox(kOrientedFile, false, box);
  const int16_t method = run.Milling.Strategy;
  const float r = run.TipRadius;
  const float b = WhirlClearingOffset(run.Values, r, method, wantCentreLine);
  const float tol = OffsetTolerance(box, b);
  ReduceContourPoints(kOrientedFile, kSelectionFile, 12, 0.0001f, -float(c.PointReduction), tol,
                      0.01f);
  // Works as a pair with sideFlag below. With FrameMode 1, Side 1 gives reversed contours and flag
  // 0, and Side 2 unreversed contours and flag 1. FrameMode 2 pairs them the other way round.
  // Changing only one of the two breaks the combination.
  if (run.Milling.Side == run.Milling.FrameMode) ReverseContours(kSelectionFile, -1);
  const uint8_t sideFlag = run.Milling.Side == 2 ? 1 : 0;
  if (PendingErrorCode == 0) {
    ReliefSetColor(platform::kRop2CopyPen, 12);
    PrepareContourOffset(kSelectionFile, sideFlag, tol,
                         float(run.Milling.CornerAngle * std::numbers::pi / 180.0),
                         kFixedAngleLimit);
    // Negative codes are not treated as failures here and would otherwise block the offsets below.
    if (PendingErrorCode < 0) PendingErrorCode = 0;
  }
  // Does nothing once a code is pending, so the first failure survives. All offsets pass through
  // the same scratch file, and each is therefore loaded before the next is computed.
  auto offset = [&](float distance, int32_t cap, std::vector<TElementRec>& into) {
    if (PendingErrorCode != 0) return;
    CreateEmptyFileQuiet(kOffsetResultFile);
    OffsetContoursRetry("", kOffsetResultFile, sideFlag, tol, distance, 12, 1);
    if (PendingErrorCode < 0) PendingErrorCode = 0;
    if (PendingErrorCode == 0) LoadLimited(kOffsetResultFile, cap, into);
  };
  if (run.Finishing == 'J') offset(r, capacity, o.finishing);
  if (wantCentreLine) offset(run.Values.CentreOffset, capacity, o.centreLine);
  // At this point the clearing list holds only the border of the region to clear. For methods 1 to
  // 3 the finished clearing path replaces it at the end of the function, while for other methods
  // it stays empty.
  if (method >= 1 && method <= 3) offset(b, capacity + 20000, o.clearing);
  if (PendingErrorCode != 0 || method < 1 || method > 3) return;

  std::string frame;
  FrameFileName(frame);
  const uint8_t inside = run.Milling.FrameMode == 2 ? 1 : 0;
  // A separate copy of the border for ordering the paths, because the clearing list is overwritten
  // later.
  TElementArray boundary;
  boundary.Count = boundary.Capacity = int32_t(o.clearing.size());
  boundary.Records = std::make_unique<TElementRec[]>(std::max<size_t>(o.clearing.size(), 1));
  std::copy(o.clearing.begin(), o.clearing.end(), boundary.Records.get());
  if (method == 1 || method == 2) {
    SaveWorkRecords(kRegionFile, o.clearing);
    CreateEmptyFileQuiet(kClearingResultFile);
    const float angle = float(run.Milling.HatchAngle * std::numbers::pi / 180.0);
    const float step = run.Values.LineStep;
    // Linked hatching leaves its lines in the region file, and these still have to be ordered into
    // the result file. One-way hatching writes the result file directly.
    if (method == 1) {
      HatchRegionLinked(kRegionFile, frame, inside, step, angle, WorkArea, 12);
      if (PendingErrorCode == 0)
        OrderIndexedContours(kRegionFile, kClearingResultFile, boundary, step, 12,
                             c.AlwaysLinkRings, 1);
    } else {
      HatchRegionOneWay(kRegionFile, kClearingResultFile, frame, inside, step, angle, WorkArea,
                        12);
    }
  } else {
    // Overrides the side from the stored settings in this local copy, so that the rings use the
    // same side as the offsets above.
    c.Side = sideFlag;
    TBoxRec pocket = box;
    GrowBox(pocket, tol);
    UnionBoxQuiet(pocket, WorkArea, pocket);
    CreateEmptyFileQuiet(kRingsFile);
    ContourParallelPocket(kRingsFile, frame, inside, tol, b, run.Values.RingStep, tol, c, pocket,
                          12);
    // A region too small for any ring is a valid result. The clearing then ends up empty, and the
    // rest of the path is still made.
    if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
    CreateEmptyFileQuiet(kClearingResultFile);
    if (PendingErrorCode == 0)
      OrderIndexedContours(kRingsFile, kClearingResultFile, boundary, 2.0f * b, 12,
                           c.AlwaysLinkRings, 0);
  }
  if (PendingErrorCode == 0) LoadLimited(kClearingResultFile, capacity + 20000, o.clearing);
}

void AppendRecords(const std::string& target, const std::vector<TElementRec>& r) {
  if (r.empty()) return;
  TElementArray a;
  a.Count = a.Capacity = int32_t(r.size());
  a.Records = std::make_unique<TElementRec[]>(r.size());
  std::copy(r.begin(), r.end(), a.Records.get());
  uint32_t written = 0;
  if (!AppendElementArrayQuiet(target, a, written)) PendingErrorCode = kErrBlock;
}

}  // namespace

void BreakOutPaths(const TWhirlRun& given, TBoxRec& box) {
  TWhirlRun run = given;
  TBoxRec selection;
  InitBox(selection);
  GetFileBox(kSelectionFile, false, selection);
  // Set before the first early return, so the caller gets the selection's box even if the
  // preparation fails.
  box = selection;
  const int32_t capacity = PrepareSelection(run);
  if (capacity == 0) return;
  WhirlOffsets o;
  PrepareWhirlOffsets(run, true, capacity, o);
  TBoxRec trochoid;
  ResetBox(trochoid);
  if (PendingErrorCode == 0) {
    TrochoidAlongContours(o.centreLine.data(), int32_t(o.centreLine.size()), 100, run.Colour,
                          trochoid, run.Target, run.Helix, run.Depth, run.Values.VerticalStep,
                          run.Ccw, run.Values.HorizontalStep, run.Values.LoopRadius);
    // Without a centre line the trochoid box is still in its reset state and holds no point to
    // unite.
    if (!o.centreLine.empty()) UnionBoxQuiet(selection, trochoid, box);
  }
  // A failed trochoid suppresses clearing and finishing, but loops already appended stay in the
  // target.
  if (PendingErrorCode == 0) {
    AppendRecords(run.Target, o.clearing);
    if (run.Finishing == 'J') AppendRecords(run.Target, o.finishing);
  }
}

void SpiralPocketPaths(const TWhirlRun& given, TBoxRec& box) {
  TWhirlRun run = given;
  InitBox(box);
  GetFileBox(kSelectionFile, false, box);
  const int32_t capacity = PrepareSelection(run);
  if (capacity == 0) return;
  TWhirlRun offsets = run;
  // Forces the preparation to produce just the offset at the tip radius: no centre line is
  // requested, and strategy 4 makes no clearing. The user's own finishing choice stays in run and
  // decides below whether the spiral ends with a full lap on the contour.
  offsets.Finishing = 'J';
  offsets.Milling.Strategy = 4;
  WhirlOffsets o;
  PrepareWhirlOffsets(offsets, false, capacity, o);
  if (PendingErrorCode != 0) return;
  const float r = run.TipRadius;
  const bool helix = run.Helix == 'J';
  std::vector<TElementRec> block;
  int32_t worst = 0;
  const TElementRec* a = o.finishing.data();
  const int32_t n = int32_t(o.finishing.size());
  for (const auto& [first, last] : SplitAtMoves(a, n)) {
    // Even a closed triangle needs four records, a move and three draws, so anything shorter
    // encloses no area.
    if (last - first + 1 < 4) continue;
    std::vector<TElementRec> points;
    TElementRec start{};
    // One call per contour gives each its own start point and centre clearance. With a helix the
    // spiral grows from the box centre and skips the circle of radius r that the helix cuts.
    // Without one it may start from a centre segment.
    SpiralMorph(a + first, last - first + 1, points, run.Colour, run.Finishing == 'J',
                helix ? r : 0.0f, kSpiralMinimumSpacing, run.Values.RingStep, helix ? -1 : 1,
                start);
    // Saved because the helix step below resets the pending code.
    const int32_t code = PendingErrorCode;
    if (helix && !points.empty()) {
      // The helix is written straight into the target: what was gathered
      // before goes first, so the file keeps the order of the contours.
      AppendRecords(run.Target, block);
      block.clear();
      PendingErrorCode = 0;
      if (WriteHelixPath(run.Target, 'N', run.Colour, start.X, start.Y, r, r, 0.0f,
                         kHelixAngleStep, 0.0f, run.Values.VerticalStep, 0.0f, run.Depth) == 1)
        PendingErrorCode = kWhirlHelixRefused;
      KeepWorst(worst);
    }
    PendingErrorCode = code;
    KeepWorst(worst);
    for (size_t i = 0; i < points.size(); ++i) {
      TElementRec p = points[i];
      // Only a contour without a helix begins with a move at Z 0. After a helix the tool is
      // already down, so its first spiral point is cut at depth.
      if (i == 0 && !helix) {
        p.Op = kOpMove;
        p.Z = 0.0f;
      } else {
        p.Op = kOpDraw3D;
        p.Z = run.Depth;
      }
      block.push_back(p);
    }
  }
  AppendRecords(run.Target, block);
  PendingErrorCode = worst;
}

}  // namespace zarn
