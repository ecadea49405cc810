#include "relief/model/relief_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "relief/model/files/relief_header.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint32_t kShadowRgb = 0x965050;  // red 80, green 80, blue 150
constexpr float kMinFrameSize = 0.1f;

float FloatAt(const uint8_t* header, size_t offset) {
  float v;
  std::memcpy(&v, header + offset, sizeof v);
  return v;
}
uint16_t WordAt(const uint8_t* header, size_t offset) {
  return uint16_t(header[offset] | header[offset + 1] << 8);
}

// Fills the rectangle where it lies within the drawing area.
void FillClipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = std::max<int32_t>(x1, ScreenLeft);
  y1 = std::max<int32_t>(y1, ScreenTop);
  x2 = std::min<int32_t>(x2, ScreenRight);
  y2 = std::min<int32_t>(y2, ScreenBottom);
  if (x1 > x2 || y1 > y2) return;
  FillBarRGB(x1, y1, x2, y2, kShadowRgb);
}

}  // namespace

bool ReadReliefFrameInfo(const std::string& name, TReliefFrameInfo& info) {
  if (GetFileSize(name) < kReliefHeaderBytes) return false;
  uint8_t header[kReliefHeaderBytes];
  if (!ReadFileHead(name, header, kReliefHeaderBytes)) return false;
  info.rows = WordAt(header, 2);
  info.columns = WordAt(header, 4);
  info.cellX = FloatAt(header, 10);
  info.cellY = FloatAt(header, 14);
  info.originX = FloatAt(header, 22);
  info.originY = FloatAt(header, 26);
  return std::isfinite(info.originX) && std::isfinite(info.originY) && info.cellX > 0.0f &&
         info.cellY > 0.0f && std::isfinite(info.cellX) && std::isfinite(info.cellY);
}

// The relief pictures are drawn from image lines through the relief
// palette, which the relief model brings; until then the views show the
// relief only by the frame shadow that the view types draw beside them.
void DrawCurrentRelief() {}

void DrawReliefSlope() {}

void DrawBackgroundRelief(const std::string& /*name*/) {}

void DrawReliefShadow() {
  TReliefFrameInfo info;
  if (!ReadReliefFrameInfo(CurrentReliefName(), info)) return;
  if (info.rows < 2 || info.columns < 2) return;
  const float x1 = info.originX, y1 = info.originY;
  float x2 = float(double(info.originX) + double(info.columns - 1) * info.cellX);
  float y2 = float(double(info.originY) + double(info.rows - 1) * info.cellY);
  if (!(x2 - x1 >= kMinFrameSize)) x2 = x1 + kMinFrameSize;
  if (!(y2 - y1 >= kMinFrameSize)) y2 = y1 + kMinFrameSize;
  int16_t sx1, sy1, sx2, sy2;
  WorldToScreen(sx1, sy1, x1, y1);
  WorldToScreen(sx2, sy2, x2, y2);
  FillClipped(sx2 - 1, sy2 + 3, sx2 + 3, sy1 + 4);
  FillClipped(sx1 + 3, sy1 - 1, sx2, sy1 + 4);
}

}  // namespace zarn
