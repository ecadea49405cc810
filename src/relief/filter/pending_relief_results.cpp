/*
 * Turns the shared relief file state into a small result number, clearing it on the way, and shows
 * the error text for such numbers.
 */
#include "relief/filter/pending_relief_results.h"

#include "foundation/silent_files.h"
#include "foundation/texts.h"

namespace zarn {

int32_t TakeReliefResult() {
  const int16_t state = ReliefState;
  ReliefState = 0;
  if (state == 0) return 0;
  if (state == 1011) return 1;
  if (state == 1105) return 3;
  return 4;
}

// Results 0 and 4 stay silent.
void ShowReliefResultMessage(int32_t result) {
  if (result == 1) ShowError(28);
  else if (result == 2 || result == 3) ShowError(58);
}

float PercentOfSum(float a, float b, float percent) { return (a + b) * percent / 100.0f; }

}  // namespace zarn
