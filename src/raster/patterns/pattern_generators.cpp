/*
 * Generates flat fill patterns (line sets, spirals, rings, spokes and hatchings) for a box or for
 * contours and writes them as move and draw records at depth 0. Letters choose the shape and a
 * direction of 'A' stands for working inward. The computed shapes go through one point writer that
 * decides between move and draw, while the hatchings run through work files: outline in, hatch
 * lines out, converted into the flat pattern file. Entry points refuse a tiny spacing before
 * touching their output, because the loops below step by it. Where a result is clipped or reversed
 * afterwards, the writer is closed first.
 */
#include "raster/patterns/pattern_generators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "drawing/clip_window.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "geometry/arc_points.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/ring_pockets.h"
#include "platform/canvas.h"
#include "raster/patterns/pattern_files.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/hatch_wrappers.h"
#include "ui/relief_bridge.h"

namespace zarn {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kMaxSpiralStep = 0.2617994f;  // 15 degrees
constexpr int16_t kPatternColour = 12;

// The point writer of the generators: the first point after NewStroke is a
// move, every other one a draw; optionally drawn on the screen.
class TPointWriter {
 public:
  // The file is created anew at once, so constructing a writer already discards what it held. A
  // negative colour turns the screen drawing off.
  TPointWriter(const std::string& file, int16_t colour = -1) : colour_(colour) {
    out_.Open(file, false);
    if (colour_ >= 0) ReliefSetColor(platform::kRop2CopyPen, colour_);
  }
  void NewStroke() { move_ = true; }
  bool MovePending() const { return move_; }
  // Depth is written as 0 here. The position is remembered even when nothing is drawn on the
  // screen, because the curve-corner spiral compares against it.
  void Point(float x, float y) {
    const uint8_t op = move_ ? kOpMove : kOpDraw;
    if (colour_ >= 0) {
      if (move_) ReliefMoveTo(x, y);
      else ReliefLineTo(x, y);
    }
    move_ = false;
    out_.Put(op, x, y, 0);
    lastX_ = x;
    lastY_ = y;
  }
  float LastX() const { return lastX_; }
  float LastY() const { return lastY_; }
  int64_t Written() const { return out_.Written(); }
  void Close() { out_.Close(); }

 private:
  TRecordWriter out_;
  int16_t colour_;
  bool move_ = true;
  float lastX_ = 0;
  float lastY_ = 0;
};

float Width(const TPatternBox& b) { return b.XMax - b.XMin; }
float Height(const TPatternBox& b) { return b.YMax - b.YMin; }

// Lines run from the top edge down, and the first one is written even for a box without height.
// With YMax 10, YMin 0 and spacing 4 they lie at 10, 6 and 2. The meander asks for no new stroke,
// so the steps between lines become draws along the side edges.
void HorizontalLines(TPointWriter& p, const TPatternBox& b, float w, bool meander) {
  float y = b.YMax;
  if (meander) {
    do {
      p.Point(b.XMin, y);
      p.Point(b.XMax, y);
      y -= w;
      if (y < b.YMin) break;
      p.Point(b.XMax, y);
      p.Point(b.XMin, y);
      y -= w;
    } while (!(y < b.YMin));
    return;
  }
  do {
    p.NewStroke();
    p.Point(b.XMin, y);
    p.Point(b.XMax, y);
    y -= w;
  } while (!(y < b.YMin));
}

// The same scheme from left to right. The meander starts at the top, while separate lines each run
// from bottom to top.
void VerticalLines(TPointWriter& p, const TPatternBox& b, float w, bool meander) {
  float x = b.XMin;
  if (meander) {
    do {
      p.Point(x, b.YMax);
      p.Point(x, b.YMin);
      x += w;
      if (x > b.XMax) break;
      p.Point(x, b.YMin);
      p.Point(x, b.YMax);
      x += w;
    } while (!(x > b.XMax));
    return;
  }
  do {
    p.NewStroke();
    p.Point(x, b.YMin);
    p.Point(x, b.YMax);
    x += w;
  } while (!(x > b.XMax));
}

// The spirals 'K' and 'L' and their clamping to the box for 'L'.
class TEllipticSpiral {
 public:
  // The spiral of the box ('K'; 'L' reaching the corners).
  TEllipticSpiral(TPointWriter& p, const TPatternBox& b, float w, float spiralStep, bool corners)
      : p_(p), box_(b), w_(w), given_(spiralStep), corners_(corners) {
    cx_ = (b.XMin + b.XMax) / 2;
    cy_ = (b.YMin + b.YMax) / 2;
    if (std::fabs(cx_) < 0.1f) cx_ = 0;
    if (std::fabs(cy_) < 0.1f) cy_ = 0;
    // An ellipse through the box corners has half axes larger by the square root of 2; 1.415 is
    // slightly more, so the corners are surely reached. The excess is cut off in Emit.
    const float k = corners ? 1.415f : 1.0f;
    Setup(Width(b) / 2 * k, Height(b) / 2 * k, Width(b) + Height(b));
  }
  // A circular spiral of radius r about a centre; the automatic step goes
  // by the span (width + height) of the area it fills.
  TEllipticSpiral(TPointWriter& p, float cx, float cy, float r, float span, float w,
                  float spiralStep)
      : p_(p), w_(w), given_(spiralStep), corners_(false), cx_(cx), cy_(cy) {
    // The box stays unset in this form, which works because corners_ is false and Emit then does
    // not look at it.
    Setup(r, r, span);
  }

