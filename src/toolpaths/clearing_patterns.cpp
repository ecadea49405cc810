/*
 * Computes clearing paths over a rectangle as chains of one move followed by draws, and puts them
 * on the screen and into a layer file. The functions that return records work in double precision,
 * touch no file and give an empty list for an unknown letter or unusable sizes; the writers test
 * for that before they change anything. ClearWorkAreaCommand goes from the dialog to
 * ClearWorkAreaPattern, which takes its own undo snapshot, while WriteCornerSpiral and
 * WriteArcSpiral leave the snapshot to their caller. The letters R and T stand for a reversed path
 * in the rectangle and arc patterns, turned in the file for the first and in memory for the
 * second.
 */
#include "toolpaths/clearing_patterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/orientation.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "geometry/arc_points.h"
#include "geometry/record_appends.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "toolpaths/area_clearing.h"
#include "toolpaths/milling_fields.h"
#include "ui/element_display.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
// A point closer than this to the last one in X and Y is not written again.
constexpr float kSamePoint = 0.001f;

void DrawRecords(const std::vector<TElementRec>& records, int16_t colour) {
  SetColorMode(platform::kRop2CopyPen, colour);
  for (const TElementRec& r : records) DrawElementSimple(r);
}

// A chain under construction: the first point is a move, the rest draws.
struct Chain {
  std::vector<TElementRec> out;
  void Point(double x, double y) {
    // Only an empty list gives a move, so the frame that follows the lines is joined to them by a
    // draw and the whole pattern stays one contour.
    out.push_back(TElementRec{out.empty() ? kOpMove : kOpDraw, float(x), float(y), 0.0f});
  }
};

// --- Lines and rectangular spirals --------------------------------------------------------

void HorizontalLines(Chain& c, double l, double r, double b, double t, double step, bool frame) {
  const double n = (t - b) / step;
  // With a frame the first line lies one step in, because the frame itself runs along the bottom
  // edge.
  const double y0 = frame ? b + step : b;
  const double yEnd = frame ? t - 0.0005 : t;
  bool endedLeft = true;  // with no line the frame starts as after one ending at L
  if (n >= 1) {
    bool leftToRight = true;
    // Each height is computed from k rather than added up, so rounding errors do not build up over
    // many lines.
    for (int64_t k = 0;; ++k) {
      double y = y0 + double(k) * step;
      // A line that overshoots the end by up to half a step is kept and pulled back to the end.
      // From 0 to 10 without a frame, step 4 gives 0, 4, 8 and 10, while step 3 gives 0, 3, 6 and
      // 9, since 12 lies beyond 11.5.
      if (y > yEnd + step / 2) break;
      y = std::min(y, yEnd);
      c.Point(leftToRight ? l : r, y);
      c.Point(leftToRight ? r : l, y);
      endedLeft = !leftToRight;
      leftToRight = !leftToRight;
    }
  }
  if (!frame) return;
  // The frame starts at the top corner on the side where the last line ended, so the joining draw
  // does not cross the area. Both versions run counter-clockwise and return to their first corner.
  if (endedLeft) {
    for (auto [x, y] : {std::pair{l, t}, {l, b}, {r, b}, {r, t}, {l, t}}) c.Point(x, y);
  } else {
    for (auto [x, y] : {std::pair{r, t}, {l, t}, {l, b}, {r, b}, {r, t}}) c.Point(x, y);
  }
}

void VerticalLines(Chain& c, double l, double r, double b, double t, double step, bool frame) {
  const double n = (r - l) / step;
  const double x0 = frame ? l + step : l;
  // A line within 0.1 of the right edge is left to the frame. From 0 to 10 with step 5 the only
  // line is at x 5, and the frame covers x 10.
  const double xEnd = frame ? r - 0.1 : r;
  bool endedBottom = true;
  if (n >= 1) {
    bool upwards = true;
    for (int64_t k = 0;; ++k) {
      const double x = x0 + double(k) * step;
      // There is no pull-back as in HorizontalLines: from 0 to 10 without a frame, step 4 gives
      // lines at x 0, 4 and 8.
      if (x > xEnd) break;
      c.Point(x, upwards ? b : t);
      c.Point(x, upwards ? t : b);
      endedBottom = !upwards;
      upwards = !upwards;
    }
  }
  if (!frame) return;
  if (endedBottom) {
    for (auto [x, y] : {std::pair{r, b}, {r, t}, {l, t}, {l, b}, {r, b}}) c.Point(x, y);
  } else {
    for (auto [x, y] : {std::pair{r, t}, {l, t}, {l, b}, {r, b}, {r, t}}) c.Point(x, y);
  }
}

