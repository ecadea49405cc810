// How the tool reaches the next cut: a move-to in the path file only marks
// the start of the next cut; when that cut comes, the pending move becomes
// a retract to the block's clearance height, a positioning line (with the
// compensation code where a dialect asks for it) and a plunge. Also the
// positioning of the rotary axis that a rotary-index record asks for.
#pragma once

#include "ncout/nc_writer_state.h"

namespace zarn {

// Writes the pending approach and the plunge to depth x (positive
// downwards); nothing when no move is pending and no 3D cut came before.
void WriteApproach(TNcWriterState& nc, float x);
// Retract to the block's clearance height unless the tool is there.
void WriteRetract(TNcWriterState& nc);
// The rapid line of the rotary axis to the angle in the record's X.
void WriteRotaryIndex(TNcWriterState& nc, const TElementRec& record);

}  // namespace zarn
