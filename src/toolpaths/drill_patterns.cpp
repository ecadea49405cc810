/*
 * Turns hole patterns into drilling paths on a drawing layer. DrillPatternMenu starts one of the
 * pattern commands, which takes a reference point, the work area or the selected elements and
 * computes a list of hole centres. PatternDrillDialog fills a TPatternDrill from the machining
 * settings and the chosen tool, and WritePatternDrillings then writes a path for each centre. The
 * functions that compute points keep no state and, apart from the warning on a full list, do not
 * touch the screen. The layer's toolpath is opened only after the dialog has been accepted.
 */
#include "toolpaths/drill_patterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "construct/help_lines.h"
#include "construct/parameter_dialog.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/line_patterns.h"
#include "geometry/record_appends.h"
#include "geometry/record_lists.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "toolpaths/contour_machining.h"
#include "toolpaths/settings_fields.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int16_t kPatternPictureHeight = 63;

TProfilePointRec Point(double x, double y) { return TProfilePointRec{kOpDraw, float(x), float(y)}; }

}  // namespace

// --- Points --------------------------------------------------------------------------------

std::vector<TProfilePointRec> PolarPatternPoints(float cx, float cy, float diameter,
                                                 float startAngleDegrees, int32_t n) {
  std::vector<TProfilePointRec> out;
  if (n < 1) return out;
  const double r = double(diameter) / 2, a = double(startAngleDegrees) * kPi / 180;
  for (int32_t k = 0; k < n; ++k) {
    // Each angle is computed from k, not added up, so rounding does not build up around the
    // circle. A diameter of 50 with 4 holes from 0 degrees gives the offsets (25, 0), (0, 25),
    // (-25, 0) and (0, -25).
    const double t = a + double(k) * 2 * kPi / n;
    out.push_back(Point(cx + r * std::cos(t), cy + r * std::sin(t)));
  }
  return out;
}

// Returns 0 for a usable matrix, 1 for a count below 1, which the callers pass over silently, and
// kTextPatternRefused for one they report. Refused are a single hole, two zero steps, a pattern
// that is too wide or high, and too many points. The product is formed in 64 bits so that large
// counts cannot overflow.
uint16_t CheckMatrixPattern(int32_t columns, int32_t rows, float dx, float dy) {
  if (columns <= 0 || rows <= 0) return 1;
  const bool steps = dx != 0 || dy != 0;
  const bool several = columns > 1 || rows > 1;
  const bool inside = std::fabs(double(dx) * columns) < kPatternExtentMax &&
                      std::fabs(double(dy) * rows) < kPatternExtentMax;
  // The list holds 65,536 points; the dialogs allow far larger products.
  const bool fits = int64_t(columns) * rows <= int64_t(kPatternPointsMax);
  return steps && several && inside && fits ? 0 : kTextPatternRefused;
}

std::vector<TProfilePointRec> MatrixPatternPoints(float x0, float y0, int32_t columns, int32_t rows,
                                                  float dx, float dy) {
  std::vector<TProfilePointRec> out;
  for (int32_t j = 0; j < rows; ++j) {
    const double y = double(y0) + double(j) * dy;
    for (int32_t m = 0; m < columns; ++m) {
      // Odd rows run backwards, which saves the way back to the row's start: three columns and two
      // rows give columns 0, 1, 2, then 2, 1, 0.
      const int32_t k = j % 2 == 0 ? m : columns - 1 - m;
      out.push_back(Point(double(x0) + double(k) * dx, y));
    }
  }
  return out;
}

uint8_t StaggeredOrderCode(uint8_t xOrder, uint8_t yOrder) {
  // Codes 1, 2 and 5 begin with the last row, 3, 4 and 6 with the first. 2 and 4 run from the
  // right, 5 and 6 change direction from row to row. An xOrder outside 1..3 is clamped, and a
  // yOrder other than 2 counts as 1.
  static constexpr uint8_t kCodes[2][3] = {{1, 2, 5}, {3, 4, 6}};
  return kCodes[yOrder == 2 ? 1 : 0][std::clamp<uint8_t>(xOrder, 1, 3) - 1];
}

