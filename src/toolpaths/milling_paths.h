// Milling-path types (command 700): the selected contours become a path of
// one kind — a copy, contour-parallel clearing, several parallel contours,
// an offset path, corner paths, one parallel contour at a signed distance,
// or corners rounded by successive tool-radius corrections — appended to a
// target layer behind an optional toolpath header (machining kind 50).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

// The fields of settings section 32 this command uses.
struct TMillingPathValues {
  int16_t Tool = 0;         // byte 0: -1 none
  float Value1 = 0;         // byte 2: distance or step
  int16_t Layer = 16;       // byte 26: target layer
  uint8_t Remove = 'N';     // byte 28: remove the source contours
  int16_t Type = 1;         // byte 40: path type
  float Value2 = 0;         // byte 42: total width (type 3)
  uint8_t SaveWithTool = 'J';  // byte 46
};
TMillingPathValues ReadMillingPathValues();
void WriteMillingPathValues(const TMillingPathValues& v);

void MillingPathMenu();  // code 700

// Edits and saves the values; exit code 3 when cancelled. With save with
// tool "N" the working copy's tool becomes -1 (the saved one stays).
void MillingPathDialog(TMillingPathValues& v, TToolRec& tool, uint8_t& exitCode);
// The type menu at (x, y); a positive choice replaces the type.
void PathTypeMenu(int16_t x, int16_t y, int16_t& type);
// The type's name (texts cut to 8 characters; "   Error" outside 1..7).
void PathTypeName(int16_t type, std::string& text);

// The kinds that append to the file of CurrentLayer.
// Each false when its path could not be written whole (the user told, the
// layer as it was).
[[nodiscard]] bool MultiParallelPaths(float value1, float value2);
[[nodiscard]] bool StrokeParallel(float value1);
[[nodiscard]] bool CornerRoundOutIn(float value1);
// Type 8: each closed contour of the file rounded on its own; false when a
// rounded contour could not be written whole (the user told).
[[nodiscard]] bool CornerRoundContours(const std::string& fileName, float cornerAngle,
                                       float value1);

}  // namespace zarn
