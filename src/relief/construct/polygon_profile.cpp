/*
 * Raises a relief inside closed contours from ridge curves: a cell takes the height of a ridge,
 * faded by its distances to the contour and to the ridge. A ridge is a cubic Bezier curve whose
 * four control points carry their own Z; the editor entries change it on screen by XOR drawing.
 * The command describes itself to the construction frame as a set of callbacks that share one
 * static record of values. Ridges reach the computation through the work file kRidgeFile, not
 * through memory, so they must be saved before the kernel loads them. In the selection file they
 * lie behind a marker and are split from the outline before it is used.
 */
#include "relief/construct/polygon_profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "construct/input_aids.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/surface_properties.h"
#include "platform/canvas.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr const char* kSelection = "VekAR1.TMP";
constexpr int16_t kKindCode = -970;
constexpr int32_t kMostCurvePoints = 80;
constexpr double kFarSq = 1e16;  // (10^8 mm) squared

// Texts.
constexpr int16_t kTitleText = 2566;
constexpr int16_t kAddText = 2567, kMoveText = 2568, kDeleteText = 2569;
constexpr int16_t kWheelText = 2137, kTypedText = 2138;
constexpr int16_t kLinearText = 2570, kParabolicText = 2571, kCubicText = 2572;
constexpr int16_t kLowerText = 1969, kStepText = 1974, kPassesText = 8254, kVariantText = 1030;
constexpr int16_t kScrollStepText = 3197;
constexpr int16_t kDeleteQuestion = 2565, kDeletePrompt = 134, kMovePrompt = 2135;
constexpr int16_t kDragPrompt = 727, kWheelPrompt = 2136, kTypedPrompt = 2134;
constexpr int16_t kHeightCaption = 8255;
constexpr int16_t kTooManyText = 8256;
constexpr int16_t kRow = 6, kScrollRow = 8;
constexpr float kAddedHeight = 0.5f;

// These numbers are also the indexes into the menu. A new entry belongs before kItemScrollStep,
// which Entries returns as the last one and after which the combine options begin.
enum : int32_t {
  kItemAdd = 1, kItemMove, kItemDelete, kItemWheel, kItemTyped, kItemKind, kItemLower,
  kItemStep, kItemPasses, kItemVariant, kItemScrollStep
};

// Never below 1, since EvaluateSegment divides by it.
int32_t CurvePoints() { return std::clamp<int32_t>(CurveQuality, 1, kMostCurvePoints); }

// One segment evaluated into N + 1 points, Z along with X and Y.
std::vector<TElementRec> EvaluateSegment(const TRidgeSegment& b, int32_t n) {
  // Packed records: their coordinates copied out before any arithmetic.
  double x[4], y[4], z[4];
  for (size_t i = 0; i < 4; ++i) x[i] = b[i].X, y[i] = b[i].Y, z[i] = b[i].Z;
  std::vector<TElementRec> out(size_t(n) + 1);
  for (int32_t k = 0; k <= n; ++k) {
    const double t = double(k) / n, u = 1 - t;
    // The Bernstein weights, whose sum is 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so control
    // heights 0, 1, 1, 0 give 0.75. At k = n only the last weight is left and the curve ends
    // exactly on its fourth point.
    const double w[4] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
    auto mix = [&w](const double* v) {
      return float(w[0] * v[0] + w[1] * v[1] + w[2] * v[2] + w[3] * v[3]);
    };
    out[size_t(k)] = TElementRec{kOpDraw3D, mix(x), mix(y), mix(z)};
  }
  return out;
}

double Sq(double v) { return v * v; }

// The squared distance from (x, y) to the piece a-b: to the foot when it
// falls inside the piece (t its place), else to b (t = 1).
double PieceDistanceSq(const TElementRec& a, const TElementRec& b, double x, double y,
                       double& t) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, l2 = dx * dx + dy * dy;
  // A piece without length gets t = -1 and is measured to b, which avoids a division by zero.
  t = l2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / l2 : -1;
  if (t >= 0 && t <= 1) return Sq(a.X + t * dx - x) + Sq(a.Y + t * dy - y);
  // A foot before a also ends here; a itself is covered as the far end of the piece before it.
  t = 1;
  return Sq(double(b.X) - x) + Sq(double(b.Y) - y);
}

