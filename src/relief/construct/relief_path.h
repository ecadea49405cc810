// The relief along a path ("STRECK", relief module command 1724): a profile
// curve swept across the picked contours, centred on them or lying on their
// left or right side, with round or flat ends; and ReliefAlongPath, which
// other constructions use to sweep a profile file along the selection.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The command: newObject 1 from the relief module, 0 to re-edit the object
// whose outline is in the selection.
void ReliefPathTool(uint8_t newObject);
// Raises the profile along the contours of VekAR1.TMP into the current
// relief: side 0 centred, 1 left band, 2 right band; endMode 1 round ends;
// hang: the profile hangs from the path's Z; show: spans drawn while
// computing. A missing or empty profile file shows the file-not-found
// message and changes nothing.
void ReliefAlongPath(const std::string& profileFile, int16_t side, uint8_t endMode, uint8_t hang,
                     uint8_t show, float base, uint8_t mode);
// The raising itself into a construction raster: the profile has been
// copied to SPVERL.TMP.
void RaisePathRelief(TReliefRaster& raster, int32_t& rowIndex, int16_t side, uint8_t endMode,
                     uint8_t hang, uint8_t show, float base);
// The recompute of object n (its outline in the selection).
void ReliefPathRecompute(int32_t n);
// A stored profile name as a readable file: a standard profile name becomes
// Standard.LG1, a ".PLI" name is looked up in the project folder.
void ResolvePathProfileName(std::string& name);
// The label of the side item.
std::string PathSideText(int16_t side);

}  // namespace zarn
