// Contour milling with tool-radius correction (commands 701 and 797, and
// the re-run of a saved machining object) and engraving on the line
// (command 798): the selected contours, or the current layer's sign texts,
// become a toolpath block of machining kind 50 in a target layer.
#pragma once

#include <cstdint>

#include "foundation/record_defaults.h"
#include "toolpaths/layer_clearing.h"

namespace zarn {

// Dialog forms of section 32 byte 70.
inline constexpr uint8_t kShortForm = 1;
inline constexpr uint8_t kFullForm = 2;

// Reads section 32 (the corner-rounding angle brought into 5..180) and runs
// the short or the full form; F3 switches forms and keeps what was typed.
// OK with a target layer above the highest layer, or a list value outside
// its list, stays in the dialog. After OK section 32 is written and the
// tool loaded; exit code 3 when cancelled or the tool lacks a value.
void ContourMillDialog(TContourMillParamRec& rec, TToolRec& tool, uint8_t& exitCode);

void ContourMillCommand();
// The same computation for the job list, whose object's contours are in
// the selection file; true when the dialog was not cancelled.
bool ContourMillForObject();

void EngraveOnLine();

}  // namespace zarn
