// The contour offset relief ("KONTUR", relief module command 1803): a
// profile curve laid across the picked closed contours, built ring by ring.
// The contours are offset by the offset engine at growing distances, and
// each ring is drawn into the construction raster at the profile's height
// for its distance.
//
// (The drawing has a contour offset command of its own, code 74; this one
// is the relief's, ContourOffsetCommand to the relief module's table.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The command: newObject 1 from the relief module, 0 to re-edit.
void ReliefContourOffsetCommand(uint8_t newObject);
// Reduces the contours of VekAR1.TMP (through VekAR9.TMP) and orients them
// in place: outer contours counter-clockwise, holes clockwise; with twoD 0
// every contour is then reversed. False (text 8 shown) when the oriented
// contours could not be written whole: VekAR1.TMP is then as it was.
[[nodiscard]] bool PrepareOffsetOutline(uint8_t twoD);
// The raster computation over the contours of VekAR1.TMP, merged into the
// current relief by the mode (twoD is not used here).
void ComputeContourOffsetRelief(const std::string& profileName, uint8_t sharp, uint8_t twoD,
                                uint8_t show, float base, uint8_t mode);
// The rings themselves into a construction raster, and the gap fill; an
// engine error is reported and stays pending.
void RaiseContourOffsetRings(TReliefRaster& raster, const std::string& profileName,
                             uint8_t sharp, uint8_t show, float base);
// The distances of the rings: s / 4, then steps of s = min(cell X, cell Y)
// / 2 while they stay within the length; the first always.
std::vector<float> OffsetRingDistances(float cellX, float cellY, float length);
// The recompute of object n (its outline in the selection).
void RecomputeContourOffset(int32_t n);

}  // namespace zarn
