/*
 * Turns clicked points into a chain of cubic spans on the current layer. ConstructSpline gathers
 * the points and feeds a TSplineRun, which writes a span only once the tangent at its far end is
 * known, so the output trails the newest point by two. Finish writes the two spans still open,
 * which makes three points the least for a curve. Each span hands its end tangent to the next as
 * start tangent, and that keeps the joints smooth.
 */
#include "construct/splines.h"

#include <algorithm>
#include <cmath>

#include "construct/construction.h"
#include "drawing/element_ops.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "platform/canvas.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kLeastWeight = 0.00001;
constexpr double kIgnorePixels = 2.0;

// The floor on the length makes two coincident points give a zero vector instead of a division by
// zero.
TSplineVector Unit(double x, double y) {
  const double l = std::max(std::hypot(x, y), kLeastChord);
  return {x / l, y / l};
}

// The curve being built: the accepted points, the chords between them, the
// tangent at the start of the pending span and the number of spans written.
struct TSplineRun {
  TConstructionState* s = nullptr;
  uint8_t flag = 1;
  int samples = 1;
  std::vector<TProfilePointRec> points;
  std::vector<TSplineVector> chords;
  // Must be set before the first WriteSpan; after that each span leaves its own end tangent here.
  TSplineVector startTangent;
  // Also the index of the point where the next span starts, so WriteSpan needs points[spans + 1]
  // to exist.
  size_t spans = 0;

  void WriteSpan(const TSplineVector& endTangent) {
    const TProfilePointRec p0 = points[spans], p1 = points[spans + 1];
    const TSplineSpan span = SplineSpan(p0, p1, startTangent, endTangent);
    if (flag == 1) {
      HideCursor();
      SetColorMode(platform::kRop2CopyPen, s->LayerColour);
      MoveToWorld(p0.X, p0.Y);
      // The samples leave out p0, which the layer already holds as its last point or as the end of
      // the previous span.
      for (const TProfilePointRec& q : SpanSamples(span, p1, samples)) {
        AppendRecordRaw(*s, q);
        LineToWorld(q.X, q.Y);
      }
      ResetWriteMode();
    } else {
      AppendElementRaw(*s, MakeElementRec(kOpSplineThrough, p1.X, p1.Y, 0.0f));
    }
    startTangent = endTangent;
    ++spans;
  }

  // The index is clamped, so near the ends the outermost chord stands in for a missing one:
  // Chord(-1) gives chord 0.
  const TSplineVector& Chord(long i) const {
    return chords[size_t(std::clamp<long>(i, 0, long(chords.size()) - 1))];
  }

  // A new point from the fourth on: the span two points back is written.
  void Add(const TProfilePointRec& p) {
    double length = 0;
    chords.push_back(UnitChord(points.back(), p, length));
    points.push_back(p);
    const long k = long(points.size()) - 1;
    // With the fourth point k is 3: chords -1 (taken as 0), 0, 1 and 2 give the tangent at point
    // 1, and span 0 from point 0 to point 1 is written.
    WriteSpan(AkimaTangent(Chord(k - 4), Chord(k - 3), Chord(k - 2), Chord(k - 1)));
  }

  void Finish() {
    // Needs three points or more, with spans standing at k - 2. The end tangent also serves as the
    // chord after the last one when the tangent at point k - 1 is weighed.
    const size_t k = points.size() - 1;
    const TElementRec beyond = ArcOvershootPoint(points[k - 2], points[k - 1], points[k], false);
    const TSplineVector endTangent = Unit(beyond.X - points[k].X, beyond.Y - points[k].Y);
    const long kk = long(k);
    WriteSpan(AkimaTangent(Chord(kk - 3), Chord(kk - 2), Chord(kk - 1), endTangent));
    WriteSpan(endTangent);
    if (flag == 0) {
      AppendElementRaw(*s, MakeElementRec(kOpSplineGuide, beyond.X, beyond.Y, 0.0f));
      AppendElementRaw(*s, MakeElementRec(kOpEmpty, points[k].X, points[k].Y, 0.0f));
    }
  }
};

}  // namespace

TSplineVector UnitChord(const TProfilePointRec& a, const TProfilePointRec& b, double& length) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  length = std::max(std::hypot(dx, dy), kLeastChord);
  return {dx / length, dy / length};
}

TSplineVector AkimaTangent(const TSplineVector& m1, const TSplineVector& m2,
                           const TSplineVector& m3, const TSplineVector& m4) {
  // X and Y are weighed separately, and the side that bends less wins: the components 0, 0, 1, 0.5
  // give w1 = 0.5 and w2 = 0, so the result is 0, the direction of the straight side. If neither
  // side bends, both weights vanish and the mean is taken.
  auto one = [](double a1, double a2, double a3, double a4) {
    const double w1 = std::fabs(a4 - a3), w2 = std::fabs(a2 - a1);
    if (w1 + w2 < kLeastWeight) return (a2 + a3) / 2;
    return (w1 * a2 + w2 * a3) / (w1 + w2);
  };
  return {one(m1.X, m2.X, m3.X, m4.X), one(m1.Y, m2.Y, m3.Y, m4.Y)};
}

