/*
 * Edits a contour, or a stretch of one, as a smooth curve through its points while an XOR overlay
 * shows the result. EditSectionSpline cuts the contour from the layer and passes the stretch
 * between two clicks on in a scratch file; RunSplineEditor loads it into a point list, runs the
 * command loop and writes back the curve or the bare points. The caller then joins the stretch to
 * the remaining records and replaces the contour. List entries 0 and n are direction handles, 1 to
 * n - 1 the points. The overlay must be hidden before the list changes, since only an identical
 * second draw erases it.
 */
#include "drawing/section_spline.h"

#include <algorithm>
#include <cmath>

#include "drawing/contour_picking.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/spline_smoothing.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

TSplineEditorShell SplineEditorShell;

namespace {

constexpr int16_t kTextFirstEnd = 50;
constexpr int16_t kTextSecondEnd = 51;
constexpr int16_t kTextSidePoint = 52;
constexpr int16_t kTextPickPoint = 32;
constexpr int16_t kTextPlaceHandle = 1229;
constexpr int16_t kTextPlacePoint = 1230;
constexpr int16_t kTextPerSpan = 1231;
constexpr int16_t kTextTooManyToSmooth = 1232;
constexpr int16_t kTextTooFewToThin = 1233;
constexpr int16_t kTextUnsuitable = 1234;
constexpr int16_t kTextOpenOuter = 1235;
constexpr int16_t kTextTooShort = 1236;
constexpr int32_t kLoadLimit = 4999;
constexpr float kStartResolution = 4800.0f;
constexpr float kHandleDistance = 2.0f;
constexpr float kClosedTolerance = 0.001f;
constexpr uint16_t kPerSpanMin = 2, kPerSpanMax = 80;
constexpr const char* kStretchFile = "VekAR3.TMP";
constexpr const char* kRebuiltFile = "VekAR4.TMP";

double Dist(PointXY a, PointXY b) { return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y); }

TProfilePointRec At(const TProfilePointRec& p, const TProfilePointRec& q, double f) {
  return TProfilePointRec{kOpDraw, float(p.X + (q.X - p.X) * f), float(p.Y + (q.Y - p.Y) * f)};
}

// from + 2 * unit(towards - from); from itself when there is no direction.
TProfilePointRec HandleFrom(PointXY from, double dx, double dy) {
  const double l = std::hypot(dx, dy);
  if (l <= 0) return TProfilePointRec{kOpDraw, from.X, from.Y};
  return TProfilePointRec{kOpDraw, float(from.X + kHandleDistance * dx / l),
                          float(from.Y + kHandleDistance * dy / l)};
}

// The handle at P1 from the next two points P2 and P3.
TProfilePointRec OpenEndHandle(PointXY p1, PointXY p2, PointXY p3) {
  // Mirrors P3 through P2 to M, drops M onto the line P1-P2 and goes a quarter of that distance
  // past the line to C; the handle leaves P1 in the direction P2 to C. For (0,0), (4,0), (8,4): M
  // = (0,-4), u = 0, C = (0,1), direction (-4,1), handle about (-1.94, 0.49).
  const double mx = 2.0 * p2.X - p3.X, my = 2.0 * p2.Y - p3.Y;
  const double dx = double(p2.X) - p1.X, dy = double(p2.Y) - p1.Y;
  const double l2 = dx * dx + dy * dy;
  const double u = l2 > 0 ? ((mx - p1.X) * dx + (my - p1.Y) * dy) / l2 : 0.0;
  double cx = p3.X, cy = p3.Y;
  // A foot beyond P2 (u > 1) means that the contour turns back at P2; C then stays at P3.
  if (u <= 1) {
    const double fx = p1.X + u * dx, fy = p1.Y + u * dy;
    cx = fx + (fx - mx) / 4;
    cy = fy + (fy - my) / 4;
  }
  double hx = cx - p2.X, hy = cy - p2.Y;
  // No direction at all: the line from P2 back through P1.
  if (std::hypot(hx, hy) <= 0) {
    hx = -dx;
    hy = -dy;
  }
  return HandleFrom(p1, hx, hy);
}

