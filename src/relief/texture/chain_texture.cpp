/*
 * Lays a chain of alternating flat and upright links along the selected contours and sweeps a wire
 * profile along them into a relief raster. ChainCommand and RecomputeChain both describe the
 * texture through ChainKind, whose kernel calls ChainRaster; ComputeChain reaches the same
 * function with plain values and its own raster. ChainRaster splits the selection into contours,
 * PlaceChainLinks fits the pitch and collects link records, and SweepPass then works through flat
 * links, studs and upright links in that order. Failures travel in the shared PendingErrorCode,
 * which makes the remaining passes do nothing.
 */
#include "relief/texture/chain_texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/texture_kind_support.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int16_t kLinkColour = 13;
// Own wordings where the shared texts say something else.
constexpr int16_t kRadiusText = 7501, kWireText = 7502, kFittingText = 7503,
                  kPointedText = 7505;

using Records = std::vector<TElementRec>;

// Here sx and sy are the point where the arc starts, not its centre. With start angle kPi / 2 and
// sweep -kPi an arc from (0, r) runs clockwise to (0, -r).
void AppendArc(Records& out, double sx, double sy, double rx, double ry, double start,
               double sweep) {
  TElementRec buffer[kCurvePointsMax];
  uint16_t n = 0;
  ArcPoints(float(sx), float(sy), 0, float(rx), float(ry), float(start), float(sweep), buffer, n);
  out.insert(out.end(), buffer, buffer + n);
}

// The three link shapes in the local frame: long axis along X, centre at
// the origin.
struct TLinkShapes {
  // Flat and Stud lie in the XY plane with Z 0. Upright is a side view: X along the link, Y 0 and
  // the height in Z.
  Records Flat, Stud, Upright;
};

// Takes the radius r, the straight part l, the wire s and the form of the upright link. The flat
// outline is 2 r + l long: r 3 and l 2 reach from -4 to 4 in X.
TLinkShapes BuildLinkShapes(double r, double l, double s, int16_t form) {
  TLinkShapes k;
  k.Flat.push_back({kOpMove, float(-l / 2), float(r), 0});
  // Without a straight part the two half circles meet directly and form a full circle, so no
  // zero-length line is added.
  if (l > 0) k.Flat.push_back({kOpDraw, float(l / 2), float(r), 0});
  AppendArc(k.Flat, l / 2, r, r, r, kPi / 2, -kPi);
  if (l > 0) k.Flat.push_back({kOpDraw, float(-l / 2), float(-r), 0});
  AppendArc(k.Flat, -l / 2, -r, r, r, -kPi / 2, -kPi);
  k.Stud = {{kOpMove, 0, float(r), 0}, {kOpDraw, 0, float(-r), 0}};
  const double c = 2 * r + l;
  auto side = [&k](double x, double z, uint8_t op = kOpDraw3D) {
    k.Upright.push_back({op, float(x), 0, float(z)});
  };
  switch (form) {
    case 1:
      side(-c / 2, 2 * s, kOpMove);
      side(-c / 2, 2 * s);
      side(c / 2, 2 * s);
      break;
    case 2:
      side(-c / 2, 0, kOpMove);
      // The rise takes eight steps of r / 16, so it covers r / 2 in X, with Z going from 1.125 s
      // to 2 s. The descent mirrors the step width and ends at s.
      for (int i = 1; i <= 8; ++i) side(-c / 2 + i * r / 16, s * (1 + i / 8.0));
      side(c / 2 - r / 2, 2 * s);
      for (int i = 1; i <= 8; ++i) side(c / 2 - r / 2 + i * r / 16, s * (2 - i / 8.0));
      break;
    case 3: {
      side(-c / 2, 0, kOpMove);
      // Quarter ellipses of radius R' along X and 1 upward; Y is the share
      // of the top height 2 s.
      Records q;
      AppendArc(q, -c / 2, 0, r, 1, kPi, -kPi / 2);
      for (const TElementRec& e : q) side(e.X, 2 * s * e.Y);
      side(c / 2 - r, 2 * s);
      // The rising quarter is already in Upright; kept in the buffer, it would be added a second
      // time.
      q.clear();
      AppendArc(q, c / 2 - r, 1, r, 1, kPi / 2, -kPi / 2);
      for (const TElementRec& e : q) side(e.X, 2 * s * e.Y);
      break;
    }
    // Another form leaves Upright empty: those places stay bare and the upright pass ends at once.
    // HoldChain prevents this for menu values, but ComputeChain passes its form unchecked.
    default:
      break;
  }
  return k;
}

