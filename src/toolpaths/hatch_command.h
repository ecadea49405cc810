// Command 50: the selected contours (or the current layer's sign texts)
// hatched with parallel lines inside them, or outside them within the work
// area, and written into a target layer as a toolpath block of machining
// kind 60.
#pragma once

#include <cstdint>

#include "foundation/record_defaults.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/layer_clearing.h"

namespace zarn {

#pragma pack(push, 1)
// Settings section 24 (34 bytes): the hatch parameters with the angle kept
// in degrees, the contours flag and, for laser hatching, the number of
// directions.
struct THatchSettingsRec {
  THatchParamRec Hatch;
  uint8_t ContoursFlag;  // 'J' add the source contours (the outline) to the path
  uint8_t Directions;    // laser hatching: 1..6
};
#pragma pack(pop)
static_assert(sizeof(THatchSettingsRec) == 34);

constexpr int16_t kHatchSection = 24;

// The hatch dialog over both records; true on OK with a usable tool (the
// tool is loaded; without save-with-tool its number in the working copy of
// section 32 becomes -1). Both sections are written back on OK.
bool HatchDialog(TContourMillParamRec& milling, THatchSettingsRec& hatch, TToolRec& tool);

void HatchCommand();

}  // namespace zarn
