// Slicing a relief at a height into a 1-bit raster, the slope map of a
// relief, the tracing of such a raster into contours, and the relief
// module's command for contours at a picked height or slope.
//
// The raster has the scan raster's layout: no header, rows of B bytes with
// B = (columns + 2) / 8 rounded up, the leftmost pixel in bit 7, width
// 8 x B, height rows + 2. Row 0, the last row and pixel 0 of every row stay
// clear; scan row k holds relief row k - 1 (top row first), pixel j relief
// column j - 1. A cell at or above the level is a set pixel.
//
// The relief tools slice into a raster of their own and trace it in memory,
// so the user's scan (Scan0.TMP and its geometry in the settings) is never
// touched by them; only SliceReliefToScan writes a scan file, for callers
// that want one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

#include "raster/scan/scan_raster.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

// The level in counts: fromZero, Round((-depth - Z offset) / step) (the
// height -depth); else max - Round(depth / step) (a depth below the
// highest cell); then raised to min + 2 when at or below min + 1 and
// lowered to max when above it.
int32_t SliceLevel(const TReliefHeader& header, uint8_t fromZero, float depth);

// The slice into memory: 1 when sliced, -1 when the relief's header cannot
// be read or the depth is not a number. setPixels counts the set pixels.
int16_t SliceReliefToImage(const std::string& reliefName, uint8_t fromZero, float depth,
                           TScanImage& image, int64_t& setPixels);
// The slice written into the named file; the scan geometry globals
// (ScanWidth, ScanHeight) take the raster's size. 1 when written whole; -1
// as above, and when the relief holds fewer rows than its header gives,
// Esc stopped the slice or the file could not be written: the geometry and
// an older file of that name then stay as they were.
int16_t SliceReliefToScan(const std::string& reliefName, const std::string& scanFileName,
                          uint8_t fromZero, float depth);

// The slope map of a relief: cells are slope angles in hundredths of a
// degree (0 to 9000) along X (mode 0), Y (1) or the larger of both (2);
// step 0.01, min and max the angles written, the rest of the header the
// source's. The last column is 0.
void SlopeRaster(const std::string& sourceName, const std::string& targetName, int16_t mode);

// Traces Scan0.TMP into contours in the target (kind 0 edges with rounded
// corners and arcs, 1 corners likewise, 2 the smoothing tracer); the corner
// is where pixel (0, last row) lies: (origin X - cell X, origin Y - 2 x
// cell Y) for a slice.
void TraceScanContours(const TReliefHeader& header, int16_t kind, const std::string& target,
                       float cornerY, float cornerX);
// The same on a raster in memory.
void TraceImageContours(const TReliefHeader& header, int16_t kind, const TScanImage& image,
                        const std::string& target, float cornerY, float cornerX);

// Slices at the absolute height `level` and traces with kind 0; a failed
// slice empties the contour file.
void SliceToContours(const std::string& reliefName, const std::string& contourFile,
                     const TReliefHeader& header, float level);

// The contours of a relief at the absolute height `level` (mm), thickened
// `thicken` times, traced by kind into the target; false (the target
// untouched) when the slice failed.
bool ReliefLevelToContours(const std::string& reliefName, const TReliefHeader& header,
                           float level, int32_t thicken, int16_t kind, const std::string& target);

// The contours of a relief at the absolute height `level` (mm) as the
// smoothing tracer gives them (empty when the slice failed).
std::vector<TElementRec> TraceReliefLevel(const std::string& reliefName, float level);

// Command 1720 and its two uses.
void ReliefContoursCommand();
void LevelContours(int16_t kind);
void SlopeContours(int16_t kind);

}  // namespace zarn
