// The position helpers the probing features share: a drawing point in
// machine coordinates, the last XY position, moves, a probe at a point and
// the link of the LANG MCG machine.
#pragma once

#include <cstdint>

#include "foundation/record_defaults.h"
#include "machine/machine_record.h"

namespace zarn {

// The point in machine coordinates: each machine axis takes the drawing
// coordinate its letter names (negated for a lower-case letter), then the
// current clamping position is added and the length of the station in the
// spindle taken from Z.
void MapToMachineAxes(const TMachineRec& machine, float& x, float& y, float& z);
void SetLastPositionXY(TMachineRec& machine, float x, float y);
void MoveMachineTo(TMachineRec& machine, float x, float y, float z);
// Clears the machine error word, lifts at (x, y) and goes to the park X/Y.
void MoveToParkVia(TMachineRec& machine, float x, float y);
bool IsMcgMachine(const TMachineRec& machine);
float ProbeAt(TMachineRec& machine, float& x, float& y, float& z);
void OpenLinkIfMcg(TMachineRec& machine, const TToolRec* openArgument);
void CloseLinkFinal(TMachineRec& machine);

}  // namespace zarn
