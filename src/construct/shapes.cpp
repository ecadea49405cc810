/*
 * Builds polygons, stars, rectangles and ellipses from points and numbers that the user points at
 * or types. The same geometry serves the XOR preview and the final shape, so what is shown while
 * pointing is what gets written. Input results come back in the construction state (ButtonState,
 * ParseResult, ParsedPoint), and the next input replaces them, so they are read straight after the
 * call. A cancelled input or a shape without size ends a construction before records are appended.
 * PolygonMenu picks among the constructions.
 */
#include "construct/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "construct/arcs.h"
#include "construct/construction.h"
#include "construct/slots.h"
#include "drawing/element_ops.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "toolpaths/work_area_frame.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadians = kPi / 180.0;
constexpr int kLeastCount = 3;
constexpr int kMostCount = 20;
constexpr int32_t kWriteFill = 8;
// A rectangle after its lower-left corner: width, height, Z -1.
constexpr uint8_t kOpRectangle = 24;

// Drawing the same points a second time in XOR mode restores the screen, so an erasing call needs
// exactly the points of the drawing call. The empty case comes from PolygonPoints and StarPoints
// with n below 1.
void DrawPointsXor(const std::vector<TProfilePointRec>& points) {
  if (points.empty()) return;
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MoveToWorld(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineToWorld(points[i].X, points[i].Y);
}

std::vector<TElementRec> AsRecords(const std::vector<TProfilePointRec>& points) {
  std::vector<TElementRec> records;
  records.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    records.push_back(MakeElementRec(i == 0 ? kOpMove : kOpDraw, points[i].X, points[i].Y, 0.0f));
  return records;
}

// The centre or first point of a shape: help-line snapping, no closing catch.
bool AskShapePoint(TConstructionState& s, uint16_t prompt, TProfilePointRec& point) {
  TPointInputOptions o;
  o.closingCatch = false;
  RunPointInput(s, GetTextRaw(prompt), o, point);
  ClearStatusLine();
  // Text typed for this point must not be left over for the next input.
  s.TypedText.clear();
  if (s.ButtonState != kInputAccepted) return false;
  // Without this wait the press that set the point could also answer the next input.
  WaitMouseRelease();
  return true;
}

// The count and angle typed into the status line's field; false when cancelled.
bool AskCountAndAngle(int& n, float& angle) {
  // F1 ends the field as accept does, and the text is then parsed. Text that does not parse beeps
  // and starts again with an empty field; the way out without values is cancel.
  for (;;) {
    std::string text;
    ShowInputPrompt(GetTextRaw(kTextCountAndAngle));
    uint8_t exit = kExitNone;
    do {
      EditField(EditColumn, kStatusEditRow, EditWidth, kFieldText, text, kFieldWhite, kFieldBlack,
                exit);
    } while (exit != kExitAccept && exit != kExitCancel && exit != kExitF1);
    ClearStatusLine();
    if (exit == kExitCancel) return false;
    if (ParseCountAndAngle(text, n, angle)) return true;
    Beep();
  }
}

// The radius of a polygon or star from a moving point; false when cancelled.
bool AskRadius(TConstructionState& s, uint16_t prompt, const TProfilePointRec& centre,
               const std::function<void(float)>& drawXor, float& radius) {
  XorPreview preview([&](const TProfilePointRec& at) {
    drawXor(std::hypot(at.X - centre.X, at.Y - centre.Y));
  });
  TPointInputOptions o;
  o.preview = &preview;
  o.closingCatch = false;
  o.expected = 0;
  o.readout = [&](const TProfilePointRec& at) {
    ShowStatusInfoText("R=" + ReadoutNumber(std::hypot(at.X - centre.X, at.Y - centre.Y)));
  };
  TProfilePointRec m{};
  s.TypedText.clear();
  RunPointInput(s, GetTextRaw(prompt), o, m);
  preview.Hide();
  ClearStatusLine();
  radius = std::hypot(m.X - centre.X, m.Y - centre.Y);
  // One typed number is the radius itself and replaces the distance to the pointer; its sign is
  // dropped. A radius of 0 still passes here, so the callers test for it.
  if (s.ParseResult == 1) radius = std::fabs(s.ParsedPoint[0].X);
  return s.ButtonState == kInputAccepted && std::isfinite(radius);
}

void DrawCircleXor(const TProfilePointRec& c, float r) {
  std::vector<TProfilePointRec> points;
  constexpr int kSteps = 72;
  // 72 steps of 5 degrees; i runs to 72 inclusive so that the last point closes the circle.
  for (int i = 0; i <= kSteps; ++i) {
    const double a = 2 * kPi * i / kSteps;
    points.push_back(MakeProfilePointRec(kOpDraw, float(c.X + r * std::cos(a)), float(c.Y + r * std::sin(a))));
  }
  DrawPointsXor(points);
}

// A box with the first corner in Min and the second in Max.
TBoxRec CornerBox(float x1, float y1, float x2, float y2) {
  return TBoxRec{MakeProfilePointRec(kOpMove, x1, y1), MakeProfilePointRec(kOpDraw, x2, y2)};
}

void DrawBoxXor(const TBoxRec& box) {
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MoveToWorld(box.Min.X, box.Min.Y);
  LineToWorld(box.Max.X, box.Min.Y);
  LineToWorld(box.Max.X, box.Max.Y);
  LineToWorld(box.Min.X, box.Max.Y);
  LineToWorld(box.Min.X, box.Min.Y);
}

// The shared end of both ellipse constructions: the start point and the ellipse.
void WriteEllipse(TConstructionState& s, uint8_t flag, float cx, float cy, float rx, float ry) {
  // Negative radii are let through, as they arise when the pointer is left of or below the centre;
  // 0 would leave no ellipse.
  if (s.ButtonState != kInputAccepted || rx == 0 || ry == 0 || !std::isfinite(rx) ||
      !std::isfinite(ry))
    return;
  const TProfilePointRec start = MakeProfilePointRec(kOpMove, cx + rx, cy);
  s.ContourStart = start;
  // Taken before AppendPoint, so that the index stands for the place where the start point itself
  // goes.
  s.ContourStartIndex = s.RecordCount;
  AppendPoint(s, start);
  s.LastPoint = start;
  // ry is passed before rx here, the reverse of this function's own parameters.
  CompleteCircle(s, flag, ry, rx);
}

// typedRadii: two typed values are the radii, else the moving point.
void RunEllipseInput(TConstructionState& s, uint8_t flag, uint16_t prompt, bool typedRadii,
                     const std::function<void(const TProfilePointRec&, float&, float&, float&,
                                              float&)>& geometry) {
  // The geometry callback turns a pointer position into centre and radii. Preview, readout and
  // final result all call it, so the three agree.
  XorPreview preview([&](const TProfilePointRec& at) {
    float cx, cy, rx, ry;
    geometry(at, cx, cy, rx, ry);
    BuildArcPreview(s, MakeProfilePointRec(kOpMove, cx + rx, cy), float(2 * kPi), 0, rx, ry,
                    (std::fabs(rx) + std::fabs(ry)) / 2 * s.PreviewScale);
    SetColorMode(platform::kRop2XorPen, RubberBandColour);
    MoveToWorld(s.Preview[0].X, s.Preview[0].Y);
    for (uint16_t i = 1; i < s.PreviewCount; ++i) LineToWorld(s.Preview[i].X, s.Preview[i].Y);
  });
  TPointInputOptions o;
  o.preview = &preview;
  o.closingCatch = false;
  o.readout = [&](const TProfilePointRec& at) {
    float cx, cy, rx, ry;
    geometry(at, cx, cy, rx, ry);
    ShowStatusInfoText("RX=" + ReadoutNumber(rx) + " RY=" + ReadoutNumber(ry));
  };
  TProfilePointRec p{};
  s.TypedText.clear();
  RunPointInput(s, GetTextRaw(prompt), o, p);
  preview.Hide();
  ClearStatusLine();
  float cx, cy, rx, ry;
  geometry(p, cx, cy, rx, ry);
  // Typed values 10 and 5 become rx and ry directly. The centre still comes from the callback,
  // which is sound for a callback whose centre does not depend on the pointer.
  if (typedRadii && s.ParseResult == 2) {
    rx = s.ParsedPoint[0].X;
    ry = s.ParsedPoint[0].Y;
  }
  WriteEllipse(s, flag, cx, cy, rx, ry);
}

}  // namespace

