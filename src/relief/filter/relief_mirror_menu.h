// The relief module's mirror menu (code 1738): mirror the current relief in
// X, Y, Z or X and Z, or turn it a quarter either way; and the mirror of any
// relief file in place that other relief tools call.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

void ReliefMirrorMenu();
// Mirrors the file in place by kind 1 to 4, the previous contents kept as
// RELAR0.BAK (current relief) or <name>.BAK; the mirrored file's own range
// is rescanned, and the current relief redrawn.
void MirrorRelief(const std::string& fileName, uint8_t kind);
// Streams a 16-bit relief into the target mirrored by kind 1 to 4: a Z
// mirror makes h max + min - h (-h when max - min is 32768 or more) and
// leaves empty cells empty. Header unreadable, target not made or a row
// written short: error text 8 and pending error code 102; a source that
// cannot be opened: nothing.
void MirrorReliefFile(const std::string& sourceName, const std::string& targetName,
                      uint8_t kind);
// The rows in reverse order, silently; nothing without a readable header.
void ReverseReliefRows(const std::string& sourceName, const std::string& targetName);
// A quarter turn of the current relief: +90 degrees for direction 1,
// -90 degrees for 0. A result written short gives the relief back, text 8.
void TurnReliefCommand(uint8_t direction);

}  // namespace zarn
