// Reducing and cleaning the contours of element files in place: fewer
// points where they add nothing, tiny contours dropped, ends closed, points
// on a grid; and the shortening of very short segments.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// In place: points rounded to the grid step while reading (0: none), ops
// other than moves and draws left out; a point is dropped when its doubled
// triangle area with its neighbours is at most areaLimit, when it lies
// within gap of the next point in X and Y, or nearer than tolerance to the
// line between its neighbours (windows of 300 records). Contours of fewer
// than minimumPoints records or below minimumSize (unless they run
// downwards at their leftmost crossing) are dropped; ends within 0.01 of
// the start snap to it, and with closeFlag 1 open contours get a closing
// draw-to. A display colour below 256 draws what is written. The file is
// replaced only after the whole result was written.
void OptimizeVectorFile(const std::string& name, int16_t minimumPoints, uint8_t closeFlag,
                        float gridStep, float minimumSize, float areaLimit, float gap,
                        float tolerance, int16_t colour);
// The fine form: 2 points, closed, silent, grid 0.0001.
void OptimizeVectorFileFine(const std::string& name, float size);
// The same, not closing, drawn in the colour.
void OptimizeVectorFileShown(const std::string& name, int16_t colour, float size);
// The thinning of a base contour between offsets of the step (the wide-line
// strokes): OptimizeVectorFileShown, then the status line cleared.
void OptimizeForStep(const std::string& name, int16_t colour, float step);
// Optimises both ways round (dropping small contours of either
// orientation) and tells whether the contours then cross or touch.
bool CleanContourFile(const std::string& name, float minimumSize);
// Segments shorter than the length are merged or shortened away.
void RemoveShortSegments(const std::string& name, float length);

}  // namespace zarn
