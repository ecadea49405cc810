// Least forms of the relief-filter views that the export aids reach before
// their own module exists: each shows the "not available" note.
#pragma once

#include <string>

namespace zarn {

// The path file shown as a volume (also called PathVolumeView).
void VolumeViewCommand(const std::string& fileName);
// Code 1747: the 3D facet view of the current relief.
void ShowReliefFacetView();

}  // namespace zarn
