/*
 * Matches a code against a fixed list, so that an unlisted one gives false, and answers a listed
 * command with a message and a cleared CommandCode; the construction state passed in is neither
 * read nor changed.
 */
#include "construct/pending_constructions.h"

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "ui/status_line.h"

namespace zarn {

namespace {
constexpr int16_t kTextNotAvailableHere = 4990;
}

bool IsLaterConstruction(int16_t code) {
  switch (code) {
    case 95: case 96: case 97: case 109: case 110: case 111: case 112: case 118: case 119:
    case 120: case 121: case 122: case 132: case 136: case 218: case 230: case 231: case 232:
    case 233: case 234: case 235:
      return true;
    default:
      return false;
  }
}

void LaterConstruction(TConstructionState&) {
  WriteStatusLine(1, GetText(kTextNotAvailableHere, -39), kStatusWhite, kStatusBlack);
  CommandCode = 0;
}

}  // namespace zarn
