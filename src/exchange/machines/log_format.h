// The LOG text format of a family of engraving machines: a header block in
// braces, then objects of geometry lines (moves, draws, relative and polar
// moves, arcs, circles, curves) and tool lines (feeds, depths, speed, tool
// number and shape, colour). The import appends to the current layer with
// a toolpath header whenever the tool lines change the tool; the export
// writes a drawing or machining file.
#pragma once

#include <string>

#include "foundation/element_records.h"

namespace zarn {

// The name given to the tools the import builds.
inline constexpr const char* kLogToolName = "LOG tool";

// Import 3029: asks for the file, appends it to the current layer.
void ImportLogFile();
// Appends the file's geometry to the layer file; false when the file could
// not be read or the layer file not written.
bool ImportLog(const std::string& logFileName, const std::string& layerFileName);

// Export 3129: asks for the target and writes it.
void ExportLogFile(const std::string& elementFileName);
// extents: those of the element file (the header's SIZE line). False when
// stopped or a write failed (the target is then left as it was).
bool WriteLog(const std::string& elementFileName, const std::string& logFileName,
              const TBox3DRec& extents);

}  // namespace zarn