namespace {

// The points of row s of the staggered matrix inside the kept X range,
// walked from the left (forward) or from the right.
void AddStaggeredRow(std::vector<TProfilePointRec>& out, double x0, double y, int32_t columns,
                     double dx, double o, int32_t s, bool forward) {
  // Without an X step the columns coincide, so the row is a single hole; this also avoids dividing
  // by 0 below.
  if (dx == 0) {
    out.push_back(Point(x0 + s * o, y));
    return;
  }
  // x = x0 + s o + k dx within x0 - 0.1 dx .. x0 + (c - 1) dx + 0.1 dx.
  const double f = s * o / dx;
  // Limits of k in units of dx. With 4 columns and an offset of 50 %, row 1 has f = 0.5 and k =
  // 0..2, three holes at 0.5, 1.5 and 2.5 steps; row 2 has f = 1 and k = -1..2, four holes at 0 to
  // 3 steps again. The 1e-9 keeps a hole that rounding puts just past a limit. A row holds no more
  // than the given columns, so the point limit from CheckMatrixPattern still applies.
  const int64_t kMin = int64_t(std::ceil(-0.1 - f - 1e-9));
  const int64_t kMax = int64_t(std::floor(double(columns) - 0.9 - f + 1e-9));
  if (forward)
    for (int64_t k = kMin; k <= kMax; ++k) out.push_back(Point(x0 + s * o + double(k) * dx, y));
  else
    for (int64_t k = kMax; k >= kMin; --k) out.push_back(Point(x0 + s * o + double(k) * dx, y));
}

}  // namespace

std::vector<TProfilePointRec> StaggeredPatternPoints(float x0, float y0, int32_t columns,
                                                     int32_t rows, float dx, float dy,
                                                     float offsetPercent, uint8_t code) {
  std::vector<TProfilePointRec> out;
  const double o = double(offsetPercent) / 100 * dx;
  const bool fromTop = code == 1 || code == 2 || code == 5;
  for (int32_t s = 0; s < rows; ++s) {
    // Only Y depends on the side the walk begins at. The shift in X counts the rows walked, so the
    // first row drilled is the unshifted one in both cases.
    const double y = double(y0) + double(fromTop ? rows - 1 - s : s) * dy;
    bool forward = true;
    if (code == 2 || code == 4) forward = false;
    if (code == 5 || code == 6) forward = s % 2 == 0;
    AddStaggeredRow(out, x0, y, columns, dx, o, s, forward);
  }
  return out;
}

std::vector<TProfilePointRec> CornerPatternPoints(const TBoxRec& a, float ix, float iy,
                                                  bool middles) {
  // The insets move the corners inwards, while the edge middles keep the centre of the uninset
  // box. A box from 0 to 100 by 0 to 60 with insets of 10 gives (10, 10), (90, 10), (90, 50), (10,
  // 50), and the middles fall between them in the same round.
  const double x1 = double(a.Min.X) + ix, x2 = double(a.Max.X) - ix;
  const double y1 = double(a.Min.Y) + iy, y2 = double(a.Max.Y) - iy;
  const double mx = (double(a.Min.X) + a.Max.X) / 2, my = (double(a.Min.Y) + a.Max.Y) / 2;
  std::vector<TProfilePointRec> out;
  out.push_back(Point(x1, y1));
  if (middles) out.push_back(Point(mx, y1));
  out.push_back(Point(x2, y1));
  if (middles) out.push_back(Point(x2, my));
  out.push_back(Point(x2, y2));
  if (middles) out.push_back(Point(mx, y2));
  out.push_back(Point(x1, y2));
  if (middles) out.push_back(Point(x1, my));
  return out;
}

