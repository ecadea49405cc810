/*
 * Shows grab squares around the selection's box and turns a drag on them into a scaling or move of
 * the selection file. Squares and the dotted drag frame are drawn in XOR, so a second identical
 * drawing erases them; a flag and the redraw count record whether the squares are still on the
 * screen. A click clears the handles and runs a polling loop that only moves the dotted frame
 * until release. Then the undo step is taken if wanted, the file is changed, and the box is read
 * back and the handles drawn anew.
 */
#include "drawing/selection_handles.h"

#include <algorithm>
#include <cmath>

#include "construct/help_lines.h"
#include "drawing/selection.h"
#include "drawing/selection_transform.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

TSelectionHandles SelectionHandles{};
TBoxRec SelectionHandleBox{};
uint8_t HandlesShown = 0;

namespace {

// The redraw after which the handles were drawn; a later redraw wiped them.
uint32_t HandlesDrawnAt = 0;
// Counts only together with HandlesDrawnAt equal to ViewRedrawCount; after a redraw it may still
// be true although the squares are gone.
bool HandlesOnScreen = false;

// World units. A box narrower or lower than this gives no usable divisor for a scale factor, so a
// resize on it becomes a move.
constexpr double kThinBox = 0.0001;

void DrawHandleSquares(const TSelectionHandles& h) {
  if (ShowHandles == 0) return;
  // The fill style sets copy mode, so the XOR mode comes after it.
  SetFillStyle(1, RubberBandColour);
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  for (int i = 1; i <= 9; ++i) {
    if (i == kHandleCentre || h[i].State == 0) continue;
    DrawFilledRect(h[i].X1, h[i].Y1, h[i].X2, h[i].Y2);
  }
  SetWriteMode(platform::kRop2CopyPen);
}

// Calling it twice with the same box restores the screen. The corners are sorted because a
// mirrored box has Min beyond Max.
void DottedFrame(const TBoxRec& box) {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreen(x1, y1, box.Min.X, box.Min.Y);
  WorldToScreen(x2, y2, box.Max.X, box.Max.Y);
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  SetLineStyle(4, 0x3333, 1);
  DrawRectOutline(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  SetLineStyle(0, 0xFFFF, 1);
  SetWriteMode(platform::kRop2CopyPen);
}

void DrawHandlesNow(TSelectionHandles& handles, const TBoxRec& box) {
  ComputeHandles(box, handles);
  DrawHandleSquares(handles);
  HandlesOnScreen = true;
  HandlesDrawnAt = ViewRedrawCount;
}

bool ThinBox(const TBoxRec& b) {
  return double(b.Max.X) - b.Min.X < kThinBox || double(b.Max.Y) - b.Min.Y < kThinBox;
}

}  // namespace

// Squares are 7 pixels wide and stand outside the box at its sides, centred on it in the middle.
// For a point at px 100 the left column spans 93 to 99, the middle one 97 to 103, the right one
// 101 to 107.
void ComputeHandles(const TBoxRec& box, TSelectionHandles& h) {
  h.fill(TButtonRec{});
  for (int k = 1; k <= 9; ++k) {
    double x = 0, y = 0;
    BoxPoint(box, k, x, y);
    int16_t px = -10, py = -10;
    if (ViewOutcode(float(x), float(y)) == 0) WorldToScreen(px, py, float(x), float(y));
    const int column = (k - 1) % 3, row = (k - 1) / 3;
    const int16_t x1 = int16_t(column == 0 ? px - 7 : column == 1 ? px - 3 : px + 1);
    const int16_t y1 = int16_t(row == 0 ? py - 7 : row == 1 ? py - 3 : py + 1);
    h[k] = TButtonRec{1, x1, y1, int16_t(x1 + 6), int16_t(y1 + 6)};
  }
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  WorldToScreen(left, bottom, box.Min.X, box.Min.Y);
  WorldToScreen(right, top, box.Max.X, box.Max.Y);
  // An edge beyond the view is replaced by one just outside the screen area, so the frame entry
  // still covers the visible part of a box larger than the view.
  if (box.Min.X < ViewLeft) left = int16_t(ScreenLeft - 1);
  if (box.Max.X > ViewRight) right = int16_t(ScreenRight + 1);
  if (box.Max.Y > ViewTop) top = int16_t(ScreenTop - 1);
  if (box.Min.Y < ViewBottom) bottom = int16_t(ScreenBottom + 1);
  h[kHandleFrame] = TButtonRec{1, left, top, right, bottom};
}

void ShowSelectionHandles(TSelectionHandles& handles, TBoxRec& box) {
  if (SelectionActive == 0 || CountElementRecords(SelectionFilePath()) <= 0) {
    handles.fill(TButtonRec{});
    HandlesOnScreen = false;
    return;
  }
  // Drawing squares that are still there would erase them, XOR being its own inverse.
  if (handles[kHandleFrame].State != 0 && HandlesOnScreen && HandlesDrawnAt == ViewRedrawCount)
    return;
  SelectionBox(box);
  DrawHandlesNow(handles, box);
}

void HideSelectionHandles(TSelectionHandles& handles, const TBoxRec&) {
  // Erases only what is still visible; after a redraw the same XOR would paint the squares
  // instead.
  if (handles[kHandleFrame].State != 0 && HandlesOnScreen && HandlesDrawnAt == ViewRedrawCount)
    DrawHandleSquares(handles);
  handles.fill(TButtonRec{});
  HandlesOnScreen = false;
}

bool HandleClick(TSelectionHandles& handles, TBoxRec& box, bool undo) {
  if (!IsShiftUp() || handles[kHandleFrame].State == 0 || MouseButtonState != kButtonLeft)
    return false;
  if (ShowHandles == 0) return false;
  int hit = 0;
  // The squares come before the frame, so they win where they overlap. The centre entry is never
  // drawn but can be hit, and falls to the move like the frame.
  for (int k = 1; k <= kHandleFrame && hit == 0; ++k)
    if (ButtonContains(handles[k], MouseX, MouseY)) hit = k;
  if (hit == 0) return false;
  // Clears the entries too, so the hit must be found before this; the drag fills them again at its
  // end.
  HideSelectionHandles(handles, box);
  switch (hit) {
    // The flags are right side, Y scaled, X scaled, top side. `undo` reaches only the move; a
    // resize takes its snapshot regardless.
    case 1: ResizeByHandle(box, handles, false, true, true, true); break;
    case 2: ResizeByHandle(box, handles, false, true, false, true); break;
    case 3: ResizeByHandle(box, handles, true, true, true, true); break;
    case 4: ResizeByHandle(box, handles, false, false, true, false); break;
    case 6: ResizeByHandle(box, handles, true, false, true, false); break;
    case 7: ResizeByHandle(box, handles, false, true, true, false); break;
    case 8: ResizeByHandle(box, handles, false, true, false, false); break;
    case 9: ResizeByHandle(box, handles, true, true, true, false); break;
    default: MoveByFrame(box, handles, undo); break;
  }
  return true;
}

namespace {

struct HandleSides {
  bool right, top, xOn, yOn;
};
// Entry 6, middle-right, gives column 2 and row 1: right side, X scaled, Y not.
HandleSides SidesOf(int entry) {
  const int column = (entry - 1) % 3, row = (entry - 1) / 3;
  return HandleSides{column == 2, row == 0, column != 1, row != 1};
}

// With X from 0 to 10, dragging the right side to 15 gives 1.5, to -5 gives -0.5, a mirroring. An
// axis that is not dragged or has no extent keeps 1.
void Factors(const TBoxRec& box, const HandleSides& s, double x, double y, double& fx,
             double& fy) {
  const double w = double(box.Max.X) - box.Min.X, h = double(box.Max.Y) - box.Min.Y;
  fx = 1, fy = 1;
  if (s.xOn && w > 0) fx = s.right ? (x - box.Min.X) / w : (box.Max.X - x) / w;
  if (s.yOn && h > 0) fy = s.top ? (y - box.Min.Y) / h : (box.Max.Y - y) / h;
  if (s.xOn && s.yOn) {
    // One factor for both axes keeps the proportions: 1.5 and -0.5 become -0.5 twice, which
    // mirrors both.
    const double f = std::fabs(fx) < std::fabs(fy) ? fx : fy;
    fx = fy = f;
  }
}

// A negative factor leaves Min beyond Max; the result serves only as the drag's preview.
TBoxRec ScaledBox(const TBoxRec& box, const HandleSides& s, double fx, double fy) {
  TBoxRec b = box;
  const double w = double(box.Max.X) - box.Min.X, h = double(box.Max.Y) - box.Min.Y;
  if (s.xOn) {
    if (s.right) b.Max.X = float(box.Min.X + w * fx);
    else b.Min.X = float(box.Max.X - w * fx);
  }
  if (s.yOn) {
    if (s.top) b.Max.Y = float(box.Min.Y + h * fy);
    else b.Min.Y = float(box.Max.Y - h * fy);
  }
  return b;
}

// Scales the selection about the sides opposite the dragged ones.
void ScaleAboutSides(TBoxRec& box, const HandleSides& s, double fx, double fy) {
  // The fixed point: dragging the left side of 0 to 10 with factor 2 holds 10 and takes 0 to -10.
  const double ax = s.right ? box.Min.X : box.Max.X;
  const double ay = s.top ? box.Min.Y : box.Max.Y;
  const double gx = s.xOn ? fx : 1.0, gy = s.yOn ? fy : 1.0;
  if (gx != 1 || gy != 1) {
    HideCursor();
    MapSelectionFile(
        [=](double& x, double& y) {
          x = ax + gx * (x - ax);
          y = ay + gy * (y - ay);
        },
        true);
  }
  // Read back from the file, which also puts Min and Max in order after a mirroring.
  SelectionBox(box);
}

}  // namespace

void HandleFactors(const TBoxRec& box, int entry, double x, double y, double& fx, double& fy) {
  Factors(box, SidesOf(entry), x, y, fx, fy);
}

void ScaleFromHandle(TBoxRec& box, int entry, double fx, double fy) {
  ScaleAboutSides(box, SidesOf(entry), fx, fy);
}

void ResizeByHandle(TBoxRec& box, TSelectionHandles& handles, bool rightSide, bool yOn, bool xOn,
                    bool topSide) {
  if (ThinBox(box)) {
    MoveByFrame(box, handles, true);
    return;
  }
  const HandleSides s{rightSide, topSide, xOn, yOn};
  TBoxRec frame = box;
  DottedFrame(frame);
  double fx = 1, fy = 1;
  ClearKeyQueue();
  // Position and change come from the same poll (MouseX/MouseY may already
  // have moved on while the poll read the keys), and the poll that sees the
  // release still counts: the drag ends where the pointer was let go.
  TProfilePointRec last = MouseWorld;
  SnapToHelpLines(last);
  for (;;) {
    PollInput();
    const bool held = MouseButtonState == kButtonLeft;
    TProfilePointRec p = MouseWorld;
    SnapToHelpLines(p);
    // Only movement along a scaled axis counts, so sliding along an edge handle's side does not
    // redraw the frame.
    if ((xOn && p.X != last.X) || (yOn && p.Y != last.Y)) {
      last = p;
      Factors(box, s, p.X, p.Y, fx, fy);
      // Erase with the old frame, then draw the new one; `frame` must always equal what is on the
      // screen.
      DottedFrame(frame);
      frame = ScaledBox(box, s, fx, fy);
      DottedFrame(frame);
    }
    if (!held) break;
  }
  // Must precede the scaling, which rewrites the selection file.
  SaveUndo(kUndoSelection);
  DottedFrame(frame);
  ScaleAboutSides(box, s, fx, fy);
  DrawHandlesNow(handles, box);
}

void MoveByFrame(TBoxRec& box, TSelectionHandles& handles, bool undo) {
  const TProfilePointRec start = MouseWorld;
  const TBoxRec old = box;
  TBoxRec frame = box;
  DottedFrame(frame);
  // As in ResizeByHandle: one poll gives position and change, and the
  // releasing poll's position is taken too.
  TProfilePointRec last = start;
  for (;;) {
    PollInput();
    const bool held = MouseButtonState == kButtonLeft;
    if (MouseWorld.X != last.X || MouseWorld.Y != last.Y) {
      last = MouseWorld;
      DottedFrame(frame);
      // Measured from the start of the drag rather than added up per poll, so rounding and
      // snapping do not accumulate.
      double dx = double(MouseWorld.X) - start.X, dy = double(MouseWorld.Y) - start.Y;
      if (!IsCtrlUp()) {
        // With Ctrl held the larger movement wins: 5 across and 2 up moves 5 across. A tie stays
        // horizontal.
        if (std::fabs(dx) < std::fabs(dy)) dx = 0;
        else dy = 0;
      }
      frame = old;
      frame.Min.X = float(old.Min.X + dx), frame.Max.X = float(old.Max.X + dx);
      frame.Min.Y = float(old.Min.Y + dy), frame.Max.Y = float(old.Max.Y + dy);
      SnapBoxToHelpLines(frame);
      DottedFrame(frame);
    }
    if (!held) break;
  }
  if (undo) SaveUndo(kUndoSelection);
  DottedFrame(frame);
  // The shift is taken from the frame, not the pointer, so it includes the Ctrl lock and the snap
  // to help lines. Y comes before X here.
  ShiftSelectionFile(true, frame.Min.Y - old.Min.Y, frame.Min.X - old.Min.X);
  SelectionBox(box);
  DrawHandlesNow(handles, box);
}

}  // namespace zarn
