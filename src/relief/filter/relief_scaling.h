// The size of the current relief: its scale menu (code 1740), the scale
// dialog in millimetres or percentages that rewrites only the header's cell
// sizes and height step, the height levels, and the doubling of the
// resolution. The same dialog in millimetres follows every picture import.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

inline constexpr uint8_t kScaleAccepted = 8;
inline constexpr uint8_t kScaleCancelled = 3;

// Code 1740: keepView 0 in the relief module (the dialog beside the relief
// information), 1 in the raster module (the dialog centred).
void ReliefScaleMenu(uint8_t keepView);
// Mode 'M' (sizes in mm) or 'S' (percentages): the dialog, then the header
// scaled and the view redrawn unless it was cancelled. No relief: nothing.
void ScaleReliefCommand(char mode, uint8_t keepView);
// Presets the values by the mode (the relief's frame in mm, or 100 %) and
// runs the dialog; exitCode 8 accepted, 3 cancelled.
void ScaleDialog(char mode, uint8_t keepView, float& x, float& y, float& z, uint8_t& exitCode);
// The same window on values given by the caller (percentages, 1 to 10000):
// the scale factors of the scale-mirror-tilt settings.
void ScalePercentDialog(float& x, float& y, float& z, uint8_t& exitCode);
// Mode 'M': cell X := x / (columns - 1), cell Y := y / (rows - 1), the
// heights to span z; other modes scale each by its percentage. Written back
// into the current relief file in place. A float relief has its heights
// rewritten through a temporary file: one shorter than its header (error
// text 28) or a write that fails (text 8) leaves the relief as it was.
void ScaleReliefHeader(char mode, float x, float y, float z);
// Step := height / (max - min) when max - min is 2 or more, else height.
void SetReliefHeightStep(float height);
// The field dialog of the number of levels (preset: the count range); the
// relief reduced to them unless cancelled.
void HeightStepsCommand();
void QuantizeReliefCommand(int32_t levels);
// Each count h := min + Round((h - min) / range x (levels - 1)), max :=
// min + levels - 1, through RELAR0.BAK. A flat relief (range 0) is left as
// it is. A result written short: the relief from before comes back, text 8.
void QuantizeRelief(int32_t levels);
// The file's cells doubled in both directions, its old contents in
// RELAR0.BAK.
void DoubleReliefResolution(const std::string& fileName);

}  // namespace zarn
