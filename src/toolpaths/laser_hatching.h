// Command 710: laser engraving of the selected contours (or the current
// layer's sign texts): the region inside the contours, or the work area
// outside them, filled with lines at the laser's line spacing in one to six
// directions, optionally after a small contour offset and with the
// contours as outline, written into a target layer behind a laser tool.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/record_defaults.h"
#include "toolpaths/hatch_command.h"
#include "toolpaths/layer_clearing.h"

namespace zarn {

inline constexpr const char* kLaserContoursFile = "VekAR3.TMP";
inline constexpr const char* kLaserOffsetFile = "VekAR8.TMP";

// Byte offsets in section 32 of the laser's own fields.
inline constexpr size_t kLaserParameterSetOffset = 64;  // int16, 1..16
inline constexpr size_t kLaserLineSpacingOffset = 66;   // f32, 0.01..0.5

int16_t LaserParameterSet(const TContourMillParamRec& rec);
float LaserLineSpacing(const TContourMillParamRec& rec);

// The hatch angle of direction k of n, in radians: k pi / n.
float LaserDirectionAngle(int k, int n);
// "Laser ", n and the words for "direction(s)".
std::string LaserToolName(int n);

// The hatch of one direction: HatchContours. Tests may put a failing step
// here to see how a failing direction is handled.
using LaserHatchStep = std::function<void(const std::string& pointFile, const std::string& lineFile,
                                          int16_t colour, THatchParamRec& params, uint8_t& code)>;
extern LaserHatchStep LaserDirectionHatch;

// What one laser run carries from step to step.
struct TLaserJob {
  THatchSettingsRec Hatch{};
  TContourMillParamRec Milling{};
  TToolRec Tool{};
  TBoxRec PathBox{};
  TBoxRec ContourBox{};
};

// Reads sections 32 and 24, builds the laser tool and runs the dialog; on
// OK stores the fields, writes section 32 and then section 24. Exit code 3
// when cancelled.
void LaserSettingsDialog(THatchSettingsRec& hatch, TContourMillParamRec& milling, TToolRec& tool,
                         uint8_t& exitCode);
// Fills VekAR3.TMP with the contours to hatch: the oriented source as it
// is, or offset by the contour offset of section 32.
void LaserContourOffset(const TContourMillParamRec& milling, const TToolRec& tool, TBoxRec& box);
// Hatches the file in the job's directions into its target layer's file;
// a direction whose hatch fails is reported and the others still hatched.
void LaserHatchDirections(const std::string& file, TLaserJob& job);

void LaserDirections();

}  // namespace zarn
