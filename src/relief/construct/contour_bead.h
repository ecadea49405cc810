// The profile along contours on the relief, with fill ("STREKA", relief
// module command 1800): a profile curve swept along every contour of the
// outline and laid onto the relief as it is (each bead cell takes the
// relief's height at the nearest point of the contour line plus the
// profile), and on request the inside filled at the profile's greatest
// height above the relief, cell by cell. Merged by OR, so it only raises.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

void ContourBeadCommand(uint8_t newObject);
// The whole computation over the selection; a profile file missing or of
// one byte shows the file-not-found message and merges nothing.
void ComputeContourBead(const std::string& profileName, uint8_t mode, uint8_t show, uint8_t fill,
                        float base);
// The fill and the bead into a construction raster, on the heights of the
// relief file (its raw counts).
void RaiseContourBead(TReliefRaster& raster, const TProfileTableRec& profile,
                      const TReliefRaster& sample, uint8_t fill, float base, bool show);
void RecomputeContourBead(int32_t n);

}  // namespace zarn
