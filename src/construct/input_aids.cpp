/*
 * Runs the interactive input of points, lines, Bezier curves and rectangles, centres the selection
 * on a picked contour, and builds slot outlines as element records. The input loops poll until a
 * mouse button changes, keep a rubber shape on the screen with an XOR pen, and then prefer typed
 * numbers over the snapped mouse position. An op of 0 passes a cancel up from one input to the
 * next. Since XOR drawing is undone by repeating it, a shape must be erased with its old
 * coordinates before they change. The outline builders append to a caller's buffer and advance its
 * count.
 */
#include "construct/input_aids.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "construct/construction.h"
#include "construct/help_lines.h"
#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_ops.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/selection_parking.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/ram_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"

namespace zarn {

int32_t CurveSegmentCount = 40;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kRubberPauseMs = 20;
constexpr float kControlMoveTolerance = 0.001f;
// The prompt to place a Bezier control point; its number follows.
constexpr int16_t kBezierPointText = 9719;

// The typed point when the text holds two numbers, else the snapped mouse point.
void TypedOrSnapped(const std::string& text, TProfilePointRec& point) {
  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 0, count);
  // Exactly two numbers replace the mouse position; one or three do not. Only X and Y are set, so
  // the caller decides the op.
  if (count == 2) {
    point.X = typed[0].X;
    point.Y = typed[0].Y;
  } else {
    TProfilePointRec snapped;
    SnapMousePoint(snapped);
    point.X = snapped.X;
    point.Y = snapped.Y;
  }
}

void XorLine(const TProfilePointRec& a, const TProfilePointRec& b) {
  // Calling this twice with the same points draws and then removes the line. The software cursor
  // is hidden first so that it is not mixed into the XOR drawing.
  HideCursor();
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MoveToWorld(a.X, a.Y);
  LineToWorld(b.X, b.Y);
  ResetWriteMode();
}

void XorMarker(const TProfilePointRec& p) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  DrawMarker(2, p.X, p.Y);
  ResetWriteMode();
}

void XorBox(const TBoxRec& box) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  DrawBox(box);
  ResetWriteMode();
}

void DrawBezierPreview(const TProfilePointRec& p1, const TProfilePointRec& p2,
                       const TProfilePointRec& p3, const TProfilePointRec& p4) {
  // At least one record is allocated even when CurveSegmentCount is zero or negative, which would
  // otherwise give a useless or huge size.
  std::vector<TElementRec> points(size_t(std::max(1, CurveSegmentCount)));
  uint16_t count = 0;
  AppendCubicBezier(p1, p2, p3, p4, CurveSegmentCount, points, count);
  HideCursor();
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MoveToWorld(p1.X, p1.Y);
  for (uint16_t i = 0; i < count; ++i) LineToWorld(points[i].X, points[i].Y);
  SetLineStyle(4, kControlPolygonPattern, 1);
  MoveToWorld(p1.X, p1.Y);
  LineToWorld(p2.X, p2.Y);
  LineToWorld(p3.X, p3.Y);
  LineToWorld(p4.X, p4.Y);
  // The line style is put back before leaving, or later lines would be drawn with the control
  // polygon's pattern.
  SetLineStyle(0, 0xFFFF, 1);
  ResetWriteMode();
}

// Drags one control point (which is p2 or p3); P1's op becomes 0 on cancel.
void DragBezierControlPoint(TProfilePointRec& p1, TProfilePointRec& p2, TProfilePointRec& p3,
                            TProfilePointRec& p4, TProfilePointRec& control) {
  // The control argument must be the same object as p2 or p3, because the preview is drawn from
  // all four points and follows only through that reference. Its marker must already be on the
  // screen.
  DrawBezierPreview(p1, p2, p3, p4);
  ClearKeyQueue();
  std::string text;
  do {
    StatusInputStep(text);
    SnapMouseToHelpLines();
    if (std::fabs(MouseWorld.X - control.X) > kControlMoveTolerance ||
        std::fabs(MouseWorld.Y - control.Y) > kControlMoveTolerance) {
      // The curve and marker are removed while control still holds the old position. Changing it
      // first would leave the old ones on the screen.
      DrawBezierPreview(p1, p2, p3, p4);
      XorMarker(control);
      control.X = MouseWorld.X;
      control.Y = MouseWorld.Y;
      XorMarker(control);
      DrawBezierPreview(p1, p2, p3, p4);
    }
  } while (MouseButtonState == kButtonNone);
  DrawBezierPreview(p1, p2, p3, p4);
  if (MouseButtonState == kButtonRight) {
    p1.Op = 0;
    XorMarker(control);
    return;
  }
  XorMarker(control);
  // A typed or snapped position may differ from the last one shown, so the marker is taken off
  // before this and drawn again after it. It stays visible for the caller to remove.
  TypedOrSnapped(text, control);
  XorMarker(control);
  WaitMouseRelease();
}

