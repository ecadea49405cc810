// A modulated pattern cut in depth bands from the top down: band k keeps the
// parts of the pattern that reach below its top, every depth capped at its
// bottom, and a run that starts deep below the top is entered by a ramp
// down along the run, out and back, instead of a plunge.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// Appends the bands of the modulated file to the path file. extent: the two
// records after ReliefExtentToDepthRange (Z: shallowest, deepest depth).
// The pass count is held to 1..100, a ramp angle below 5 counts as 5, above
// 88 gives no ramps. Nothing while ReliefState is above 0; Esc confirmed
// during a band stops the loop with ReliefState 1 (bands before it stay).
void WriteReliefInfeedPasses(const std::string& modulatedFile, const std::string& pathFile,
                             const TElementRec (&extent)[2], float tolerance, uint8_t topAllowance,
                             float rampAngle, int32_t passCount);

// One band into the band file (created anew).
void ExtractDepthBand(const std::string& modulatedFile, const std::string& bandFile,
                      const TElementRec (&extent)[2], float bottom, float top);

// Appends the band to the path file with ramp entries of the ramp length.
void AddRampEntries(const std::string& bandFile, const std::string& pathFile, float rampLength,
                    float bottom, float top);

}  // namespace zarn