// The nearest place on an evaluated ridge: its distance and its Z.
void NearestOnRidge(const std::vector<TElementRec>& r, double x, double y, double& d, double& z) {
  // The first point is tested by itself, because the pieces measure only to their far ends. The
  // ridge must hold at least one point.
  double best = Sq(double(r[0].X) - x) + Sq(double(r[0].Y) - y);
  z = r[0].Z;
  for (size_t k = 1; k < r.size(); ++k) {
    double t = 0;
    const double s = PieceDistanceSq(r[k - 1], r[k], x, y, t);
    if (s < best) {
      best = s;
      // The height is interpolated along the piece: halfway between Z 1 and Z 3 it is 2.
      z = r[k - 1].Z + t * (double(r[k].Z) - r[k - 1].Z);
    }
  }
  d = std::sqrt(best);
}

// dc is the distance to the contour, dr the distance to the ridge; the result is 1 on the ridge
// and 0 on the contour. For dc 3 and dr 1 the linear form gives 0.75, the parabolic one 0.9375 and
// the cubic one 0.84375.
double Fade(uint8_t kind, double dc, double dr) {
  const double c = dc + dr;
  // Both distances are 0 where a ridge touches the contour; the contour wins, and 0 / 0 is
  // avoided.
  if (c == 0) return 0;
  switch (kind) {
    case 1: return 1 - Sq(dr / c);
    case 2: {
      const double f = dc / c;
      return 3 * f * f * (1 - f) + f * f * f;
    }
    default: return dc <= 0 ? 0 : dc / c;
  }
}

// --- Drawing ------------------------------------------------------------------------

