// Tool-radius correction: the one call that turns a contour file into its
// corrected path by running the offset engine's stages in order, retrying
// with coarser parameters when the offset cannot be produced; and the entry
// helpers that callers driving the stages themselves use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

constexpr int32_t kCorrectionNoData = 100;
constexpr int32_t kCorrectionRetriesFailed = 103;

// The reduced contours the correction offsets.
inline constexpr const char* kReducedContoursFile = "VekAR9.TMP";

// The working tolerance D of a drawing's box for the distance r: the largest
// of 1.05 r, 0.03, 0.0005 times the box's width and height, and r + 0.01.
float OffsetTolerance(const TBoxRec& box, float r);
// The same without a box: the largest of 1.05 r, 0.03 and r + 0.01.
float RadiusTolerance(float r);

// The step each try of OffsetContoursRetry runs (OffsetAndAssemble; tests
// may watch it).
using OffsetRunStep = std::function<void(const std::string& name, const std::string& target,
                                         uint8_t side, float maxDistance, float distance,
                                         uint8_t unused, int16_t pen)>;
extern OffsetRunStep OffsetRetryStep;

// Offsets the prepared contours at r and assembles them into the target; a
// run that leaves a piece unwritten (code 102) is tried again at a slightly
// larger r, at most 0.999 D; 103 when every try failed.
void OffsetContoursRetry(const std::string& name, const std::string& target, uint8_t side,
                         float maxDistance, float distance, int16_t pen, uint8_t unused);

// The tool-radius-corrected path of the source's contours at radius r on
// the settings' side, into the target. The pending code is 0 or less on
// success; 100 when nothing remains to offset; the engine's stage codes;
// 103 when three attempts failed. The settings' corner angle is lowered
// when retries happened.
void CorrectToolRadius(const std::string& source, const std::string& target, int16_t pen, float r,
                       float unused, TCorrectionSettingsRec& settings);

// Appends a boundary to the target: the boundary file's records as they are
// (flag set) or with its contours reversed (through the scratch file), or
// with an empty name the box as a rectangle, clockwise when the flag is set.
void AddBoundaryContour(const std::string& target, const std::string& scratch,
                        const std::string& boundary, const TBoxRec& box, uint8_t flag,
                        int16_t pen);

// True when the path at the leftmost draw point of the file runs downward
// (counter-clockwise with Y up); also true for fewer than 4 records or no
// suitable point.
bool IsCounterClockwise(const std::string& name);

}  // namespace zarn
