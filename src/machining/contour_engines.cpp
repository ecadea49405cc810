/*
 * Points five function hooks at the contour engines; until InstallContourEngines has run, a call
 * through one of these hooks does not reach them.
 */
#include "machining/contour_engines.h"

#include "foundation/contour_engine_hooks.h"
#include "geometry/contour_chaining.h"
#include "machining/contour_crossings.h"
#include "machining/vector_optimisation.h"

namespace zarn {

void InstallContourEngines() {
  ChainContoursHook = ChainContours;
  OptimizeVectorFileHook = OptimizeVectorFile;
  CheckContourCrossingsHook = CheckContourCrossings;
  HasContourCrossingsHook = HasContourCrossings;
  CleanContourFileHook = CleanContourFile;
}

}  // namespace zarn
