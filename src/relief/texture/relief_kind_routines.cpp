#include "relief/texture/relief_kind_routines.h"

#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_kinds.h"
#include "machining/property_store.h"
#include "relief/texture/chain_texture.h"
#include "relief/texture/cord_texture.h"
#include "relief/texture/lattice_textures.h"
#include "relief/texture/relief_pickers.h"
#include "relief/texture/sand_texture.h"
#include "relief/texture/shape_list.h"

namespace zarn {

void InstallReliefKindRoutines() {
  TReliefPickerHooks& pickers = ReliefPickers();
  pickers.InputHeightOrPick = InputHeightOrPick;
  pickers.PickHeight = PickHeight;
  pickers.HeightAtPoint = HeightAtPoint;
  pickers.PickReliefPoint = PickReliefPoint;
  pickers.ReliefPickLoop = ReliefPickLoop;
  ClearReliefKindRoutines();
  // Each issue that builds a kind adds its SetReliefKindRoutines line here,
  // in op-code order, and takes the code out of the test's list of kinds
  // not yet built.
  auto texture = [](int32_t code, void (*command)(uint8_t), void (*recompute)(int32_t)) {
    SetReliefKindRoutines(
        code, TReliefKindRoutines{[command](uint8_t isNew, uint8_t) { command(isNew); }, {},
                                  recompute});
  };
  texture(kKindLattice, LatticeCommand, RecomputeLattice);
  texture(kKindBrick, BrickworkCommand, RecomputeBrickwork);
  texture(kKindSand, SandCommand, RecomputeSand);
  texture(kKindShapePoint, ShapeListCommand, RecomputeShape);
  texture(kKindCord, CordCommand, RecomputeCord);
  texture(kKindChain, ChainCommand, RecomputeChain);
}

}  // namespace zarn
