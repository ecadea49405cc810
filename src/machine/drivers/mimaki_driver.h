// The MIMAKI cutting plotter driver (machine type 0): short plotter
// commands, each ended by a carriage return, over the serial link. The
// driver keeps no state of its own.
#pragma once

#include "machine/machine_dispatch.h"

namespace zarn {

TMachineDriverOps MimakiDriverOps();

}  // namespace zarn
