// The cutting-depth dialog: for each of the eleven toolpath layers 0-10 the
// number of passes, how the depth is split over them and the plunge angle
// of the ramp, with the tool picture of the current row's layer, plus one
// mirror depth added to all depths.
#pragma once

#include <cstdint>

#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr int16_t kDepthRows = 11;

#pragma pack(push, 1)
struct TDepthRowRec {
  uint8_t Used;        // the layer has a toolpath header; only such rows are edited (row 1 always)
  int16_t Passes;      // 1-99
  uint8_t StepMode;    // 'L' equal steps, 'V' equal cross-section
  float PlungeAngle;   // degrees, 5-90
  TToolRec Tool;       // the layer's tool, for the picture
};
#pragma pack(pop)
static_assert(sizeof(TDepthRowRec) == 148);

// Edits the rows and the mirror depth; exit code 8 confirmed, 3 cancelled.
// The rows and the mirror depth are copied back in both cases.
void RunDepthDialog(TDepthRowRec (&rows)[kDepthRows], float& mirrorDepth, uint8_t& exitCode);
// Picture menu of the two step modes: item 1 'L', item 2 'V', anything else
// leaves the mode.
void ChooseSplitMethod(uint8_t& stepMode);

// The row of the table the cursor moves to for an exit code of a field
// (2 or 5 next column, 4 previous, 6 next row, 7 previous row), on rows
// 1-12 and columns 1-3.
void MoveDepthCursor(uint8_t exitCode, int16_t& row, int16_t& column);

}  // namespace zarn
