// The Kuhlmann driver (machine type 5): a line-based text language over the
// serial port, each line carrying its own end (CR LF, LF, a blank or none).
// It holds a set-up dialogue at open, probes the surface height and can ask
// the controller for its position. Moves pass through the arc recognition,
// so circular runs go out as "AB" arcs. There is no export mode.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_dispatch.h"

namespace zarn {

TMachineDriverOps KuhlmannDriverOps();

// The code of a spindle speed: the speed itself up to 127, else the code of
// the controller's speed table (0 up to 7200, 127 above 58500).
int32_t KuhlmannSpindleCode(float speed);
// The first number of a reply (digits, "+", "-", "."); 0 when it does not
// parse. The reply keeps only what follows the number.
double TakeReplyNumber(std::string& reply);

}  // namespace zarn
