// The end of an NC program: coolant, spindle and compensation off, the
// retract to the safe height, the optional end position, and the
// dialect's end codes and trailer.
#pragma once

#include "ncout/nc_writer_state.h"

namespace zarn {

void WriteProgramEnd(TNcWriterState& nc);

}  // namespace zarn
