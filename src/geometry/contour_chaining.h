// Chaining the loose pieces of an element file (each a move-to and its
// draw-tos) into contours: pieces whose ends meet within a tolerance are
// joined, turned round when needed; closed outlines become single closed
// contours, and the open ones that remain are counted.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Engine codes of the chaining.
constexpr int32_t kChainTooFewRecords = 100;
constexpr int32_t kChainTooManyPieces = 101;
constexpr int32_t kChainShortWrite = 102;

// Flags of ChainContours.
enum ChainFlags : uint16_t {
  kChainBridgeGaps = 0x01,  // a gap of 0.001 or more is bridged by a draw-to
  kChainNoWarning = 0x02,   // no warning about open ends
  kChainRepeated = 0x04,    // chain again with a growing tolerance
};

// Chains the file in place: open contours first, then the closed ones,
// oriented (outer boundaries counter-clockwise, holes clockwise). Below
// 0.0005 the tolerance grows from 0.01 by factors of 4 up to 10.24 until no
// open end remains. The progress byte shows a progress bar and draws each
// chain (colour 13 closed, 14 open). Errors are shown; the pending error
// code is 0 afterwards. Work files VekAR2.TMP and VekAR3.TMP stay behind.
// False when a write of the file came up short (the user told).
bool ChainContours(const std::string& name, uint16_t flags, uint8_t progress, float tolerance);
// Repeated chaining with bridging from 0.01 up to 1, no progress, no
// messages; any error code is cleared silently. False when the closed
// chains could not be written back into the file (it then lacks them).
[[nodiscard]] bool ChainContoursQuiet(const std::string& name);

}  // namespace zarn
