/*
 * Edits one contour of the current layer at a time. Each command takes a contour out of the layer
 * with a pick, has a helper build the changed records in memory and hands them to
 * ReplacePickedContour. When the picked segment cannot be used or the user breaks off,
 * PutPickedContourBack runs instead, or the contour would be missing from the layer. The helpers
 * that build records neither draw nor touch files and rely on their caller for a k with 1 <= k <
 * size.
 */
#include "drawing/segment_edits.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "construct/help_lines.h"
#include "drawing/contour_picking.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextClickSegment = 39;
constexpr int16_t kTextPoint = 32;
constexpr int16_t kTextCloseContour = 45;
constexpr int16_t kTextPlaceVertex = 53;
constexpr int16_t kTextFirstSegment = 1227;
constexpr int16_t kTextSecondSegment = 1228;

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

double Dist(PointXY a, PointXY b) { return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y); }

void DrawPickedSegment(const TRecordList& c, int32_t k) {
  DrawSegment(c[size_t(k - 1)], c[size_t(k)], kEditMarkColour);
  SegmentArrow(c[size_t(k - 1)], c[size_t(k)]);
}

}  // namespace

// The head reaches back 2d from B and d to either side, with d a 200th of the view height. With d
// = 1 and an arrow from (0, 0) to (10, 0) the stroke runs (8, 1), (10, 0), (8, -1). A segment
// without length has no direction and gets no arrow.
void SegmentArrow(PointXY a, PointXY b) {
  if (DrawingState != 2) return;
  const double length = Dist(a, b);
  if (length <= 0) return;
  const double d = (double(ViewTop) - ViewBottom) / 200.0;
  const double ux = (b.X - a.X) / length, uy = (b.Y - a.Y) / length;
  const double bx = b.X - 2 * d * ux, by = b.Y - 2 * d * uy;
  HideCursor();
  SetColorMode(platform::kRop2CopyPen, kEditMarkColour);
  MoveToWorld(float(bx - d * uy), float(by + d * ux));
  LineToWorld(b.X, b.Y);
  LineToWorld(float(bx + d * uy), float(by - d * ux));
  ResetWriteMode();
}

bool LineCrossing(const TElementRec (&s1)[2], const TElementRec (&s2)[2], TElementRec& point) {
  const double dx1 = double(s1[1].X) - s1[0].X, dy1 = double(s1[1].Y) - s1[0].Y;
  const double dx2 = double(s2[1].X) - s2[0].X, dy2 = double(s2[1].Y) - s2[0].Y;
  const double det = dx1 * dy2 - dy1 * dx2;
  if (det == 0) return false;
  // t is the place along the first line and is not limited to 0..1. For (0, 0)-(2, 0) and (5,
  // 1)-(5, 3), det is 4 and t is 10 / 4 = 2.5, so the crossing is (5, 0).
  const double t = ((double(s2[0].X) - s1[0].X) * dy2 - (double(s2[0].Y) - s1[0].Y) * dx2) / det;
  point = TElementRec{kOpDraw, float(s1[0].X + t * dx1), float(s1[0].Y + t * dy1), 0.0f};
  // Nearly parallel lines can put the crossing beyond the range of a float, which counts as no
  // crossing.
  return std::isfinite(point.X) && std::isfinite(point.Y);
}

bool FootOnSegment(PointXY a, PointXY b, PointXY point, PointXY& foot) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double l2 = dx * dx + dy * dy;
  if (l2 == 0) return false;
  const double t = ((double(point.X) - a.X) * dx + (double(point.Y) - a.Y) * dy) / l2;
  if (t < 0 || t > 1) return false;
  foot = PointXY(float(a.X + t * dx), float(a.Y + t * dy));
  return true;
}

TElementRec InsertedVertex(const TElementRec& a, const TElementRec& b, PointXY v) {
  if (a.Op != kOpDraw3D || b.Op != kOpDraw3D) return TElementRec{kOpDraw, v.X, v.Y, 0.0f};
  // V need not lie on the segment; dividing by va + bv keeps the share within 0..1. Depths -1 and
  // -5 with va = 3 and bv = 1 give the share 0.75 and the depth -4.
  const double va = Dist(v, a), bv = Dist(b, v);
  // A vertex placed onto both ends at once takes the first end's depth.
  const double f = va + bv > 0 ? va / (va + bv) : 0.0;
  return TElementRec{kOpDraw3D, v.X, v.Y, float(a.Z + (b.Z - a.Z) * f)};
}

TRecordList ContourWithVertex(const TRecordList& c, int32_t k, const TElementRec& vertex) {
  TRecordList out(c.begin(), c.begin() + k);
  out.push_back(vertex);
  out.insert(out.end(), c.begin() + k, c.end());
  return out;
}

// S ends the first contour and starts the second. With k = 2 the records 0, 1, 2, 3 become 0, 1, S
// (draw), S (move), 2, 3.
TRecordList SplitContour(const TRecordList& c, int32_t k, PointXY s) {
  TRecordList out(c.begin(), c.begin() + k);
  out.push_back(TElementRec{kOpDraw, s.X, s.Y, 0.0f});
  out.push_back(TElementRec{kOpMove, s.X, s.Y, 0.0f});
  out.insert(out.end(), c.begin() + k, c.end());
  // The old record k now stands at k + 2; left as a move, it would cut the second contour off from
  // S.
  if (out[size_t(k + 2)].Op == kOpMove) out[size_t(k + 2)].Op = kOpDraw;
  return out;
}

TRecordList ClosedContour(const TRecordList& c) {
  TRecordList out = c;
  if (c.size() > 2 && (c.front().X != c.back().X || c.front().Y != c.back().Y)) {
    TElementRec closing = c.front();
    closing.Op = kOpDraw;
    out.push_back(closing);
  }
  return out;
}

