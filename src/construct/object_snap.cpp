/*
 * Finds a point on existing geometry and hands it back as though the user had clicked there. The
 * menu turns its choice into a mode, RunObjectSnapMode loads the records of the searched layer,
 * and the mode asks for its clicks and computes x and y. The answer travels through globals:
 * MouseWorld holds the point and MouseButtonState tells left for found, right for failed and none
 * for no snap. The alignment mode has its own input loop, which draws guides from points of the
 * last contour and lets typed values set the distance.
 */
#include "construct/object_snap.h"

#include <algorithm>
#include <cmath>

#include "construct/construction.h"
#include "construct/help_lines.h"
#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_ops.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kFirstSegmentColour = 12;
constexpr int16_t kCandidateColour = 13;
constexpr uint16_t kGuidePattern = 0x3333;
constexpr float kAlignReachPixels = 20.0f;
constexpr size_t kTailBlock = 5000;

// Converts a screen distance to drawing units, so that a reach feels the same at every zoom: 20
// pixels at a ScaleX of 4 are 5 units. Without a positive scale the number passes unchanged, which
// avoids dividing by zero.
float Px(float pixels) { return ScaleX > 0 ? pixels / ScaleX : pixels; }

std::vector<TElementRec> LoadRecords(const std::string& name) {
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  // A negative count is treated as 0 and gives an empty vector.
  return std::vector<TElementRec>(a.Records.get(), a.Records.get() + std::max(0, a.Count));
}

// The ops that join a record to the one before it. Such a record holds only its end point, so its
// start must be read from its predecessor.
bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D || op == kOpSplineThrough; }

// A clicked point; false unless given with the left button (or Enter).
bool ClickPoint(const std::string& prompt, TProfilePointRec& p) {
  // Cleared first so that an old value cannot pass for a given point.
  p.Op = 0;
  InputPoint(prompt, p);
  return p.Op == kPointGiven;
}

// The segment nearest to a click: its record and the one before it.
bool PickSegment(const std::vector<TElementRec>& records, const std::string& prompt,
                 TElementRec (&seg)[2]) {
  TProfilePointRec p;
  if (!ClickPoint(prompt, p)) return false;
  float best = kNoPickDistance;
  // Index 0 can mean "none" because the search starts at 1: the first record has no predecessor to
  // form a segment with.
  size_t found = 0;
  for (size_t i = 1; i < records.size(); ++i) {
    if (!IsDraw(records[i].Op)) continue;
    const float d = ContourSegmentDistance(p.X, p.Y, records[i - 1].X, records[i - 1].Y,
                                           records[i].X, records[i].Y);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  if (found == 0) return false;
  seg[0] = records[found - 1];
  seg[1] = records[found];
  return true;
}

// The contour nearest to a click (within the pick tolerance) as its records.
bool PickContourRecords(const std::vector<TElementRec>& records, std::vector<TElementRec>& contour) {
  TProfilePointRec p;
  if (!ClickPoint(GetText(int16_t(kTextPickObject), -39), p)) return false;
  float best = PickTolerance();
  // The size serves as "none", since here index 0 can be a real hit. Moves are measured as points,
  // so a contour is also found by its start. Of equally near records the first wins.
  size_t found = records.size();
  for (size_t i = 0; i < records.size(); ++i) {
    float d;
    if (IsDraw(records[i].Op) && i > 0) {
      d = ContourSegmentDistance(p.X, p.Y, records[i - 1].X, records[i - 1].Y, records[i].X,
                                 records[i].Y);
    } else if (records[i].Op == kOpMove) {
      d = std::hypot(records[i].X - p.X, records[i].Y - p.Y);
    } else {
      continue;
    }
    if (d < best) {
      best = d;
      found = i;
    }
  }
  if (found == records.size()) return false;
  // Widens the hit to the whole contour, from its move up to the next move or the end. In move,
  // draw, draw, move, draw a hit on index 4 gives records 3 and 4.
  size_t first = found;
  while (first > 0 && records[first].Op != kOpMove) --first;
  size_t last = found + 1;
  while (last < records.size() && records[last].Op != kOpMove) ++last;
  contour.assign(records.begin() + std::ptrdiff_t(first), records.begin() + std::ptrdiff_t(last));
  return true;
}

// Reads the current layer even when another one is being searched, because a construction
// continues from its last record. An empty layer gives op 0, which the callers test for.
TElementRec LastRecordOfCurrentLayer() {
  std::string name;
  CurrentLayerFileName(name);
  const std::vector<TElementRec> records = LoadRecords(name);
  return records.empty() ? TElementRec{} : records.back();
}

void DrawSegment(const TElementRec (&seg)[2], int16_t colour) {
  HideCursor();
  SetColorMode(platform::kRop2CopyPen, colour);
  MoveToWorld(seg[0].X, seg[0].Y);
  LineToWorld(seg[1].X, seg[1].Y);
  ResetWriteMode();
}

// The four extreme points of the contour: left, top, bottom, right.
bool ExtremePoints(const std::vector<TElementRec>& contour, TElementRec (&ext)[4]) {
  bool any = false;
  for (const TElementRec& r : contour) {
    if (!IsDraw(r.Op) && r.Op != kOpMove) continue;
    if (r.Op == kOpMove && contour.size() > 1) {
      // The start point is the end of a closed contour too; it counts.
    }
    if (!any) {
      // The first point fills all four places, so even a contour of one point has four extremes.
      // Strict comparisons below keep the earlier record on a tie.
      for (TElementRec& e : ext) e = r;
      any = true;
      continue;
    }
    if (r.X < ext[0].X) ext[0] = r;
    if (r.Y > ext[1].Y) ext[1] = r;
    if (r.Y < ext[2].Y) ext[2] = r;
    if (r.X > ext[3].X) ext[3] = r;
  }
  return any;
}

// Declared early for RunObjectSnapMode; the definition stands in the second unnamed namespace
// below, which is the same namespace.
bool MainDirection(const std::string& searchFile, std::string& typedText, float& x, float& y);

}  // namespace