// --- Geometry ------------------------------------------------------------------------------

std::vector<TProfilePointRec> PolygonPoints(uint8_t kind, int n, float angleDegrees, float radius,
                                            float cx, float cy) {
  std::vector<TProfilePointRec> points;
  if (n < 1) return points;
  const double step = 2 * kPi / n;
  double rv = radius;
  // Kinds 3 and 4 give the radius to the middle of a side, so the corners lie further out: for a
  // square with radius 10 at 10 / cos 45 = 14.14. An n of 2 would divide by nearly 0; the least
  // count of 3 in ParseCountAndAngle keeps typed input away from that.
  if (kind == 3 || kind == 4) rv = radius / std::cos(kPi / n);
  double a0 = angleDegrees * kRadians;
  // Kinds 2 and 4 stand on a side at angle 0, while 1 and 3 have their first corner at the angle.
  // For a square the shift is (90 - 180) / 2 = -45 degrees, giving corners at -45, 45, 135 and
  // 225, so the lowest side is level.
  if (kind == 2 || kind == 4) a0 += (step - kPi) / 2;
  for (int k = 0; k < n; ++k) {
    const double a = a0 + k * step;
    points.push_back(MakeProfilePointRec(k == 0 ? kOpMove : kOpDraw, float(cx + rv * std::cos(a)),
                                         float(cy + rv * std::sin(a))));
  }
  // The first point is copied, not computed again a full turn later, so the outline closes without
  // a rounding gap. Six corners give seven points.
  points.push_back(MakeProfilePointRec(kOpDraw, points[0].X, points[0].Y));
  return points;
}

