// A smooth curve from the layer's last point through clicked points: one
// cubic span between each two points, with tangents by the Akima rule from
// the directions of the neighbouring chords (so the curve does not
// overshoot), and tangents at the ends from the circle through the three
// end points. The polyline form writes the sampled points, the object form
// the through-points as spline records.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

struct TConstructionState;

constexpr uint16_t kTextSplinePoint = 17;
// The least chord length of the spans.
constexpr double kLeastChord = 0.00001;

struct TSplineVector {
  double X = 0, Y = 0;
};

// The cubic of one span from P0 to P1 with chord length L and end tangents.
struct TSplineSpan {
  double X0 = 0, Y0 = 0, TX = 0, TY = 0, C2X = 0, C2Y = 0, C3X = 0, C3Y = 0, L = 0;
};

// The unit vector from a to b and its length (at least kLeastChord).
TSplineVector UnitChord(const TProfilePointRec& a, const TProfilePointRec& b, double& length);
// The tangent at the point between the chords m2 and m3, with m1 before
// and m4 after.
TSplineVector AkimaTangent(const TSplineVector& m1, const TSplineVector& m2,
                           const TSplineVector& m3, const TSplineVector& m4);
TSplineSpan SplineSpan(const TProfilePointRec& p0, const TProfilePointRec& p1,
                       const TSplineVector& t0, const TSplineVector& t1);
TProfilePointRec SplineSample(const TSplineSpan& span, double t);
// The N samples of a span at t = i L / N, i = 1..N (the last on P1).
std::vector<TProfilePointRec> SpanSamples(const TSplineSpan& span, const TProfilePointRec& p1,
                                          int n);

// Code 95 (flag 1) and 218 (flag 0).
void ConstructSpline(TConstructionState& s, uint8_t flag);

}  // namespace zarn