// The selection is tested first, 0 to 50 name a layer directly, and any other number means the
// current layer.
std::string ObjectSnapFile(int16_t layer) {
  std::string name;
  if (layer == kSnapSelection) return kSelectionFileName;
  if (layer >= 0 && layer <= 50) {
    LayerFileName(layer, name);
  } else {
    CurrentLayerFileName(name);
  }
  return name;
}

// Line mode extends both segments without limit, segment mode needs a real crossing. For
// (0,0)-(1,0) and (5,-1)-(5,1) the first gives (5,0) and the second gives none.
bool SnapCrossing(uint8_t mode, const TElementRec (&a)[2], const TElementRec (&b)[2], float& x,
                  float& y) {
  if (mode == kSnapLineCrossing)
    return LineIntersection(a[0].X, a[0].Y, a[1].X, a[1].Y, b[0].X, b[0].Y, b[1].X, b[1].Y, x, y);
  return SegmentIntersection(a[0].X, a[0].Y, a[1].X, a[1].Y, b[0].X, b[0].Y, b[1].X, b[1].Y, x,
                             y);
}

bool PerpendicularFoot(const TProfilePointRec& p, const TElementRec (&seg)[2], float& x,
                       float& y) {
  const double dx = double(seg[1].X) - seg[0].X, dy = double(seg[1].Y) - seg[0].Y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 0) return false;
  // t is the position along the segment and is not held to 0..1, so the foot may lie on its
  // extension: from (12,5) to the segment (0,0)-(10,0), t is 1.2 and the foot is (12,0).
  const double t = ((double(p.X) - seg[0].X) * dx + (double(p.Y) - seg[0].Y) * dy) / len2;
  x = float(seg[0].X + t * dx);
  y = float(seg[0].Y + t * dy);
  return true;
}

bool NearestPointOnRecords(const std::vector<TElementRec>& records, const TProfilePointRec& p,
                           float& x, float& y) {
  // Also the limit of the search: a point 10000 units away or farther is not taken, and x and y
  // then stay untouched.
  double best = 10000.0;
  bool found = false;
  auto consider = [&](float cx, float cy) {
    const double d = std::hypot(double(cx) - p.X, double(cy) - p.Y);
    if (d < best) {
      best = d;
      x = cx;
      y = cy;
      found = true;
    }
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const TElementRec& r = records[i];
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
    consider(r.X, r.Y);
    // A move has no segment leading to it, so only its own point is considered.
    if (i > 0 && r.Op != kOpMove) {
      float fx, fy;
      if (NearestPointOnSegment(records[i - 1], r, p.X, p.Y, fx, fy)) consider(fx, fy);
    }
  }
  return found;
}