void DrawPolyline(const std::vector<TElementRec>& points) {
  // A control point at height 0 has an empty HeightMark and ends here.
  if (points.empty()) return;
  MoveToWorld(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineToWorld(points[i].X, points[i].Y);
}

// Draws the curve, its control points, the control polygon and the height marks. In XOR mode a
// second call removes them, provided that neither the points nor the colour or curve quality
// changed in between.
void DrawSegment(const TRidgeSegment& b) {
  DrawPolyline(EvaluateSegment(b, CurvePoints()));
  DrawMarker(1, b[0].X, b[0].Y);
  DrawMarker(2, b[1].X, b[1].Y);
  DrawMarker(2, b[2].X, b[2].Y);
  DrawMarker(4, b[3].X, b[3].Y);
  SetLineStyle(4, kControlPolygonPattern, 1);
  DrawPolyline({b[0], b[1], b[2], b[3]});
  SetLineStyle(0, 0, 1);
  for (const TElementRec& p : b) DrawPolyline(HeightMark(p));
}

void XorMode() { SetColorMode(platform::kRop2XorPen, CurrentColourNumber); }

void DrawOneXor(const TRidgeSegment& b) {
  XorMode();
  DrawSegment(b);
  SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
}

// A control point picked with a prompt: false when the pick was cancelled.
bool PickControlPoint(const TRidgeList& list, int16_t prompt, int32_t& segment, int32_t& point) {
  TProfilePointRec p{};
  InputPointOrKey(GetText(prompt, -40), p);
  if (p.Op == kPointCancelled) return false;
  // An empty list still returns true, with segment -1, so callers must test the segment before
  // indexing.
  NearestControlPoint(list, p.X, p.Y, segment, point);
  return true;
}

// The value box beside a picked point: colour 14 in a sunken frame, the
// height in colour 274. Opening it again replaces it.
void ShowValueBox(TWindowRec& box, int16_t x, int16_t y, float z) {
  // A background other than 0 means the box is open; it is closed first so that the new one does
  // not save the old one as its background.
  if (box.Background != 0) CloseWindow(box);
  box.X1 = x;
  box.Y1 = y;
  box.X2 = int16_t(x + 64);
  box.Y2 = int16_t(y + 15);
  box.Rows = RowsForHeight(int16_t(box.Y2 - box.Y1 + 2));  // the band saved under it
  OpenWindow(box);
  SetColorMode(platform::kRop2CopyPen, 14);
  SetFillStyle(1, 14);
  DrawFilledRect(box.X1, box.Y1, box.X2, box.Y2);
  DrawSunkenFrame(box.X1, box.Y1, box.X2, box.Y2);
  std::string text;
  RealToText(8, 3, text, z);
  SetColor(274);
  OutTextXY(box.X1 + 4, box.Y1 + 1, text);
}

// --- The command --------------------------------------------------------------------

struct TPolygonValues {
  TPolylineBlendProps P;
  TRidgeList Ridges;
  // Read by the Write callback: with 0, an object being edited, the outline is also stored in the
  // intermediate selection.
  uint8_t IsNew = 1;
  bool Erased = false;  // the segments are off the screen
};

// Lives as long as the program, so the callbacks may refer to it and the scroll and typing steps
// carry over from one command to the next.
TPolygonValues& Values() {
  static TPolygonValues v;
  return v;
}

// Values other than 1 and 2 count as linear, as in Fade.
int16_t KindText(int16_t kind) {
  return kind == 1 ? kParabolicText : kind == 2 ? kCubicText : kLinearText;
}
const char* KindPicture(int16_t kind) {
  return kind == 1 ? "RelLParab" : kind == 2 ? "RelLCUBIC" : "RelLLin";
}

std::string Whole(int v) { return std::to_string(v); }

// Builds the description anew at each call, but its callbacks and the Mode pointer refer to the
// one static record, so the interactive command and the recompute share their values.
TConstructionKind CommandKind() {
  TPolygonValues& v = Values();
  TPolylineBlendProps& p = v.P;
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -25);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.Join = TPenUpJoin::kNever;
  k.Mode = &p.Mode;
  k.CombineOptions = kItemScrollStep + 1;
  // A positive n loads the values of a stored object and falls back on blank ones if that fails;
  // otherwise a new object gets the start values below.
  k.Read = [&v](int32_t n) {
    if (n > 0) {
      if (!ReadPolylineBlendProperties(n, v.P)) v.P = TPolylineBlendProps{};
      return;
    }
    v.P = TPolylineBlendProps{};
    v.P.Mode = 1;  // a new polygon profile combines by OR
    v.P.Shape = 1;
    // Despite its name this field is the column step of the computation; Value5 holds the
    // smoothing passes and Value6 the variant.
    v.P.Smoothing = 3;
    v.P.Value5 = 1;
    v.P.Value6 = 2;
  };
  k.Entries = [&v](TMenuRec& menu, const TConstructionRun&) {
    const TPolylineBlendProps& q = v.P;
    // Without ridges the move, delete, wheel and typing entries take colour 3; Choose ignores them
    // in that state.
    const uint8_t editColour = v.Ridges.Segments.empty() ? 3 : 1;
    auto entry = [&menu](int32_t item, std::string text, const char* picture) {
      menu.Items[size_t(item)] = std::move(text);
      menu.Icons[size_t(item)] = picture;
    };
    entry(kItemAdd, GetText(kAddText, -30), "ErsBogen");
    entry(kItemMove, GetText(kMoveText, -30), "ErsBogen");
    entry(kItemDelete, GetText(kDeleteText, -30), "ErsBogen");
    entry(kItemWheel, GetText(kWheelText, -30), "ScrollZ");
    entry(kItemTyped, GetText(kTypedText, -30), "ZEIGEPOS3DZ");
    for (int32_t i = kItemMove; i <= kItemTyped; ++i) menu.Colours[size_t(i)] = editColour;
    entry(kItemKind, GetText(KindText(q.Shape), -20), KindPicture(q.Shape));
    entry(kItemLower, GetText(kLowerText, -25) + " " + ConstructionValueText(q.LowerLimit),
          "GrenzeUnten");
    entry(kItemStep, GetText(kStepText, -25) + " " + Whole(q.Smoothing), "LinieFreihand");
    entry(kItemPasses, GetText(kPassesText, -25) + " " + Whole(q.Value5), "BAHNGLAE");
    entry(kItemVariant, GetText(kVariantText, -25) + " " + Whole(q.Value6), "RelPolyAusgl");
    entry(kItemScrollStep, GetText(kScrollStepText, -30), "ScrollZ");
    return int32_t(kItemScrollStep);
  };
  k.Choose = [&v](int32_t item, TConstructionRun&) {
    TPolylineBlendProps& q = v.P;
    TRidgeList& r = v.Ridges;
    const bool any = !r.Segments.empty();
    uint8_t exit = 0;
    switch (item) {
      case kItemAdd: AddRidgeCurves(r); break;
      case kItemMove: if (any) MoveControlPoints(r); break;
      case kItemDelete: if (any) DeleteRidgeSegment(r); break;
      case kItemWheel: if (any) WheelHeights(r); break;
      case kItemTyped: if (any) TypedHeights(r); break;
      // Steps through 0, 1, 2 and back to 0; a value out of range also becomes 0.
      case kItemKind: q.Shape = int16_t(q.Shape >= 0 && q.Shape < 2 ? q.Shape + 1 : 0); break;
      case kItemLower:
        ReliefPickers().InputHeightOrPick(GetText(kLowerText, -25), q.LowerLimit, kRow, 0);
        break;
      // Runs 1 to 5 and round again, while the passes below run from 0, which means no smoothing.
      case kItemStep: q.Smoothing = uint8_t(q.Smoothing >= 1 && q.Smoothing < 5 ? q.Smoothing + 1 : 1); break;
      case kItemPasses: q.Value5 = uint8_t(q.Value5 < 5 ? q.Value5 + 1 : 0); break;
      case kItemVariant: q.Value6 = q.Value6 == 2 ? 1 : 2; break;
      case kItemScrollStep:
        AskRealSpinner(GetText(kScrollStepText, -30), kScrollRow, r.ScrollStep, 0.01f, 10, 0.05f,
                       exit);
        break;
      default: break;
    }
  };
  k.Accept = [&v](TConstructionRun&) {
    // The segments leave the screen; the computation reads them from the
    // work file.
    DrawRidgeSegments(v.Ridges);
    // Tells PolygonProfileCommand not to draw once more, as that XOR pass would bring the ridges
    // back.
    v.Erased = true;
    SaveRidgeSegments(v.Ridges);
    return true;
  };
  k.Kernel = [&v](TReliefRaster& raster, TConstructionRun& run) {
    RaisePolygonProfile(raster, uint8_t(v.P.Shape), v.P.Smoothing, v.P.Value5, run.Show,
                        v.P.Value6, v.P.LowerLimit);
  };
  k.Split = [] { SplitAtMarker(kSelection, kRidgeFile); };
  k.Write = [&v] {
    // The ridges behind the marker: one outline, one object.
    AppendMarkedFile(kSelection, kRidgeFile);
    WritePolylineBlendProperties(kSelection, v.P);
    if (v.IsNew == 0) {
      const std::vector<TElementRec> outline = LoadRecordList(kSelection);
      if (!outline.empty()) StoreSelectionInIntermediate(ReliefDrawingLayerFile, outline[0].Z);
    }
  };
  return k;
}

}  // namespace

