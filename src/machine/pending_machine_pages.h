// Least forms of the machine window's probing, tool-length and digitizing
// pages until their own units are built: each keeps the name and arguments
// it will have there and does nothing, so the window's tabs and commands
// return at once. Delete an entry here when its unit arrives.
#pragma once

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

// Clamping positions dialog (writes the record back on OK).
void EditClampPositions(TMachineRec& machine, TMachineJobRec& job);
// Tool-length measuring set-up, step by step.
void RunToolLengthSetup(TMachineRec& machine);
// Tool-changer station positions and the lengths of the tools kept there.
void EditToolChangePositions(TMachineRec& machine, TMachineJobRec& job);
void EditToolLengths(TMachineRec& machine);

}  // namespace zarn