  // Inward starts with a whole ellipse at full size and shrinks until the radius is negative.
  // Outward starts at half a spacing and ends with a whole ellipse at the last radius written, so
  // the rim is closed without passing a_. The corner form leaves both ellipses out. The loops test
  // ra alone, which relies on the growth per radian being above 0; the check on both half axes
  // ensures that.
  void Run(bool inward) {
    if (!(a_ > 0 && b_ > 0)) return;
    const bool ellipse = !corners_;
    double angle = 0;
    if (inward) {
      double ra = a_, rb = b_;
      if (ellipse) FullEllipse(ra, rb, angle, -1);
      while (!(ra < 0)) {
        Emit(ra, rb, angle);
        const double s = Step(ra, rb);
        angle = Wrap(angle - s);
        ra -= dra_ * s;
        rb -= drb_ * s;
      }
      return;
    }
    double ra = w_ / 2.0, rb = w_ / 2.0;
    if (corners_) Emit(0, 0, 0, true);
    double lastRa = ra, lastRb = rb;
    while (ra < a_) {
      Emit(ra, rb, angle);
      lastRa = ra;
      lastRb = rb;
      const double s = Step(ra, rb);
      angle = Wrap(angle + s);
      ra += dra_ * s;
      rb += drb_ * s;
    }
    if (ellipse) FullEllipse(lastRa, lastRb, angle, 1);
  }

 private:
  // The automatic step is the chord divided by the mean radius: chord 0.5 at radius 10 gives 0.05
  // radians. At radius 1 it would be 0.5 and is held to 15 degrees, so the centre does not turn
  // into coarse corners.
  double Step(double ra, double rb) const {
    if (given_ > kAutoSpiralStep) return given_;
    const double sum = ra + rb;
    if (!(sum > 0)) return kMaxSpiralStep;
    return std::min(double(chord_) / sum * 2.0, double(kMaxSpiralStep));
  }
  // Corrects by one turn at most, which is enough as long as a step is smaller than a full turn.
  static double Wrap(double a) {
    if (a < 0) a += kTwoPi;
    else if (a > kTwoPi) a -= kTwoPi;
    return a;
  }
  // A whole ellipse from the angle in equal steps until 2 pi is covered;
  // the closing point is not repeated.
  void FullEllipse(double ra, double rb, double angle, int sense) {
    const double s = Step(ra, rb);
    // The small slack keeps rounding from adding one more point on top of the starting point when
    // the steps divide the turn evenly.
    for (double done = 0; done < kTwoPi - 1e-9; done += s) {
      Emit(ra, rb, angle);
      angle = Wrap(angle + sense * s);
    }
  }
  // For the corner form, the part of a turn outside the box is replaced by a move. The first
  // outside point is clamped to the edge and written, then a new stroke is requested; later
  // outside points are only remembered. On re-entry the last remembered edge point becomes the
  // move, and drawing goes on from there.
  void Emit(double ra, double rb, double angle, bool centre = false) {
    float x = centre ? cx_ : float(cx_ + ra * std::cos(angle));
    float y = centre ? cy_ : float(cy_ + rb * std::sin(angle));
    if (!corners_) {
      p_.Point(x, y);
      return;
    }
    const bool outside = x < box_.XMin || x > box_.XMax || y < box_.YMin || y > box_.YMax;
    x = std::clamp(x, box_.XMin, box_.XMax);
    y = std::clamp(y, box_.YMin, box_.YMax);
    if (!outside) {
      // Must come before the inside point, otherwise the new stroke would start inside the box and
      // leave a gap at the edge.
      if (p_.MovePending() && clamped_ > 0) p_.Point(keptX_, keptY_);
      clamped_ = 0;
      p_.Point(x, y);
      return;
    }
    if (clamped_ == 0) {
      p_.Point(x, y);
      p_.NewStroke();
    }
    clamped_ = std::min(clamped_ + 1, 2);
    keptX_ = x;
    keptY_ = y;
  }

  TPointWriter& p_;
  TPatternBox box_{};
  float w_, given_;
  bool corners_;
  float cx_ = 0, cy_ = 0, a_ = 0, b_ = 0, chord_ = 0;
  double dra_ = 0, drb_ = 0;

