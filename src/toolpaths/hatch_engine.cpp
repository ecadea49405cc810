/*
 * Fills contours with parallel lines, or fills the space around them within a box. HatchContours
 * checks the values and turns the points by minus the angle, so that HatchRun only has to deal
 * with horizontal lines; Put turns each output point back. HatchRun sweeps from the top of the box
 * to the bottom in bands: FillBand picks the points near the band, HatchBand steps the height y_
 * down, and HatchLine cuts one line into pieces. Unlinked pieces go straight to the output, while
 * linked ones are collected per band and chained by LinkBand. A code other than kHatchDone stops
 * the loops.
 */
#include "toolpaths/hatch_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/basic_geometry.h"
#include "geometry/engine_files.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

using Point = TProfilePointRec;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// HatchLine keeps only crossings strictly inside the box, so a box taken from the contours needs
// this margin or its outermost edges would be lost.
constexpr float kMargin = 0.01f;
constexpr size_t kOneBandRecords = 15000;
constexpr size_t kBandPointsMax = 30000;
// Points aimed at per band. Run halves it when a band overflows and gives up below kBandTargetMin,
// so 6000, 3000, 1500 and 750 are tried.
constexpr int32_t kBandTargetStart = 6000;
constexpr int32_t kBandTargetMin = 750;
constexpr size_t kLinkSegmentsMax = 45000;
constexpr int kShiftsMax = 11;
constexpr double kLinesMax = 1e7;

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// Turns the point about the origin through its polar form; 0 leaves it.
void Rotate(float& x, float& y, double a) {
  if (a == 0.0) return;
  const double r = std::hypot(double(x), double(y));
  double dir;
  // A zero x is handled apart to avoid the division. The arctangent covers only the right half
  // plane, so pi is added for negative x: (-1, 1) gives -45 degrees, then 135.
  if (x == 0.0f) {
    dir = y < 0.0f ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  } else {
    dir = std::atan(double(y) / double(x));
    if (x < 0.0f) dir += std::numbers::pi;
  }
  x = float(r * std::cos(dir + a));
  y = float(r * std::sin(dir + a));
}

// A piece of a hatch line in the turned frame, kept in its running direction. Used marks it as
// already written to a chain.
struct Segment {
  Point Start, End;
  bool Used = false;
};

class HatchRun {
 public:
  HatchRun(int16_t colour, THatchParamRec& p, uint8_t& code) : colour_(colour), p_(p), code_(code) {}

  void Run(std::vector<Point>& points);
  std::vector<Point> Output;

 private:
  void FillBand(const std::vector<Point>& points, float top, float bottom, bool whole);
  void HatchBand(float bottom);
  bool Crossings(double y, std::vector<float>& xs) const;
  void HatchLine(double y, bool towardsPlusX);
  void Emit(float x0, float x1, double y);
  void LinkBand();
  bool LinkCrosses(Point a, Point b) const;
  void Put(uint8_t op, float x, float y, bool draw);

  int16_t colour_;
  THatchParamRec& p_;
  uint8_t& code_;
  std::vector<Point> band_;
  std::vector<Segment> bandSegments_;
  // Height of the current line, carried on from line to line and from band to band; shifts made in
  // HatchLine stay in it.
  double y_ = 0.0;
  bool direction_ = false;
  bool firstOfBand_ = true;
};

void HatchRun::Put(uint8_t op, float x, float y, bool draw) {
  // Undoes the turn by minus the angle made in HatchContours, so the output is in drawing
  // coordinates while everything before this call is in the turned frame.
  Rotate(x, y, double(p_.Angle));
  Output.push_back({op, x, y});
  if (!draw) return;
  if (op == kOpMove)
    ReliefMoveTo(x, y);
  else
    ReliefLineTo(x, y);
}

