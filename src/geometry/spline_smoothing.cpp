/*
 * Slides a window of five points along a polyline and writes each segment as a cubic cut into
 * short draws. The window carries directions and tangents from step to step, while a stepper
 * object lives for one step only. The prime stage has to come first, since the next stage needs
 * its three directions and its start tangent. Between steps the caller moves the points on,
 * whereas Run moves the directions itself, so the two shifts must stay in pace.
 */
#include "geometry/spline_smoothing.h"

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

using LD = long double;
// Floor for segment lengths, so that coinciding points give a zero direction instead of a division
// by zero.
constexpr LD kLeastLength = 0.00001L;

LD Coord(const TElementRec& r, int d) { return d == 0 ? r.X : (d == 1 ? r.Y : r.Z); }

// The shared step of both windows; Dim is 2 or 3.
template <int Dim, typename Window>
class AkimaStepper {
 public:
  AkimaStepper(Window& w, TElementRec* out, uint8_t op, float z) : w_(w), out_(out), op_(op), z_(z) {}

  void Run(uint8_t stage, bool final) {
    // Counts this step alone; the caller advances its output position by it.
    w_.Count = 0;
    if (stage == kAkimaStagePrime) {
      Direction(w_.S, w_.A, 0);
      Direction(w_.A, w_.B, 1);
      Direction(w_.B, w_.C, 2);
      // The tangent at A is plainly the direction from S to A, as the weighted average would need
      // a further point before S.
      for (int d = 0; d < Dim; ++d) w_.TangentA[d] = w_.Dir[d][0];
      if (final) {
        for (int d = 0; d < Dim; ++d) w_.TangentB[d] = w_.Dir[d][1];
        float end[Dim];
        for (int d = 0; d < Dim; ++d) end[d] = w_.Dir[d][2];
        Segment(w_.B, w_.C, w_.TangentB, end);
      }
    } else if (stage == kAkimaStageNext) {
      Direction(w_.C, w_.D, 3);
      for (int d = 0; d < Dim; ++d) {
        w_.TangentB[d] = AkimaTangent(w_.Dir[d][0], w_.Dir[d][1], w_.Dir[d][2], w_.Dir[d][3]);
      }
      // Drawing runs behind the input: the tangent at B needs D, so the segment ending at B is
      // written only now.
      Segment(w_.A, w_.B, w_.TangentA, w_.TangentB);
      // B is the next step's A. The final segment below already uses TangentA in this new sense,
      // as the tangent at B.
      for (int d = 0; d < Dim; ++d) w_.TangentA[d] = w_.TangentB[d];
      if (final) {
        float end[Dim];
        for (int d = 0; d < Dim; ++d) end[d] = w_.Dir[d][3];
        Segment(w_.B, w_.C, w_.TangentA, end);
      }
      for (int i = 0; i < 3; ++i) {
        for (int d = 0; d < Dim; ++d) w_.Dir[d][i] = w_.Dir[d][i + 1];
        w_.Length[i] = w_.Length[i + 1];
      }
    } else if (stage == kAkimaStageClose && final) {
      // TangentA is the one at B left by the last next stage, which holds only while the points
      // have not been moved on.
      Direction(w_.C, w_.D, 3);
      float end[Dim];
      for (int d = 0; d < Dim; ++d) end[d] = w_.Dir[d][3];
      Segment(w_.B, w_.C, w_.TangentA, end);
    }
  }

 private:
  void Direction(const TElementRec& p, const TElementRec& q, int i) {
    LD len2 = 0;
    for (int d = 0; d < Dim; ++d) len2 += std::pow(Coord(q, d) - Coord(p, d), 2);
    const LD len = std::max(std::sqrt(len2), kLeastLength);
    for (int d = 0; d < Dim; ++d) w_.Dir[d][i] = float((Coord(q, d) - Coord(p, d)) / len);
    w_.Length[i] = float(len);
  }

  void Segment(const TElementRec& p, const TElementRec& q, const float* t0, const float* t1) {
    LD len2 = 0;
    for (int d = 0; d < Dim; ++d) len2 += std::pow(Coord(q, d) - Coord(p, d), 2);
    const LD len = std::max(std::sqrt(len2), kLeastLength);
    for (int d = 0; d < Dim; ++d) {
      const LD slope = (Coord(q, d) - Coord(p, d)) / len;
      // Cubic in the distance s, meeting p with slope t0 at 0 and q with slope t1 at len. From 0
      // to 2 with len 2 and flat ends, the coefficients are 0, 0, 1.5 and -0.5: s = 1 gives 1 and
      // s = 2 gives 2.
      w_.Coef[d][0] = float(Coord(p, d));
      w_.Coef[d][1] = t0[d];
      w_.Coef[d][2] = float((3 * slope - 2 * t0[d] - t1[d]) / len);
      w_.Coef[d][3] = float((t0[d] + t1[d] - 2 * slope) / (len * len));
    }
    const uint16_t n = w_.Subdivisions;
    // Starts at 1 because p is already in the output, as the previous segment's end or the first
    // point.
    for (uint16_t i = 1; i <= n; ++i) {
      const LD s = len * i / n;
      // The 2D form never overwrites the third value, so z_ reaches each record.
      LD v[3] = {0, 0, z_};
      for (int d = 0; d < Dim; ++d) {
        v[d] = Coord(p, d) + t0[d] * s + LD(w_.Coef[d][2]) * s * s + LD(w_.Coef[d][3]) * s * s * s;
      }
      // The segment's own end is exact, whatever the float coefficients say.
      if (i == n) {
        for (int d = 0; d < Dim; ++d) v[d] = Coord(q, d);
      }
      out_[w_.Count++] = TElementRec{op_, float(v[0]), float(v[1]), float(v[2])};
    }
  }