namespace {

// Warns and tells the collecting loop to stop. The loops break at once, so the warning comes once,
// and the points found so far are kept.
bool ListFull(std::vector<TProfilePointRec>& out) {
  if (out.size() < kPatternPointsMax - 1) return false;
  ShowWarning(GetText(kTextPatternRefused, -39));
  return true;
}

}  // namespace

std::vector<TProfilePointRec> CollectContourStarts(const std::vector<TElementRec>& records) {
  std::vector<TProfilePointRec> out;
  for (const TElementRec& r : records) {
    if (r.Op != kOpMove) continue;
    if (ListFull(out)) break;
    out.push_back(Point(r.X, r.Y));
  }
  return out;
}

std::vector<TProfilePointRec> CollectPolygonVertices(const std::vector<TElementRec>& records) {
  std::vector<TProfilePointRec> out;
  // Start of the current contour. Ends within 0.1 of it are skipped, so a closed contour does not
  // get a second hole where it closes: a rectangle of five records gives four holes. Draws before
  // the first move are skipped too.
  TElementRec start{};
  bool have = false;
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) {
      start = r;
      have = true;
    } else if (!(have && (r.Op == kOpDraw || r.Op == kOpDraw3D) &&
                 std::hypot(double(r.X) - start.X, double(r.Y) - start.Y) > 0.1)) {
      continue;
    }
    if (ListFull(out)) break;
    out.push_back(Point(r.X, r.Y));
  }
  return out;
}

// --- Dialog and writing --------------------------------------------------------------------

uint8_t PatternDrillDialog(const std::string& title, const std::vector<TPatternGroup>& groups,
                           TPatternDrill& d) {
  TMachiningValues v = ReadMachiningValues();
  TParameterGroups g{};
  // The groups carry pointers, so the dialog's entries land in v and in the callers' variables.
  // The hole diameter takes the first group, which leaves room for three from the pattern.
  g[0] = TParameterGroup{GetText(1424, -39), &v.HoleDiameter, 999.999f, 0};
  uint8_t count = 1;
  for (const TPatternGroup& x : groups) {
    if (count >= 4) break;
    g[count] = TParameterGroup{GetText(x.Text, -39), x.Value, x.Max, x.Min};
    ++count;
  }
  int16_t tool = int16_t(std::min<uint16_t>(v.Tool, 199));
  int16_t layer = int16_t(v.TargetLayer);
  uint8_t exit = kParameterCancelled;
  ParameterDialogWithPicture(title, "BohrungBild", 192, kPatternPictureHeight, tool, layer, g,
                             count, exit);
  if (exit == kParameterCancelled) return kParameterCancelled;
  v.Tool = uint16_t(std::clamp<int16_t>(tool, 0, 199));
  v.TargetLayer = uint16_t(std::max<int16_t>(layer, 0));
  // Stored before the tool is checked, so the entries are kept for the next time even when the
  // tool is turned down. A cancelled dialog stores nothing.
  WriteMachiningValues(v);
  TToolRec t{};
  GetToolRec(t, int16_t(v.Tool));
  if (!CheckMachiningTool(t)) return kParameterCancelled;
  d.HoleRadius = v.HoleDiameter / 2;
  d.TipRadius = t.TipRadius;
  d.Depth = t.PlungeDepth;
  // A pass depth under 0.01 means drilling to the whole depth in one step.
  d.Infeed = t.PassDepth < 0.01f ? t.PlungeDepth : t.PassDepth;
  d.Retract = t.BrZ;
  d.Allowance = t.Sof;
  d.RampAngle = v.RampAngle;
  d.FeedXY = t.FeedXY;
  d.Clearance = t.ClearanceHeight;
  d.TargetLayer = int16_t(v.TargetLayer);
  d.Tool = int16_t(v.Tool);
  return exit;
}

