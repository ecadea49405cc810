// The relief as DXF 3DFACE entities: the reader that makes a DXF file of
// faces the current relief (through the face polygon file VekAR2.TMP, a
// scan-line rasteriser, the gap fills and a 3 x 3 median), the plain writer
// (one face per cell), the entity and frame of the adaptive writer, and the
// request for a new relief of the right size that the STL import shares.
//
// DXF files come from outside: codes and values are read in pairs, every
// number must be finite, and a face cut short by the end of the file is
// dropped.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "relief/exchange/facet_export.h"
#include "relief/model/files/kept_relief.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The face polygon and facet work file, in the working folder.
std::string FacetWorkFileName();  // VekAR2.TMP

// --- Reading --------------------------------------------------------------------------

// Asks for a .DXF (folder section 50) and imports it; false with no name.
bool ImportDxf3DFaceCommand();
// Reads, draws and rasterises the faces; true when they made the new
// relief. False for an empty name or empty extents (nothing changed, the
// damage reported) and for a cancelled new-relief form (the relief and the
// work area as before, pending error code 1).
[[nodiscard]] bool ImportDxf3DFaceRelief(const std::string& name);
// The faces of the file as five-record polygons into the work file; the
// extents grow with every stored vertex. Nothing for a file shorter than 2
// bytes or one that cannot be opened.
void ReadDxf3DFaceFile(const std::string& name, const std::string& workName,
                       TBox3DRec& extents);
// A new relief for the extents, then every face polygon scanned into it,
// gaps filled, the median applied and the raster merged; true when the
// faces made the new relief. A cancelled form shows `areaBefore` again.
[[nodiscard]] bool RasterizeFacePolygons(const std::string& workName, const TBox3DRec& extents,
                                         const TBoxRec& areaBefore);
// Every face of the polygon file into the raster (row 0 at the bottom).
void ScanFacePolygons(const std::string& workName, TReliefRaster& raster);
// The new relief over the proposed box with a quarter of the proposed
// cells; the work area becomes the new relief's only once it is made.
// Cancelled: pending error code 1.
void AskReliefForBox(float& heightRange, float& lowestZ, const TBoxRec& proposed);
// The work area as before an import, and the relief shown in it.
void ShowWorkAreaAgain(const TBoxRec& remembered);
// AskReliefForBox over the work area an import proposes; a cancelled form
// puts the work area `areaBefore` back and shows it (pending error code 1
// stays): false then.
[[nodiscard]] bool AskReliefOrShowAreaAgain(float& heightRange, float& lowestZ,
                                            const TBoxRec& proposed, const TBoxRec& areaBefore);
// The scanned raster's gaps filled, the median applied and the raster
// merged as the new relief; true when it was (no Escape, no failed write).
[[nodiscard]] bool MergeFacetRaster(TReliefRaster& raster);

// A facet import (DXF faces, STL) from the work area it proposes on: that
// work area and the new relief stand only once the faces are merged.
// Stopped after the new relief is made (Escape, a failed write, a raster
// that could not be had), the relief kept with it comes back with its
// objects' rasters and the work area as before is shown again, as a
// cancelled form leaves them.
class TFacetImport {
 public:
  explicit TFacetImport(const TBoxRec& areaBefore) : areaBefore_(areaBefore) {}
  TFacetImport(const TFacetImport&) = delete;
  TFacetImport& operator=(const TFacetImport&) = delete;
  // MergeFacetRaster; when it fails, the relief and the work area as they
  // were.
  [[nodiscard]] bool Merge(TReliefRaster& raster);

 private:
  TBoxRec areaBefore_;
  TKeptReliefScope replaced_;
};
// The middle of three values.
int16_t MedianOfThree(int16_t a, int16_t b, int16_t c);
// First and last row by the row median, inner rows by the median of the
// cell above (filtered), the row median and the cell below. Nothing while
// the pending error code is set.
void MedianFilter3Raster(TReliefRaster& raster);

// --- Writing --------------------------------------------------------------------------

// Asks for a .DXF (folder section 11) and writes the current relief.
void ExportReliefDxfCommand();
// One 3DFACE per cell pair of neighbouring rows; false when the file could
// not be written whole (an older file of that name stays).
bool WriteReliefDxfFaces(const std::string& reliefName, const std::string& dxfName);
// Code and value, each ended by CR LF; nothing for an empty code.
void WriteDxfGroup(TFacetExport& out, const std::string& code, const std::string& value);
// A real with four decimals and no padding.
std::string DxfReal(double value);
// "3Pkte. x 2Pkte. / 3.0000mm x 4.0000mm".
std::string DxfSizeLine(const TReliefHeader& header);
// The adaptive writer's frame: comments with the name and the size line,
// then the ENTITIES section; the tail closes it and the file.
void WriteDxfHead(TFacetExport& out);
void WriteDxfTail(TFacetExport& out);
// One quad of the tessellation as a 3DFACE; the face count grows by one.
void WriteDxfQuadFace(TFacetExport& out, int32_t c0, int32_t r0, int32_t c1, int32_t r1);

}  // namespace zarn
