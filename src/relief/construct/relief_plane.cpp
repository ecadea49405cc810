/*
 * Fills the inside of closed contours with the heights of a plane through three points or of a
 * surface over four. The command and the recompute run through the construction kind built by
 * PlaneKind, whose callbacks share one static TPlaneState; ComputePlane reaches the same kernel
 * without that frame. PlaneKernel loads the selection, makes the points absolute, fills in heights
 * taken from the relief and then calls PlaneFill or QuadFill, in that order. A fill that refuses
 * its input leaves a pending code, which ReportPlaneCode must afterwards turn into a warning and
 * clear.
 */
#include "relief/construct/relief_plane.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/point_markers.h"
#include "foundation/checked_files.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_span_scan.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/construct/relief_kinds.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -995;
constexpr int16_t kTitleText = 1949;
constexpr int16_t kCoordinatesText = 7800;
constexpr int16_t kZCaptionText = 241;
constexpr int16_t kUnusablePointsText = 302;
constexpr int16_t kTooFewRecordsWarning = 9729;
constexpr int16_t kMarkerColour = 12;
constexpr int16_t kEditMarkerColour = 14;
constexpr int16_t kZRow = 6;
constexpr uint8_t kPickKeyExit = 9;
constexpr uint8_t kUnknownHeightExit = 10;
// Lies below kFromRelief, so a height set to this value fails every "Z > kFromRelief" test: it
// shows as "?" and is looked up when computing.
constexpr float kUnknownHeight = -10000.0f;
constexpr float kFromRelief = -9999.0f;
constexpr uint8_t kActiveColours = 17, kUnusedColours = 19;
// Items 1 to 8 belong to the points, an odd number for X/Y and the following even one for Z, so
// these two come after them.
constexpr int32_t kItemForm = 10, kItemLetter = 9, kLastOwnItem = 10;

// The values shared by the callbacks of the kind. While p.Coordinates is 'r', the X and Y of P1 to
// P3 in p are offsets from box.Min, so p, its letter and box must be kept in step.
struct TPlaneState {
  TInclinedPlaneProps p;
  bool three = true;
  bool markers = false;  // the point markers stand on the screen
  TBoxRec box{};         // the selection's box (relative points)
  TReliefKindRow row;    // the kind's row, its accept picture by the form
};

TPlaneState& State() {
  static TPlaneState s;
  return s;
}

// Returns a reference, so callers change the point in place; an index other than 0 to 2 gives P4.
TElementRec& PointOf(TInclinedPlaneProps& p, int32_t i) {
  return i == 0 ? p.P1 : i == 1 ? p.P2 : i == 2 ? p.P3 : p.P4;
}

int32_t UsedPoints(bool three) { return three ? 3 : 4; }

// P1 to P3 shifted by the box corner (relative mode); P4 is always absolute.
void ShiftPoints(TInclinedPlaneProps& p, const TBoxRec& box, float sign) {
  // A sign of 1 turns relative points into absolute ones, -1 the reverse. With box.Min at (10,
  // 20), a relative P1 of (5, 0) becomes (15, 20).
  for (int32_t i = 0; i < 3; ++i) {
    TElementRec& r = PointOf(p, i);
    r.X += sign * box.Min.X;
    r.Y += sign * box.Min.Y;
  }
}

// Works on a copy, so the caller's points stay in their own form; a letter other than 'r' means
// they are absolute already.
TInclinedPlaneProps AbsolutePoints(const TInclinedPlaneProps& p, char letter, const TBoxRec& box) {
  TInclinedPlaneProps a = p;
  if (letter == 'r') ShiftPoints(a, box, 1.0f);
  return a;
}

std::string PointEntry(int32_t i, const TElementRec& r) {
  std::string x, y;
  RealToText(0, 2, x, r.X);
  RealToText(7, 2, y, r.Y);
  return "P" + std::to_string(i + 1) + "= " + x + "/" + y;
}

std::string ZEntry(int32_t i, const TElementRec& r) {
  // The comparison is strict, as in ResolveHeights: exactly -9999 still counts as a height from
  // the relief.
  return "Z" + std::to_string(i + 1) + "= " +
         (r.Z > kFromRelief ? ConstructionValueText(r.Z) : std::string("?"));
}

std::string FormText(bool three) { return GetText(kTitleText, -30) + (three ? " 3Pt." : " 4Pt."); }
const char* FormPicture(bool three) { return three ? "PSchraege3P" : "PSchraege4P"; }

