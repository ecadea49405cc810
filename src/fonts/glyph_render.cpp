/*
 * Turns one stored glyph into placed move and draw records. RenderGlyph feeds the reader's records
 * in file order to a GlyphRenderer, whose pen, control points and open spline carry over from one
 * record to the next. Arcs, Beziers and splines are flattened in glyph units; Emit then places
 * each point, draws it if asked and buffers it in the shared ElementBuffer. A full block goes to
 * the output handle at once, the rest when the renderer is destroyed.
 */
#include "fonts/glyph_render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "fonts/font_file.h"
#include "foundation/element_files.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "geometry/curve_builder.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// An arc that ends this close to the start of its subpath closes it exactly.
constexpr double kArcSnap = 0.02;
constexpr int32_t kScratchRecords = 1001;

struct GlyphPoint {
  double X = 0.0;
  double Y = 0.0;
};

class GlyphRenderer {
 public:
  explicit GlyphRenderer(const TGlyphPlacementRec& p) : p_(p) {
    if (!ElementBuffer) {
      AllocRecordBuffer(1, 1);
      ownsBuffer_ = true;
    }
    cosA_ = std::cos(double(p.Angle));
    sinA_ = std::sin(double(p.Angle));
    if (p.CentrePivot) pivot_ = CharAdvance(p.Character) / 2.0;
    // Emit rotates about the pivot; these corrections cancel the resulting shift, so without
    // vertical shear glyph point (0, 0) lands on OriginX, OriginY at any angle. With pivot 3 and
    // 90 degrees the rotation gives (3, -3) and the corrections add (-3, 3).
    originX_ = double(p.OriginX) - pivot_ * (1.0 - cosA_);
    originY_ = double(p.OriginY) + pivot_ * sinA_;
    if (p.Draw) MoveToWorld(p.OriginX, p.OriginY);
    curve_ = std::make_unique<TCurveBuilder>();
  }

  ~GlyphRenderer() {
    // Must come before the buffer is released, since the last partial block is still in it.
    FlushOutput();
    if (ownsBuffer_) AllocRecordBuffer(1, 0);
  }

  void Record(const uint8_t* r) {
    const uint8_t code = r[0];
    const int32_t size = GlyphRecordSize(code);
    GlyphPoint pt;
    // Five-byte records hold hundredths (250 is 2.5), nine-byte ones floats. Other sizes leave pt
    // at (0, 0); Arc decodes its own fields.
    if (size == 5) {
      pt = {GlyphInt16(r + 1) / 100.0, GlyphInt16(r + 3) / 100.0};
    } else if (size == 9) {
      pt = {GlyphFloat(r + 1), GlyphFloat(r + 5)};
    }
    switch (GlyphRecordOp(code)) {
      case 11:
        // The move is held until something is drawn: of several moves in a row only the last is
        // output, and a trailing one not at all.
        pendingMove_ = true;
        moveAt_ = pt;
        subpathStart_ = pt;
        hasSubpathStart_ = true;
        pen_ = pt;
        break;
      case 10:
        FlushMove();
        Emit(kOpDraw, pt);
        pen_ = pt;
        break;
      case 13:
        FlushMove();
        Arc(r);
        break;
      case 14:
        FlushMove();
        control1_ = pt;
        break;
      case 15:
        control2_ = pt;
        break;
      case 16:
        Bezier(pt);
        break;
      case 17:
        SplineEnd(pt);
        break;
      case 18:
        SplinePoint(pt);
        break;
      case 25:
        FlushMove();
        CurveAddControlPoint(*curve_, PointRecord(pt));
        break;
      case 26:
        CurveSegment(pt);
        break;
      case kOpLayer:
        // Bypasses Emit, so the values are neither placed nor drawn. A held move stays held and
        // follows this record.
        Append(TElementRec{kOpLayer, float(pt.X), float(pt.Y), 0.0f});
        break;
      default:
        break;
    }
  }

 private:
  static TElementRec PointRecord(GlyphPoint p) {
    return TElementRec{kOpDraw, float(p.X), float(p.Y), 0.0f};
  }

