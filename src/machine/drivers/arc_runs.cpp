/*
 * Holds machining points of one height back in a buffer and sends them as one arc once a new point
 * no longer fits. FeedArcRun is the entry: ArcCheck tests the grown run, EmitArcRun sends what is
 * finished, and ShiftDown starts the next run from the last sent point and the newest one. Slot 0
 * thus holds a point the driver already has. Allocate must come first, since without a buffer
 * FeedArcRun ignores its input, and a flush must come last, or held points stay unsent.
 */
#include "machine/drivers/arc_runs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/settings_file.h"
#include "geometry/arc_fitting.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "machine/serial_link.h"

namespace zarn {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegree = kTwoPi / 360.0;
// 2 + 2 cos 50 degrees: a turn of more than 50 degrees is a corner.
constexpr float kCornerLimit = 3.2855752f;
constexpr float kLineRadius = 9999.99f;
constexpr float kMaxRadius = 9999.999f;
constexpr float kSmallestRadius = 0.017f;
constexpr float kLargestArcRadius = 10000.0f;
constexpr double kNudge = 0.0001;
// A nudge that has not separated the heights after this many tries never
// will (the points are far from the origin): the points count as a line.
constexpr int kMaxNudges = 1000;

void SendLine(const TArcRunDriver& driver, const TElementRec& p) {
  driver.Line(p.Op == kOpMove, p.X, p.Y, p.Z);
}

// The middle point of the first n points: where the perpendicular bisector
// of the chord from slot 0 to slot n-1 crosses the path first.
void FindMiddle(TArcRunRec& run, uint16_t n) {
  // A point equally far from both ends keeps the circle well defined when the points are unevenly
  // spaced. For (0,0), (2,3), (10,0) the bisector x = 5 misses the first segment (t = 2.5) and
  // cuts the second at t = 0.375, giving (5, 1.875). Without a crossing, or with start and end
  // equal, slot n / 2 stands.
  const TElementRec& a = run.Buffer[0];
  const TElementRec& e = run.Buffer[n - 1];
  run.Middle = run.Buffer[n / 2];
  const double dx = double(e.X) - a.X, dy = double(e.Y) - a.Y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return;
  const double cx = (double(a.X) + e.X) / 2, cy = (double(a.Y) + e.Y) / 2;
  const double ux = -dy / length, uy = dx / length;
  for (uint16_t i = 1; i < n; ++i) {
    const TElementRec& p0 = run.Buffer[i - 1];
    const TElementRec& p1 = run.Buffer[i];
    const double sx = double(p1.X) - p0.X, sy = double(p1.Y) - p0.Y;
    const double det = sx * uy - sy * ux;
    if (det == 0) continue;
    const double wx = double(p0.X) - cx, wy = double(p0.Y) - cy;
    const double t = (ux * wy - uy * wx) / det;
    if (t < 0 || t > 1) continue;
    run.Middle.X = float(p0.X + t * sx);
    run.Middle.Y = float(p0.Y + t * sy);
    return;
  }
}

// Whether the c buffered points lie on the circle through slot 0, the
// middle point and slot c-1; `largest` takes the largest deviation seen and
// `circle` the circle.
bool DeviationTest(const TArcRunRec& run, const TArcRunDriver& driver, uint16_t c,
                   float& largest, TElementRec& circle) {
  circle = CircleThrough3Points(run.Buffer[0], run.Middle, run.Buffer[c - 1]);
  largest = 0;
  // A run of three is judged by its segment midpoints alone. The negated comparisons also fail a
  // NaN and, with tolerance 0, even a perfect fit.
  if (c > 3) {
    for (uint16_t i = 1; i < c; ++i) {
      const float d = RadialDeviation(circle, run.Buffer[i]);
      largest = std::max(largest, d);
      if (!(d < run.Tolerance)) return false;
    }
  }
  const float factor = driver.RefinedTest ? 1.0f : ChordToleranceFactor(circle.Z);
  for (uint16_t i = 1; i < c; ++i) {
    TElementRec mid{};
    MidPointRec(run.Buffer[i - 1], run.Buffer[i], mid);
    const float d = RadialDeviation(circle, mid);
    largest = std::max(largest, d);
    if (!(d / factor < run.Tolerance)) return false;
  }
  return true;
}

// Decides whether c points may stay one run. The chord from slot 0 to the last but one point must
// not shrink, which ends a run soon after half a turn: at radius 10 the chord is 20 at 180 degrees
// but about 18.5 at 225.
bool ArcCheck(TArcRunRec& run, const TArcRunDriver& driver, uint16_t c) {
  const float d = PointDistance(run.Buffer[c - 2], run.Buffer[0]);
  bool yes = false;
  if (!(d < run.LastChord)) {
    FindMiddle(run, c);
    float largest = 0;
    TElementRec circle{};
    yes = DeviationTest(run, driver, c, largest, circle);
    if (driver.RefinedTest) {
      for (int step = 0; step < 2 && circle.Z > 0; ++step) {
        const TElementRec saved = run.Middle;
        // Moves the middle point towards the centre by 0.6 of the tolerance: with tolerance 0.05
        // and radius 10, f is 0.003 and the shift 0.03. A shift that enlarges the deviation is
        // taken back.
        const float f = 0.6f * run.Tolerance / circle.Z;
        run.Middle.X += (circle.X - run.Middle.X) * f;
        run.Middle.Y += (circle.Y - run.Middle.Y) * f;
        float again = 0;
        // A test that failed stays failed.
        if (!DeviationTest(run, driver, c, again, circle)) yes = false;
        if (again > largest) {
          run.Middle = saved;
          break;
        }
        largest = again;
      }
    }
  }
  run.LastChord = d;
  run.ArcFlag = yes;
  return yes;
}

// Slot 0 must be filled first: with from = 1 the other order would overwrite the point it needs.
void ShiftDown(TArcRunRec& run, uint16_t from) {
  run.Buffer[0] = run.Buffer[from];
  run.Buffer[1] = run.Buffer[from + 1];
  run.Count = 2;
}

double AngleAbout(double px, double py, double cx, double cy) {
  double a = std::atan2(py - cy, px - cx);
  if (a < 0) a += kTwoPi;
  return a;
}

}  // namespace

