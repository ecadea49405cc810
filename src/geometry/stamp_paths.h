// Engraving paths of the stamp and sign modules: a sloped flank whose depth
// grows with the distance from the contour, taken from the offset engine's
// region boundaries; corner lifts that send a V-shaped tool up into the
// sharp corners of its groove; and contours restarted at their sharpest
// corner or in the middle of their longest segment.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

constexpr int32_t kFlankShortWrite = 50;
constexpr int32_t kFlankBadParameters = 54;

inline constexpr const char* kFlankRawFile = "VekAR2.TMP";

// Turns the distance ratios in Z of the source's region boundaries into
// depths (z' = (z - 1) f + 1, times the depth), split where the path leaves
// the material, and appends them as 3D records to the target. Mode 'A'
// leaves out the flat bottom. Code 50 on a short write.
void ConvertFlankPaths(const std::string& source, const std::string& target, float factor,
                       float depth, char mode, int16_t pen);

// The flank between the inner and the outer distance (each plus e) of the
// prepared contours, appended to the target. An inner distance not below
// the outer one gives code 54 and writes nothing.
void CutDepthFlank(const std::string& target, uint8_t side, const TStampLayerRec& params, float e,
                   float maxDistance);

// Appends the source's paths with Z = depth and, at each corner turning by
// more than 36 degrees to the side, a 3D move up to the groove's tip and
// back. Depth or width below 0.01 or an angle below 1: code 54, nothing
// written.
void AddCornerLifts(const std::string& source, const std::string& target, uint8_t side,
                    const TStampLayerRec& params);

// Restarts every closed contour of more than three records: mode 2 at its
// sharpest corner turning to the side, 3 in the middle of its longest
// segment, 1 not at all. pen >= 0 draws the result.
void MoveContourStarts(const std::string& name, uint8_t side, int16_t mode, int16_t pen);

}  // namespace zarn