std::vector<TProfilePointRec> StarPoints(int n, float angleDegrees, float r1, float r2, float cx,
                                         float cy) {
  std::vector<TProfilePointRec> points;
  if (n < 1) return points;
  const double step = kPi / n, a0 = angleDegrees * kRadians;
  for (int k = 0; k < 2 * n; ++k) {
    // Even corners lie on r2 and odd ones on r1, beginning with r2 at the given angle. Five points
    // make ten corners 36 degrees apart, plus the closing one.
    const double r = k % 2 == 0 ? r2 : r1, a = a0 + k * step;
    points.push_back(MakeProfilePointRec(k == 0 ? kOpMove : kOpDraw, float(cx + r * std::cos(a)),
                                         float(cy + r * std::sin(a))));
  }
  points.push_back(MakeProfilePointRec(kOpDraw, points[0].X, points[0].Y));
  return points;
}

std::vector<TElementRec> RectangleRecords(const TBoxRec& box, uint8_t flag) {
  const float x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
  // The object form needs the lower-left corner and a positive size, whatever order the corners
  // came in: (10, 8) and (4, 2) give a move to (4, 2) and a size of 6 by 6. The outline form below
  // keeps the given order, so the corners decide where it starts and which way it runs.
  if (flag == kObjectForm) {
    return {MakeElementRec(kOpMove, std::min(x1, x2), std::min(y1, y2), -1.0f),
            MakeElementRec(kOpRectangle, std::fabs(x2 - x1), std::fabs(y2 - y1), -1.0f)};
  }
  return {MakeElementRec(kOpMove, x1, y1, 0), MakeElementRec(kOpDraw, x2, y1, 0),
          MakeElementRec(kOpDraw, x2, y2, 0), MakeElementRec(kOpDraw, x1, y2, 0),
          MakeElementRec(kOpDraw, x1, y1, 0)};
}

bool ParseCountAndAngle(const std::string& text, int& n, float& angleDegrees) {
  TPointTriple values{};
  uint8_t count = 0;
  ParsePointText(text, values, 0, count);
  if (count < 1) return false;
  const float first = values[0].X;
  // This test comes before the conversion because turning a float outside the range of int into
  // one is undefined.
  if (!std::isfinite(first) || std::fabs(first) > 1000) return false;
  n = int(std::nearbyint(first));
  // A missing angle means 0. Both results are already set when the range test below fails, so
  // callers may use them only after true.
  angleDegrees = count >= 2 ? values[0].Y : 0.0f;
  return n >= kLeastCount && n <= kMostCount && std::fabs(angleDegrees) < 360;
}

// --- Writers ---------------------------------------------------------------------------------

void WriteRectangle(TConstructionState& s, const TBoxRec& box, uint8_t flag) {
  const std::vector<TElementRec> records = RectangleRecords(box, flag);
  HideCursor();
  SetFillStyle(kWriteFill, s.LayerColour);
  if (flag == kObjectForm) {
    // The raw append is followed by drawing the box here, while the other branch leaves the whole
    // outline to AppendOutline.
    for (const TElementRec& r : records) AppendElementRaw(s, r);
    SetColorMode(platform::kRop2CopyPen, s.LayerColour);
    // The second record holds a size, not a point, so the opposite corner is x + w, y + h.
    const float x = records[0].X, y = records[0].Y, w = records[1].X, h = records[1].Y;
    DrawBox(TBoxRec{MakeProfilePointRec(kOpMove, x, y), MakeProfilePointRec(kOpDraw, x + w, y + h)});
    ResetWriteMode();
  } else {
    AppendOutline(s, records);
  }
  // This is the corner the user gave first, which need not be the lower left.
  s.LastPoint = MakeProfilePointRec(kOpMove, box.Min.X, box.Min.Y);
}

