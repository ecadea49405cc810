// The tool-length measuring set-up: reference tool and length, how tool
// lengths are obtained, where the tool-length probe stands, the length
// reference and a first work zero, collected step by step.
#pragma once

#include <cstdint>

#include "machine/machine_record.h"

namespace zarn {

// Runs the steps (machine types 0 and 2 only) and writes the record to
// settings section 22 at the end, also after an early end.
void RunToolLengthSetup(TMachineRec& machine);

// The park flag of the position inputs: 0 or this value.
inline constexpr int16_t kParkAroundMeasure = 128;

// The steps, each a message box with next, back and end: step moves on,
// back, or becomes 0 (end).
void ToolLengthStepIntro(int16_t& step, TMachineRec& machine);
void ToolLengthStepReference(int16_t& step, TMachineRec& machine);
void ToolLengthStepMode(int16_t& step, TMachineRec& machine);
void ToolLengthStepProbePosition(int16_t& step, TMachineRec& machine, int16_t& park);
void ToolLengthStepLengthReference(int16_t& step, TMachineRec& machine, int16_t& park);
void ToolLengthStepClamp(int16_t& step, TMachineRec& machine);
void ToolLengthStepDone(int16_t& step, TMachineRec& machine);

// While the park flag is 0 and the Z travel is below 150 mm: asks whether
// the position inputs should park around the measuring moves.
void AskParkBeforeMeasure(int16_t& step, TMachineRec& machine, int16_t& park);

}  // namespace zarn
