// Slicing a relief at a level into a 1-bit raster, in the least form the
// raster module's photo engraving and Z-level milling need until the relief
// editing module brings its own; move it there (and delete it here) when
// that is built. The three construction commands at the end are the relief
// module's least forms of the same module: each shows the "not available"
// note.
//
// The raster has the scan raster's layout: no header, rows of B bytes with
// B = (columns + 2) / 8 rounded up, the leftmost pixel in bit 7, width
// 8 x B, height rows + 2. Row 0, the last row and pixel 0 of every row stay
// clear; scan row k holds relief row k - 1 (top row first), pixel j relief
// column j - 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relief/model/files/relief_views.h"

namespace zarn {

struct TScanImage;

struct TSliceBits {
  int32_t Width = 0;     // pixels, a multiple of 8
  int32_t Height = 0;    // rows
  int32_t RowBytes = 0;  // Width / 8
  std::vector<uint8_t> Bits;
  int64_t SetPixels = 0;
};

// The level in counts: fromZero, round((-depth - Z offset) / step) (the
// height -depth); else max - round(depth / step) (a depth below the
// highest cell); then held between min + 2 and max. A cell at or above the
// level is a set pixel. 1 when sliced, -1 when the header cannot be read
// (or cannot describe a relief).
int16_t SliceReliefToBits(const std::string& reliefName, bool fromZero, float depth,
                          TSliceBits& bits);
// The same written into the named file; the raster's size goes to
// SliceScanSizeHook when one is installed (the scan raster's geometry).
int16_t SliceReliefToScan(const std::string& reliefName, const std::string& scanFileName,
                          uint8_t fromZero, float depth);
extern void (*SliceScanSizeHook)(int32_t width, int32_t height);
// The same into a scan image of the caller's own: the user's scan
// (Scan0.TMP and its geometry) is not touched.
// The outline of the relief's cells at or above `level` (mm, with the Z
// offset) traced into the contour file (replaced); the pending error code
// is 1 when nothing was traced.
void SliceToContours(const std::string& reliefName, const std::string& contourFile,
                     float level);
int16_t SliceReliefToImage(const std::string& reliefName, uint8_t fromZero, float depth,
                           TScanImage& image);

// Crops a 16-bit relief file to the cell box (rows counted from the top
// row 0; columns first..last - 1 and rows first..last - 1 kept, clamped to
// the relief) into the target. The lowest non-empty count becomes 0 (or -1
// with emptyBelow), the Z offset taking up the difference so that no
// height changes; empty cells take that new lowest count. moveOrigin puts
// the origin at the kept part. True when the relief state is 0 afterwards
// (2: no header or an empty box).
bool RunReliefPass(const std::string& sourceName, const std::string& targetName,
                   const TReliefCellRange& box, uint8_t moveOrigin, int8_t emptyBelow);

// Code 1769
void ReliefInsertTool();
// Code 1720
void ReliefContoursCommand();
// Code 1805 (with 1)
void Effect3DCommand(uint8_t isNew);

}  // namespace zarn
