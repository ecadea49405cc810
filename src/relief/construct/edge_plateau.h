// The flat plateau with a profiled edge ("RANDFL", relief module command
// 1723): the inside of the picked closed contours (or, with "around", the
// area between them and the work area's edge) set to one height, and on
// request a profile curve swept along the contours to shape the rim.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

void EdgePlateauCommand(uint8_t newObject);
// The edge profile in SPVERL.TMP: the named curve when the edge is on and
// the name is longer than 4 characters, else an empty file (no edge).
void PrepareEdgeProfile(uint8_t edge, const std::string& profileName);
// The raster computation over the selection, with the profile of
// SPVERL.TMP swept along it when the edge is on; merged by the mode.
void ComputeEdgePlateau(uint8_t edge, uint8_t mode, uint8_t around, uint8_t show, float h);
void RecomputeEdgePlateau(int32_t n);

}  // namespace zarn
