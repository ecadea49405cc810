// A path with depth infeed (command 796): a profile drawn in the XY plane,
// its Y the depth of cut, becomes a toolpath of the chosen tool — the
// profile alone, the region above it cleared by linked passes with the
// profile as finishing pass, or the profile repeated at growing fractions
// of its depth — which can be written at once as a lathe program.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr int16_t kInfeedSection = 78;
// The lathe dialect the finished path is offered in.
inline constexpr int16_t kInfeedDialect = 100;
inline constexpr const char* kInfeedPathFile = "VekAR2.TMP";
inline constexpr const char* kInfeedRegionFile = "VekZ2R0.Z2R";
inline constexpr const char* kInfeedLinesFile = "VekZ2R1.Z2R";

#pragma pack(push, 1)
struct TInfeedSettingsRec {
  int16_t Tool;
  int16_t Mode;  // 1 move the profile's top to 0, 2 take it as drawn
  int16_t Type;  // 1 profile, 2 cleared region and profile, 3 scaled passes and profile
  float Infeed;  // per pass
};
#pragma pack(pop)
static_assert(sizeof(TInfeedSettingsRec) == 10);

void DepthInfeedPath();  // code 796

// Checks and prepares the profile file; returns its box, or an empty box
// (ops 0, corners +-100000) when the run is to stop. Mode 1 (modeTwo
// false) moves the profile so that its top is at 0 and writes it back.
void PrepareInfeedProfile(const std::string& fileName, TBoxRec& box, bool modeTwo);

// Writes the toolpath file: the tool's header (machining kind 60), the path
// of the type and the patched end.
void WriteInfeedPath(const std::string& profile, const TBoxRec& box, int16_t type, float infeed,
                     const std::string& target, const TToolRec& tool);

}  // namespace zarn