// --- The segment list ---------------------------------------------------------------

void LoadRidgeSegments(TRidgeList& list) {
  // Records come in fives: a move, which is skipped, and the four control points. Twelve records
  // give two segments; the incomplete rest is dropped, as is whatever exceeds kMostRidgeSegments.
  list.Segments.clear();
  const std::vector<TElementRec> r = LoadRecordList(kRidgeFile);
  for (size_t i = 0; i + 5 <= r.size() && list.Segments.size() < kMostRidgeSegments; i += 5)
    list.Segments.push_back(TRidgeSegment{r[i + 1], r[i + 2], r[i + 3], r[i + 4]});
}

void SaveRidgeSegments(const TRidgeList& list) {
  std::vector<TElementRec> r;
  r.reserve(list.Segments.size() * 5);
  for (const TRidgeSegment& s : list.Segments) {
    // This move heads the group of five that LoadRidgeSegments expects. It has to be written even
    // though its coordinates repeat the first control point.
    r.push_back(TElementRec{kOpMove, s[0].X, s[0].Y, 0});
    for (TElementRec p : s) {
      p.Op = kOpDraw3D;
      r.push_back(p);
    }
  }
  SaveRecordList(kRidgeFile, r);
}

// Shows a height in plan: a circle of radius Z above 0, a square of side |Z| below 0, nothing at
// 0. A Z of -4 gives a square from -2 to 2 about the point.
std::vector<TElementRec> HeightMark(const TElementRec& p) {
  std::vector<TElementRec> mark;
  if (p.Z > 0) {
    // A fortieth of a full turn, so the 41 points close the circle.
    constexpr double kStep = 0.15707964;
    for (int i = 0; i <= 40; ++i)
      mark.push_back(TElementRec{kOpDraw, float(p.X + p.Z * std::cos(i * kStep)),
                                 float(p.Y + p.Z * std::sin(i * kStep)), 0});
  } else if (p.Z < 0) {
    const float h = -p.Z / 2;
    for (auto [dx, dy] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}})
      mark.push_back(TElementRec{kOpDraw, p.X + dx, p.Y + dy, 0});
  }
  return mark;
}

