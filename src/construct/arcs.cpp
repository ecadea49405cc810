/*
 * Turns points, typed values or dialog entries into arcs and circles and appends them to the
 * contour held in TConstructionState. The arc commands reduce their input to radius, start angle
 * and sweep in radians, a negative sweep running clockwise, and hand these to CompleteArc, which
 * writes nothing unless ButtonState is kInputAccepted; circles go the same way through
 * CompleteCircle. The pointer-driven arcs use one geometry function for preview, read-out and
 * result, so these agree. The rubber band and the final drawing share s.Preview, so a preview has
 * to be hidden before the result is built.
 */
#include "construct/arcs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "construct/construction.h"
#include "drawing/element_ops.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr float kDegrees = float(180.0 / std::numbers::pi);
constexpr float kRadians = float(std::numbers::pi / 180.0);
// A height must stay below the radius by more than this: a typed radius of 10 with height 9.995 is
// refused, while the dialog's bound would let it pass.
constexpr float kTypedHeightBound = 0.01f;
constexpr float kDialogHeightBound = 0.0001f;
constexpr int16_t kReadoutInterval = 20;  // hundredths of a second

// One line of typed values read from the status line; the count, 0 when
// cancelled (ButtonState 4).
uint8_t ReadTypedLine(TConstructionState& s, const std::string& prompt) {
  ShowInputPrompt(prompt);
  // The loop below ends on any button, so one still held from the menu would close the input at
  // once.
  WaitMouseRelease();
  ClearKeyQueue();
  s.TypedText.clear();
  do {
    StatusInputStep(s.TypedText);
  } while (MouseButtonState == kButtonNone);
  s.ButtonState = MouseButtonState == kButtonRight ? kInputCancelled : kInputAccepted;
  ClearStatusLine();
  if (s.ButtonState != kInputAccepted) return 0;
  return ParseTypedValues(s);
}

void DrawPreviewPoints(const TConstructionState& s, int32_t rop, int16_t colour) {
  if (s.PreviewCount == 0) return;
  HideCursor();
  SetColorMode(rop, colour);
  MoveToWorld(s.Preview[0].X, s.Preview[0].Y);
  for (uint16_t i = 1; i < s.PreviewCount; ++i) LineToWorld(s.Preview[i].X, s.Preview[i].Y);
  ResetWriteMode();
}

// " Start=", " End=" or " Sweep=" and the angle in degrees, worded as the sign
// editor's arc read-out.
std::string AngleReadout(int16_t label, float radians) {
  return " " + GetText(label, -39) + "=" + ReadoutNumber(radians * kDegrees);
}

std::string ArcReadout(float r, float start, float sweep) {
  return "R=" + ReadoutNumber(r) + AngleReadout(9910, start) + AngleReadout(9912, sweep);
}

// The preview step rate of an arc of radius r.
float StepRate(const TConstructionState& s, float r) { return std::fabs(r) * s.PreviewScale; }

// Brings a sweep back within one turn and keeps its sign, so 450 degrees become 90. Exactly plus
// or minus a full turn stays as it is and does not become 0.
double NormaliseSweep(double sweep) {
  while (sweep > kTwoPi) sweep -= kTwoPi;
  while (sweep < -kTwoPi) sweep += kTwoPi;
  return sweep;
}

// An arc of the interactive loops: the geometry for a moving point.
struct TArcGeometry {
  float radius = 0, start = 0, sweep = 0;
  bool line = false;  // no arc: the segment from L to the point
};

// The common loop of the interactive arcs: the preview follows the moving
// point; two typed values replace it at the end. The geometry of the final
// point is returned in g.
void RunArcInput(TConstructionState& s, const std::string& prompt,
                 const std::function<TArcGeometry(const TProfilePointRec&)>& geometry,
                 TArcGeometry& g, TProfilePointRec& point) {
  XorPreview preview([&](const TProfilePointRec& at) {
    const TArcGeometry a = geometry(at);
    if (a.line || a.radius <= 0) {
      s.Preview[0] = s.LastPoint;
      s.Preview[1] = at;
      s.PreviewCount = 2;
    } else {
      BuildArcPreview(s, s.LastPoint, a.sweep, a.start, a.radius, a.radius, StepRate(s, a.radius));
    }
    DrawPreviewPoints(s, platform::kRop2XorPen, RubberBandColour);
  });
  TPointInputOptions o;
  o.preview = &preview;
  o.readout = [&](const TProfilePointRec& at) {
    const TArcGeometry a = geometry(at);
    ShowStatusInfoText(ArcReadout(a.line ? 0.0f : a.radius, a.start, a.sweep));
  };
  RunPointInput(s, prompt, o, point);
  preview.Hide();
  // Computed anew because the final point may be typed and differ from the last previewed one. It
  // is filled on cancel too; the callers leave that case to ButtonState.
  g = geometry(point);
}

