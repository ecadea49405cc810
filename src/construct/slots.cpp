/*
 * Builds closed outlines of straight and circular slots and of rectangles with worked corners,
 * rhombuses and ellipses, as lists of element records. An entry point closes the target, runs a
 * dialog, reopens the target and appends the records only if the dialog was accepted and produced
 * some. The dialogs start from values kept in a settings section, bring them into range, let the
 * user edit them, store them on acceptance and hand them to an outline function. Slots share one
 * section and shaped rectangles another, so one shape opens with values last accepted for its
 * relatives. Parameters hold angles in degrees; they become radians only on the way into the
 * geometry.
 */
#include "construct/slots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "construct/construction.h"
#include "construct/input_aids.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadians = kPi / 180.0;
constexpr double kDegrees = 180.0 / kPi;
constexpr float kCoordinateMax = 9999.999f;
constexpr float kSizeMax = 9999.999f;
constexpr float kSizeMin = 0.001f;
// Room for four full curves with two further records apiece; the slot outline routines write into
// a buffer of this size and report how much of it they used.
constexpr size_t kOutlineBuffer = 4 * (kCurvePointsMax + 2);
constexpr uint16_t kTextPickReference = 113;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kExitFieldF2 = 9;

void Put(std::vector<TElementRec>& out, uint8_t op, double x, double y) {
  out.push_back(MakeElementRec(op, float(x), float(y), 0.0f));
}

// The arc is handed on by its first point, not its centre, so that point is worked out here from
// centre, radii and start angle. The sign of the sweep gives the direction: positive runs
// counter-clockwise, negative clockwise. Only the first count records of the scratch buffer are
// copied.
void PutArc(std::vector<TElementRec>& out, double cx, double cy, double rx, double ry,
            double startAngle, double sweep) {
  std::vector<TElementRec> buffer(kCurvePointsMax);
  uint16_t count = 0;
  AppendArcPoints(float(cx + rx * std::cos(startAngle)), float(cy + ry * std::sin(startAngle)), 0.0f,
                  float(rx), float(ry), float(startAngle), float(sweep), buffer, count);
  out.insert(out.end(), buffer.begin(), buffer.begin() + count);
}

// Works on the records from index first onward, so anything the caller already had in out stays as
// it is. The last point is overwritten with the first before the rotation: arc points carry
// rounding errors, and two equal points turned by the same angle stay equal, which keeps the
// outline exactly closed.
void CloseAndRotate(std::vector<TElementRec>& out, size_t first, float x, float y,
                    float angleDegrees) {
  if (out.size() <= first) return;
  out.back().X = out[first].X;
  out.back().Y = out[first].Y;
  const PointXY centre(x, y);
  const float angle = float(angleDegrees * kRadians);
  for (size_t i = first; i < out.size(); ++i) {
    float px = out[i].X, py = out[i].Y;
    RotatePointAbout(px, py, centre, angle);
    out[i].X = px;
    out[i].Y = py;
  }
}

std::vector<TElementRec> FromBuffer(const std::vector<TElementRec>& buffer, uint16_t count) {
  return std::vector<TElementRec>(buffer.begin(), buffer.begin() + count);
}

// Resets the whole descriptor, then sets up a real-number field. The finite test has to come
// before the clamp because a NaN would pass through std::clamp unchanged; a non-finite value
// becomes the minimum instead.
void NumberField(TFieldDescRec& f, int16_t text, float value, float min, float max) {
  f = TFieldDescRec{};
  f.Label = GetText(text, -39);
  f.Kind = 'R';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = min;
  f.Max = max;
  f.Value = std::clamp(std::isfinite(value) ? value : min, min, max);
}

void Refuse(uint16_t second) {
  ShowWarning(GetText(int16_t(kTextValueRefused), -39) + "\r\n" + GetText(int16_t(second), -39));
}

}  // namespace

// --- Settings --------------------------------------------------------------------------------

TSlotParams ReadSlotParams() {
  // The record starts zeroed, so whatever the read does not fill arrives as 0. Callers must still
  // bring the values into range: a width of 0, for example, becomes 0.001 in the dialogs.
  TSlotSettingsRec r{};
  ReadSection(kSlotSection, &r, sizeof r);
  TSlotParams p;
  p.ReferenceMode = r.ReferenceMode;
  p.X = r.X;
  p.Y = r.Y;
  p.Length = r.Length;
  p.Width = r.Width;
  p.Angle = r.Angle;
  p.Radius = r.Radius;
  p.AngleMode = r.AngleMode;
  p.MiddleAngle = r.MiddleAngle;
  p.Span = r.Span;
  p.StartAngle = r.StartAngle;
  p.EndAngle = r.EndAngle;
  return p;
}

