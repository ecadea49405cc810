// Paths that fill a rectangle with one continuous chain for clearing or
// facing a plate: zig-zag lines along X or Y with an optional finishing
// frame, rectangular spirals, spirals whose corners are rounded by
// quadratic Bezier curves, and spirals of rounded rectangles entered by an
// arc. The chains are drawing elements (op 11, then op 10, Z 0) in the
// current layer, machined later like any contour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Frame flags of the zig-zag lines.
inline constexpr char kWithFrame = 'J';
inline constexpr char kWithoutFrame = 'N';
// More passes than this across the rectangle write nothing (modes H, V).
inline constexpr double kMaxClearingPasses = 10000.0;

// The chain of the line and rectangular-spiral patterns over the rectangle
// l..r, b..t: modes H and V (zig-zag lines, frame 'J' adds the closing
// pass), S (inwards counter-clockwise) and U (inwards clockwise); R and T
// give the chains of S and U (the caller reverses them). Empty for an empty
// rectangle, a step that is not above 0, too many passes or another mode.
std::vector<TElementRec> RectanglePatternRecords(float l, float r, float b, float t, char mode,
                                                 float step, char frame);

// Appends the pattern of the mode for the work area inset by the margin to
// the current layer file (undo snapshot first), drawn as it is written;
// R and T then reverse every contour of the layer so the spiral runs
// outwards. An empty inset rectangle or an unknown mode writes nothing and
// takes no snapshot. Ends with the key queue cleared and the buttons up.
void ClearWorkAreaPattern(char mode, float margin, float step, char frame);
// Runs the rectangle-clearing dialog, then the pattern of its mode.
void ClearWorkAreaCommand();

// The chain of the Bezier-cornered spiral over the box: modes C and U from
// the outline inwards, G and T from the centre outwards. Empty for another
// letter, a step that is not above 0 or a box without area.
std::vector<TElementRec> CornerSpiralRecords(const TBoxRec& box, float step, char mode);
// Replaces the file's contents by that spiral, each point drawn in the
// colour when it is above 0. An unknown letter (or unusable values) leaves
// the file exactly as it was.
void WriteCornerSpiral(const std::string& fileName, int16_t colour, const TBoxRec& box, float step,
                       char mode);

// The chain of the arc-cornered spiral over the box inset by the margin:
// S counter-clockwise and U clockwise from the outline inwards; R and T the
// same chains reversed (from the inside outwards). Empty for another
// letter, a step that is not above 0 or an empty inset rectangle.
std::vector<TElementRec> ArcSpiralRecords(const TBoxRec& box, float step, float margin,
                                          float cornerRadius, char mode);
// Appends that spiral to the file, drawn in the colour when it is above 0.
void WriteArcSpiral(const std::string& fileName, int16_t colour, const TBoxRec& box, float step,
                    float margin, float cornerRadius, char mode);

}  // namespace zarn
