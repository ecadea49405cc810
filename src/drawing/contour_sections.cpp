/*
 * Edits one section of a contour of the current layer. The command cuts the contour out of the
 * layer, takes two end vertices and a side point, lets the user place a corner, arc or curve where
 * the mode asks for one, and splices the result in memory. The vertex indexes are positions in
 * that picked contour and must be in rising order before the helpers use them. Once records have
 * been cut, the command must end in ReplacePickedContour or PutPickedContourBack, or the contour
 * stays out of the layer.
 */
#include "drawing/contour_sections.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "construct/help_lines.h"
#include "drawing/contour_picking.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextFirstEnd = 50;
constexpr int16_t kTextSecondEnd = 51;
constexpr int16_t kTextSidePoint = 52;
constexpr int16_t kTextPlaceCorner = 53;
constexpr int16_t kTextArcThrough = 55;
constexpr int16_t kTextCurvePoint = 1640;
constexpr int16_t kTextNeighbourOnEnd = 1886;  // and the three lines after it
constexpr uint8_t kDeselectFlags = 5;
constexpr size_t kNewPointsMax = kCurvePointsMax;

TElementRec Record(uint8_t op, PointXY p, float z = 0.0f) { return TElementRec{op, p.X, p.Y, z}; }

float Dist(PointXY a, PointXY b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

// Writes the records of a contour being rebuilt: the first one written
// while `firstPending` becomes the move-to carrying the object tag (followed
// by a depth draw-to at the same point when the ends carry depth).
struct ContourWriter {
  TRecordList out;
  float tag = 0.0f;
  bool depthEnds = false;
  bool firstPending = false;
  // The first record as it came in, before it was turned into a move-to; a replaced outer section
  // closes on it with its own op and depth.
  TElementRec savedFirst{};

  void Put(TElementRec r, bool startsTail) {
    if (firstPending) {
      savedFirst = r;
      firstPending = false;
      out.push_back(TElementRec{kOpMove, r.X, r.Y, tag});
      if (depthEnds) out.push_back(r);
      return;
    }
    // When an outer section has i1 = 0, record 0 is written after the new points; left as a
    // move-to it would begin a second contour instead of joining them.
    if (startsTail && r.Op == kOpMove) r = TElementRec{kOpDraw, r.X, r.Y, 0.0f};
    out.push_back(r);
  }
  void PutRange(const TRecordList& c, int32_t from, int32_t to, bool tail) {
    for (int32_t i = from; i <= to; ++i) Put(c[size_t(i)], tail && i == from);
  }
};

// Depths by length from s through the points to e.
void GiveDepthsByLength(TRecordList& points, const TElementRec& s, const TElementRec& e) {
  // The full length, with the last leg to e, must be known before any share can be given. With
  // depths 0 at s and -4 at e and a length of 12, a point 3 along gets -4 * 3 / 12 = -1.
  double length = 0;
  PointXY prev(s);
  for (const TElementRec& p : points) {
    length += Dist(prev, p);
    prev = p;
  }
  length += Dist(prev, e);
  double walked = 0;
  prev = PointXY(s);
  for (TElementRec& p : points) {
    walked += Dist(prev, p);
    prev = p;
    // A section of no length keeps the start depth throughout.
    const double f = length > 0 ? walked / length : 0.0;
    p.Z = float(s.Z + (e.Z - s.Z) * f);
    p.Op = kOpDraw3D;
  }
}

// --- The interactive placing of the new points ------------------------------------------

// Waits until the button of the last pick is up, so that the placing loops
// end on a new press.
void StartPlacing(int16_t prompt) {
  ShowInputPrompt(GetTextRaw(uint16_t(prompt)));
  WaitMouseRelease();
  ClearKeyQueue();
}

// Mode 2: the corner point follows the snapped pointer with a rubber band
// P1 - corner - P2. False when cancelled.
bool PlaceCorner(PointXY p1, PointXY p2, PointXY& corner) {
  StartPlacing(kTextPlaceCorner);
  std::string text;
  if (FollowWithBand(p1, p2, corner, text) != kButtonLeft) return false;
  TypedPoint(text, corner);
  return true;
}

// The preview of the arc at the view's resolution.
std::vector<PointXY> ArcPreview(PointXY start, PointXY through, PointXY end) {
  if (SamePoint(through, start) || SamePoint(through, end)) return {start, end};
  TProfilePointRec a{kOpDraw, start.X, start.Y};
  float radius = 0, startAngle = 0, sweep = 0;
  ArcThrough3Points(a, through, end, radius, startAngle, sweep);
  if (sweep == 0.0f) return {start, end};
  // k is steps per radian, about one step for 10 pixels of arc. A radius of 50 at scale 4 is 200
  // pixels, so k is 20 unless ArcStepMax is lower; a quarter turn then has m = 31.4 and 30 inner
  // points, the last at 30 / 20 = 1.5 radians.
  double k = std::min(double(radius) * ScaleX / 10.0, double(ArcStepMax));
  // k takes the sign of the sweep, so that i / k runs from the start angle towards the end either
  // way round.
  if (sweep < 0) k = -k;
  const double cx = start.X - radius * std::cos(double(startAngle));
  const double cy = start.Y - radius * std::sin(double(startAngle));
  auto at = [&](double angle) {
    return PointXY(float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle)));
  };
  std::vector<PointXY> points{start};
  const double m = std::fabs(sweep * k);
  if (m > 2 && k != 0) {
    const int steps = int(std::nearbyint(m)) - 1;
    for (int i = 1; i <= steps; ++i) points.push_back(at(startAngle + i / k));
  } else {
    points.push_back(at(startAngle + sweep / 2.0));
  }
  points.push_back(at(double(startAngle) + sweep));
  return points;
}