void WritePatternDrillings(const std::vector<TProfilePointRec>& points, const TPatternDrill& d) {
  if (points.empty()) return;
  const TMachiningValues v = ReadMachiningValues();
  SaveUndoLayer(d.TargetLayer);
  TDrillJob job;
  job.ToolNumber = d.Tool;
  job.Colour = LayerColour(d.TargetLayer);
  job.ToolRadius = d.TipRadius;
  // Radius of the path of the tool's centre. A hole of diameter 10 with a tool of radius 3 gives 5
  // - 3 = 2.
  job.R = d.HoleRadius - d.TipRadius;
  if (job.R < -0.001f) {
    // A hole narrower than the tool is drilled as a plain hole.
    ShowWarning(GetText(1425, -39));
    job.R = 0;
  }
  // The allowance is a percentage, taken of the tool radius here and of the depth below. With R =
  // 2, a tool radius of 3 and 10 % the value is 1.7; it is held at 0 for narrow holes.
  job.Finish = std::max(job.R - d.TipRadius * d.Allowance / 100, 0.0f);
  job.Depth = d.Depth;
  job.RoughDepth = d.Depth * (1 - d.Allowance / 100);
  job.Infeed = d.Infeed;
  job.Retract = d.Retract;
  job.RampAngle = d.RampAngle;
  job.FeedPercent = v.DrillFeedPercent;
  job.Clearance = d.Clearance;
  job.FeedXY = d.FeedXY;
  job.PeckType = uint8_t(std::clamp<uint16_t>(v.PeckType, 1, 3));
  TToolRec tool{};
  GetToolRec(tool, d.Tool);
  // Raised only in this local copy, so that the toolpath opened below covers the drilling depth.
  if (tool.PlungeDepth < d.Depth) tool.PlungeDepth = d.Depth;
  std::string layer;
  LayerFileName(d.TargetLayer, layer);
  OpenLayerToolpath(d.TargetLayer, tool);
  for (const TProfilePointRec& p : points) {
    // Each hole passes through the path file and is read back, drawn and appended to the layer
    // before the next one is begun.
    WriteDrillingAt(kMachiningPathFile, TElementRec{kOpDraw, p.X, p.Y, 0}, job, 0.001f);
    const std::vector<TElementRec> r = LoadRecordList(kMachiningPathFile);
    SetColorMode(platform::kRop2CopyPen, job.Colour);
    for (const TElementRec& e : r) DrawElementRecord(e);
    // A pattern drilled in part is no pattern: the block goes again.
    if (PathWriteFailed() || !AppendRecordListShown(layer, r)) {
      // Takes the place of CloseLayerToolpath: an opened block is either dropped or closed, on
      // each way out.
      DropLayerToolpath(d.TargetLayer);
      return;
    }
  }
  CloseLayerToolpath(d.TargetLayer);
}

// --- Reference point and the patterns ----------------------------------------------------------

TProfilePointRec InputPatternPoint(const std::string& prompt) {
  TProfilePointRec p{};
  InputPoint(prompt, p);
  if (p.Op != kPointGiven) {
    // Op 0 tells the callers that no point was given; they test it before drawing the marker.
    p.Op = 0;
    return p;
  }
  // A clicked point (not typed X and Y) snaps to help lines and element
  // points.
  if (p.X == MouseWorld.X && p.Y == MouseWorld.Y) {
    // Snaps a copy and takes over only X and Y, so that Op still says that a point was given.
    TProfilePointRec snapped = p;
    SnapMousePoint(snapped);
    p.X = snapped.X;
    p.Y = snapped.Y;
  }
  return p;
}

