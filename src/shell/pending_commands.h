// Commands the main dispatcher reaches whose subsystems are not in this
// version yet. Each keeps the name and signature it will have in its own
// unit; until then it only tells the user in status line 1 that the command
// is not available and leaves the command code at 0, so the main loop simply
// waits for the next command. Routines that answer a question answer "no".
// The few that are not commands but steps of other routines (freeing a
// module's data, switching the module view, the text line of the sign) do
// nothing, or their small real effect, and show no note. The relief loaders
// of the samples browser show the note and report that nothing was loaded.
//
// The file is ordered by subsystem, so that each routine can move to its
// home unit as that subsystem arrives (remove it here when it does).
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The text of status line 1 that the routines below show.
constexpr uint16_t kTextNotAvailable = 4990;

// What every routine below does: the status-line note and command code 0.
void CommandNotAvailable();
// The note alone; NotAvailableNoted is set by both.
void ShowNotAvailableNote();
extern uint8_t NotAvailableNoted;

}  // namespace zarn