// Stores the complete set, including values the calling dialog does not show. The straight slot
// dialog edits only five of them, so it has to start from ReadSlotParams or it would wipe the
// settings of the circular slot.
void WriteSlotParams(const TSlotParams& p) {
  TSlotSettingsRec r{};
  r.ReferenceMode = p.ReferenceMode;
  r.X = p.X;
  r.Y = p.Y;
  r.Length = p.Length;
  r.Width = p.Width;
  r.Angle = p.Angle;
  r.Radius = p.Radius;
  r.AngleMode = p.AngleMode;
  r.MiddleAngle = p.MiddleAngle;
  r.Span = p.Span;
  r.StartAngle = p.StartAngle;
  r.EndAngle = p.EndAngle;
  WriteSection(kSlotSection, &r, sizeof r);
}

// One section serves all the shaped rectangles. Kinds without a corner field read the corner size
// and write it back unchanged.
TShapeParams ReadShapeParams() {
  TShapedRectSettingsRec r{};
  ReadSection(kShapedRectSection, &r, sizeof r);
  TShapeParams p;
  p.Width = r.Width;
  p.Height = r.Height;
  p.Corner = r.Corner;
  p.Reference = r.Reference;
  p.X = r.X;
  p.Y = r.Y;
  p.Angle = r.Angle;
  return p;
}

void WriteShapeParams(const TShapeParams& p) {
  TShapedRectSettingsRec r{};
  r.Width = p.Width;
  r.Height = p.Height;
  r.Corner = p.Corner;
  r.Reference = p.Reference;
  r.X = p.X;
  r.Y = p.Y;
  r.Angle = p.Angle;
  WriteSection(kShapedRectSection, &r, sizeof r);
}

// --- Outlines --------------------------------------------------------------------------------

void ReferenceBoxOrigin(uint8_t reference, float x, float y, float w, float h, float& x0,
                        float& y0) {
  // References count 1 to 9 row by row from the top left, and values outside are pulled to the
  // nearest end. The result is the lower left corner of the box. Reference 5 at (10, 10) with a 4
  // by 2 box gives r = 4, column 1, row 1 and so the origin (8, 9); reference 3 is the top right
  // corner and gives (6, 8).
  const int r = std::clamp<int>(reference, 1, 9) - 1;
  const int column = r % 3, row = r / 3;
  x0 = column == 0 ? x : column == 1 ? x - w / 2 : x - w;
  y0 = row == 0 ? y - h : row == 1 ? y - h / 2 : y;
}

