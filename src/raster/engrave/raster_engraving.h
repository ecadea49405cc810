// Stipplora and dither engraving: the current relief (a picture as heights,
// bright = high) becomes marks in toolpath layer 0 whose depth, width or
// count follows the darkness of each cell. Methods 1-4 are the Stipplora
// cone plunges and lines, 5-7 drill matrices, 8-10 dithering with 9, 16 or
// 25 holes per cell. The parameters are the raster settings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "raster/engrave/raster_settings.h"

namespace zarn {

// Reliefs wider than this many columns are refused.
inline constexpr int32_t kMaxEngraveColumns = 32768;
// Text of that refusal.
inline constexpr int16_t kTextTooManyColumns = 5450;

// The seed of the dither scatter, taken once per run of a dither method
// (the clock by default; tests install a fixed one).
extern std::function<uint32_t()> DitherSeedSource;

// Codes 1763 (kind 0, Stipplora) and 1764 (kind 1, dithering): the dialog,
// the settings saved, the path built. True when a path was computed.
bool RasterEngraveCommand(uint8_t kind);
// Writes the path into the file (all toolpath layers emptied first). False
// when nothing could be computed: an unreadable relief header, a flank
// angle not between 0 and 90 degrees, too many columns.
bool BuildRasterEngravingPath(const std::string& pathFile, const TRasterSettings& settings);

// The grid of a method: half cell m, the sub-pitches and the cotangent.
struct TRasterGrid {
  int16_t Method = 1;
  float HalfCell = 0;  // m
  float Pitch = 0;     // s = 2 m
  float SubX = 0;      // d2
  float SubY = 0;      // d3
  float Cotangent = 0; // c
};
// A stored method outside 1-10 is taken as method 1.
TRasterGrid RasterGridOf(const TRasterSettings& settings);

}  // namespace zarn