// Each turn runs bottom, right, top, left, and the limits then move in. For a square from 0 to 10
// with step 4 the points are (0,0), (10,0), (10,10), (0,10), (0,4), (6,4), (6,6) and (4,6); b then
// becomes 8, above t at 6, and the loop ends.
void SpiralCounterClockwise(Chain& c, double l, double r, double b, double t, double step) {
  c.Point(l, b);
  const double half = step / 2;
  while (r - l >= half) {
    c.Point(r, b);
    if (t - b < half) break;
    c.Point(r, t);
    c.Point(l, t);
    // The bottom limit moves before the left leg is drawn, so that leg stops one step above the
    // first line instead of closing the rectangle. The other three limits wait until the turn is
    // complete.
    b += step;
    if (t - b < half) break;
    c.Point(l, b);
    l += step;
    r -= step;
    t -= step;
  }
  // A strip thinner than half a step may be left and gets one last pass. Width 10, height 20 and
  // step 4.5 leave x 4.5 to 5.5, so the path ends with (5.5,4.5) and (5.5,15.5).
  if (l < r && b < t) {
    c.Point(r, b);
    c.Point(r, t);
  }
}

// The counter-clockwise spiral with the roles of x and y exchanged: it goes up the left edge
// first, the loop tests the height, and the left limit is the one that moves before the closing
// leg.
void SpiralClockwise(Chain& c, double l, double r, double b, double t, double step) {
  c.Point(l, b);
  const double half = step / 2;
  while (t - b >= half) {
    c.Point(l, t);
    if (r - l < half) break;
    c.Point(r, t);
    c.Point(r, b);
    l += step;
    if (r - l < half) break;
    c.Point(l, b);
    b += step;
    r -= step;
    t -= step;
  }
  if (l < r && b < t) {
    c.Point(l, t);
    c.Point(r, t);
  }
}

bool KnownRectangleMode(char mode) {
  return std::string_view("HVSRTU").find(mode) != std::string_view::npos && mode != 0;
}

}  // namespace

std::vector<TElementRec> RectanglePatternRecords(float lf, float rf, float bf, float tf, char mode,
                                                 float stepf, char frame) {
  Chain c;
  const double l = lf, r = rf, b = bf, t = tf, step = stepf;
  // The comparisons are negated so that a NaN fails them too; an infinite step needs its own test.
  if (!(r > l) || !(t > b) || !(step > 0) || !std::isfinite(step) || !KnownRectangleMode(mode))
    return c.out;
  const bool withFrame = frame == kWithFrame;
  switch (mode) {
    case 'H':
      // Checked before the lines are generated, because a tiny step would otherwise produce a huge
      // list. The result is then an empty chain, the same answer as for bad input.
      if ((t - b) / step >= kMaxClearingPasses) return c.out;
      HorizontalLines(c, l, r, b, t, step, withFrame);
      break;
    case 'V':
      if ((r - l) / step >= kMaxClearingPasses) return c.out;
      VerticalLines(c, l, r, b, t, step, withFrame);
      break;
    // R gives the same records as S here, and T the same as U; the turning is left to
    // ClearWorkAreaPattern.
    case 'S':
    case 'R':
      // The spiral closes in by a step a turn: a step this fine is no path.
      if ((r - l) / step >= kMaxClearingPasses * 100) return c.out;
      SpiralCounterClockwise(c, l, r, b, t, step);
      break;
    default:  // U, T
      if ((t - b) / step >= kMaxClearingPasses * 100) return c.out;
      SpiralClockwise(c, l, r, b, t, step);
      break;
  }
  return c.out;
}