void WriteLineTo(TConstructionState& s, const TProfilePointRec& p) {
  const TProfilePointRec to = MakeProfilePointRec(kOpDraw, p.X, p.Y);
  AppendPoint(s, to);
  DrawWorldLine(s.LastPoint, to, s.LayerColour);
  s.LastPoint = to;
}

// Appends the start point of a circle as a move that starts a contour.
void AppendCircleStart(TConstructionState& s, float x, float y) {
  const TProfilePointRec start = MakeProfilePointRec(kOpMove, x, y);
  s.ContourStartIndex = s.RecordCount;
  s.ContourStart = start;
  AppendPoint(s, start);
  s.LastPoint = start;
}

// Folds the negative results of atan2 up into 0 to 2 pi. Two such angles differ by no more than a
// turn, so the callers need to add or subtract 2 pi at most once.
double Angle(double x, double y) {
  double a = std::atan2(y, x);
  if (a < 0) a += kTwoPi;
  return a;
}

}  // namespace

// --- Shared writers ------------------------------------------------------------------------

void BuildArcPreview(TConstructionState& s, const TProfilePointRec& start, float sweep,
                     float startAngle, float rx, float ry, float stepRate) {
  const float lo = ArcStepsMin, hi = std::max(ArcStepsMin, ArcStepsMax);
  // stepRate counts steps per radian, not per arc. It grows with the radius, so larger arcs get
  // finer angular steps within these limits.
  const double g = std::clamp(stepRate, lo, hi);
  // The centre follows from the start point and angle: start (5, 0), angle 0 and radius 5 give (0,
  // 0). So the curve begins at the start point whatever radius and angle are.
  const double cx = start.X - rx * std::cos(double(startAngle));
  const double cy = start.Y - ry * std::sin(double(startAngle));
  const int capacity = int(s.Preview.size());
  s.Preview[0] = MakeProfilePointRec(kOpMove, start.X, start.Y);
  int n = 1;
  auto put = [&](double a) {
    if (n >= capacity) return;
    s.Preview[size_t(n++)] =
        MakeProfilePointRec(kOpDraw, float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a)));
  };
  const double t = std::fabs(double(sweep) * g);
  // Inner points lie 1 / g apart: a sweep of 3.14 at g = 4 has t = 12.6, so there are 12 inner
  // points up to 3.0 and then the end. Two slots stay reserved for start and end. At t of 2 or
  // less, one middle point keeps a short arc from turning into its chord.
  if (t > 2) {
    const int inner = std::min(int(std::nearbyint(t)) - 1, capacity - 2);
    const double step = (sweep < 0 ? -1.0 : 1.0) / g;
    for (int i = 1; i <= inner; ++i) put(startAngle + i * step);
  } else {
    put(startAngle + sweep / 2.0);
  }
  // The end is computed from the full sweep instead of the last step, and a slot is kept for it;
  // CompleteArc takes the arc's end from this last point.
  if (n >= capacity) n = capacity - 1;
  s.Preview[size_t(n++)] = MakeProfilePointRec(kOpDraw, float(cx + rx * std::cos(double(startAngle) + sweep)),
                                               float(cy + ry * std::sin(double(startAngle) + sweep)));
  s.PreviewCount = uint16_t(n);
}