// The absolute cross product, without the halving: (0,0), (4,0), (4,3) gives 12 for an area of 6.
double TwiceArea(const TProfilePointRec& a, const TProfilePointRec& b, const TProfilePointRec& c) {
  return std::fabs((double(b.X) - a.X) * (double(c.Y) - a.Y) -
                   (double(b.Y) - a.Y) * (double(c.X) - a.X));
}

// Measures to the endless line through a and b, not to the segment; when a and b coincide it is
// the distance to a.
double LineDistance(const TProfilePointRec& p, const TProfilePointRec& a,
                    const TProfilePointRec& b) {
  const double l = Dist(a, b);
  if (l <= 0) return Dist(p, a);
  return TwiceArea(a, b, p) / l;
}

void Compact(TSplineList& list, const std::vector<bool>& removed) {
  TSplineList kept;
  for (size_t i = 0; i < list.size(); ++i)
    if (!removed[i]) kept.push_back(list[i]);
  list.swap(kept);
}

// --- The mode ---------------------------------------------------------------------------

struct SplineEditor {
  TSplineList list;
  float firstZ = 0.0f;
  uint16_t perSpan = 4;
  float resolution = kStartResolution;
  // True while the overlay is on the screen. Show and Hide both call the same XOR drawing, so this
  // flag is what keeps a repeated Show from erasing it.
  bool shown = false;

  int32_t N() const { return int32_t(list.size()) - 1; }

  void DrawOverlay() {
    if (DrawingState != 2 || list.size() < 2) return;
    HideCursor();
    SetColorMode(platform::kRop2XorPen, kEditMarkColour);
    for (int32_t i = 1; i < N(); ++i) DrawMarker(1, list[size_t(i)].X, list[size_t(i)].Y);
    DrawMarker(8, list.front().X, list.front().Y);
    DrawMarker(8, list.back().X, list.back().Y);
    ResetWriteMode();
    DrawXorPolyline({list[1], list[0]}, kEditMarkColour);
    DrawXorPolyline({list[size_t(N() - 1)], list.back()}, kEditMarkColour);
    std::vector<PointXY> curve;
    for (const TElementRec& r : SplineCurve(list, perSpan)) curve.emplace_back(r);
    DrawXorPolyline(curve, kEditMarkColour);
  }
  void Show() {
    if (!shown) DrawOverlay();
    shown = true;
  }
  void Hide() {
    if (shown) DrawOverlay();
    shown = false;
  }

  // Every edit but thinning brings the thinning back to the set resolution.
  void ResetResolution() {
    // A stored value that is not finite or is below 1 becomes 1, which keeps the division in Thin
    // valid.
    float value = 0;
    ReadSection(23, &value, sizeof value);
    resolution = std::isfinite(value) && value >= 1 ? float(std::nearbyint(value)) : 1.0f;
  }

  bool PickEntry(int32_t& s) {
    TProfilePointRec p;
    if (!ClickedPoint(GetTextRaw(kTextPickPoint), p)) return false;
    // The entry can be a handle, or -1 when nothing is near enough, so callers check the range of
    // s before using it.
    s = NearestSplineEntry(list, p);
    return true;
  }

  // The point at s follows the pointer between its neighbours; false when
  // cancelled.
  bool PlacePoint(int32_t s, TSplineList& edited) {
    // Needs a neighbour on both sides of s. It works on the caller's copy, so a cancelled
    // placement leaves the list and its overlay as they were; two typed values override the
    // pointer.
    ShowInputPrompt(GetText(kTextPlacePoint, -29));
    WaitMouseRelease();
    ClearKeyQueue();
    std::string text;
    PointXY v(edited[size_t(s)]);
    const uint8_t button = FollowWithBand(edited[size_t(s - 1)], edited[size_t(s + 1)], v, text);
    ClearStatusLine();
    if (button != kButtonLeft) return false;
    TypedPoint(text, v);
    edited[size_t(s)] = TProfilePointRec{edited[size_t(s)].Op, v.X, v.Y};
    return true;
  }

