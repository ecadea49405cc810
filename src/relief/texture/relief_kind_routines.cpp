/*
 * Wires the relief tools into the tables through which they are called. InstallReliefKindRoutines
 * first stores functions in the picker hooks and the stamp services, both held by reference so
 * that the assignments reach the shared objects. It then empties the table of relief kinds and
 * registers kinds -990 and -973 with their command, re-edit and recompute entries.
 */
#include "relief/texture/relief_kind_routines.h"

#include "relief/construct/construction_frame.h"
#include "relief/construct/effect_3d_command.h"
#include "relief/construct/relief_insert.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_stamp.h"
#include "relief/filter/pending_picture_relief.h"
#include "relief/filter/relief_reduction.h"
#include "relief/texture/relief_crop.h"
#include "relief/texture/relief_slicing.h"
#include "relief/texture/relief_pickers.h"

namespace zarn {

void InstallReliefKindRoutines() {
  TReliefPickerHooks& pickers = ReliefPickers();
  pickers.InputHeightOrPick = InputHeightOrPick;
  pickers.PickHeight = PickHeight;
  pickers.HeightAtPoint = HeightAtPoint;
  pickers.PickReliefPoint = PickReliefPoint;
  pickers.ReliefPickLoop = ReliefPickLoop;
  TReliefStampServices& stamp = ReliefStampServices();
  stamp.TraceLevel = TraceReliefLevel;
  stamp.MirrorAny = MirrorReliefRaster;
  stamp.MirrorFile = MirrorReliefFile;
  stamp.Reduce = ReliefReduceChecked;
  stamp.CutByContours = CutReliefByContours;
  stamp.Resample = ResampleRaster;
  // Has to stay ahead of the registrations, which it would otherwise drop.
  ClearReliefKindRoutines();
  // Each issue that builds a kind adds its SetReliefKindRoutines line here,
  // in op-code order, and takes the code out of the test's list of kinds
  // not yet built.
  SetReliefKindRoutines(-990, {[](uint8_t newObject, uint8_t) {
                                 // The second byte is ignored; zero here runs the same routine as
                                 // the second entry.
                                 if (newObject != 0)
                                   ReliefInsertTool();
                                 else
                                   ReliefInsertReedit();
                               },
                               ReliefInsertReedit, ReliefInsertRecompute});
  // The flag is passed on undecided, and the second entry stays empty for this kind.
  SetReliefKindRoutines(-973, {[](uint8_t newObject, uint8_t) { Effect3DCommand(newObject); },
                               {}, RecomputeEffect3D});
}

}  // namespace zarn