// Markers stand at absolute positions and are numbered by point index, the number
// RestoreMarkerBackground takes later. Setting the flag keeps the menu entries from drawing them a
// second time.
void DrawMarkers(TPlaneState& s) {
  TInclinedPlaneProps a = AbsolutePoints(s.p, s.p.Coordinates, s.box);
  for (int32_t i = 0; i < UsedPoints(s.three); ++i) {
    const TElementRec& r = PointOf(a, i);
    DrawPointMarker(TProfilePointRec{kOpDraw, r.X, r.Y}, kMarkerColour, int16_t(i), r.Z);
  }
  s.markers = true;
}

void RemoveMarkers(TPlaneState& s) {
  if (!s.markers) return;
  // Runs against the drawing order, so that where markers overlap, the background saved last is
  // put back first.
  for (int16_t i = 3; i >= 0; --i) RestoreMarkerBackground(i);
  s.markers = false;
}

// The points must be absolute by now, since X and Y are used as the place to look up. Points
// beyond used keep their marker value.
void ResolveHeights(TInclinedPlaneProps& a, int32_t used) {
  for (int32_t i = 0; i < used; ++i) {
    TElementRec& r = PointOf(a, i);
    if (r.Z > kFromRelief) continue;
    float z = r.Z;  // the record is packed
    ReliefPickers().HeightAtPoint(z, r.X, r.Y);
    r.Z = z;
  }
}

// The kernel run of both forms on the frame's raster.
void PlaneKernel(TReliefRaster& raster, TInclinedPlaneProps& points, char letter, bool three,
                 bool show, bool keepHeights) {
  std::vector<TElementRec> records;
  TBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  // Uses the box of the selection just loaded and not the one in TPlaneState, which ComputePlane
  // does not set.
  TInclinedPlaneProps a = AbsolutePoints(points, letter, box);
  const int32_t used = UsedPoints(three);
  ResolveHeights(a, used);
  // Only Z is copied back: a holds absolute X and Y, while points may still be relative.
  if (keepHeights)
    for (int32_t i = 0; i < used; ++i) PointOf(points, i).Z = PointOf(a, i).Z;
  if (three)
    PlaneFill(raster, records, count, box, a, show ? 1 : 0);
  else
    QuadFill(raster, records, count, box, a, show ? 1 : 0);
}

void ComputePlane(TInclinedPlaneProps& points, uint8_t mode, char letter, uint8_t show,
                  bool three) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  // A failed create skips the kernel but not the finish. The kernel's code is reported only after
  // the finish, so it is still pending while the raster is being finished.
  if (PendingErrorCode == 0) PlaneKernel(raster, points, letter, three, show != 0, true);
  ReliefRasterFinish(raster, keep, mode);
  ReportPlaneCode();
}

// One crossing of a row with an edge line of the four-point surface.
struct TEdgeCrossing {
  double X, Z;
};

std::vector<TEdgeCrossing> RowEdgeCrossings(const TInclinedPlaneProps& p, double y) {
  // With the points as PlaneKind first places them, these are the top, right, bottom and left
  // edges. P4 lies opposite P1, so P2 and P3 each join both of them.
  const std::array<std::pair<const TElementRec*, const TElementRec*>, 4> edges{
      {{&p.P1, &p.P2}, {&p.P2, &p.P4}, {&p.P3, &p.P4}, {&p.P1, &p.P3}}};
  std::vector<TEdgeCrossing> c;
  for (const auto& [a, b] : edges) {
    const double dy = double(b->Y) - a->Y;
    // A level edge has no single crossing with a row and would divide by zero. For an upright
    // rectangle this leaves the left and right edges, two crossings per row.
    if (dy == 0) continue;
    // t is not limited to 0 to 1, so a row beyond an edge's ends uses the extended line: for an
    // edge from Y 0 to 10, row 15 gives t = 1.5.
    const double t = (y - a->Y) / dy;
    c.push_back({a->X + t * (double(b->X) - a->X), a->Z + t * (double(b->Z) - a->Z)});
  }
  // Stable, so crossings with equal X keep the order of the edges and QuadHeight's choice between
  // them does not vary.
  std::stable_sort(c.begin(), c.end(),
                   [](const TEdgeCrossing& u, const TEdgeCrossing& v) { return u.X < v.X; });
  return c;
}

