// Finding places where contours cross themselves or each other, or touch at
// a vertex, and removing the small loops and zigzags that offsetting leaves
// inside a contour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ram_file.h"

namespace zarn {

// Marks found by the search: X and Y of each place, at most 20,000.
struct TCrossingMarks {
  std::vector<float> X, Y;
};

// The tiled search over the array's contours: proper crossings (both
// segment parameters strictly inside with the strict flag) and non-move
// vertices closer than 0.001. Abort is set at the first crossing with
// stopAtFirst, at 20,000 marks and by Escape. The show flag draws the marks
// and shows a progress bar over the tiles.
void FindContourCrossings(const TElementArray& array, TCrossingMarks& marks, uint8_t stopAtFirst,
                          bool& abort, int32_t& crossings, int32_t& coincident, uint8_t show,
                          uint8_t strict);
// True when the file's contours cross or touch at a vertex (false for an
// empty file).
bool HasContourCrossings(const std::string& name, uint8_t show);
// Runs the search, keeps the first 500 marks in settings section 37,
// redraws the drawing when asked and reports the counts. False when nothing
// was found and nothing stopped the search; true otherwise and for an
// empty file.
bool CheckContourCrossings(const std::string& name, uint8_t stopAtFirst, uint8_t redraw,
                           uint8_t show);
// Removes small loops (bow-ties of up to three points) from each contour of
// the file.
void RemoveContourLoops(const std::string& name);

}  // namespace zarn
