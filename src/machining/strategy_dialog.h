// The dialog of the stamp machining strategy: ten tool rows with their
// roles, the clearing method, angle and width, the width reference, the
// correction direction and the tip offset; a tool picture, hints, and the
// buttons for the contour-correction settings, the tool pages and the
// strategy files.
#pragma once

#include <cstdint>

#include "machining/stamp_strategy.h"

namespace zarn {

// Reads the strategy (settings section 17), runs the dialog and, unless it
// was cancelled, writes the strategy back and hands out the checked rows and
// the block's values (the clearing angle in radians). True when accepted.
// In simple mode only the roles '2' and 'E' are offered.
bool EditStampStrategy(TStrategyResults& results, float& clearingAngle, float& clearingStep,
                       uint8_t simple, char& direction, char& widthReference, char& method,
                       float& tipOffset, float& clearingWidth);

// The dialog on a copy of the block, copied back at the end in both cases;
// exit 8 when accepted (the results are then filled), 3 when cancelled.
void RunStrategyDialog(TStrategyBlock& block, TStrategyResults& results, uint8_t simple,
                       uint8_t& exit);

// The field the keys move to. Fields: 3r - 2 tool number, 3r - 1 role and
// 3r nothing of tool row r; 31 method, 32 width, 33 width reference, 34
// direction, 37 angle, 40 tip offset (35, 36, 38 and 39 are buttons). Enter
// (2) and Tab (5) go forward and Up (4) back along 1 ... 30, 31, 37, 32, 33,
// 34, 40; PgDn (6) to the next tool row (one forward on the last row and
// among the parameters), PgUp (7) to the previous one.
int16_t NextStrategyField(int16_t field, uint8_t exit);

}  // namespace zarn
