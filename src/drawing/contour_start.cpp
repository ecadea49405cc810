/*
 * Moves the start of a closed contour to another vertex, deletes a single segment, and projects
 * picked vertices onto a line. The first two work on a contour taken out of the current layer,
 * rebuild it in memory and must hand it back, changed or not, through ReplacePickedContour or
 * PutPickedContourBack. The alignment leaves the contours in place and rewrites the layer file for
 * each projected vertex, repainting the segments that moved.
 */
#include "drawing/contour_start.h"

#include <cmath>
#include <cstdio>
#include <numbers>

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
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextPoint = 32;
constexpr int16_t kTextBasePoint = 118;
constexpr int16_t kTextDirection = 119;
constexpr int16_t kTextPickContour = 1506;
constexpr int16_t kTextNewStart = 1507;
constexpr int16_t kTextContourOpen = 1508;
constexpr int16_t kDirectionColour = 13;
constexpr float kLeastDirection = 0.01f;

std::string Compact(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", double(v));
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The decimal point stops the stripping of zeros, so 12.5000 becomes 12.5 and 100.0000 becomes
  // 100, not 1.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The direction line through the two points, stretched by twice the view
// height beyond both.
void DrawDirectionLine(PointXY a, PointXY b) {
  const double length = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
  if (length <= 0) return;
  const double reach = 2.0 * (double(ViewTop) - ViewBottom);
  const double ux = (b.X - a.X) / length, uy = (b.Y - a.Y) / length;
  DrawXorPolyline({PointXY(float(a.X - reach * ux), float(a.Y - reach * uy)),
                   PointXY(float(b.X + reach * ux), float(b.Y + reach * uy))},
                  kDirectionColour);
}

// The second point kept at least 0.01 away from the first.
PointXY Separated(PointXY a, PointXY b) {
  // Below the limit both differences are small, so both coordinates are set: a = b = (5, 5) gives
  // (5.01, 5.01), a diagonal. This gives the direction line a length when the pointer rests on the
  // base point.
  if (std::fabs(b.X - a.X) + std::fabs(b.Y - a.Y) < kLeastDirection) {
    if (std::fabs(b.X - a.X) < kLeastDirection) b.X = a.X + kLeastDirection;
    if (std::fabs(b.Y - a.Y) < kLeastDirection) b.Y = a.Y + kLeastDirection;
  }
  return b;
}

// Draws the segments at vertex i of the records in the colour.
void DrawVertexSegments(const TRecordList& r, int32_t i, int16_t colour) {
  const int32_t n = int32_t(r.size());
  if (i > 0 && r[size_t(i)].Op != kOpMove) DrawSegment(r[size_t(i - 1)], r[size_t(i)], colour);
  if (i + 1 < n && r[size_t(i + 1)].Op != kOpMove)
    DrawSegment(r[size_t(i)], r[size_t(i + 1)], colour);
}

// Projects vertex i of the layer file onto the line, redrawing its segments.
void ProjectLayerVertex(const std::string& layer, int32_t i, PointXY a, PointXY b) {
  TRecordList records = ReadRecordFile(layer);
  if (i < 0 || i >= int32_t(records.size())) return;
  const TRecordList before = records;
  if (!ProjectVertexOntoLine(records, i, a, b)) return;
  if (!WriteRecordFile(layer, records)) {
    WriteRecordFile(layer, before);
    return;
  }
  // The whole list is compared because a closing vertex may have moved along with vertex i. Each
  // moved vertex has its old segments wiped before the new ones are drawn.
  for (int32_t k = 0; k < int32_t(records.size()); ++k) {
    if (records[size_t(k)].X == before[size_t(k)].X && records[size_t(k)].Y == before[size_t(k)].Y)
      continue;
    DrawVertexSegments(before, k, BackgroundColour);
    DrawVertexSegments(records, k, CurrentLayerColour());
  }
}

}  // namespace