void CompleteArc(TConstructionState& s, uint8_t form, float sweep, float startAngle, float rx,
                 float ry) {
  BuildArcPreview(s, s.LastPoint, sweep, startAngle, rx, ry, StepRate(s, rx));
  if (s.ButtonState != kInputAccepted) {
    DrawPreviewPoints(s, platform::kRop2CopyPen, BackgroundColour);
    return;
  }
  // Nothing is appended for a zero radius or a value that is not finite, and LastPoint stays.
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(sweep) ||
      !std::isfinite(startAngle))
    return;
  const TProfilePointRec end = s.Preview[s.PreviewCount - 1u];
  // In polyline form the arc becomes plain draw records, and LastPoint ends as a kOpDraw point
  // from which TangentArcCommand can continue.
  if (form == kPolylineForm) {
    std::vector<TElementRec> points(kCurvePointsMax);
    uint16_t count = 0;
    TArcSpec arc;
    arc.StartX = s.LastPoint.X;
    arc.StartY = s.LastPoint.Y;
    arc.RadiusX = rx;
    arc.RadiusY = ry;
    arc.StartAngle = startAngle;
    arc.Sweep = sweep;
    AppendArcPointsSparse(arc, points, count);
    HideCursor();
    SetColorMode(platform::kRop2CopyPen, s.LayerColour);
    MoveToWorld(s.LastPoint.X, s.LastPoint.Y);
    for (uint16_t i = 0; i < count; ++i) {
      AppendPoint(s, MakeProfilePointRec(kOpDraw, points[i].X, points[i].Y));
      SetColorMode(platform::kRop2CopyPen, s.LayerColour);
      LineToWorld(points[i].X, points[i].Y);
    }
    ResetWriteMode();
    if (count > 0) s.LastPoint = MakeProfilePointRec(kOpDraw, points[count - 1u].X, points[count - 1u].Y);
  } else {
    // The arc form takes two records: radius, start angle and sweep, then the end point. Just rx
    // is stored, so this form needs rx == ry. LastPoint becomes kOpEmpty, a kind TangentArcCommand
    // refuses as its starting point.
    AppendPointZ(s, kOpArc, rx, startAngle, sweep);
    AppendPointZ(s, kOpEmpty, end.X, end.Y, 0.0f);
    DrawPreviewPoints(s, platform::kRop2CopyPen, s.LayerColour);
    s.LastPoint = MakeProfilePointRec(kOpEmpty, end.X, end.Y);
  }
}

// Full circle or ellipse from LastPoint, which must already be the appended start at angle 0, as
// AppendCircleStart leaves it; the centre lies at X - rx. Mind the order of the radii, ry before
// rx, the reverse of CompleteArc.
void CompleteCircle(TConstructionState& s, uint8_t form, float ry, float rx) {
  const TProfilePointRec start = s.LastPoint;
  BuildArcPreview(s, start, float(kTwoPi), 0.0f, rx, ry, StepRate(s, (std::fabs(rx) + std::fabs(ry)) / 2));
  if (s.ButtonState != kInputAccepted) {
    DrawPreviewPoints(s, platform::kRop2CopyPen, BackgroundColour);
    return;
  }
  if (rx == 0 || ry == 0) return;
  if (form == kPolylineForm) {
    std::vector<TElementRec> points(kCurvePointsMax);
    uint16_t count = 0;
    TArcSpec arc;
    arc.StartX = start.X;
    arc.StartY = start.Y;
    arc.RadiusX = rx;
    arc.RadiusY = ry;
    arc.StartAngle = 0;
    arc.Sweep = float(kTwoPi);
    AppendArcPointsSparse(arc, points, count);
    // A full turn ends exactly where it began.
    if (count > 0) {
      points[count - 1u].X = start.X;
      points[count - 1u].Y = start.Y;
    }
    HideCursor();
    MoveToWorld(start.X, start.Y);
    for (uint16_t i = 0; i < count; ++i) {
      AppendPoint(s, MakeProfilePointRec(kOpDraw, points[i].X, points[i].Y));
      SetColorMode(platform::kRop2CopyPen, s.LayerColour);
      LineToWorld(points[i].X, points[i].Y);
    }
    ResetWriteMode();
    s.LastPoint = MakeProfilePointRec(kOpDraw, start.X, start.Y);
  } else {
    // The record holds radii but no position, so it depends on the start record written before it.
    // LastPoint already is the start, where a full turn ends.
    AppendPointZ(s, kOpEllipseRadii, std::fabs(rx), std::fabs(ry), -1.0f);
    DrawPreviewPoints(s, platform::kRop2CopyPen, s.LayerColour);
  }
}

