// The adaptive tessellation of a relief into quads, each as large as the
// surface allows within a height tolerance, and the export run that writes
// the quads as STL facets (plain, connected, closed) or DXF 3DFACEs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "relief/exchange/facet_export.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The STL facet count (or DXF entity count) after each block.
using TFaceCountCallback = std::function<void(int32_t count)>;

// Writes the export file of the kind (0, 1, 10, 11) through a temporary
// file; false when it could not be written whole (relief state word set,
// an older file of that name kept). Esc ends the tessellation early with a
// well-formed file. STLRecSi.TMP is deleted at the end of every run.
bool WriteReliefFacets(const TReliefRaster& raster, const std::string& fileName,
                       int32_t divisions, const TFaceCountCallback& callback, uint8_t kind,
                       float tolerance);

// The block side of the tessellation: the smaller of ceil(columns /
// divisions) and ceil(rows / divisions).
int32_t TessellationBlockSide(int32_t columns, int32_t rows, int32_t divisions);

// The recursion on one piece (grid lines, both ends inclusive), the flatness
// test and the emission by kind; they work on the run's state.
struct TTessellation {
  TFacetExport& Out;
  double Tolerance = 0;  // in height units
  int32_t Depth = 0;
  int32_t DeepestLevel = 0;  // of the recursion, for the closed pass

  void TessellateRect(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
  bool QuadIsFlat(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const;
  void EmitQuad(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
};

}  // namespace zarn