// Works as a switch: it removes ridges that are on the screen and shows those that are not.
// Callers therefore call it before and after a change to the list, and leave copy mode set for
// what follows.
void DrawRidgeSegments(const TRidgeList& list) {
  XorMode();
  for (const TRidgeSegment& s : list.Segments) DrawSegment(s);
  SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
}

void NearestControlPoint(const TRidgeList& list, float x, float y, int32_t& segment,
                         int32_t& point) {
  // The segment is counted from 0 but the point from 1, so callers index with point - 1. Both stay
  // -1 if nothing is found.
  segment = point = -1;
  // Points 10000 or more away are not picked.
  double best = 10000.0 * 10000.0;
  for (size_t s = 0; s < list.Segments.size(); ++s)
    for (int32_t k = 0; k < 4; ++k) {
      const TElementRec& p = list.Segments[s][size_t(k)];
      if (p.Op == 0) continue;
      const double d = Sq(double(p.X) - x) + Sq(double(p.Y) - y);
      if (d < best) {
        best = d;
        segment = int32_t(s);
        point = k + 1;
      }
    }
}

// --- The editor entries ---------------------------------------------------------------

void AddRidgeCurves(TRidgeList& list) {
  if (list.Segments.size() >= kMostRidgeSegments) {
    ShowWarning(GetText(kTooManyText, -39));
    return;
  }
  TProfilePointRec p[4]{};
  InputBezierCurve(p[0], p[1], p[2], p[3]);
  // A first point with Op 0 means no curve was entered.
  if (p[0].Op == 0) return;
  TRidgeSegment s;
  for (int k = 0; k < 4; ++k) s[size_t(k)] = TElementRec{kOpDraw3D, p[k].X, p[k].Y, kAddedHeight};
  // The old list is taken off the screen before it grows; drawn once after the push, the new ridge
  // appears with the others.
  DrawRidgeSegments(list);
  list.Segments.push_back(s);
  DrawRidgeSegments(list);
}

void MoveControlPoints(TRidgeList& list) {
  int32_t s = 0, k = 0;
  while (PickControlPoint(list, kMovePrompt, s, k)) {
    if (s < 0) continue;
    TElementRec& target = list.Segments[size_t(s)][size_t(k - 1)];
    const TRidgeSegment before = list.Segments[size_t(s)];
    // The drag works on a copy, so the list keeps the old place until the move is finished.
    TRidgeSegment moving = before;
    TElementRec& p = moving[size_t(k - 1)];
    ShowInputPrompt(GetText(kDragPrompt, -19));
    XorMode();
    DrawMarker(8, p.X, p.Y);
    std::string text;
    while (GetMouseButtons() != 0) {
      StatusInputStep(text);
      // Without movement nothing is redrawn, which keeps the XOR picture from flickering.
      if (Coincident2D(PointXY{MouseWorld.X, MouseWorld.Y}, PointXY{p.X, p.Y})) continue;
      // Marker and curve are drawn at the old place to remove them, then again at the new one; the
      // coordinates may change only between the two pairs.
      DrawMarker(8, p.X, p.Y);
      DrawSegment(moving);
      p.X = MouseWorld.X;
      p.Y = MouseWorld.Y;
      DrawMarker(8, p.X, p.Y);
      DrawSegment(moving);
    }
    TPointTriple typed{};
    uint8_t count = 0;
    ParsePointText(text, typed, 0, count);
    // Typed coordinates replace the dragged place once at least X and Y were given.
    if (count >= 2) {
      p.X = typed[0].X;
      p.Y = typed[0].Y;
    }
    DrawMarker(8, p.X, p.Y);
    SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
    ClearStatusLine();
    if (p.X == before[size_t(k - 1)].X && p.Y == before[size_t(k - 1)].Y) continue;
    DrawRidgeSegments(list);
    target = p;
    DrawRidgeSegments(list);
  }
}

void DeleteRidgeSegment(TRidgeList& list) {
  int32_t s = 0, k = 0;
  if (!PickControlPoint(list, kDeletePrompt, s, k) || s < 0) return;
  // The whole list goes off the screen so that the picked ridge stands alone during the question.
  DrawRidgeSegments(list);
  DrawOneXor(list.Segments[size_t(s)]);
  const bool yes = AskYesNo(GetText(kDeleteQuestion, -39));
  // Has to come before the erase, while the segment still exists to be drawn away.
  DrawOneXor(list.Segments[size_t(s)]);
  if (yes) list.Segments.erase(list.Segments.begin() + s);
  DrawRidgeSegments(list);
}

