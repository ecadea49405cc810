// The sand texture ("SAND__"): grains of random height strewn over the
// inside of picked closed contours. A cell gets a grain with the chance
// 1 / D; a grain's height lies between the base and the base plus the
// grain height. The other cells stay empty, so the merge (by default ADD)
// roughens the relief. The generator is seeded from the clock once per
// computation, so every computation strews new grains.
#pragma once

#include <cstdint>

#include "relief/model/raster/relief_raster.h"

namespace zarn {

void SandCommand(uint8_t isNew);
void RecomputeSand(int32_t n);
// The grains over the closed contours of VekAR1.TMP, merged by the mode.
void ComputeSand(int32_t density, uint8_t mode, uint8_t show, float base, float grainHeight);
// The same into a caller's raster, without the merge.
void SandRaster(TReliefRaster& raster, int32_t density, uint8_t show, float base,
                float grainHeight);

// The ways of finding the grains, narrowest first; all give the same
// cells. The widest the processor runs is used, up to this limit (tests
// lower it to check the narrower ways).
enum class TSandKernel : uint8_t { Plain, Avx2, Avx512, Widest = Avx512 };
TSandKernel& SandKernelLimit();

}  // namespace zarn