bool HatchRun::Crossings(double y, std::vector<float>& xs) const {
  xs.clear();
  // Without edges there is nothing to cross, which counts as success: hatching outside then gets
  // one line across the whole box.
  if (band_.size() < 2) return true;
  // A vertex exactly on the line is refused because the strict test on t below counts neither of
  // its two edges, which would upset the pairing of crossings.
  for (size_t i = 0; i < band_.size(); ++i)
    if (double(band_[i].Y) == y) return false;
  for (size_t i = 1; i < band_.size(); ++i) {
    const Point& a = band_[i - 1];
    const Point& b = band_[i];
    // The edge belongs to the op of its end point, so a move starts a new contour without an edge.
    // Level edges are skipped, which also keeps the division below from being by zero. For an edge
    // from (0,0) to (4,8) and y 2, t is 0.25 and x is 1.
    if (!IsDraw(b.Op) || a.Y == b.Y) continue;
    const double t = (y - a.Y) / (double(b.Y) - a.Y);
    if (t > 0.0 && t < 1.0) xs.push_back(float(a.X + t * (double(b.X) - a.X)));
  }
  return xs.size() % 2 == 0;
}

// A segment of the line: straight to the output (unlinked) or to the band's
// segment table (linked), in the rotated frame.
void HatchRun::Emit(float x0, float x1, double y) {
  if (p_.Linked != 0) {
    bandSegments_.push_back({{kOpMove, x0, float(y)}, {kOpDraw, x1, float(y)}, false});
    return;
  }
  Put(kOpMove, x0, float(y), true);
  Put(kOpDraw, x1, float(y), true);
}

// Finds a height where the crossings pair up, then emits the pieces between them in the running
// direction. Up to 11 heights are tried, a twentieth of the step apart: downwards until the band
// has its first line, upwards afterwards. With step 2 that is 0.1 at a time.
void HatchRun::HatchLine(double y, bool plus) {
  std::vector<float> xs;
  bool placed = false;
  for (int shift = 0; shift < kShiftsMax; ++shift) {
    if (Crossings(y_, xs)) {
      placed = true;
      break;
    }
    // A vertex on the line or an odd count: move the line a little; the
    // shift stays for every following line.
    y_ += firstOfBand_ ? -double(p_.Step) / 20.0 : double(p_.Step) / 20.0;
  }
  (void)y;
  // With alternating lines this cancels the flip HatchBand has just made, so the next line placed
  // still runs opposite to the last one placed.
  if (!placed) {
    direction_ = !direction_;
    return;
  }
  firstOfBand_ = false;
  std::vector<float> in;
  for (float x : xs)
    if (x > p_.MinX && x < p_.MaxX) in.push_back(x);
  if (plus)
    std::sort(in.begin(), in.end());
  else
    std::sort(in.begin(), in.end(), std::greater<float>());
  const float off = p_.Offset;
  const float sign = plus ? 1.0f : -1.0f;
  auto beyond = [plus](float a, float b) { return plus ? b > a : b < a; };
  // Crossings are paired in running order, so an inner contour leaves a gap. With crossings 0, 10,
  // 20, 30 and offset 1, a line towards plus X gives 1 to 9 and 21 to 29, the other way 29 to 21
  // and 9 to 1. Pieces not longer than twice the offset vanish.
  if (p_.BoxFromContours != 0) {
    for (size_t i = 0; i + 1 < in.size(); i += 2) {
      const float a = in[i] + sign * off, b = in[i + 1] - sign * off;
      if (beyond(a, b)) Emit(a, b, y_);
    }
    return;
  }
  // Hatching outside takes the complement: with a box from 0 to 40, crossings 10 and 30 and offset
  // 1, the pieces are 0 to 9 and 31 to 40. The offset applies at the contours, not at the box
  // sides.
  float start = plus ? p_.MinX : p_.MaxX;
  for (size_t i = 0; i < in.size(); ++i) {
    if (i % 2 == 0) {
      const float end = in[i] - sign * off;
      if (beyond(start, end)) Emit(start, end, y_);
    } else {
      start = in[i] + sign * off;
    }
  }
  const float far = plus ? p_.MaxX : p_.MinX;
  Emit(start, far, y_);
}

