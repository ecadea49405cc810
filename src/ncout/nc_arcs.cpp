/*
 * Writes circular arcs in the form each dialect expects and answers geometric questions about
 * them. The start point is not passed in: it is NcLastPos throughout, so lengths, mid points and
 * centre offsets have to be worked out before the end point is stored there. ArcIsWritable tests
 * an arc without changing the state, while WriteArc assembles the line, adds to the path length
 * and moves NcLastPos. Conversational dialects get a centre line followed by an arc line; the
 * others get an arc word, a body from ArcBody and, if it changed, the feed.
 */
#include "ncout/nc_arcs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/arc_points.h"
#include "ncout/nc_feed_moves.h"
#include "ncout/nc_move_words.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ncout/nc_tool_words.h"
#include "ui/number_fields.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// An arc of a smaller radius prints as "I0 J0", which no controller takes.
constexpr double kSmallestArcRadius = 0.001;

bool In(int32_t d, std::initializer_list<int32_t> list) {
  for (int32_t n : list)
    if (n == d) return true;
  return false;
}

bool IsConversational(int32_t d) { return In(d, {22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105, 114}); }

// Four decimals, all kept; three decimals, compact; never "-0".
std::string R4(float v) {
  std::string text;
  RealToText(0, 4, text, v);
  DropNegativeZero(text);
  return text;
}
std::string R3(float v) { return CompactNumberText(v); }

// The arc words of a dialect.
std::string ArcWord(int32_t d, bool ccw) {
  if (In(d, {1, 25, 30, 33, 45, 51, 81, 103, 113})) return ccw ? "G03" : "G02";
  if (In(d, {9, 106})) return ccw ? "CCWABS" : "CWABS";
  if (d == 31) return ccw ? "CIL" : "CIR";
  // One word serves both directions; the mid point that WriteArc adds tells the control which way
  // to go.
  if (d == 44) return "CIRC {";
  // The codes are swapped here, and ArcBody writes J with the opposite sign of cy: mirroring one
  // axis reverses the sense of rotation.
  if (d == 80) return ccw ? "G2" : "G3";
  return ccw ? "G3" : "G2";
}

// The end words: each axis whose rounded value moved (both always for
// dialects 6 and 12); the last position takes the rounded values.
std::string ArcEndWords(TNcWriterState& nc, float ex, float ey) {
  // Rounding comes before the comparison, so a move too small to print yields no word: in a 1/1000
  // dialect, 10.0004 after 10 counts as unmoved. A full circle therefore has no end words, except
  // in dialects 6 and 12.
  RoundArcCoordinate(ex, nc);
  RoundArcCoordinate(ey, nc);
  const bool always = nc.NcDialect == 6 || nc.NcDialect == 12;
  std::string words;
  if (always || ex != nc.NcLastPos.X) words += XWord(nc, ex);
  if (always || ey != nc.NcLastPos.Y) words += YWord(nc, ey);
  nc.NcLastPos.X = ex;
  nc.NcLastPos.Y = ey;
  return words;
}

double AngleOf(float px, float py, float cx, float cy, float r) {
  return PointAngleOnCircle(px, py, cx, r, cy);
}

double Sweep(bool ccw, float ex, float ey, float cx, float cy, const TNcWriterState& nc,
             float& r) {
  // The radius is taken at the end point and used for the angle of the start as well.
  r = std::hypot(ex - cx, ey - cy);
  const double a0 = AngleOf(nc.NcLastPos.X, nc.NcLastPos.Y, cx, cy, r);
  const double a1 = AngleOf(ex, ey, cx, cy, r);
  // The turn added here gives the sweep the sign of its direction, and the loops bring it back
  // within one turn. Counter-clockwise from 90 to 0 degrees gives 270; from 0 to 90 gives 450,
  // then 90. Equal angles stay at exactly one turn, which makes a full circle.
  double s = ccw ? a1 - a0 + kTwoPi : a1 - a0 - kTwoPi;
  while (s > kTwoPi) s -= kTwoPi;
  while (s < -kTwoPi) s += kTwoPi;
  return s;
}