  // Fixes the growth per radian so that the longer half axis gains one spacing per turn and the
  // shorter one its share, which keeps the proportions. With w 1, a 10 and b 5 a turn adds 1 and
  // 0.5. The chord follows the spacing or the span and is at most 0.5: w 0.01 and span 20 give
  // 0.2.
  void Setup(float a, float b, float span) {
    a_ = a;
    b_ = b;
    chord_ = std::min(10.0f * std::max(w_, span / 1000.0f), 0.5f);
    const double grow = w_ / kTwoPi;
    if (a_ > b_) {
      dra_ = grow;
      drb_ = grow * b_ / a_;
    } else {
      drb_ = grow;
      dra_ = b_ > 0 ? grow * a_ / b_ : 0;
    }
  }
  int clamped_ = 0;
  float keptX_ = 0, keptY_ = 0;
};

// Where the ray from the centre in direction (dx, dy) leaves the box; the
// edges are tried bottom, right, top, left.
void RayToBoxEdge(const TPatternBox& b, float cx, float cy, double dx, double dy, float& x,
                  float& y) {
  // The slack lets a ray into a corner hit one of its two edges although rounding puts it just
  // outside. When no edge fits, x and y keep the caller's values.
  auto within = [](double v, float lo, float hi) { return v >= lo - 1e-6 && v <= hi + 1e-6; };
  if (dy < 0) {
    const double t = (b.YMin - cy) / dy, px = cx + t * dx;
    if (within(px, b.XMin, b.XMax)) { x = float(px); y = b.YMin; return; }
  }
  if (dx > 0) {
    const double t = (b.XMax - cx) / dx, py = cy + t * dy;
    if (within(py, b.YMin, b.YMax)) { x = b.XMax; y = float(py); return; }
  }
  if (dy > 0) {
    const double t = (b.YMax - cy) / dy, px = cx + t * dx;
    if (within(px, b.XMin, b.XMax)) { x = float(px); y = b.YMax; return; }
  }
  if (dx < 0) {
    const double t = (b.XMin - cx) / dx, py = cy + t * dy;
    if (within(py, b.YMin, b.YMax)) { x = b.XMin; y = float(py); return; }
  }
}

// The spoke count comes from the spacing along the circle of the longer half axis: 10 with spacing
// 2 gives 31.4, so 31 spokes. They go round clockwise, and the last one repeats the first because
// k runs up to n.
void RadialLines(TPointWriter& p, const TPatternBox& b, float w, char letter) {
  const float a = Width(b) / 2, bb = Height(b) / 2;
  const float big = std::max(a, bb);
  if (!(big > 0)) return;
  const double s = w / big;
  const int32_t n = int32_t(std::nearbyint(kTwoPi / s));
  if (n < 1) return;
  const float cx = (b.XMin + b.XMax) / 2, cy = (b.YMin + b.YMax) / 2;
  const bool star = letter == 'M' || letter == 'O';
  const bool toEdge = letter == 'O' || letter == 'P';
  for (int32_t k = 0; k <= n; ++k) {
    const double angle = kTwoPi - k * (kTwoPi / n);
    float ex = float(cx + a * std::cos(angle)), ey = float(cy + bb * std::sin(angle));
    // ex and ey go in as the point on the ellipse and come back as the point on the box edge; the
    // direction is passed by value, so overwriting them does no harm.
    if (toEdge) RayToBoxEdge(b, cx, cy, ex - cx, ey - cy, ex, ey);
    if (!star) {
      p.NewStroke();
      p.Point(cx, cy);
      p.Point(ex, ey);
    } else if (k % 2 == 0) {
      // Alternate spokes run outward and inward without a new stroke, so neighbours are linked by
      // a draw at the rim and meet in the centre.
      p.Point(cx, cy);
      p.Point(ex, ey);
    } else {
      p.Point(ex, ey);
      p.Point(cx, cy);
    }
  }
}

void RectangularSpiral(TPointWriter& p, const TPatternBox& b, float w, bool inward) {
  if (inward) {
    float x1 = b.XMin, y1 = b.YMin, x2 = b.XMax, y2 = b.YMax;
    // The rectangles are whole and closed; the link to the next one is a diagonal draw from corner
    // to corner. The loop ends when less than a tenth of the spacing is left between two sides.
    while (!(x2 - x1 < 0.1f * w || y2 - y1 < 0.1f * w)) {
      p.Point(x1, y1);
      p.Point(x1, y2);
      p.Point(x2, y2);
      p.Point(x2, y1);
      p.Point(x1, y1);
      x1 += w; y1 += w; x2 -= w; y2 -= w;
    }
    return;
  }
  // Insets the box so far that the shorter side of the innermost rectangle is one spacing. A box
  // of 10 by 6 with spacing 1 gives d 2.5, and the first rectangle measures 5 by 1. A box not
  // larger than the spacing in both directions gets nothing.
  const float d = std::min((Width(b) - w) / 2, (Height(b) - w) / 2);
  if (!(d > 0)) return;
  float x1 = b.XMin + d, y1 = b.YMin + d, x2 = b.XMax - d, y2 = b.YMax - d;
  // Stops a tenth of a spacing before the edge, so that no rectangle nearly coincides with the box
  // outline that is written afterwards.
  while (x1 >= b.XMin + 0.1f * w) {
    p.Point(x1, y1);
    p.Point(x2, y1);
    p.Point(x2, y2);
    p.Point(x1, y2);
    p.Point(x1, y1);
    x1 -= w; y1 -= w; x2 += w; y2 += w;
  }
  p.Point(b.XMax, b.YMin);
  p.Point(b.XMax, b.YMax);
  p.Point(b.XMin, b.YMax);
  p.Point(b.XMin, b.YMin);
  p.Point(b.XMax, b.YMin);
}

// Lines come in pairs, one from each half of the box and run in opposite directions. Inward,
// height 10 and spacing 3 give pairs at 10 and 0, then 7 and 3, and a single line at 5. Outward,
// the same box starts with 3.5 and 6.5, followed by 0.5 and 9.5.
void LinePairs(TPointWriter& p, const TPatternBox& b, float w, bool inward) {
  auto line = [&p](float xa, float ya, float xb, float yb) {
    p.NewStroke();
    p.Point(xa, ya);
    p.Point(xb, yb);
  };
  if (inward) {
    float lo = b.YMin, hi = b.YMax;
    do {
      line(b.XMin, hi, b.XMax, hi);
      line(b.XMax, lo, b.XMin, lo);
      lo += w;
      hi -= w;
    } while (!(hi - lo < 0.1f * w));
    const float cy = (b.YMin + b.YMax) / 2;
    line(b.XMin, cy, b.XMax, cy);
    return;
  }
  const float d = (Height(b) - w) / 2;
  if (!(d > 0)) return;
  float g = b.YMin + d, h = b.YMax - d;
  while (g >= b.YMin + 0.1f * w) {
    line(b.XMin, g, b.XMax, g);
    line(b.XMax, h, b.XMin, h);
    g -= w;
    h += w;
  }
}

// The arc rule of the arc-corner spiral: the arc starts at (x0, y0) under
// the start angle a0 (seen from its centre); the start point itself is not
// written.
void ArcCornerPoints(float x0, float y0, float r, double a0, double sweep,
                     std::vector<std::array<float, 2>>& out) {
  const double cx = x0 - r * std::cos(a0), cy = y0 - r * std::sin(a0);
  const double sum = 2.0 * std::fabs(r);
  // d is the number of points per radian and grows with the radius between a lower and an upper
  // limit. Radius 5 gives 20, so a quarter turn has 30 points in between and the end point. The
  // lower limit still gives a quarter turn six points.
  double d = 2.0 * sum;
  if (d > 80) d = sum > 500 ? 115 : 80;
  if (d < 3.8197186) d = 3.8197186;
  const double k = std::fabs(sweep) * d;
  const double sign = sweep < 0 ? -1 : 1;
  auto at = [&](double a) {
    out.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
  };
  if (k > 2) {
    const int32_t m = std::min<int32_t>(int32_t(std::nearbyint(k)) - 1, 722);
    for (int32_t j = 1; j <= m; ++j) at(a0 + sign * j / d);
  } else if (k > 1.5) {
    at(a0 + sweep / 2);
  }
  // The end is computed from the full sweep, not from the summed steps, so it joins the next leg
  // exactly.
  at(a0 + sweep);
}

// Winds inward and clockwise: up the left side, along the top, down the right side and back along
// the bottom. The x limits tighten before the bottom leg and the y limits after it, which is what
// turns closed rectangles into a spiral.
void ArcCornerSpiral(TPointWriter& p, const TPatternBox& b, float w, float corner) {
  const double kHalfPi = std::numbers::pi / 2;
  // The radius must fit into half of both sides, or the arcs of neighbouring corners would
  // overlap; a negative one counts as 0, a sharp corner.
  float r = std::min({corner, Width(b) / 2, Height(b) / 2});
  r = std::max(r, 0.0f);
  const float h = w / 2;
  float x1 = b.XMin, y1 = b.YMin, x2 = b.XMax, y2 = b.YMax;
  std::vector<std::array<float, 2>> pts;
  auto arc = [&](float xs, float ys, double a0) {
    pts.clear();
    ArcCornerPoints(xs, ys, r, a0, -kHalfPi, pts);
    for (const auto& q : pts) p.Point(q[0], q[1]);
  };
  // Lead-in: the lower left corner of an imagined turn one spacing below the box. Just the part
  // inside the box is written, which exists when the radius is larger than the spacing.
  if (x2 - x1 > h) {
    pts.clear();
    pts.push_back({x1 + r, y1 - w});
    ArcCornerPoints(x1 + r, y1 - w, r, -kHalfPi, -kHalfPi, pts);
    for (const auto& q : pts)
      if (q[0] >= b.XMin && q[0] <= b.XMax && q[1] >= b.YMin && q[1] <= b.YMax)
        p.Point(q[0], q[1]);
  }
  while (y2 - y1 >= h && x2 - x1 >= h) {
    p.Point(x1, y2 - r);
    arc(x1, y2 - r, std::numbers::pi);
    p.Point(x2 - r, y2);
    arc(x2 - r, y2, kHalfPi);
    p.Point(x2, y1 + r);
    arc(x2, y1 + r, 0);
    x1 += w;
    x2 -= w;
    if (x2 - x1 < h) break;
    // The remaining width shrinks with each turn, so the radius is cut down to half of it here and
    // to half the remaining height below. It never grows again.
    r = std::max(0.0f, std::min(r, (x2 - x1) / 2));
    p.Point(x1 + r, y1);
    arc(x1 + r, y1, -kHalfPi);
    y1 += w;
    y2 -= w;
    r = std::max(0.0f, std::min(r, (y2 - y1) / 2));
  }
  // What is left in the middle still gets a last leg up and one across.
  if (x1 < x2 && y1 < y2) {
    p.Point(x1, y2);
    p.Point(x2, y2);
  }
}

// The curve-corner spiral: the legs are collected, and each corner is
// rounded by a quadratic curve as far as the box lets it.
class TCurveCornerSpiral {
 public:
  TCurveCornerSpiral(TPointWriter& p, const TPatternBox& b, float w) : p_(p), box_(b), w_(w) {}