void WheelHeights(TRidgeList& list) {
  ClearSpinnerStep();
  int32_t s = 0, k = 0;
  while (PickControlPoint(list, kWheelPrompt, s, k)) {
    if (s < 0) continue;
    // The old state is kept for the redraw at the end: height marks depend on Z, so XOR removes
    // them only with the heights they were drawn with.
    const TRidgeList before = list;
    // Refers into the list itself, so a step of the height takes effect at once.
    TElementRec& p = list.Segments[size_t(s)][size_t(k - 1)];
    SetColorMode(platform::kRop2CopyPen, 12);
    DrawMarker(7, p.X, p.Y);
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, p.X, p.Y);
    TWindowRec box{};
    ShowValueBox(box, int16_t(sx + 8), int16_t(sy - 8), p.Z);
    // The click that picked the point must not end the stepping at once.
    WaitMouseRelease();
    // Button and key are reset, or the loop below would end on the values left by the pick.
    MouseButtonState = kButtonNone;
    ClearSpinnerStep();
    InputKey = kNoKey;
    do {
      // The record is packed: its height is stepped through a float of its own.
      float z = p.Z;
      if (ApplySpinnerStep(z, list.ScrollStep)) {
        p.Z = z;
        ShowValueBox(box, box.X1, box.Y1, p.Z);
      }
      TrackMouse();
    } while (MouseButtonState == kButtonNone && InputKey != 59);
    // The click that ended the stepping must not pick the next point.
    WaitMouseRelease();
    if (box.Background != 0) CloseWindow(box);
    SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
    DrawMarker(7, p.X, p.Y);
    SetColorMode(platform::kRop2CopyPen, 13);
    DrawMarker(2, p.X, p.Y);
    // Removes the old picture and draws the new one; with an unchanged height the two differ in
    // nothing and the ridges stay as they were.
    DrawRidgeSegments(before);
    DrawRidgeSegments(list);
  }
}

void TypedHeights(TRidgeList& list) {
  int32_t s = 0, k = 0;
  while (PickControlPoint(list, kTypedPrompt, s, k)) {
    if (s < 0) continue;
    const TRidgeList before = list;
    TElementRec& p = list.Segments[size_t(s)][size_t(k - 1)];
    SetColorMode(platform::kRop2CopyPen, 12);
    DrawMarker(7, p.X, p.Y);
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, p.X, p.Y);
    // The dialog is placed in text cells of 8 x 16 pixels, right of the point and 80 pixels above
    // it: (400, 400) gives column 51 and row 20. The clamping keeps the row on the screen near its
    // edges.
    const int16_t column = int16_t(std::max(0, sx / 8 + 1));
    const int16_t row = int16_t(std::clamp<int32_t>(sy - 80, 0, std::max(0, ScreenLastRow - 32)) / 16);
    uint8_t exit = 0;
    float z = p.Z;
    RunSpinnerDialog(GetText(kHeightCaption, -20), column, row, 0, z, -9999, 9999, list.TypedStep,
                     3, exit);
    // Exit code 9 passes on to picking a height instead of typing it.
    if (exit == 9)
      ReliefPickers().PickHeight(1, 0, z);
    p.Z = z;
    SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
    DrawMarker(7, p.X, p.Y);
    DrawRidgeSegments(before);
    DrawRidgeSegments(list);
  }
}

// --- The computation ----------------------------------------------------------------