void AppendArcInto(std::span<TElementRec> records, uint16_t& count, float x, float y, float r,
                   float start, float sweep) {
  // A full buffer ends the call before an empty rest is handed on. AppendArcPoints counts from 0
  // within the remaining part, and its count is then added to the total.
  if (count >= records.size()) return;
  uint16_t added = 0;
  AppendArcPoints(x, y, 0.0f, r, r, start, sweep, records.subspan(count), added);
  count = uint16_t(count + added);
}

void Put(std::span<TElementRec> records, uint16_t& count, uint8_t op, double x, double y) {
  // A record that no longer fits is dropped without a report, so the caller must supply a buffer
  // large enough for the whole outline.
  if (count >= records.size()) return;
  records[count++] = MakeElementRec(op, float(x), float(y), 0.0f);
}

}  // namespace

void InputPointSnapped(const std::string& prompt, TProfilePointRec& point) {
  ShowInputPrompt(prompt);
  ClearKeyQueue();
  std::string text;
  do {
    StatusInputStep(text);
    SnapMouseToHelpLines();
  } while (MouseButtonState == kButtonNone);
  TypedOrSnapped(text, point);
  // The right button cancels with op 0 although X and Y have been filled in, so callers must test
  // the op before using the point.
  point.Op = MouseButtonState == kButtonRight ? 0 : kOpDraw;
  ClearStatusLine();
  HideCursor();
}

void InputLine(TProfilePointRec& start, TProfilePointRec& end) {
  InputPointSnapped(GetText(int16_t(kTextFirstPoint), -39), start);
  // Set early, so that a cancel at either point leaves the end with op 0.
  end.Op = 0;
  if (start.Op == 0) return;
  start.Op = kOpMove;
  // Without this wait the button still held from the first point would end the second loop at
  // once.
  WaitMouseRelease();
  ShowInputPrompt(GetText(int16_t(kTextSecondPoint), -39));
  ClearKeyQueue();
  std::string text;
  TProfilePointRec shown = MakeProfilePointRec(0, MouseWorld.X, MouseWorld.Y);
  XorLine(start, shown);
  do {
    StatusInputStep(text);
    SnapMouseToHelpLines();
    if (MouseWorld.X != shown.X || MouseWorld.Y != shown.Y) {
      XorLine(start, shown);
      shown.X = MouseWorld.X;
      shown.Y = MouseWorld.Y;
      XorLine(start, shown);
    }
  } while (MouseButtonState == kButtonNone);
  XorLine(start, shown);
  ClearStatusLine();
  if (MouseButtonState == kButtonRight) return;
  end.Op = kOpDraw;
  TypedOrSnapped(text, end);
  // The finished line stays on the screen in XOR. InputBezierCurve, for one, has to draw it again
  // to remove it.
  XorLine(start, end);
}

void InputBezierCurve(TProfilePointRec& p1, TProfilePointRec& p2, TProfilePointRec& p3,
                      TProfilePointRec& p4) {
  InputLine(p1, p4);
  if (p1.Op == 0) return;
  if (p4.Op == 0) {
    // A cancelled end point is passed on through p1, so the caller needs to test only that op.
    p1.Op = 0;
    return;
  }
  // The rubber line InputLine left on the screen goes with the curve preview.
  XorLine(p1, p4);
  // The control points start at one third and two thirds of the chord, which makes the first
  // preview straight. From (0, 0) to (90, 30) they are (30, 10) and (60, 20).
  p2 = MakeProfilePointRec(kOpDraw, p1.X + (p4.X - p1.X) / 3, p1.Y + (p4.Y - p1.Y) / 3);
  p3 = MakeProfilePointRec(kOpDraw, p1.X + 2 * (p4.X - p1.X) / 3, p1.Y + 2 * (p4.Y - p1.Y) / 3);
  XorMarker(p2);
  XorMarker(p3);
  ShowInputPrompt(GetText(kBezierPointText, -37) + " 2");
  WaitMouseRelease();
  DragBezierControlPoint(p1, p2, p3, p4, p2);
  if (p1.Op != 0) {
    ShowInputPrompt(GetText(kBezierPointText, -37) + " 3");
    DragBezierControlPoint(p1, p2, p3, p4, p3);
  }
  // The op of p1 stays nonzero only if both drags were completed, and only then does it become the
  // curve's op.
  if (p1.Op != 0) p1.Op = kOpBezierEnd;
  XorMarker(p2);
  XorMarker(p3);
  ClearStatusLine();
}

