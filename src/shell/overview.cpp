/*
 * Picks a new view of the drawing, either with a rectangle moved over a small picture of the whole
 * work area or by dragging the work area itself. OverviewCommand opens and closes the window;
 * OverviewWindow borrows the global view, viewport and layer-list state to draw inside it, then
 * puts that state back and hands out a box with exit code 2. The command stores that box and asks
 * for a redraw, while DragPan shows its shifted view directly. The moving outlines are drawn in
 * XOR, so an outline must be drawn again at the same place, with the cursor hidden, before it can
 * move.
 */
#include "shell/overview.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "drawing/selection.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/dialog_frames.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kInsideColour = 260;
constexpr int16_t kOldViewColour = 12;
constexpr int16_t kRectColour = 13;
constexpr int32_t kOutlineBlock = 5000;

float HalfWorkWidth(const TBoxRec& w) { return (w.Max.X - w.Min.X) / 2; }
float HalfWorkHeight(const TBoxRec& w) { return (w.Max.Y - w.Min.Y) / 2; }

// The inverse of the view transform, in viewport pixels. With ScreenLeft 0, ScaleX 2 and ViewLeft
// 100, pixel 50 gives 50 / 2 + 100 = 125.
float WorldX(int32_t x) { return float(double(x - ScreenLeft) / double(ScaleX) + double(ViewLeft)); }
// Screen rows count downwards and world Y upwards, so the distance is taken from ScreenBottom.
float WorldY(int32_t y) {
  return float(double(ScreenBottom - y) / double(ScaleY) + double(ViewBottom));
}

// The XOR outline of a world box, only when it lies wholly in the window.
void XorBox(float x1, float y1, float x2, float y2, int16_t colour, bool onlyInside) {
  int16_t ax = 0, ay = 0, bx = 0, by = 0;
  WorldToScreen(ax, ay, x1, y1);
  WorldToScreen(bx, by, x2, y2);
  // The corners are sorted because world Y and screen rows run in opposite directions. A box that
  // crosses the window edge is skipped whole; the erasing call with the same box skips it too, so
  // the XOR pairs stay matched.
  if (onlyInside && (std::min(ax, bx) < ScreenLeft || std::max(ax, bx) > ScreenRight ||
                     std::min(ay, by) < ScreenTop || std::max(ay, by) > ScreenBottom))
    return;
  SetColorMode(platform::kRop2XorPen, colour);
  DrawRectOutline(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
  ResetWriteMode();
}

void XorRect(const TOverviewRect& r) {
  XorBox(r.CentreX - r.HalfWidth, r.CentreY - r.HalfHeight, r.CentreX + r.HalfWidth,
         r.CentreY + r.HalfHeight, kRectColour, true);
}

// WorldToScreen gives pixels of the overview's viewport; ox and oy turn them into the screen
// pixels the pointer uses.
void PointerToCentre(const TOverviewRect& r, int16_t ox, int16_t oy) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, r.CentreX, r.CentreY);
  SetMousePos(int16_t(sx + ox), int16_t(sy + oy));
}

}  // namespace

// --- The rectangle -----------------------------------------------------------------------------

TBoxRec OverviewStartBox(const TBoxRec& stored, const TBoxRec& work) {
  const float w = work.Max.X - work.Min.X, h = work.Max.Y - work.Min.Y;
  if (stored.Max.X - stored.Min.X <= 0.8f * w && stored.Max.Y - stored.Min.Y <= 0.8f * h)
    return stored;
  // The substitute takes 1 / 2.5 = 40 % of each side. A work area from 0 to 1000 by 0 to 500 gives
  // X 0 to 400 and Y 300 to 500.
  TBoxRec box = work;
  box.Max.X = work.Min.X + w / 2.5f;
  box.Min.Y = work.Max.Y - h / 2.5f;
  return box;
}

// One rectangle width to the right; when less than a tenth of the half width would still reach
// into the work area, on to the start of the next row. In an area of 100 by 100 with half sizes
// 20, the centre X goes 20, 60, 100, then back to 20 with Y 40 lower. A row whose lower edge
// passes the bottom by a tenth of the half height or more goes back to the top.
void OverviewNextPage(TOverviewRect& r, const TBoxRec& work) {
  r.CentreX += 2 * r.HalfWidth;
  if (r.CentreX - r.HalfWidth + 0.1f * r.HalfWidth >= work.Max.X) {
    r.CentreX = work.Min.X + r.HalfWidth;
    r.CentreY -= 2 * r.HalfHeight;
    if (!(r.CentreY - r.HalfHeight + 0.1f * r.HalfHeight > work.Min.Y))
      r.CentreY = work.Max.Y - r.HalfHeight;
  }
}

