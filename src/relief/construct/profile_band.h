// The one-sided profile band: a cross-section profile laid on the left or
// the right of a path only, reaching outward by its length. Ends get
// quarter-disc caps on request, and turns whose outside lies on the band's
// side get a wedge of the profile's circle. Each cell takes the profile
// height at its distance from the nearest segment of the whole path (whose
// foot falls inside it), so overlapping bands do not stack; single empty
// cells between set cells are closed afterwards.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/element_records.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Ops: 11 and 27 start a contour, 10 and 12 end a segment, all others are
// passed over; Z is not used. rightSide 0 left band, 1 right band.
void SweepProfileBand(std::span<const TElementRec> records, int32_t count, uint8_t rightSide,
                      uint8_t show, float base, uint8_t roundEnds,
                      const TProfileTableRec& profile, TReliefRaster& raster);

// The same with the nearest-segment search over every segment in turn, in
// place of the grid of segments: the result is the same cell for cell (the
// benchmark compares the two).
void SweepProfileBandUnindexed(std::span<const TElementRec> records, int32_t count,
                               uint8_t rightSide, uint8_t show, float base, uint8_t roundEnds,
                               const TProfileTableRec& profile, TReliefRaster& raster);

}  // namespace zarn
