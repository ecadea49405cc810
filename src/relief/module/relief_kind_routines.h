// Fills the kind table (relief/construct/relief_kinds) with the command,
// re-edit and recompute routines of every relief kind that is built, from
// both relief layers: the construction kinds and the textures; and gives
// the construction layer the relief pickers of this layer
// (ReliefPickers), the new relief and layer switch (ReliefLayerHooks), and
// the slicing, cutting, mirroring and reduction of the higher relief layers
// that the relief stamp uses (ReliefStampServices). The start-up calls it
// once; it may run again at any time
// and always leaves the same table.
#pragma once

namespace zarn {

void InstallReliefKindRoutines();

}  // namespace zarn