void HatchRun::HatchBand(float bottom) {
  if (colour_ >= 0) ReliefSetColor(platform::kRop2CopyPen, colour_);
  firstOfBand_ = true;
  bandSegments_.clear();
  // Alternating modes start at false because the loop flips before each line, so a band's first
  // line runs towards plus X in each mode. Linking overrides OneDirection, since a chain needs the
  // next line to start near the end of this one.
  direction_ = p_.Linked != 0 ? false : p_.OneDirection != 0;
  const bool alternate = p_.Linked != 0 || p_.OneDirection == 0;
  const double step = p_.Step;
  bool linkedExtra = false;
  while (code_ == kHatchDone) {
    if (alternate) direction_ = !direction_;
    const bool plus = direction_;
    HatchLine(y_, plus);
    if (plus && ReliefEscPressed()) code_ = kHatchAborted;
    y_ -= step;
    // A line that lands less than half a step below the band is pulled back to an eighth of a step
    // above its bottom. With bottom 0 and step 2, -0.5 becomes 0.25; the next step gives -1.75 and
    // ends the band.
    if (y_ <= bottom && double(bottom) - y_ < step / 2.0) {
      y_ = double(bottom) + step / 8.0;
      continue;
    }
    // Linked hatching also gets a line just above the box bottom when the sweep overshoots by up
    // to three quarters of a step: with MinY 0 and step 2, -1.3 becomes 0.01. The flag allows this
    // once per band.
    if (p_.Linked != 0 && !linkedExtra && double(p_.MinY) - y_ >= 0.0 &&
        double(p_.MinY) - y_ <= 0.75 * step) {
      linkedExtra = true;
      y_ = double(p_.MinY) + 0.01;
      continue;
    }
    if (y_ <= bottom) break;
  }
  if (p_.Linked != 0 && (code_ == kHatchDone || code_ == kHatchAborted)) {
    // The band's segments pass through HELP.TMP as the other callers of the
    // link file expect to find them.
    std::vector<Point> help;
    for (const Segment& s : bandSegments_) {
      help.push_back(s.Start);
      help.push_back(s.End);
    }
    SaveWorkRecords(kHatchLinkFile, help);
    if (code_ == kHatchDone) LinkBand();
  }
}

bool HatchRun::LinkCrosses(Point a, Point b) const {
  if (band_.size() < 2) return false;
  // With the higher point first, edges wholly above or below the link can be skipped before the
  // costlier crossing test.
  if (a.Y < b.Y) std::swap(a, b);
  for (size_t i = 1; i < band_.size(); ++i) {
    const Point& c = band_[i - 1];
    const Point& d = band_[i];
    if ((c.Y > a.Y && d.Y > a.Y) || (c.Y < b.Y && d.Y < b.Y)) continue;
    long double u = 0, v = 0;
    if (!CrossParameters(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y, u, v)) continue;
    if (u >= -0.0001 && u <= 0.9999 && v >= -0.0001 && v <= 0.9999) return true;
  }
  return false;
}

// Chains the band's pieces greedily: from the end of the current piece it goes to the nearest
// unused start, as long as the way there does not cross a contour. Pieces are never reversed, and
// what cannot be reached opens a new chain with its own move.
void HatchRun::LinkBand() {
  std::vector<Segment>& segs = bandSegments_;
  if (segs.size() > kLinkSegmentsMax) {
    code_ = kHatchTooManySegments;
    return;
  }
  const double step = p_.Step;
  // Reaches the neighbouring line but not one two full steps away. The distance limit is 36 steps,
  // held squared to match d: for step 2 it is 72, compared as 5184.
  const double window = 1.9 * step;
  const double longest = 36.0 * step * 36.0 * step;
  const bool draw = colour_ >= 0;
  for (size_t first = 0; first < segs.size() && code_ == kHatchDone; ++first) {
    if (segs[first].Used) continue;
    segs[first].Used = true;
    Put(kOpMove, segs[first].Start.X, segs[first].Start.Y, draw);
    Put(kOpDraw, segs[first].End.X, segs[first].End.Y, draw);
    size_t cur = first;
    for (;;) {
      const Point e = segs[cur].End;
      size_t best = segs.size();
      double bestD = longest;
      // Pieces up to first are all used by now, so the search can start behind it.
      for (size_t k = first + 1; k < segs.size(); ++k) {
        if (segs[k].Used) continue;
        const Point& s = segs[k].Start;
        if (std::fabs(double(s.Y) - e.Y) >= window) continue;
        const double dx = double(s.X) - e.X, dy = double(s.Y) - e.Y;
        const double d = dx * dx + dy * dy;
        if (d < bestD) {
          bestD = d;
          best = k;
        }
      }
      if (best == segs.size()) break;
      const Point s = segs[best].Start;
      bool linked = false;
      if (!LinkCrosses(e, s)) {
        Put(kOpDraw, s.X, s.Y, draw);
        linked = true;
      } else {
        // When the direct way is blocked, the tool goes back along the piece just cut until it is
        // level with the next start, then straight across. After a piece from 0 to 10 at height 5,
        // a start at (7,3) is reached through (7,5). Only the second leg needs a test, as the
        // first stays on the piece.
        const float lo = std::min(float(segs[cur].Start.X), float(segs[cur].End.X));
        const float hi = std::max(float(segs[cur].Start.X), float(segs[cur].End.X));
        const Point m{kOpDraw, s.X, e.Y};
        if (s.X >= lo && s.X <= hi && !LinkCrosses(m, s)) {
          Put(kOpDraw, m.X, m.Y, draw);
          Put(kOpDraw, s.X, s.Y, draw);
          linked = true;
        }
      }
      if (ReliefEscPressed()) code_ = kHatchAborted;
      // No second-best start is tried; the blocked piece stays unused and is taken up by a later
      // chain.
      if (!linked) break;
      segs[best].Used = true;
      Put(kOpDraw, segs[best].End.X, segs[best].End.Y, draw);
      cur = best;
      if (code_ != kHatchDone) break;
    }
  }
}

