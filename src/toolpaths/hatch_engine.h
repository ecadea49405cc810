// The hatch engine: closed contours in a point file are cleared by parallel
// lines at a fixed step, inside the contours by the even-odd rule (islands
// are left out) or in a box outside them. Lines may run at an angle, keep a
// distance from the contour along the line, alternate their direction and
// be linked into zig-zag chains where the link crosses no contour.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

#pragma pack(push, 1)
struct THatchParamRec {
  float MinX;
  float MaxX;
  float MaxY;
  float MinY;
  float Step;             // distance between lines, above 0
  float Offset;           // distance each line end keeps from the contour, along the line
  float Angle;            // radians, counter-clockwise from X; |Angle| below 2 pi
  uint8_t BoxFromContours;  // 1 hatch inside the contours, 0 the given box outside them
  uint8_t Linked;           // 1 chains through HELP.TMP
  uint8_t GroupFlag;        // kept for callers, not read here
  uint8_t OneDirection;     // unlinked: 1 every line towards +X
};
#pragma pack(pop)
static_assert(sizeof(THatchParamRec) == 32);

// Hatch codes.
constexpr uint8_t kHatchDone = 0;
constexpr uint8_t kHatchAborted = 3;
constexpr uint8_t kHatchOutsideBox = 20;
constexpr uint8_t kHatchNoData = 21;
constexpr uint8_t kHatchBandOverflow = 23;
constexpr uint8_t kHatchTooManySegments = 24;
constexpr uint8_t kHatchBadAngle = 25;

inline constexpr const char* kHatchLinkFile = "HELP.TMP";

// Hatches the contours of the point file (9-byte records, rotated in place
// when an angle is given, the box rectangle appended in outside mode with an
// angle) into the line file (created anew once the checks pass). colour >= 0
// draws in that colour. A step that is not above 0, or so small that the box
// would take more than ten million lines, gives code 21 and writes nothing.
// The record returns the box used.
void HatchContours(const std::string& pointFile, const std::string& lineFile, int16_t colour,
                   THatchParamRec& params, uint8_t& code);

// The contours' own box hatched inside, the lines linked into zig-zags at
// angle 0 with the end distance; returns the code.
uint8_t HatchInsideContours(const std::string& pointFile, const std::string& lineFile,
                            int16_t colour, float step, float endDistance);

}  // namespace zarn
