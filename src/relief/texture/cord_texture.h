// The cord texture ("KORDEL"): a profile is swept along the picked lines,
// and the swept body is cut into slanted strands by short cross bands set at
// regular stations along the lines; only what lies under a band survives,
// raised by the band's own profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

#include "relief/model/raster/relief_raster.h"

namespace zarn {

void CordCommand(uint8_t isNew);
void RecomputeCord(int32_t n);
// Builds and merges the cord over the contours of VekAR1.TMP; nothing for
// an empty profile name.
void ComputeCord(const std::string& profile, uint8_t mode, uint8_t show, float base,
                 float crossCourse, float crossSpacing, float crossAngle);
// The same into a caller's raster, without the merge.
void CordRaster(TReliefRaster& raster, const std::string& profile, uint8_t show, float base,
                float crossCourse, float crossSpacing, float crossAngle);
// A ".PLI" name resolved against the project folder; any other through the
// standard profiles.
void ResolveCordProfile(std::string& name);

// The sizes a cord derives from its profile's length W: the band half
// length o, the strand step t and the band profile's value u.
struct TCordSizes {
  double HalfBand = 0, Step = 0, BandValue = 0;
};
TCordSizes CordSizes(double reach, double crossCourse, double crossSpacing);

// A station of the strands, with the point the line reaches it from (the
// one before when the last segment is shorter than t / 20).
struct TCordStation {
  TElementRec At, From;
};
// The stations of step t along the lines: the end of every dash of t / 2
// followed by a move-to, and the lines' last point when it lies 0.9 t or
// more from the station before it (from the lines' first point when there
// is none).
std::vector<TCordStation> CordStations(const std::vector<TElementRec>& records, int32_t count,
                                       double step);

}  // namespace zarn
