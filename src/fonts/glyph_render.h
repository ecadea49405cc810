// One glyph of the current font as element records: placed, scaled,
// slanted, sheared and rotated, written to an element file and, when asked,
// drawn on the screen at the same time.
#pragma once

#include <cstdint>

namespace zarn {

#pragma pack(push, 1)
struct TGlyphPlacementRec {
  int16_t Handle;       // element-file handle of the output; 0: only drawn
  uint16_t Character;   // codes below 32 render nothing
  float OriginX;        // where the glyph origin lands (mm)
  float OriginY;
  float Scale;          // mm per font unit (text height / 10)
  float WidthFactor;    // extra factor on glyph X; negative mirrors
  float Slant;          // X shift per unit of Y
  float VerticalShear;  // Y shift per unit of X
  float Angle;          // radians
  uint8_t CentrePivot;  // the pivot at half the advance width (text on an arc)
  uint8_t Draw;         // also draw every record
};
#pragma pack(pop)
static_assert(sizeof(TGlyphPlacementRec) == 34);

// Renders the glyph into the shared element buffer, which the caller holds,
// writing it to the handle 5000 records at a time and at the end. Nothing
// happens for a code below 32, a character without glyph data, or without
// glyph cache and font file.
void RenderGlyph(const TGlyphPlacementRec& placement);

}  // namespace zarn
