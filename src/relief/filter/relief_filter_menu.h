// The relief module's filter menu (code 1741) and its commands: spike
// removal, median filter, smoothing 5 x 5 and 7 x 7, refining, curvature
// limit, ball offset, and the tool closing that fills what a flat or ball
// tool cannot reach. Each filter keeps the relief before it as RELAR0.BAK;
// a filter that writes no relief (too small, unreadable, Escape, a failed
// offset) brings that backup back, so the relief is exactly as before.
//
// The tool closing has names of its own: ToolCorrection and
// ToolCorrectionCommand are the 2D contour offset commands.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/field_dialogs.h"

namespace zarn {

struct TMenuRec;

// Settings section 48 (the taper dialog shares it): its first 21 bytes are
// read and written, the closing's fields in bytes 10-11 (kernel mode), 16-19
// (tool radius, f32) and 20 (0 flat cylinder, 1 ball).
inline constexpr int16_t kToolClosingSection = 48;
inline constexpr uint16_t kToolClosingBytes = 21;
inline constexpr size_t kClosingModeByte = 10;
inline constexpr size_t kClosingRadiusByte = 16;
inline constexpr size_t kClosingShapeByte = 20;

// The dialogs the commands ask through; tests answer them. Defaults: the
// real ones.
struct TReliefFilterDialogs {
  std::function<void(TMenuRec&)> RunMenu;
  std::function<void(const std::string& title, const std::string& label, float& value,
                     uint8_t& exitCode)>
      AskOneValue;
  std::function<void(const std::string& caption, int16_t row, float& value, float min,
                     float max, float step, uint8_t& exitCode)>
      AskRealSpinner;
  std::function<void(const std::string& title, TFieldDescArray& fields, uint16_t count)>
      RunFieldDialog;
};
TReliefFilterDialogs& ReliefFilterDialogs();
void ResetReliefFilterDialogs();

void ReliefFilterMenu();
void RemoveSpikesCommand();
void MedianFilterCommand();
// Kernel 5 or 7; also the raster-picture module's smoothing.
void SmoothReliefCommand(uint8_t kernel);
void RefineReliefCommand();
void LimitCurvatureCommand();
// The curvature limit of the current relief with radius value x.
void LimitCurvature(uint8_t redraw, float x);
void BallOffsetCommand();
// The tool-shape offset of the current relief with a ball of the radius
// (mm); a failed offset leaves the relief as it was.
void BallOffset(uint8_t kernelMode, float radius);
// Item 8: the dialog, then the closing; a failed step brings RELAR0.BAK
// back.
void ReliefToolClosingCommand();
// The closing dialog: radius 0.01..10 mm, shape, kernel mode (2 full, 3
// separable); true when confirmed.
bool AskToolCorrection(float& radius, int16_t& kernelMode, uint8_t& shape);
// The closing itself, on the current relief widened by the radius on every
// side and cut back afterwards. The module mode is 1 again on every way out.
void ReliefToolClosing(uint8_t kernelMode, uint8_t shape, uint8_t redraw, float radius);
// One tool-shape offset with a flat cylinder (shape 0) or ball (1); a
// failure shows its message and sets the pending error code to 10.
void ApplyToolShape(uint8_t kernelMode, uint8_t shape, const std::string& source, float radius,
                    const std::string& destination);
// "<n> <text 476>" in the status line for half a second.
void ShowFilterCount(int32_t count);

}  // namespace zarn
