// The outlines of a Windows metafile: polylines, polygons and
// poly-polygons become contours appended to the target element file;
// everything else in the metafile is passed over.
#pragma once

#include <string>

namespace zarn {

// Import entry (command 3018): asks for the metafile (".WMF", last import
// folder) and reads it into the target.
void ImportWmf(const std::string& target);
// Reads the outlines into the target. A damaged record (a size below the
// record head) ends the reading with error text 58; what was read stays.
void ReadWmfFile(const std::string& metafile, const std::string& target);

}  // namespace zarn
