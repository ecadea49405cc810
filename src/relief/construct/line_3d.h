// The 3D line ("LINE3D", relief module command 1812): a profile curve swept
// along the picked lines while each line climbs or falls linearly along its
// length from a start height Z0 to an end height Z1; the profile hangs from
// that 3D path. A new 3D line subtracts from the relief.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The command: isNew 1 from the relief module, 0 to re-edit the object whose
// outline is in the selection.
void Line3DCommand(uint8_t isNew);
// Prepares the selection in place: draws become 3D draws, pen-up links
// move-tos with Z 0; the start and end of every chain get a node mark.
void MarkChainEnds();
// The height ramp: every chain (a move-to and its draws) gets heights from
// z0 at its start to z1 at its end by its length. Chains of one record or no
// length are dropped. A chain whose second record does not lie on its first
// point gets a copy of its first point as a 3D draw, so the chain starts at
// z0 instead of at the move-to's Z.
void RampChainHeights(std::vector<TElementRec>& records, float z0, float z1);
// Sweeps the profile along the ramped selection into the relief.
void ComputeLine3D(const std::string& profile, uint8_t ends, uint8_t mode, uint8_t show, float z1,
                   float z0);
// The recompute of object n (its outline in the selection).
void RecomputeLine3D(int32_t n);
// The selection (an edited outline whose first record carries the object's
// tag) replaces the object's whole outline in the relief layer file, however
// long either is; an untagged selection is appended.
void WriteBackObjectRecords();

}  // namespace zarn
