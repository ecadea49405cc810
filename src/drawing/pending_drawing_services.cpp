/*
 * Answers a request for job copies with a status line message alone, ignoring the flags.
 */
#include "drawing/pending_drawing_services.h"

#include "foundation/texts.h"
#include "ui/status_line.h"

namespace zarn {

void JobCopiesMenu(uint8_t) {
  constexpr int16_t kTextNotAvailable = 4990;
  WriteStatusLine(1, GetText(kTextNotAvailable, -39), kStatusWhite, kStatusBlack);
}

}  // namespace zarn