void ClearWorkAreaPattern(char mode, float margin, float step, char frame) {
  // The margin comes off all four sides. On a work area 100 wide a margin of 50 makes l equal to
  // r, and the pattern comes back empty.
  const float l = WorkArea.Min.X + margin, r = WorkArea.Max.X - margin;
  const float b = WorkArea.Min.Y + margin, t = WorkArea.Max.Y - margin;
  const std::vector<TElementRec> chain = RectanglePatternRecords(l, r, b, t, mode, step, frame);
  // The order of the two tests matters: an empty pattern takes no undo snapshot, and without a
  // successful snapshot the layer is not written.
  if (!chain.empty() && SaveUndo(1)) {
    std::string layer;
    CurrentLayerFileName(layer);
    // The pattern, turned for R and T, stands whole in the layer after a
    // kill, or not at all.
    TBlockLayersHold held;
    held.AddFile(layer);
    const int16_t colour = CurrentLayerColour();
    DrawRecords(chain, colour);
    // ReverseContours works on the file, not on the records in memory, so it can run only once the
    // append has succeeded.
    if (AppendRecordListShown(layer, chain) && (mode == 'R' || mode == 'T'))
      ReverseContours(layer, colour);
    UpdateCurrentLayerCount();
  }
  // Done whether or not a pattern was written, so keys and a mouse button still pending from the
  // dialog do not reach the next input.
  ClearKeyQueue();
  WaitMouseRelease();
}

void ClearWorkAreaCommand() {
  TClearingValues v = ReadClearingValues();
  if (!ClearingModeDialog(kClearRectangle, v)) return;
  ClearWorkAreaPattern(v.Mode, v.Margin, v.Step, v.Frame);
}

// --- Bezier-cornered spiral --------------------------------------------------------------