// The points near the band: a point goes in unless it and the one before
// both lie outside and their edge does not cross the band's top; the last
// dropped point goes in before the next kept one, so edges keep their ends.
void HatchRun::FillBand(const std::vector<Point>& points, float top, float bottom, bool whole) {
  band_.clear();
  if (whole) {
    band_ = points;
    return;
  }
  bool havePrev = false, haveDropped = false;
  Point prev{}, dropped{};
  for (const Point& q : points) {
    const bool outside = q.Y > top || q.Y < bottom;
    bool keep = true;
    // With top 10 and bottom 5, an edge from 12 to 3 has t of about 0.22 and is kept because it
    // passes through the band; one from 12 to 14 has t -1 and is dropped.
    if (havePrev && outside && (prev.Y > top || prev.Y < bottom)) {
      const double t = prev.Y == q.Y ? -1.0 : (double(top) - prev.Y) / (double(q.Y) - prev.Y);
      if (prev.Y == q.Y || t < 0.0 || t > 1.0) keep = false;
    }
    if (keep) {
      if (haveDropped) band_.push_back(dropped);
      haveDropped = false;
      band_.push_back(q);
      if (band_.size() > kBandPointsMax) return;
    } else {
      // Remembering only the last of a run is enough: the run lies on the same side of the band as
      // the last kept point, so the shortcut edge between them never enters the band.
      dropped = q;
      haveDropped = true;
    }
    prev = q;
    havePrev = true;
  }
}

void HatchRun::Run(std::vector<Point>& points) {
  const size_t n = points.size();
  const bool whole = n < kOneBandRecords;
  int32_t target = kBandTargetStart;
  // Assumes evenly spread points: with 60000 points, a target of 6000 and a box 100 high, a band
  // is 10 high.
  auto bandHeight = [&] { return (p_.MaxY - p_.MinY) / (float(n) / float(target)); };
  float height = bandHeight();
  float top = p_.MaxY;
  y_ = double(p_.MaxY) - double(p_.Step) / 8.0;
  while (code_ == kHatchDone) {
    float bottom = whole ? p_.MinY : top - height;
    FillBand(points, top, bottom, whole);
    // FillBand stops early when the band is too full. The retry uses a lower band and loses
    // nothing, since y_ has not moved yet; the smaller target stays for the bands that follow.
    if (band_.size() >= kBandPointsMax) {
      target /= 2;
      if (target < kBandTargetMin) {
        code_ = kHatchBandOverflow;
        break;
      }
      height = bandHeight();
      continue;
    }
    if (bottom < p_.MinY) bottom = p_.MinY;
    HatchBand(bottom);
    // The next band starts at the height the sweep has reached, so the line spacing carries on
    // across the border.
    top = float(y_);
    if (!(top > p_.MinY)) break;
  }
}

}  // namespace

