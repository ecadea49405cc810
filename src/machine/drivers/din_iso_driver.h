// The DIN/ISO machine driver (machine type 3): a machine fed with an NC
// program file instead of the serial link. The machine operations of a job
// run arrive here as at a real machine and become the lines of a DIN/ISO
// program in one of 15 output variants (0 to 14, byte 9 of the machine
// record), written to the file named at byte 11: one line per step, no
// arcs, no cycles.
//
// The program goes to a temporary file beside the target and replaces it
// only when it was written completely; the driver itself reports nothing
// (file failures set the pending error code).
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_dispatch.h"

namespace zarn {

// The driver's routines for the dispatcher.
TMachineDriverOps DinIsoDriverOps();

// A number of the variant: micrometres as a whole number for variant 9;
// otherwise three decimals without trailing zeros (and without the point
// when they are all zero), with a "." added by variant 4 when there is no
// point.
std::string DinNumberText(double value, int16_t variant);

}  // namespace zarn
