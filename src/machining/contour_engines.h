// Start-up wiring of the contour engines into the hooks through which the
// lower subsystems call them.
#pragma once

namespace zarn {

// Installs ChainContours, OptimizeVectorFile and CheckContourCrossings into
// the contour check hooks.
void InstallContourEngines();

}  // namespace zarn
