// The vav cnc750 driver (machine type 4): two-letter commands ended by ";",
// coordinates in machine units, speeds in micrometres per second. At open it
// can send the controller its initialisation file VAV.DEV from the current
// folder. Moves pass through the arc recognition, so circular runs go out
// as "AA" arcs. Without a COM port every line goes into "MKontr_vav.DAT".
#pragma once

#include <cstdint>

#include "machine/machine_dispatch.h"

namespace zarn {

// Set at program start and by RequestVavInit; cleared once the
// initialisation file has gone out (or its export line has been written).
extern uint8_t VavInitRequest;
void RequestVavInit();
// The set-up notice shown when the user picks this machine type.
void ShowVavNotice();

TMachineDriverOps VavDriverOps();

// The angle text of an arc: degrees with at most four decimals, trailing
// zeros and a bare point dropped (90, -45.5, 12.3456).
std::string VavAngleText(double degrees);

}  // namespace zarn