  void DeletePoint() {
    int32_t s = 0;
    // At N() = 4 only three points are left, the fewest LoadSplineList accepts, so none may go.
    // The handles and the two end points are refused too: with N() = 8 only entries 2 to 6 can be
    // deleted.
    if (N() <= 4 || !PickEntry(s) || s <= 1 || s >= N() - 1) return;
    Hide();
    list.erase(list.begin() + s);
    ResetResolution();
    Show();
  }

  void InsertPoint() {
    if (N() > kLoadLimit) return;
    TProfilePointRec p;
    if (!ClickedPoint(GetTextRaw(kTextPickPoint), p)) return;
    const int32_t s = NearestSplineSegment(list, p);
    if (s < 2) return;
    TSplineList edited = list;
    // Segment s runs from point s - 1 to point s, so inserting before s puts the new point between
    // them.
    edited.insert(edited.begin() + s, TProfilePointRec{kOpDraw, p.X, p.Y});
    if (!PlacePoint(s, edited)) return;
    Hide();
    list.swap(edited);
    ResetResolution();
    Show();
  }

  void MovePoint() {
    int32_t s = 0;
    if (!PickEntry(s)) return;
    // A handle swings about its own end point, entry 1 or N() - 1, with a single band line. Those
    // end points themselves fall through to the last branch and cannot be moved, so an edited
    // stretch still meets the rest of its contour.
    if (s == 0 || s == N()) {
      const PointXY end(list[size_t(s == 0 ? 1 : N() - 1)]);
      ShowInputPrompt(GetText(kTextPlaceHandle, -29));
      WaitMouseRelease();
      ClearKeyQueue();
      std::string text;
      PointXY v(list[size_t(s)]);
      const uint8_t button = FollowWithBand(end, end, v, text, false);
      ClearStatusLine();
      if (button != kButtonLeft) return;
      TypedPoint(text, v);
      Hide();
      list[size_t(s)] = TProfilePointRec{kOpDraw, v.X, v.Y};
    } else if (s > 1 && s < N() - 1) {
      TSplineList edited = list;
      if (!PlacePoint(s, edited)) return;
      Hide();
      list.swap(edited);
    } else {
      return;
    }
    ResetResolution();
    Show();
  }

  void Smooth() {
    TSplineList edited = list;
    if (!SmoothSplineList(edited)) {
      ShowErrorText(GetText(kTextTooManyToSmooth, -39));
      return;
    }
    Hide();
    list.swap(edited);
    ResetResolution();
    Show();
  }

  void Thin() {
    TSplineList edited = list;
    // The tolerance is 25.4 / resolution: 4800 gives about 0.0053. Halving the resolution after
    // each pass doubles it, so repeated thinning removes progressively more until another edit
    // resets it.
    if (!ThinSplineList(edited, 25.4f / resolution)) {
      ShowErrorText(GetText(kTextTooFewToThin, -39));
      return;
    }
    Hide();
    list.swap(edited);
    resolution /= 2;
    Show();
  }

  void SetPerSpan() {
    TSpinnerRec spinner;
    spinner.Value = perSpan;
    spinner.Min = kPerSpanMin;
    spinner.Max = kPerSpanMax;
    spinner.Step = 1;
    ShowStatusSpinner(GetText(kTextPerSpan, -29), spinner);
    WaitMouseRelease();
    do {
      RunStatusSpinner(spinner);
    } while (MouseButtonState == kButtonNone);
    ClearStatusLine();
    if (MouseButtonState != kButtonLeft) return;
    float value = spinner.Value;
    if (!spinner.Text.empty()) {
      int16_t errorPos = 0;
      const float typed = EvalNumberInput(spinner.Text, errorPos);
      if (errorPos == 0) value = typed;
    }
    // Typed input is rounded and held to the range, so 200 becomes 80. An unchanged count returns
    // before Hide and leaves the thinning resolution alone.
    const uint16_t n = uint16_t(std::clamp<long>(std::lround(value), kPerSpanMin, kPerSpanMax));
    if (n == perSpan) return;
    Hide();
    perSpan = n;
    ResetResolution();
    Show();
  }