// Runs clockwise from a point on the left edge, one corner at a time: a line to the entry point,
// then the corner figure to the exit point. The corner size must be less than half of either side,
// which ShapeDialog checks, or the straight edges would run backwards. A 10 by 6 box at the origin
// with corner 1 starts at (0, 1), draws to (0, 5), turns to (1, 6) and goes on to (9, 6).
void CornerRectangleOutline(uint8_t kind, const TShapeParams& p,
                            std::vector<TElementRec>& out) {
  const size_t first = out.size();
  float fx0, fy0;
  ReferenceBoxOrigin(p.Reference, p.X, p.Y, p.Width, p.Height, fx0, fy0);
  const double x0 = fx0, y0 = fy0, w = p.Width, h = p.Height, r = p.Corner;
  // Box corners clockwise from the top left; each with its entry point and
  // the directions into the box.
  struct Corner {
    double bx, by, sx, sy;  // box corner, and the signs towards the inside
  };
  const Corner corners[4] = {{x0, y0 + h, 1, -1}, {x0 + w, y0 + h, -1, -1},
                             {x0 + w, y0, -1, 1}, {x0, y0, 1, 1}};
  Put(out, kOpMove, x0, y0 + r);
  for (int i = 0; i < 4; ++i) {
    const Corner& c = corners[i];
    // Entry point on the edge arriving at the corner, exit point on the next edge.
    const bool vertical = i % 2 == 0;  // the left and right edges arrive at TL and BR
    // Entry and exit swap roles from corner to corner, because the path arrives along a vertical
    // edge at even indices and along a horizontal one at odd indices. The last exit is (x0, y0 +
    // r), the starting point of the outline.
    const double inX = vertical ? c.bx : c.bx + c.sx * r, inY = vertical ? c.by + c.sy * r : c.by;
    const double outX = vertical ? c.bx + c.sx * r : c.bx, outY = vertical ? c.by : c.by + c.sy * r;
    Put(out, kOpDraw, inX, inY);
    switch (kind) {
      // Convex rounding: the centre lies inside the box, r away from both edges. At the top left
      // the entry is seen from there at 180 degrees, and a quarter turn clockwise ends at 90
      // degrees, on the top edge.
      case 1: {
        const double cx = c.bx + c.sx * r, cy = c.by + c.sy * r;
        PutArc(out, cx, cy, r, r, std::atan2(inY - cy, inX - cx), -kPi / 2);
        break;
      }
      // Concave rounding: the centre is the box corner itself, so the quarter turn has to go the
      // other way to stay inside the box. At the top left it runs from -90 to 0 degrees.
      case 2:
        PutArc(out, c.bx, c.by, r, r, std::atan2(inY - c.by, inX - c.bx), kPi / 2);
        break;
      // Square notch: the extra point is the inner corner, reached at a right angle from the entry
      // and left at a right angle towards the exit.
      case 4:
        Put(out, kOpDraw, c.bx + c.sx * r, c.by + c.sy * r);
        Put(out, kOpDraw, outX, outY);
        break;
      // Without an arc or an inner point, a straight line joins entry and exit and gives a
      // bevelled corner.
      default:
        Put(out, kOpDraw, outX, outY);
        break;
    }
  }
  CloseAndRotate(out, first, p.X, p.Y, p.Angle);
}

// Joins the midpoints of the four box sides, clockwise from the left one. The box is placed
// unrotated by its reference point, and the turn about that same point comes last.
void RhombusOutline(const TShapeParams& p, std::vector<TElementRec>& out) {
  const size_t first = out.size();
  float x0, y0;
  ReferenceBoxOrigin(p.Reference, p.X, p.Y, p.Width, p.Height, x0, y0);
  const double w = p.Width, h = p.Height;
  Put(out, kOpMove, x0, y0 + h / 2);
  Put(out, kOpDraw, x0 + w / 2, y0 + h);
  Put(out, kOpDraw, x0 + w, y0 + h / 2);
  Put(out, kOpDraw, x0 + w / 2, y0);
  Put(out, kOpDraw, x0, y0 + h / 2);
  CloseAndRotate(out, first, p.X, p.Y, p.Angle);
}

void EllipseInBoxOutline(const TShapeParams& p, std::vector<TElementRec>& out) {
  const size_t first = out.size();
  float x0, y0;
  ReferenceBoxOrigin(p.Reference, p.X, p.Y, p.Width, p.Height, x0, y0);
  const double w = p.Width, h = p.Height;
  // The start must be the rightmost point because the arc that follows begins at angle 0; it then
  // makes one full counter-clockwise turn.
  Put(out, kOpMove, x0 + w, y0 + h / 2);
  PutArc(out, x0 + w / 2, y0 + h / 2, w / 2, h / 2, 0, 2 * kPi);
  CloseAndRotate(out, first, p.X, p.Y, p.Angle);
}

// Turns the four ways of entering the angles into one pair, span and middle, both in degrees. The
// conditions are written negated so that a NaN fails them too, and the radius must exceed half the
// width or the inner edge of the slot would vanish. In mode 2 it may raise p.Length, which is why
// p is not const.
bool CircularSlotAngles(TSlotParams& p, float& span, float& middle) {
  const double w = p.Width, r = p.Radius;
  if (!(w > 0) || !(r > w / 2)) return false;
  span = p.Span;
  middle = p.MiddleAngle;
  switch (p.AngleMode) {
    case 2: {
      p.Length = std::max(p.Length, float(2 * w));
      // Half the span is the angle to the centre of an end rounding plus the angle that rounding
      // itself takes up. With radius 50, width 10 and length 60, a = 25 / 50 gives 30 degrees and
      // b = 5 / 50 about 5.74, so the span is about 71.48 degrees.
      const double a = (p.Length / 2.0 - w / 2) / r, b = (w / 2) / r;
      // A chord longer than the circle allows has no angle.
      if (a > 1 || b > 1) return false;
      span = float(2 * (std::asin(a) + std::asin(b)) * kDegrees);
      break;
    }
    // The start angle is the end with the larger angle, and the slot extends clockwise from it;
    // hence half the span is subtracted.
    case 3:
      middle = p.StartAngle - span / 2;
      break;
    case 4: {
      // The span is measured clockwise from start to end, and a negative difference has crossed 0
      // degrees. Start 10 and end 300 give -290, corrected to 70, and the middle is 10 - 35 = -25
      // degrees.
      float u = p.StartAngle - p.EndAngle;
      if (u < 0) u += 360;
      span = u;
      middle = p.StartAngle - span / 2;
      break;
    }
    default:
      break;
  }
  return std::isfinite(span) && std::isfinite(middle);
}

