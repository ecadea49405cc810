// Least forms of the driver routines that the machine record and the
// dispatcher call before the drivers themselves are in this version.
#pragma once

#include <cstdint>

namespace zarn {

// The vav cnc750 driver's global init request: set at start and by
// RequestVavInit, cleared once the initialisation file has gone out.
extern uint8_t VavInitRequest;
// Sets the init request.
void RequestVavInit();
// The set-up notice of the vav machine type; shows nothing yet.
void ShowVavNotice();

// Frees the LANG MCG driver's state block (the driver state block pointer
// becomes empty).
void FreeMcgState();

}  // namespace zarn