// --- Geometry ------------------------------------------------------------------------------

bool ArcFromRadiusHeight(float r, float h, float bound, float& startAngle, float& sweep) {
  // The height is the rise of the arc over its chord. With r = 5 and h = 2, half the chord is
  // sqrt(25 - 9) = 4, alpha = asin(0.8) = 53.1 degrees, the sweep 106.3 and the start 216.9, so
  // the end lies 8 to the right of the start at the same Y. A negative h mirrors the arc towards
  // positive Y and runs clockwise, still from left to right.
  const double ah = std::fabs(double(h));
  // Allows less than a half circle, since asin cannot tell alpha from 180 degrees minus alpha.
  // Written as !(r > 0) so that a NaN radius is refused too.
  if (!(r > 0) || ah + bound >= r) return false;
  const double rest = double(r) * r - (double(r) - ah) * (double(r) - ah);
  const double alpha = std::asin(std::clamp(std::sqrt(std::max(0.0, rest)) / r, -1.0, 1.0));
  if (h >= 0) {
    sweep = float(2 * alpha);
    startAngle = float(1.5 * kPi - alpha);
  } else {
    sweep = float(-2 * alpha);
    startAngle = float(kPi / 2 + alpha);
  }
  return true;
}

// Arc that leaves L in the direction from P to L and ends at M. For P (0, 0), L (1, 0) and M (2,
// 1) the normal is (0, 1), k = 2 / 2 = 1 and the centre (1, 1); the angles 270 and 0 give a sweep
// of 90 degrees.
void TangentArcGeometry(const TProfilePointRec& p, const TProfilePointRec& l,
                        const TProfilePointRec& m, float& radius, float& startAngle,
                        float& sweep) {
  double tx = double(l.X) - p.X, ty = double(l.Y) - p.Y;
  const double len = std::hypot(tx, ty);
  if (len < 0.0001) {
    tx = 1;
    ty = 0;
  } else {
    tx /= len;
    ty /= len;
  }
  // The centre lies on the normal through L, as far from M as from L.
  const double nx = -ty, ny = tx;
  const double mx = double(m.X) - l.X, my = double(m.Y) - l.Y;
  double along = nx * mx + ny * my;
  // M on the tangent line itself would divide by 0; a tiny offset gives a very large radius
  // instead, and its sign keeps the side.
  if (std::fabs(along) < 0.0001) along = along < 0 ? -0.0001 : 0.0001;
  const double k = (mx * mx + my * my) / (2 * along);
  const double cx = l.X + nx * k, cy = l.Y + ny * k;
  radius = float(std::fabs(k));
  const double a0 = Angle(l.X - cx, l.Y - cy), a1 = Angle(m.X - cx, m.Y - cy);
  double sw = a1 - a0;
  // M left of the direction P->L turns counter-clockwise.
  if (along > 0) {
    if (sw < 0) sw += kTwoPi;
  } else {
    if (sw > 0) sw -= kTwoPi;
  }
  startAngle = float(a0);
  sweep = float(NormaliseSweep(sw));
}

// Variants 1 and 3 put the centre left of the line from L to E, 2 and 4 right of it; 1 and 2 turn
// clockwise, 3 and 4 counter-clockwise. For a chord of 8 and r = 5 the centre is 3 off the chord,
// and the sweeps are -253.7, -106.3, 106.3 and 253.7 degrees.
void TwoPointArcGeometry(const TProfilePointRec& l, const TProfilePointRec& e, float r,
                         uint8_t variant, float& cx, float& cy, float& startAngle, float& sweep,
                         bool& tooShort) {
  const double dx = double(e.X) - l.X, dy = double(e.Y) - l.Y;
  const double chord = std::hypot(dx, dy);
  double c = chord / 2;
  // A chord longer than the diameter cannot be spanned: the centre goes to the chord's middle and
  // the sweep is a half turn. BuildArcPreview starts that at L, so the arc ends 2 * r away, short
  // of E.
  tooShort = c > r;
  if (tooShort) c = r;
  const double h = std::sqrt(std::max(0.0, double(r) * r - c * c));
  double nx = 0, ny = 0;
  if (chord > 0) {
    nx = -dy / chord;
    ny = dx / chord;
  }
  if (variant == 2 || variant == 4) {
    nx = -nx;
    ny = -ny;
  }
  const double ccx = (double(l.X) + e.X) / 2 + nx * h, ccy = (double(l.Y) + e.Y) / 2 + ny * h;
  cx = float(ccx);
  cy = float(ccy);
  const double a0 = Angle(l.X - ccx, l.Y - ccy), a1 = Angle(e.X - ccx, e.Y - ccy);
  double sw = a1 - a0;
  if (variant == 1 || variant == 2) {
    if (sw > 0) sw -= kTwoPi;
  } else {
    if (sw < 0) sw += kTwoPi;
  }
  startAngle = float(a0);
  sweep = float(sw);
}