// Appends to out, and leaves it untouched when the values allow no angles.
bool CircularSlotOutline(TSlotParams& p, std::vector<TElementRec>& out) {
  float span = 0, middle = 0;
  if (!CircularSlotAngles(p, span, middle)) return false;
  double cx = p.X, cy = p.Y;
  // In this mode X and Y name the middle of the slot on its centre line, so the centre of the arc
  // lies one radius back along the middle angle. X = 50, Y = 0 with radius 50 and middle angle 0
  // puts it at (0, 0).
  if (p.ReferenceMode == 2) {
    cx = p.X - p.Radius * std::cos(middle * kRadians);
    cy = p.Y - p.Radius * std::sin(middle * kRadians);
  }
  std::vector<TElementRec> buffer(kOutlineBuffer);
  uint16_t count = 0;
  // Both slot outline routines take Y before X; swapping the two would compile without complaint
  // and mirror the position.
  ArcSlotOutline(buffer, count, float(span * kRadians), float(middle * kRadians), p.Width,
                 p.Radius, float(cy), float(cx));
  const std::vector<TElementRec> records = FromBuffer(buffer, count);
  out.insert(out.end(), records.begin(), records.end());
  return true;
}

// The length must exceed the width, otherwise no straight part is left between the rounded ends. A
// NaN in either value is rejected as well.
bool StraightSlotOutlineOf(const TSlotParams& p, std::vector<TElementRec>& out) {
  if (!(p.Length > p.Width) || !(p.Width > 0)) return false;
  std::vector<TElementRec> buffer(kOutlineBuffer);
  uint16_t count = 0;
  StraightSlotOutline(buffer, count, float(p.Angle * kRadians), p.Width, p.Length, p.Y, p.X);
  const std::vector<TElementRec> records = FromBuffer(buffer, count);
  out.insert(out.end(), records.begin(), records.end());
  return true;
}

// --- Straight slot ---------------------------------------------------------------------------

bool StraightSlotDialog(std::vector<TElementRec>& records) {
  TSlotParams p = ReadSlotParams();
  // The fields are rebuilt from p on each pass, so after a refusal the dialog reopens with what
  // was typed.
  for (;;) {
    TFieldDescArray fields;
    NumberField(fields[0], 2530, p.X, -kCoordinateMax, kCoordinateMax);
    NumberField(fields[1], 2531, p.Y, -kCoordinateMax, kCoordinateMax);
    NumberField(fields[2], 2552, p.Length, kSizeMin, kSizeMax);
    NumberField(fields[3], 2550, p.Width, kSizeMin, kSizeMax);
    NumberField(fields[4], 706, p.Angle, -360, 360);
    RunFieldDialogPicture(GetText(2553, -39), fields, 5, "LangLochLinearB", 128, 96);
    // The dialog reports how it was left in the Decimals member of entry 19, which lies beyond the
    // fields in use.
    if (fields[19].Decimals == kExitCancelled) return false;
    p.X = fields[0].Value;
    p.Y = fields[1].Value;
    p.Length = fields[2].Value;
    p.Width = fields[3].Value;
    p.Angle = fields[4].Value;
    if (!(p.Length > p.Width)) {
      Refuse(kTextSlotTooShort);
      continue;
    }
    WriteSlotParams(p);
    records.clear();
    return StraightSlotOutlineOf(p, records);
  }
}

// --- Circular slot ---------------------------------------------------------------------------

