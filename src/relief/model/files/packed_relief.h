// The packed relief file (.ZRP): a tagged header and the rows as small
// differences, runs of equal values, single values or raw rows, each row
// possibly a one-byte repeat of the row before. Little-endian throughout.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/files/relief_header.h"

namespace zarn {

// Packs a 16-bit relief file into a packed file (created or replaced). A
// source without a complete header writes nothing. Progress over the rows;
// Esc after a row, when confirmed, ends the file there (shorter but valid).
void PackRelief(const std::string& sourceName, const std::string& targetName);
// The same; true only when every row reached the target (no abort, no
// failed write), so that a save can tell a complete file from a broken one.
bool PackReliefComplete(const std::string& sourceName, const std::string& targetName);

// How an unpack ended. Nothing is shown here but the refusal of a relief
// too large (text 4105): each caller says what the outcome means for it.
enum class TUnpacked {
  Whole,        // every row the header promises came from the stream
  CutShort,     // the stream ended early or a row broke off: the missing
                // cells are 0, the target still has the header's size
  Stopped,      // Esc: the rows after it are 0
  Unreadable,   // missing, or 0 or 1 byte: nothing written
  TooLarge,     // more cells than a raster may hold (text 4105): nothing written
  WriteFailed,  // the target could not be written whole (a full disk)
};

// Unpacks a packed file into a 16-bit relief file (created or replaced). A
// header flag 255 makes the range that of the cells written.
TUnpacked UnpackPackedRelief(const std::string& packedName, const std::string& targetName);

// The tagged header of a packed file as it stands, without repairs; false
// when the file cannot be read or holds less than two bytes.
bool ReadPackedReliefHeader(const std::string& packedName, TReliefHeader& header);

}  // namespace zarn
