// The toolpath values shared by the cycle writers, the contour machining
// commands, lead moves, holding tabs and the drilling patterns: settings
// section 35, one packed record; the toolpath generators read the
// end-stretch feed, the ramp and the tabs of it.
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

// Settings section 35 as one record (byte offsets in brackets).
struct TMachiningValues {
  float CounterboreDepth = 0.5f;     // [0]
  float CounterboreDiameter = 5.0f;  // [4]
  float ConeAngle = 90.0f;           // [8] degrees
  float HoleDiameter = 3.2f;         // [12]
  float Pitch = 0.5f;                // [16] helix, mm per turn
  uint16_t Tool = 0;                 // [20]
  uint16_t TargetLayer = 0;          // [22]
  float EndFeedPercent = 100.0f;     // [24]
  float EndLength = 0.0f;            // [28]
  float RampAngle = 20.0f;           // [32] degrees from the vertical
  uint8_t Direction = 1;             // [36] milling direction 1 or 2
  float DrillFeedPercent = 100.0f;   // [39]
  uint16_t PeckType = 1;             // [43]
  int16_t TabCount = 0;              // [45]
  float FirstTabAngle = 90.0f;       // [47]
  float TabWidth = 3.0f;             // [51]
  float TabThickness = 0.2f;         // [55]
};
TMachiningValues ReadMachiningValues();
// Writes the fields back over the section; its other bytes stay.
void WriteMachiningValues(const TMachiningValues& v);

}  // namespace zarn