// Needs at least one crossing, sorted by X; QuadFill leaves the row before calling when there are
// none.
double QuadHeight(const std::vector<TEdgeCrossing>& c, double x) {
  const size_t n = c.size();
  if (n == 1) return c[0].Z;
  size_t j = 0;
  while (j < n && c[j].X < x) ++j;
  // Picks the pair of crossings around x, or the outermost pair when x lies outside them, which
  // then extrapolates. With crossings at 0, 10 and 20, x = 12 gives j = 2 and the pair 10 and 20;
  // x = 25 gives j = 3 and the same pair.
  const size_t a = j == 0 ? 0 : j == n ? n - 2 : j - 1;
  const TEdgeCrossing &u = c[a], &v = c[a + 1];
  // Two edge lines meeting on this row: the first crossing's height.
  if (v.X == u.X) return u.Z;
  // Linear between the pair: with Z 2 at X 0 and Z 6 at X 10, x = 5 gives 4.
  return u.Z + (x - u.X) * (v.Z - u.Z) / (v.X - u.X);
}

TConstructionKind PlaneKind() {
  TPlaneState& s = State();
  // The row is copied so that its picture can follow the form without changing the kind table. It
  // lives in the static state because k.Row keeps a pointer to it.
  s.row = *FindReliefKind(kKindCode);
  s.row.Picture = FormPicture(s.three);
  TConstructionKind k;
  k.Row = &s.row;
  k.Title = FormText(s.three);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.CombineOptions = (kLastOwnItem + 1) | kCombineScale;
  // The surface is computed before the outline is joined.
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &s.p.Mode;
  k.Read = [&s](int32_t n) {
    // Read for new and stored objects alike, since the starting points, the relative coordinates
    // and the markers depend on it.
    GetFileBox(kSelectionFile, true, s.box);
    if (n > 0) {
      s.p.Coordinates = 'a';
      ReadInclinedPlaneProperties(n, s.p);
      // The stored object decides the form, overriding the one set by the command; the title and
      // picture chosen above are renewed when the entries are built.
      s.three = s.p.ThreePoint();
      return;
    }
    s.p = TInclinedPlaneProps{};
    const TBoxRec& b = s.box;
    // A new plane starts level at Z 0 on the corners of the selection's box: P1 upper left, P2
    // upper right, P3 lower left and, in the four-point form, P4 lower right.
    s.p.P1 = {kOpDraw, b.Min.X, b.Max.Y, 0};
    s.p.P2 = {kOpDraw, b.Max.X, b.Max.Y, 0};
    s.p.P3 = {kOpDraw, b.Min.X, b.Min.Y, 0};
    if (!s.three) s.p.P4 = {kOpDraw, b.Max.X, b.Min.Y, 0};
  };
  k.Entries = [&s](TMenuRec& menu, const TConstructionRun&) {
    if (!s.markers) DrawMarkers(s);
    menu.Title = FormText(s.three);
    s.row.Picture = FormPicture(s.three);
    for (int32_t i = 0; i < 4; ++i) {
      const size_t xy = size_t(2 * i + 1), z = xy + 1;
      const TElementRec& r = PointOf(s.p, i);
      // In the three-point form the rows of P4 stay in the menu without values, so the item
      // numbers after them do not move.
      if (i == 3 && s.three) {
        menu.Items[xy] = "P4= ";
        menu.Items[z] = "Z4= ";
        menu.Colours[xy] = menu.Colours[z] = kUnusedColours;
        continue;
      }
      menu.Items[xy] = PointEntry(i, r);
      menu.Icons[xy] = "PPosEingabe";
      menu.Items[z] = ZEntry(i, r);
      menu.Icons[z] = "PPosEingBl";
      if (i == 3) menu.Colours[xy] = menu.Colours[z] = kActiveColours;
    }
    menu.Items[kItemLetter] = GetText(kCoordinatesText, -30) + " " + std::string(1, s.p.Coordinates);
    menu.Icons[kItemLetter] = "SchiebeXY";
    menu.Items[kItemForm] = FormText(s.three);
    menu.Icons[kItemForm] = FormPicture(s.three);
    return kLastOwnItem;
  };
  k.Choose = [&s](int32_t item, TConstructionRun&) {
    if (item >= 1 && item <= 8) {
      // Maps items to points in pairs: 5 and 6 both give index 2, which is P3.
      const int32_t i = (item - 1) / 2;
      TElementRec& r = PointOf(s.p, i);
      // P4 is absolute even under the letter 'r', so it must not be shifted by the box corner.
      const bool relative = s.p.Coordinates == 'r' && i < 3;
      if (item % 2 == 1) {
        // The point is placed where it stands on the screen.
        RemoveMarkers(s);
        if (relative) r.X += s.box.Min.X, r.Y += s.box.Min.Y;
        EditPointXYZ(r, uint8_t(i), -1);
        if (relative) r.X -= s.box.Min.X, r.Y -= s.box.Min.Y;
        DrawMarkers(s);
        return;
      }
      const float x = relative ? r.X + s.box.Min.X : r.X, y = relative ? r.Y + s.box.Min.Y : r.Y;
      const TProfilePointRec at{kOpDraw, x, y};
      RestoreMarkerBackground(int16_t(i));
      DrawPointMarker(at, kEditMarkerColour, int16_t(i), r.Z);
      uint8_t exit = 0;
      // A "?" height has no number to show, so the spinner starts from 0.
      float z = r.Z > kFromRelief ? r.Z : 0.0f;
      AskRealSpinner(GetText(kZCaptionText, -39), kZRow, z, -1000.0f, 1000.0f, 0.1f, exit);
      // Both special exits replace the typed value: one by a height picked in the relief, the
      // other by the marker that has the height looked up at computing time.
      if (exit == kPickKeyExit)
        ReliefPickers().PickHeight(0, 1, z);
      if (exit == kUnknownHeightExit) z = kUnknownHeight;
      r.Z = z;
      RestoreMarkerBackground(int16_t(i));
      DrawPointMarker(at, kMarkerColour, int16_t(i), r.Z);
      ClearStatusLine();
      return;
    }
    if (item == kItemLetter) {
      RemoveMarkers(s);
      const bool toRelative = s.p.Coordinates != 'r';
      // The points stay where they are on the drawing and only their numbers change, so the shift
      // and the change of letter belong together; either one alone would move P1 to P3.
      ShiftPoints(s.p, s.box, toRelative ? -1.0f : 1.0f);
      s.p.Coordinates = toRelative ? 'r' : 'a';
      DrawMarkers(s);
    } else if (item == kItemForm) {
      // The markers go before the form changes, because the form decides how many are drawn.
      RemoveMarkers(s);
      s.three = !s.three;
      // A P4 at (0, 0) counts as not placed yet and gets the lower right corner of the box; its Z
      // is kept.
      if (!s.three && s.p.P4.X == 0 && s.p.P4.Y == 0)
        s.p.P4 = {kOpDraw, s.box.Max.X, s.box.Min.Y, s.p.P4.Z};
      DrawMarkers(s);
    }
  };
  k.Accept = [&s](TConstructionRun& run) {
    RemoveMarkers(s);
    if (run.NewObject != 0 && s.three) s.p.P4 = TElementRec{};
    return true;
  };
  k.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    // Looked-up heights are stored only for a new object. With NewObject 0 a "?" stays in the
    // properties, so the height is taken from the relief again at each such run.
    PlaneKernel(raster, s.p, s.p.Coordinates, s.three, run.Show, run.NewObject != 0);
  };
  k.Write = [&s] {
    ReportPlaneCode();
    // Clears a P4 left from switching forms, also for a re-edited object, which Accept does not
    // cover. The stored P4 decides the form at the next read.
    if (s.three) s.p.P4 = TElementRec{};
    WriteInclinedPlaneProperties(kSelectionFile, s.p);
  };
  return k;
}

}  // namespace

