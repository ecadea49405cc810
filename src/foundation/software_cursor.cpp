#include "foundation/software_cursor.h"

#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "ui/world_view.h"

namespace zarn {

// The display settings choose solid, dotted or no crosshair lines; the
// shell writes this when it applies them, the cursor below is its only
// reader.
uint16_t CrosshairPattern = kCrosshairSolid;

uint8_t CursorMode = 0;
uint8_t LastCursorMode = 0;
uint8_t SoftwareCursorShown = 0;
int16_t CursorX = 0;
int16_t CursorY = 0;
uint8_t CursorBoxHalfWidth = 10;
uint8_t CursorBoxHalfHeight = 10;

namespace {

// How far the crosshair lines reach past the drawing area's left and top
// edges: the width of the rulers.
constexpr int32_t kRulerReach = 14;
// A tool circle of this many pixels or fewer is not worth drawing.
constexpr uint16_t kSmallestToolCircle = 4;

TPointerShape g_pointer = TPointerShape::Arrow;
uint32_t g_pointerSets = 0;

void ShowPointer(TPointerShape shape) {
  g_pointer = shape;
  ++g_pointerSets;
  platform::SetPointerShape(shape);
}

void XorInXorColour() { SetColorMode(platform::kRop2XorPen, XorColourNumber); }

void DrawCrosshair(int16_t x, int16_t y) {
  ShowPointer(TPointerShape::Hidden);
  // Only the plain crosshair mode takes the chosen pattern; the others draw
  // their lines solid.
  if (CursorMode == kCursorCrosshair) {
    SetLineStyle(4, CrosshairPattern, 1);
  } else {
    SetLineStyle(0, kCrosshairSolid, 1);
  }
  XorInXorColour();
  DrawLine(ScreenLeft - kRulerReach, y, ScreenRight, y);
  DrawLine(x, ScreenTop - kRulerReach, x, ScreenLastRow);
  DrawToolCursorShape(x, y);
}

// One row of the drawn arrow: pixels x + from .. x + to - 1 of row y + dy.
struct TArrowRunRec {
  int8_t dy, from, to;
};
constexpr TArrowRunRec kArrowRuns[] = {
    {1, 0, 1},   {2, 0, 2},   {3, 0, 3},   {4, 0, 4},   {5, 0, 4},   {6, 0, 5},
    {7, 0, 6},   {8, 0, 7},   {9, 0, 8},   {10, 0, 9},  {11, 0, 10}, {12, 0, 11},
    {13, 0, 7},  {14, 0, 3},  {14, 5, 7},  {15, 0, 2},  {15, 5, 7},  {16, 0, 1},
    {16, 5, 7},  {17, 0, 0},  {17, 6, 8},  {18, 6, 8},  {19, 7, 9},  {20, 7, 9},
    {21, 8, 10}, {22, 8, 10},
};

void DrawArrowShape(int16_t x, int16_t y) {
  ShowPointer(TPointerShape::Hidden);
  XorInXorColour();
  for (const TArrowRunRec& run : kArrowRuns) {
    DrawLine(x + run.from, y + run.dy, x + run.to, y + run.dy);
  }
}

}  // namespace

TPointerShape CurrentPointerShape() { return g_pointer; }

uint32_t PointerShapeSetCount() { return g_pointerSets; }

void SetArrowCursor() { ShowPointer(TPointerShape::Arrow); }

void DrawToolCursorShape(int16_t x, int16_t y) {
  XorInXorColour();
  SetLineStyle(0, kCrosshairSolid, 1);
  if (ToolRadiusPx > kSmallestToolCircle) {
    // An outline, closed by coming back to the first point; each segment
    // leaves out its end pixel, so no pixel is inverted twice.
    int32_t points[2 * (kToolCirclePoints + 1)];
    for (int i = 0; i <= kToolCirclePoints; ++i) {
      const TPixelOffsetRec& d = ToolCircle[i % kToolCirclePoints];
      points[2 * i] = x + d.X;
      points[2 * i + 1] = y + d.Y;
    }
    DrawPolyline(kToolCirclePoints + 1, points);
  }
  const int32_t s = ToolBoxHalfSize;
  if (s > 0) DrawRectOutline(x - s, y - s, x + s, y + s);
}

void DrawBoxCursor(int16_t x, int16_t y) {
  XorInXorColour();
  DrawRectOutline(x - CursorBoxHalfWidth, y - CursorBoxHalfHeight, x + CursorBoxHalfWidth,
                  y + CursorBoxHalfHeight);
}

void DrawCursor(int16_t x, int16_t y) {
  const uint8_t shape = CursorMode & kCursorShapeMask;
  // The window keeps a pointer shape once set; it is set again only when the
  // whole mode byte differs from the one drawn last.
  const bool changed = CursorMode != LastCursorMode;
  if (shape == kCursorCrosshair || shape == kCursorCrosshairSolid) {
    if (CrosshairPattern == kCrosshairNone) {
      if (changed) SetArrowCursor();
      DrawToolCursorShape(x, y);
    } else {
      DrawCrosshair(x, y);
    }
  } else if (shape == kCursorNoPointer) {
    ShowPointer(TPointerShape::Hidden);
  } else if (shape == kCursorBox) {
    DrawBoxCursor(x, y);
  } else if (shape == kCursorArrow) {
    if (changed) SetArrowCursor();
  } else if (shape >= kCursorCrossFirst && shape <= kCursorCrossLast) {
    if (changed) ShowPointer(TPointerShape::Cross);
  } else if (shape == kCursorRelief) {
    if (changed) ShowPointer(TPointerShape::Relief);
  } else if (shape == kCursorHelp) {
    if (changed) ShowPointer(TPointerShape::Help);
  } else if (shape == kCursorDrawnArrow) {
    DrawArrowShape(x, y);
  }
  SoftwareCursorShown = 1;
  LastCursorMode = CursorMode;
}

void HideCursor() {
  if (SoftwareCursorShown == 0) return;
  if ((CursorMode & kCursorShapeMask) != kCursorArrow) DrawCursor(CursorX, CursorY);
  SoftwareCursorShown = 0;
}

}  // namespace zarn