// Each mode only sets x, y and ok; the common end turns them into the mouse state. A cancelled
// click leaves ok false and so ends like a failed search. No snap returns before that, without a
// beep.
void RunObjectSnapMode(uint8_t mode, const TProfilePointRec& pending, std::string& typedText,
                       int16_t layer) {
  if (mode == kSnapNone) {
    MouseButtonState = kButtonNone;
    return;
  }
  const std::string searchFile = ObjectSnapFile(layer);
  const std::vector<TElementRec> records = LoadRecords(searchFile);
  float x = 0, y = 0;
  bool ok = false;
  switch (mode) {
    case kSnapEndPoint: {
      TProfilePointRec p;
      if (ClickPoint(GetText(int16_t(kTextEndPoint), 20), p)) {
        // The click is replaced by the nearest element point within reach; the op shows whether
        // there was one.
        NearestElementPoint(searchFile, p, Px(kEndPointReachPixels));
        ok = p.Op == kOpDraw;
        x = p.X;
        y = p.Y;
      }
      break;
    }
    case kSnapSegmentMiddle: {
      TElementRec seg[2];
      if (PickSegment(records, GetText(int16_t(kTextPickSegment), -39), seg)) {
        x = (seg[0].X + seg[1].X) / 2;
        y = (seg[0].Y + seg[1].Y) / 2;
        ok = true;
      }
      break;
    }
    case kSnapObjectCentre: {
      std::vector<TElementRec> contour;
      if (PickContourRecords(records, contour)) {
        // The centre is that of the extents, not of the area: (0,0), (10,0) and (10,4) give (5,2).
        float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
        for (const TElementRec& r : contour) {
          if (r.Op != kOpMove && !IsDraw(r.Op)) continue;
          lx = std::min(lx, float(r.X));
          hx = std::max(hx, float(r.X));
          ly = std::min(ly, float(r.Y));
          hy = std::max(hy, float(r.Y));
        }
        ok = lx <= hx;
        x = (lx + hx) / 2;
        y = (ly + hy) / 2;
      }
      break;
    }
    case kSnapLineCrossing:
    case kSnapSegmentCrossing: {
      TElementRec a[2], b[2];
      const std::string prompt = GetText(int16_t(kTextPickSegment), -36);
      if (PickSegment(records, prompt + " #1", a)) {
        DrawSegment(a, kFirstSegmentColour);
        if (PickSegment(records, prompt + " #2", b)) ok = SnapCrossing(mode, a, b, x, y);
        // Restores the layer colour whether or not the second segment was picked.
        DrawSegment(a, CurrentLayerColour());
      }
      break;
    }
    case kSnapPerpendicular: {
      TElementRec seg[2];
      if (PickSegment(records, GetText(int16_t(kTextPickSegment), -39), seg)) {
        const TElementRec last = LastRecordOfCurrentLayer();
        if (last.Op != 0)
          ok = PerpendicularFoot(MakeProfilePointRec(last.Op, last.X, last.Y), seg, x, y);
      }
      break;
    }
    case kSnapNearest: {
      TProfilePointRec p;
      if (ClickPoint(GetText(2000, -37) + " :", p)) ok = NearestPointOnRecords(records, p, x, y);
      break;
    }
    case kSnapLineThroughObject: {
      std::vector<TElementRec> contour;
      const TElementRec a = LastRecordOfCurrentLayer();
      if (PickContourRecords(records, contour) && a.Op != 0) {
        // Of the crossings with the line from the last record through the pending point, the one
        // nearest to the pending point wins.
        double best = 9999.0;
        for (size_t i = 1; i < contour.size(); ++i) {
          if (contour[i].Op != kOpDraw && contour[i].Op != kOpDraw3D) continue;
          float cx, cy;
          if (!LineIntersection(a.X, a.Y, pending.X, pending.Y, contour[i - 1].X,
                                contour[i - 1].Y, contour[i].X, contour[i].Y, cx, cy))
            continue;
          // Only crossings on the segment count.
          const double sx = double(contour[i].X) - contour[i - 1].X;
          const double sy = double(contour[i].Y) - contour[i - 1].Y;
          const double len2 = sx * sx + sy * sy;
          if (len2 <= 0) continue;
          const double t = ((cx - contour[i - 1].X) * sx + (cy - contour[i - 1].Y) * sy) / len2;
          // The small margin keeps crossings at a segment's end, which rounding may push just
          // outside 0..1.
          if (t < -1e-6 || t > 1 + 1e-6) continue;
          const double d = std::hypot(double(cx) - pending.X, double(cy) - pending.Y);
          if (d < best) {
            best = d;
            x = cx;
            y = cy;
            ok = true;
          }
        }
      }
      break;
    }
    case kSnapExtremePoint: {
      std::vector<TElementRec> contour;
      TElementRec ext[4];
      if (PickContourRecords(records, contour) && ExtremePoints(contour, ext)) {
        // Drawn in XOR, so the second call takes the markers off again. It must run after a
        // cancelled click as well.
        auto marks = [&] {
          HideCursor();
          SetColorMode(platform::kRop2XorPen, kFirstSegmentColour);
          for (const TElementRec& e : ext) DrawMarker(2, e.X, e.Y);
          ResetWriteMode();
        };
        marks();
        TProfilePointRec p;
        if (ClickPoint(GetText(int16_t(kTextEndPoint), 20), p)) {
          // No reach applies here: any click takes the nearest of the four extremes.
          double best = 1e30;
          for (const TElementRec& e : ext) {
            const double d = std::hypot(double(e.X) - p.X, double(e.Y) - p.Y);
            if (d < best) {
              best = d;
              x = e.X;
              y = e.Y;
            }
          }
          ok = true;
        }
        marks();
      }
      break;
    }
    case kSnapMainDirection:
      ok = MainDirection(searchFile, typedText, x, y);
      break;
    case kSnapMidpointOfTwo: {
      TProfilePointRec a, b;
      if (ClickPoint(GetText(int16_t(kTextFirstPoint), 39), a)) {
        NearestElementPoint(searchFile, a, Px(kEndPointReachPixels));
        // Both clicks must land on element points; if either misses, ok stays false.
        if (a.Op == kOpDraw) {
          HideCursor();
          SetColorMode(platform::kRop2CopyPen, kFirstSegmentColour);
          DrawMarker(2, a.X, a.Y);
          ResetWriteMode();
          if (ClickPoint(GetText(int16_t(kTextSecondPoint), 39), b)) {
            NearestElementPoint(searchFile, b, Px(kEndPointReachPixels));
            if (b.Op == kOpDraw) {
              x = (a.X + b.X) / 2;
              y = (a.Y + b.Y) / 2;
              ok = true;
            }
          }
        }
      }
      break;
    }
    default:
      break;
  }
  if (ok && std::isfinite(x) && std::isfinite(y)) {
    MouseWorld.X = x;
    MouseWorld.Y = y;
    // Leftover typing is dropped so that it cannot compete with the snapped point, and the left
    // button makes the caller see an ordinary click.
    typedText.clear();
    MouseButtonState = kButtonLeft;
  } else {
    MouseButtonState = kButtonRight;
    Beep();
  }
}

