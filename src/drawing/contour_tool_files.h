// The small file and drawing steps that the contour tools (joining,
// cutting, wide lines, segment tools, corner and shape replacement) share:
// whole work files read into and written from record lists with the write
// checked, and record lists drawn in one colour.
//
// The layer and work-file names and whole-file reading and writing come
// from the contour-editing helpers (picked_contour.h).
//
// Every tool first builds its result in memory and only then changes the
// layer file, so a failed write leaves the layer as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/picked_contour.h"
#include "foundation/element_records.h"

namespace zarn {

// The error box text of a short write.
constexpr uint16_t kTextShortWrite = 8;
// The error box text of a command without anything to work on.
constexpr uint16_t kTextNothingToWorkOn = 42;


// WorkFolder + "VekAR<n>.TMP".
std::string NumberedWorkFile(int n);

// WriteRecordFile (the records as the whole file) with error text 8 shown
// when the write ran short; false then.
bool WriteWorkRecords(const std::string& name, const TRecordList& records);
// The records behind the end of the file (created when missing); a short
// write shows error text 8, cuts the file back and gives false.
[[nodiscard]] bool AppendRecordFile(const std::string& name, const TRecordList& records);
// Takes the records from..to-1 out of the file: the records behind them
// move up and the file is cut to its new length (the file never grows, so
// the write cannot run short of space); false when the file could not be
// written.
bool RemoveRecordRange(const std::string& name, int32_t from, int32_t to);
// Replaces the file by the records through a scratch file renamed over it,
// so a short write leaves the file as it was (error text 8, false).
bool ReplaceRecordFile(const std::string& name, const TRecordList& records);
// AppendRecordFile on the current layer file, the records drawn in the
// layer's colour.
[[nodiscard]] bool AppendToCurrentLayer(const TRecordList& records);

// The result appended to the current layer (drawn) in place of the
// selection, which is dropped: one step that a start after an end at any
// instant finds before or after (ReplaceSelectionBy). False when it could
// not be written whole (text 8 shown): the layer and the selection are as
// they were.
[[nodiscard]] bool ReplaceSelectionInCurrentLayer(const TRecordList& result);
// The end of a contour tool that took contours out of the current layer into
// the work files: the result is appended to the layer (drawn) and the picked
// contours, which it replaces, are dropped from the selection file
// (ReplaceSelectionInCurrentLayer). When the result cannot be written whole
// (text 8 shown) the picked contours go back instead
// (HandPickedContoursBack); false then.
bool ReplacePickedContours(const TRecordList& result, const TRecordList& picked);
// The picked contours, as they stood in the layer, back at its end through
// the selection file; when the layer cannot take them (text 8 shown) they
// stay selected. False then.
bool HandPickedContoursBack(const TRecordList& picked);

// Draws the moves and draws of the records in the colour (copy mode).
void DrawRecordList(const TRecordList& records, int16_t colour);

// The XY distance of two records.
float RecordDistance(const TElementRec& a, const TElementRec& b);

}  // namespace zarn