// The angle is in radians here. The record is changed on the way (offset, box, BoxFromContours),
// and with an angle the point file is overwritten with turned points, so callers should pass
// copies. A refusal leaves the line file unwritten; once the run has started, its output is saved
// even after an abort.
void HatchContours(const std::string& pointFile, const std::string& lineFile, int16_t colour,
                   THatchParamRec& p, uint8_t& code) {
  code = kHatchDone;
  std::vector<Point> points = LoadWorkRecords<Point>(pointFile);
  if (points.empty()) {
    code = kHatchNoData;
    return;
  }
  if (!std::isfinite(p.Angle) || std::fabs(double(p.Angle)) >= kTwoPi) code = kHatchBadAngle;
  // A step that cannot advance the lines would never end the run.
  if (code == kHatchDone && !(p.Step > 0.0f && std::isfinite(p.Step))) code = kHatchNoData;
  if (p.Offset < 0.0f) p.Offset = 0.0f;
  if (code != kHatchDone) return;

  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Point& q : points) {
    if (!IsDraw(q.Op)) continue;
    x0 = std::min(float(x0), float(q.X));
    x1 = std::max(float(x1), float(q.X));
    y0 = std::min(float(y0), float(q.Y));
    y1 = std::max(float(y1), float(q.Y));
  }
  if (p.BoxFromContours != 0) {
    p.MinX = x0 - kMargin;
    p.MaxX = x1 + kMargin;
    p.MinY = y0 - kMargin;
    p.MaxY = y1 + kMargin;
  } else if (x0 < p.MinX || x1 > p.MaxX || y1 > p.MaxY || y0 < p.MinY) {
    code = kHatchOutsideBox;
    return;
  }
  // A step too small for the box would never get through it.
  if ((double(p.MaxY) - p.MinY) / p.Step > kLinesMax) {
    code = kHatchNoData;
    return;
  }

  const double angle = p.Angle;
  if (angle != 0.0) {
    // A turned box is no longer upright, so it joins the points as one more contour. Pairing the
    // crossings then fills the space between the box and the contours, and the run can treat it as
    // inside hatching.
    if (p.BoxFromContours == 0) {
      points.push_back({kOpMove, p.MinX, p.MinY});
      points.push_back({kOpDraw, p.MaxX, p.MinY});
      points.push_back({kOpDraw, p.MaxX, p.MaxY});
      points.push_back({kOpDraw, p.MinX, p.MaxY});
      points.push_back({kOpDraw, p.MinX, p.MinY});
      p.BoxFromContours = 1;
    }
    // The new box is the upright frame around the turned corners: a square of side 10 turned by 45
    // degrees needs about 14.14 each way, plus the margin.
    float cx[4] = {p.MinX, p.MaxX, p.MaxX, p.MinX};
    float cy[4] = {p.MinY, p.MinY, p.MaxY, p.MaxY};
    float bx0 = 1e30f, by0 = 1e30f, bx1 = -1e30f, by1 = -1e30f;
    for (int i = 0; i < 4; ++i) {
      Rotate(cx[i], cy[i], -angle);
      bx0 = std::min(bx0, cx[i]);
      bx1 = std::max(bx1, cx[i]);
      by0 = std::min(by0, cy[i]);
      by1 = std::max(by1, cy[i]);
    }
    p.MinX = bx0 - kMargin;
    p.MaxX = bx1 + kMargin;
    p.MinY = by0 - kMargin;
    p.MaxY = by1 + kMargin;
    for (Point& q : points) {
      float x = q.X, y = q.Y;
      Rotate(x, y, -angle);
      q.X = x;
      q.Y = y;
    }
    SaveWorkRecords(pointFile, points);
  }

  HatchRun run(colour, p, code);
  run.Run(points);
  SaveWorkRecords(lineFile, run.Output);
}

// Linked inside hatching with level lines for callers without a settings record. With angle 0 the
// point file is only read, not rewritten.
uint8_t HatchInsideContours(const std::string& pointFile, const std::string& lineFile,
                            int16_t colour, float step, float endDistance) {
  THatchParamRec p{};
  p.Step = step;
  p.Offset = endDistance;
  p.Angle = 0.0f;
  p.BoxFromContours = 1;
  p.Linked = 1;
  p.OneDirection = 0;
  uint8_t code = 0;
  HatchContours(pointFile, lineFile, colour, p, code);
  return code;
}

}  // namespace zarn
