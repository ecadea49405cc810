// The simulated milling of a toolpath file into a relief, in the least form
// the raster module needs until the relief-construction module brings the
// milling simulation: the relief is shown with the toolpath layers drawn
// over it. Move it to its own unit (and delete it here) when that is built.
#pragma once

#include <string>

namespace zarn {

// When the path file holds records: the current relief in the stored view
// (view type 7) with the toolpath layers over it. The 3D flag and the
// simulation value are kept for the real simulation.
void SimulateToolpathRelief(const std::string& pathFile, bool view3D, float simulationValue);

}  // namespace zarn
