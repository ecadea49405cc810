// The narrow interface through which the relief engine and the silent relief
// file layer reach the screen, the progress bar and the Escape test, so that
// the computing code depends on nothing else of the interface. Most
// operations hand their arguments on unchanged; three compute screen
// positions and one widens a value range.
#pragma once

#include <cstdint>

#include "foundation/drawing_device.h"

namespace zarn {

// --- Forwarding ----------------------------------------------------------------------

// Opens the progress bar for a total count.
void ReliefProgressStart(int32_t total);
// Sets the range of the current progress stage.
void ReliefProgressRange(int32_t n);
// Advances the bar with its percentage, at most every 500 ms while staged.
void ReliefProgressStep(int32_t done);
// Escape pressed and the abort confirmed (question text 29; the abort is
// logged and the pending error code set).
bool ReliefEscPressed();
// An 8-bit image through its colour table.
void ReliefDrawGreyImage(int32_t x, int32_t y, const TGreyImageRec& image);
// Raster operation and colour number.
void ReliefSetColor(int32_t mode, int16_t colour);
// The world pen: a move, a line clipped to the view, a marker figure.
void ReliefMoveTo(float x, float y);
void ReliefLineTo(float x, float y);
void ReliefMarker(int16_t kind, float x, float y);
// Screen pixels.
void ReliefMoveToXY(int32_t x, int32_t y);
void ReliefLineToXY(int32_t x, int32_t y);

// --- Computing ---------------------------------------------------------------------------

// World X and Y to screen pixels, rounded halves to even and held within
// +-32000 like every single point (not a number counts as below the range).
int32_t WorldToScreenX(float x);
int32_t WorldToScreenY(float y);
// A line in colour 7 at screen row y from raster column a to column b of a
// relief; `header` is the relief's 128-byte header (cell size X at byte 10,
// origin X at byte 22).
void DrawRasterSpan(const void* header, int32_t a, int32_t b, int32_t y);
// The pixel left of (x, y) in colour 7: a line from (x - 1, y) to (x, y).
void DrawScreenDot(int32_t x, int32_t y);
// Ranges narrower than 0.01 are widened about their middle to 0.01.
constexpr float kMinimumSpan = 0.01f;
void WidenSpan(float& lo, float& hi);

}  // namespace zarn
