// Least forms of the machine window's probing, tool-length and digitizing
// pages until their own units are built: each keeps the name and arguments
// it will have there and does nothing, so the window's tabs and commands
// return at once. Delete an entry here when its unit arrives.
#pragma once

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

// Taught points into a drawing layer.
void DigitizeToLayer(TMachineRec& machine, TMachineJobRec& job);
// Probe-and-mill menu (projection onto a probed surface).
void RunProbeAndMillMenu(TMachineRec& machine, TMachineJobRec& job);
// Surface scan into a relief file.
void DigitizeSurfaceCommand();

}  // namespace zarn
