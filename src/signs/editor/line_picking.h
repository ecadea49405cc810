// Finding the sign's text line under a point, the click into the drawing
// while the sign editor runs, the position command that moves the current
// line (or its text block) absolutely, relatively or along one axis, the
// contour pick that the text-line sub-mode shares, and placing the current
// line beside a picked contour with temporary help lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/text_records.h"
#include "foundation/element_records.h"

namespace zarn {

// Texts of these commands.
inline constexpr int16_t kTextPickObject = 1168;
inline constexpr int16_t kTextNoContourThere = 1854;
inline constexpr int16_t kTextPlacePoint = 2336;
inline constexpr int16_t kTextDistanceTitle = 1038;
inline constexpr int16_t kTextPositionMenuTitle = 777;
inline constexpr int16_t kTextOutsideDrawingArea = 3140;

// The text distance from a picked contour lives in the sign header; its
// default is 3 mm.
float SignTextDistance(const TDrawingHeaderRec& header);
void SetSignTextDistance(TDrawingHeaderRec& header, float distance);

// The closed outline of a frame as world points: for a line on an arc
// corner 1, the points of the first arc, corner 3, the points of the second
// arc and corner 1 again; otherwise the four corners and corner 1 again.
// Arcs take radius * scale / 40 points a radian (scale in pixels per mm),
// at least 4 and at most the view's arc step limit.
std::vector<TFramePoint> FrameOutlinePolygon(const TTextFrameRec& frame, float scale);
// The even-odd rule on a horizontal ray; a vertex within 1e-5 mm of the
// point's height raises the point by 2e-5 mm and the test is repeated.
bool PointInPolygon(const std::vector<TFramePoint>& polygon, float x, float y);

// The first line (in file order) of the layer (-1 all layers) whose frame
// contains the point; 0 when none or the file holds no header.
int16_t FindTextLineAt(const std::string& fileName, int16_t layer, const TProfilePointRec& point);
// Waits for a mouse button: the right one gives line -1; otherwise the
// point is the mouse's world point and the line the one found there over
// all layers.
void WaitAndFindTextLine(const std::string& fileName, int16_t& lineNumber,
                         TProfilePointRec& point);
// A point clicked or typed (two numbers), snapped to help lines, with a
// marker following the pointer; op 10 when given, 0 when the right button
// cancelled.
void InputSnappedPoint(TProfilePointRec& point);
// The user picks a contour (of the current layer, of all layers with Ctrl);
// its box is the result. False, with error text 1854, when nothing was
// picked; false without a message when the point was not given with the
// left button.
bool PickContourBox(TBoxRec& box);

// Code 41 of the sign editor: pick a line, start a new one at an empty
// point, or drag the current one.
void ClickInSignEditor();
// Moves the current line's block. Mode: low 3 bits 1 shift in X, 2 shift
// in Y, 3 relative, 7 absolute, 0 ask; bit value 8 adds a title to the
// absolute prompt.
void PositionCommand(uint8_t mode);
// Code 1302: the text distance, a picked contour, six help lines around it
// and a point on them; the alignment follows from the lines hit.
void PlaceTextAtContour();

// The alignment that puts a text outside the box on the side of the help
// lines hit: x on the left line right-aligned, on the middle line centred,
// else left; y on the top line bottom, on the middle line middle, on the
// bottom line top, else bottom (tolerance 0.001 mm).
uint8_t AlignmentAtContourLines(const TBoxRec& box, float distance, float x, float y);

}  // namespace zarn
