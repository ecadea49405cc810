// The profile sweeps the relief module reaches before their units arrive:
// the two commands show the "not available" note. The centred sweep kernels
// are here in a least form that the texture kinds can use meanwhile: every
// cell of a segment's or disc's box is tried (no scan conversion), heights
// as the sweep defines them. Delete this file when they are built.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/element_records.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"

namespace zarn {

// Code 1724
void ReliefPathTool(uint8_t isNew);
// Code 1803 (the relief one; code 74's drawing command takes no argument)
void ContourOffsetCommand(uint8_t isNew);

// The interpolated lookup P(d) of a profile table: the end height at or
// beyond the length, else linear between neighbouring samples.
float ProfileInterpolated(const TProfileTableRec& profile, double d);

// The centred sweep of every contour of the records (op 11 starts a
// contour at Z 0, op 10 draws at Z 0, op 12 at its own Z).
void SweepProfileAlongVectors(std::span<TElementRec> records, int32_t count,
                              const TPointBoxRec& box, TReliefRaster& raster, int32_t& row,
                              const TProfileTableRec& profile, float profileTop,
                              uint8_t roundEnds, float base, uint8_t show, uint8_t hang,
                              uint8_t progress, uint8_t lowerWins);
// One segment band and, with discAtEnd 1, the disc at its end.
void SweepProfileSegment(TElementRec p0, const TElementRec& p1, TReliefRaster& raster,
                         uint8_t lowerWins, uint8_t show, float base, uint8_t discAtEnd,
                         uint8_t hang, float profileTop, const TProfileTableRec& profile,
                         int32_t& row, const TPointBoxRec& box);
// One disc of the profile's reach around the record.
void SweepProfileDisc(const TElementRec& centre, uint8_t hang, uint8_t show,
                      TReliefRaster& raster, const TProfileTableRec& profile, float base,
                      float profileTop, uint8_t lowerWins);
// The SPVERL.TMP profile swept along every contour of an element file
// (pen-up links start contours).
void SweepProfileFileStream(const std::string& file, uint8_t roundEnds, uint8_t show,
                            const TPointBoxRec& box, TReliefRaster& raster, int32_t& row,
                            uint8_t hang, float base);

}  // namespace zarn
