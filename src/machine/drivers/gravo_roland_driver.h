// The Gravograph (machine type 8), Roland 3D (9) and Roland 2D (10)
// drivers: one text command per line, over the serial port without a
// terminator of their own, or into an export file ("MKontr_Gravo.DAT",
// "MKontr_Roland.DAT") with CR LF when the machine record names no port.
// Every move goes out as it comes; none of them fits arcs.
#pragma once

#include "machine/machine_dispatch.h"

namespace zarn {

// One set of routines for the three types; each looks at the type.
TMachineDriverOps GravoRolandDriverOps();

}  // namespace zarn