namespace {

constexpr int16_t kSlotWindowHalfWidth = 160;
constexpr int16_t kSlotWindowAbove = 112;
constexpr int16_t kSlotWindowBelow = 123;
constexpr int16_t kLabelColour = 274;
constexpr int16_t kValueColour = 261;

// The window is held in pixels, the columns and first row in text cells of 8 by 16 pixels.
struct TSlotLayout {
  TWindowRec window;
  int16_t labelColumn = 0, valueColumn = 0, firstRow = 0;
  TButtonRec ok, cancel;
};

const char* AngleModeText(uint8_t mode) {
  switch (mode) {
    case 2: return " LW/B";
    case 3: return "AW/UW";
    case 4: return "AW/EW";
    default: return "LW/UW";
  }
}

// Draws all eight rows from p. The labels and values of rows 2, 3, 7 and 8 follow the two modes,
// so the choices here must match the variable that CircularSlotDialog edits in the same row.
void DrawSlotRows(const TSlotLayout& l, const TSlotParams& p) {
  const bool centre = p.ReferenceMode != 2;
  const bool byMiddle = p.AngleMode <= 2;
  const int16_t labels[8] = {2548,
                             int16_t(centre ? 2530 : 2532),
                             int16_t(centre ? 2531 : 2533),
                             2549,
                             2550,
                             2551,
                             int16_t(byMiddle ? 2534 : 2535),
                             int16_t(p.AngleMode == 2 ? 2537 : p.AngleMode == 4 ? 2538 : 2536)};
  for (int i = 0; i < 8; ++i) {
    const int16_t row = int16_t(l.firstRow + i);
    WriteTextCell(l.labelColumn, row, GetText(labels[i], 17), false, kLabelColour, 260);
    std::string value;
    switch (i) {
      case 0: value = SlotModeText(centre ? 1 : 2); break;
      case 1: RealToText(8, 3, value, p.X); break;
      case 2: RealToText(8, 3, value, p.Y); break;
      case 3: RealToText(8, 3, value, p.Radius); break;
      case 4: RealToText(8, 3, value, p.Width); break;
      case 5: value = AngleModeText(p.AngleMode); break;
      case 6: RealToText(8, 3, value, byMiddle ? p.MiddleAngle : p.StartAngle); break;
      default:
        RealToText(8, 3, value,
                   p.AngleMode == 2 ? p.Length : p.AngleMode == 4 ? p.EndAngle : p.Span);
        break;
    }
    // Fixed at eight characters, so a shorter value also covers the remains of a longer one.
    value.resize(8, ' ');
    WriteTextCell(l.valueColumn, row, value, false, kLabelColour, kValueColour);
  }
}

// The item texts must have consecutive numbers, and items count from 1: 2540 with two items shows
// texts 2540 and 2541. Callers check the returned number and keep their old setting if it is out
// of range.
int16_t RunSmallMenu(int16_t title, int16_t firstItem, int16_t items) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(title, -30);
  for (int16_t i = 0; i < items; ++i) menu.Items[size_t(i + 1)] = GetText(int16_t(firstItem + i), -30);
  menu.Selected = 1;
  RunMenu(menu);
  WaitMouseRelease();
  return menu.Selected;
}

// Needed before the circular dialog because its row editors work directly on p, without the
// clamping that NumberField gives the other dialogs. Unknown modes fall back to 1.
void ClampSlotValues(TSlotParams& p) {
  auto fix = [](float& v, float lo, float hi) { v = std::clamp(std::isfinite(v) ? v : lo, lo, hi); };
  if (p.ReferenceMode != 2) p.ReferenceMode = 1;
  if (p.AngleMode < 1 || p.AngleMode > 4) p.AngleMode = 1;
  fix(p.X, -kCoordinateMax, kCoordinateMax);
  fix(p.Y, -kCoordinateMax, kCoordinateMax);
  fix(p.Radius, kSizeMin, kSizeMax);
  fix(p.Width, kSizeMin, kSizeMax);
  fix(p.Length, kSizeMin, kSizeMax);
  fix(p.MiddleAngle, -360, 360);
  fix(p.StartAngle, -360, 360);
  fix(p.EndAngle, -360, 360);
  fix(p.Span, 0.01f, 360);
}

}  // namespace