// The shape turned by the angle and moved to the centre, Z kept.
void PlaceShape(const Records& shape, double cx, double cy, double angle, Records& out) {
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (const TElementRec& e : shape)
    out.push_back({e.Op, float(cx + e.X * ca - e.Y * sa), float(cy + e.X * sa + e.Y * ca), e.Z});
}

// Draws only the records from the given index on, so each new link appears without redrawing those
// before it.
void DrawLink(const Records& records, size_t from) {
  SetColor(kLinkColour);
  for (size_t i = from; i < records.size(); ++i) DrawElementSimple(records[i]);
}

// Measured in the XY plane; Z does not lengthen the contour.
double Distance(const TElementRec& a, const TElementRec& b) {
  return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// The values held to the menu's ranges and switches.
void HoldChain(TChainProps& p) {
  p.Value1 = HeldTo(p.Value1, 0.1f, 100);
  p.Value2 = HeldTo(p.Value2, 0, 100);
  p.Value3 = HeldTo(p.Value3, 0.05f, 10);
  p.Value4 = HeldTo(p.Value4, 0, 1);
  if (p.LinkKind < 1 || p.LinkKind > 3) p.LinkKind = 2;
  if (p.Balance < 0 || p.Balance > 3) p.Balance = 1;
  // Type 1 is accepted from stored properties although the menu never sets it. Choosing the entry
  // moves 0 to 129, 129 to 3, and both 3 and 1 to 0.
  if (p.ChainType != 0 && p.ChainType != 1 && p.ChainType != 129 && p.ChainType != 3)
    p.ChainType = 3;
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
}

int16_t UprightText(int16_t form) { return form == 1 ? 7507 : form == 3 ? 3317 : 3316; }
int16_t WireText(int16_t kind) {
  return kind == 0 ? 2458 : (kind == 1 || kind == 129) ? kPointedText : 2459;
}
int16_t FittingText(int16_t fitting) {
  static constexpr int16_t kTexts[4] = {3318, 2000, 3319, 3320};
  return fitting >= 0 && fitting <= 3 ? kTexts[fitting] : 2000;
}

void SetLabelEntry(TMenuRec& menu, int32_t item, int16_t text, int16_t label,
                   const char* picture) {
  menu.Items[size_t(item)] = GetText(text, -39) + ": " + GetText(label, -8);
  menu.Icons[size_t(item)] = picture;
}

// The callbacks and the Mode pointer refer to p instead of copying it, so p must outlive the
// returned kind and everything run with it.
TConstructionKind ChainKind(TChainProps& p) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindChain);
  kind.Title = GetText(3321, -39);
  kind.Shape = kAnyShape;
  kind.Op12Mode = 1;
  kind.Join = TPenUpJoin::kAfterRaster;
  kind.Mode = &p.Mode;
  kind.Read = [&p](int32_t n) {
    // Reset first, so a number of 0 or less gives the defaults and nothing remains from an earlier
    // read. Stored values then pass the same limits as typed ones.
    p = TChainProps{};
    if (n > 0) ReadChainProperties(n, p);
    HoldChain(p);
  };
  kind.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[1] = GetText(kRadiusText, -8) + ": " + MenuValueText(p.Value1);
    menu.Icons[1] = "_RELKETTERAD";
    SetValueEntry(menu, 2, 3322, ": ", p.Value2, "_RELKETTESTRECK");
    SetValueEntry(menu, 3, 3323, ": ", p.Value3, "_RELKETTESTARK");
    SetValueEntry(menu, 4, 3324, ": ", p.Value4, "_RELKETTEMITT");
    SetLabelEntry(menu, 5, 3325, UprightText(p.LinkKind), "_RELKETTEVERB");
    SetLabelEntry(menu, 6, kWireText, WireText(p.ChainType), "_RELKETTTYP");
    SetLabelEntry(menu, 7, kFittingText, FittingText(p.Balance), "_RELKETTEAUSGL");
    SetBaseEntry(menu, 8, ": ", p.LowerLimit);
    return 8;
  };
  kind.Choose = [&p](int32_t item, TConstructionRun&) {
    uint8_t exit = 0;
    switch (item) {
      // The limits repeat those in HoldChain; if one side changes alone, an accepted value is
      // altered when the properties are read again.
      case 1: AskRealSpinner(GetText(kRadiusText, -8), 1, p.Value1, 0.1f, 100, 0.5f, exit); break;
      case 2: AskRealSpinner(GetText(3322, -39), 2, p.Value2, 0, 100, 0.5f, exit); break;
      case 3: AskRealSpinner(GetText(3323, -39), 3, p.Value3, 0.05f, 10, 0.2f, exit); break;
      case 4: AskRealSpinner(GetText(3324, -39), 4, p.Value4, 0, 1, 0.2f, exit); break;
      case 5: p.LinkKind = p.LinkKind == 1 ? 2 : p.LinkKind == 2 ? 3 : 1; break;
      case 6: p.ChainType = p.ChainType == 0 ? 129 : p.ChainType == 129 ? 3 : 0; break;
      case 7: p.Balance = int16_t(p.Balance >= 0 && p.Balance < 3 ? p.Balance + 1 : 0); break;
      case 8: AskBaseHeight(p.LowerLimit, item); break;
      default: break;
    }
  };
  kind.Kernel = [&p](TReliefRaster& raster, TConstructionRun&) {
    // Filled by position: radius, straight part, wire, stud share, upright form, fitting.
    // Reordering the fields of TChainParams would silently swap values here and in ComputeChain.
    const TChainParams c{p.Value1, p.Value2, p.Value3, p.Value4, p.LinkKind, p.Balance};
    // The links are drawn as they are placed, also while recomputing.
    ChainRaster(raster, c, p.LowerLimit, p.ChainType, 1);
  };
  kind.Write = [&p] { WriteChainProperties(kSelectionFile, p); };
  return kind;
}