// --- Constructions ---------------------------------------------------------------------------

void EllipseCentreRadii(TConstructionState& s, uint8_t flag) {
  // The centre is the point already in LastPoint; this construction asks for nothing but the
  // radii.
  const TProfilePointRec c = s.LastPoint;
  RunEllipseInput(s, flag, kTextEllipseRadii, true,
                  [&](const TProfilePointRec& at, float& cx, float& cy, float& rx, float& ry) {
                    cx = c.X;
                    cy = c.Y;
                    // The sign is kept: a pointer left of the centre gives a negative rx, and the
                    // ellipse then starts on its left side.
                    rx = at.X - c.X;
                    ry = at.Y - c.Y;
                  });
}

void EllipseTwoCorners(TConstructionState& s, uint8_t flag) {
  TProfilePointRec p1{};
  GetConstructionPoint(s, GetText(int16_t(kTextFirstPoint), -39), p1);
  if (s.ButtonState != kInputAccepted) return;
  WaitMouseRelease();
  RunEllipseInput(s, flag, kTextSecondPoint, false,
                  [&](const TProfilePointRec& p2, float& cx, float& cy, float& rx, float& ry) {
                    // Half the differences serve as radii and lead from the first corner to the
                    // centre, in whichever direction the second lies. Corners (2, 2) and (10, 6)
                    // give radii 4 and 2 about (6, 4).
                    rx = (p2.X - p1.X) / 2;
                    ry = (p2.Y - p1.Y) / 2;
                    cx = p1.X + rx;
                    cy = p1.Y + ry;
                  });
}

namespace {

// The centre (into LastPoint), the count and the angle of a polygon or star.
bool AskCentreCountAndAngle(TConstructionState& s, TProfilePointRec& c, int& n, float& angle) {
  if (!AskShapePoint(s, kTextShapeCentre, c)) return false;
  // LastPoint moves to the centre before the count is asked for, and stays there if that question
  // is cancelled.
  s.LastPoint = c;
  return AskCountAndAngle(n, angle);
}

}  // namespace

void ConstructPolygon(TConstructionState& s, uint8_t kind) {
  TProfilePointRec c{};
  int n = 0;
  float angle = 0;
  if (!AskCentreCountAndAngle(s, c, n, angle)) return;
  float radius = 0;
  // The prompt must match PolygonPoints: kinds 1 and 2 take the radius to the corners, kinds 3 and
  // 4 to the sides.
  const uint16_t prompt = kind <= 2 ? kTextOuterRadius : kTextInnerRadius;
  if (!AskRadius(s, prompt, c,
                 [&](float r) { DrawPointsXor(PolygonPoints(kind, n, angle, r, c.X, c.Y)); },
                 radius))
    return;
  if (!(radius > 0)) return;
  HideCursor();
  SetFillStyle(kWriteFill, s.LayerColour);
  AppendOutline(s, AsRecords(PolygonPoints(kind, n, angle, radius, c.X, c.Y)));
}

void ConstructStar(TConstructionState& s) {
  TProfilePointRec c{};
  int n = 0;
  float angle = 0;
  if (!AskCentreCountAndAngle(s, c, n, angle)) return;
  float r1 = 0;
  if (!AskRadius(s, kTextInnerRadius, c, [&](float r) { DrawCircleXor(c, r); }, r1)) return;
  // The circle of the first radius stays while the second is chosen.
  HideCursor();
  DrawCircleXor(c, r1);
  ResetWriteMode();
  float r2 = 0;
  const bool accepted = AskRadius(
      s, kTextOuterRadius, c, [&](float r) { DrawPointsXor(StarPoints(n, angle, r1, r, c.X, c.Y)); },
      r2);
  HideCursor();
  // The second XOR drawing removes the circle of the first radius. It comes before the test for a
  // cancel so that the circle does not stay on the screen.
  DrawCircleXor(c, r1);
  ResetWriteMode();
  // One radius may be 0, which brings every second corner to the centre; with both at 0 nothing
  // would be left to draw.
  if (!accepted || !(r1 > 0 || r2 > 0)) return;
  SetFillStyle(kWriteFill, s.LayerColour);
  AppendOutline(s, AsRecords(StarPoints(n, angle, r1, r2, c.X, c.Y)));
}