bool CircularSlotDialog(std::vector<TElementRec>& records) {
  TSlotParams p = ReadSlotParams();
  ClampSlotValues(p);
  TSlotLayout l;
  const int16_t cx = int16_t(ScreenLastColumn / 2), cy = int16_t(ScreenLastRow / 2);
  l.window.X1 = int16_t(cx - kSlotWindowHalfWidth);
  l.window.X2 = int16_t(cx + kSlotWindowHalfWidth);
  l.window.Y1 = int16_t(cy - kSlotWindowAbove);
  l.window.Y2 = int16_t(cy + kSlotWindowBelow);
  // The height of 235 pixels gives 14 + 2 = 16 rows, enough when the top and bottom rows are only
  // partly covered.
  l.window.Rows = int16_t((l.window.Y2 - l.window.Y1) / 16 + 2);
  HideCursor();
  OpenWindow(l.window);
  DrawCaptionPanel(l.window.X1, l.window.Y1, l.window.X2, l.window.Y2, GetText(2547, -30));
  l.cancel = TButtonRec{1, int16_t(l.window.X2 - 52), int16_t(l.window.Y1 + 4),
                        int16_t(l.window.X2 - 30), int16_t(l.window.Y1 + 26)};
  l.ok = TButtonRec{1, int16_t(l.window.X2 - 26), int16_t(l.window.Y1 + 4),
                    int16_t(l.window.X2 - 4), int16_t(l.window.Y1 + 26)};
  DrawIconButton("", "Abbruch", l.cancel, 260, kLabelColour, false);
  DrawIconButton("", "OK", l.ok, 260, kLabelColour, false);
  l.labelColumn = int16_t(l.window.X1 / 8 + 1);
  l.valueColumn = int16_t(l.labelColumn + 18);
  // Rounds to the next cell row below the caption area: with Y1 = 128, 162 / 16 + 1 is row 11,
  // which starts at pixel 176.
  l.firstRow = int16_t((l.window.Y1 + 34) / 16 + 1);
  DrawBitmapResource(l.window.X1 + 226, l.window.Y1 + 34, 88, 88, "LANGLOCHKREISB",
                     platform::kRop3SrcCopy);
  DrawSlotRows(l, p);

  int row = 1;
  bool accepted = false, done = false;
  // Each pass edits the field of the current row, redraws all rows, since a changed mode alters
  // other rows too, and then decides from mouse and exit code where to go. An exit that matches no
  // branch leaves the row as it is and edits it again.
  while (!done) {
    const int16_t textRow = int16_t(l.firstRow + row - 1);
    uint8_t exit = kExitNone;
    switch (row) {
      case 1: {
        char key = p.ReferenceMode == 2 ? 'M' : 'Z';
        EditLetterField(key, "ZM", l.valueColumn, textRow, exit);
        if (exit == kExitFieldF2) {
          const int16_t picked = RunSmallMenu(2539, 2540, 2);
          if (picked == 1 || picked == 2) p.ReferenceMode = uint8_t(picked);
          // Clearing the code keeps the cursor on this row, so the mode chosen in the menu is
          // shown before the user moves on.
          exit = kExitNone;
        } else {
          p.ReferenceMode = key == 'M' ? 2 : 1;
        }
        break;
      }
      case 2: EditRealField3(p.X, l.valueColumn, textRow, kCoordinateMax, -kCoordinateMax, exit); break;
      case 3: EditRealField3(p.Y, l.valueColumn, textRow, kCoordinateMax, -kCoordinateMax, exit); break;
      case 4: EditRealField3(p.Radius, l.valueColumn, textRow, kSizeMax, kSizeMin, exit); break;
      case 5: EditRealField3(p.Width, l.valueColumn, textRow, kSizeMax, kSizeMin, exit); break;
      case 6: {
        // The field shows the mode as a digit, but accepts a digit or a letter; other keys leave
        // the mode alone.
        char key = char('0' + p.AngleMode);
        EditLetterField(key, "1234LBAE", l.valueColumn, textRow, exit);
        if (exit == kExitFieldF2) {
          const int16_t picked = RunSmallMenu(2542, 2543, 4);
          if (picked >= 1 && picked <= 4) p.AngleMode = uint8_t(picked);
          exit = kExitNone;
        } else {
          switch (key) {
            case '1': case 'L': p.AngleMode = 1; break;
            case '2': case 'B': p.AngleMode = 2; break;
            case '3': case 'A': p.AngleMode = 3; break;
            case '4': case 'E': p.AngleMode = 4; break;
            default: break;
          }
        }
        break;
      }
      case 7:
        EditRealField3(p.AngleMode <= 2 ? p.MiddleAngle : p.StartAngle, l.valueColumn, textRow, 360,
                       -360, exit);
        break;
      default:
        if (p.AngleMode == 2) {
          EditRealField3(p.Length, l.valueColumn, textRow, kSizeMax, kSizeMin, exit);
          // Applies the same lower limit as CircularSlotAngles, so the corrected length is visible
          // at once: width 10 and a typed 15 become 20. The limit is needed there as well, because
          // the width can still be changed afterwards.
          p.Length = std::max(p.Length, 2 * p.Width);
        } else if (p.AngleMode == 4) {
          EditRealField3(p.EndAngle, l.valueColumn, textRow, 360, -360, exit);
        } else {
          EditRealField3(p.Span, l.valueColumn, textRow, 360, 0.01f, exit);
        }
        break;
    }
    DrawSlotRows(l, p);
    // The mouse is examined before the exit code, so a click on a button or another row wins over
    // the key movement.
    const bool click = MouseButtonState == kButtonLeft;
    if (MouseButtonState == kButtonRight || (click && ButtonContains(l.cancel, MouseX, MouseY))) {
      done = true;
    } else if (click && ButtonContains(l.ok, MouseX, MouseY)) {
      accepted = done = true;
    } else if (click && MouseX >= l.window.X1 && MouseX <= l.window.X2 &&
               MouseY >= l.firstRow * 16 && MouseY < (l.firstRow + 8) * 16) {
      // Turns the pixel into a row from 1 to 8: with firstRow 11, a click at Y = 200 lies in cell
      // row 12 and selects row 2.
      row = MouseY / 16 - l.firstRow + 1;
      WaitMouseRelease();
    } else if (exit == kExitUp) {
      row = std::max(1, row - 1);
    } else if (exit == kExitAccept || exit == kExitDown) {
      row = std::min(8, row + 1);
    }
  }
  WaitMouseRelease();
  CloseWindow(l.window);
  if (!accepted) return false;
  // Stored before the outline is tried, so values that turn out not to fit are there to correct at
  // the next call.
  WriteSlotParams(p);
  records.clear();
  if (!CircularSlotOutline(p, records)) {
    // The chord or the width does not fit the radius: no angles to build from.
    ShowError(kTextValueRefused);
    return false;
  }
  return true;
}