void InputRectangle(TBoxRec& box, bool& valid) {
  valid = false;
  box.Min = MakeProfilePointRec(0, 0, 0);
  box.Max = box.Min;
  TProfilePointRec first{};
  InputPoint(GetTextRaw(kTextFirstCorner), first);
  if (first.Op != kPointGiven) return;
  SnapToHelpLines(first);
  box.Min = MakeProfilePointRec(0, first.X, first.Y);
  box.Max = box.Min;
  const int16_t downX = MouseX, downY = MouseY;
  const uint32_t downTicks = GetTicks();
  // The short pause gives the mouse time to move or be released before IsRectangleDrag judges
  // between a drag and two separate clicks.
  Delay(kRubberPauseMs);
  XorBox(box);
  const bool drag = IsRectangleDrag(downX, downY, downTicks);
  auto follow = [&] {
    TProfilePointRec p = MouseWorld;
    SnapToHelpLines(p);
    // An unchanged corner is skipped, so the box does not flicker while the mouse rests.
    if (p.X == box.Max.X && p.Y == box.Max.Y) return;
    XorBox(box);
    box.Max.X = p.X;
    box.Max.Y = p.Y;
    XorBox(box);
  };
  if (drag) {
    do {
      follow();
      PollInput();
    } while (MouseButtonState != kButtonNone);
    // The last poll may have moved the mouse as well as released the button, so the corner is
    // brought up to date once more.
    follow();
    valid = true;
  } else {
    ShowInputPrompt(GetText(int16_t(kTextSecondCorner), 39));
    ClearKeyQueue();
    std::string text;
    do {
      StatusInputStep(text);
      follow();
    } while (MouseButtonState == kButtonNone);
    valid = MouseButtonState == kButtonLeft;
    if (valid) {
      TPointTriple typed{};
      uint8_t count = 0;
      ParsePointText(text, typed, 0, count);
      // Two typed numbers are the opposite corner itself, not a width and height. They are used as
      // typed, without snapping.
      if (count == 2) {
        XorBox(box);
        box.Max.X = typed[0].X;
        box.Max.Y = typed[0].Y;
        XorBox(box);
      }
    }
    ClearStatusLine();
    WaitMouseRelease();
  }
  // The rubber box is removed before its corners are sorted. Opposite corners (50, 10) and (20,
  // 40) then become Min (20, 10) and Max (50, 40).
  XorBox(box);
  const float ax = box.Min.X, bx = box.Max.X, ay = box.Min.Y, by = box.Max.Y;
  const float lx = std::min(ax, bx), hx = std::max(ax, bx);
  const float ly = std::min(ay, by), hy = std::max(ay, by);
  box.Min = MakeProfilePointRec(box.Min.Op, lx, ly);
  box.Max = MakeProfilePointRec(box.Max.Op, hx, hy);
  // A box thinner than kSmallestSide in either direction is refused. Only an accepted box is drawn
  // again and left on the screen.
  if (hx - lx < kSmallestSide || hy - ly < kSmallestSide) valid = false;
  if (valid) XorBox(box);
}

bool EditPoint3D(TElementRec& point) {
  ShowInputPrompt(GetText(int16_t(kText3DPointPrompt), -39));
  std::string x, y, z;
  RealToText(0, 3, x, point.X);
  RealToText(0, 3, y, point.Y);
  RealToText(0, 3, z, point.Z);
  std::string text = x + " " + y + " " + z;
  uint8_t exit = kExitNone;
  // Other ways of leaving the field open it again with the text typed so far. F1 is treated like
  // accepting.
  do {
    exit = kExitNone;
    EditField(1, 2, 40, kFieldText, text, kFieldWhite, kFieldBlack, exit);
  } while (exit != kExitAccept && exit != kExitCancel && exit != kExitF1);
  ClearStatusLine();
  if (exit == kExitCancel) return false;
  TPointTriple values{};
  uint8_t count = 0;
  ParsePointText(text, values, 0, count);
  if (count == 2) {
    point = MakeElementRec(kOpDraw3D, values[0].X, values[0].Y, 0.0f);
  } else if (count == 3) {
    point = MakeElementRec(kOpDraw3D, values[0].X, values[0].Y, values[1].X);
  }
  return true;
}