// --- Constructions -------------------------------------------------------------------------

void ArcThreePoints(TConstructionState& s, uint8_t form) {
  const TProfilePointRec p1 = s.LastPoint;
  TProfilePointRec p2{};
  RubberBandPoint(s, GetTextRaw(kTextSecondPoint), p2);
  if (s.ButtonState != kInputAccepted || MouseButtonState == kButtonRight) return;
  s.TypedText.clear();
  auto geometry = [&](const TProfilePointRec& p3) {
    TArcGeometry g;
    if (p3.X == p2.X && p3.Y == p2.Y) {
      g.line = true;
      return g;
    }
    TProfilePointRec start = p1;
    ArcThrough3Points(start, p2, p3, g.radius, g.start, g.sweep);
    // Points on one line have no arc: the line to the last of them.
    if (g.radius >= kCollinearRadius || g.sweep == 0) {
      g.line = true;
      g.radius = 0;
    }
    return g;
  };
  TArcGeometry g;
  TProfilePointRec p3{};
  RunArcInput(s, GetTextRaw(kTextThirdPoint), geometry, g, p3);
  ClearStatusLine();
  // CompleteArc tests ButtonState itself, WriteLineTo does not, hence the test in the second
  // branch.
  if (!g.line && g.radius > 0) {
    CompleteArc(s, form, g.sweep, g.start, g.radius, g.radius);
  } else if (s.ButtonState == kInputAccepted) {
    WriteLineTo(s, p3.X == p2.X && p3.Y == p2.Y ? p2 : p3);
  }
}

void TangentArcCommand(TConstructionState& s, uint8_t form) {
  if (s.RecordCount < 2) return;
  const std::vector<TElementRec> tail = ReadTargetRecords(s, s.RecordCount - 2);
  if (tail.size() < 2) return;
  const TProfilePointRec p = MakeProfilePointRec(tail[0].Op, tail[0].X, tail[0].Y);
  const TProfilePointRec l = s.LastPoint;
  // X and Y must be coordinates here. An arc record keeps radius and start angle in them and would
  // give a false direction.
  const bool pOk = p.Op == 0 || p.Op == kOpDraw || p.Op == kOpMove || p.Op == kOpDraw3D ||
                   p.Op == kOpBezierControl2 || p.Op == kOpBezierEnd;
  const bool lOk = l.Op == kOpDraw || l.Op == kOpMove || l.Op == kOpDraw3D || l.Op == kOpBezierEnd;
  if (!pOk || !lOk) {
    ShowError(kTextTangentArcRefused);
    return;
  }
  auto geometry = [&](const TProfilePointRec& m) {
    TArcGeometry g;
    if (std::fabs(m.X - l.X) < 1e-6f && std::fabs(m.Y - l.Y) < 1e-6f) {
      g.line = true;
      return g;
    }
    TangentArcGeometry(p, l, m, g.radius, g.start, g.sweep);
    return g;
  };
  TArcGeometry g;
  TProfilePointRec m{};
  RunArcInput(s, GetText(int16_t(kTextTangentArcPrompt), 39), geometry, g, m);
  ClearStatusLine();
  if (g.line) return;
  CompleteArc(s, form, g.sweep, g.start, g.radius, g.radius);
}

