// The vault surface ("SURFA3", module command 1770): the inside of one
// closed contour rising along a standard profile from the contour (t = 0)
// to crown lines drawn inside it (t = 1). The crown lines ride in the
// object's outline behind the split marker; the Z of their vertices is a
// height factor of the crown.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// How t is measured: along the line from the crown point through the cell,
// by the nearest contour point, or the better of both.
enum : uint8_t { kVaultAlongCrown = 1, kVaultNearestEdge = 2, kVaultBetter = 3 };

struct TVaultLines {
  std::vector<TElementRec> Contour;  // pen-up links as move-tos
  std::vector<TElementRec> Crown;    // Z the crown factor of each vertex
};
// The crown records as the kernel reads them: op 10 takes factor 1, a
// move-to that of the record after it (1 before an op 10), op 12 its own.
std::vector<TElementRec> CrownFactors(const std::vector<TElementRec>& records);

// The relative height of (x, y) under the profile (before the base).
double VaultHeightAt(const TVaultLines& lines, const TProfileTableRec& profile,
                     uint8_t distanceMode, double x, double y);

// The vault for the contour in VekAR1.TMP and the crown lines in
// VekAR3.TMP, merged by the mode.
void ComputeVault(uint8_t mode, uint8_t profileKind, uint8_t distanceMode, float profileHeight,
                  float profileWidth, float base, uint8_t step, uint8_t show);
void RaiseVault(TReliefRaster& raster, uint8_t profileKind, uint8_t distanceMode,
                float profileHeight, float profileWidth, float base, uint8_t step, bool show);

// The interactive steps of the command, replaceable by tests: the choice
// of the crown lines among the free contours (into VekAR1.TMP) and the
// edit of the crown heights in VekAR3.TMP (true when changed).
struct TVaultRoutines {
  std::function<void()> SelectCrownLines;
  std::function<bool()> EditCrownHeights;
};
TVaultRoutines& VaultRoutines();
void ResetVaultRoutines();

void VaultCommand(uint8_t newObject);
void RecomputeVault(int32_t n);

}  // namespace zarn
