// The note of a command this version has no routine for.
#include "shell/command_note.h"

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "ui/status_line.h"

namespace zarn {

uint8_t NotAvailableNoted = 0;

void ShowNotAvailableNote() {
  WriteStatusLine(1, GetText(kTextNotAvailable, -39), kStatusWhite, kStatusBlack);
  NotAvailableNoted = 1;
}

void CommandNotAvailable() {
  ShowNotAvailableNote();
  CommandCode = 0;
}

}  // namespace zarn
