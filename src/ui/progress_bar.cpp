#include "ui/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/pointer_input.h"

namespace zarn {

uint8_t ProgressShown = 0;
int32_t ProgressTotal = 0;
int16_t BarLeft = 0;
int16_t BarBottom = 0;
int16_t BarFill = 0;
int16_t SpinCounter = 0;
uint8_t StagedProgress = 0;
int32_t StageStart = 0;
int32_t StageEnd = 0;
int32_t StageTotal = 0;
int32_t MarkScale = 0;
int32_t LastStepTime = 0;

namespace {

constexpr int32_t kBarWidth = 175;
constexpr int32_t kFieldHeight = 16;
constexpr int32_t kBandHeight = 14;  // the band runs from BarBottom - 14 to BarBottom
constexpr int16_t kBarColour = 12;
constexpr int16_t kStageColour = 10;
constexpr int16_t kTextColour = 274;
constexpr int32_t kTextOffsetX = 87;
constexpr int32_t kTextOffsetY = 11;
constexpr uint32_t kStagedInterval = 500;

bool Drawing() { return DrawingState == 2; }
int32_t ScreenWidth() { return int32_t(ScreenLastColumn) + 1; }
int32_t PanelTop() { return SidePanelUpperArea.Top; }

// round(v / total * scale), halves to even; huge ratios are held far outside
// the field so that the conversion never overflows.
int32_t ScaledPosition(double v, double total, double scale) {
  const double r = std::nearbyint(v / total * scale);
  return int32_t(std::clamp(r, -1.0e6, 1.0e6));
}

void FillBand(int32_t x1, int32_t x2, int16_t colour) {
  SetFillStyle(1, colour);
  DrawFilledRect(x1, BarBottom - kBandHeight, x2, BarBottom);
}

void FillBandPanel(int32_t x1, int32_t x2) {
  FillBarRGB(x1, BarBottom - kBandHeight, x2, BarBottom, PanelColour);
}

// p% centred over the field in black; the caller's text alignment and write
// mode are put back.
void WritePercentage(int32_t percent) {
  platform::Canvas& canvas = CurrentCanvas();
  const platform::AlignH keepH = canvas.alignH;
  const platform::AlignV keepV = canvas.alignV;
  const int32_t keepRop = canvas.rop2;
  SetColor(kTextColour);
  SetTextJustify(1, 2);
  OutTextXY(BarLeft + kTextOffsetX, BarBottom - kTextOffsetY, std::to_string(percent) + "%");
  canvas.alignH = keepH;
  canvas.alignV = keepV;
  canvas.rop2 = keepRop;
}

// The field painted, its outline and the bar's globals reset, whatever
// ProgressShown holds.
void OpenField(int32_t total) {
  HideCursor();
  const int32_t width = ScreenWidth();
  const int32_t top = PanelTop();
  if (Drawing()) {
    SetWriteMode(platform::kRop2CopyPen);
    FillBarRGB(width - kBarWidth, top, width, top + kFieldHeight, PanelColour);
    SetColor(kBarColour);
    DrawRectOutline(width - kBarWidth, top, width, top + kFieldHeight);
  }
  BarLeft = int16_t(width - kBarWidth);
  BarBottom = int16_t(top + kFieldHeight - 1);
  BarFill = BarLeft;
  ProgressTotal = total <= 0 ? 1 : total;
  MarkScale = total;
  SpinCounter = 0;
}

// The bar with text outside the staged variant.
void AdvanceWithText(int32_t n) {
  if (ProgressShown == 0 || ProgressTotal <= 0) return;
  // Limited before the test, so that a bar at its end is not drawn again.
  const int32_t x = std::min(ScaledPosition(n, ProgressTotal, kBarWidth) + BarLeft, ScreenWidth());
  if (x <= BarFill) return;
  const int32_t percent = std::min(ScaledPosition(n, ProgressTotal, 100), 100);
  if (Drawing()) {
    FillBandPanel(x, ScreenWidth());
    FillBand(BarLeft, x, kBarColour);
    WritePercentage(percent);
  }
  BarFill = int16_t(x);
}

// The staged bar at step n of the current stage; `timed` applies the limit
// of two redraws a second.
void AdvanceStaged(int32_t n, bool timed) {
  if (ProgressTotal <= 0) return;
  const uint32_t now = GetTicks();
  if (timed && now - uint32_t(LastStepTime) < kStagedInterval) return;
  LastStepTime = int32_t(now);
  const double m = double(n) + double(StageStart);
  const int32_t width = ScreenWidth();
  const int32_t x = std::min(ScaledPosition(m, ProgressTotal, kBarWidth) + BarLeft, width);
  if (x == BarFill) return;
  const int32_t percent = std::min(ScaledPosition(m, ProgressTotal, 100), 100);
  const int32_t scale = MarkScale > 0 ? MarkScale : 1;
  const int32_t e = std::min(ScaledPosition(StageEnd, scale, kBarWidth) + BarLeft, width);
  if (Drawing()) {
    FillBandPanel(e, width);
    FillBand(x, e, kStageColour);
    FillBand(BarLeft, x, kBarColour);
    WritePercentage(percent);
  }
  BarFill = int16_t(x);
}

}  // namespace

void OpenProgressBar(int32_t total) {
  if (ProgressShown == 0) return;
  OpenField(total);
}

void AdvanceProgressBar(int32_t n) {
  if (ProgressShown == 0 || ProgressTotal <= 0) return;
  const int32_t x = std::min(ScaledPosition(n, ProgressTotal, kBarWidth) + BarLeft, ScreenWidth());
  if (x <= BarFill) return;
  if (Drawing()) FillBand(BarFill, x, kBarColour);
  BarFill = int16_t(x);
}

void AdvanceProgressBarTimed(int32_t n) {
  if (StagedProgress != 0) {
    AdvanceStaged(n, true);
  } else {
    AdvanceWithText(n);
  }
}

void ClearProgressBar() {
  if (!Drawing()) return;
  const int32_t width = ScreenWidth();
  FillBarRGB(width - kBarWidth, PanelTop(), width, PanelTop() + kFieldHeight, PanelColour);
}

void BeginStagedProgress(int32_t position, int32_t firstStageEnd, int32_t total) {
  total = std::max(total, 1);
  firstStageEnd = std::clamp(firstStageEnd, 1, total);
  position = std::clamp(position, 0, firstStageEnd);
  StageStart = 0;
  StageEnd = firstStageEnd;
  OpenField(total);
  StageTotal = total;
  StagedProgress = 1;
  BarFill = 0;
  // The first state is drawn whenever the last timed step was.
  AdvanceStaged(position, false);
  StageStart = position;
  LastStepTime = 0;
}

void SetProgressRange(int32_t count) {
  if (StagedProgress == 0) {
    OpenProgressBar(count);
    return;
  }
  MarkScale = StageTotal;
  const int32_t span = StageEnd - StageStart;
  const int64_t k = int64_t(std::nearbyint(double(count) / double(span != 0 ? span : 1)));
  // 32-bit arithmetic: an overflow wraps, as the counters of the original did.
  const int64_t total = int64_t(StageTotal - StageStart) * k + StageStart;
  ProgressTotal = int32_t(uint32_t(uint64_t(total)));
}

void EndStagedProgress() { StagedProgress = 0; }

void SpinProgress() {
  if (ProgressShown == 0) return;
  ++SpinCounter;
  if (ProgressTotal <= 0 || SpinCounter % ProgressTotal != 0) return;
  SpinCounter = 0;
  const int32_t width = ScreenWidth();
  int32_t fill = BarFill + 1;
  if (fill >= width) fill = width - kBarWidth + 1;
  BarFill = int16_t(fill);
  if (!Drawing()) return;
  SetColorMode(platform::kRop2XorPen, kBarColour);
  DrawLine(BarFill, BarBottom, BarFill, BarBottom - kBandHeight);
  SetWriteMode(platform::kRop2CopyPen);
}

}  // namespace zarn