// One sweep pass of the wire profile of the given value along the records.
void SweepPass(TReliefRaster& raster, Records& records, int16_t wireKind, double value,
               float base, uint8_t show, bool hang) {
  // An empty list is normal, for instance when no link fitted. An error from an earlier pass also
  // stops the later ones.
  if (records.empty() || PendingErrorCode != 0) return;
  WriteStandardProfileTemp(wireKind, float(value), 0);
  TProfileTableRec profile;
  LoadProfileTable(kSelectionProfileWork, profile, 1.0f, 1.0f);
  float top = 0;
  // The profile height is needed only for upright links; for the others top stays 0 and the hang
  // switch is off.
  if (hang) ProfileMaxHeight(profile, top);
  TPointBoxRec box{};
  ElementBufferBox(records, int32_t(records.size()), box);
  int32_t row = 0;
  SweepProfileAlongVectors(records, int32_t(records.size()), box, raster, row, profile, top, 1,
                           base, show, hang ? 1 : 0, 0, 0);
}

}  // namespace

TChainFit FitChainPitch(const TElementRec* contour, int32_t count, const TChainParams& p) {
  TChainFit fit;
  // Neighbouring links overlap by two wire widths. Radius 3, wire 0.5 and straight part 2 give a
  // link 8 long but a pitch of 7.
  const double l = 2 * (double(p.Radius) - p.Wire) + p.Straight;
  if (p.Fitting == 0) {
    fit = {l, p.Radius, p.Straight};
    return fit;
  }
  double length = 0;
  for (int32_t i = 1; i < count; ++i) length += Distance(contour[i - 1], contour[i]);
  // Counted in pairs of one flat and one upright link, so the link count is even and the
  // alternation also meets properly where a closed contour ends. Length 100 at pitch 7 gives 7.14
  // pairs: fittings 1 and 2 take 14 links, fitting 3 takes 16, since 0.14 exceeds 0.05.
  const double f = length / l / 2;
  double n = 0;
  if (p.Fitting == 1)
    n = 2 * std::nearbyint(f);
  else if (p.Fitting == 2)
    n = 2 * std::trunc(f);
  else
    n = f - std::trunc(f) <= 0.05 ? 2 * std::nearbyint(f) : 2 * (std::trunc(f) + 1);
  if (!(n > 0)) return fit;  // no link fits: the contour gets none
  fit.Pitch = length / n;
  // The difference goes into the straight part first. In the example 14 links stretch the pitch to
  // 7.14 and the straight part to 2.14; 16 links shrink them to 6.25 and 1.25.
  const double d = fit.Pitch - l;
  if (d > 0) {
    fit.Straight = p.Straight + d;
    fit.Radius = p.Radius;
  } else if (p.Straight >= -d) {
    fit.Straight = p.Straight + d;
    fit.Radius = p.Radius;
  } else {
    // The straight part is used up and the radius takes half of the rest, as it counts twice in
    // the pitch. Radius 3, straight part 0.5 and d -0.75 give radius 2.875.
    fit.Straight = 0;
    fit.Radius = p.Radius - (-d - p.Straight) / 2;
  }
  return fit;
}