void ChooseMoveAxes(float& dx, float& dy) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(int16_t(kTextMoveAxesTitle), 16);
  menu.Items[1] = "X + Y";
  menu.Icons[1] = "TeModMiZe";
  menu.Items[2] = "X";
  menu.Icons[2] = "TeModZe";
  menu.Items[3] = "Y";
  menu.Icons[3] = "TeModMi";
  menu.Selected = 1;
  RunMenu(menu);
  // The chosen axis keeps its shift and the other is set to 0. Leaving the menu without a choice
  // clears both, which the caller takes as no move.
  switch (menu.Selected) {
    case 1: break;
    case 2: dy = 0; break;
    case 3: dx = 0; break;
    default: dx = dy = 0; break;
  }
}

void AlignSelectionToContour() {
  TProfilePointRec p{};
  InputPoint(GetTextRaw(kTextAlignPick), p);
  if (p.Op != kPointGiven) return;
  // The undo state is saved before the selection is parked, while its file still holds the user's
  // elements.
  SaveUndo(kUndoSelection);
  // The selection waits parked beside while the pick copies the contour
  // into an empty selection: its put-back is held on disk, so a close or a
  // kill before it is back gives it back whole.
  const std::string moved = WorkFolder + "VekAR1.ALN";
  // This has to be asked before parking, because afterwards the selection file no longer tells
  // whose records it held. The answer decides on the mark at the end.
  const bool users = SelectionHoldsUserRecords();
  if (!ParkSelection(moved, false)) return;
  // The pick's copy is no selection of the user's.
  DropSelection();
  const int16_t layer = CurrentLayer;
  uint8_t found = 0;
  // Without Ctrl only the current layer is searched; with Ctrl all layers are, and the pick counts
  // as successful if it left records in the selection file.
  if ((MouseKeyFlags & platform::kKeyStateCtrl) == 0) {
    std::string name;
    CurrentLayerFileName(name);
    PickContour(name, p, kPickSegmentRule, found);
  } else {
    PickContourAllLayers(129);
    found = CountElementRecords(kSelectionFileName) > 0 ? 1 : 0;
  }
  if (found != 0) {
    TBoxRec picked, box;
    GetFileBox(kSelectionFileName, true, picked);
    GetFileBox(moved, true, box);
    const float cx = (picked.Min.X + picked.Max.X) / 2, cy = (picked.Min.Y + picked.Max.Y) / 2;
    HideCursor();
    SetColorMode(platform::kRop2CopyPen, kMarkColour);
    DrawMarker(2, cx, cy);
    ResetWriteMode();
    // The shift runs from the centre of the selection's box to that of the picked contour. Centres
    // (80, 50) and (100, 50) give dx = 20 and dy = 0.
    float dx = cx - (box.Min.X + box.Max.X) / 2, dy = cy - (box.Min.Y + box.Max.Y) / 2;
    ChooseMoveAxes(dx, dy);
    if (dx != 0 || dy != 0) {
      HideCursor();
      // The parked elements are painted over at their old place first; after the transform their
      // file holds only the new positions.
      DrawElementFile(moved, platform::kRop2CopyPen, BackgroundColour, 0);
      // Not moved (text 8 shown): the selection comes back where it was.
      if (!TransformElementFile(moved, MakeProfilePointRec(0, 0, 0), MakeProfilePointRec(0, dx, dy), 1))
        dx = dy = 0;
    }
  }
  // The layer saved before the pick is restored on both paths, whether or not a contour was found.
  CurrentLayer = layer;
  DrawLayerButton(layer, true);
  // The picked copy goes; the moved selection is renamed over it, its
  // bytes noted in the mark first when it is the user's.
  DropSelection();
  if (users) (void)NoteSelectionRewrite(moved);
  ReturnParkedSelection(moved);
  SelectionActive = 1;
  if (users) MarkSelectionUserRecords();
  HideCursor();
  DrawElementFile(kSelectionFileName, platform::kRop2CopyPen, kMarkColour, 0);
}