  void FlushMove() {
    if (!pendingMove_) return;
    pendingMove_ = false;
    Emit(kOpMove, moveAt_);
  }

  // A glyph point through the placement into an output record.
  void Emit(uint8_t op, GlyphPoint g) {
    // The order matters: slant uses the scaled Y, shear the slanted X, and rotation comes last.
    // Point (2, 5) with Scale 2, WidthFactor 1 and Slant 0.5 becomes (4, 10), then (9, 10).
    double x = g.X * p_.Scale * p_.WidthFactor;
    double y = g.Y * p_.Scale;
    x += y * p_.Slant;
    y += (x - pivot_) * p_.VerticalShear;
    if (p_.Angle != 0.0f) {
      const double dx = x - pivot_;
      const double dy = y;
      x = pivot_ + dx * cosA_ - dy * sinA_;
      y = dx * sinA_ + dy * cosA_;
    }
    const float X = float(x + originX_);
    const float Y = float(y + originY_);
    if (p_.Draw) {
      if (op == kOpDraw) {
        if (lastDrawnWasMove_) DrawMarker(11, drawnMoveX_, drawnMoveY_);
        LineToWorld(X, Y);
        lastDrawnWasMove_ = false;
      } else {
        MoveToWorld(X, Y);
        drawnMoveX_ = X;
        drawnMoveY_ = Y;
        lastDrawnWasMove_ = true;
      }
    }
    Append(TElementRec{op, X, Y, 0.0f});
  }

  void Append(const TElementRec& r) {
    ElementBuffer[count_++] = r;
    if (count_ >= kElementBlock) FlushOutput();
  }

  void FlushOutput() {
    // With handle 0 the records are just dropped; the count is still reset so that the buffer can
    // be refilled.
    if (count_ > 0 && p_.Handle != 0) {
      uint16_t written = 0;
      WriteElementRecords(p_.Handle, count_, written);
    }
    count_ = 0;
  }

