// The Sulcade engraving: a picture engraved as a field of lines, waves or
// circles whose depth follows the picture. The dialog edits the pattern
// over a live preview; the run modulates the pattern by a copy of the
// current relief, bends the depths by the gradation curve and writes the
// passes into toolpath layer 0.
#pragma once

#include <cstdint>

#include "foundation/record_defaults.h"

namespace zarn {

// The "unusable tool" warning.
inline constexpr uint16_t kTextSulcadeTool = 3948;

// Raster command 1798. value: the picture's depth in mm, at least 20 (20
// when nothing was computed). False without a relief (text 42), after Esc
// in the dialog, or when the run computed nothing.
bool SulcadeCommand(float& value);
// exit: 2 after OK (settings saved, the invert flag stored cleared), 3 after
// Esc.
void SulcadeDialog(uint8_t& exit);
// Empties toolpath layer 0 first; false (depth 20, no other file touched)
// when the tool is unusable or a pattern value is refused.
bool RunSulcade(float& depth);
// The depth passes of a picture depth: trunc(depth / infeed) + 1, at most
// 99; 0 for an infeed step below 0.001 (refused).
int32_t SulcadePassCount(float depth, float infeedStep);

bool CheckSulcadeTool(const TToolRec& tool);
// The tool's cutting width at the depth times percent / 100.
float ToolWidthPercent(const TToolRec& tool, float percent, float depth);
// The tolerance: the f32 at byte 89 of settings section 0.
float GetSulcadeSettingValue();

}  // namespace zarn
