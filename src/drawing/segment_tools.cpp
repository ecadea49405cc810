/*
 * Works on straight segments picked from the current layer. The three menu tools first give the
 * old selection back, then pick segments as pairs of records, build a new segment, corner or
 * contour from them and make it the selection; the picked segments themselves stay in the layer.
 * ShortenToLine instead cuts a whole contour out of the layer, moves one of its ends and puts it
 * back. The crossing helpers return false for parallel lines, and the tools then make no new
 * corner and move no end.
 */
#include "drawing/segment_tools.h"

#include <cmath>
#include <cstring>

#include "drawing/contour_joining.h"
#include "drawing/contour_picking.h"
#include "drawing/contour_tool_files.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "drawing/wide_line_strokes.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/contour_chaining.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kSelectedColour = 12;
constexpr float kAnyDistance = 100000000.0f;
// The segments of "Contour from segments" while they are chained (the
// chaining itself works in VekAR2.TMP and VekAR3.TMP).
constexpr int kChainedSegmentsFile = 4;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

void DrawSegment(const TSegment& s, int16_t colour, bool arrow) {
  if (DrawingState != 2) return;
  SetColorMode(platform::kRop2CopyPen, colour);
  MoveToWorld(s[0].X, s[0].Y);
  LineToWorldOrDot(s[1].X, s[1].Y);
  if (arrow) DrawDirectionArrow(s[0], s[1]);
}

TRecordList AsRecords(const TSegment& s) { return {s[0], s[1]}; }

}  // namespace

bool SegmentLineCrossing(const TSegment& a, const TSegment& b, float& x, float& y, float& u,
                         float& v) {
  const double dax = double(a[1].X) - a[0].X, day = double(a[1].Y) - a[0].Y;
  const double dbx = double(b[1].X) - b[0].X, dby = double(b[1].Y) - b[0].Y;
  const double wx = double(b[0].X) - a[0].X, wy = double(b[0].Y) - a[0].Y;
  const double den = Cross(dax, day, dbx, dby);
  if (den == 0) return false;
  // With A from (0, 0) to (4, 0) and B from (6, -1) to (6, 1), den is 8, u is 12 / 8 = 1.5 and v
  // is 4 / 8 = 0.5: the lines meet at (6, 0), past the end of A and halfway along B.
  const double uu = Cross(wx, wy, dbx, dby) / den;
  u = float(uu);
  v = float(Cross(wx, wy, dax, day) / den);
  x = float(a[0].X + uu * dax);
  y = float(a[0].Y + uu * day);
  return true;
}

bool LineCrossingPoint(const TElementRec& a, const TElementRec& b, const TElementRec& c,
                       const TElementRec& d, float& x, float& y) {
  float u = 0, v = 0;
  return SegmentLineCrossing(TSegment{a, b}, TSegment{c, d}, x, y, u, v);
}

// Both ends move by the same vector, so length and direction stay, and each end keeps its depth.
TSegment ParallelSegmentOf(const TSegment& s, float d) {
  float nx = 0, ny = 0;
  NormalVector(s[0].X, s[0].Y, s[1].X, s[1].Y, d, nx, ny);
  TSegment out = s;
  out[0] = TElementRec{kOpMove, s[0].X - nx, s[0].Y - ny, s[0].Z};
  out[1] = TElementRec{kOpDraw, s[1].X - nx, s[1].Y - ny, s[1].Z};
  return out;
}

bool CornerPolyline(const TSegment& a, const TSegment& b, TRecordList& out) {
  float x = 0, y = 0, u = 0, v = 0;
  if (!SegmentLineCrossing(a, b, x, y, u, v)) return false;
  // The values u and v choose the ends to keep. A from (0, 0) to (4, 0) and B from (6, 1) to (6,
  // 3) give u = 1.5 and v = -0.5, hence the polyline (0, 0), (6, 0), (6, 3). When u is not above
  // 1, the polyline starts on B and ends at A's second point.
  const TElementRec& first = u > 1 ? a[0] : (v > 1 ? b[0] : b[1]);
  const TElementRec& third = u > 1 ? (v > 0 ? b[0] : b[1]) : a[1];
  out = {TElementRec{kOpMove, first.X, first.Y, 0}, TElementRec{kOpDraw, x, y, 0},
         TElementRec{kOpDraw, third.X, third.Y, 0}};
  return true;
}