// The body of the arc line after the arc word (the robot dialect 44 and the
// conversational dialects build theirs in WriteArc).
std::string ArcBody(TNcWriterState& nc, float cx, float cy, float ex, float ey, float i, float j) {
  // The centre comes in twice: cx, cy are absolute, i, j are measured from the start. For a start
  // at (10, 0) about (0, 0) they are 0, 0 and -10, 0. Since end() overwrites NcLastPos, the
  // offsets cannot be derived in here.
  const int32_t d = nc.NcDialect;
  auto fmt = [&](float v) { return NcNumberFormat(nc, v); };
  auto end = [&] { return ArcEndWords(nc, ex, ey); };
  if (In(d, {0, 41, 58, 107})) {
    if (nc.NcSetup.ArcFormat == 1) return " I" + R4(cx) + " J" + R4(cy) + end();
    const std::string xy = end();
    return xy + " I" + R4(i) + " J" + R4(j);
  }
  if (In(d, {1, 4, 9, 106})) return " I" + fmt(cx) + " J" + fmt(cy) + end();
  if (In(d, {2, 18, 21, 26, 48, 62, 78})) {
    const std::string xy = end();
    return xy + " I" + R4(i) + " J" + R4(j);
  }
  if (d == 11) {
    const std::string xy = end();
    return xy + " I" + fmt(-cx) + " K" + fmt(cy);
  }
  if (d == 14) {
    // This dialect rounds with RoundToGrid instead of RoundArcCoordinate and puts each centre word
    // straight after the end word of its axis.
    float rx = ex, ry = ey;
    RoundToGrid(nc, rx);
    RoundToGrid(nc, ry);
    std::string body;
    if (rx != nc.NcLastPos.X) body += " X" + fmt(rx);
    body += " I" + fmt(cx);
    if (ry != nc.NcLastPos.Y) body += YWord(nc, ry);
    body += " J" + fmt(cy);
    nc.NcLastPos.X = rx;
    nc.NcLastPos.Y = ry;
    return body;
  }
  if (In(d, {20, 39, 55, 57, 59, 65, 66, 82, 85, 86, 88, 91, 94, 95, 96, 98, 103, 108, 109, 111,
             116}))
    return " I" + R3(i) + " J" + R3(j) + end();
  if (In(d, {24, 27, 28, 32, 34, 35, 36, 37, 38, 43, 49, 51, 52, 56, 60, 61, 64, 72, 83, 84, 89,
             90, 104, 110, 112, 119})) {
    const std::string xy = end();
    return xy + " I" + fmt(i) + " J" + fmt(j);
  }
  if (In(d, {25, 29, 30, 33, 45, 81, 113, 92})) {
    const std::string xy = end();
    return xy + " I" + fmt(cx) + " J" + fmt(cy);
  }
  if (d == 31) {
    // Here the centre values carry no letters and are told apart by their place, so both end words
    // are written even if an axis did not move.
    const std::string body = XWord(nc, ex) + " " + fmt(cx) + YWord(nc, ey) + " " + fmt(cy) +
                             " Z" + fmt(nc.NcLastPos.Z);
    nc.NcLastPos.X = ex;
    nc.NcLastPos.Y = ey;
    return body;
  }
  if (In(d, {40, 53})) return " I" + R4(cx) + " J" + R4(cy) + end();
  if (In(d, {42, 46, 50, 97})) return " I" + R3(cx) + " J" + R3(cy) + end();
  if (d == 67) {
    const std::string xy = end();
    return xy + " I" + R3(cx) + " J" + R3(cy);
  }
  if (d == 74) return " K=AC(" + fmt(cx) + ") J=AC(" + fmt(-cy) + ")" + end();
  if (d == 75) return " I=AC(" + fmt(cx) + ") J=AC(" + fmt(cy) + ")" + end();
  if (In(d, {76, 115, 117, 118})) return " I" + R4(i) + " J" + R4(j) + end();
  if (d == 80) return " I" + R4(cx / 25.4f) + " J" + fmt(-cy) + end();
  if (d == 87) return " I" + fmt(i) + " J" + fmt(j) + end();
  if (d == 101) {
    // This line goes out at once, ahead of the arc still being assembled; NcAuxState keeps it from
    // being repeated.
    if (nc.NcAuxState != 1) NcLineWrite(nc, "M14");
    nc.NcAuxState = 1;
  }
  // Also the form for dialects that no list above names, such as 6 and 12.
  return " I" + R4(cx) + " J" + R4(cy) + end();
}

}  // namespace

bool ArcIsWritable(const TNcWriterState& nc, const TElementRec& endRec, const TElementRec& arc) {
  const double cx = arc.X, cy = arc.Y;
  float ex = endRec.X, ey = endRec.Y;
  for (double v : {cx, cy, double(ex), double(ey)})
    if (!(std::fabs(v) <= kNcLargestCoordinate)) return false;
  RoundArcCoordinate(ex, nc);
  RoundArcCoordinate(ey, nc);
  const double r0 = std::hypot(double(nc.NcLastPos.X) - cx, double(nc.NcLastPos.Y) - cy);
  const double r1 = std::hypot(double(ex) - cx, double(ey) - cy);
  if (!(r0 >= kSmallestArcRadius) || !(r1 >= kSmallestArcRadius)) return false;
  // Half the controllers' tolerance (0.002 mm or 0.1 % of the radius), so
  // that the rounding of the printed words cannot carry it over.
  return std::fabs(r1 - r0) <= 0.5 * std::max(0.002, 0.001 * r0);
}