  void Run(bool inward) {
    const float hw = Width(box_) / 2, hh = Height(box_) / 2;
    if (!(hw > 0 && hh > 0)) return;
    // The longer half axis moves by one spacing per turn and the shorter by its share, so all four
    // sides are reached after about the same number of turns. Half sizes 20 and 10 with spacing 2
    // give steps 2 and 1.
    float dx, dy;
    if (hw > hh) {
      dx = w_;
      dy = w_ * hh / hw;
    } else {
      dy = w_;
      dx = w_ * hw / hh;
    }
    const float cx = (box_.XMin + box_.XMax) / 2, cy = (box_.YMin + box_.YMax) / 2;
    if (!inward) {
      bool marked[4] = {false, false, false, false};  // left, bottom, right, top
      // Holds a coordinate to the box and notes which side was passed. The spiral ends when all
      // four sides are noted, so the last legs run along the box edges.
      auto onSide = [&](float v, float lo, float hi, int sideLo, int sideHi) {
        if (v < lo) { marked[sideLo] = true; return lo; }
        if (v > hi) { marked[sideHi] = true; return hi; }
        return v;
      };
      float x = cx, y = cy;
      Collect(x, y, true);
      y = onSide(cy - dy, box_.YMin, box_.YMax, 1, 3);
      Collect(x, y);
      for (int k = 1; k < 1000000; ++k) {
        x = onSide(cx + k * dx, box_.XMin, box_.XMax, 0, 2);
        Collect(x, y);
        y = onSide(cy + k * dy, box_.YMin, box_.YMax, 1, 3);
        Collect(x, y);
        x = onSide(cx - k * dx, box_.XMin, box_.XMax, 0, 2);
        Collect(x, y);
        y = onSide(cy - (k + 1) * dy, box_.YMin, box_.YMax, 1, 3);
        Collect(x, y);
        if (marked[0] && marked[1] && marked[2] && marked[3]) break;
      }
    } else {
      bool marked[4] = {false, false, false, false};  // top, right, bottom, left
      float x = box_.XMin, y = box_.YMin - dy;
      Collect(x, y, true);
      // Mirrors the outward case: the sides close in and are held at the centre, and the loop ends
      // once all four have got there.
      for (int k = 0; k < 1000000; ++k) {
        y = box_.YMax - k * dy;
        if (y < cy) { y = cy; marked[0] = true; }
        Collect(x, y);
        x = box_.XMax - k * dx;
        if (x < cx) { x = cx; marked[1] = true; }
        Collect(x, y);
        y = box_.YMin + k * dy;
        if (y > cy) { y = cy; marked[2] = true; }
        Collect(x, y);
        x = box_.XMin + (k + 1) * dx;
        if (x > cx) { x = cx; marked[3] = true; }
        Collect(x, y);
        if (marked[0] && marked[1] && marked[2] && marked[3]) break;
      }
    }
    // Corner writes the middle point of three, so the last collected point is still owed here.
    if (count_ > 0) Write(last_[count_ - 1][0], last_[count_ - 1][1]);
  }

