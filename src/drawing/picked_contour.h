// What the contour-editing commands share: the picked contour, which
// PickContour has moved out of the current layer into "VekAR1.TMP", read as
// records; putting it back unchanged; replacing it by its rebuilt form; and
// the XOR previews that follow the pointer.
//
// A picked contour always ends at the end of the layer file, whether it was
// edited or put back. The old contour is dropped only after its replacement
// has been appended whole; a short write puts the old one back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/arc_points.h"

namespace zarn {

using TRecordList = std::vector<TElementRec>;

// The scratch file the rebuilt contour is written to.
inline constexpr const char* kRebuiltContourFile = "VekAR2.TMP";

// The colour of previews and picked segments.
constexpr int16_t kEditMarkColour = 12;

std::string CurrentLayerPath();
std::string WorkFilePath(const char* name);

// The whole file as records (empty when it is missing).
TRecordList ReadRecordFile(const std::string& name);
// Writes the records as the whole file; false on a short write.
bool WriteRecordFile(const std::string& name, const TRecordList& records);

// The left-button point of a point input; false for anything else.
bool ClickedPoint(const std::string& prompt, TProfilePointRec& point);
// Picks the contour of the current layer nearest to the point (PickContour
// flags) into the selection file and returns its records; none, with the
// selection file emptied, when no contour lies near.
TRecordList PickContourRecords(const TProfilePointRec& point, uint8_t flags);
// The end index of the picked contour's segment nearest to the point (0
// when none).
int32_t NearestSegmentEnd(const TProfilePointRec& point);
// The opening of the one-segment commands: DeselectAndCheck with the flags,
// a left click at the prompt, the undo snapshot of the current layer, the
// nearest contour cut out of the layer (not drawn) and the end index k of
// its segment nearest to the click (0 when none). No records when the
// command ends there.
TRecordList PickSegmentForEdit(uint8_t deselectFlags, const std::string& prompt,
                               TProfilePointRec& click, int32_t& k);

// The rubber band A - V - B in XOR (A - V alone when toB is false) follows
// the snapped pointer (typed text is collected) until a button is pressed;
// then it is erased and the button state returned. V is the pointer's last
// point.
uint8_t FollowWithBand(PointXY a, PointXY b, PointXY& v, std::string& text, bool toB = true);

// Empties the selection file and clears SelectionActive.
void EmptyPickedContour();
// Gives the picked contour back to the end of the current layer file
// (drawn in the layer colour) and empties the selection file; when the
// layer cannot take it (text 8) it stays selected.
void PutPickedContourBack();
// Erases the picked contour on the screen and appends the records in its
// place (drawn) through ReplaceSelectionBy; false, with the picked contour
// put back, when they could not be written whole.
bool ReplacePickedContour(const TRecordList& records);

// Draws the polyline in XOR in the colour (a second draw erases it).
void DrawXorPolyline(const std::vector<PointXY>& points, int16_t colour);
// Draws one segment in the colour with the copy mode.
void DrawSegment(PointXY a, PointXY b, int16_t colour);

// The number of values typed (0 when any failed); the first two in X and Y.
uint8_t TypedValues(const std::string& text, TProfilePointRec& values);
// The typed text's two values as a point; false unless it holds exactly two.
bool TypedPoint(const std::string& text, PointXY& point);

}  // namespace zarn
