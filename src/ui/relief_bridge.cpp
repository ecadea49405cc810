/*
 * Passes progress, Escape and drawing calls straight on, and does the small amount of arithmetic
 * the relief code needs around them. World positions are taken relative to the view's left or
 * bottom edge, scaled, rounded and limited, and only then moved by the screen edge. No state is
 * kept here, so each result follows the view globals as they stand at the call.
 */
#include "ui/relief_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kSpanColour = 7;
constexpr float kPixelLimit = 32000.0f;
constexpr size_t kCellXOffset = 10;
constexpr size_t kOriginXOffset = 22;

// The negated comparison is also true for a value that is not a number, which therefore gives
// -32000. Limiting comes before the cast because converting a float outside the integer's range is
// undefined.
int32_t HeldPixel(float v) {
  if (!(v >= -kPixelLimit)) return -int32_t(kPixelLimit);
  return int32_t(std::min(v, kPixelLimit));
}

// Copied bytewise because offsets such as 10 and 22 are not multiples of 4, so a float pointer
// there could be misaligned.
float FloatAt(const void* header, size_t offset) {
  float v;
  std::memcpy(&v, static_cast<const uint8_t*>(header) + offset, sizeof v);
  return v;
}

// With origin 100, ViewLeft 50, cell size 0.5 and ScaleX 2, column 20 lies at (50 + 10) * 2 = 120
// pixels right of ScreenLeft.
int32_t ColumnX(float originX, float cellX, int32_t c) {
  return int32_t(ScreenLeft) + HeldPixel(std::nearbyint((originX - ViewLeft + float(c) * cellX) * ScaleX));
}

}  // namespace

void ReliefProgressStart(int32_t total) { OpenProgressBar(total); }
void ReliefProgressRange(int32_t n) { SetProgressRange(n); }
void ReliefProgressStep(int32_t done) { AdvanceProgressBarTimed(done); }
bool ReliefEscPressed() { return CheckEscAbort(); }
void ReliefDrawGreyImage(int32_t x, int32_t y, const TGreyImageRec& image) {
  DrawGreyImage(x, y, image);
}
void ReliefSetColor(int32_t mode, int16_t colour) { SetColorMode(mode, colour); }
void ReliefMoveTo(float x, float y) { MoveToWorld(x, y); }
void ReliefLineTo(float x, float y) { LineToWorld(x, y); }
void ReliefMarker(int16_t kind, float x, float y) { DrawMarker(kind, x, y); }
void ReliefMoveToXY(int32_t x, int32_t y) { MoveToXY(x, y); }
void ReliefLineToXY(int32_t x, int32_t y) { LineToXY(x, y); }

int32_t WorldToScreenX(float x) {
  return HeldPixel(std::nearbyint((x - ViewLeft) * ScaleX)) + ScreenLeft;
}

int32_t WorldToScreenY(float y) {
  // Screen rows grow downward while world Y grows upward, hence the subtraction.
  return int32_t(ScreenBottom) - HeldPixel(std::nearbyint((y - ViewBottom) * ScaleY));
}

void DrawRasterSpan(const void* header, int32_t a, int32_t b, int32_t y) {
  if (header == nullptr) return;
  const float cellX = FloatAt(header, kCellXOffset);
  const float originX = FloatAt(header, kOriginXOffset);
  SetColor(kSpanColour);
  DrawLine(ColumnX(originX, cellX, a), y, ColumnX(originX, cellX, b), y);
}

void DrawScreenDot(int32_t x, int32_t y) {
  SetColor(kSpanColour);
  DrawLine(x - 1, y, x, y);
}

// Equal limits of 5 become 4.995 and 5.005. Reversed limits have a negative span and come out in
// order: 2 and 1 become 1.495 and 1.505.
void WidenSpan(float& lo, float& hi) {
  const float span = hi - lo;
  if (!(span < kMinimumSpan)) return;
  const float half = (kMinimumSpan - span) / 2.0f;
  lo -= half;
  hi += half;
}

}  // namespace zarn