// Mode 3: the arc through the snapped pointer. False when cancelled.
bool PlaceArc(PointXY start, PointXY end, std::vector<PointXY>& newPoints) {
  StartPlacing(kTextArcThrough);
  std::string text;
  std::vector<PointXY> preview{start, end};
  DrawXorPolyline(preview, kEditMarkColour);
  PointXY through(start);
  bool first = true;
  do {
    SnapInputStep(text);
    const PointXY at(MouseWorld);
    if (first || !SamePoint(at, through)) {
      first = false;
      // XOR lines vanish when drawn again, so the old preview must be redrawn before it is
      // changed.
      DrawXorPolyline(preview, kEditMarkColour);
      through = at;
      preview = ArcPreview(start, through, end);
      DrawXorPolyline(preview, kEditMarkColour);
    }
  } while (MouseButtonState == kButtonNone);
  DrawXorPolyline(preview, kEditMarkColour);
  if (MouseButtonState != kButtonLeft) return false;
  TypedPoint(text, through);
  // The final points are computed after TypedPoint and do not reuse the preview, whose step
  // depends on the zoom. An empty list still counts as placed and gives the chord.
  newPoints = SectionArcPoints(start, through, end);
  return true;
}

// Mode 13: the curve shaped by the snapped pointer; Shift held uses the
// tangent controls. False when cancelled.
bool PlaceCurve(PointXY start, PointXY end, PointXY startControl, PointXY endControl,
                std::vector<PointXY>& newPoints) {
  std::string text;
  PointXY placed(start);
  bool tangents = false;
  std::vector<PointXY> polygon{start, placed, end};
  std::vector<PointXY> curve{start, end};
  auto draw = [&] {
    DrawXorPolyline(curve, kEditMarkColour);
    DrawXorPolyline(polygon, kEditMarkColour);
  };
  StartPlacing(kTextCurvePoint);
  draw();
  bool first = true;
  do {
    SnapInputStep(text);
    const PointXY at(MouseWorld);
    // Shift is read on every pass, so pressing or releasing it reshapes the curve even while the
    // pointer rests.
    const bool shift = !IsShiftUp();
    if (first || !SamePoint(at, placed) || shift != tangents) {
      first = false;
      draw();
      placed = at;
      tangents = shift;
      polygon = {start, placed, end};
      curve = SectionCurvePoints(start, placed, end, tangents, startControl, endControl);
      curve.insert(curve.begin(), start);
      draw();
    }
  } while (MouseButtonState == kButtonNone);
  draw();
  if (MouseButtonState != kButtonLeft) return false;
  TypedPoint(text, placed);
  newPoints = SectionCurvePoints(start, placed, end, tangents, startControl, endControl);
  if (!newPoints.empty()) newPoints.pop_back();  // the end point comes with the tail
  return true;
}

std::string NeighbourWarning() {
  std::string text;
  for (int16_t i = 0; i < 4; ++i) {
    if (i > 0) text += "\r\n";
    text += GetText(int16_t(kTextNeighbourOnEnd + i), -39);
  }
  return text;
}

// Picks a vertex of the picked contour near the point input; false unless
// the left button gave it.
bool PickSectionVertex(int16_t prompt, TProfilePointRec& point, int32_t& index, uint8_t flags) {
  if (!ClickedPoint(GetText(prompt, -39), point)) return false;
  // No tolerance applies: wherever the click falls, the nearest vertex is taken and point moves
  // onto it. The caller uses index as a position in its own copy of the contour.
  FileBoxFromArray(SelectionFilePath(), point, index, flags);
  return point.Op != 0;
}

}  // namespace

