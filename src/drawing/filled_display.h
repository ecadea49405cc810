// The filled display of the current layer: its closed contours painted in
// the layer colour. The contour collection and the scan-line fill come with
// the area commands; until then the layer is shown by its outlines only.
#pragma once

namespace zarn {

// Paints the closed contours of the current layer when the fill option is
// on and the layer holds no 3D or tool records.
void FillClosedContours();

}  // namespace zarn