 private:
  // Keeps a window of the last three leg ends. The third one makes the middle a complete corner
  // with both legs known; after that the oldest is shifted out.
  void Collect(float x, float y, bool move = false) {
    if (move) {
      p_.NewStroke();
      p_.Point(x, y);
      last_[0] = {x, y};
      count_ = 1;
      return;
    }
    if (count_ == 3) {
      last_[0] = last_[1];
      last_[1] = last_[2];
      count_ = 2;
    }
    last_[count_++] = {x, y};
    if (count_ == 3) Corner(last_[0], last_[1], last_[2]);
  }

  // Skips a point within 0.001 of the last one in both axes. Curves of neighbouring corners may
  // meet in the middle of a leg and would otherwise write that point twice.
  void Write(float x, float y) {
    if (std::fabs(x - p_.LastX()) <= 0.001f && std::fabs(y - p_.LastY()) <= 0.001f) return;
    p_.Point(x, y);
  }

  void Corner(const std::array<float, 2>& a, const std::array<float, 2>& c,
              const std::array<float, 2>& e) {
    const float inX = c[0] - a[0], inY = c[1] - a[1];
    const float outX = e[0] - c[0], outY = e[1] - c[1];
    const float inLen = std::hypot(inX, inY), outLen = std::hypot(outX, outY);
    // A leg without length has no direction; the corner is written as it stands, which also avoids
    // dividing by zero.
    if (!(inLen > 0 && outLen > 0)) {
      Write(c[0], c[1]);
      return;
    }
    // The corner sticks out along the incoming leg and against the outgoing
    // one: the sides on that side bound the curve.
    const float sx = inX / inLen - outX / outLen, sy = inY / inLen - outY / outLen;
    const float allowX = sx < 0 ? c[0] - box_.XMin : box_.XMax - c[0];
    const float allowY = sy < 0 ? c[1] - box_.YMin : box_.YMax - c[1];
    const bool inHorizontal = std::fabs(inX) > std::fabs(inY);
    const float allowIn = inHorizontal ? allowX : allowY;
    const float allowOut = inHorizontal ? allowY : allowX;
    // With less than half a spacing to a side the corner stays sharp, so corners on the box edge
    // still fill it.
    if (allowX < w_ / 2 || allowY < w_ / 2) {
      Write(c[0], c[1]);
      return;
    }
    // Finds how far the curve reaches into a leg, at most half of it, so that two corners sharing
    // a leg do not overlap. On a leg of 10, room 3 gives 3 and room 8 gives 5. The segment count n
    // follows that length and the spacing.
    auto along = [this](float allow, float len, int32_t& n) {
      if (2 * allow > len) {
        n = int32_t(std::nearbyint(len / w_ / 2));
        return len / 2;
      }
      n = int32_t(std::nearbyint(allow / w_));
      return allow;
    };
    int32_t ns = 0, ne = 0;
    const float ds = along(allowIn, inLen, ns), de = along(allowOut, outLen, ne);
    const int32_t n = std::clamp(std::max(ns, ne), 2, 100);
    const float x0 = c[0] - inX / inLen * ds, y0 = c[1] - inY / inLen * ds;
    const float x2 = c[0] + outX / outLen * de, y2 = c[1] + outY / outLen * de;
    Write(x0, y0);
    // Quadratic curve with the corner itself as control point: it leaves and joins both legs in
    // their own direction. The last step has t = 1 and ends exactly on the outgoing leg.
    for (int32_t i = 1; i <= n; ++i) {
      const float t = float(i) / n, u = 1 - t;
      Write(u * u * x0 + 2 * u * t * c[0] + t * t * x2, u * u * y0 + 2 * u * t * c[1] + t * t * y2);
    }
  }

