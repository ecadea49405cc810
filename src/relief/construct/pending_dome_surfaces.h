// The domes, guide-curve, directional and mirrored profile surfaces that the
// relief module reaches before their units arrive: each shows the "not
// available" note. The dome kernel and the mirrored profile surface that the
// shape library stamps with are here in a least form (the dome as its kernel
// defines it; the mirrored surface with its row and column passes, without
// progress bar or screen output). Delete this file when they are built.
#pragma once

#include <cstdint>

#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Code 1727
void DomeCommand();
// Code 1820
void GuideCurveSurfaceCommand(uint8_t isNew);
// Code 1808
void DirectionalCommand(uint8_t isNew);
// Code 1735
void MirrorProfileTool(uint8_t isNew);

// A half ellipsoid (s < 0, about |s| high) or a dish (s >= 0) around
// (x, y) with the radii rx and ry, on the base; a cell takes the greater.
void DomeFill(TReliefRaster& raster, int32_t& row, uint8_t show, float x, float y, float s,
              float rx, float ry, float base);
// The profile mirrored at the ridge of every row span (direction 1), column
// span (2) or both, combined by their geometric mean (0), over the closed
// contours of VekAR1.TMP.
void MirrorProfileSurface(TReliefRaster& raster, int32_t& row, const TProfileTableRec& profile,
                          uint8_t direction, float asymmetryX, float asymmetryY, float tiltX,
                          float tiltY, float base, uint8_t show);

}  // namespace zarn