// An inner section needs i2 - i1 of at least 2. In a closed square of five records an outer
// section with i1 = 1, i2 = 3 passes, as 5 - 3 + 1 = 3; i1 = 0, i2 = 3 gives 2 and is refused,
// because no vertex lies between record 3 and the start.
bool SectionPickValid(const TRecordList& c, int32_t i1, int32_t i2, bool inner) {
  const int32_t n = int32_t(c.size());
  if (i1 < 0 || i2 >= n || i1 >= i2) return false;
  const bool closed = SamePoint(c.front(), c.back());
  if (!closed && !inner) return false;
  if (inner) return i2 - 1 > i1;
  return n - i2 + i1 >= 3;
}

// An inner replacement writes records 0 to i1, the new points, then i2 to the end. An outer one
// writes the new points, then i1 to i2, and closes on its first record: a closed square with i1 =
// 1, i2 = 3 and corner Q becomes move Q, 1, 2, 3, draw Q. The indexes must already satisfy
// SectionPickValid.
TRecordList BuildSectionContour(const TRecordList& c, int32_t i1, int32_t i2, bool inner,
                                uint8_t mode, const std::vector<PointXY>& newPoints) {
  const int32_t n = int32_t(c.size());
  ContourWriter w;
  w.tag = c[0].Z;
  w.depthEnds = c[size_t(i1)].Op == kOpDraw3D && c[size_t(i2)].Op == kOpDraw3D;
  const bool closed = SamePoint(c.front(), c.back());
  const bool remove = mode == kSectionDelete;
  bool closingWanted = false;
  int32_t tailFrom, tailTo;
  if (inner) {
    tailFrom = i2;
    tailTo = n - 1;
    if (remove) {
      w.firstPending = true;
    } else {
      w.PutRange(c, 0, i1, false);
    }
  } else {
    w.firstPending = true;
    closingWanted = !remove;
    tailFrom = i1;
    tailTo = i2;
  }
  if (!remove && !newPoints.empty()) {
    TRecordList points;
    const size_t count = std::min(newPoints.size(), kNewPointsMax);
    for (size_t k = 0; k < count; ++k) points.push_back(Record(kOpDraw, newPoints[k]));
    if (w.depthEnds) {
      // The new points of an outer section run from P2 to P1, so their depths must start at i2.
      const TElementRec& s = c[size_t(inner ? i1 : i2)];
      const TElementRec& e = c[size_t(inner ? i2 : i1)];
      GiveDepthsByLength(points, s, e);
    }
    for (const TElementRec& p : points) w.Put(p, false);
  }
  // An inner deletion keeps a tail of at least two records only.
  if (!(remove && inner && tailTo - tailFrom + 1 < 2)) w.PutRange(c, tailFrom, tailTo, true);
  if (closingWanted && closed) {
    TElementRec last = w.savedFirst;
    // The first record can be the old move-to, for instance when an outer section with i1 = 0
    // becomes a line; closing needs a draw-to, with no tag in Z.
    if (last.Op != kOpDraw3D) last = Record(kOpDraw, last);
    w.out.push_back(last);
  }
  // The head follows the tail as a contour of its own. With i1 = 0 it would be a single record and
  // is dropped; if i2 is also the last record, the result is empty.
  if (remove && inner && i1 >= 1) {
    w.firstPending = false;  // record 0 is the head's move-to already
    w.PutRange(c, 0, i1, false);
  }
  return w.out;
}

std::vector<PointXY> SectionArcPoints(PointXY start, PointXY through, PointXY end) {
  if (SamePoint(through, start) || SamePoint(through, end)) return {};
  TProfilePointRec a{kOpDraw, start.X, start.Y};
  float radius = 0, startAngle = 0, sweep = 0;
  ArcThrough3Points(a, through, end, radius, startAngle, sweep);
  if (sweep == 0.0f) return {};
  std::vector<TElementRec> buffer(kCurvePointsMax + 1);
  uint16_t count = 0;
  AppendArcPoints(start.X, start.Y, 0.0f, radius, radius, startAngle, sweep, buffer, count);
  std::vector<PointXY> points;
  // The last point in the buffer is the arc's end, which the contour already holds as a vertex, so
  // it is left out here.
  for (uint16_t k = 0; k + 1 < count; ++k) points.emplace_back(buffer[k]);
  return points;
}