  TPointWriter& p_;
  TPatternBox box_;
  float w_;
  std::array<std::array<float, 2>, 3> last_{};
  int count_ = 0;
};

float Radians(float degrees) { return float(degrees * std::numbers::pi / 180.0); }

// The closed rectangle of the box as 9-byte points, counter-clockwise from
// the lower left.
void WriteBoxOutlinePoints(const std::string& name, const TPatternBox& b) {
  const TProfilePointRec pts[5] = {{kOpMove, b.XMin, b.YMin}, {kOpDraw, b.XMax, b.YMin},
                                   {kOpDraw, b.XMax, b.YMax}, {kOpDraw, b.XMin, b.YMax},
                                   {kOpDraw, b.XMin, b.YMin}};
  TFileVar f;
  f.name = name;
  RewriteFileQuiet(f, sizeof(TProfilePointRec));
  if (!f.IsOpen()) return;
  uint32_t n = 0;
  BlockWriteQuiet(f, pts, 5, n);
  CloseFileQuiet(f);
}

// One hatching run; the hatch code (0 when done).
uint8_t HatchInto(const TPatternBox& b, float w, float angleDegrees, bool linked, int16_t colour) {
  // The outline must already be in kHatchOutlineFile; the lines land in kHatchLinesFile, which the
  // callers convert and erase.
  THatchParamRec params{};
  params.MinX = b.XMin;
  params.MaxX = b.XMax;
  params.MaxY = b.YMax;
  params.MinY = b.YMin;
  params.Step = w;
  params.Offset = w / 2;
  params.Angle = Radians(angleDegrees);
  params.BoxFromContours = 1;
  params.Linked = linked ? 1 : 0;
  params.OneDirection = 1;
  uint8_t code = 0;
  HatchContours(kHatchOutlineFile, kHatchLinesFile, colour, params, code);
  return code;
}

// Hatch codes are shifted by 20 in the pending error: code 3 is reported as 23.
void ReportHatchFailure(uint8_t code) { PendingErrorCode = int32_t(code) + 20; }

// The oriented contours the rings start from; false (the pending code set)
// when they could not be written whole.
[[nodiscard]] bool PrepareRingSource(const std::string& contourFile,
                                     TCorrectionSettingsRec& settings) {
  // The contours are appended, so the work file has to be emptied first or rings of an earlier run
  // would come back.
  CreateEmptyFileQuiet("VekAR11.TMP");
  if (!AppendOrientedContours(contourFile, "VekAR11.TMP", false, false, 0)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return false;
  }
  if (settings.Side != 0) ReverseContours("VekAR11.TMP", -1);
  return true;
}

// The contour hatching of 'A', 'a', 'Z', 'z' (E and F: without the
// contours); false on a hatching failure.
bool HatchContourFile(const std::string& contourFile, char letter, const TPatternBox& reliefBox,
                      float hatchAngle, float w, bool addContours) {
  // Emptied before hatching, so that a failure leaves an empty pattern and not the one computed
  // before.
  CreateEmptyFileQuiet(kFlatPatternFile);
  ElementFileToPointFile(contourFile, kHatchOutlineFile, false);
  const bool linked = letter == 'A' || letter == 'a' || letter == 'E';
  const uint8_t code = HatchInto(reliefBox, w, hatchAngle, linked, kPatternColour);
  bool ok = code == kHatchDone;
  if (!ok) {
    ReportHatchFailure(code);
  } else {
    PointFileToElementFile(kHatchLinesFile, kFlatPatternFile, false);
    // The contours go behind the hatch lines and are therefore worked last. A copy that fails
    // makes the whole result false.
    if (addContours)
      ok = CheckPatternWrite(CopyFileBytesQuiet(contourFile, kFlatPatternFile, true));
  }
  // Both work files are removed on success and on failure alike.
  EraseFileIfPresent(kHatchLinesFile);
  EraseFileIfPresent(kHatchOutlineFile);
  return ok;
}

}  // namespace