void RoundArcCoordinate(float& v, const TNcWriterState& nc) {
  if (!std::isfinite(v)) return;
  const double k = In(nc.NcDialect, {1, 4, 9, 14, 22, 24, 38, 42, 46, 47, 48, 49, 54, 67, 68, 69,
                                      70, 71, 93, 99, 105, 106, 114, 119})
                       ? 1000.0
                       : 10000.0;
  // 12.34567 becomes 12.346 or 12.3457. Working in double keeps the scaling from adding float
  // error before the rounding.
  v = float(std::nearbyint(double(v) * k) / k);
}

float ArcLength(bool ccw, float ex, float ey, float cx, float cy, const TNcWriterState& nc) {
  float r = 0;
  const double s = Sweep(ccw, ex, ey, cx, cy, nc, r);
  // The sweep is negative for clockwise arcs, hence the absolute value. A quarter turn at radius
  // 10 gives 15.708.
  return float(std::fabs(s * r));
}

void ArcMidPoint(bool ccw, float& mx, float& my, float ex, float ey, float cx, float cy,
                 const TNcWriterState& nc) {
  float r = 0;
  const double s = Sweep(ccw, ex, ey, cx, cy, nc, r);
  // Half the signed sweep keeps the point on the arc's own side. From (10, 0) to (0, 10) about the
  // origin it is (7.07, 7.07) counter-clockwise and (-7.07, -7.07) clockwise.
  const double a = AngleOf(nc.NcLastPos.X, nc.NcLastPos.Y, cx, cy, r) + s / 2;
  mx = float(cx + r * std::cos(a));
  my = float(cy + r * std::sin(a));
}

void WriteArc(TNcWriterState& nc, const TElementRec& endRec, float feed, const TElementRec& arc) {
  const int32_t d = nc.NcDialect;
  const float cx = arc.X, cy = arc.Y;
  const bool ccw = arc.Z != 0;
  const float ex = endRec.X, ey = endRec.Y;
  // Taken now, while NcLastPos is still the start of the arc.
  const float i = cx - nc.NcLastPos.X;
  const float j = cy - nc.NcLastPos.Y;
  auto fmt = [&](float v) { return NcNumberFormat(nc, v); };

  std::string line;
  if (IsConversational(d)) {
    nc.NcPathLength += ArcLength(ccw, ex, ey, cx, cy, nc);
    NcLineWrite(nc, "CC X" + fmt(cx) + " Y" + fmt(cy));
    const bool heidenhain = In(d, {22, 47, 54});
    line = "C X" + fmt(ex) + " Y" + fmt(ey);
    if (heidenhain)
      line += ccw ? " DR+ R" : " DR- R";
    else
      line += ccw ? " DR+" : " DR-";
    if (feed != nc.NcLastFeedOut) {
      // FeedWord receives no feed argument, so the new value has to be in the state before the
      // call.
      nc.NcLastFeedOut = feed;
      line += FeedWord(nc);
      if (heidenhain) line += " M";
    } else if (heidenhain) {
      // An unchanged feed still leaves a bare F and M in the line for these three dialects.
      line += " F M";
    }
    nc.NcLastPos.X = ex;
    nc.NcLastPos.Y = ey;
  } else {
    line = ArcWord(d, ccw);
    if (d == 31 && !nc.NcSciActive) {
      NcLineWrite(nc, "SCI");
      nc.NcSciActive = true;
    }
    nc.NcPathLength += ArcLength(ccw, ex, ey, cx, cy, nc);
    if (d == 44) {
      float mx = 0, my = 0;
      // Has to run before NcLastPos is overwritten below, as it reads the start from there.
      ArcMidPoint(ccw, mx, my, ex, ey, cx, cy, nc);
      line += "X " + fmt(mx) + ", Y " + fmt(my) + "},{" + XWord(nc, ex).substr(1) + "," +
              YWord(nc, ey) + "}";
      nc.NcLastPos.X = ex;
      nc.NcLastPos.Y = ey;
    } else {
      line += ArcBody(nc, cx, cy, ex, ey, i, j);
    }
    if (feed != nc.NcLastFeedOut) {
      nc.NcLastFeedOut = feed;
      // The arc line is not out yet, so for dialects 9 and 31 the feed stands on its own line
      // before it. Dialect 38 gets no feed word, though the feed counts as written.
      if (d == 9 || d == 31)
        NcLineWrite(nc, FeedWord(nc));
      else if (d != 38)
        line += FeedWord(nc);
    }
  }
  NcLineWrite(nc, line);

  if (!(d == 55 && nc.NcSetup.SkipRotaryOffsetLine == 1)) MarkPointSquare(1, ex, ey);
  MoveToWorld(ex, ey);
  CheckToolLife(nc);
}

}  // namespace zarn