// Needs a closed contour, since record 0 is left out and the last record stands for it. Five
// records with k = 2 come out as 2, 3, 4, 1, 2: the same count, closed at the new start. A k of 0
// or out of range changes nothing.
TRecordList RestartedContour(const TRecordList& c, int32_t k) {
  const int32_t n = int32_t(c.size());
  if (k <= 0 || k >= n) return c;
  TRecordList out(c.begin() + k, c.end());
  out.front().Op = kOpMove;
  out.insert(out.end(), c.begin() + 1, c.begin() + k + 1);
  return out;
}

void MarkStartSquare(PointXY point, bool show) {
  if (DrawingState != 2) return;
  if (!(point.X > ViewLeft && point.X < ViewRight && point.Y > ViewBottom && point.Y < ViewTop))
    return;
  HideCursor();
  // The square is painted over the drawing, not XORed, so hiding it means painting the same square
  // in the background colour; the caller must pass the point it was shown at.
  SetColorMode(platform::kRop2CopyPen, show ? 2 : BackgroundColour);
  const float px = 3.0f / ScaleX;
  TBoxRec box{MakeProfilePointRec(1, point.X - px, point.Y - px),
              MakeProfilePointRec(5, point.X + px, point.Y + px)};
  DrawBox(box);
  ResetWriteMode();
}

// Segment k is the one that ends at record k. Five records with k = 2 give 0, 1 and a second
// contour 2, 3, 4. A part left with one record is dropped, so k = 1 keeps only the tail and two
// records give an empty list.
TRecordList ContourWithoutSegment(const TRecordList& c, int32_t k) {
  const int32_t n = int32_t(c.size());
  TRecordList out;
  if (k < 1 || k >= n) return c;
  if (k > 1) out.assign(c.begin(), c.begin() + k);
  if (n - k >= 2) {
    const size_t at = out.size();
    out.insert(out.end(), c.begin() + k, c.end());
    out[at].Op = kOpMove;
  }
  return out;
}

bool ProjectVertexOntoLine(TRecordList& r, int32_t i, PointXY a, PointXY b) {
  const int32_t n = int32_t(r.size());
  if (i < 0 || i >= n) return false;
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double l2 = dx * dx + dy * dy;
  if (l2 == 0) return false;
  auto project = [&](TElementRec& p) {
    // t is the position along the line, 0 at a and 1 at b, and is not limited to that range. For a
    // = (0, 0), b = (10, 0) and p = (3, 4), t is 0.3 and p becomes (3, 0).
    const double t = ((double(p.X) - a.X) * dx + (double(p.Y) - a.Y) * dy) / l2;
    p.X = float(a.X + t * dx);
    p.Y = float(a.Y + t * dy);
  };
  const TElementRec old = r[size_t(i)];
  project(r[size_t(i)]);
  // When the start of a closed contour moves, its last record must move too, or the contour would
  // open. The match is made against the position before the projection.
  if (old.Op == kOpMove) {
    int32_t last = i;
    while (last + 1 < n && r[size_t(last + 1)].Op != kOpMove) ++last;
    if (last > i && r[size_t(last)].X == old.X && r[size_t(last)].Y == old.Y)
      project(r[size_t(last)]);
  }
  return true;
}

bool TypedDirection(const std::string& text, PointXY a, PointXY& second) {
  TProfilePointRec values{};
  const uint8_t count = TypedValues(text, values);
  // A single value is an angle in degrees: 90 with a = (1, 2) gives (1, 12). Two values are a
  // point on the line. Otherwise second stays as it was.
  if (count == 1) {
    if (std::fabs(values.X) > 360.0f) return false;
    const double angle = values.X * std::numbers::pi / 180.0;
    second = PointXY(float(a.X + 10 * std::cos(angle)), float(a.Y + 10 * std::sin(angle)));
    return true;
  }
  if (count == 2) {
    second = PointXY(values.X, values.Y);
    return true;
  }
  return false;
}