  Window& w_;
  TElementRec* out_;
  uint8_t op_;
  float z_;
};

}  // namespace

float AkimaTangent(float m1, float m2, float m3, float m4) {
  // Each weight comes from the opposite side, so the tangent leans towards the side that bends
  // less: 0, 1, 2, 5 give w1 = 3, w2 = 1 and (3 + 2) / 4 = 1.25.
  const LD w1 = std::fabs(LD(m4) - m3), w2 = std::fabs(LD(m2) - m1);
  if (w1 + w2 < 0.00001L) return float((LD(m2) + m3) / 2);
  return float((w1 * m2 + w2 * m3) / (w1 + w2));
}

void EndPhantomPoint(const TElementRec& a, const TElementRec& b, const TElementRec& c,
                     TElementRec& point, bool atStart) {
  // Evaluates a cubic Bezier bulging towards b a tenth of the way in from the end, then mirrors
  // that point through the end itself. With 0, 2, 4 on one axis the curve gives 0.328, so the
  // start point becomes -0.328.
  const LD t = atStart ? 0.1L : 0.9L, u = 1 - t;
  LD v[3];
  for (int d = 0; d < 3; ++d) {
    const LD pa = Coord(a, d), pb = Coord(b, d), pc = Coord(c, d);
    const LD m = (pa + pc) / 2, e = pb - m;
    const LD c1 = (pa + m) / 2 + e, c2 = (pc + m) / 2 + e;
    const LD bez = u * u * u * pa + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * pc;
    v[d] = atStart ? 2 * pa - bez : 2 * pc - bez;
  }
  point.X = float(v[0]);
  point.Y = float(v[1]);
  point.Z = float(v[2]);
}

void AkimaStep3D(TAkimaWindow3D& window, TElementRec* output, uint8_t stage, bool final) {
  AkimaStepper<3, TAkimaWindow3D>(window, output, kOpDraw3D, 0).Run(stage, final);
}

void SplineSmoothStep(TAkimaWindow2D& window, TElementRec* output, uint8_t stage, float z,
                      bool final) {
  AkimaStepper<2, TAkimaWindow2D>(window, output, kOpDraw, z).Run(stage, final);
}

void SmoothPointsAkima(const TElementRec* points, uint16_t n, uint16_t subdivisions,
                       TElementRec* output, int32_t& outputCount) {
  outputCount = 0;
  if (n == 0) return;
  output[outputCount] = points[0];
  output[outputCount++].Op = kOpDraw3D;
  if (n < 3) return;
  TAkimaWindow3D w;
  // At least 1, since 0 would write no records for a segment; the upper bound keeps within the
  // output size asked of the caller.
  w.Subdivisions = std::clamp<uint16_t>(subdivisions, 1, kAkimaMaxSubdivisions);
  auto step = [&](bool final) {
    AkimaStep3D(w, output + outputCount, kAkimaStageNext, final);
    outputCount += w.Count;
  };
  auto moveOn = [&] {
    w.S = w.A;
    w.A = w.B;
    w.B = w.C;
    w.C = w.D;
  };
  w.B = points[1];
  w.C = points[2];
  w.A = points[0];
  w.S = points[0];
  EndPhantomPoint(points[0], points[1], points[2], w.S, true);
  AkimaStep3D(w, output + outputCount, kAkimaStagePrime, false);
  if (n == 3) {
    // Copied for its Op, as EndPhantomPoint sets only the coordinates.
    w.D = w.C;
    EndPhantomPoint(w.A, w.B, w.C, w.D, false);
    step(true);
    return;
  }
  for (uint16_t k = 3; k < n; ++k) {
    // The prime stage already placed points 0 to 2, so the window first moves at the fifth point.
    if (k >= 4) moveOn();
    w.D = points[k];
    if (k + 1 < n) {
      step(false);
    } else {
      // With five points, k = 3 writes segment 0-1 and k = 4 writes 1-2; the final step then
      // writes both 2-3 and 3-4.
      step(false);
      moveOn();
      w.D = w.C;
      EndPhantomPoint(w.A, w.B, w.C, w.D, false);
      step(true);
    }
  }
}

}  // namespace zarn