void ObjectSnapMenu(TProfilePointRec& point, std::string& typedText, int16_t layer) {
  const int16_t savedCode = CommandCode;
  // Switched for as long as the menu and the snap run, and put back at the end on both branches.
  CommandCode = kObjectSnapCommand;
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = MouseY;
  menu.Title = GetText(int16_t(kTextObjectSnapTitle), -40);
  const struct {
    uint16_t text;
    const char* icon;
  } items[12] = {{1384, "Eingabe"},    {1381, "Endpunkt"},   {1385, "VektMitte"},
                 {1386, "ObjektMitt"}, {1387, "SchnittPkt"}, {1388, "SpktAufVek"},
                 {1389, "LotAufVekt"}, {2000, "VektNaechst"}, {2033, "VektSchnObjekt"},
                 {1390, "ExtremPkte"}, {1391, "HauptRichtung"}, {2739, "_ZwPktMitte"}};
  // The position in this list, counted from 1, is passed on as the mode number, so the entries
  // must keep the order of the modes.
  for (size_t i = 0; i < 12; ++i) {
    menu.Items[i + 1] = GetText(int16_t(items[i].text), -40);
    menu.Icons[i + 1] = items[i].icon;
  }
  menu.Selected = 1;
  // The click that opened the menu must not choose an entry, nor the one that chose it count as
  // the first pick; hence the wait on either side.
  WaitMouseRelease();
  RunMenu(menu);
  WaitMouseRelease();
  if (menu.Selected >= 1 && menu.Selected <= 12) {
    RunObjectSnapMode(uint8_t(menu.Selected), point, typedText, layer);
  } else {
    MouseButtonState = kButtonNone;
  }
  CommandCode = savedCode;
}

