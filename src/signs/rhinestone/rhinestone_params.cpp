/*
 * Moves the rhinestone record to and from its settings section as one raw block, so its packed
 * layout is the stored format.
 */
#include "signs/rhinestone/rhinestone_params.h"

#include <algorithm>

#include "foundation/settings_file.h"

namespace zarn {

void ReadRhinestoneParams(TRhinestoneParamRec& p) {
  ReadSection(kRhinestoneSection, &p, sizeof p);
}

void WriteRhinestoneParams(const TRhinestoneParamRec& p) {
  WriteSection(kRhinestoneSection, &p, sizeof p);
}

void FinishPlacementParams(TRhinestoneParamRec& p) {
  p.SizeMode = 0;
  p.Weight = 1.0f;
  // Distance 4 caps a diameter of 5 at 3.99; the cast copies the packed member, to which std::min
  // could not bind.
  p.Diameter = std::min(float(p.Diameter), p.Distance - 0.01f);
  WriteRhinestoneParams(p);
}

}  // namespace zarn
