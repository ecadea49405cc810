// The facet surface of the 3D view: the quads of the facet files turned by
// the three view angles and rasterised from above into an N x N height
// raster "Surf" that keeps the highest surface per cell (so only what is
// highest after turning is seen), optionally shaded by a fixed light, and
// drawn through a grey table whose first entry is the background colour.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/element_records.h"
#include "relief/view/facet_files.h"

namespace zarn {

struct TReliefRaster;

// The background colour of a choice (0x00BBGGRR): 0 and 1 the screen's.
uint32_t FacetBackgroundColour(int16_t choice);

// The Surf raster of the state's facets (rows from the top after the
// build); false when it could not be allocated.
bool BuildSurfaceRaster(const TFacetViewState& state, TReliefRaster& raster);
// The scan of one turned quad (corners in mm) into the raster: lines one
// cell apart from the top, each crossing search moved down by a twentieth
// of a cell while a corner lies on the line or the crossings are odd (at
// most 11 times).
void RasterizeSurfaceQuad(TReliefRaster& raster, const TElementRec (&corners)[4]);

// Builds and draws by the style (0 grey heights, 1 shaded), then frees.
void DrawFacetSurface(const TFacetViewState& state);
// Heights become shading values 0..22627 for the light point; empty cells
// -1 (the background).
void ShadeSurfaceRaster(TReliefRaster& raster, const TElementRec& light);
// The 65,536 colours of the grey table for the raster's range.
void BuildSurfaceGreyTable(const TReliefRaster& raster, uint32_t background,
                           std::array<uint32_t, 65536>& table);
void DrawSurfaceRaster(const TReliefRaster& raster, uint32_t background);

}  // namespace zarn