void TwoPointArc(TConstructionState& s, uint8_t variant) {
  const uint8_t count = ReadTypedLine(s, GetText(int16_t(kTextRadiusPrompt), 39));
  if (s.ButtonState != kInputAccepted) return;
  if (count != 1) {
    ShowErrorText(GetText(int16_t(kTextRadiusExpected), -40));
    return;
  }
  const float r = std::fabs(s.ParsedPoint[0].X);
  const TProfilePointRec l = s.LastPoint;
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kMarkColour);
  // Drawn with the XOR pen here and once more after the input, which removes it.
  DrawMarker(2, l.X, l.Y);
  ResetWriteMode();
  int16_t stamp = CurrentHundredths();
  bool wasShort = false;
  auto geometry = [&](const TProfilePointRec& e) {
    TArcGeometry g;
    float cx, cy;
    bool tooShort;
    TwoPointArcGeometry(l, e, r, variant, cx, cy, g.start, g.sweep, tooShort);
    g.radius = r;
    return g;
  };
  XorPreview preview([&](const TProfilePointRec& at) {
    const TArcGeometry a = geometry(at);
    BuildArcPreview(s, l, a.sweep, a.start, r, r, StepRate(s, r));
    DrawPreviewPoints(s, platform::kRop2XorPen, RubberBandColour);
    SetColorMode(platform::kRop2XorPen, kMarkColour);
    DrawMarker(2, at.X, at.Y);
  });
  TPointInputOptions o;
  o.preview = &preview;
  o.readout = [&](const TProfilePointRec& e) {
    float cx, cy, start, sweep;
    bool tooShort;
    TwoPointArcGeometry(l, e, r, variant, cx, cy, start, sweep, tooShort);
    // Beeps on entering the too-short state, not on further moves within it, and before the time
    // check so that the sound is not held back.
    if (tooShort && !wasShort) Beep();
    wasShort = tooShort;
    if (!TimeElapsed(stamp, kReadoutInterval)) return;
    if (tooShort) {
      ShowStatusInfoText(GetText(int16_t(kTextArcTooHigh), 39) + "   mx=" + ReadoutNumber(cx) +
                         " my=" + ReadoutNumber(cy));
    } else {
      ShowStatusInfoText("mx=" + ReadoutNumber(cx) + " my=" + ReadoutNumber(cy) +
                         AngleReadout(9910, start) + AngleReadout(9911, start + sweep) +
                         AngleReadout(9912, sweep));
    }
  };
  s.TypedText.clear();
  TProfilePointRec e{};
  RunPointInput(s, GetText(int16_t(kTextSecondCorner), 39), o, e);
  preview.Hide();
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kMarkColour);
  DrawMarker(2, l.X, l.Y);
  ResetWriteMode();
  ClearStatusLine();
  const TArcGeometry g = geometry(e);
  CompleteArc(s, kPolylineForm, g.sweep, g.start, r, r);
}

void Semicircle(TConstructionState& s, int16_t degrees) {
  const TProfilePointRec l = s.LastPoint;
  const float theta = float(degrees) * kRadians;
  // Signed distance of the pointer from L along the counter-clockwise direction at the start
  // angle. It is the radius, not the diameter, and its sign picks the turn. With 0 degrees, L (10,
  // 0) and the pointer at Y = 4, the centre is (6, 0) and the end (2, 0).
  auto radiusOf = [&](const TProfilePointRec& m) {
    switch (degrees) {
      case 0: return m.Y - l.Y;
      case 90: return -(m.X - l.X);
      case 180: return -(m.Y - l.Y);
      default: return m.X - l.X;
    }
  };
  auto geometry = [&](const TProfilePointRec& m) {
    TArcGeometry g;
    const float r = radiusOf(m);
    g.radius = std::fabs(r);
    g.start = theta;
    g.sweep = r > 0 ? float(kPi) : float(-kPi);
    return g;
  };
  TArcGeometry g;
  TProfilePointRec m{};
  RunArcInput(s, GetText(int16_t(kTextTangentArcPrompt), 39), geometry, g, m);
  ClearStatusLine();
  CompleteArc(s, kPolylineForm, g.sweep, g.start, g.radius, g.radius);
}

