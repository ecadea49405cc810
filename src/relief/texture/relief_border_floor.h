// File-to-file remaps of whole reliefs: widening a relief by a border of
// whole cells (16-bit and float relief files), the floor of the current
// relief (command 1789: every cell below a chosen height raised to it, the
// top placed at Z 0) and the rebase of a 16-bit relief file (heights moved
// down by a base and held to a top, halved when the span passes 16 bits).
//
// The border and the rebase report through the relief state word only
// (ReliefState: 0 ok, 1 stopped with Esc, 2 an unreadable header, 4 too
// many columns or rows, the quiet file layer's codes for I/O failures); a
// target they could not finish is deleted, never left shorter than its
// header says.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Edge mode 'J' repeats the edge cells outwards (the top and bottom border
// rows repeat the first and last widened rows); any other mode fills the
// border with the fixed height in mm, held to the header's range. c =
// Round(width / cell X) columns and n = Round(width / cell Y) rows, each at
// least 1, on every side; the origin moves by c cells left and n down.
// State 4 and no target beyond 32768 columns.
void ExtendReliefBorder(const std::string& sourceName, const std::string& targetName,
                        char edgeMode, float fixedHeight, float borderWidth);
// The float twin: one count r = Round(width / cell X) (at least 1) for both
// directions; the fixed height is a float height in mm, not held; the
// header's range is kept.
void ExtendFloatReliefBorder(const std::string& sourceName, const std::string& targetName,
                             float borderWidth, float fixedHeight, char edgeMode);

// Command 1789: the floor in mm or in percent of the relief's range.
void ReliefFloorCommand();
// The floor height in mm above the Z offset, asked in percent or in mm of
// the current relief's range and made relative to its lowest point; false
// when the value window was cancelled.
bool AskFloorHeight(uint8_t inPercent, float& floor);
// Every cell at or below Round(floor / step) (held to the header's range)
// takes that count; it becomes the header's min and the Z offset puts the
// highest cell at Z 0. The raised relief is written through a temporary
// file: a relief shorter than its header (error text 28) or a write that
// fails (text 8, a full disk) leaves the file byte for byte as it was.
// True when the raised relief is in place.
bool RaiseToFloor(const std::string& reliefName, float floor);

// Copies a 16-bit relief file with every cell lowered by the base and held
// to 0..top - base (-1 for cells at or below the base with empty below).
// A span above 32767 halves the relief first: cells, span and base divided
// by 2 (truncated towards zero), the height step doubled. The header gets
// min 0 (or -1) and max the span; Esc with confirmation stops (state 1).
void RebaseReliefHeights(const std::string& sourceName, const std::string& targetName,
                         int32_t base, uint8_t emptyBelow, int32_t top);

}  // namespace zarn
