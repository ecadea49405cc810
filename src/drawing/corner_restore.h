// Contours rebuilt whole or in part: the rounded or chamfered part of a
// contour inside a pick box replaced by the sharp corner where its two
// outside segments meet, a contour (or the contours in a rectangle)
// replaced by its bounding rectangle, a circle or an ellipse, and contours
// replaced by drill points at the centres of their boxes.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/contour_tool_files.h"
#include "foundation/element_records.h"

namespace zarn {

// The half sizes of the corner pick box in pixels (5 to 100 each); they
// stay set between uses.
extern int16_t CornerBoxHalfWidth, CornerBoxHalfHeight;

// Shape modes of ReplaceByShape.
constexpr uint8_t kShapeRectangle = 10;
constexpr uint8_t kShapeCircle = 11;
constexpr uint8_t kShapeEllipse = 12;
// Orientation letters of the shape.
constexpr char kTurnPositive = 'P';
constexpr char kTurnNegative = 'N';
constexpr char kTurnCancelled = 'A';

// Where the first contour with a vertex in the box (edges included) leaves
// and re-enters it, indexes relative to the contour.
struct TBoxCrossing {
  bool Found = false;
  bool StartInside = false;
  int32_t First = 0, End = 0;  // the contour's records in the file
  int32_t Exit = -1, Entry = -1;
};
TBoxCrossing FindContourInBox(const TRecordList& records, const TBoxRec& box);
// Moves that contour from the source to the target (drawn away on the
// screen); nothing found when a write fails (text 8).
void CutFirstContourInBox(const std::string& source, const std::string& target,
                          const TBoxRec& box, bool& startInside, int32_t& exit, int32_t& entry);

// The corner where the segment entering the box and the segment leaving it
// meet; false when the indexes leave too little to replace or the segments
// are parallel.
bool RestoredCornerPoint(const TRecordList& contour, bool startInside, int32_t exit,
                         int32_t entry, float& x, float& y);
// The contour with the records inside the box replaced by the corner.
TRecordList WithRestoredCorner(const TRecordList& contour, bool startInside, int32_t exit,
                               int32_t entry, float x, float y);

// Whether the (first) contour of the file runs counter-clockwise: the
// turn at its leftmost draw-to; false for fewer than 4 records.
bool ContourRunsCounterClockwise(const std::string& fileName);
bool RecordsRunCounterClockwise(const TRecordList& records);

// The shape of the mode over the box, counter-clockwise for 'P', clockwise
// otherwise, all Z 0, starting at the box's right middle (circle, ellipse)
// or its lower left corner (rectangle).
TRecordList ShapeRecords(uint8_t mode, const TBoxRec& box, char turn);
// A move-to and a draw-to at the centre of the box of each contour.
TRecordList DrillPointRecords(const TRecordList& records);

// The pick of the corner: the point, op 10, or op 0 after the right button.
void PickPointWithBox(const std::string& prompt, TProfilePointRec& point);
// The little direction menu: 'P', 'N' or 'A'.
char ChooseTurnDirection();

// The commands 641, 633-635 (mode 10-12) and 622.
void RestoreCorner();
void ReplaceByShape(uint8_t mode);
void ContoursToDrillPoints();

}  // namespace zarn
