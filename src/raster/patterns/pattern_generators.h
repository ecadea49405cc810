// The flat patterns that relief pattern milling and picture hatching lay
// over a relief: parallel lines and meanders, elliptic spirals, radial
// lines, rectangular spirals with sharp, arc or curve corners, concentric
// circles and rectangles, slanted lines and hatchings of a box or of a
// contour file. Each writes moves (op 11) and draws (op 10) with Z = 0 into
// an element file rewritten from the start.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

struct TPatternBox {
  float XMin = 0;
  float YMin = 0;
  float XMax = 0;
  float YMax = 0;
};

// At or below this the spiral angle step is chosen automatically.
inline constexpr float kAutoSpiralStep = 0.0018326f;

// Scratch point files of the hatching letters.
inline constexpr const char* kHatchOutlineFile = "VekZ2R0.Z2R";
inline constexpr const char* kHatchLinesFile = "VekZ2R1.Z2R";

// 'H', 'I', 'h', 'V', 'W', 'v', 'K', 'L', 'M', 'N', 'O', 'P', 'R', 'S'; any
// other letter an empty file. A spacing below 0.001 is refused with a
// message and the file stays as it was.
void WritePatternLines(char letter, char direction, const std::string& file,
                       const TPatternBox& box, float w, float spiralStep);
// A circular spiral about (cx, cy) out to the radius, built like 'K'; the
// automatic angle step goes by span (the filled area's width + height).
void WriteCircularSpiral(const std::string& file, float cx, float cy, float radius, float span,
                         float w, float spiralStep, char direction);
// 'k' concentric circles clipped to the box, 't' concentric rectangles.
void WriteConcentricPattern(char letter, char direction, const std::string& file,
                            const TPatternBox& box, float w);
// The outline milled before a pattern: the box's rectangle, or its inscribed
// ellipse for 'K', 'M' and 'N'; nothing for 'S'.
void WriteBorderOutline(char letter, const std::string& file, const TPatternBox& box);
// 'T' rectangular spiral with arc corners of the corner radius, 'C' with
// curve corners.
void WriteRoundedSpiral(char letter, char direction, const std::string& file,
                        const TPatternBox& box, float w, float cornerRadius);
// 'B', 'b', 'Y', 'y': parallel lines at the hatch angle (degrees) over the
// extent shrunk by half a cell, into "VekAR1.TMP". A hatching failure
// leaves the pattern empty and the pending error code at hatch code + 20.
void WriteHatchPattern(char letter, const TPatternBox& extent, float hatchAngle, float cellY,
                       float cellX, float w);
// 'A', 'a', 'Z', 'z' hatching of the contour file, 'D' its inward offset
// rings, into "VekAR1.TMP".
void WriteContourHatch(const std::string& contourFile, char direction, char letter,
                       const TPatternBox& reliefBox, TCorrectionSettingsRec& settings,
                       float hatchAngle, float w);
// 'E', 'F': the hatching of 'A' / 'Z' without the contours, then one ring.
void WriteContourHatchWithRings(const std::string& contourFile, char letter,
                                TCorrectionSettingsRec& settings, const TPatternBox& reliefBox,
                                float hatchAngle, float w);
// 'r' (downward) and 's': lines across the extent, each rising or falling
// by w, into "VekAR1.TMP".
void WriteSlantedLines(bool downward, const TPatternBox& extent, float w);

}  // namespace zarn