void WritePatternLines(char letter, char direction, const std::string& file,
                       const TPatternBox& box, float w, float spiralStep) {
  // Has to come before the writer, whose constructor would already have emptied the file.
  if (RefuseTinyStep(w)) return;
  TPointWriter p(file);
  const bool inward = direction == 'A';
  switch (letter) {
    case 'H': HorizontalLines(p, box, w, true); break;
    case 'I':
    case 'h': HorizontalLines(p, box, w, false); break;
    case 'V': VerticalLines(p, box, w, true); break;
    case 'W':
    case 'v': VerticalLines(p, box, w, false); break;
    case 'K':
    // An unknown letter falls through to the default and leaves an empty file, since the writer
    // has created it by then.
    case 'L': TEllipticSpiral(p, box, w, spiralStep, letter == 'L').Run(inward); break;
    case 'M':
    case 'N':
    case 'O':
    case 'P': RadialLines(p, box, w, letter); break;
    case 'R': RectangularSpiral(p, box, w, inward); break;
    case 'S': LinePairs(p, box, w, inward); break;
    default: break;
  }
}

void WriteCircularSpiral(const std::string& file, float cx, float cy, float radius, float span,
                         float w, float spiralStep, char direction) {
  if (RefuseTinyStep(w)) return;
  TPointWriter p(file);
  TEllipticSpiral(p, cx, cy, radius, span, w, spiralStep).Run(direction == 'A');
}

void WriteConcentricPattern(char letter, char direction, const std::string& file,
                            const TPatternBox& box, float w) {
  if (RefuseTinyStep(w)) return;
  const bool inward = direction == 'A';
  {
    // The scope ends the writer before the clipping below; until then its last records may still
    // sit in the buffer.
    TPointWriter p(file);
    if (letter == 'k') {
      const float cx = (box.XMin + box.XMax) / 2, cy = (box.YMin + box.YMax) / 2;
      // Slightly more than the longer half side times the square root of 2, so the largest circle
      // covers the corners. The parts outside the box are clipped at the end.
      const float big = 1.415f * std::max(Width(box) / 2, Height(box) / 2);
      std::array<TElementRec, 1000> pts{};
      auto circle = [&](float r) {
        uint16_t n = 0;
        ArcPoints(cx + r, cy, 0, r, r, 0, float(kTwoPi), std::span(pts), n);
        p.NewStroke();
        // The starting point is written as the move, and the computed arc points follow as draws.
        // The point array is reused for all circles and limits one circle to 1000 points.
        p.Point(cx + r, cy);
        for (uint16_t i = 0; i < n; ++i) p.Point(pts[i].X, pts[i].Y);
      };
      if (inward) {
        for (float r = big; r >= 0.1f * w; r -= w) circle(r);
      } else {
        for (float r = w; r <= big - 0.1f * w; r += w) circle(r);
      }
    } else if (letter == 't') {
      auto rectangle = [&p](float x1, float y1, float x2, float y2) {
        p.NewStroke();
        p.Point(x1, y2);
        p.Point(x1, y1);
        p.Point(x2, y1);
        p.Point(x2, y2);
        p.Point(x1, y2);
      };
      if (inward) {
        float x1 = box.XMin, y1 = box.YMin, x2 = box.XMax, y2 = box.YMax;
        while (!(x2 - x1 < 0.1f * w || y2 - y1 < 0.1f * w)) {
          rectangle(x1, y1, x2, y2);
          x1 += w; y1 += w; x2 -= w; y2 -= w;
        }
      } else {
        // Inset that leaves the shorter side of the innermost rectangle one spacing wide; a box
        // too small for that gets no rectangles.
        const float d = std::min((Width(box) - w) / 2, (Height(box) - w) / 2);
        if (d > 0) {
          float x1 = box.XMin + d, y1 = box.YMin + d, x2 = box.XMax - d, y2 = box.YMax - d;
          while (x1 >= box.XMin + 0.1f * w) {
            rectangle(x1, y1, x2, y2);
            x1 -= w; y1 -= w; x2 += w; y2 += w;
          }
          rectangle(x1, y1, x2, y2);
        }
      }
    }
  }
  if (letter == 'k') {
    // Clipping goes through the modulated pattern file as a scratch file and is copied back, so
    // that file must not hold data still needed at this point.
    ClipToWindow(file, kModulatedPatternFile, false, box.XMin, box.YMin, box.XMax, box.YMax, 0, 0);
    CheckPatternWrite(CopyElementFileRaw(kModulatedPatternFile, file));
  }
}

void WriteBorderOutline(char letter, const std::string& file, const TPatternBox& box) {
  TPointWriter p(file);
  // The writer has already created the file, so this letter ends with an empty border and not with
  // an old one.
  if (letter == 'S') return;
  if (letter == 'K' || letter == 'M' || letter == 'N') {
    const float cx = (box.XMin + box.XMax) / 2, cy = (box.YMin + box.YMax) / 2;
    const float a = Width(box) / 2, b = Height(box) / 2;
    // 73 points at 5 degree steps, running clockwise; the last one repeats the first and closes
    // the ellipse. The rectangle below is clockwise as well.
    for (int i = 0; i <= 72; ++i) {
      const double angle = -5.0 * i * std::numbers::pi / 180.0;
      p.Point(float(cx + a * std::cos(angle)), float(cy + b * std::sin(angle)));
    }
    return;
  }
  p.Point(box.XMin, box.YMin);
  p.Point(box.XMin, box.YMax);
  p.Point(box.XMax, box.YMax);
  p.Point(box.XMax, box.YMin);
  p.Point(box.XMin, box.YMin);
}

