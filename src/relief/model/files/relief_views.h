// The relief in the drawing area: the views of the current relief (colour
// by height, slope, light-shaded), a relief shown under the drawing, the
// outlines drawn over it and the drop shadow that marks the relief's
// frame. Every view reads the relief file again for each redraw, one image
// line per screen row through the world view, rows at 64-bit positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

// The fields of the 128-byte relief header that the views read.
struct TReliefFrameInfo {
  uint16_t rows = 0;
  uint16_t columns = 0;
  float cellX = 0.0f, cellY = 0.0f;
  float originX = 0.0f, originY = 0.0f;
};
// Reads them from a relief file; false when the file is shorter than its
// header or the values cannot describe a relief (cells not above 0, values
// that are not finite).
bool ReadReliefFrameInfo(const std::string& name, TReliefFrameInfo& info);

struct TReliefRaster;

// The outlines over the relief: the relief objects' outline file in colour
// 13 and "VekArZw.TMP" in colour 11, each while its flag is set (both at
// start; the relief module toggles them).
extern uint8_t ReliefOverlayFlags[2];
// The outline switch of every drawing layer (0 hidden, 1 shown; 51 entries,
// one per layer number); the view reads the relief layer's entry from
// ReliefOverlayFlags[0], where MirrorReliefOutlineFlag copies it whenever the
// layer or its switch changes.
inline constexpr size_t kReliefOutlineFlagCount = 51;
extern uint8_t ReliefOutlineFlags[kReliefOutlineFlagCount];
void MirrorReliefOutlineFlag();
// The background relief's display: its contrast (10 leaves the colour
// table unscaled), which is the background level of the display settings
// that the background settings dialog sets, and the view option flags
// (bit 1: a background relief in the shaded view mode is drawn shaded).
inline int16_t& BackgroundReliefContrast = PictureBrightness;
extern uint8_t ReliefViewOptionFlags;

// Rounds halves to even, held to +-2e9; not a number gives 0.
int32_t RoundToInt(double v);

// The part of a relief that the world view shows.
struct TVisibleRaster {
  int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;  // rows from the bottom
  int32_t count = 0;    // visible columns
  int32_t screenX = 0;  // where the picture starts
  int32_t width = 0;    // its pixels, at most 3198
};
TVisibleRaster VisibleRasterRange(const TReliefHeader& header);

// Column tables: for each pixel of an image line the column it shows.
inline constexpr size_t kColumnTableSize = 3200;
using TColumnTable = std::array<int32_t, kColumnTableSize>;
void ColumnTableByScale(int32_t count, int32_t columns, TColumnTable& table, float s);
void ColumnTableByView(int32_t count, int32_t columns, TColumnTable& table, float cellX);
void ColumnTableByScreen(int32_t count, int32_t columns, int32_t screenX, TColumnTable& table,
                         float originX, float cellX);
// 32 + round((a - b) x scale), held to 32..the last palette entry.
uint8_t HeightColorIndex(float a, float b, float scale);

// The current relief in the relief view mode (settings section 58, byte 6),
// then the overlays.
void DrawCurrentRelief();
void DrawReliefByHeight();
// The float relief SRELAR0.TMR by height, through the colour table.
void DrawFloatReliefByHeight();
// The current relief as a slope picture.
void DrawReliefSlope();
// A relief file loaded, shaded by a light at (-5000, 5000, 10000) and drawn;
// a relief too large to shade switches the view mode to colour by height.
void DrawReliefShaded(const std::string& name);
// A relief file under the drawing (the current relief or the background
// picture "Hintergr.TMH").
void DrawBackgroundRelief(const std::string& name);
void DrawReliefOverlays();

// Two colours over the current relief: cells below the height (mm, above
// the Z offset when the Z setting is on) in the top relief colour, the rest
// in the base colour.
void DrawReliefThreshold(float height);
// A memory relief one cell per pixel from the window's top-left corner
// inward, without scaling.
void DrawReliefInRect(const TReliefRaster& raster, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Cell markers: the rectangle (down, right, up, left pixels around the
// cell's screen point) outlined in XOR when it lies wholly inside the
// drawing area, or filled in a colour (not clipped).
void MarkReliefCell(const TReliefHeader& header, int32_t column, int32_t row, int32_t down,
                    int32_t right, int32_t up, int32_t left);
void FillReliefCell(const TReliefHeader& header, int32_t column, int32_t row, int32_t down,
                    int32_t right, int32_t up, int32_t left, int16_t colour);
// The stored cells a box covers, each index held to the relief; all 0 for a
// relief without rows or columns.
struct TReliefCellRange {
  int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
};
TReliefCellRange ReliefCellRange(const std::string& name, const TBoxRec& box);
TReliefCellRange CurrentReliefCellRange(const TBoxRec& box);
// A square of half size a around a world point, and one a - 1 inside it.
void DrawSquareMarker(int16_t a, float x, float y);

// Memory reliefs: loaded in file order (top row first) through the raster
// size limit, short rows 0; shaded in place; drawn through the view.
bool LoadReliefToMemory(const std::string& name, TReliefRaster& raster);
void FreeMemoryRelief(TReliefRaster& raster);
void ShadeRelief(TReliefRaster& raster, const TElementRec& light);
// The top of the shading's scale: a face turned straight to the light
// (sqrt(2) x 16000).
inline constexpr int32_t kShadeScaleTop = 22627;
// The colours run over the raster's min..max, widened to at least
// 0..leastTop when leastTop is above 0.
void DrawMemoryRelief(const TReliefRaster& raster, int32_t leastTop = 0);
// The drop shadow right of and below the current relief's frame, in
// RGB (80, 80, 150), clipped to the drawing area; nothing when the relief
// has fewer than 2 rows or columns.
void DrawReliefShadow();

}  // namespace zarn