namespace {

// The marker at the reference point while the dialogs run (XOR, drawn
// twice to take it away again).
void Marker(const TProfilePointRec& p, int16_t type) {
  // The second call must have the same point and type as the first, or the marker stays on the
  // screen. Copy mode is restored for the drawing that follows.
  SetColorMode(platform::kRop2XorPen, 12);
  DrawMarker(type, p.X, p.Y);
  SetColorMode(platform::kRop2CopyPen, 12);
}

// The drilling dialog with the title, then the holes.
void DrillPoints(const std::string& title, const std::vector<TProfilePointRec>& points,
                 std::vector<TPatternGroup> groups = {}) {
  TPatternDrill d;
  // The points are fixed before the dialog opens. A pattern whose measures come from the dialog's
  // own groups has to call the two steps itself, as DrillPolarPattern does.
  if (PatternDrillDialog(title, groups, d) == kParameterCancelled) return;
  WritePatternDrillings(points, d);
}

void NumberField(TFieldDescRec& f, int16_t label, float value, float min, float max,
                 uint8_t decimals, const std::string& suffix = "") {
  f.Label = GetText(label, -39) + suffix;
  f.Kind = decimals == 0 ? 'I' : 'S';
  f.Width = 8;
  f.Decimals = decimals;
  f.Min = min;
  f.Max = max;
  f.Value = value;
}

void ChoiceField(TFieldDescRec& f, const std::string& label, int16_t firstText, int count,
                 int value) {
  f.Label = label;
  f.Kind = 'A';
  f.Width = 12;
  f.Min = 1;
  f.Max = float(count);
  // The value is the number of the chosen entry, counted from 1 like the list itself; the texts
  // have consecutive numbers from firstText.
  f.Value = float(value);
  NewChoiceList(f.List);
  f.List->Width = 12;
  for (int k = 1; k <= count; ++k)
    f.List->Entries[size_t(k)] = GetText(int16_t(firstText + k - 1), -39);
}

}  // namespace

void DrillSingleHole() {
  const TProfilePointRec p = InputPatternPoint(GetText(2663, -39));
  if (p.Op == 0) return;
  Marker(p, 7);
  DrillPoints(GetText(2663, -39), {p});
  Marker(p, 7);
}

void DrillPolarPattern() {
  const TProfilePointRec c = InputPatternPoint(GetText(2664, -39));
  if (c.Op == 0) return;
  // The count is a float because the dialog's groups point to floats; it is rounded when the
  // points are computed.
  float diameter = 50, angle = 0, count = 8;
  Marker(c, 3);
  TPatternDrill d;
  const uint8_t exit = PatternDrillDialog(
      GetText(2664, -39),
      {{2668, &diameter, 10000, 0.01f}, {2669, &angle, 360, -360}, {2670, &count, 20000, 1}}, d);
  // Taken away before the cancel test, so that both ways out leave the screen without it.
  Marker(c, 3);
  if (exit == kParameterCancelled) return;
  WritePatternDrillings(PolarPatternPoints(c.X, c.Y, diameter, angle, int32_t(std::lround(count))),
                        d);
}

void DrillRowOrMatrix(bool matrix) {
  const TProfilePointRec p = InputPatternPoint(GetText(2665, -39));
  if (p.Op == 0) return;
  Marker(p, 3);
  TFieldDescArray f;
  uint16_t n = 0;
  if (matrix) {
    NumberField(f[n++], 575, 1, 1, 999, 0);
    NumberField(f[n++], 576, 1, 1, 999, 0);
  } else {
    NumberField(f[n++], 580, 1, 1, 999, 0);
  }
  NumberField(f[n++], 577, 1, -9999, 9999, 3);
  NumberField(f[n++], 578, 1, -9999, 9999, 3);
  RunFieldDialogPicture(GetText(matrix ? 2665 : 2786, -39), f, n,
                        matrix ? "KachelBild" : "ReiheBild", 64, 80);
  // The dialog reports how it was left in the Decimals of the last field record.
  const bool cancelled = f[kFieldRecordCount - 1].Decimals == kExitCancel;
  int32_t columns = int32_t(std::lround(f[0].Value));
  int32_t rows = matrix ? int32_t(std::lround(f[1].Value)) : 1;
  // A row has no field for the number of rows, so its steps sit one place earlier than those of a
  // matrix.
  const float dx = f[matrix ? 2 : 1].Value, dy = f[matrix ? 3 : 2].Value;
  // Cancelling is treated like the silent result 1: no message, no holes, but the marker is still
  // removed at the end.
  const uint16_t check = cancelled ? 1 : CheckMatrixPattern(columns, rows, dx, dy);
  if (check == kTextPatternRefused) ShowError(kTextPatternRefused);
  if (check == 0)
    DrillPoints(GetText(2665, -39), MatrixPatternPoints(p.X, p.Y, columns, rows, dx, dy));
  Marker(p, 3);
}