namespace {

// CornerSpiralRecords uses the two distances as rounding lengths: they are 0 on the outline, which
// leaves those corners sharp, and grow towards the centre.
struct Corner {
  double x = 0, y = 0;
  double dx = 0, dy = 0;  // distances to the vertical and the horizontal edges
};

// The corner points of the spiral, the start first.
std::vector<Corner> SpiralCorners(double L, double R, double B, double T, double dx, double dy,
                                  bool inwards) {
  std::vector<Corner> c;
  const double cx = (L + R) / 2, cy = (B + T) / 2;
  // Enough turns to reach the centre from the outline, with room to spare.
  const size_t limit = size_t(4 * (std::max((R - L) / dx, (T - B) / dy) + 8));
  // One bit for each side that has reached its limit: 8 top, 4 right, 2 bottom, 1 left. At 15 all
  // four have arrived, and the turn in progress is still completed.
  uint8_t flags = 0;
  if (inwards) {
    c.push_back({L, B - dy, 0, 0});
    // Top, right and bottom start one step outside because each is moved before it is used, so the
    // first turn lands on the outline. The left side is moved only at the end of the turn and
    // therefore starts on L.
    double l = L, r = R + dx, b = B - dy, t = T + dy;
    while (flags != 15 && c.size() < limit) {
      t -= dy;
      if (t < cy) {
        t = cy;
        flags |= 8;
      }
      c.push_back({l, t, l - L, T - t});
      r -= dx;
      if (r < cx) {
        r = cx;
        flags |= 4;
      }
      c.push_back({r, t, R - r, T - t});
      b += dy;
      if (b > cy) {
        b = cy;
        flags |= 2;
      }
      c.push_back({r, b, R - r, b - B});
      l += dx;
      if (l > cx) {
        l = cx;
        flags |= 1;
      }
      c.push_back({l, b, l - L, b - B});
    }
    return c;
  }
  c.push_back({cx, cy, cx - L, cy - B});
  double l = cx, r = cx, b = cy, t = cy;
  // The first leg goes straight down from the centre, so b moves alone. The other three sides move
  // afterwards, just as at the end of each turn in the loop.
  b -= dy;
  if (b < B) {
    b = B;
    flags |= 2;
  }
  c.push_back({l, b, l - L, b - B});
  l -= dx;
  r += dx;
  t += dy;
  while (flags != 15 && c.size() < limit) {
    if (r > R) {
      r = R;
      flags |= 4;
    }
    c.push_back({r, b, R - r, b - B});
    if (t > T) {
      t = T;
      flags |= 8;
    }
    c.push_back({r, t, R - r, T - t});
    if (l < L) {
      l = L;
      flags |= 1;
    }
    c.push_back({l, t, l - L, T - t});
    b -= dy;
    if (b < B) {
      b = B;
      flags |= 2;
    }
    c.push_back({l, b, l - L, b - B});
    l -= dx;
    r += dx;
    t += dy;
  }
  return c;
}

// Writes points, dropping a draw within 0.001 of the last point written.
struct SpiralWriter {
  std::vector<TElementRec> out;
  void Put(uint8_t op, double x, double y) {
    // Rounded to float before the comparison, so the test sees the values that are stored. The
    // distance is taken from the last point written, not the last one offered: with steps of
    // 0.0004 the third point, 0.0012 away, is kept.
    const TElementRec rec{op, float(x), float(y), 0.0f};
    if (op != kOpMove && !out.empty() && std::fabs(out.back().X - rec.X) < kSamePoint &&
        std::fabs(out.back().Y - rec.Y) < kSamePoint)
      return;
    out.push_back(rec);
  }
};

// The point at distance d from a toward b, or the midpoint when 2d exceeds
// the length; n the count of curve steps for that stretch.
void PointAlong(double ax, double ay, double bx, double by, double d, double step, double& x,
                double& y, int64_t& n) {
  const double len = std::hypot(bx - ax, by - ay);
  // Each corner gets at most half of a leg, so the curves at its two ends cannot overlap. A leg of
  // 10 with d 6 gives the midpoint and, at step 1, n is 5. The test for a zero length also
  // protects the divisions below.
  if (2 * d > len || len <= 0) {
    x = (ax + bx) / 2;
    y = (ay + by) / 2;
    n = std::llround(len / step / 2);
    return;
  }
  x = ax + (bx - ax) * d / len;
  y = ay + (by - ay) * d / len;
  n = std::llround(d / step);
}

}  // namespace

std::vector<TElementRec> CornerSpiralRecords(const TBoxRec& box, float stepf, char mode) {
  SpiralWriter w;
  const bool inwards = mode == 'C' || mode == 'U';
  const bool outwards = mode == 'G' || mode == 'T';
  const double step = stepf;
  const double L = box.Min.X, R = box.Max.X, B = box.Min.Y, T = box.Max.Y;
  if ((!inwards && !outwards) || !(step > 0) || !std::isfinite(step) || !(R > L) || !(T > B))
    return w.out;
  const double cx = (L + R) / 2, cy = (B + T) / 2, hw = R - cx, hh = T - cy;
  double dx = step, dy = step;
  // The longer half side keeps the full step and the shorter one is scaled down, so both reach the
  // centre after the same number of turns. For 100 by 50 and step 10, dy becomes 5: five steps
  // either way.
  if (hh >= hw)
    dx = step * hw / hh;
  else
    dy = step * hh / hw;
  const std::vector<Corner> c = SpiralCorners(L, R, B, T, dx, dy, inwards);
  w.Put(kOpMove, c[0].x, c[0].y);
  const double half = step / 2;
  for (size_t i = 1; i < c.size(); ++i) {
    const Corner& p0 = c[i - 1];
    const Corner& p1 = c[i];
    // The last corner has no outgoing leg to round into, so it is drawn as a plain point.
    if (i + 1 == c.size()) {
      w.Put(kOpDraw, p1.x, p1.y);
      break;
    }
    const Corner& p2 = c[i + 1];
    // The legs are parallel to the axes, so the larger change tells the direction of the incoming
    // leg. r1 is the edge distance measured along that leg and r2 the one along the outgoing leg.
    const bool horizontal = std::fabs(p1.x - p0.x) > std::fabs(p1.y - p0.y);
    const double r1 = horizontal ? p1.dx : p1.dy;
    const double r2 = horizontal ? p1.dy : p1.dx;
    // A corner closer than half a step to either of its edges stays sharp.
    if (half > r1 || half > r2) {
      w.Put(kOpDraw, p1.x, p1.y);
      continue;
    }
    double q0x, q0y, q2x, q2y;
    int64_t n1 = 0, n2 = 0;
    PointAlong(p1.x, p1.y, p0.x, p0.y, r1, step, q0x, q0y, n1);
    PointAlong(p1.x, p1.y, p2.x, p2.y, r2, step, q2x, q2y, n2);
    // At least two steps keep the curve from shrinking to one straight cut, and at most 100 limit
    // the number of records per corner.
    const int64_t n = std::clamp<int64_t>(std::max(n1, n2), 2, 100);
    w.Put(kOpDraw, q0x, q0y);
    for (int64_t k = 1; k <= n; ++k) {
      // A quadratic Bezier curve with the corner as its control point. At s 0.5 the weights are
      // 0.25, 0.5 and 0.25; at k equal to n the curve lands on the second leg, where the next draw
      // continues.
      const double s = double(k) / double(n);
      const double a = (1 - s) * (1 - s), m = 2 * s * (1 - s), e = s * s;
      w.Put(kOpDraw, a * q0x + m * p1.x + e * q2x, a * q0y + m * p1.y + e * q2y);
    }
  }
  return w.out;
}

