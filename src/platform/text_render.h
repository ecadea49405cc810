// Text through FreeType for the software device. The faces the system asks for
// by name are stood in for by metric-compatible free faces: "Arial" by
// Liberation Sans, "Courier New" by Liberation Mono, "Tahoma" by the
// Tahoma-compatible face of the wine fonts. Texts arrive as cp1252 bytes.
#pragma once

#include <string_view>

#include "platform/canvas.h"

namespace zarn::platform {

struct TextDrawRequest {
  FontRec font;
  int32_t x = 0, y = 0;  // device pixel of the reference point
  AlignH alignH = AlignH::Left;
  AlignV alignV = AlignV::Top;
  Pixel colour = 0;
  bool opaque = false;  // fill the text cell box with `background` first
  Pixel background = 0;
  Rect clip{};  // device pixels, right/bottom exclusive; already cut to the surface
};

// Draws the text; glyph coverage is blended over the surface. With an
// escapement the reference point and the cell rotate about (x, y).
void DrawText(Surface& surface, const TextDrawRequest& request, std::string_view cp1252);

// Width of the advance of the whole text and the cell height, unrotated.
Size MeasureText(const FontRec& font, std::string_view cp1252);

TextMetrics MeasureFont(const FontRec& font);

// The face file that stands in for a named face, or "" when none is found.
std::string FaceFileFor(const std::string& face, bool bold);

// Unicode code point of a cp1252 byte.
char32_t Cp1252ToUnicode(uint8_t c);
// cp1252 byte of a code point, or '?' when the set has none.
uint8_t UnicodeToCp1252(char32_t c);

}  // namespace zarn::platform