// Clearing the code lets several callers report in turn: after Write has shown the warning, the
// call at the end of the command finds nothing pending.
void ReportPlaneCode() {
  if (PendingErrorCode == kTooFewRecordsCode) {
    ShowWarning(GetText(kTooFewRecordsWarning, -39));
    PendingErrorCode = 0;
  } else if (PendingErrorCode == kUnusablePointsCode) {
    ShowWarning(GetText(kUnusablePointsText, -39));
    PendingErrorCode = 0;
  }
}

void PlaneFill(TReliefRaster& raster, std::span<const TElementRec> records, int32_t count,
               const TBoxRec& box, const TInclinedPlaneProps& points, uint8_t show) {
  // The smallest closed contour, a triangle, takes four records: the move-to and three lines, the
  // last one back to the start.
  if (count < 4) {
    PendingErrorCode = kTooFewRecordsCode;
    return;
  }
  TElementRec frame[2];
  CurrentReliefFrame(frame, false);
  // A relief one cell wide (or high) has no extent to spread the rise over:
  // it is taken over 1 mm, so the slopes stay the plane's.
  double width = double(frame[1].X) - frame[0].X, height = double(frame[1].Y) - frame[0].Y;
  if (!(width > 0)) width = 1;
  if (!(height > 0)) height = 1;
  TBoxRec reliefBox{};
  reliefBox.Min = {kOpBoxMin, frame[0].X, frame[0].Y};
  reliefBox.Max = {kOpBoxMax, float(frame[0].X + width), float(frame[0].Y + height)};
  const TElementRec &p1 = points.P1, &p2 = points.P2, &p3 = points.P3;
  float riseX = 0, riseY = 0;
  if (!PlaneRiseAcrossBox({p1.X, p1.Y}, {p2.X, p2.Y}, {p3.X, p3.Y}, p1.Z, p2.Z, p3.Z, reliefBox,
                          riseX, riseY)) {
    PendingErrorCode = kUnusablePointsCode;
    return;
  }
  // Turns the rise over the whole box into a slope per mm: a rise of 5 over a width of 100 gives
  // 0.05, so a place 20 mm to the right of P1 lies 1 higher.
  const double a = riseX / width, b = riseY / height;
  auto z = [&](double x, double y) { return p1.Z + a * (x - p1.X) + b * (y - p1.Y); };
  const double h = raster.Header.HeightStep;
  ScanContourSpans(raster, records, count, box, show != 0, TScanLines::kTenth,
                   [&](int16_t* cells, float y, float xl, float xr, int32_t cl, int32_t cr) {
                     const int32_t n = cr - cl;
                     // A span within a single cell is left out, as the step below divides by n.
                     if (n <= 0) return;
                     const double zl = z(xl, y), zr = z(xr, y);
                     // The step is in height counts per cell. From zl 1 to zr 2 over n = 10 cells
                     // with h = 0.01, v starts at 100 and grows by 10, reaching 200 at cell cr.
                     const double step = (zr - zl) / (n * h);
                     double v = zl / h;
                     for (int32_t k = 0; k <= n; ++k, v += step)
                       cells[cl + k] = HeightToCount(v);
                   });
}