void DrillStaggeredMatrix() {
  const TProfilePointRec p = InputPatternPoint(GetText(2665, -39));
  if (p.Op == 0) return;
  Marker(p, 3);
  TFieldDescArray f;
  NumberField(f[0], 575, 1, 1, 9999, 0);
  NumberField(f[1], 576, 1, 1, 9999, 0);
  NumberField(f[2], 577, 1, -9999, 9999, 3);
  NumberField(f[3], 578, 1, -9999, 9999, 3);
  NumberField(f[4], 3983, 50, 0, 99.999f, 3);
  // The defaults 3 for X and 1 for Y give code 5: begin with the last row and change direction
  // from row to row.
  ChoiceField(f[5], GetText(1303, -39) + " X:", 3984, 3, 3);
  ChoiceField(f[6], GetText(1303, -39) + " Y:", 3987, 2, 1);
  RunFieldDialogPicture(GetText(2665, -39) + " " + GetText(10084, -39), f, 7, "KachelBild", 64, 80);
  const bool cancelled = f[kFieldRecordCount - 1].Decimals == kExitCancel;
  const int32_t columns = int32_t(std::lround(f[0].Value)), rows = int32_t(std::lround(f[1].Value));
  const uint16_t check = cancelled ? 1 : CheckMatrixPattern(columns, rows, f[2].Value, f[3].Value);
  if (check == kTextPatternRefused) ShowError(kTextPatternRefused);
  if (check == 0) {
    const uint8_t code =
        StaggeredOrderCode(uint8_t(std::lround(f[5].Value)), uint8_t(std::lround(f[6].Value)));
    DrillPoints(GetText(2665, -39), StaggeredPatternPoints(p.X, p.Y, columns, rows, f[2].Value,
                                                           f[3].Value, f[4].Value, code));
  }
  Marker(p, 3);
}

void DrillWorkAreaCentre() {
  // The centre follows from the work area, so no reference point is asked for and no marker drawn.
  const TProfilePointRec c = Point((double(WorkArea.Min.X) + WorkArea.Max.X) / 2,
                                   (double(WorkArea.Min.Y) + WorkArea.Max.Y) / 2);
  DrillPoints(GetText(2666, -39) + " " + GetText(1980, -39), {c});
}

bool AskCornerInsets(float& ix, float& iy) {
  TSectionImage s(0);
  TFieldDescArray f;
  NumberField(f[0], 2637, s.F(139), 0, 10000, 3);
  NumberField(f[1], 2638, s.F(143), 0, 10000, 3);
  RunFieldDialogPlain(GetText(2639, -39), f, 2);
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  ix = f[0].Value;
  iy = f[1].Value;
  // Kept as the defaults of the next call. On cancel the function returns before this, with the
  // stored values and the caller's variables unchanged.
  s.SetF(139, ix);
  s.SetF(143, iy);
  s.Write();
  return true;
}

void DrillWorkAreaCorners(bool edgeMiddles) {
  float ix = 0, iy = 0;
  if (!AskCornerInsets(ix, iy)) return;
  DrillPoints(GetText(2666, -39) + " " + GetText(edgeMiddles ? 2641 : 2640, -39),
              CornerPatternPoints(WorkArea, ix, iy, edgeMiddles));
}

