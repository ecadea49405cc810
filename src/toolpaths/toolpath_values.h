// The toolpath values shared by the cycle writers, the contour machining
// commands, lead moves and holding tabs: settings section 35, of which the
// toolpath generators read the end-stretch feed, the ramp and the tabs.
#pragma once

#include <cstdint>

namespace zarn {

inline constexpr int16_t kToolpathValuesSection = 35;
inline constexpr uint16_t kToolpathValuesSize = 85;

struct TToolpathValues {
  float EndFeedPercent = 100.0f;  // byte 24: feed of the end stretch in percent
  float EndLength = 0.0f;         // byte 28: length of the end stretch
  float RampAngle = 20.0f;        // byte 32: degrees
  uint16_t TabCount = 0;          // byte 45
  float FirstTabAngle = 90.0f;    // byte 47: degrees
  float TabWidth = 3.0f;          // byte 51: added to the tool diameter
  float TabThickness = 0.2f;      // byte 55
};

// The fields above from the settings image.
TToolpathValues ReadToolpathValues();

}  // namespace zarn
