#include "relief/texture/relief_kind_routines.h"

#include "machining/property_store.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/layer_insert.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_recompute.h"
#include "relief/texture/new_relief.h"
#include "relief/texture/relief_pickers.h"

namespace zarn {

void InstallReliefKindRoutines() {
  TReliefPickerHooks& pickers = ReliefPickers();
  pickers.InputHeightOrPick = InputHeightOrPick;
  pickers.PickHeight = PickHeight;
  pickers.HeightAtPoint = HeightAtPoint;
  pickers.PickReliefPoint = PickReliefPoint;
  pickers.ReliefPickLoop = ReliefPickLoop;
  TReliefLayerHooks& layers = ReliefLayerHooks();
  layers.FillNewRelief = FillNewRelief;
  layers.SetCurrentLayer = SetCurrentLayer;
  layers.NewReliefCommand = NewReliefCommand;
  ClearReliefKindRoutines();
  // Each issue that builds a kind adds its SetReliefKindRoutines line here,
  // in op-code order, and takes the code out of the test's list of kinds
  // not yet built.
  SetReliefKindRoutines(kKindLayerInsert,
                        {[](uint8_t newObject, uint8_t) { LayerInsertCommand(newObject); },
                         nullptr, RecomputeLayerInsert});
}

}  // namespace zarn