namespace {

// The candidate is an index into the eight points, -1 when nothing is aligned. x and y are the
// aligned point, dx and dy its offset from the candidate.
struct TAlignment {
  int candidate = -1;
  int kind = 0;  // 1 vertical, 2 horizontal, 3 at 45°
  float x = 0, y = 0, dx = 0, dy = 0;
};

TAlignment Align(const TElementRec (&cand)[8], float mx, float my) {
  TAlignment best;
  // The tolerance shrinks to the deviation of each hit, so a later candidate must be at least as
  // close. With a reach of 5 and the mouse at (2,30), (0,0) aligns vertically by 2; then (10,29)
  // wins horizontally by 1, giving (2,29).
  float tol = Px(kAlignReachPixels);
  for (int i = 0; i < 8; ++i) {
    if (cand[i].Op == 0) continue;
    const float dx = mx - cand[i].X, dy = my - cand[i].Y;
    if (std::fabs(dx) <= tol) {
      tol = std::fabs(dx);
      best = {i, 1, cand[i].X, my, 0, dy};
    } else if (std::fabs(dy) <= tol) {
      tol = std::fabs(dy);
      best = {i, 2, mx, cand[i].Y, dx, 0};
    } else if (std::fabs(std::fabs(dx) - std::fabs(dy)) <= tol) {
      tol = std::fabs(std::fabs(dx) - std::fabs(dy));
      // Keeps the distance to the candidate and splits it evenly: an offset of (-10,12) has length
      // 15.62 and becomes (-11.05,11.05).
      const float h = std::hypot(dx, dy) / std::sqrt(2.0f);
      const float hx = dx < 0 ? -h : h, hy = dy < 0 ? -h : h;
      best = {i, 3, cand[i].X + hx, cand[i].Y + hy, hx, hy};
    }
  }
  return best;
}

// Drawn in XOR: a second call with the same alignment erases the guide, so calls must come in
// pairs with an unchanged view and candidates.
void DrawGuide(const TElementRec (&cand)[8], const TAlignment& a) {
  if (a.candidate < 0) return;
  const TElementRec& c = cand[a.candidate];
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kFirstSegmentColour);
  SetLineStyle(4, kGuidePattern, 1);
  // View width plus height, used in both directions from the candidate, so that the diagonal is
  // long at any proportion of the window.
  const float span = (ViewRight - ViewLeft) + (ViewTop - ViewBottom);
  if (a.kind == 1) {
    MoveToWorld(c.X, ViewBottom);
    LineToWorld(c.X, ViewTop);
  } else if (a.kind == 2) {
    MoveToWorld(ViewLeft, c.Y);
    LineToWorld(ViewRight, c.Y);
  } else {
    const float sx = a.dx < 0 ? -1.0f : 1.0f, sy = a.dy < 0 ? -1.0f : 1.0f;
    MoveToWorld(c.X - sx * span, c.Y - sy * span);
    LineToWorld(c.X + sx * span, c.Y + sy * span);
  }
  // Back to a solid line before the markers, and so that later drawing does not inherit the
  // pattern.
  SetLineStyle(0, 0xFFFF, 1);
  DrawMarker(8, a.x, a.y);
  DrawMarker(1, c.X, c.Y);
  ResetWriteMode();
}

