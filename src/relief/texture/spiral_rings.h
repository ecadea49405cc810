// The spiral rings texture (kind "RSCHNE"): a profile swept along a spiral
// around a centre point, from a start radius to an end radius with a pitch
// per turn, its height offset climbing from a start height to an end
// height, optionally closed by full rings. The object's outline is one
// point, the centre.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "machining/texture_properties.h"

namespace zarn {

struct TReliefRaster;

// 1 new object (the texture menu), 0 re-edit of the selected centre point.
void SpiralRingsCommand(uint8_t isNew);
void RecomputeSpiralRingsObject(int32_t n);
// The profile file checked, copied to SPVERL.TMP and swept; show 1 draws.
void ComputeSpiralRings(const TSpiralRingProps& p, uint8_t show);
// The spiral of the values swept into a raster of its own and merged by
// the combine byte (an inactive object's raster is kept, not merged).
// Equal start and end radius: no path, nothing changes.
void BuildSpiralRingsRelief(const std::vector<TProfilePointRec>& points, int32_t count,
                            const TSpiralRingProps& p, uint8_t show);
// The seven numbers in a field dialog; cancel keeps them.
void SpiralParameterDialog(TSpiralRingProps& p);
void ResolveSpiralProfileName(std::string& name);
// VekAR1.TMP becomes the centre point (a move-to carrying the former first
// record's tag, and a draw-to); returns that tag (0 for an empty file).
float WriteSpiralCentre(const TElementRec& centre);
// The height step per turn: the height range over the number of turns.
float SpiralHeightStep(const TSpiralRingProps& p);
void HoldSpiral(TSpiralRingProps& p);

}  // namespace zarn
