/*
 * Replaces a clicked contour corner by points along an arc or by a straight cut. Radius and kind
 * come from a dialog and are kept in the settings. Each click then picks a contour out of the
 * layer and finds the vertex; CornerPoints computes the new points and ContourWithCorner puts them
 * in the vertex's place. An empty result stands for failure: the contour is put back and the next
 * click is awaited.
 */
#include "drawing/corner_rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "drawing/contour_picking.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextTitle = 116;
constexpr int16_t kTextRadius = 117;
constexpr int16_t kTextKind = 1859;
constexpr int16_t kTextKindEntries[3] = {1860, 2431, 1861};
constexpr int16_t kTextPoint = 32;
constexpr int16_t kTextCannotRound = 1285;
constexpr float kRadiusMin = 0.001f;
constexpr float kRadiusMax = 9999.999f;
constexpr long double kTurnBackLimit = 3.1315926535897932385L;  // pi - 0.01

// The tolerance applies to each axis on its own, not to the distance.
bool Close(PointXY a, PointXY b, float tolerance) {
  return std::fabs(a.X - b.X) < tolerance && std::fabs(a.Y - b.Y) < tolerance;
}

double Length(PointXY a, PointXY b) { return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y); }

std::vector<PointXY> ArcFrom(PointXY t1, float r, float startAngle, float sweep) {
  std::vector<TElementRec> buffer(kCurvePointsMax + 1);
  uint16_t count = 0;
  AppendArcPoints(t1.X, t1.Y, 0.0f, r, r, startAngle, sweep, buffer, count);
  std::vector<PointXY> points{t1};
  for (uint16_t k = 0; k < count; ++k) points.emplace_back(buffer[k]);
  return points;
}

// The dialog; false when cancelled or the radius is too small.
bool AskRounding(float& radius, uint8_t& kind) {
  uint8_t general[kGeneralSectionSize]{};
  // The section is read whole and later written back whole, so the settings around these two
  // values are kept.
  ReadSection(0, general, sizeof general);
  std::memcpy(&radius, general + kRoundingRadiusOffset, sizeof radius);
  kind = general[kRoundingKindOffset];
  TFieldDescArray fields;
  TFieldDescRec& r = fields[0];
  r.Label = GetText(kTextRadius, -39);
  r.Kind = 'R';
  r.Min = kRadiusMin;
  r.Max = kRadiusMax;
  r.Width = 8;
  r.Decimals = 3;
  r.Value = std::isfinite(radius) ? radius : kRadiusMin;
  TFieldDescRec& k = fields[1];
  k.Label = GetText(kTextKind, -39);
  k.Kind = 'A';
  k.Min = 1;
  k.Max = 3;
  k.Width = 8;
  k.Value = float(kind >= 1 && kind <= 3 ? kind : 1);
  NewChoiceList(k.List);
  k.List->Width = 8;
  for (int i = 0; i < 3; ++i) k.List->Entries[size_t(i + 1)] = GetText(kTextKindEntries[i], 8);
  RunFieldDialogPicture(GetText(kTextTitle, -20), fields, 2, "BogenFase", 31, 92);
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  radius = fields[0].Value;
  // The negated comparison also refuses a radius that is not a number.
  if (!(radius >= kRadiusMin)) return false;
  kind = uint8_t(std::clamp<long>(std::lround(fields[1].Value), 1, 3));
  std::memcpy(general + kRoundingRadiusOffset, &radius, sizeof radius);
  general[kRoundingKindOffset] = kind;
  WriteSection(0, general, sizeof general);
  return true;
}

void ShowCornerFailure(PointXY p) {
  auto mark = [&] {
    if (DrawingState != 2) return;
    HideCursor();
    SetColorMode(platform::kRop2XorPen, kEditMarkColour);
    DrawMarker(1, p.X, p.Y);
    ResetWriteMode();
  };
  // The marker is drawn in XOR mode, so the second call after the message takes it off again.
  mark();
  ShowErrorText(GetText(kTextCannotRound, -39));
  mark();
}

}  // namespace

bool TangentArcAtCorner(PointXY a, PointXY p, PointXY b, float r, PointXY& t1,
                        float& startAngle, float& sweep) {
  if (Close(a, p, 0.02f) || Close(p, b, 0.02f) || Close(a, b, 0.02f)) return false;
  const long double pi = std::numbers::pi_v<long double>;
  // The sign tells to which side the contour turns. The heading of a leg minus a quarter turn to
  // that side points from the arc's centre to the tangent point. For a (0,0), p (10,0), b (10,10)
  // and r 2 the cross is 100, the start angle -90 degrees and the sweep 90.
  const long double cross =
      (long double)(p.X - a.X) * (b.Y - a.Y) - (long double)(p.Y - a.Y) * (b.X - a.X);
  const long double turn = cross > 0 ? pi / 2 : -pi / 2;
  const long double start = std::atan2((long double)p.Y - a.Y, (long double)p.X - a.X) - turn;
  const long double end = std::atan2((long double)b.Y - p.Y, (long double)b.X - p.X) - turn;
  long double s = end - start;
  while (s > pi) s -= 2 * pi;
  while (s < -pi) s += 2 * pi;
  if (std::fabs(s) > kTurnBackLimit) return false;
  const double pa = Length(p, a), pb = Length(p, b);
  // The tangent points lie r times the tangent of half the sweep away from the corner, 2 in that
  // example, so t1 is (8,0). Both legs must be at least that long: radius 12 on legs of 10 is
  // refused.
  const double d = std::fabs(std::tan(double(s) / 2)) * r;
  if (!(d <= pa && d <= pb)) return false;
  const double f = (pa - d) / pa;
  t1 = PointXY(float(a.X + (p.X - a.X) * f), float(a.Y + (p.Y - a.Y) * f));
  startAngle = float(start);
  sweep = float(s);
  return true;
}