// Backwards the rows start flush with the right edge, so the stops can differ from those of
// OverviewNextPage: in the same 100 by 100 area with half sizes 20 the centre X goes 80, 40, 0 and
// then wraps one row up.
void OverviewPreviousPage(TOverviewRect& r, const TBoxRec& work) {
  r.CentreX -= 2 * r.HalfWidth;
  if (r.CentreX + r.HalfWidth - 0.1f * r.HalfWidth <= work.Min.X) {
    r.CentreX = work.Max.X - r.HalfWidth;
    r.CentreY += 2 * r.HalfHeight;
    if (!(r.CentreY + r.HalfHeight - 0.1f * r.HalfHeight < work.Max.Y))
      r.CentreY = work.Min.Y + r.HalfHeight;
  }
}

void OverviewGrow(TOverviewRect& r, const TBoxRec& work) {
  r.HalfWidth = std::min(r.HalfWidth * 1.1f, 2 * HalfWorkWidth(work));
  r.HalfHeight = std::min(r.HalfHeight * 1.1f, 2 * HalfWorkHeight(work));
}

// The sides are limited separately, so the proportions change once one of them has reached its
// floor. In an area 1000 mm wide the half width stops at 0.05 * 500 = 25. One "+" and one "-" do
// not cancel out, as 1.1 * 0.9 is 0.99.
void OverviewShrink(TOverviewRect& r, const TBoxRec& work) {
  r.HalfWidth = std::max(r.HalfWidth * 0.9f, 0.05f * HalfWorkWidth(work));
  r.HalfHeight = std::max(r.HalfHeight * 0.9f, 0.05f * HalfWorkHeight(work));
}

// --- Drawing -------------------------------------------------------------------------------------

void DrawFileOutline(const std::string& fileName, int16_t colour) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return;
  SetColor(colour);
  std::vector<TElementRec> block(kOutlineBlock);
  for (;;) {
    in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size() * sizeof(TElementRec)));
    // The division drops an incomplete record at the end of the file.
    const size_t n = size_t(in.gcount()) / sizeof(TElementRec);
    for (size_t i = 0; i < n; ++i) {
      const TElementRec& r = block[i];
      // Records with other ops, such as those of a header, are passed over.
      if (r.Op == kOpMove) MoveToWorld(r.X, r.Y);
      else if (r.Op == kOpDraw || r.Op == kOpDraw3D || r.Op == kOpCurvePoint) LineToWorldOrDot(r.X, r.Y);
    }
    // A short block is the last one: 12000 records come as 5000, 5000 and 2000. A file of exactly
    // 5000 takes a second read, which finds nothing.
    if (n < block.size()) break;
    if (CheckEscAbortView()) break;
    // Set again so that the next block does not depend on the colour the Escape check leaves
    // selected.
    SetColor(colour);
  }
}

void DrawTextLinesOverview() { DrawSignTexts(); }

// --- The window ---------------------------------------------------------------------------------

void OverviewWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TButtonRec& cancel,
                    TBoxRec& box, uint8_t& exitCode) {
  PumpMessages();
  // Cancelled until a left click says otherwise, so the early return below also reads as a cancel.
  exitCode = 3;
  const TBoxRec work = WorkArea;
  // Written as negations so that a size that is not a number is turned away too.
  if (!(work.Max.X - work.Min.X > 0) || !(work.Max.Y - work.Min.Y > 0)) return;
  HideCursor();
  SetColor(kInsideColour);
  DrawFilledRect(x1, y1, x2, y2);
  DrawSunkenFrame(x1, y1, x2, y2);
  // Everything the overview changes of the view goes back at the end.
  TViewStateRec state;
  SaveViewState(state);
  const TBoxRec storedView = StoredView;
  const uint8_t storedFlag = ViewStored;
  const TScreenAreaRec area = DrawingArea();
  const TScreenAreaRec layerList = LayerListArea;
  // Inside the window the viewport's origin is its corner (as in the view
  // windows), so the drawing code works in the window's own pixels.
  const int16_t ox = int16_t(x1 + 1), oy = int16_t(y1 + 1);
  ShowRulers = 0;
  LayerListArea.Shown = 0;
  TopBandHeight = 0;
  // The viewport runs from x1 + 1 to x2 - 1, so its last column is x2 - x1 - 2: for 100 and 300
  // that is 198, for 199 columns.
  ScreenLastColumn = int16_t(x2 - x1 - 2);
  ScreenLastRow = int16_t(y2 - y1 - 2);
  TScreenAreaRec inside{0, 0, 0, ScreenLastColumn, ScreenLastRow};
  SetDrawingArea(inside);
  SetViewPort(ox, oy, x2 - 1, y2 - 1);
  // The transform must stand before anything is drawn, and stay unchanged while the XOR outlines
  // are in use.
  FitViewToBox(work);
  StoredView = box;
  DrawWorkArea(true);

  // The current layer is left out here and drawn after the text lines, so that it lies on top of
  // the other layers; the selection follows last.
  for (int16_t i = 0; i <= HighestLayer && i < kLayerTableSize; ++i) {
    if (i == CurrentLayer || !LayerVisible[i]) continue;
    std::string name;
    LayerFileName(i, name);
    if (FileExists(name)) DrawFileOutline(name, LayerColour(i));
  }
  DrawTextLinesOverview();
  std::string current;
  CurrentLayerFileName(current);
  if (LayerVisible[CurrentLayer] && FileExists(current))
    DrawFileOutline(current, LayerColour(CurrentLayer));
  if (SelectionActive) DrawFileOutline(kSelectionFileName, kOldViewColour);

  // The old view stays as a reference while the rectangle moves, and is drawn even when it reaches
  // beyond the window.
  XorBox(box.Min.X, box.Min.Y, box.Max.X, box.Max.Y, kOldViewColour, false);
  TOverviewRect r{(box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2,
                  (box.Max.X - box.Min.X) / 2, (box.Max.Y - box.Min.Y) / 2};
  XorRect(r);
  // The loop ends on any pressed button, so a button still held from starting the command would
  // end it at once.
  WaitMouseRelease();
  ShowArrowCursor();
  for (;;) {
    TrackMouse();
    if (MouseButtonState != kButtonNone) break;
    const TOverviewRect before = r;
    bool moved = false;
    if (InputKey != kNoKey) {
      const uint8_t k = InputKey;
      if (k == 9 || k == 32 || (ExtendedKey && (k == 77 || k == 80 || k == 81))) {
        OverviewNextPage(r, work);
        moved = true;
      } else if (ExtendedKey && (k == 72 || k == 73 || k == 75)) {
        OverviewPreviousPage(r, work);
        moved = true;
      } else if (k == '+') {
        OverviewGrow(r, work);
        moved = true;
      } else if (k == '-') {
        OverviewShrink(r, work);
        moved = true;
      }
    } else if (CursorX > x1 && CursorX < x2 && CursorY > y1 && CursorY < y2) {
      r.CentreX = WorldX(CursorX - ox);
      r.CentreY = WorldY(CursorY - oy);
    }
    if (r.CentreX != before.CentreX || r.CentreY != before.CentreY ||
        r.HalfWidth != before.HalfWidth || r.HalfHeight != before.HalfHeight) {
      HideCursor();
      XorRect(before);
      XorRect(r);
      ShowArrowCursor();
      // Without this the next pass would take the centre from the old pointer position and undo
      // the key's step.
      if (moved) PointerToCentre(r, ox, oy);
    }
  }
  // A left click anywhere except on the cancel button accepts the rectangle as it last stood, even
  // outside the window.
  const bool cancelled =
      MouseButtonState != kButtonLeft || ButtonContains(cancel, CursorX, CursorY);
  HideCursor();
  if (!cancelled) {
    exitCode = 2;
    box.Min = {kOpBoxMin, r.CentreX - r.HalfWidth, r.CentreY - r.HalfHeight};
    box.Max = {kOpBoxMax, r.CentreX + r.HalfWidth, r.CentreY + r.HalfHeight};
  }
  RestoreViewState(state);
  LayerListArea = layerList;
  SetDrawingArea(area);
  StoredView = storedView;
  ViewStored = storedFlag;
  SetFullViewPort();
}

void OverviewCommand() {
  const int32_t d = int32_t(std::lround((ScreenRight - ScreenLeft) / 4.0));
  const int32_t e = int32_t(std::lround((ScreenBottom - ScreenTop) / 4.0));
  if (d <= 10 || e <= 10) return;
  HideCursor();
  CursorMode = kCursorArrow;
  const int32_t cx = (ScreenLeft + ScreenRight) / 2, cy = (ScreenTop + ScreenBottom) / 2;
  TWindowRec w;
  // The frame adds 8 pixels in width and 32 in height, which the call of OverviewWindow takes off
  // again. A drawing area of 800 by 600 gives a window of 208 by 182 and a picture of 200 by 150,
  // in the proportions of the drawing area.
  w.X1 = int16_t(cx - d / 2 - 4);
  w.X2 = int16_t(w.X1 + d + 8);
  w.Y1 = int16_t(cy - e / 2);
  w.Y2 = int16_t(w.Y1 + e + 32);
  w.Rows = RowsForHeight(int16_t(w.Y2 - w.Y1 + 2));
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(1459, -20));
  TButtonRec cancel;
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), cancel);
  cancel = ActiveButton(w.X2 - 26, w.Y1 + 4, w.X2 - 3, w.Y1 + 26);
  TBoxRec box = OverviewStartBox(StoredView, WorkArea);
  uint8_t exitCode = 3;
  OverviewWindow(int16_t(w.X1 + 4), int16_t(w.Y1 + 28), int16_t(w.X2 - 4), int16_t(w.Y2 - 4), cancel,
                 box, exitCode);
  HideCursor();
  CloseWindow(w);
  if (exitCode != 3) {
    StoredView = box;
    ViewStored = 1;
    RequestRedraw(2);
  }
  // The click that ended the overview must not reach the next command.
  WaitMouseRelease();
}

