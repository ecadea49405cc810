// The contour engines of the geometry kernel and the machining data, and the
// text-line services of the sign subsystem, that the contour check commands
// call: those subsystems sit above this one, so they install their routines
// here at start-up. A hook not installed does nothing (the crossing test then
// reports nothing found, a layer counts no text lines).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zarn {

// ChainContours (name, flags, progress, tolerance).
extern std::function<void(const std::string&, uint16_t, uint8_t, float)> ChainContoursHook;
// OptimizeVectorFile (name, minimum points, close flag, grid step, minimum
// size, area limit, gap, tolerance, display colour).
extern std::function<void(const std::string&, int16_t, uint8_t, float, float, float, float, float,
                          int16_t)>
    OptimizeVectorFileHook;
// CheckContourCrossings (name, stop at first, redraw, show).
extern std::function<bool(const std::string&, uint8_t, uint8_t, uint8_t)> CheckContourCrossingsHook;
// CountTextLines (layer): the text lines with text on the layer.
extern std::function<int16_t(int16_t)> CountTextLinesHook;
// RenderSignToFile (target, layer): the layer's elements and the outlines of
// its text lines.
extern std::function<void(const std::string&, int16_t)> RenderSignToFileHook;

// HasContourCrossings (name, show) and CleanContourFile (name, minimum
// size), for the ring series of the geometry kernel; not installed, nothing
// crosses.
extern std::function<bool(const std::string&, uint8_t)> HasContourCrossingsHook;
extern std::function<bool(const std::string&, float)> CleanContourFileHook;

}  // namespace zarn
