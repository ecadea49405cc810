// Text on the software device. Kept apart from the drawing code so that a
// program using no text does not pull in the font machinery.
#include "platform/canvas.h"
#include "platform/canvas_raster.h"
#include "platform/text_render.h"

namespace zarn::platform {

void Canvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (!target_) return;
  TextDrawRequest request;
  request.clip = ClipRect();
  if (request.clip.Empty()) return;
  request.font = font;
  request.x = Clamp32(int64_t(x) + origin_.x);
  request.y = Clamp32(int64_t(y) + origin_.y);
  request.alignH = alignH;
  request.alignV = alignV;
  request.colour = RgbToPixel(Resolve(textColour));
  request.opaque = opaqueBackground;
  request.background = RgbToPixel(Resolve(backColour));
  DrawText(*target_, request, text);
}

Size Canvas::TextExtent(std::string_view text) const { return MeasureText(font, text); }

TextMetrics Canvas::Metrics() const { return MeasureFont(font); }

}  // namespace zarn::platform
