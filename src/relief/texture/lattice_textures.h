// The lattice ("GITTER") and brickwork ("RMAUER") textures: a pattern of
// strands or mortar joints is written over the box of the picked closed
// contours (turned by the pattern angle), a profile is swept along its
// lines, and everything outside the contours is cut away before the merge.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "geometry/arc_points.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The commands (1 new object, 0 re-edit) and the recompute routines.
void LatticeCommand(uint8_t isNew);
void BrickworkCommand(uint8_t isNew);
void RecomputeLattice(int32_t n);
void RecomputeBrickwork(int32_t n);

// Build the raster of one object from the contours of VekAR1.TMP and merge
// it by the mode (show 1 from the command, 0 from the recompute).
void ComputeLattice(uint8_t smooth, const std::string& profile, uint8_t roundEnds, float pitch,
                    float angle, float crossingHeight, float plateauWidth, float base,
                    uint8_t mode, uint8_t show);
void ComputeBrickwork(const std::string& profile, uint8_t roundEnds, uint8_t mode,
                      float brickLength, float courseHeight, float angle, float base,
                      uint8_t show);
// The same into a caller's raster, without the merge: a missing profile
// file sets the pending error code to 1.
void LatticeRaster(TReliefRaster& raster, uint8_t smooth, const std::string& profile,
                   uint8_t roundEnds, float pitch, float angle, float crossingHeight,
                   float plateauWidth, float base, uint8_t show);
void BrickworkRaster(TReliefRaster& raster, const std::string& profile, uint8_t roundEnds,
                     float brickLength, float courseHeight, float angle, float base,
                     uint8_t show);

// The patterns over a box (angle in degrees), written anew into an element
// file: every line a move-to and draws (lattice op 12 with the strand's
// height as Z, brickwork op 10 at Z 0). False when the disk could not take
// the pattern whole: the write error is shown and the pending code is 1.
bool WriteLatticePattern(const std::string& file, TBoxRec box, uint8_t smooth, float pitch,
                         float angle, float crossingHeight, float plateauWidth);
bool WriteBrickPattern(const std::string& file, TBoxRec box, float brickLength,
                       float courseHeight, float angle);
// The box of the box's four corners turned by -angle degrees about its centre.
void RotatedBoxBounds(TBoxRec& box, float angle);
// Turns the point records (ops 10, 11, 12, 27) of an element file in place
// about the centre by the angle in radians, 5000 records at a time.
void RotatePatternFile(const std::string& file, PointXY centre, double angle);

}  // namespace zarn
