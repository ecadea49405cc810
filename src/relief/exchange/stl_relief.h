// STL and the relief: the import (conversion into the facet work file, the
// scaling of huge meshes, the placement dialog, the rasterisation into a
// new relief and the shift of its top to Z = 0) and the binary STL records
// of the export with its two post-passes that close the cracks between
// quads of different sizes.
//
// Every stored facet normal is the normalised cross product of the facet's
// written vertices (0, 0, 0 for a degenerate facet).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "relief/exchange/facet_export.h"
#include "relief/exchange/stl_placement.h"

namespace zarn {

// --- Import ---------------------------------------------------------------------------

// The import with the placement dialog; an empty name asks for the file
// (folder section 50). False when nothing was imported (a cancelled dialog
// or size form among them): then the relief and its name are untouched.
[[nodiscard]] bool ImportStlRelief(const std::string& name);
// Scales the facet file and the extents with it to 1000 mm (with a
// warning) when the mesh is larger than 9999 mm in any direction; false for
// extents that are not finite numbers.
bool CheckStlSize(TBox3DRec& extents, const std::string& workName);
// The turn's centre (the middle of the extents) and the preview cube (the
// extents' half diagonal, 4 % wider, about the centre).
void PlaceStlImport(TStlImport& state);
// The box of the facets turned by the state's angles about its centre;
// false when a turned coordinate or the box's size is not a finite number.
bool TurnedStlBox(const TStlImport& state, TBox3DRec& box);
// The turned facets into a new relief named "STL #ZKORR 0.0"; turned
// coordinates that are no numbers are refused (error text 28) with the
// relief untouched; a cancelled size form leaves the relief and its name as
// they were and shows the work area `areaBefore` again. True when the
// facets made a new relief.
[[nodiscard]] bool RasterizeStlFacets(const TStlImport& state, const TBoxRec& areaBefore);
// Asks whether the top goes to Z = 0 and names the relief after the shift.
void ShiftStlReliefToZero();
// How many preview facets are held of `count`: every n-th (n returned), or
// 0 when none are held.
int32_t PreviewFacetStride(int64_t count);

// --- Export records -------------------------------------------------------------------

// The 80-byte header ("VNS: " and the text, zero padded) and the count 0.
void WriteStlHeader(TFacetExport& out, const std::string& text);
// The facet count into its place behind the header.
void PatchStlCount(TFacetExport& out);
// One facet: the normal of its vertices, the vertices, attribute 0.
void WriteStlFacet(TFacetExport& out, const float (&v)[3][3]);
// The two facets of a quad: (P00, P11, P01) and (P00, P10, P11).
void WriteStlQuadFacets(TFacetExport& out, float x0, float y0, float x1, float y1, float z00,
                        float z01, float z10, float z11);
// A facet of the connected kind from three grid points (column, row, count).
void WriteStlFanFacet(TFacetExport& out, const int32_t (&a)[3], const int32_t (&b)[3],
                      const int32_t (&c)[3]);
// The post-passes over STLRecSi.TMP: the connected kind fans each quad's
// halves to the corners of its smaller neighbours; the closed kind moves
// those corners onto the larger neighbour's edges, round after round until
// none moves (at most maxRounds), then writes every quad.
void WriteConnectedMesh(TFacetExport& out);
int32_t WriteClosedMesh(TFacetExport& out, int32_t maxRounds);

}  // namespace zarn