// Returns false for any selection other than the two slots. The records are cleared only once a
// dialog has been accepted.
bool SlotMenu(std::vector<TElementRec>& records) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Picture = "LangLochAusw";
  menu.Title = GetText(2554, -40);
  menu.Items[1] = GetText(2555, -30);
  menu.Icons[1] = "LangLochLinear";
  menu.Items[2] = GetText(2556, -30);
  menu.Icons[2] = "LangLochKreisf";
  menu.Selected = 1;
  RunMenu(menu);
  WaitMouseRelease();
  if (menu.Selected == 1) return StraightSlotDialog(records);
  if (menu.Selected == 2) return CircularSlotDialog(records);
  return false;
}

// --- Shaped rectangles -----------------------------------------------------------------------

namespace {

struct TShapeDialogLook {
  int16_t title;
  const char* picture;
};

TShapeDialogLook LookOf(uint8_t kind) {
  switch (kind) {
    case 1: return {2747, "_GRECKRAUSSEN"};
    case 2: return {2748, "_GRECKRInnen"};
    case 3: return {2749, "_GRECKRSchraeg"};
    case 4: return {2793, "_GRECKRInnenEc"};
    case 5: return {2794, "_GRECKRAUTE"};
    default: return {1279, "_GRECKRELLIPSE"};
  }
}

// The shared dialog of the shaped rectangles; false when cancelled.
bool ShapeDialog(uint8_t kind, TShapeParams& p) {
  // Only kinds 1 to 4 have the corner field, and it shifts the ones after it. The indices are
  // therefore counted with n: the reference is field 3 with a corner and field 2 without, and the
  // total is 7 or 6.
  const bool corners = kind >= 1 && kind <= 4;
  p = ReadShapeParams();
  const TShapeDialogLook look = LookOf(kind);
  for (;;) {
    TFieldDescArray fields;
    int n = 0;
    NumberField(fields[size_t(n++)], 2740, p.Width, 0.01f, kSizeMax);
    NumberField(fields[size_t(n++)], 2741, p.Height, 0.01f, kSizeMax);
    if (corners) NumberField(fields[size_t(n++)], 2742, p.Corner, 0.01f, 999.999f);
    const int reference = n++;
    TFieldDescRec& choice = fields[size_t(reference)];
    choice.Label = GetText(2743, -39);
    choice.Kind = 'A';
    choice.Width = 8;
    choice.Min = 1;
    choice.Max = 9;
    choice.Value = float(std::clamp<int>(p.Reference, 1, 9));
    NewChoiceList(choice.List);
    choice.List->Width = 8;
    const int16_t entries[9] = {650, 651, 652, 647, 648, 649, 351, 352, 353};
    // List entries count from 1, so the entry number is directly the reference that
    // ReferenceBoxOrigin expects; the order of the texts must keep to that.
    for (size_t i = 0; i < 9; ++i) choice.List->Entries[i + 1] = GetText(entries[i], 8);
    const int xField = n++, yField = n++;
    NumberField(fields[size_t(xField)], 2744, p.X, -kCoordinateMax, kCoordinateMax);
    NumberField(fields[size_t(yField)], 2745, p.Y, -kCoordinateMax, kCoordinateMax);
    const int angleField = n++;
    NumberField(fields[size_t(angleField)], 2746, p.Angle, -3599.999f, 360);
    RunFieldDialogPicture(GetText(look.title, -39), fields, uint16_t(n), look.picture, 128, 96);
    const uint8_t exit = fields[19].Decimals;
    if (exit == kExitCancelled) return false;
    p.Width = fields[0].Value;
    p.Height = fields[1].Value;
    if (corners) p.Corner = fields[2].Value;
    p.Reference = uint8_t(std::clamp<int>(int(fields[size_t(reference)].Value), 1, 9));
    p.X = fields[size_t(xField)].Value;
    p.Y = fields[size_t(yField)].Value;
    p.Angle = fields[size_t(angleField)].Value;
    // Entry 19 also carries the number of the field last active, counted from 1, in its Min
    // member.
    const int current = int(fields[19].Min) - 1;
    // F2 in the X or Y field takes the reference point from the drawing. All typed values are
    // already in p by now, so the dialog reopens with them; a pick that returns Op 0 leaves X and
    // Y alone.
    if (exit == kExitFieldF2 && (current == xField || current == yField)) {
      TProfilePointRec point{};
      InputPointSnapped(GetText(kTextPickReference, -39), point);
      if (point.Op != 0) {
        p.X = point.X;
        p.Y = point.Y;
      }
      continue;
    }
    // Equality is refused too, so a piece of straight edge remains on all sides. In a 10 by 6 box
    // a corner of 3 is rejected because 2 * 3 >= 6, while 2.9 passes.
    if (corners && (2 * p.Corner >= p.Width || 2 * p.Corner >= p.Height)) {
      ShowWarning(GetText(int16_t(kTextCornerTooLarge), -39));
      continue;
    }
    WriteShapeParams(p);
    return true;
  }
}

}  // namespace

