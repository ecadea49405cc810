// The release taper: the walls of a raised relief get a taper angle (the
// tool-shape offset of a cone on the relief mirrored in Z), and the relief
// can stand on a base whose outer wall also slopes. Settings section 48
// keeps the values; the tool correction shares its kernel byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zarn {

inline constexpr int16_t kTaperSection = 48;

#pragma pack(push, 1)
struct TTaperValues {
  float Angle;         // degrees, 0 to 45
  float BaseHeight;    // mm, 0 to 1000
  int16_t Walls;       // 0 or 1
  int16_t KernelKind;  // the dialog writes 2
  int16_t Slope;       // 0 or 1
  int16_t Border;      // 0 or 1
  uint8_t Rest[5];
};
#pragma pack(pop)
static_assert(sizeof(TTaperValues) == 21);
static_assert(offsetof(TTaperValues, Walls) == 8 && offsetof(TTaperValues, Slope) == 12);

// Scores rows k x rows / 6 (k = 1..5): 0 when an end cell is at least
// min + (max - min) / 10, 1 when no inner cell lies above both ends (or the
// row has at most 2 cells), else 2; a score of 6 or more passes. Otherwise
// the user is asked (text 2344, text 15).
bool TaperShapeCheck(const std::string& reliefName);
// The score alone (-1: the relief cannot be read).
int32_t TaperShapeScore(const std::string& reliefName);
// The field dialog; false when cancelled.
bool TaperDialog(TTaperValues& values);
// Lowers the floor of the relief in RELAR0.BAK by h into the current
// relief: cells within one height step of the floor drop by h, the height
// step fits the new range; the others keep their heights in mm. The frame's
// lowest Z (with the Z offset) is returned in z1. A relief that cannot be
// read whole (error text 28) or a lowered relief that cannot be written
// (text 8) leaves the relief as it was, the pending error code 1 and false.
bool LowerReliefFloor(float h, float& z1);
// Code 1779; true when it ran.
bool ReliefTaperCommand();

}  // namespace zarn