void TypedArc(TConstructionState& s, uint8_t type, uint8_t form) {
  uint16_t prompt;
  switch (type) {
    case 1: prompt = 36; break;
    case 2: prompt = 37; break;
    case 3: prompt = 66; break;
    default: prompt = 36; break;
  }
  const uint8_t count = ReadTypedLine(s, GetTextRaw(prompt));
  if (s.ButtonState != kInputAccepted) return;
  // Values fill the points in pairs, so the third typed one is ParsedPoint[1].X. They are used
  // below where the count shows that they were typed.
  const float v1 = s.ParsedPoint[0].X, v2 = s.ParsedPoint[0].Y, v3 = s.ParsedPoint[1].X;
  float start = 0, sweep = 0;
  if (type == 1 && count == 3) {
    start = v2 * kRadians;
    sweep = v3 * kRadians;
  } else if (type == 2 && count == 3) {
    start = v2 * kRadians;
    // The third value is the end angle: 30 and 120 give a sweep of 90, but 350 and 10 give -340,
    // the long way round clockwise.
    sweep = (v3 - v2) * kRadians;
  } else if (type == 3 && count == 2) {
    if (!ArcFromRadiusHeight(v1, v2, kTypedHeightBound, start, sweep)) {
      ShowError(kTextArcTooHigh);
      return;
    }
  } else {
    return;
  }
  CompleteArc(s, form, sweep, start, v1, v1);
}

void ArcByDialog(TConstructionState& s) {
  // A negative extra hides the dialog's sixth row, and its value is not used here.
  float r = 1.0f, h = 0.5f, extra = -1.0f;
  if (!ArcInputDialog(r, h, extra)) {
    s.ButtonState = kInputCancelled;
    return;
  }
  float start = 0, sweep = 0;
  if (!ArcFromRadiusHeight(r, h, kDialogHeightBound, start, sweep)) {
    ShowError(kTextArcTooHigh);
    return;
  }
  // The dialog does not set ButtonState, and CompleteArc would treat any other value as cancelled.
  s.ButtonState = kInputAccepted;
  CompleteArc(s, kPolylineForm, sweep, start, r, r);
}

void CircleCentreRadius(TConstructionState& s, uint8_t form) {
  // Copied, since the last point serves as the centre and AppendCircleStart then moves LastPoint
  // to the rim.
  const TProfilePointRec c = s.LastPoint;
  auto startOf = [&](float r) { return MakeProfilePointRec(kOpMove, c.X + r, c.Y); };
  XorPreview preview([&](const TProfilePointRec& at) {
    const float r = std::hypot(at.X - c.X, at.Y - c.Y);
    BuildArcPreview(s, startOf(r), float(kTwoPi), 0, r, r, StepRate(s, r));
    DrawPreviewPoints(s, platform::kRop2XorPen, RubberBandColour);
  });
  TPointInputOptions o;
  o.preview = &preview;
  o.closingCatch = false;
  o.expected = 0;
  o.readout = [&](const TProfilePointRec& at) {
    ShowStatusInfoText("R=" + ReadoutNumber(std::hypot(at.X - c.X, at.Y - c.Y)));
  };
  TProfilePointRec m{};
  RunPointInput(s, GetTextRaw(kTextRadiusPrompt), o, m);
  preview.Hide();
  ClearStatusLine();
  float r = std::hypot(m.X - c.X, m.Y - c.Y);
  // One typed value is the radius itself and overrides the distance to the point.
  if (s.ParseResult == 1) r = s.ParsedPoint[0].X;
  if (s.ButtonState != kInputAccepted || !(r != 0) || !std::isfinite(r)) return;
  const TProfilePointRec start = startOf(r);
  AppendCircleStart(s, start.X, start.Y);
  CompleteCircle(s, form, r, r);
}