void QuadFill(TReliefRaster& raster, std::span<const TElementRec> records, int32_t count,
              const TBoxRec& box, const TInclinedPlaneProps& points, uint8_t show) {
  const TElementRec &p1 = points.P1, &p2 = points.P2, &p3 = points.P3, &p4 = points.P4;
  if (!(p1.X < p2.X) && p3.X < p4.X && p4.Y < p1.Y) {
    PendingErrorCode = kUnusablePointsCode;
    return;
  }
  if (count < 4) {
    PendingErrorCode = kTooFewRecordsCode;
    return;
  }
  const TReliefHeader& hd = raster.Header;
  const float h = hd.HeightStep;
  ScanContourSpans(raster, records, count, box, show != 0, TScanLines::kTenth,
                   [&](int16_t* cells, float y, float, float, int32_t cl, int32_t cr) {
                     // The crossings depend only on y, so they are worked out once per span and
                     // then serve all its cells.
                     const std::vector<TEdgeCrossing> c = RowEdgeCrossings(points, y);
                     // Happens when all four edges are level; the row is then left as it was.
                     if (c.empty()) return;
                     for (int32_t i = cl; i <= cr; ++i) {
                       const double x = double(i) * hd.CellX + hd.OriginX;
                       const int16_t v = HeightToCount(QuadHeight(c, x), h);
                       // Cells that are already higher keep their value, unlike in PlaneFill,
                       // which overwrites.
                       if (v > cells[i]) cells[i] = v;
                     }
                   });
}

void ComputePlaneThreePoints(TInclinedPlaneProps& points, uint8_t mode, char letter,
                             uint8_t show) {
  ComputePlane(points, mode, letter, show, true);
}

void ComputePlaneFourPoints(TInclinedPlaneProps& points, uint8_t mode, char letter,
                            uint8_t show) {
  ComputePlane(points, mode, letter, show, false);
}

void ReliefPlaneCommand(uint8_t newObject, uint8_t threePoints) {
  TPlaneState& s = State();
  // Must be set before PlaneKind is called, which takes the title and the picture from it.
  s.three = threePoints != 0;
  s.markers = false;
  RunConstructionCommand(PlaneKind(), newObject);
  // Accept removes the markers, but a cancelled run leaves them standing. Their backgrounds have
  // to be restored before FreePointMarkers releases them.
  RemoveMarkers(s);
  FreePointMarkers();
  ReportPlaneCode();
}

// Needs no form argument: for a stored object the Read callback sets three from its properties.
void RecomputeReliefPlane(int32_t n) {
  TPlaneState& s = State();
  s.markers = false;
  RunRecomputeFrame(PlaneKind(), n);
  ReportPlaneCode();
}

}  // namespace zarn