bool MainDirection(const std::string& searchFile, std::string& typedText, float& x, float& y) {
  std::vector<TElementRec> tail = LoadRecords(searchFile);
  // Only the last 5000 records are kept. If no move is among them, the contour is taken from the
  // start of this tail.
  if (tail.size() > kTailBlock) tail.erase(tail.begin(), tail.end() - std::ptrdiff_t(kTailBlock));
  while (!tail.empty() && tail.back().Op == kOpMove) tail.pop_back();
  if (tail.empty()) return false;
  size_t start = 0;
  for (size_t i = tail.size(); i-- > 0;) {
    if (tail[i].Op == kOpMove) {
      start = i;
      break;
    }
  }
  const std::vector<TElementRec> contour(tail.begin() + std::ptrdiff_t(start), tail.end());
  // Slot 0 is the last point, 1 the middle of the last segment, 2 its start, 3 the centre of the
  // extents and 4 to 7 the extremes. Op 0 marks an unused slot, so a contour of one record offers
  // only slot 0.
  TElementRec cand[8]{};
  cand[0] = contour.back();
  cand[0].Op = kOpDraw;
  if (contour.size() > 1) {
    const TElementRec& a = contour[contour.size() - 2];
    const TElementRec& b = contour.back();
    cand[1] = MakeElementRec(kOpDraw, (a.X + b.X) / 2, (a.Y + b.Y) / 2, 0);
    cand[2] = MakeElementRec(kOpDraw, a.X, a.Y, 0);
    float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
    for (const TElementRec& r : contour) {
      lx = std::min(lx, float(r.X));
      hx = std::max(hx, float(r.X));
      ly = std::min(ly, float(r.Y));
      hy = std::max(hy, float(r.Y));
    }
    cand[3] = MakeElementRec(kOpDraw, (lx + hx) / 2, (ly + hy) / 2, 0);
    TElementRec ext[4];
    if (ExtremePoints(contour, ext)) {
      for (int i = 0; i < 4; ++i) cand[4 + i] = MakeElementRec(kOpDraw, ext[i].X, ext[i].Y, 0);
    }
  }
  auto candidateMarks = [&](int32_t rop, int16_t colour) {
    HideCursor();
    SetColorMode(rop, colour);
    for (const TElementRec& c : cand)
      if (c.Op != 0) DrawMarker(2, c.X, c.Y);
    ResetWriteMode();
  };
  candidateMarks(platform::kRop2CopyPen, kCandidateColour);
  ShowInputPrompt(GetText(int16_t(kTextAlign), 20));
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  TAlignment shown;
  // Deliberately off by one, so that the first pass counts as a movement and shows a guide at
  // once.
  float lastX = MouseWorld.X + 1, lastY = MouseWorld.Y;
  do {
    StatusInputStep(text);
    if (MouseWorld.X != lastX || MouseWorld.Y != lastY) {
      lastX = MouseWorld.X;
      lastY = MouseWorld.Y;
      // Erases the old guide before the new one is computed; at the start the candidate is -1 and
      // nothing is drawn.
      DrawGuide(cand, shown);
      shown = Align(cand, lastX, lastY);
      DrawGuide(cand, shown);
      ShowStatusInfoText(shown.candidate < 0
                             ? " "
                             : "dx=" + ReadoutNumber(shown.dx) + " dy=" + ReadoutNumber(shown.dy));
    }
  } while (MouseButtonState == kButtonNone);
  // The last guide and the markers must go on every way out, so this comes before the button is
  // examined.
  DrawGuide(cand, shown);
  candidateMarks(platform::kRop2CopyPen, BackgroundColour);
  ClearStatusLine();
  if (MouseButtonState != kButtonLeft) return false;
  typedText.clear();
  // With nothing aligned the mouse point is taken as it is.
  if (shown.candidate < 0) {
    x = MouseWorld.X;
    y = MouseWorld.Y;
    return true;
  }
  TPointTriple values{};
  uint8_t count = 0;
  ParsePointText(text, values, 0, count);
  const TElementRec& c = cand[shown.candidate];
  x = shown.x;
  y = shown.y;
  // Two values are an offset from the candidate, replacing the guide point. One value is a signed
  // distance along a vertical or horizontal guide: from (100,50), typing 20 on a vertical guide
  // gives (100,70). On a 45° guide a single value leaves the aligned point as it is.
  if (count == 2) {
    x = c.X + values[0].X;
    y = c.Y + values[0].Y;
  } else if (count == 1) {
    if (shown.kind == 1) {
      x = c.X;
      y = c.Y + values[0].X;
    } else if (shown.kind == 2) {
      x = c.X + values[0].X;
      y = c.Y;
    } else {
      Beep();
    }
  }
  return true;
}

}  // namespace

}  // namespace zarn
