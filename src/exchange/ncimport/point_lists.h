// Import code 3019, the "Import Mastercam" menu: the NCI import in 3D and
// in 2D, and two point lists written as text (.DOC: three numbers a line;
// .FIA: X, Y and Z words, M starting a new contour), appended to the
// current layer file as polylines with a depth at every point.
#pragma once

#include <string>

namespace zarn {

// The least distance in X or in Y between two points written.
inline constexpr double kPointListSpacing = 0.005;

void ImportMastercamMenu();

// The file choice and the reading; true when a file was chosen.
bool ImportDocPoints(const std::string& target);
bool ImportFiaPoints(const std::string& target);

// The readers. False when nothing was written (error text 42 shown for an
// empty file or one that gave no point).
bool ReadDocPoints(const std::string& file, const std::string& target, double spacing);
bool ReadFiaPoints(const std::string& file, const std::string& target, double spacing);

}  // namespace zarn
