// The weave textures: a profile strand laid along the selected lines,
// rising over and dipping under itself at crossings and emerging from or
// sinking into the surface at the line ends (weave, kind "RWEAVE"), or with
// three zones of their own height along one line (three-zone weave, kind
// "RWEAS1"). Both are relief construction objects on the construction
// frame; their strand paths come from weave_strand.
#pragma once

#include <cstdint>
#include <string>

#include "machining/texture_properties.h"

namespace zarn {

struct TReliefRaster;

// Texts of the weave menus that the tests and the spiral share.
inline constexpr int16_t kNothingToWeaveText = 8350;

// Code 1817; 1 new object, 0 re-edit of the selected object.
void WeaveTextureCommand(uint8_t isNew);
void RecomputeWeaveObject(int32_t n);
// The profile file checked and copied to SPVERL.TMP, then BuildWeaveRelief
// into a raster of its own merged by the combine byte.
void ComputeWeaveTexture(const TWeaveProps& p, uint8_t show);
// The strand of the selection swept into the raster (profile SPVERL.TMP).
void BuildWeaveRelief(TReliefRaster& raster, const TWeaveProps& p, uint8_t show);
// A ".PLI" name resolved against the project folder; any other name (an
// empty one too) is a standard profile, generated as "Standard.LG1".
void ResolveTextureProfileName(std::string& name);

// Code 1818.
void ZoneWeaveTextureCommand(uint8_t isNew);
void RecomputeZoneWeaveObject(int32_t n);
void ComputeZoneWeaveTexture(const TZoneWeaveProps& p, int32_t segments, uint8_t show);
void BuildZoneWeaveRelief(TReliefRaster& raster, const TZoneWeaveProps& p, int32_t segments,
                          uint8_t show);
void ResolveZoneProfileName(std::string& name);

// The values of a property line held to their menus' ranges.
void HoldWeave(TWeaveProps& p);
void HoldZoneWeave(TZoneWeaveProps& p);

}  // namespace zarn
