// Joins the short pieces the offset stage writes into closed contours:
// closed pieces are copied, pieces whose ends meet within the join distance
// are chained and closed, and what is left is chained to the nearest free
// piece and closed with a straight line.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

constexpr int32_t kAssemblyNoData = 100;
constexpr int32_t kAssemblyTooManyPieces = 101;
constexpr int32_t kAssemblyPieceLeft = 102;
constexpr int32_t kAssemblyPiecesMax = 65536;

// Pieces file into the target (created anew, all Z = 0). Sets the pending
// code 100 (fewer than 4 records in or out), 101 (too many pieces) or 102 (a
// piece left unwritten); never clears it, and writes nothing when it is
// above 0 on entry.
void AssemblePieces(const std::string& pieces, const std::string& target, uint8_t unused,
                    float joinDistance);

}  // namespace zarn
