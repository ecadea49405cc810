// The world view: the one transform from world millimetres (Y upwards) onto
// the drawing area of the main window (pixel rows downwards), the fit of a
// world box into the area, single points to clamped pixels, the world pen
// that draws lines clipped to the visible window, and small pixel markers
// and labels placed at world points. Everything that shows geometry draws
// through these routines.
//
// The transform's values are 32-bit floats and all arithmetic on them stays
// in single precision, so a point lands on the same pixel wherever it is
// converted. Pixels are rounded to nearest with halves to the even neighbour.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/element_records.h"
// ScaleX, ToolRadius and ToolRadiusPx get their start values with the
// settings and are defined there; this unit keeps them up to date.
#include "foundation/settings_file.h"

namespace zarn {

#pragma pack(push, 1)
// A screen area of the layout: a flag byte, then the rectangle in client
// pixels, both corners included.
struct TScreenAreaRec {
  uint8_t Shown;
  int16_t Left;
  int16_t Top;
  int16_t Right;
  int16_t Bottom;
};
#pragma pack(pop)
static_assert(sizeof(TScreenAreaRec) == 9);

// --- The view transform ------------------------------------------------------

extern float ScaleY;  // pixels per mm vertically (ScaleX: horizontally)
// The world window (mm) that fills the drawing area.
extern float ViewLeft, ViewBottom, ViewRight, ViewTop;
// The last box FitViewToBox fitted (normal case only).
extern TBoxRec StoredView;
// Set by the view commands; while 1 a redraw reuses StoredView. Initially 1.
extern uint8_t ViewStored;
// Pixels left free around a fitted box, half of them left and below. Initially 8.
extern uint8_t PixelMargin;
// Height of a pixel over its width; always 1, so ScaleX equals ScaleY.
extern float PixelAspect;

// --- The world pen ------------------------------------------------------------

// World position of the pen, unclipped.
extern float PenX, PenY;
// The next visible segment must begin with a device move.
extern uint8_t MovePending;
// 10 after a draw, 11 after a move; 3D draws set 12 for a moment.
extern uint8_t LastOp;

// --- Screen areas -----------------------------------------------------------------

// The drawing area: ShowRulers (rulers take 14 pixels at its left and top),
// then the rectangle, which is the device's ScreenLeft, ScreenTop,
// ScreenRight and ScreenBottom (one copy only, so the two never disagree).
// ScreenBottom is the pixel row of ViewBottom.
extern uint8_t ShowRulers;
TScreenAreaRec DrawingArea();
void SetDrawingArea(const TScreenAreaRec& area);
// The layer list at the left edge of the screen: Shown, then its rectangle.
extern TScreenAreaRec LayerListArea;

// --- The tool circle at the cursor -------------------------------------------------

struct TPixelOffsetRec {
  int32_t X;
  int32_t Y;
};
constexpr int kToolCirclePoints = 40;
// Pixel offsets of the tool circle from the cursor, for ToolRadiusPx.
extern TPixelOffsetRec ToolCircle[kToolCirclePoints];
void BuildToolCircle();

// --- Transform --------------------------------------------------------------------

// Sets the transform so that the box fills the drawing area, then clears the
// area with its rulers and layer list. A drawing area narrower or lower than
// 10 pixels gives scale 1 and the window (0, 0)-(1, 1); a box whose larger
// extent is at most 0.001 mm (the empty box among them) or that is not
// finite gives scale 1 and (0, 0)-(40, 30).
void FitViewToBox(const TBoxRec& box);

// One point to pixels, each clamped to -32000 .. 32000 (not a number counts
// as below the range).
void WorldToScreen(int16_t& sx, int16_t& sy, float x, float y);
void WorldToScreen32(int32_t& sx, int32_t& sy, float x, float y);

// --- Pen --------------------------------------------------------------------------

void MoveToWorld(float x, float y);
// From the pen to (x, y), clipped to the world window; the pen moves to (x, y).
void LineToWorld(float x, float y);
// The element draw-to: a step of zero length right after a move draws the
// point symbol (by the point-symbol setting) instead of a line.
void LineToWorldOrDot(float x, float y);
// The box outline: move to (X1, Y1), lines to (X2, Y1), (X2, Y2), (X1, Y2), (X1, Y1).
void DrawBox(const TBoxRec& box);

// Bit 1 left of the window, else bit 2 right of it; bit 4 below, else bit 8
// above. Points on the edge are inside.
uint8_t ViewOutcode(float x, float y);
// Cuts the segment a-b to the world window in place; false when nothing of
// it is visible.
bool ClipSegmentToView(float& ax, float& ay, float& bx, float& by);

// --- Markers and labels --------------------------------------------------------------

// Figure `type` (0 to 15) at the pixel of (x, y) in the current colour and
// write mode; nothing unless that pixel lies inside the drawing area.
void DrawMarker(int16_t type, float x, float y);
// A square of half side n at the (clamped) pixel, and one of n - 1 inside it.
void MarkPointSquare(int16_t n, float x, float y);
void MarkElementPoint(const TElementRec& record, int16_t n);
void MarkElementPoint(const TProfilePointRec& record, int16_t n);
// A node: a square in colour 2 for a move (op 11 or 27), else the triangle
// in colour 4; only for points strictly inside the window.
void DrawNodeMark(const TElementRec& record);
// An open arrow head at `to`, pointing away from `from`, sized by the view height.
void DrawDirectionArrow(const TElementRec& from, const TElementRec& to);
// A text on a white box next to the point: mode 1 below it, any other mode above.
void DrawWorldLabel(const std::string& text, int16_t colour, int16_t mode, float x, float y);
void DrawWorldLabelBelow(const std::string& text, int16_t colour, float x, float y);
// The cross of marker 3 at a pixel in a colour number, copy mode.
void DrawCrossCursor(int16_t sx, int16_t sy, int16_t colour);

}  // namespace zarn