bool SectionTangentControls(const TRecordList& c, int32_t i1, int32_t i2, bool inner,
                            PointXY& c1, PointXY& c2) {
  const int32_t n = int32_t(c.size());
  const PointXY p1(c[size_t(i1)]), p2(c[size_t(i2)]);
  const float d = Dist(p1, p2) / 3.0f;
  auto mirrored = [](PointXY v, PointXY through) {
    return PointXY(2 * through.X - v.X, 2 * through.Y - v.Y);
  };
  PointXY v1, v2;
  if (inner) {
    v1 = PointXY(c[size_t(i1 + 1)]);
    v2 = PointXY(c[size_t(i2 - 1)]);
  } else {
    // Where the record list ends, the vertex on the kept side is mirrored through the end point,
    // so the tangent carries the kept segment straight on: c[1] = (4, 0) and P1 = (0, 0) give v1 =
    // (-4, 0).
    v1 = i1 == 0 ? mirrored(PointXY(c[1]), p1) : PointXY(c[size_t(i1 - 1)]);
    v2 = i2 == n - 1 ? mirrored(PointXY(c[size_t(i2 - 1)]), p2) : PointXY(c[size_t(i2 + 1)]);
  }
  const float l1 = Dist(p1, v1), l2 = Dist(p2, v2);
  if (SamePoint(v1, p1) || SamePoint(v2, p2) || l1 <= 0 || l2 <= 0) return false;
  c1 = PointXY(p1.X + d * (v1.X - p1.X) / l1, p1.Y + d * (v1.Y - p1.Y) / l1);
  c2 = PointXY(p2.X + d * (v2.X - p2.X) / l2, p2.Y + d * (v2.Y - p2.Y) / l2);
  return true;
}

std::vector<PointXY> SectionCurvePoints(PointXY start, PointXY placed, PointXY end,
                                        bool withTangents, PointXY startControl,
                                        PointXY endControl) {
  std::vector<TElementRec> buffer(kCurvePointsMax + 1);
  uint16_t count = 0;
  // The clamp gives at least one piece and keeps n below the buffer size of kCurvePointsMax + 1.
  const int32_t n = std::clamp<int32_t>(CurveQuality, 1, kCurvePointsMax);
  if (withTangents)
    AppendQuarticBezier(start, startControl, placed, endControl, end, n, buffer, count);
  else
    AppendQuadBezier(start, placed, end, n, buffer, count);
  std::vector<PointXY> points;
  for (uint16_t k = 0; k < count; ++k) points.emplace_back(buffer[k]);
  return points;
}

void EditContourSection(uint8_t mode) {
  if (!DeselectAndCheck(kDeselectFlags)) return;
  TProfilePointRec p1{};
  p1.Op = kPointWatchPanels;
  InputPoint(GetText(kTextFirstEnd, -39), p1);
  if (p1.Op != kPointGiven || MouseButtonState != kButtonLeft) return;
  // The undo copy must be taken before the pick cuts the contour, or it would lack that contour.
  SaveUndo(kUndoCurrentLayer);
  const TRecordList c = PickContourRecords(p1, kPickCut);
  if (c.empty()) return;
  int32_t i1 = 0, i2 = 0, i3 = 0;
  FileBoxFromArray(SelectionFilePath(), p1, i1, kNearestMark);
  TProfilePointRec p2 = p1, p3 = p1;
  bool ok = PickSectionVertex(kTextSecondEnd, p2, i2, kNearestMark);
  if (ok && i2 < i1) std::swap(i1, i2);
  ok = ok && i1 != i2 && PickSectionVertex(kTextSidePoint, p3, i3, 0);
  // The range is half open and relies on the swap above: with i1 = 2 and i2 = 5, picks 2, 3 and 4
  // mean the inner part, 5 and the rest the outer part.
  const bool inner = i1 <= i3 && i3 < i2;
  ok = ok && SectionPickValid(c, i1, i2, inner);
  std::vector<PointXY> newPoints;
  if (ok) {
    const PointXY a(c[size_t(i1)]), b(c[size_t(i2)]);
    // The new points run from the start end of the section to its other end.
    const PointXY start = inner ? a : b, end = inner ? b : a;
    switch (mode) {
      case kSectionCorner: {
        PointXY corner(p3);
        ok = PlaceCorner(a, b, corner);
        if (ok) newPoints.push_back(corner);
        break;
      }
      case kSectionArc:
        ok = PlaceArc(start, end, newPoints);
        break;
      case kSectionCurve: {
        PointXY c1, c2;
        if (!SectionTangentControls(c, i1, i2, inner, c1, c2)) {
          ShowWarning(NeighbourWarning());
          ok = false;
          break;
        }
        // c1 belongs to P1 and c2 to P2, but an outer curve starts at P2, so the controls change
        // places.
        ok = inner ? PlaceCurve(start, end, c1, c2, newPoints)
                   : PlaceCurve(start, end, c2, c1, newPoints);
        break;
      }
      default:
        break;
    }
  }
  ClearStatusLine();
  if (!ok) {
    PutPickedContourBack();
    return;
  }
  ReplacePickedContour(BuildSectionContour(c, i1, i2, inner, mode, newPoints));
  UpdateCurrentLayerCount();
}

}  // namespace zarn