void RaisePolygonProfile(TReliefRaster& raster, uint8_t kind, uint8_t step, uint8_t passes,
                         bool show, uint8_t variant, float) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  records.resize(size_t(std::max(count, 0)));
  // Afterwards the drawn pieces share one op, so the distance loop below needs to test for kOpDraw
  // alone.
  OpsTwelveToTen(records, count);
  TRidgeList list;
  LoadRidgeSegments(list);
  std::vector<std::vector<TElementRec>> ridges;
  // The curves are evaluated once here, not again for each cell.
  for (const TRidgeSegment& s : list.Segments) ridges.push_back(EvaluateSegment(s, CurvePoints()));
  const std::vector<TSpanLine> lines = CollectContourSpans(raster, records, count, box, show);
  if (PendingErrorCode != 0) return;
  const TReliefHeader& h = raster.Header;
  const int32_t s = std::clamp<int32_t>(step, 1, 5);
  // The outer lambda hands out a row function, which reads the outline and ridges by reference and
  // writes into the cells it is given.
  const bool ok = ComputeSpanLines(raster, lines, [&]() -> TSpanCells {
    return [&](float yf, int16_t* cells, int32_t first, int32_t last) {
      const double y = yf;
      for (int32_t i = first; i <= last; ++i) {
        // The work per cell grows with the outline pieces plus the ridge points, so a larger step
        // saves time; the columns passed over are left for FillRowGaps.
        if (!ComputedColumn(i, first, last, s)) continue;
        const double x = i * double(h.CellX) + h.OriginX;
        double dc2 = kFarSq;
        for (size_t k = 1; k < records.size(); ++k) {
          // A move begins another contour; the jump to it is no edge and must not count as one.
          if (records[k].Op != kOpDraw) continue;
          double t = 0;
          dc2 = std::min(dc2, PieceDistanceSq(records[k - 1], records[k], x, y, t));
        }
        const double dc = std::sqrt(dc2);
        double height = 0;
        // Variant 2 takes the greatest faded height of the ridges, the other the nearest ridge
        // alone. Take linear fading 4 from the contour, a ridge of height 1 at distance 1 and one
        // of height 5 at distance 4: variant 2 gives max(0.8, 2.5) = 2.5, the other 0.8.
        if (variant == 2) {
          for (const std::vector<TElementRec>& r : ridges) {
            double dr = 0, zr = 0;
            NearestOnRidge(r, x, y, dr, zr);
            height = std::max(height, zr * Fade(kind, dc, dr));
          }
        } else if (!ridges.empty()) {
          double best = std::numeric_limits<double>::max(), zBest = 0;
          for (const std::vector<TElementRec>& r : ridges) {
            double dr = 0, zr = 0;
            NearestOnRidge(r, x, y, dr, zr);
            if (dr < best) best = dr, zBest = zr;
          }
          height = zBest * Fade(kind, dc, best);
        }
        RaiseCellTo(cells[i], height, h.HeightStep);
      }
    };
  });
  if (!ok) return;
  // Gaps are closed before smoothing, so that the columns passed over do not enter it unfilled. A
  // step of 1 leaves none.
  if (s > 1) FillRowGaps(raster, s);
  for (int32_t i = 0; i < passes; ++i) SmoothRaster(raster, passes);
}

// Computes without the command, from values handed in and the selection file. The ridges must be
// split off first, since RaisePolygonProfile reads outline and ridges from separate files. The
// raster is finished even if creating it or the computation failed.
void ComputePolygonProfile(uint8_t kind, uint8_t step, uint8_t passes, uint8_t show,
                           uint8_t variant, uint8_t mode, float lowerLimit) {
  SplitAtMarker(kSelection, kRidgeFile);
  ConvertPenUpMarks(kSelection, 0);
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  if (PendingErrorCode == 0)
    RaisePolygonProfile(raster, kind, step, passes, show != 0, variant, lowerLimit);
  ReliefRasterFinish(raster, copyFlag, mode);
}

void PolygonProfileCommand(uint8_t isNew) {
  TPolygonValues& v = Values();
  v.IsNew = isNew;
  v.Ridges.Segments.clear();
  if (isNew == 0) {
    // The ridges come off the outline before its shape is looked at.
    SplitAtMarker(kSelection, kRidgeFile);
    LoadRidgeSegments(v.Ridges);
    DrawElementFile(kRidgeFile, 0, 13, 0);
    DrawRidgeSegments(v.Ridges);
  } else {
    // Empties the work file, so ridges of an earlier run do not turn up in a new object.
    SaveRecordList(kRidgeFile, {});
  }
  // The record outlives the command, so the flag of the last run has to be cleared.
  v.Erased = false;
  RunConstructionCommand(CommandKind(), isNew);
  // A run closed without accepting leaves them drawn: off the screen too.
  if (!v.Erased) DrawRidgeSegments(v.Ridges);
  // Back to the start value, so that a later run does not find the flag of an edited object.
  v.IsNew = 1;
}

// Takes the same callbacks as the command; Read replaces the shared values with those of object n.
void RecomputePolygonProfile(int32_t n) { RunRecomputeFrame(CommandKind(), n); }

}  // namespace zarn
