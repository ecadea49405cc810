// Small interactive routines other commands build on: points with
// snapping, rubber-band lines and rectangles, a cubic Bezier curve with two
// draggable control points, a typed 3D point, the alignment of the selection
// with a picked contour, and the outlines of straight and circular slots.
//
// Points report their outcome through the op byte: 10 given, 11 the start of
// a line, 12 a point with a depth, 16 the start of a completed Bezier curve,
// 0 cancelled.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/element_records.h"
#include "ui/world_view.h"

namespace zarn {

constexpr uint16_t kText3DPointPrompt = 1635;
constexpr uint16_t kTextAlignPick = 1168;
constexpr uint16_t kTextMoveAxesTitle = 1304;
// The line pattern of the Bezier control polygon.
constexpr uint16_t kControlPolygonPattern = 0x3333;
// Segments of the Bezier preview.
extern int32_t CurveSegmentCount;

// A point typed (two numbers) or clicked and snapped.
void InputPointSnapped(const std::string& prompt, TProfilePointRec& point);
// Start (op 11, or 0 when cancelled) and end (op 10, or 0) of a line with a rubber band.
void InputLine(TProfilePointRec& start, TProfilePointRec& end);
// P1 and P4 by InputLine, then P2 and P3 dragged; P1's op is 16 when done, 0 when cancelled.
void InputBezierCurve(TProfilePointRec& p1, TProfilePointRec& p2, TProfilePointRec& p3,
                      TProfilePointRec& p4);
// A rectangle by two clicks, a drag, or typed corners; valid when given (the
// box then stays drawn in XOR for the caller).
void InputRectangle(TBoxRec& box, bool& valid);
// Edits X, Y and Z in a field; false on Esc (also called EditPoint3DText).
bool EditPoint3D(TElementRec& point);
// Shifts the selection so that its box centre meets the centre of a picked
// contour (code 703, also called CentreOnContour).
void AlignSelectionToContour();
// Lets the user keep both components, only X or only Y of a shift.
void ChooseMoveAxes(float& dx, float& dy);

// Outlines into the caller's records from index count on (angles in
// radians, lengths in mm); count grows by the records written.
void StraightSlotOutline(std::span<TElementRec> records, uint16_t& count, float angle,
                         float width, float length, float centreY, float centreX);
void ArcSlotOutline(std::span<TElementRec> records, uint16_t& count, float span,
                    float direction, float width, float radius, float centreY, float centreX);

// The circular-slot dialog's row rectangle and mode text.
TScreenAreaRec SlotDialogRow(const TScreenAreaRec& window, int16_t row);
std::string SlotModeText(uint8_t mode);

}  // namespace zarn