void DrillAtSelection(bool vertices) {
  if (!EnsureSelectionClean()) return;
  std::string layer;
  CurrentLayerFileName(layer);
  // Read into memory first, because the points are computed from these records after the selection
  // itself has been dropped.
  const std::vector<TElementRec> selected = LoadRecordList(kSelectionFile);
  // The selection goes back to its layer whole before anything is drilled;
  // when the layer cannot take it, it stays selected and nothing is drilled.
  if (!selected.empty()) {
    SaveUndo(kUndoCurrentLayer | kUndoSelection);
    if (!AppendRecordListShown(layer, selected)) return;
    SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
    for (const TElementRec& e : selected) DrawElementRecord(e);
  }
  UpdateCurrentLayerCount();
  std::vector<TProfilePointRec> points;
  // Taken before DropSelection, while the selection's state still applies. One record alone makes
  // no line, so at least two are needed.
  const bool enough = SelectionActive && selected.size() >= 2;
  // The selection stands in the layer now.
  DropSelection();
  if (!vertices) {
    // The command stands first in the condition, so it runs even when the selection is too small
    // to give points.
    if (DottedLineCommand() && enough) points = CollectContourStarts(selected);
  } else if (enough) {
    points = CollectPolygonVertices(selected);
  }
  if (!points.empty()) DrillPoints(GetText(2667, -39), points);
  RedrawDrawing("", kViewDrawing);
}

void DrillPatternMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, 2660);
  menu.Title = GetText(2660, -40);
  static TMenuInfoLines lines;
  // The menu gets only a pointer to these lines, so they must stay valid while it runs; being
  // static, they are cleared and filled again on each call.
  lines = {};
  lines[0] = GetText(2660, -39);
  lines[1] = GetText(2661, -39);
  lines[2] = GetText(2662, -39);
  menu.InfoLines = &lines;
  menu.Selected = 1;
  // Shortens a text to n characters, which keeps the composed entries within the length set for
  // the menu.
  auto cut = [](std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
  };
  const std::string area = GetText(2666, -39) + " ";
  const std::pair<std::string, const char*> items[10] = {
      {cut(GetText(2663, -39), 19), "ZeBohrung"},
      {cut(GetText(2664, -39), 19), "ReihePolar"},
      {cut(GetText(2786, -39), 19), "_BORREIHE"},
      {cut(GetText(2665, -39), 19), "_BOHRMATRIX"},
      {cut(GetText(2665, -39) + " " + GetText(10084, -39), 19), "_BOHRMATRIX"},
      {cut(area + GetText(1980, -39), 20), "BohrungZentr"},
      {cut(area + GetText(2640, -39), 19), "BohrungEcke"},
      {cut(area + GetText(2641, -39), 19), "BohrungRand"},
      {cut(GetText(2667, -39), 19), "Linientyp"},
      {cut(GetText(2787, -39), 19), "_BOHRANPOLYGON"}};
  // Menu entries count from 1, the array from 0. The order of the array therefore has to match the
  // cases below; a new entry needs its place in both.
  for (size_t i = 0; i < 10; ++i) {
    menu.Items[i + 1] = items[i].first;
    menu.Icons[i + 1] = items[i].second;
  }
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: DrillSingleHole(); break;
    case 2: DrillPolarPattern(); break;
    case 3: DrillRowOrMatrix(false); break;
    case 4: DrillRowOrMatrix(true); break;
    case 5: DrillStaggeredMatrix(); break;
    case 6: DrillWorkAreaCentre(); break;
    case 7: DrillWorkAreaCorners(false); break;
    case 8: DrillWorkAreaCorners(true); break;
    case 9: DrillAtSelection(false); break;
    case 10: DrillAtSelection(true); break;
    default: break;
  }
}

}  // namespace zarn
