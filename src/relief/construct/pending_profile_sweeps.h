// The profile sweeps the relief module reaches before their units arrive:
// each shows the "not available" note. Delete this file when they are built.
//
// The clipped sweep the tool path preview runs and the relief along a path
// that the release taper raises its base wall with are here in their least
// forms until the sweep kernels arrive.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

struct TReliefRaster;
struct TProfileTableRec;

// Code 1724
void ReliefPathTool(uint8_t isNew);
// Code 1803 (the relief one; code 74's drawing command takes no argument)
void ContourOffsetCommand(uint8_t isNew);

// The profile swept along the path records (ops 10 and 12 end segments,
// 11, 13 and 27 start contours; an op-11 start and op 10 count at Z 0):
// a band cell gets P(d) + z - zOffset, a disc cell (at the end of every
// segment and at the start of every contour begun by a move) Q(d) + z -
// zOffset; heights at or below 0.0005 mm are not written, and a cell keeps
// the greater count. Esc with a confirmed abort sets the pending error
// code to 1 and stops.
void SweepProfileAboveZero(const TElementRec* records, int32_t count, float zOffset,
                           const TProfileTableRec& profile, TReliefRaster& raster);

// The profile file swept along the contours of the path file into the
// current relief: side 0 stands it on both sides of the path, heights are
// the profile's above `base` (mm), merged with the combine mode (0 copy,
// 1 the greater). endMode 1 rounds the contour ends. The pending error code
// tells a failure.
void ReliefAlongPath(const std::string& profileFile, const std::string& pathFile, uint8_t side,
                     uint8_t endMode, uint8_t hang, uint8_t show, float base, uint8_t combineMode);

}  // namespace zarn
