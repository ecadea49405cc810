// Counting the message boxes a routine shows, with Enter keys waiting to
// answer each of them.
#pragma once

#include <cstdint>

#include "foundation/main_window.h"
#include "foundation/texts.h"

namespace zarn::testing {

// Runs f with four Enter keys queued; the number of boxes it showed.
template <typename F>
uint32_t CountMessageBoxes(F f) {
  ClearKeyQueue();
  for (int i = 0; i < 4; ++i) PushKey(13);
  const uint32_t before = LastMessageBox().shownCount;
  f();
  ClearKeyQueue();
  return LastMessageBox().shownCount - before;
}

}  // namespace zarn::testing