void PlaceChainLinks(const TElementRec* contour, int32_t count, double linkLength,
                     const TChainParams& p, TChainLinks& links) {
  (void)linkLength;
  if (count < 2) return;
  const TChainFit fit = FitChainPitch(contour, count, p);
  if (!(fit.Pitch > 0)) return;
  const TLinkShapes shapes = BuildLinkShapes(fit.Radius, fit.Straight, p.Wire, p.Upright);
  // Reset for each contour, so every contour begins with a flat link.
  bool flat = true;
  auto place = [&](const TElementRec& a, const TElementRec& b) {
    const double cx = (double(a.X) + b.X) / 2, cy = (double(a.Y) + b.Y) / 2;
    // A vertical chord has no slope to divide by and gets a right angle directly. The arc tangent
    // ignores the direction of travel, so a chord run backwards gives the same angle.
    const double angle = b.X == a.X ? kPi / 2 : std::atan((double(b.Y) - a.Y) / (double(b.X) - a.X));
    if (flat) {
      const size_t from = links.Flat.size();
      PlaceShape(shapes.Flat, cx, cy, angle, links.Flat);
      PlaceShape(shapes.Stud, cx, cy, angle, links.Studs);
      DrawLink(links.Flat, from);
    } else {
      const size_t from = links.Upright.size();
      PlaceShape(shapes.Upright, cx, cy, angle, links.Upright);
      DrawLink(links.Upright, from);
    }
    flat = !flat;
  };
  // start is where the current link began, last the point reached so far, and a the contour length
  // between them.
  TElementRec start = contour[0], last = contour[0];
  double a = 0;
  for (int32_t i = 1; i < count;) {
    const TElementRec& next = contour[i];
    const double e = Distance(last, next);
    if (a + e > fit.Pitch) {
      // The link ends inside this segment. With pitch 7, a 5 and a segment of 6, t is 1/3 and 4
      // remain.
      const double t = (fit.Pitch - a) / e;
      const TElementRec end{kOpDraw, float(last.X + t * (double(next.X) - last.X)),
                            float(last.Y + t * (double(next.Y) - last.Y)), 0};
      place(start, end);
      start = last = end;
      a = 0;
      // The index stays, so the rest of the same segment is measured again and a long line can
      // carry many links.
      continue;
    }
    a += e;
    last = next;
    if (a == fit.Pitch) {
      place(start, next);
      start = next;
      a = 0;
    }
    ++i;
  }
  // Rounding can leave the last link slightly short of a full pitch. With pitch 7 and wire 0.5 a
  // rest above 6.75 still gets its link; a shorter one stays bare.
  if (a > fit.Pitch - p.Wire / 2) place(start, contour[count - 1]);
}

void ChainRaster(TReliefRaster& raster, const TChainParams& p, float base, int16_t wireKind,
                 uint8_t show) {
  // Cleared first, because SweepPass does nothing while an old error is pending.
  PendingErrorCode = 0;
  Records records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  // The wire may be at most a third of the radius, which also keeps the pitch positive: radius 3
  // allows wire up to 1.
  if (count < 2 || p.Radius < 0.1f || p.Wire < 0.05f || p.Wire > p.Radius / 3) {
    PendingErrorCode = 1;
    return;
  }
  TChainParams c = p;
  if (c.Stud > 1) c.Stud = 1;
  const double l = 2 * (double(c.Radius) - c.Wire) + c.Straight;
  TChainLinks links;
  // A move record begins a new contour. The first record is taken as a start whatever its code, so
  // the loop always advances.
  for (int32_t first = 0; first < count;) {
    int32_t end = first + 1;
    while (end < count && records[size_t(end)].Op != kOpMove) ++end;
    PlaceChainLinks(records.data() + first, end - first, l, c, links);
    first = end;
  }
  SweepPass(raster, links.Flat, wireKind, c.Wire, base, show, false);
  // The stud share scales the wire: share 0.5 with wire 1 sweeps a profile of 0.5. Share 0 skips
  // the studs.
  if (c.Stud > 0) SweepPass(raster, links.Studs, wireKind, double(c.Stud) * c.Wire, base, show, false);
  SweepPass(raster, links.Upright, wireKind, c.Wire, base, show, true);
}

void ComputeChain(int16_t upright, int16_t fitting, uint8_t mode, float radius, float straight,
                  float wire, float stud, float base, int16_t wireKind, uint8_t show) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  // ChainRaster clears the error code, so running it after a failed create would hide the failure.
  // ReliefRasterFinish is called in both cases.
  if (PendingErrorCode == 0)
    ChainRaster(raster, TChainParams{radius, straight, wire, stud, upright, fitting}, base,
                wireKind, show);
  ReliefRasterFinish(raster, keep, mode);
}

void ChainCommand(uint8_t isNew) {
  TChainProps p;
  RunConstructionCommand(ChainKind(p), isNew);
}

void RecomputeChain(int32_t n) {
  // These properties live on the stack for the whole run, as the callbacks made by ChainKind
  // require.
  TChainProps p;
  RunRecomputeFrame(ChainKind(p), n);
}

}  // namespace zarn
