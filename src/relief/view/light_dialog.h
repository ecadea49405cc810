// The light dialog of the shaded render: two light angles moved in steps of
// 10 degrees with a block of eight arrow buttons (held, they repeat), and
// the light distance in a number spinner. Kept in settings section 5.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn {

inline constexpr size_t kLightAngleXByte = 95;    // float, degrees
inline constexpr size_t kLightAngleYByte = 99;    // float, degrees
inline constexpr size_t kLightDistanceByte = 103; // float, mm

inline constexpr uint8_t kLightAccepted = 12;

#pragma pack(push, 1)
struct TLightRec {
  uint8_t Result = 0;  // 0 cancelled, 12 accepted
  float X = 0, Y = 0, Z = 0;
};
#pragma pack(pop)

// The light point of the angles (degrees) and the distance:
// (-sin WX * A, -sin WY * A, A).
void LightPoint(float wx, float wy, float a, TLightRec& light);

// On entry Z := the stored distance and the result 0; on OK the point and
// the section are written, on cancel nothing.
void RunLightDialog(TLightRec& light);

}  // namespace zarn
