// The facet preview relief in the least form the file dialog's STL preview
// needs until the relief construction units arrive: a facet file rasterised
// into a relief file of a fixed size, each cell keeping the highest surface
// point over it. Move it to its own unit (and delete it here) when that is
// built.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// Writes the facets of `facetFile` (39-byte records) over `box` into the
// 16-bit relief file `target` of columns x rows cells, named "STL": the
// height step fits the box's Z range, the Z offset is its middle, cells no
// facet covers hold the lowest count. Unturned (the angles of the full form
// are all 0 for the preview).
void FacetPreviewRelief(const std::string& facetFile, const TBox3DRec& box, int32_t columns,
                        int32_t rows, const std::string& target);

// The hook the file dialog's STL preview calls: the box made square about
// its centre with 8 % room, then 186 x 186 cells. The preview draws the
// result itself, so no 3D view follows.
void FacetPreviewHook(const TBox3DRec& box, const std::string& facetFile,
                      const std::string& target);

// The preview relief of the STL placement: a new current relief of
// columns x rows cells named "STL" over the box, with the facets turned by
// the three angles (degrees) about the centre. Least form: through the
// relief raster and the facet rasteriser; a refused raster leaves the
// pending error code 1.
void MakeStlPreviewRelief(const std::string& facetFile, const TBox3DRec& box,
                          const TElementRec& centre, int32_t columns, int32_t rows,
                          float angleXY, float angleYZ, float angleXZ);
// The current relief as a rendered picture with light. Least form: the
// shaded relief view.
void DrawRenderedPreview();

}  // namespace zarn
