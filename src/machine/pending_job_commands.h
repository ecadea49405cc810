// Least forms of the machine-window commands the run commands call before
// their own issue builds them: the start-from dialog and the manual tool
// changes.
#pragma once

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

// The start-from dialog; false (nothing chosen) until it is built.
bool StartFromDialog(TMachineRec& machine, TMachineJobRec& job);
void ManualToolChange(TMachineRec& machine, TMachineJobRec& job);
void ManualToolChangeVav(TMachineRec& machine, TMachineJobRec& job);
void SetSpindleStation(TMachineRec& machine, TMachineJobRec& job);
// Offers to put the probe in the spindle before probing; nothing yet.
void CheckProbeLength(TMachineJobRec& job, TMachineRec& machine, bool park);

}  // namespace zarn
