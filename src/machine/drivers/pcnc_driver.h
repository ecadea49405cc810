// The PC - NC driver (machine type 6): CR-ended lines in micrometres over
// the serial port. Machining moves after the first go out compactly: each
// axis that moved as a relative step (lower-case letter) or an absolute
// value (upper-case), whichever text is shorter, and the mode prefix "V9,"
// only after something else came between.
#pragma once

#include "machine/machine_dispatch.h"

namespace zarn {

TMachineDriverOps PcNcDriverOps();

}  // namespace zarn
