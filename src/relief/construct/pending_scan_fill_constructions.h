// The scan-filled constructions over closed contours that the relief module
// reaches before their units arrive: each shows the "not available" note.
// Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1721 (three points), 1777 (four)
void ReliefPlaneCommand(uint8_t isNew, uint8_t threePoints);
// Code 1725
void ProfileLineCommand(uint8_t isNew);
// Code 1723
void EdgePlateauCommand(uint8_t isNew);
// Code 1800
void ContourBeadCommand(uint8_t isNew);
// Code 1729
void AxisProfileCommand(uint8_t isNew);
// Code 1717
void LineBlendCommand(uint8_t isNew);

}  // namespace zarn