void ConstructRectangle(TConstructionState& s, uint8_t kind, uint8_t flag) {
  TProfilePointRec first{};
  const bool centred = kind == 0 || kind == 1;
  if (!AskShapePoint(s, centred ? kTextShapeCentre : kTextRectangleFirstCorner, first)) return;
  if (centred) s.LastPoint = first;
  const TProfilePointRec c = first;
  auto boxFor = [&](const TProfilePointRec& m) {
    // The opposite corner is the pointer mirrored at the centre: centre (5, 5) and pointer (8, 7)
    // give (2, 3).
    if (centred) return CornerBox(m.X, m.Y, 2 * c.X - m.X, 2 * c.Y - m.Y);
    return CornerBox(first.X, first.Y, m.X, m.Y);
  };
  XorPreview preview([&](const TProfilePointRec& at) { DrawBoxXor(boxFor(at)); });
  TPointInputOptions o;
  o.preview = &preview;
  o.closingCatch = false;
  o.readout = [&](const TProfilePointRec& at) {
    const TBoxRec b = boxFor(at);
    // For a centred box this is the full width, twice the distance from centre to pointer, with
    // its sign: 8 - 2 = 6 in the example above.
    const float dx = centred ? b.Min.X - b.Max.X : at.X - first.X;
    const float dy = centred ? b.Min.Y - b.Max.Y : at.Y - first.Y;
    ShowStatusInfoText("dx=" + ReadoutNumber(dx) + " dy=" + ReadoutNumber(dy));
  };
  const uint16_t prompt = kind == 1 || kind == 2 ? kTextRectangleSize : kTextRectangleCorner;
  TProfilePointRec m{};
  RunPointInput(s, GetTextRaw(prompt), o, m);
  preview.Hide();
  ClearStatusLine();
  if (s.ButtonState != kInputAccepted) return;
  TBoxRec box = boxFor(m);
  if (s.ParseResult == 2) {
    const float v1 = s.ParsedPoint[0].X, v2 = s.ParsedPoint[0].Y;
    // The kind decides what two typed numbers mean: a corner for 0 and the default, a width and
    // height for 1 and 2. With centre (5, 5) and kind 1, typing 6 and 4 gives (2, 3) to (8, 7).
    switch (kind) {
      case 0: box = CornerBox(v1, v2, 2 * c.X - v1, 2 * c.Y - v2); break;
      case 1: box = CornerBox(c.X - v1 / 2, c.Y - v2 / 2, c.X + v1 / 2, c.Y + v2 / 2); break;
      case 2: box = CornerBox(first.X, first.Y, first.X + v1, first.Y + v2); break;
      default: box = CornerBox(first.X, first.Y, v1, v2); break;
    }
  }
  if (box.Min.X == box.Max.X || box.Min.Y == box.Max.Y) return;
  WriteRectangle(s, box, flag);
}

void PolygonMenu(TConstructionState& s) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(1305, -40);
  struct Item {
    int16_t text, width;
    const char* icon;
  };
  static constexpr Item kItems[12] = {
      {491, 29, "ViEckUmkr"},    {492, 29, "ViGruUmkr"},     {493, 29, "ViEckInkr"},
      {494, 29, "ViGruInkr"},    {495, 29, "Stern"},         {103, 29, "RECHTEMD"},
      {2747, 29, "_REckRAussen"}, {2748, 29, "_REckRInnen"}, {2749, 29, "_RECKSCHRAEGE"},
      {2793, 29, "_RECKINNENECK"}, {2794, 29, "_RERaute"},   {1279, 20, "_REEllipse"}};
  for (size_t i = 0; i < 12; ++i) {
    menu.Items[i + 1] = GetText(kItems[i].text, int16_t(-kItems[i].width));
    menu.Icons[i + 1] = kItems[i].icon;
  }
  menu.Selected = 1;
  RunMenu(menu);
  WaitMouseRelease();
  // The table order and these tests belong together: entries 1 to 4 are passed on as polygon
  // kinds, and 7 to 12 become 1 to 6 for ShapedRectangle. A moved table row would start a
  // different shape; a selection outside 1 to 12 does nothing.
  const int16_t item = menu.Selected;
  if (item >= 1 && item <= 4) {
    ConstructPolygon(s, uint8_t(item));
  } else if (item == 5) {
    ConstructStar(s);
  } else if (item == 6) {
    // The frame writes the layer file itself.
    CloseTarget(s);
    AddWorkAreaFrame();
    ReopenTarget(s);
    // The count is taken from the reopened file, since the frame's records were not counted
    // through this state.
    s.RecordCount = FileSize(s.File);
  } else if (item >= 7 && item <= 12) {
    ShapedRectangle(s, uint8_t(item - 6));
  }
}

}  // namespace zarn
