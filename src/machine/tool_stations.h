// The two set-up pages of the tool changer: where each of its 99 stations
// stands, and the length of the tool kept in each. Both change the live
// machine record and write it to settings section 22 on every way out.
#pragma once

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

void EditToolChangePositions(TMachineRec& machine, TMachineJobRec& job);
void EditToolLengths(TMachineRec& machine);

// The station shown after an arrow of `delta` (-5, -1, +1, +5): within 1..99.
int StepStationNumber(int station, int delta);
// The first station of the tool-length page after an arrow of `delta`
// (-8, -1, +1, +8): within 1..92, so that the page always shows 8 stations.
int StepToolLengthPage(int first, int delta);

}  // namespace zarn
