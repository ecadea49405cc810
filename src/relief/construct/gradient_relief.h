// The height gradient ("VERLAU", module command 1728): the inside of one
// closed contour sloped from a reference height at a reference (a vertex,
// an edge or a run of edges of the contour, marked in the outline itself)
// to a contour height at the rest of the contour. Each cell's height is
// interpolated along the line from its nearest reference point through the
// cell to the contour.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Z of the reference marks (op 12 records at the first and last vertex of
// the reference run).
inline constexpr float kReferenceStartMark = -1.0f;
inline constexpr float kReferenceEndMark = -2.0f;

// The work lists of one computation, from the outline's records.
struct TGradientLists {
  std::vector<TElementRec> Contour;    // every record but the marks; Z the heights
  std::vector<TElementRec> Reference;  // the reference vertices at the reference height
};
TGradientLists GradientLists(const std::vector<TElementRec>& outline, float referenceHeight,
                             float contourHeight);
// The count of records between the start and the end mark, at most 3; 0
// without a start mark.
int32_t ReferenceKind(const std::vector<TElementRec>& outline);

// The height at point (x, y); 0 when the line from the nearest reference
// point through the point meets no contour edge or one below 0.
double GradientHeightAt(const TGradientLists& lists, double x, double y);

// The reference pickers on a closed outline of more than 3 records (false
// and nothing changed otherwise): the marks put around the vertex nearest to
// (x, y), around the edge nearest to it, or around the run of edges from the
// edge nearest to the first point to that nearest to the second, the
// outline rotated so that no mark falls on its start.
bool MarkVertexReference(std::vector<TElementRec>& outline, float x, float y);
bool MarkEdgeReference(std::vector<TElementRec>& outline, float x, float y);
bool MarkRunReference(std::vector<TElementRec>& outline, float x1, float y1, float x2, float y2);

// The clicks of the pickers: false when the user ended without a left
// click. Tests replace it.
using TGradientClick = std::function<bool(float& x, float& y)>;
TGradientClick& GradientClickRoutine();
void ResetGradientClickRoutine();

// The surface for the contour in VekAR1.TMP into a construction raster,
// merged by the mode (nothing without reference marks).
void ComputeGradient(uint8_t mode, uint8_t show, float referenceHeight, float contourHeight);
// The same into a raster the caller made and merges.
void RaiseGradient(TReliefRaster& raster, bool show, float referenceHeight, float contourHeight);

void GradientCommand(uint8_t newObject);
void RecomputeGradient(int32_t n);

}  // namespace zarn