void WriteCornerSpiral(const std::string& fileName, int16_t colour, const TBoxRec& box, float step,
                       char mode) {
  // The letter is checked before the file is touched: a letter the spiral
  // does not know leaves the layer as it was.
  const std::vector<TElementRec> chain = CornerSpiralRecords(box, step, mode);
  if (chain.empty()) return;
  // The file's records are replaced, not extended, and the path is drawn only once that has
  // succeeded. A colour of 0 or less writes without drawing.
  if (!ReplaceRecordList(fileName, chain)) return;
  if (colour > 0) DrawRecords(chain, colour);
}

// --- Arc-cornered spiral -------------------------------------------------------------------

namespace {

// The points after the start of the arc of radius rho from (px, py) whose
// centre lies at (px, py) - rho (cos a, sin a), through the sweep.
std::vector<TElementRec> ArcAfter(double px, double py, double rho, double a, double sweep) {
  std::vector<TElementRec> buffer(kCurvePointsMax);
  int32_t count = 0;
  AppendArcPointsLong(float(px), float(py), 0.0f, float(rho), float(rho), float(a), float(sweep),
                      buffer, count);
  buffer.resize(size_t(std::max(count, 0)));
  return buffer;
}

struct ArcSpiralWriter {
  std::vector<TElementRec> out;
  void Draw(double x, double y) {
    out.push_back(TElementRec{out.empty() ? kOpMove : kOpDraw, float(x), float(y), 0.0f});
  }
  // Draw to P, then the arc's points.
  void CornerArc(double px, double py, double rho, double a, double sweep) {
    // ArcAfter leaves out the start of the arc, so it is drawn here; this draw is also the
    // straight leg from the previous corner.
    Draw(px, py);
    for (const TElementRec& r : ArcAfter(px, py, rho, a, sweep)) Draw(r.X, r.Y);
  }
  // The entry arc: only its points inside the rectangle, the first a move.
  void Entry(double px, double py, double rho, double a, double sweep, double l, double r, double b,
             double t) {
    // If no point of the arc lies inside, nothing is written and the first corner that follows
    // supplies the move instead.
    for (const TElementRec& rec : ArcAfter(px, py, rho, a, sweep)) {
      if (rec.X >= l && rec.X <= r && rec.Y >= b && rec.Y <= t) Draw(rec.X, rec.Y);
    }
  }
};

}  // namespace

