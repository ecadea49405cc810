// A relief raster turned about its centre and tilted towards the viewer:
// the visible surface of the parallel oblique view, written back as a
// height raster "ProjAnsicht" with heights 0..32000. The shaded render
// shades it in place of the relief whenever an angle is set.
#pragma once

#include <cstdint>

namespace zarn {

struct TReliefRaster;

// q: 1 normal, 2 double resolution; contrast scales only the height step;
// angles in radians. An empty raster or Escape sets the pending error code
// to 1 (the raster is then left as it was).
void ProjectReliefRaster(TReliefRaster& raster, uint8_t q, float contrast, double tilt,
                         double turn);

// One triangle (column, row, height per corner) into the raster's rows:
// every cell between the two edge crossings of each row takes the height
// interpolated between them.
void FillRasterTriangle(TReliefRaster& raster, const double (&x)[3], const double (&y)[3],
                        const double (&z)[3]);

}  // namespace zarn
