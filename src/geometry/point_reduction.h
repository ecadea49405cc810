// First stage of the offset engine: the contours of an element file copied
// into another with the points that add nothing to the shape left out. Every
// contour written is closed, and contours too small to offset are dropped, so
// that the later stages get closed rings that fit their tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The largest contour held in memory: its move-to and 49149 draw-tos.
constexpr int32_t kContourPointsMax = 49150;
// Thinning repeats until a contour has at most this many points.
constexpr int32_t kThinnedPointsMax = 32766;
// A long contour whose area test keeps more than this fails its attempt.
constexpr int32_t kLongContourAreaMax = 9999;
// Points closer than this (divided by the working scale) in X and Y merge.
constexpr float kPointSpacing = 0.005f;
constexpr float kSmallestPointTolerance = 0.0001f;

// Copies the contours (op 11 and op 10 records only) of source into target,
// thinned with the point tolerance and closed; contours of fewer than 4
// points after thinning are dropped. scaleMode -6 copies the file byte for
// byte, -5 works at scale 1, -1..-4 take the scale from the drawing's extent
// (divided by 50, 100, 200, 500); a scale factor above 1 multiplies the
// scale. pen > 0 draws the result. A missing source leaves everything as it
// is. The last argument is not used.
void ReduceContourPoints(const std::string& source, const std::string& target, int16_t pen,
                         float pointTolerance, float scaleMode, float scaleFactor, float unused);

// The two-pass thinning of one contour (points[0] its move-to) with the area
// tolerance and the spacing; the result replaces the points, closed. Repeats
// with a growing tolerance until at most 32766 points remain.
void ThinContour(std::vector<TElementRec>& points, float tolerance, float spacing);

// One attempt at thinning a contour too long for memory: area test, then the
// deviation test. False (points unchanged) when the area test keeps more than
// 9999 records or the deviation test more than 49149 points.
bool ThinLongContour(const TElementRec* records, size_t count, float tolerance, float spacing,
                     std::vector<TElementRec>& points);

// The working scale of a source for the scale mode (1 for modes other than
// -1..-4).
float ScaleFromExtent(const std::vector<TElementRec>& records, float scaleMode);

// t * 3.333 while t < 0.0045, else t * f.
float GrowTolerance(float tolerance, float factor);

}  // namespace zarn