void WriteRoundedSpiral(char letter, char direction, const std::string& file,
                        const TPatternBox& box, float w, float cornerRadius) {
  if (RefuseTinyStep(w)) return;
  {
    TPointWriter p(file, kPatternColour);
    if (letter == 'T') ArcCornerSpiral(p, box, w, cornerRadius);
    else if (letter == 'C') TCurveCornerSpiral(p, box, w).Run(direction == 'A');
  }
  // The arc-corner spiral is generated inward, so outward is obtained by reversing the finished
  // file. The writer's scope above has to be closed by then.
  if (letter == 'T' && direction != 'A') ReverseElementFile(file);
}

void WriteHatchPattern(char letter, const TPatternBox& extent, float hatchAngle, float cellY,
                       float cellX, float w) {
  if (RefuseTinyStep(w)) return;
  CreateEmptyFileQuiet(kFlatPatternFile);
  // Drawn in by half a cell on each side, in x by cellX and in y by cellY.
  const TPatternBox b{extent.XMin + cellX / 2, extent.YMin + cellY / 2, extent.XMax - cellX / 2,
                      extent.YMax - cellY / 2};
  const bool linked = letter == 'B' || letter == 'Y';
  const bool twice = letter == 'Y' || letter == 'y';
  for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
    WriteBoxOutlinePoints(kHatchOutlineFile, b);
    // The second pass is turned by 90 degrees, for example 30 and then 120, and its lines are
    // appended to those of the first.
    const uint8_t code = HatchInto(b, w, hatchAngle + 90.0f * pass, linked, -1);
    if (code != kHatchDone) {
      // Reported like the contour letters, not as a user abort.
      CreateEmptyFileQuiet(kFlatPatternFile);
      ReportHatchFailure(code);
      break;
    }
    PointFileToElementFile(kHatchLinesFile, kFlatPatternFile, pass > 0);
  }
  EraseFileIfPresent(kHatchLinesFile);
  EraseFileIfPresent(kHatchOutlineFile);
}

void WriteContourHatch(const std::string& contourFile, char direction, char letter,
                       const TPatternBox& reliefBox, TCorrectionSettingsRec& settings,
                       float hatchAngle, float w) {
  if (RefuseTinyStep(w)) return;
  if (letter == 'D') {
    CreateEmptyFileQuiet(kFlatPatternFile);
    CreateEmptyFileQuiet("VekAR10.TMP");
    // Stops with both pattern files empty and the pending code set when the contours could not be
    // prepared.
    if (!PrepareRingSource(contourFile, settings)) return;
    OffsetRingsInward("VekAR10.TMP", 1, kPatternColour, w, settings);
    // The rings are joined by nearest distance, with a limit tied to the spacing at 1.5 times w;
    // the direction enters as the last argument.
    OrderContoursNearest("VekAR10.TMP", kFlatPatternFile, "", 1.5f * w, -1, 0,
                         direction == 'A' ? 1 : 0);
    return;
  }
  HatchContourFile(contourFile, letter, reliefBox, hatchAngle, w,
                   letter == 'A' || letter == 'Z');
}

void WriteContourHatchWithRings(const std::string& contourFile, char letter,
                                TCorrectionSettingsRec& settings, const TPatternBox& reliefBox,
                                float hatchAngle, float w) {
  if (RefuseTinyStep(w)) return;
  // Hatching comes first because it empties the flat pattern file. That file is not emptied again
  // before the ring goes in, and a failed hatching leaves no ring either.
  if (!HatchContourFile(contourFile, letter, reliefBox, hatchAngle, w, false)) return;
  if (!PrepareRingSource(contourFile, settings)) return;
  CreateEmptyFileQuiet("VekAR10.TMP");
  OffsetRingPassOnce("VekAR10.TMP", 1, kPatternColour, w, settings);
  OrderContoursNearest("VekAR10.TMP", kFlatPatternFile, "", 1.5f * w, -1, 0, 1);
}

// Each line drops or climbs by one spacing over the box width, and its right end has the height of
// the next line's left end. If the two sides were joined, the lines would form one continuous
// helix.
void WriteSlantedLines(bool downward, const TPatternBox& e, float w) {
  if (RefuseTinyStep(w)) return;
  TPointWriter p(kFlatPatternFile);
  const float mid = (e.XMin + e.XMax) / 2;
  auto line = [&p](float xa, float ya, float xb, float yb) {
    p.NewStroke();
    p.Point(xa, ya);
    p.Point(xb, yb);
  };
  if (downward) {
    float left = e.YMax, right = e.YMax - w;
    float lastRight = right;
    while (right > e.YMin) {
      line(e.XMin, left, e.XMax, right);
      lastRight = right;
      left -= w;
      right -= w;
    }
    // Finishes with half a line to the middle of the box. For heights 10 to 0 and spacing 4 the
    // lines run 10 to 6 and 6 to 2, and the half line goes from 2 to 0. Once the loop has run the
    // condition holds; it matters for a box no higher than one spacing, which gets the half line
    // only above half a spacing.
    if (e.YMin < lastRight + w / 2) line(e.XMin, left, mid, left - w / 2);
    return;
  }
  float left = e.YMin, right = e.YMin + w;
  float lastRight = right;
  while (right < e.YMax) {
    line(e.XMin, left, e.XMax, right);
    lastRight = right;
    left += w;
    right += w;
  }
  // The same rule as for the downward lines, mirrored at the upper edge.
  if (e.YMax > lastRight - w / 2) line(e.XMin, left, mid, left + w / 2);
}

}  // namespace zarn
