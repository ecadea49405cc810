// Clamping positions: the 20 work-piece zeros kept in the machine record,
// the dialog that picks, types, names and measures them, the probe menu
// that measures the current one, and Z-level probing.
#pragma once

#include <cstdint>

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

// The dialog, opened from the machine window. OK, leaving it or a click
// outside write the record to settings section 22; Cancel puts back the
// whole record as it was when the dialog opened.
void EditClampPositions(TMachineRec& machine, TMachineJobRec& job);

// The position number after an arrow or page step of `delta` (-5, -1, +1,
// +5); `signal` is set when the step ran into an end (1 or 20).
int StepClampNumber(int number, int delta, bool& signal);

// Measures clamping position `position` (1..20) and shows its values again
// in the rows from `firstRow` at `valueColumn` (text cells). Exit 3 when
// the teaching failed on a machine error.
void RunProbeMenu(TMachineRec& machine, TMachineJobRec& job, int position, uint8_t& exit,
                  int16_t firstRow, int16_t valueColumn);

// The probe menu's actions on position `position`.
void JogToClampPosition(TMachineRec& machine, TMachineJobRec& job, int position, uint8_t& exit,
                        int16_t firstRow, int16_t valueColumn);
void ProbeClampByRectangle(TMachineRec& machine, int position, int16_t firstRow,
                           int16_t valueColumn);
void ProbeClampByRectangleOffset(TMachineRec& machine, int position, int16_t firstRow,
                                 int16_t valueColumn);
void ProbeClampByCircle(TMachineRec& machine, int position, int16_t firstRow,
                        int16_t valueColumn);
void ProbeClampByInnerCircle(TMachineRec& machine, int position, int16_t firstRow,
                             int16_t valueColumn);
void ProbeClampZLevel(TMachineRec& machine, int position, int16_t firstRow, int16_t valueColumn);

// Z-level probing from (startX, startY) along +Z on the LANG MCG: the
// contact Z plus the probe height, or 0 when nothing was measured (refused,
// cancelled, only the inputs tested, or no contact).
void ProbeZLevel(TMachineRec& machine, float& z, float startX, float startY);

// Writes the values of a position into the dialog's rows (number, X, Y, Z,
// centre flags, name).
void ShowClampPosition(const TMachineRec& machine, int position, int16_t firstRow,
                       int16_t valueColumn);

}  // namespace zarn