bool AddSegmentOnce(TRecordList& list, const TSegment& s) {
  if (int32_t(list.size()) / 2 >= kMaxGatheredSegments) return false;
  for (size_t i = 0; i + 1 < list.size(); i += 2) {
    const bool same = Coincident2D(list[i], s[0]) && Coincident2D(list[i + 1], s[1]);
    const bool turned = Coincident2D(list[i], s[1]) && Coincident2D(list[i + 1], s[0]);
    if (same || turned) return false;
  }
  list.push_back(s[0]);
  list.push_back(s[1]);
  return true;
}

bool NearestSegmentTo(const std::string& fileName, const TElementRec& point, TSegment& segment) {
  const TRecordList records = ReadRecordFile(fileName);
  float best = kAnyDistance;
  TElementRec previous{kOpMove, 0, 0, 0};
  bool found = false;
  for (const TElementRec& r : records) {
    if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      const float d = ContourSegmentDistance(point.X, point.Y, previous.X, previous.Y, r.X, r.Y);
      if (d < best) {
        best = d;
        segment = TSegment{previous, r};
        found = true;
      }
    }
    // Move records pass through here too, so a segment after a move starts at the move's point and
    // none spans the gap between two contours.
    previous = r;
  }
  return found;
}

bool MoveEndBeforeLine(TRecordList& contour, const TSegment& segment, uint8_t kind, float gap) {
  const size_t n = contour.size();
  if (n < 2) return false;
  const size_t e = kind == kOpMove ? 0 : n - 1;
  const size_t nb = kind == kOpMove ? 1 : n - 2;
  const TElementRec end = contour[e], neighbour = contour[nb];
  float ix = 0, iy = 0;
  if (!LineCrossingPoint(segment[0], segment[1], end, neighbour, ix, iy)) return false;
  const float dx = neighbour.X - ix, dy = neighbour.Y - iy;
  const float l = std::sqrt(dx * dx + dy * dy);
  float nx = neighbour.X, ny = neighbour.Y;
  // For the line x = 10, the neighbour (0, 0), the end (8, 0) and a gap of 1, l is 10 and the new
  // end (9, 0): an end short of the line is lengthened. With l below the gap the end falls onto
  // the neighbour. The test l > 0 prevents a division by zero when the gap is 0.
  if (l > 0 && l >= gap) {
    nx = ix + dx * gap / l;
    ny = iy + dy * gap / l;
  }
  if (DrawingState == 2) {
    SetColorMode(platform::kRop2CopyPen, BackgroundColour);
    MoveToWorld(end.X, end.Y);
    LineToWorldOrDot(nx, ny);
  }
  contour[e].X = nx;
  contour[e].Y = ny;
  return true;
}

bool PickSegment(TSegment& segment) {
  TProfilePointRec p{};
  InputPoint(GetTextRaw(32), p);
  if (p.Op != kPointGiven || MouseButtonState != kButtonLeft) return false;
  const std::string layer = CurrentLayerPath();
  int32_t k = 0;
  FileBoxFromArray(layer, p, k, kNearestSegment);
  if (k <= 0) return false;
  const TRecordList records = ReadRecordFile(layer);
  if (k >= int32_t(records.size())) return false;
  segment = TSegment{records[size_t(k - 1)], records[size_t(k)]};
  // Fixed ops make the pair a complete contour of its own, whichever records it was taken from.
  segment[0].Op = kOpMove;
  segment[1].Op = kOpDraw;
  HideCursor();
  DrawSegment(segment, kSelectedColour, false);
  return true;
}

void SegmentToolsMenu() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(1990, 20);
  for (int i = 1; i <= 3; ++i) menu.Items[size_t(i)] = GetText(int16_t(1990 + i), 20);
  menu.Icons[1] = "VektBParallel";
  menu.Icons[2] = "VektBSchneid";
  menu.Icons[3] = "VektBKontur";
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: ParallelSegment(); break;
    case 2: CornerFromSegments(); break;
    case 3: ContourFromSegments(); break;
    default: break;
  }
}