  bool Write(const std::string& fileName, bool curve) {
    TRecordList out;
    if (curve) {
      out = SplineCurve(list, perSpan);
    } else {
      for (int32_t i = 1; i < N(); ++i)
        out.push_back(TElementRec{list[size_t(i)].Op, list[size_t(i)].X, list[size_t(i)].Y, 0.0f});
    }
    if (out.empty()) return false;
    // The list carries no heights. Only the height of the move record is kept, and the other
    // records are written with Z = 0.
    if (out[0].Op == kOpMove) out[0].Z = firstZ;
    if (!WriteRecordFile(fileName, out)) return false;
    DrawElementFile(fileName, platform::kRop2CopyPen, CurrentLayerColour(), 0);
    return true;
  }
};

// Appends the records a .. b of c to out (nothing when b < a).
void AppendRange(TRecordList& out, const TRecordList& c, int32_t a, int32_t b) {
  for (int32_t i = std::max(a, 0); i <= b && i < int32_t(c.size()); ++i) out.push_back(c[size_t(i)]);
}

}  // namespace

bool LoadSplineList(const TRecordList& records, TSplineList& list) {
  // Entry 0 is a placeholder that ComputeEndHandles fills once the points and the closing entry
  // are in the list.
  list.assign(1, TProfilePointRec{kOpDraw, 0, 0});
  bool moveSeen = false;
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) {
      // A second move record would start another contour, so the file is refused. Records other
      // than moves and draws are skipped.
      if (moveSeen) return false;
      moveSeen = true;
    } else if (r.Op != kOpDraw && r.Op != kOpDraw3D) {
      continue;
    }
    if (int32_t(list.size()) >= kLoadLimit) return false;
    list.push_back(TProfilePointRec{r.Op, r.X, r.Y});
  }
  const size_t n = list.size() - 1;  // the loaded points
  if (n < 3) return false;
  // The handles take their direction from the first and last spans, so a zero-length span at
  // either end is refused.
  if (SamePoint(list[1], list[2]) || SamePoint(list[n - 1], list[n])) return false;
  list.push_back(TProfilePointRec{kOpDraw, 0, 0});
  ComputeEndHandles(list);
  return true;
}

void ComputeEndHandles(TSplineList& list) {
  const int32_t n = int32_t(list.size()) - 1;
  if (n < 4) return;
  const TProfilePointRec& first = list[1];
  const TProfilePointRec& last = list[size_t(n - 1)];
  if (std::fabs(first.X - last.X) <= kClosedTolerance &&
      std::fabs(first.Y - last.Y) <= kClosedTolerance) {
    const TProfilePointRec& before = list[size_t(n - 2)];
    const TProfilePointRec& after = list[2];
    // On a closed contour each handle points to the neighbour on the other side of the join: the
    // first towards the last but one point, the last towards the second. The curve therefore sees
    // the same surroundings from both ends.
    list[0] = HandleFrom(first, double(before.X) - first.X, double(before.Y) - first.Y);
    list[size_t(n)] = HandleFrom(last, double(after.X) - last.X, double(after.Y) - last.Y);
    return;
  }
  list[0] = OpenEndHandle(list[1], list[2], list[3]);
  list[size_t(n)] = OpenEndHandle(list[size_t(n - 1)], list[size_t(n - 2)], list[size_t(n - 3)]);
}

