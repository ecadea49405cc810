// Third stage of the offset engine: the region boundaries that the second
// stage left for the largest distance D are cut at a distance r <= D. The
// pieces of the offset (or, without crossings only, the centre-line path of
// a V-shaped tool) are written in segment order; the piece assembly joins
// them into closed contours.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Where the offset pieces go before they are assembled.
inline constexpr const char* kOffsetPiecesFile = "VekAR2.TMP";
inline constexpr const char* kCornerPiecesFile = "VekAR1.Eck";
inline constexpr const char* kCornerContoursFile = "VekAR12.TMP";

// Spacing of the second output's points by index 1..5.
float OffsetSpacing(int16_t index);

// Cuts the prepared regions at r (level r / D). side and D as given to
// PrepareContourOffset. With a > 0 everything goes to the second output: the
// pieces of the offset at a that the offset at r does not reach (the corners
// a larger tool leaves); the result stays empty. crossingsOnly 1 writes the
// offset pieces, 0 also the boundary points below the level (Z = their
// level ratio). pen >= 0 draws what is written. Sets no pending code.
void OffsetContours(const std::string& second, const std::string& result, uint8_t side,
                    float maxDistance, float distance, float secondDistance,
                    uint8_t crossingsOnly, int16_t pen, int16_t spacingIndex);

// OffsetContours into "VekAR2.TMP" (crossings only), then the pieces
// assembled into the target with the join distance r.
void OffsetAndAssemble(const std::string& name, const std::string& target, uint8_t side,
                       float maxDistance, float distance, uint8_t unused, int16_t pen);

// The corner pieces of the offset at a that the offset at r leaves,
// assembled into "VekAR12.TMP".
void OffsetCornerPieces(uint8_t side, int16_t pen, int16_t spacingIndex, float maxDistance,
                        float distance, float secondDistance);

}  // namespace zarn