bool CornerRectangleDialog(uint8_t kind, std::vector<TElementRec>& records) {
  TShapeParams p;
  if (!ShapeDialog(kind, p)) return false;
  records.clear();
  CornerRectangleOutline(kind, p, records);
  return true;
}

bool RhombusEllipseDialog(uint8_t kind, std::vector<TElementRec>& records) {
  TShapeParams p;
  if (!ShapeDialog(kind, p)) return false;
  records.clear();
  if (kind == 5) {
    RhombusOutline(p, records);
  } else {
    EllipseInBoxOutline(p, records);
  }
  return true;
}

void ConstructSlot(TConstructionState& s) {
  std::vector<TElementRec> records;
  // The target stays closed while the dialog runs and is reopened before the early return, so a
  // cancelled dialog also leaves it open for the caller.
  CloseTarget(s);
  const bool made = SlotMenu(records);
  ReopenTarget(s);
  if (!made || records.empty()) return;
  AppendOutline(s, records);
}

void ShapedRectangle(TConstructionState& s, uint8_t kind) {
  std::vector<TElementRec> records;
  CloseTarget(s);
  // Kinds up to 4 differ in their corners; above that, 5 is the rhombus and the rest the ellipse.
  const bool made = kind <= 4 ? CornerRectangleDialog(kind, records)
                              : RhombusEllipseDialog(kind, records);
  ReopenTarget(s);
  if (!made || records.empty()) return;
  AppendOutline(s, records);
}

}  // namespace zarn