  void Arc(const uint8_t* r) {
    double radius = 0.0;
    double start = 0.0;
    double sweep = 0.0;
    // Code 13 holds floats with angles in radians, the others unsigned hundredths with angles in
    // degrees. An unsigned sweep has no direction, so code 9 marks the negative one: 9000 there
    // means -90 degrees.
    if (r[0] == 13) {
      radius = GlyphFloat(r + 1);
      start = GlyphFloat(r + 5);
      sweep = GlyphFloat(r + 9);
    } else {
      radius = GlyphUInt16(r + 1) / 100.0;
      start = GlyphUInt16(r + 3) / 100.0 * kDegree;
      sweep = GlyphUInt16(r + 5) / 100.0 * kDegree;
      if (r[0] == 9) sweep = -sweep;
    }
    if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep)) return;
    uint16_t n = 0;
    AppendArcPoints(float(pen_.X), float(pen_.Y), 0.0f, float(radius), float(radius), float(start),
                    float(sweep), std::span<TElementRec>(scratch_, kScratchRecords), n);
    if (n == 0) return;
    for (uint16_t i = 0; i + 1 < n; ++i) Emit(kOpDraw, {scratch_[i].X, scratch_[i].Y});
    GlyphPoint last{scratch_[n - 1].X, scratch_[n - 1].Y};
    // Measured in glyph units, before scaling. An end at (0.01, 0) for a start at (0, 0) is
    // replaced by the start, and the pen follows it there.
    if (hasSubpathStart_) {
      const double d = std::hypot(last.X - subpathStart_.X, last.Y - subpathStart_.Y);
      if (d > 0.0 && d < kArcSnap) last = subpathStart_;
    }
    Emit(kOpDraw, last);
    pen_ = last;
  }

  void Bezier(GlyphPoint end) {
    uint16_t n = 0;
    AppendCubicBezier(PointXY(float(pen_.X), float(pen_.Y)),
                      PointXY(float(control1_.X), float(control1_.Y)),
                      PointXY(float(control2_.X), float(control2_.Y)),
                      PointXY(float(end.X), float(end.Y)), CurveQuality,
                      std::span<TElementRec>(scratch_, kScratchRecords), n);
    for (uint16_t i = 0; i < n; ++i) Emit(kOpDraw, {scratch_[i].X, scratch_[i].Y});
    // The stored end, not the last flattened point, so rounding does not carry into the next
    // record.
    pen_ = end;
  }

  void CurveSegment(GlyphPoint end) {
    CurveEmitSegment(*curve_, PointRecord(pen_), PointRecord(end));
    for (uint16_t i = 0; i < curve_->ResultCount; ++i)
      Emit(kOpDraw, {curve_->Result[i].X, curve_->Result[i].Y});
    if (curve_->ResultCount > 0)
      pen_ = {curve_->Result[curve_->ResultCount - 1].X, curve_->Result[curve_->ResultCount - 1].Y};
  }

  // --- Splines through the pen, the code-18 points and the closing point ---------
  // spline_[0] is the stand-in point before the pen, spline_[1] the pen.

  struct Chord {
    double DX = 0.0;  // unit direction
    double DY = 0.0;
    double Length = 0.0;
  };

  Chord ChordAt(size_t i) const {
    const double dx = spline_[i + 1].X - spline_[i].X;
    const double dy = spline_[i + 1].Y - spline_[i].Y;
    const double l = std::hypot(dx, dy);
    // Coinciding points give a zero chord instead of a division by zero; EmitPiece skips such a
    // piece.
    if (l <= 0.0) return {};
    return {dx / l, dy / l, l};
  }

  // Weighted mean of the slopes m2 and m3 beside a point, favouring the side where the slope
  // changes less. Slopes 0, 0.2, 1, 0.6 give w1 = 0.4 and w2 = 0.2, so (0.08 + 0.2) / 0.6 = 0.467.
  // When both changes are almost zero the plain mean avoids dividing by nearly nothing.
  static double Akima(double m1, double m2, double m3, double m4) {
    const double w1 = std::fabs(m4 - m3);
    const double w2 = std::fabs(m2 - m1);
    if (w1 + w2 < 0.00001) return (m2 + m3) / 2.0;
    return (w1 * m2 + w2 * m3) / (w1 + w2);
  }

  // The tangent at point i of the spline list; chords past the last point
  // repeat the last chord.
  GlyphPoint Tangent(size_t i) const {
    const size_t chords = spline_.size() - 1;
    if (i <= 1) {
      const Chord c = ChordAt(0);
      return {c.DX, c.DY};
    }
    if (i >= spline_.size() - 1) {
      const Chord c = ChordAt(chords - 1);
      return {c.DX, c.DY};
    }
    const Chord a = ChordAt(i - 2);
    const Chord b = ChordAt(i - 1);
    const Chord c = ChordAt(i);
    const Chord d = i + 1 < chords ? ChordAt(i + 1) : c;
    return {Akima(a.DX, b.DX, c.DX, d.DX), Akima(a.DY, b.DY, c.DY, d.DY)};
  }

  // The piece that ends at point i.
  void EmitPiece(size_t i) {
    const GlyphPoint p0 = spline_[i - 1];
    const GlyphPoint p1 = spline_[i];
    const Chord chord = ChordAt(i - 1);
    const double l = chord.Length;
    if (l <= 0.0) return;
    const GlyphPoint t0 = Tangent(i - 1);
    const GlyphPoint t1 = Tangent(i);
    // Coefficients of the cubic in s, from 0 to l, that leaves p0 along t0 and reaches p1 along
    // t1. For X from 0 to 2 with l = 2, t0.X = 1 and t1.X = 0 they are 0.5 and -0.25, and s = 2
    // gives 2 + 2 - 2 = 2.
    const double c2x = (3.0 * (p1.X - p0.X) / l - 2.0 * t0.X - t1.X) / l;
    const double c2y = (3.0 * (p1.Y - p0.Y) / l - 2.0 * t0.Y - t1.Y) / l;
    const double c3x = (t0.X + t1.X - 2.0 * (p1.X - p0.X) / l) / (l * l);
    const double c3y = (t0.Y + t1.Y - 2.0 * (p1.Y - p0.Y) / l) / (l * l);
    // At least one step, so the piece reaches p1 even at quality 0. Step 0 is left out because the
    // output already stands at p0.
    const int32_t n = std::max<int32_t>(CurveQuality, 1);
    for (int32_t k = 1; k <= n; ++k) {
      const double s = k * l / n;
      Emit(kOpDraw, {p0.X + t0.X * s + c2x * s * s + c3x * s * s * s,
                     p0.Y + t0.Y * s + c2y * s * s + c3y * s * s * s});
    }
  }

  void OpenSpline(GlyphPoint towards, bool flush) {
    if (flush) FlushMove();
    spline_.clear();
    // Mirrors towards at the pen: pen (2, 1) and towards (5, 1) give (-1, 1), hence a first chord
    // of direction (1, 0).
    spline_.push_back({2.0 * pen_.X - towards.X, 2.0 * pen_.Y - towards.Y});
    spline_.push_back(pen_);
    emitted_ = 1;
    splineOpen_ = true;
  }

  void SplinePoint(GlyphPoint pt) {
    // Without a start record the spline starts towards its first point; only
    // a start record takes the pending move with it.
    if (!splineOpen_) OpenSpline(pt, false);
    // The first piece ends at index 2 and goes out once the list holds five points (1 + 3 < 5).
    // Its end tangent is then final, so the next piece joins it smoothly.
    spline_.push_back(pt);
    // The piece ending at point i needs the chord behind i + 1.
    while (emitted_ + 3 < spline_.size()) EmitPiece(++emitted_);
  }

  void SplineEnd(GlyphPoint pt) {
    // The same code opens and closes a spline. The opening record only sets the start direction,
    // its point is not passed through; the closing one adds the last point and emits the pieces
    // still waiting.
    if (!splineOpen_) {
      OpenSpline(pt, true);
      return;
    }
    spline_.push_back(pt);
    while (emitted_ + 1 < spline_.size()) EmitPiece(++emitted_);
    pen_ = pt;
    splineOpen_ = false;
  }

  const TGlyphPlacementRec& p_;
  bool ownsBuffer_ = false;
  double cosA_ = 1.0;
  double sinA_ = 0.0;
  double pivot_ = 0.0;
  double originX_ = 0.0;
  double originY_ = 0.0;
  uint16_t count_ = 0;
  // In glyph units, before placement; it stays at the spline's start while a spline is open.
  GlyphPoint pen_;
  bool pendingMove_ = false;
  GlyphPoint moveAt_;
  GlyphPoint subpathStart_;
  bool hasSubpathStart_ = false;
  GlyphPoint control1_;
  GlyphPoint control2_;
  std::vector<GlyphPoint> spline_;
  // Index in spline_ of the last point whose piece has been handled; 1 is the pen.
  size_t emitted_ = 1;
  bool splineOpen_ = false;
  std::unique_ptr<TCurveBuilder> curve_;
  TElementRec scratch_[kScratchRecords] = {};
  bool lastDrawnWasMove_ = false;
  float drawnMoveX_ = 0.0f;
  float drawnMoveY_ = 0.0f;
};

}  // namespace

void RenderGlyph(const TGlyphPlacementRec& placement) {
  // These checks precede the renderer because its constructor may already allocate the buffer and
  // move the screen position.
  if (placement.Character < kFirstFontChar || placement.Character > 255) return;
  if (!CharDefined(placement.Character)) return;
  if (!GlyphCache && (CurrentFontFile.empty() || !IsFilePresent(CurrentFontFile))) return;
  GlyphRecordReader reader(placement.Character);
  GlyphRenderer renderer(placement);
  for (const uint8_t* r = nullptr; reader.Next(r);) renderer.Record(r);
}

}  // namespace zarn