// Take six records, 0 to 5. With i1 = 2 and i2 = 4 the result is 0, 1, X, 4, 5. With i1 = 4 and i2
// = 2 it is X, 2, 3, X, and the records outside that stretch are dropped.
TRecordList JoinedAtCrossing(const TRecordList& c, int32_t i1, int32_t i2, PointXY x) {
  TRecordList out;
  if (i1 < i2) {
    out.assign(c.begin(), c.begin() + i1);
    out.push_back(TElementRec{kOpDraw, x.X, x.Y, 0.0f});
    out.insert(out.end(), c.begin() + i2, c.end());
  } else {
    out.push_back(TElementRec{kOpMove, x.X, x.Y, 0.0f});
    out.insert(out.end(), c.begin() + i2, c.begin() + i1);
    out.push_back(TElementRec{kOpDraw, x.X, x.Y, 0.0f});
  }
  return out;
}

void InsertVertex() {
  TProfilePointRec click;
  int32_t k = 0;
  const TRecordList c = PickSegmentForEdit(5, GetTextRaw(kTextClickSegment), click, k);
  if (c.empty()) return;
  if (k < 1 || k >= int32_t(c.size()) || !IsDraw(c[size_t(k)].Op)) {
    PutPickedContourBack();
    return;
  }
  const TElementRec a = c[size_t(k - 1)], b = c[size_t(k)];
  PointXY onSegment(click);
  float nx = 0, ny = 0;
  if (NearestPointOnSegment(a, b, click.X, click.Y, nx, ny)) onSegment = PointXY(nx, ny);
  ShowInputPrompt(GetTextRaw(kTextPlaceVertex));
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  PointXY v(MouseWorld);
  const uint8_t button = FollowWithBand(a, b, v, text);
  ClearStatusLine();
  if (button == kButtonLeft) {
    TypedPoint(text, v);
  } else if (button == kButtonRight) {
    // The right button keeps the contour's shape: the vertex goes onto the segment at the point
    // nearest the first click.
    v = onSegment;
  } else {
    PutPickedContourBack();
    return;
  }
  ReplacePickedContour(ContourWithVertex(c, k, InsertedVertex(a, b, v)));
  UpdateCurrentLayerCount();
}

void SplitAtPoint() {
  TProfilePointRec click;
  int32_t k = 0;
  const TRecordList c = PickSegmentForEdit(7, GetTextRaw(kTextPoint), click, k);
  if (c.empty()) return;
  PointXY s;
  if (k < 1 || k >= int32_t(c.size()) || !FootOnSegment(c[size_t(k - 1)], c[size_t(k)], click, s)) {
    PutPickedContourBack();
    return;
  }
  if (DrawingState == 2) {
    HideCursor();
    SetColorMode(platform::kRop2CopyPen, 2);
    DrawMarker(1, s.X, s.Y);
    SetColorMode(platform::kRop2CopyPen, 4);
    DrawMarker(4, s.X, s.Y);
    ResetWriteMode();
  }
  ReplacePickedContour(SplitContour(c, k, s));
  UpdateCurrentLayerCount();
}

void CloseContour() {
  if (!Deselect()) return;
  TProfilePointRec click;
  if (!ClickedPoint(GetTextRaw(kTextCloseContour), click)) return;
  SaveUndo(kUndoCurrentLayer);
  const TRecordList c = PickContourRecords(click, kPickDraw | kPickCut);
  if (c.empty()) return;
  // Needed even when ClosedContour changed nothing, because the pick has cut the contour out of
  // the layer.
  ReplacePickedContour(ClosedContour(c));
  UpdateCurrentLayerCount();
}

void JoinAtIntersection() {
  TProfilePointRec click;
  int32_t i1 = 0;
  const TRecordList c = PickSegmentForEdit(7, GetText(kTextFirstSegment, -29), click, i1);
  if (c.empty()) return;
  const int32_t n = int32_t(c.size());
  bool ok = i1 >= 1 && i1 < n;
  if (ok) DrawPickedSegment(c, i1);
  int32_t i2 = 0;
  TElementRec x{};
  ok = ok && ClickedPoint(GetText(kTextSecondSegment, -29), click);
  if (ok) {
    i2 = NearestSegmentEnd(click);
    const TElementRec s1[2] = {c[size_t(i1 - 1)], c[size_t(i1)]};
    // Neighbouring segments, such as 2 and 3, already meet in a shared record, so the indices must
    // differ by at least 2.
    ok = i2 >= 1 && i2 < n && std::abs(i1 - i2) >= 2;
    if (ok) {
      const TElementRec s2[2] = {c[size_t(i2 - 1)], c[size_t(i2)]};
      ok = LineCrossing(s1, s2, x);
    }
  }
  if (!ok) {
    PutPickedContourBack();
    return;
  }
  DrawPickedSegment(c, i2);
  if (DrawingState == 2) {
    HideCursor();
    SetColorMode(platform::kRop2CopyPen, kEditMarkColour);
    // In either click order, record i1 - 1 comes last before X in the new contour and record i2
    // first after it, so these two lines show the new corner.
    MoveToWorld(c[size_t(i1 - 1)].X, c[size_t(i1 - 1)].Y);
    LineToWorld(x.X, x.Y);
    LineToWorld(c[size_t(i2)].X, c[size_t(i2)].Y);
    ResetWriteMode();
  }
  ReplacePickedContour(JoinedAtCrossing(c, i1, i2, x));
  UpdateCurrentLayerCount();
}

}  // namespace zarn