void ParallelSegment() {
  const std::string layer = CurrentLayerPath();
  // The new segment becomes the selection: a selection that cannot go back
  // first stays as it is.
  if (!GiveSelectionBack(layer, kCopyDraw)) return;
  TSegment s{};
  if (!PickSegment(s)) return;
  HideCursor();
  CursorMode = kCursorArrow;
  DrawSegment(s, kSelectedColour, true);
  uint8_t section[kOffsetSectionSize] = {};
  ReadSection(kOffsetSection, section, sizeof section);
  float d = 0;
  std::memcpy(&d, section + kOffsetDistanceAt, 4);
  // Keeps a stored value that is not a finite number away from the spinner and the geometry.
  if (!std::isfinite(d)) d = 0;
  TrackMouse();
  uint8_t exit = 0;
  AskRealSpinner(GetText(1446, 20), 6, d, -1000, 1000, 0.1f, exit);
  // Exit 3 leaves before the undo step and the settings are written; the arrow is erased and the
  // segment redrawn in the layer's colour.
  if (exit == 3) {
    DrawSegment(s, BackgroundColour, true);
    DrawSegment(s, CurrentLayerColour(), false);
    return;
  }
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  // Only the four bytes of the distance change; the rest of the section goes back as it was read,
  // since other menus share it.
  std::memcpy(section + kOffsetDistanceAt, &d, 4);
  WriteSection(kOffsetSection, section, sizeof section);
  const TSegment moved = ParallelSegmentOf(s, d);
  DrawSegment(s, BackgroundColour, true);
  DrawSegment(s, CurrentLayerColour(), false);
  DrawSegment(moved, kSelectedColour, false);
  (void)SelectCommandResult(AsRecords(moved));
}

void CornerFromSegments() {
  if (!GiveSelectionBack(CurrentLayerPath(), kCopyDraw)) return;
  TSegment a{}, b{};
  if (!PickSegment(a)) return;
  const bool second = PickSegment(b);
  // The first segment loses its mark whether or not the second pick succeeded.
  DrawSegment(a, CurrentLayerColour(), false);
  if (!second) return;
  DrawSegment(b, CurrentLayerColour(), false);
  TRecordList corner;
  if (!CornerPolyline(a, b, corner)) return;
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  DrawRecordList(corner, kSelectedColour);
  (void)SelectCommandResult(corner);
}

void ContourFromSegments() {
  if (!GiveSelectionBack(CurrentLayerPath(), kCopyDraw)) return;
  TRecordList list;
  for (;;) {
    TSegment s{};
    if (PickSegment(s)) AddSegmentOnce(list, s);
    // A failed pick or a duplicate just leads to the next pick. Only the right button ends the
    // loop, and since PickSegment returns false for it, that press adds nothing.
    if (MouseButtonState == kButtonRight) break;
  }
  if (list.empty()) return;
  // Chained in a work file of its own: only the whole contour becomes the
  // selection.
  const std::string work = NumberedWorkFile(kChainedSegmentsFile);
  if (!WriteWorkRecords(work, list)) return;
  // Chains in place: the work file holds loose pairs before this call and is read back as the
  // result after it.
  ChainContours(work, kChainBridgeGaps, 1, 0);
  if (!SelectCommandResult(ReadRecordFile(work))) return;
  Delay(200);
  DrawElementFile(SelectionFilePath(), platform::kRop2CopyPen, kSelectedColour, 0);
}

void ShortenToLine() {
  if (!DeselectAndCheck(7)) return;
  TProfilePointRec p{};
  InputPoint(GetTextRaw(32), p);
  if (p.Op != kPointGiven || MouseButtonState != kButtonLeft) return;
  SaveUndo(kUndoCurrentLayer);
  const std::string layer = CurrentLayerPath(), work = WorkFilePath(kSelectionFileName);
  uint8_t k = 0;
  TakeContourByEndPoint(layer, work, p, kAnyDistance, kPickCut, k);
  if (k == 0) return;
  const float gap = ReadWideLineSettings().Gap;
  TElementRec e{};
  ReadEndRecord(work, k, e);
  const TRecordList picked = ReadRecordFile(work);
  TRecordList contour = picked;
  TSegment segment{};
  // The layer no longer holds the cut contour, so the search cannot return the contour's own end
  // segment.
  const bool moved =
      NearestSegmentTo(layer, e, segment) && MoveEndBeforeLine(contour, segment, k, gap);
  if (!moved) ShowError(kTextNoCrossing);
  // Must run after a failure too: contour then still equals picked, and without this call the cut
  // contour would be missing from the layer.
  ReplacePickedContours(contour, picked);
}

}  // namespace zarn