TRecordList SplineCurve(const TSplineList& list, uint16_t perSpan) {
  TRecordList out;
  const int32_t n = int32_t(list.size()) - 1;
  if (n < 4) return out;
  auto rec = [&](int32_t i) {
    return TElementRec{kOpDraw, list[size_t(i)].X, list[size_t(i)].Y, 0.0f};
  };
  // The first record keeps its own operation code, so a stretch from the middle of a contour does
  // not begin with a move.
  out.push_back(TElementRec{list[1].Op, list[1].X, list[1].Y, 0.0f});
  TAkimaWindow2D w;
  w.Subdivisions = std::clamp<uint16_t>(perSpan, 1, kAkimaMaxSubdivisions);
  TElementRec buffer[2 * kAkimaMaxSubdivisions];
  w.S = rec(0);
  w.A = rec(1);
  w.B = rec(2);
  w.C = rec(3);
  SplineSmoothStep(w, buffer, kAkimaStagePrime, 0.0f, false);
  for (int32_t k = 4; k <= n; ++k) {
    // The window slides by one entry per step. The first step, k = 4, must not shift, because S,
    // A, B and C were just set from entries 0 to 3 and D is still empty.
    if (k > 4) {
      w.S = w.A;
      w.A = w.B;
      w.B = w.C;
      w.C = w.D;
    }
    w.D = rec(k);
    // The last step takes the end handle as D and carries the final flag. With n = 6 the steps are
    // k = 4, 5 and 6; the buffer has room for two spans per step.
    SplineSmoothStep(w, buffer, kAkimaStageNext, 0.0f, k == n);
    out.insert(out.end(), buffer, buffer + w.Count);
  }
  return out;
}

bool SmoothSplineList(TSplineList& list) {
  const int32_t n = int32_t(list.size()) - 1;
  // The left side is the new last index. With n = 6, five points become eight and the list ends at
  // index 2 * 3 + 3 = 9.
  if (n < 4 || 2 * (n - 3) + 3 >= kSplineListSize - 1) return false;
  // Cuts the corners: each inner point gives way to one point two thirds along the span before it
  // and one a third along the span after it. End points and handles are copied unchanged.
  TSplineList out{list[0], list[1], At(list[1], list[2], 2.0 / 3)};
  for (int32_t d = 3; d <= n - 2; ++d) {
    out.push_back(At(list[size_t(d - 1)], list[size_t(d)], 1.0 / 3));
    out.push_back(At(list[size_t(d - 1)], list[size_t(d)], 2.0 / 3));
  }
  out.push_back(At(list[size_t(n - 2)], list[size_t(n - 1)], 1.0 / 3));
  out.push_back(list[size_t(n - 1)]);
  out.push_back(list[size_t(n)]);
  list.swap(out);
  return true;
}

bool ThinSplineList(TSplineList& list, float tolerance) {
  if (int32_t(list.size()) - 1 <= 6) return false;
  const double t = tolerance, t2 = double(tolerance) * tolerance;
  // The area pass.
  {
    const int32_t n = int32_t(list.size()) - 1;
    std::vector<bool> removed(list.size(), false);
    int32_t h = 1, m = 2;
    // h is the last point kept, m the candidate and i the point after it. The loop stops at n - 2
    // and m starts at 2, so the end points and handles are never marked.
    for (int32_t i = 4; i < n - 1; ++i) {
      if (TwiceArea(list[size_t(h)], list[size_t(m)], list[size_t(i)]) <= t2) {
        removed[size_t(m)] = true;
        m = h;
        if (i - h >= 3) {
          // After a drop, if h and i are at least three entries apart, the middle entry is tested
          // again and brought back when it stands out. This keeps a long slow bend from being
          // flattened one small triangle at a time.
          const int32_t k = (h + i) / 2;
          if (TwiceArea(list[size_t(h)], list[size_t(k)], list[size_t(i)]) > t2) {
            removed[size_t(k)] = false;
            m = k;
          }
        }
      }
      h = m;
      m = i;
    }
    Compact(list, removed);
  }
  // The distance pass.
  {
    // Compact has renumbered the entries, so the size, the marks and the indexes all start afresh.
    const int32_t n = int32_t(list.size()) - 1;
    std::vector<bool> removed(list.size(), false);
    int32_t h = 1, m = 2;
    for (int32_t i = 4; i < n - 1; ++i) {
      const TProfilePointRec& pm = list[size_t(m)];
      const TProfilePointRec& pi = list[size_t(i)];
      // Drops a candidate that is close to the next point on both axes or close to the line from h
      // to it. For (0,0), (5,0.004), (10,0) and tolerance 0.0053 the doubled area 0.04 passes the
      // area test, but the distance 0.004 removes the point here.
      const bool near = (std::fabs(pm.X - pi.X) <= t && std::fabs(pm.Y - pi.Y) <= t) ||
                        LineDistance(pm, list[size_t(h)], pi) <= t;
      if (near && m > 1) {
        removed[size_t(m)] = true;
        m = h;
      }
      h = m;
      m = i;
    }
    Compact(list, removed);
  }
  return true;
}

