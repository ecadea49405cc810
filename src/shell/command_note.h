// The note a command shows when this version has no routine for it: a code
// named in the command table that no row of the main dispatcher runs (a
// module's own code reaching the main loop, a cell of an older menu file).
// It tells the user in status line 1 that the command is not available and
// leaves the command code at 0, so the main loop simply waits for the next
// command.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The text of status line 1 that the note shows.
constexpr uint16_t kTextNotAvailable = 4990;

// The status-line note and command code 0.
void CommandNotAvailable();
// The note alone; NotAvailableNoted is set by both.
void ShowNotAvailableNote();
extern uint8_t NotAvailableNoted;

}  // namespace zarn