void StraightSlotOutline(std::span<TElementRec> records, uint16_t& count, float angle,
                         float width, float length, float centreY, float centreX) {
  const uint16_t first = count;
  // f is the distance from the middle to each cap centre and h the cap radius. A length of 60 and
  // a width of 20 give f = 20 and h = 10, so the caps reach 30 to each side.
  const double f = (double(length) - width) / 2, h = double(width) / 2;
  Put(records, count, kOpMove, centreX - f, centreY + h);
  Put(records, count, kOpDraw, centreX + f, centreY + h);
  // The arc starts at the top right point and turns clockwise by half a circle to the lower edge.
  // The second cap leads from there back to the start.
  AppendArcInto(records, count, float(centreX + f), float(centreY + h), float(h), float(kPi / 2),
                float(-kPi));
  Put(records, count, kOpDraw, centreX - f, centreY - h);
  AppendArcInto(records, count, float(centreX - f), float(centreY - h), float(h), float(-kPi / 2),
                float(-kPi));
  if (count > first) {
    // The last record takes the exact start coordinates, since rounding in the arc points could
    // leave the outline slightly open.
    records[count - 1u].X = records[first].X;
    records[count - 1u].Y = records[first].Y;
  }
  const PointXY centre(centreX, centreY);
  // The outline is built level and turned afterwards. Starting at first leaves records already in
  // the buffer where they are.
  for (uint16_t i = first; i < count; ++i) {
    float x = records[i].X, y = records[i].Y;
    RotatePointAbout(x, y, centre, angle);
    records[i].X = x;
    records[i].Y = y;
  }
}

void ArcSlotOutline(std::span<TElementRec> records, uint16_t& count, float span, float direction,
                    float width, float radius, float centreY, float centreX) {
  const uint16_t first = count;
  const double h = double(width) / 2, r = radius;
  // The caller keeps R above h; a smaller R has no end caps to fit.
  const double inside = std::max(r * r - h * h, 1e-12);
  // c is the angle a cap takes up as seen from the centre; both ends are drawn in by it so that
  // the caps stay within the span. With r = 50 and h = 30 it is atan(30 / 40), about 0.644
  // radians.
  const double c = std::atan(h / std::sqrt(inside));
  const double a = direction + span / 2.0 - c, b = direction - span / 2.0 + c;
  const double ro = r + h, ri = r - h;
  // The path runs along the outer arc from a to b, round the cap at b, back along the inner arc
  // and round the cap at a. Each piece starts where the one before ended, so their order matters.
  Put(records, count, kOpMove, centreX + ro * std::cos(a), centreY + ro * std::sin(a));
  AppendArcInto(records, count, float(centreX + ro * std::cos(a)), float(centreY + ro * std::sin(a)),
                float(ro), float(a), float(b - a));
  AppendArcInto(records, count, float(centreX + ro * std::cos(b)), float(centreY + ro * std::sin(b)),
                float(h), float(b), float(-kPi));
  AppendArcInto(records, count, float(centreX + ri * std::cos(b)), float(centreY + ri * std::sin(b)),
                float(ri), float(b), float(a - b));
  AppendArcInto(records, count, float(centreX + ri * std::cos(a)), float(centreY + ri * std::sin(a)),
                float(h), float(a - kPi), float(-kPi));
  // As in the straight slot, the end is set exactly on the start; the test skips this when nothing
  // was appended.
  if (count > first) {
    records[count - 1u].X = records[first].X;
    records[count - 1u].Y = records[first].Y;
  }
}

TScreenAreaRec SlotDialogRow(const TScreenAreaRec& window, int16_t row) {
  // Rows are 16 pixels high and counted from 0, not from the window's top: row 3 covers 48 to 63.
  // Only the left and right edges come from the window, drawn in by 4.
  return TScreenAreaRec{1, int16_t(window.Left + 4), int16_t(row * 16), int16_t(window.Right - 4),
                        int16_t(row * 16 + 15)};
}

std::string SlotModeText(uint8_t mode) {
  if (mode == 1) return GetText(2529, 8);
  if (mode == 2) return GetText(361, 8);
  // An unknown mode gives eight blanks instead of an empty string, matching the 8 passed for the
  // other texts.
  return std::string(8, ' ');
}

}  // namespace zarn
