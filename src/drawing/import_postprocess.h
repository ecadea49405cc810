// Preparing imported element files for the drawing: curve-definition records
// expanded into points, an import split over the layer files, and the depths
// of an imported path shifted so that its lowest point lies at 0.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Flags of ExpandCurveRecords.
constexpr uint8_t kExpandAs3D = 1;        // generated points as op 12
constexpr uint8_t kExpandCloseArcs = 2;   // arcs ending near the contour start close onto it

// Turns every curve-definition record of the source (arcs, ellipses, Bezier
// curves, splines, B-splines) into point records in the target, drawing the
// points in the colour. A confirmed Esc between blocks stops the expansion.
// The target is replaced in one step; when it cannot be written it keeps
// its old content and the pending error code becomes 1011.
void ExpandCurveRecords(const std::string& source, const std::string& target, int16_t colour,
                        uint8_t flags);

// A layer number reduced into 0 .. HighestLayer - 1 (0 when HighestLayer is 0).
int16_t ReduceLayerNumber(float x);

// Splits an imported file over the layer files at its layer switches; the
// tool names of its tool records may become the names of the tools of the
// same numbers as the layers.
void DistributeImportToLayers(const std::string& name);

// Offers to move the depths when the file's lowest Z lies off 0.
void OfferLowerDepths(const std::string& name, int16_t layer);
void AskLowerDepths(const std::string& name, int16_t tool, float x);
// Asks (texts 1673 and 1674, the shift in mm with three decimals) whether
// the depths of the file are to be shifted by -shift; yes rewrites the
// depths of its 3D draws and moves (ops 12 and 27) so. The layer names the
// drawing layer the file belongs to.
void OfferDepthShift(const std::string& name, int16_t layer, float shift);
// Rewrites the file with every depth shifted by -x, based on the tool's
// plunge depth.
void LowerDepths(const std::string& name, int16_t tool, float x);

}  // namespace zarn
