// The radius-profile body ("POLYRA", module command 1807): a body of
// revolution lying along one straight line, its radius along the axis
// given by a profile curve (X the position from the start, Y the radius).
// Seen from above every cell near the line gets the height of the body's
// surface, plus the lower limit; cells off the body stay as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The radius table of a profile file: its draw records (op 10 and 12, at
// most 2000) in file order, negative radii as 0; rmax the largest radius.
std::vector<TProfilePointRec> RadiusTable(const std::string& profileFile, float& rmax);
// The radius at position x along the axis (0 beyond the last point).
double RadiusAt(const std::vector<TProfilePointRec>& table, double x);

// The body over the axis in VekAR1.TMP (exactly two distinct points, else
// the warning and nothing computed), merged by the mode.
void ComputeRadiusProfileBody(const std::string& profileFile, uint8_t mode, uint8_t display,
                              float lowerLimit);

void RadiusProfileCommand(uint8_t newObject);
void RecomputeRadiusProfileBody(int32_t n);

}  // namespace zarn