void CircleTwoPoints(TConstructionState& s, uint8_t form) {
  TProfilePointRec p1{};
  GetConstructionPoint(s, GetTextRaw(kTextFirstPoint), p1);
  if (s.ButtonState != kInputAccepted) return;
  s.TypedText.clear();
  // The two points are the ends of a diameter: (0, 0) and (6, 8) give centre (3, 4), radius 5 and
  // a circle starting at (8, 4).
  auto circleOf = [&](const TProfilePointRec& p2, float& cx, float& cy) {
    cx = (p1.X + p2.X) / 2;
    cy = (p1.Y + p2.Y) / 2;
    return std::hypot(p2.X - p1.X, p2.Y - p1.Y) / 2;
  };
  XorPreview preview([&](const TProfilePointRec& at) {
    float cx, cy;
    const float r = circleOf(at, cx, cy);
    BuildArcPreview(s, MakeProfilePointRec(kOpMove, cx + r, cy), float(kTwoPi), 0, r, r,
                    StepRate(s, r));
    DrawPreviewPoints(s, platform::kRop2XorPen, RubberBandColour);
  });
  TPointInputOptions o;
  o.preview = &preview;
  o.readout = [&](const TProfilePointRec& at) {
    float cx, cy;
    ShowStatusInfoText("R=" + ReadoutNumber(circleOf(at, cx, cy)));
  };
  TProfilePointRec p2{};
  RunPointInput(s, GetTextRaw(kTextSecondPoint), o, p2);
  preview.Hide();
  ClearStatusLine();
  if (s.ButtonState != kInputAccepted) return;
  float cx, cy;
  const float r = circleOf(p2, cx, cy);
  // Two equal points give radius 0; leaving before AppendCircleStart avoids a contour start
  // without a circle.
  if (!(r > 0)) return;
  AppendCircleStart(s, cx + r, cy);
  CompleteCircle(s, form, r, r);
}

// --- Menus ---------------------------------------------------------------------------------

namespace {

// Fills what both arc menus share. The menu keeps a pointer to info, so info has to live until
// RunMenu has returned; the callers therefore declare both.
void PrepareArcMenu(TMenuRec& menu, TMenuInfoLines& info, uint16_t title) {
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(int16_t(title), -40);
  menu.Picture = "Tastatur";
  info[0] = GetText(2216, -39);
  info[1] = GetText(2217, -39);
  menu.InfoLines = &info;
  menu.Selected = 1;
}

}  // namespace

void ArcMenu(TConstructionState& s) {
  TMenuRec menu;
  TMenuInfoLines info;
  PrepareArcMenu(menu, info, 1306);
  const char* icons[3] = {"BogRAWWl", "BogRAWEW", "BogRS"};
  for (size_t i = 0; i < 3; ++i) {
    menu.Items[i + 1] = GetText(int16_t(496 + i), -19);
    menu.Icons[i + 1] = icons[i];
  }
  RunMenu(menu);
  WaitMouseRelease();
  switch (menu.Selected) {
    case 1: TypedArc(s, 1, kPolylineForm); break;
    case 2: TypedArc(s, 2, kPolylineForm); break;
    case 3: ArcByDialog(s); break;
    default: break;
  }
}

// Entries 1 to 4 are the variants of TwoPointArc in the same order, 5 to 8 the start angles of
// Semicircle: entry 7 gives (7 - 5) * 90 = 180. Items, icons and the dispatch at the end must keep
// this numbering.
void TwoPointArcMenu(TConstructionState& s) {
  TMenuRec menu;
  TMenuInfoLines info;
  PrepareArcMenu(menu, info, 619);
  const char* angles[4] = {" 0\xF8", " 90\xF8", " 180\xF8", " 270\xF8"};
  const char* startIcons[4] = {"_BOGENSTART0", "_BOGENSTART90", "_BOGENSTART180",
                               "_BOGENSTART270"};
  for (size_t i = 0; i < 4; ++i) {
    menu.Items[i + 1] = GetText(int16_t(620 + i), -40);
    menu.Icons[i + 1] = "Krs2PRad" + std::to_string(i + 1);
    menu.Items[i + 5] = GetText(3132, -30) + angles[i];
    menu.Icons[i + 5] = startIcons[i];
  }
  RunMenu(menu);
  WaitMouseRelease();
  if (menu.Selected >= 1 && menu.Selected <= 4) {
    TwoPointArc(s, uint8_t(menu.Selected));
  } else if (menu.Selected >= 5 && menu.Selected <= 8) {
    Semicircle(s, int16_t((menu.Selected - 5) * 90));
  }
}

}  // namespace zarn
