// Least forms of relief-filter services that the pattern chain and the
// raster engraving methods call before their own module exists: the
// relief file state taken as a result, its message, and the share of a sum.
#pragma once

#include <cstdint>

namespace zarn {

// 0 when the relief file state is clear, 1 for 1011, 3 for 1105, 4 for any
// other state; the state is cleared.
int32_t TakeReliefResult();
// Error text 28 for result 1, text 58 for results 2 and 3; nothing else.
void ShowReliefResultMessage(int32_t result);
// (a + b) x percent / 100.
float PercentOfSum(float a, float b, float percent);

}  // namespace zarn
