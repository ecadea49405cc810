// The LANG MCG driver (machine type 2): a byte protocol of one command
// byte and its argument bytes; the controller answers only the commands that
// ask for data. Coordinates travel as signed machine steps (millimetres
// divided by the axis factor). While the link is open a small status window,
// the MCG display, shows one lamp per machine state.
#pragma once

#include <cstdint>

#include "machine/machine_dispatch.h"

namespace zarn {

TMachineDriverOps McgDriverOps();

// The pause of MachineWorkOff and of the contour probing.
void McgPause(TMachineRec& rec, bool openFlap);
// The probe search of the probing cycles along the angle (direction mode 0)
// or along +Z (any other mode), refined down to 0.001 mm. Lift modes: 0
// lifts to Z 0 before and after, 1 only after, 2 only before, 3 never. True
// with the outputs at the first point that touched; false (outputs at the
// start point, the reason in status line 1) when the travel ran out, the
// link failed or Esc stopped it.
bool McgProbeSearch(uint8_t directionMode, uint8_t liftMode, TMachineRec& rec, float startX,
                    float startY, float startZ, float angleDegrees, float maxTravel, float& outX,
                    float& outY, float& outZ);
// The live display of the switch inputs until Esc.
void McgTestProbeInputs(TMachineRec& rec);
// Closes the MCG display and frees the driver's state (at program end).
void FreeMcgState();

// The speed byte of a speed on an axis factor: 1 to 127.
uint8_t McgSpeedByte(float speed, float factor);

}  // namespace zarn
