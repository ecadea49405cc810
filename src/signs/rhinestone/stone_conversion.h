// A finished layer of stone points turned into what is cut: a circle of the
// stone's diameter around each point, or a drilling cycle (a small round
// pocket when the hole is wider than the tool) at each point behind one
// drilling header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "signs/rhinestone/rhinestone_params.h"

namespace zarn {

inline constexpr int16_t kTextNotStones = 3955;
inline constexpr int16_t kTextHoleNarrow = 1425;

// A move to (d / 2, 0) and the draw records of the full circle of radius
// d / 2 about the origin, starting at angle 0.
std::vector<TElementRec> StoneCircleTemplate(float diameter);

// Replaces every stone point of the layer file by the circle of the
// diameter about it. A layer that holds anything but stone points is left
// as it is and the result is false.
bool StonesToCirclesInLayer(const std::string& layerFile, float diameter);
bool StonesToCircles(const TRhinestoneParamRec& p);

// The prepared tool of the drilling conversion.
struct TStoneDrill {
  TToolRec Tool{};        // plunge depth at least 0.001
  int16_t ToolIndex = 0;
  float Radius = 0.0f;    // cutting radius at the plunge depth
};
TStoneDrill PrepareStoneDrill(int16_t toolIndex);

// Rewrites the layer file as one drilling block: a header of machining
// kind 70 for the tool and a cycle at every stone point. A hole narrower
// than the tool by more than 0.001 shows warning 1425 and every hole is
// drilled plain. False (nothing changed) for a layer that is not only
// stones, or when a cycle could not be written (its write error shown).
bool StonesToDrillCyclesInLayer(const std::string& layerFile, int16_t colour, float diameter,
                                const TStoneDrill& drill);
bool StonesToDrillCycles(const TRhinestoneParamRec& p);

// Appends the cycle at one point to the file: plain pecking when the
// clearance c is 0.001 or less, else a round pocket of outer radius c.
// False when it did not arrive whole (cut back off, its write error shown).
[[nodiscard]] bool DrillCycleAtStone(const std::string& file, int16_t colour, float x, float y, float c,
                       const TStoneDrill& drill);

}  // namespace zarn