void TArcRunRec::Allocate() {
  Buffer.assign(kArcRunCapacity, TElementRec{});
  Count = 0;
  RunHeight = kNoRunHeight;
  LastChord = 0;
  uint8_t section[153] = {};
  ReadSection(0, section, sizeof section);
  std::memcpy(&Tolerance, section + 27, sizeof Tolerance);
  if (!std::isfinite(Tolerance) || Tolerance < 0) Tolerance = 0;
}

void FitRunCircle(TArcRunRec& run, const TElementRec& a, const TElementRec& m,
                  const TElementRec& e) {
  // Worked in double precision: a nudge of 0.0001 mm must change the height
  // also far from the origin, where a float would not move.
  const double ax = a.X;
  double ay = a.Y;
  double dxm = double(m.X) - ax, dym = double(m.Y) - ay;
  double dxe = double(e.X) - ax, dye = double(e.Y) - ay;
  // The slopes below divide by the height differences, so a start level with the middle or end
  // point is lifted a little.
  for (int i = 0; (dym == 0 || dye == 0) && i < kMaxNudges; ++i) {
    ay += kNudge;
    dym = double(m.Y) - ay;
    dye = double(e.Y) - ay;
  }
  auto line = [&] {
    run.Radius = kLineRadius;
    run.StartAngle = 0;
    run.Sweep = 0;
    run.CentreX = run.CentreY = 0;
  };
  if (dym == 0 || dye == 0) return line();
  // The centre is where the perpendicular bisectors of start-middle and start-end meet. Equal k1
  // and k2 mean parallel bisectors, so the points lie on one line.
  const double k1 = dxm / dym, k2 = dxe / dye;
  if (k1 == k2 || !std::isfinite(k1) || !std::isfinite(k2)) return line();
  const double cx = ((dxe / 2 + ax) * k2 + dye / 2 - dym / 2 - (dxm / 2 + ax) * k1) / (k2 - k1);
  const double cy = ay + dym / 2 - (cx - ax - dxm / 2) * k1;
  if (!std::isfinite(cx) || !std::isfinite(cy)) return line();
  const double r = std::hypot(ax - cx, ay - cy);
  run.Radius = float(std::min(r, double(kMaxRadius)));
  run.CentreX = float(cx);
  run.CentreY = float(cy);
  // Angles from the points' true place about the centre, so that a far
  // centre (a nearly straight run) gives its true, small sweep.
  const double start = AngleAbout(ax, ay, cx, cy);
  const double end = AngleAbout(e.X, e.Y, cx, cy);
  // A positive cross product means an anticlockwise turn and a positive sweep. From 350 to 10
  // degrees that is 10 - 350 + 360 = 20; from 10 to 100 the sum is 450, which is brought back to
  // 90.
  const double cross = dxm * dye - dym * dxe;
  double sweep = cross > 0 ? end - start + kTwoPi : end - start - kTwoPi;
  if (sweep > kTwoPi) sweep -= kTwoPi;
  if (sweep < -kTwoPi) sweep += kTwoPi;
  run.StartAngle = float(start);
  run.Sweep = float(sweep);
}