int32_t NearestSplineEntry(const TSplineList& list, PointXY point) {
  // Only entries nearer than 10000 count. On a tie the lower index wins, so on a closed contour
  // the shared point is found as entry 1.
  double best = 10000;
  int32_t s = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    const double d = Dist(list[i], point);
    if (d < best) {
      best = d;
      s = int32_t(i);
    }
  }
  return s;
}

int32_t NearestSplineSegment(const TSplineList& list, PointXY point) {
  const int32_t n = int32_t(list.size()) - 1;
  float best = kNoPickDistance;
  int32_t s = -1;
  // Starts at 2 and ends at n - 1, so the lines to the handles are not candidates; -1 means that
  // no segment was within the limit.
  for (int32_t a = 2; a <= n - 1; ++a) {
    const TProfilePointRec& p = list[size_t(a - 1)];
    const TProfilePointRec& q = list[size_t(a)];
    const float d = ContourSegmentDistance(point.X, point.Y, p.X, p.Y, q.X, q.Y);
    if (d < best) {
      best = d;
      s = a;
    }
  }
  return s;
}

bool RunSplineEditor(const std::string& fileName) {
  if (AskFlatten3D(fileName) == 1) return false;
  SplineEditor e;
  const TRecordList records = ReadRecordFile(fileName);
  if (!FileExists(fileName) || !LoadSplineList(records, e.list)) {
    ShowErrorText(GetText(kTextUnsuitable, -39));
    return false;
  }
  for (const TElementRec& r : records)
    if (r.Op == kOpMove) e.firstZ = r.Z;
  e.perSpan = uint16_t(std::clamp<int>(CurveQuality, kPerSpanMin, kPerSpanMax));
  const TSplineEditorShell& shell = SplineEditorShell;
  const int16_t savedPage = shell.currentPage ? shell.currentPage() : 0;
  const uint8_t savedTopBar = TopBarSet;
  TopBarSet = 2;
  if (shell.setMenuFlags) shell.setMenuFlags(0);
  if (shell.showPage) shell.showPage(kSplineMenuPage);
  e.Show();
  bool written = false;
  for (;;) {
    CommandCode = 0;
    if (shell.inputLoop) shell.inputLoop();
    const int16_t code = CommandCode;
    if (code == kSplineWriteCurve || code == kSplineWritePoints) {
      e.Hide();
      written = e.Write(fileName, code == kSplineWriteCurve);
      break;
    }
    // Leaving this way writes nothing. Without an input loop the editor also ends here, as no
    // command could arrive.
    if (code == kSplineCancel || code == 9999 || !shell.inputLoop) break;
    switch (code) {
      case kSplineDeletePoint: e.DeletePoint(); break;
      case kSplineInsertPoint: e.InsertPoint(); break;
      case kSplineMovePoint: e.MovePoint(); break;
      case kSplineSmooth: e.Smooth(); break;
      case kSplinePointsPerSpan: e.SetPerSpan(); break;
      case kSplineThin: e.Thin(); break;
      case 1092: case 1101: case 1102: case 1105: case 1106: case 1107: case 1111:
        if (shell.viewCommand) shell.viewCommand(code);
        // The view was drawn again without the overlay.
        e.shown = false;
        e.Show();
        break;
      default:
        break;
    }
  }
  // Does nothing after a write, which hid the overlay before drawing the new contour; after a
  // cancel it erases the overlay.
  e.Hide();
  CommandCode = 0;
  TopBarSet = savedTopBar;
  if (shell.setMenuFlags) shell.setMenuFlags(7);
  if (shell.showPage) shell.showPage(savedPage);
  return written;
}