// --- Drag panning -----------------------------------------------------------------------------

void DragPanCommand(uint8_t flag) { DragPan(flag, 2); }

void DragPan(uint8_t waitFlag, uint8_t viewType) {
  if (waitFlag == 0) WaitMouseRelease();
  ShowArrowCursor();
  for (;;) {
    TrackMouse();
    // Presses outside the drawing area are ignored and the wait goes on.
    if (MouseButtonState != kButtonNone && CursorX >= ScreenLeft && CursorX <= ScreenRight &&
        CursorY >= ScreenTop && CursorY <= ScreenBottom)
      break;
  }
  if (MouseButtonState == kButtonRight) return;
  const TBoxRec work = WorkArea;
  int16_t wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
  // The work area's top left corner has the largest Y, so wx1, wy1 is the upper left and wx2, wy2
  // the lower right on the screen.
  WorldToScreen(wx1, wy1, work.Min.X, work.Max.Y);
  WorldToScreen(wx2, wy2, work.Max.X, work.Min.Y);
  const int16_t gx = CursorX, gy = CursorY;
  if (MouseButtonState != kButtonLeft || gx < wx1 || gx > wx2 || gy < wy1 || gy > wy2) {
    WaitMouseRelease();
    return;
  }
  auto xorFrame = [&](int32_t dx, int32_t dy) {
    SetColorMode(platform::kRop2XorPen, kOldViewColour);
    DrawRectOutline(wx1 + dx, wy1 + dy, wx2 + dx, wy2 + dy);
    DrawLine(wx1 + dx, wy1 + dy, wx2 + dx, wy2 + dy);
    DrawLine(wx1 + dx, wy2 + dy, wx2 + dx, wy1 + dy);
    ResetWriteMode();
  };
  HideCursor();
  int32_t dx = 0, dy = 0;
  xorFrame(dx, dy);
  while (MouseButtonState != kButtonNone) {
    TrackMouse();
    const int32_t nx = CursorX - gx, ny = CursorY - gy;
    if ((nx != dx || ny != dy) && CursorX >= wx1 + nx && CursorX <= wx2 + nx &&
        CursorY >= wy1 + ny && CursorY <= wy2 + ny) {
      HideCursor();
      xorFrame(dx, dy);
      dx = nx;
      dy = ny;
      xorFrame(dx, dy);
    }
  }
  HideCursor();
  xorFrame(dx, dy);
  // The view moves by the opposite of the drag.
  const float mx = float(dx / double(ScaleX)), my = float(-dy / double(ScaleY));
  TBoxRec view;
  view.Min = {kOpBoxMin, ViewLeft - mx, ViewBottom - my};
  view.Max = {kOpBoxMax, ViewRight - mx, ViewTop - my};
  ShowNormalView(view, viewType);
}

}  // namespace zarn