bool CornerPoints(PointXY a, PointXY p, PointXY b, float r, uint8_t kind,
                  std::vector<PointXY>& points) {
  points.clear();
  if (kind == kCornerArcAboutCorner) {
    if (Close(a, p, 0.01f) || Close(p, b, 0.01f) || Close(a, b, 0.01f)) return false;
    const double pa = Length(p, a), pb = Length(p, b);
    // The arc is centred on the corner itself and its ends lie r away along each leg: for a (0,0),
    // p (10,0), b (10,10) and r 2 they are (8,0) and (10,2).
    const PointXY t1(float(p.X - r * (p.X - a.X) / pa), float(p.Y - r * (p.Y - a.Y) / pa));
    const PointXY t2(float(p.X + r * (b.X - p.X) / pb), float(p.Y + r * (b.Y - p.Y) / pb));
    float startAngle = 0, sweep = 0;
    ArcAnglesFromCentre(t1, p, t2, r, startAngle, sweep);
    points = ArcFrom(t1, r, startAngle, sweep);
    return true;
  }
  PointXY t1;
  float startAngle = 0, sweep = 0;
  if (!TangentArcAtCorner(a, p, b, r, t1, startAngle, sweep)) return false;
  // The chamfer joins the two ends of the tangent arc by one line, so it is refused under the same
  // conditions as the arc.
  if (kind == kCornerChamfer) {
    float x = 0, y = 0;
    ArcEndPoint(t1.X, t1.Y, r, startAngle, sweep, x, y);
    points = {t1, PointXY(x, y)};
  } else {
    points = ArcFrom(t1, r, startAngle, sweep);
  }
  return true;
}

TRecordList ContourWithCorner(const TRecordList& c, int32_t i, const std::vector<PointXY>& points) {
  const int32_t n = int32_t(c.size());
  TRecordList out;
  if (points.empty() || i < 0 || i >= n) return out;
  const bool atStart = i == 0;
  if (atStart) {
    // Only the start of a closed contour is a corner.
    if (n < 4 || !SamePoint(c.front(), c.back())) return out;
    // The move-to and the closing record are the same corner, so both go and the new contour
    // starts and ends on points[0]. A square of 5 records with a chamfer of 2 points becomes 2 + 3
    // + 1 = 6 records.
    out.push_back(TElementRec{kOpMove, points[0].X, points[0].Y, c[0].Z});
    for (size_t k = 1; k < points.size(); ++k)
      out.push_back(TElementRec{kOpDraw, points[k].X, points[k].Y, 0.0f});
    out.insert(out.end(), c.begin() + 1, c.end() - 1);
    out.push_back(TElementRec{kOpDraw, points[0].X, points[0].Y, 0.0f});
    return out;
  }
  // The last vertex of an open contour has no following leg and cannot be rounded.
  if (i + 1 >= n || c[size_t(i + 1)].Op == kOpMove) return out;
  out.assign(c.begin(), c.begin() + i);
  for (const PointXY& q : points) out.push_back(TElementRec{kOpDraw, q.X, q.Y, 0.0f});
  out.insert(out.end(), c.begin() + i + 1, c.end());
  return out;
}

void RoundPickedCorners() {
  if (!DeselectAndCheck(7)) return;
  float radius = 0;
  uint8_t kind = 1;
  if (!AskRounding(radius, kind)) return;
  // Saved once before the loop, so it holds the layer as it was before the first corner.
  SaveUndo(kUndoCurrentLayer);
  const std::string picked = SelectionFilePath();
  for (;;) {
    TProfilePointRec click;
    if (!ClickedPoint(GetTextRaw(kTextPoint), click)) break;
    const TRecordList c = PickContourRecords(click, kPickCut);
    if (c.empty()) break;
    int32_t i = 0;
    FileBoxFromArray(picked, click, i, 0);
    const int32_t n = int32_t(c.size());
    // The closing record of a closed contour is treated as its start: in a square of 5 records
    // index 4 becomes 0, and the neighbours are then records 3 and 1.
    if (n > 0 && i == n - 1 && SamePoint(c.front(), c.back())) i = 0;
    TRecordList rebuilt;
    std::vector<PointXY> points;
    const PointXY p = n > 0 ? PointXY(c[size_t(i)]) : PointXY(click);
    if (n >= 3) {
      const bool atStart = i == 0;
      const PointXY a(c[size_t(atStart ? n - 2 : i - 1)]);
      const PointXY b(c[size_t(atStart ? 1 : std::min(i + 1, n - 1))]);
      if (CornerPoints(a, p, b, radius, kind, points)) rebuilt = ContourWithCorner(c, i, points);
    }
    if (rebuilt.empty()) {
      ShowCornerFailure(p);
      PutPickedContourBack();
      continue;
    }
    ReplacePickedContour(rebuilt);
  }
  UpdateCurrentLayerCount();
}

}  // namespace zarn
