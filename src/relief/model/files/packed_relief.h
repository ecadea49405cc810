// The packed relief file (.ZRP): a tagged header and the rows as small
// differences, runs of equal values, single values or raw rows, each row
// possibly a one-byte repeat of the row before. Little-endian throughout.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Packs a 16-bit relief file into a packed file (created or replaced). A
// source without a complete header writes nothing. Progress over the rows;
// Esc after a row, when confirmed, ends the file there (shorter but valid).
void PackRelief(const std::string& sourceName, const std::string& targetName);
// The same; true only when every row reached the target (no abort, no
// failed write), so that a save can tell a complete file from a broken one.
bool PackReliefComplete(const std::string& sourceName, const std::string& targetName);

// Unpacks a packed file into a 16-bit relief file (created or replaced).
// A packed file of 0 or 1 bytes writes nothing. The target always holds
// the header's rows: rows the stream does not hold, the cells of a row cut
// short ("Fehler!" once) and rows after an Esc abort are 0. A header flag
// 255 makes the range that of the cells written. A header that declares
// more cells than a relief raster may hold is refused (text 4105): nothing
// is written and the result is false.
bool UnpackPackedRelief(const std::string& packedName, const std::string& targetName);

}  // namespace zarn
