// Engines of the geometry, machining, font and sign subsystems that the
// contour check commands call, in the least form those commands need until
// their own units arrive: contour chaining, point reduction, the crossing
// test, the count of sign text lines and the element file of a layer with
// its texts.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Engine codes of the chaining.
constexpr int32_t kChainTooFewRecords = 100;
constexpr int32_t kChainTooManyPieces = 101;
constexpr int32_t kChainShortWrite = 102;

// Flags of ChainContours.
enum ChainFlags : uint16_t {
  kChainBridgeGaps = 0x01,  // a gap of 0.001 or more is bridged by a draw-to
  kChainNoWarning = 0x02,   // no warning about open ends
  kChainRepeated = 0x04,    // chain again with a growing tolerance
};

// Joins the pieces of the element file (each a move-to and its draw-tos)
// whose ends lie within the tolerance into contours, in place: open
// contours first, then the closed ones, oriented (outer boundaries
// counter-clockwise, holes clockwise). Below 0.0005 the tolerance grows
// from 0.01 by factors of 4 up to 10.24 until no open end remains.
// Errors are shown; the pending error code is 0 afterwards.
void ChainContours(const std::string& name, uint16_t flags, uint8_t progress, float tolerance);

// Reduces the points of the element file's contours in place: points are
// rounded to the grid, header and other records dropped, points that add
// at most `areaLimit` of doubled triangle area, lie within `gap` of the next
// point in X and Y or closer than `tolerance` to the line between their
// neighbours are removed, contours of fewer than `minimumPoints` points or
// smaller than `minimumSize` are dropped, and ends near the start are
// closed (with closeFlag 1 a closing draw-to is added when needed).
void OptimizeVectorFile(const std::string& name, int16_t minimumPoints, uint8_t closeFlag,
                        float gridStep, float minimumSize, float areaLimit, float gap,
                        float tolerance, int16_t colour);

// Tests the contours of the element file for crossings and for vertices
// closer than 0.001, keeps the first 500 marks in settings section 37,
// redraws the drawing (view type 2) when asked and reports the counts.
// False when nothing was found; true otherwise and for an empty file.
bool CheckContourCrossings(const std::string& name, uint8_t stopAtFirst, uint8_t redraw,
                           uint8_t show);

}  // namespace zarn