void SetContourStart() {
  if (!DeselectAndCheck(7)) return;
  TProfilePointRec click;
  if (!ClickedPoint(GetText(kTextPickContour, -39), click)) return;
  SaveUndo(kUndoCurrentLayer);
  const TRecordList c = PickContourRecords(click, kPickSegmentRule | kPickDraw | kPickCut);
  if (c.empty()) return;
  const std::string picked = SelectionFilePath();
  // The contour has already been cut from the layer here, so refusing an open one must also put it
  // back.
  if (c.size() < 2 || !SameVertex(c.front(), c.back())) {
    ShowErrorText(GetText(kTextContourOpen, -39));
    PutPickedContourBack();
    return;
  }
  MarkStartSquare(c.front(), true);
  int32_t k = 0;
  PointXY marked(c.front());
  if (ClickedPoint(GetText(kTextNewStart, -39), click)) {
    FileBoxFromArray(picked, click, k, 0);
    MarkStartSquare(marked, false);
    marked = PointXY(click);
    MarkStartSquare(marked, true);
  }
  if (k > 0) ReplacePickedContour(RestartedContour(c, k));
  else PutPickedContourBack();
  MarkStartSquare(marked, false);
  UpdateCurrentLayerCount();
}

void DeleteSegment() {
  TProfilePointRec click;
  int32_t k = 0;
  const TRecordList c = PickSegmentForEdit(7, GetTextRaw(kTextPoint), click, k);
  if (c.empty()) return;
  if (k < 1 || k >= int32_t(c.size())) {
    PutPickedContourBack();
    return;
  }
  ReplacePickedContour(ContourWithoutSegment(c, k));
  UpdateCurrentLayerCount();
}

void AlignVertices() {
  if (!DeselectAndCheck(7)) return;
  const std::string layer = CurrentLayerPath();
  ShowPathDirections(layer, true);
  TProfilePointRec click{};
  InputPoint(GetTextRaw(kTextPoint), click);
  if (click.Op == kPointCancelled) {
    RequestRedraw(2);
    return;
  }
  // Saved once, before the first projection, so the undo copy holds the layer as it was before the
  // whole run.
  SaveUndo(kUndoCurrentLayer);
  TProfilePointRec v = click;
  int32_t vIndex = 0;
  FileBoxFromArray(layer, v, vIndex, kNearestMark);
  if (v.Op == 0) {
    RequestRedraw(2);
    return;
  }
  // The line runs through the picked vertex itself unless a base point is given.
  PointXY a(v);
  TProfilePointRec base{};
  InputPoint(GetText(kTextBasePoint, -39), base);
  if (base.Op == kPointGiven) a = PointXY(base);
  ShowInputPrompt(GetText(kTextDirection, -39));
  ShowStatusInfoText("X=" + Compact(v.X) + " Y=" + Compact(v.Y));
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  PointXY b = Separated(a, PointXY(MouseWorld));
  DrawDirectionLine(a, b);
  do {
    StatusInputStep(text);
    const PointXY at = Separated(a, PointXY(MouseWorld));
    if (at.X != b.X || at.Y != b.Y) {
      DrawDirectionLine(a, b);
      b = at;
      DrawDirectionLine(a, b);
    }
  } while (MouseButtonState == kButtonNone);
  DrawDirectionLine(a, b);
  ClearStatusLine();
  if (MouseButtonState == kButtonRight) {
    RequestRedraw(2);
    return;
  }
  PointXY typed;
  if (TypedDirection(text, a, typed)) b = Separated(a, typed);
  ProjectLayerVertex(layer, vIndex, a, b);
  for (;;) {
    WaitForClick();
    if (MouseButtonState != kButtonLeft) break;
    TProfilePointRec p = MouseWorld;
    int32_t i = 0;
    // The search is repeated for each click because earlier projections have moved vertices in the
    // file.
    FileBoxFromArray(layer, p, i, kNearestNoMovePenalty);
    if (p.Op != 0) ProjectLayerVertex(layer, i, a, b);
  }
  WaitMouseRelease();
  RequestRedraw(2);
}

}  // namespace zarn
