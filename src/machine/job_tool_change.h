// The tool change of a job run: the driver's own change, the automatic
// changer or the operator's hand, then the tool length (measured, jogged or
// from the station table), machining on again and the spindle at the
// tool's speed. Works on the run state of job_run.h.
#pragma once

#include <cstdint>

#include "machine/machine_record.h"

namespace zarn {

void ChangeJobTool();
void ExchangeTool();
// clamp 0 puts the spindle's tool back into the station, 1 fetches it.
void ChangerStationVisit(int16_t station, uint8_t clamp);
void ShowManualToolChange(int16_t station);
void WarnInsertTool(int16_t station, const TMachineRec& machine);

}  // namespace zarn