TSplineSpan SplineSpan(const TProfilePointRec& p0, const TProfilePointRec& p1,
                       const TSplineVector& t0, const TSplineVector& t1) {
  TSplineSpan s;
  double l = 0;
  UnitChord(p0, p1, l);
  s.L = l;
  s.X0 = p0.X;
  s.Y0 = p0.Y;
  s.TX = t0.X;
  s.TY = t0.Y;
  const double dx = (double(p1.X) - p0.X) / l, dy = (double(p1.Y) - p0.Y) / l;
  // The coefficients make the cubic reach p1 with direction t1 at t = L. For a chord from (0, 0)
  // to (10, 0) with both tangents (1, 0), C2X is (3 - 2 - 1) / 10 = 0 and C3X is 0 too, a straight
  // line.
  s.C2X = (3 * dx - 2 * t0.X - t1.X) / l;
  s.C2Y = (3 * dy - 2 * t0.Y - t1.Y) / l;
  s.C3X = (t0.X + t1.X - 2 * dx) / (l * l);
  s.C3Y = (t0.Y + t1.Y - 2 * dy) / (l * l);
  return s;
}

// Here t is a length from 0 to L, not a fraction from 0 to 1.
TProfilePointRec SplineSample(const TSplineSpan& s, double t) {
  return MakeProfilePointRec(kOpDraw, float(s.X0 + t * (s.TX + t * (s.C2X + t * s.C3X))),
                             float(s.Y0 + t * (s.TY + t * (s.C2Y + t * s.C3Y))));
}

std::vector<TProfilePointRec> SpanSamples(const TSplineSpan& span, const TProfilePointRec& p1,
                                          int n) {
  std::vector<TProfilePointRec> out;
  if (n < 1) return out;
  // With L = 10 and n = 5 the samples lie at t = 2, 4, 6 and 8; p1 itself follows instead of a
  // computed point, so rounding opens no gap before the next span.
  for (int i = 1; i < n; ++i) out.push_back(SplineSample(span, i * span.L / n));
  out.push_back(MakeProfilePointRec(kOpDraw, p1.X, p1.Y));
  return out;
}

void ConstructSpline(TConstructionState& s, uint8_t flag) {
  TSplineRun run;
  run.s = &s;
  run.flag = flag;
  {
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    // No samples would draw nothing: at least the through-points.
    run.samples = std::max<int>(1, display[9]);
  }
  run.points.push_back(s.LastPoint);
  const std::string prompt = GetTextRaw(kTextSplinePoint);
  for (;;) {
    s.TypedText.clear();
    TProfilePointRec p{};
    RubberBandPoint(s, prompt, p);
    const bool caught = s.Closing != 0;
    const bool ends = s.ButtonState == kInputCancelled || caught || !IsCtrlUp();
    // The reach shrinks as the view is enlarged: with ScaleX = 4 it is 0.5 units.
    const float reach = float(kIgnorePixels / ScaleX);
    const TProfilePointRec& previous = run.points.back();
    const bool near = std::hypot(p.X - previous.X, p.Y - previous.Y) <= reach;
    if (near && !ends) continue;
    p.Op = kOpDraw;
    const size_t have = run.points.size();
    if (have == 1) {
      if (near) return;
      run.points.push_back(p);
      s.LastPoint = p;
      if (flag == 0) {
        const TProfilePointRec& a = run.points[0];
        AppendElementRaw(s, MakeElementRec(kOpSplineGuide, a.X + (p.X - a.X) / 3,
                                           a.Y + (p.Y - a.Y) / 3, 0.0f));
      }
      if (ends) return;
      continue;
    }
    if (have == 2) {
      if (ends) return;
      run.points.push_back(p);
      s.LastPoint = p;
      const TElementRec before = ArcOvershootPoint(run.points[0], run.points[1], run.points[2], true);
      // The tangent points from the overshoot point before the start to the start itself; that
      // circle needs three points, so no span is written earlier.
      run.startTangent = Unit(run.points[0].X - before.X, run.points[0].Y - before.Y);
      double length = 0;
      run.chords.push_back(UnitChord(run.points[0], run.points[1], length));
      run.chords.push_back(UnitChord(run.points[1], run.points[2], length));
      continue;
    }
    if (!ends) {
      run.Add(p);
      s.LastPoint = p;
      continue;
    }
    // An ending input on top of the previous point is not added, since its chord would have no
    // direction; the curve then ends at the previous point.
    if (!near) {
      run.Add(p);
      s.LastPoint = p;
    } else {
      SignalAttention();
    }
    run.Finish();
    if (caught && !near) BlinkContour(s);
    return;
  }
}

}  // namespace zarn
