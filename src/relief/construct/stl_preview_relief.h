// The preview relief the STL placement dialog shades while the user turns
// the model.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// The preview relief of the STL placement: a new current relief of
// columns x rows cells named "STL" over the box, with the facets turned by
// the three angles (degrees) about the centre. A refused raster leaves the
// pending error code 1; so does a preview that cannot be written whole,
// after error text 8, with the file under the current name as it was.
void MakeStlPreviewRelief(const std::string& facetFile, const TBox3DRec& box,
                          const TElementRec& centre, int32_t columns, int32_t rows,
                          float angleXY, float angleYZ, float angleXZ);

}  // namespace zarn