// Slot 0 is not sent again. A tiny circle goes out point by point, a sweep above one degree as an
// arc, and the rest, straight runs with sweep 0 among them, as one line to the last point.
void EmitArcRun(TArcRunRec& run, const TArcRunDriver& driver, uint16_t n) {
  if (n == 0) return;
  FindMiddle(run, n);
  FitRunCircle(run, run.Buffer[0], run.Middle, run.Buffer[n - 1]);
  if (run.Radius < kSmallestRadius) {
    for (uint16_t i = 1; i < n; ++i) SendLine(driver, run.Buffer[i]);
  } else if (std::fabs(double(run.Sweep)) > kDegree && run.Radius < kLargestArcRadius) {
    driver.Arc(run, run.Buffer[n - 1]);
  } else {
    SendLine(driver, run.Buffer[n - 1]);
  }
  run.LastChord = 0;
}

void FlushArcRun(TArcRunRec& run, const TArcRunDriver& driver) {
  if (run.Count == 2) SendLine(driver, run.Buffer[1]);
  else if (run.Count >= 3) EmitArcRun(run, driver, run.Count);
}

void RequestArcFlush(TArcRunRec& run, const TArcRunDriver& driver) {
  if (MachineErrorWord != 0) return;
  TElementRec flush{};
  flush.Op = 0;
  FeedArcRun(run, driver, flush);
}

void FeedArcRun(TArcRunRec& run, const TArcRunDriver& driver, const TElementRec& rec) {
  if (!run.Allocated()) return;
  if (rec.Op == kOpMove) {
    FlushArcRun(run, driver);
    SendLine(driver, rec);
    run.Buffer[0] = rec;
    run.Count = 1;
    run.RunHeight = kNoRunHeight;
    return;
  }
  // The height must match exactly. After a rapid move or a flush RunHeight holds the no-height
  // mark, so the next machining point is sent as a line and becomes slot 0.
  if (rec.Op == kOpDraw3D && rec.Z == run.RunHeight && run.Count < kArcRunCapacity) {
    run.Buffer[run.Count++] = rec;
  } else if (rec.Op == kOpDraw3D) {
    FlushArcRun(run, driver);
    SendLine(driver, rec);
    run.Buffer[0] = rec;
    run.Count = 1;
    run.RunHeight = rec.Z;
    return;
  } else {
    FlushArcRun(run, driver);
    run.Count = 0;
    run.RunHeight = kNoRunHeight;
    return;
  }
  const uint16_t c = run.Count;
  if (c <= 2) return;
  if (c == 3) {
    const bool corner = IsCornerPoint(run.Buffer[0], run.Buffer[1], run.Buffer[2], kCornerLimit);
    if (!corner && ArcCheck(run, driver, 3)) return;
    SendLine(driver, run.Buffer[1]);
    ShiftDown(run, 1);
  } else if (c < kArcRunCapacity) {
    if (!IsCornerPoint(run.Buffer[c - 3], run.Buffer[c - 2], run.Buffer[c - 1], kCornerLimit)) {
      run.RunOnFlag = ArcCheck(run, driver, c);
      if (run.RunOnFlag) return;
    } else {
      run.RunOnFlag = 0;
    }
    // The newest point does not fit, so the run ends before it. With c = 8, slots 0 to 6 go out,
    // and slots 6 and 7 become 0 and 1.
    EmitArcRun(run, driver, c - 1);
    ShiftDown(run, c - 2);
  } else {
    EmitArcRun(run, driver, kArcRunCapacity - 1);
    ShiftDown(run, kArcRunCapacity - 2);
  }
}

}  // namespace zarn