void EditSectionSpline() {
  if (!DeselectAndCheck(7)) return;
  TProfilePointRec p1;
  if (!ClickedPoint(GetText(kTextFirstEnd, -39), p1)) return;
  // The snapshot has to come before the pick, which cuts the contour out of the layer. From then
  // on, each exit with a picked contour puts it back or replaces it.
  SaveUndo(kUndoCurrentLayer);
  const TRecordList c = PickContourRecords(p1, kPickCut);
  if (c.empty()) {
    Beep();
    return;
  }
  const std::string picked = SelectionFilePath();
  const int32_t n = int32_t(c.size());
  int32_t i1 = 0, i2 = 0, i3 = 0;
  FileBoxFromArray(picked, p1, i1, kNearestMark);
  TProfilePointRec p2;
  if (!ClickedPoint(GetText(kTextSecondEnd, -39), p2)) {
    PutPickedContourBack();
    return;
  }
  FileBoxFromArray(picked, p2, i2, kNearestMark);
  if (i2 < i1) std::swap(i1, i2);
  // Both clicks on the same point select the whole contour. It is edited directly in the selection
  // file, so putting it back returns the edited form, or the old one after a cancel.
  if (i1 == i2) {
    SelectionActive = 1;
    RunSplineEditor(picked);
    SelectionActive = 0;
    PutPickedContourBack();
    return;
  }
  TProfilePointRec p3;
  if (!ClickedPoint(GetText(kTextSidePoint, -39), p3)) {
    PutPickedContourBack();
    return;
  }
  FileBoxFromArray(picked, p3, i3, 0);
  // The third click chooses the side: an index from i1 to i2 - 1 means the stretch between the
  // ends, anything else the way round through the start, which exists only on a closed contour.
  const bool inner = i1 <= i3 && i3 < i2;
  if (!inner && !SamePoint(c.front(), c.back())) {
    ShowErrorText(GetText(kTextOpenOuter, -39));
    PutPickedContourBack();
    return;
  }
  // Both tests demand at least three records. The outer stretch has n - i2 + i1 of them: n = 11,
  // i1 = 2, i2 = 7 gives 7..10 and 1..2, six in all.
  if (inner ? i2 - 1 <= i1 : n + i1 - i2 < 3) {
    ShowErrorText(GetText(kTextTooShort, -39));
    PutPickedContourBack();
    return;
  }
  TRecordList stretch, head;
  if (inner) {
    AppendRange(stretch, c, i1, i2);
    AppendRange(head, c, 0, i1 - 1);
  } else {
    AppendRange(stretch, c, i2, n - 1);
    // Starts at 1 because record 0 repeats the position of record n - 1, which was just added.
    AppendRange(stretch, c, 1, i1);
  }
  const std::string stretchFile = WorkFilePath(kStretchFile);
  if (!WriteRecordFile(stretchFile, stretch)) {
    PutPickedContourBack();
    return;
  }
  SelectionActive = 1;
  RunSplineEditor(stretchFile);
  SelectionActive = 0;
  TRecordList rebuilt = head;
  // A cancelled edit also arrives here and reads the stretch back from its file.
  const TRecordList edited = ReadRecordFile(stretchFile);
  const size_t editedAt = rebuilt.size();
  rebuilt.insert(rebuilt.end(), edited.begin(), edited.end());
  if (!inner && editedAt < rebuilt.size())
    rebuilt[editedAt] = TElementRec{kOpMove, rebuilt[editedAt].X, rebuilt[editedAt].Y, c[0].Z};
  if (inner)
    AppendRange(rebuilt, c, i2 + 1, n - 1);
  else
    AppendRange(rebuilt, c, i1 + 1, i2);
  DeleteFileIfExists(stretchFile);
  ReplacePickedContour(rebuilt);
  DeleteFileIfExists(WorkFilePath(kRebuiltFile));
  UpdateCurrentLayerCount();
}

}  // namespace zarn
