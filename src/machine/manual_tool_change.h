// Changing the tool in the spindle from the machine window, outside a job
// run: the station of the new tool is asked for, the automatic changer
// exchanges it or the operator inserts it, its length is measured where the
// machine does so, and the station now in the spindle is recorded in the
// machine record (the caller writes the record back). Unlike the change of
// a job run, every move goes straight to the driver in machine coordinates.
#pragma once

#include <cstdint>

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

// One integer field for the station, from `minimum` to 99. A cancel gives
// exit code 3 and leaves the station.
void AskToolStation(int16_t& station, int16_t minimum, const TMachineRec& machine, uint8_t& exitCode);

// Machine types 0, 2, 5, 6 and 7. `ask`: choosing the station already in
// the spindle asks whether to go on; `park`: park afterwards when the park
// option is on.
void ManualToolChange(TMachineJobRec& job, TMachineRec& machine, bool ask, bool park);
// Machine type 4: the controller changes the tool itself.
void ManualToolChangeVav(TMachineJobRec& job, TMachineRec& machine, bool park);
// Machine types 8, 9 and 10: only the station in the spindle is recorded.
void SetSpindleStation(TMachineRec& machine);

// From station `oldStation` to `newStation` at (x, y): by the changer, or
// by the operator's hand at (x, y). Station 0 is no station.
void ExchangeToolDirect(TMachineRec& machine, int16_t oldStation, int16_t newStation, float x, float y);
// One visit of a changer station: clamp 0 puts the spindle's tool back,
// 1 fetches the station's tool.
void ChangerStationVisitDirect(TMachineRec& machine, int16_t station, uint8_t clamp);
// The operator jogs the tool down onto the measuring position; the machine
// Z reached (the measuring position's Z when the jog was cancelled).
float MeasureToolManually(TMachineRec& machine, int16_t station);

// Before probing: offers to put the probe into the spindle when the tool in
// use is shorter than the length reference; otherwise warns and sets the
// machine error word to 11. Nothing with the station-table length mode 3.
void CheckProbeLength(TMachineJobRec& job, TMachineRec& machine, bool park);

}  // namespace zarn
