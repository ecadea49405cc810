#include "machine/pending_job_commands.h"

namespace zarn {

bool StartFromDialog(TMachineRec&, TMachineJobRec&) { return false; }
void ManualToolChange(TMachineRec&, TMachineJobRec&) {}
void ManualToolChangeVav(TMachineRec&, TMachineJobRec&) {}
void SetSpindleStation(TMachineRec&, TMachineJobRec&) {}
void CheckProbeLength(TMachineJobRec&, TMachineRec&, bool) {}

}  // namespace zarn