std::vector<TElementRec> ArcSpiralRecords(const TBoxRec& box, float stepf, float margin,
                                          float cornerRadius, char mode) {
  ArcSpiralWriter w;
  const bool ccw = mode == 'S' || mode == 'R';
  const bool cw = mode == 'U' || mode == 'T';
  const double step = stepf;
  double l = double(box.Min.X) + margin, r = double(box.Max.X) - margin;
  double b = double(box.Min.Y) + margin, t = double(box.Max.Y) - margin;
  if ((!ccw && !cw) || !(step > 0) || !std::isfinite(step) || !(r > l) || !(t > b) ||
      (r - l) / step >= kMaxClearingPasses * 100 || (t - b) / step >= kMaxClearingPasses * 100)
    return w.out;
  // Limited to half the shorter side, so two arcs fit on one edge: in a 100 by 20 rectangle a
  // radius of 15 becomes 10. A negative radius becomes 0.
  double rho = std::min({double(cornerRadius), (r - l) / 2, (t - b) / 2});
  rho = std::max(rho, 0.0);
  const double half = step / 2, q = kPi / 2;
  if (ccw) {
    // The entry arc starts one step left of the rectangle, as if coming from a turn further out,
    // and ends on the bottom edge. With l 0, b 0, step 4 and rho 10 it runs from (-4,10) to (6,0).
    if (t - b > half) w.Entry(l - step, b + rho, rho, kPi, q, l, r, b, t);
    while (r - l >= half) {
      w.CornerArc(r - rho, b, rho, 3 * q, q);
      if (t - b < half) break;
      w.CornerArc(r, t - rho, rho, 0, q);
      w.CornerArc(l + rho, t, rho, q, q);
      b += step;
      t -= step;
      if (t - b < half) break;
      // The radius is cut to half the new height, and below to half the new width, so the arcs
      // still fit the smaller turn. It never grows again.
      rho = std::min(rho, (t - b) / 2);
      w.CornerArc(l, b + rho, rho, kPi, q);
      l += step;
      r -= step;
      rho = std::min(rho, (r - l) / 2);
    }
  } else {
    // The mirrored entry: it starts one step below the rectangle and ends on the left edge, and
    // the negative sweeps turn clockwise.
    if (r - l > half) w.Entry(l + rho, b - step, rho, 3 * q, -q, l, r, b, t);
    while (t - b >= half) {
      if (r - l < half) break;
      w.CornerArc(l, t - rho, rho, kPi, -q);
      w.CornerArc(r - rho, t, rho, q, -q);
      w.CornerArc(r, b + rho, rho, 0, -q);
      l += step;
      r -= step;
      if (r - l < half) break;
      rho = std::min(rho, (r - l) / 2);
      w.CornerArc(l + rho, b, rho, 3 * q, -q);
      b += step;
      t -= step;
      rho = std::min(rho, (t - b) / 2);
    }
  }
  // A remaining strip is finished along its top edge. In a clockwise spiral 3 wide with step 10
  // the loop stops at once, and this line is the whole path.
  if (l < r && b < t) {
    w.Draw(l, t);
    w.Draw(r, t);
  }
  if (mode == 'R' || mode == 'T') {
    std::reverse(w.out.begin(), w.out.end());
    // After the reversal the move stands last, so every record is made a draw and the new first
    // one the move. The path then runs from the inside out.
    for (TElementRec& rec : w.out) rec.Op = kOpDraw;
    if (!w.out.empty()) w.out.front().Op = kOpMove;
  }
  return w.out;
}

void WriteArcSpiral(const std::string& fileName, int16_t colour, const TBoxRec& box, float step,
                    float margin, float cornerRadius, char mode) {
  // Only the spiral is reversed for R and T: turning the whole file into one
  // chain would join every other contour of the layer to it.
  const std::vector<TElementRec> chain = ArcSpiralRecords(box, step, margin, cornerRadius, mode);
  // Empty means an unknown letter or unusable sizes; neither the screen nor the file is touched
  // then.
  if (chain.empty()) return;
  if (colour > 0) DrawRecords(chain, colour);
  // New path records, all or nothing, a kill included; a failure is shown.
  TBlockLayersHold held;
  held.AddFile(fileName);
  (void)AppendRecordListShown(fileName, chain);
}

}  // namespace zarn
