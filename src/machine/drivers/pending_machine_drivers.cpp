/*
 * Holds the init request, set from the start, and empties the shared driver state block.
 */
#include "machine/drivers/pending_machine_drivers.h"

#include "machine/serial_link.h"

namespace zarn {

uint8_t VavInitRequest = 1;

void RequestVavInit() { VavInitRequest = 1; }

void ShowVavNotice() {}

void FreeMcgState() { DriverStateBlock.reset(); }

}  // namespace zarn
