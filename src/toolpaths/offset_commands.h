// The commands that apply the offset engine to the selection and put the
// result into the current layer: the tool-radius correction by the current
// tool (also as rings that clear the area), the loop-free outline at a
// distance with sharp or round corners, the plain offset path without
// piece assembly, and two paths from the engine's region boundaries: the
// centre line stopped short of the contour, and a 3D centre line whose
// depth follows the distance to the contour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Flags of CorrectSelection and ToolCorrectionCommand.
enum CorrectionFlags : uint8_t {
  kCorrectionAskDistance = 0x01,
  kCorrectionKeepSource = 0x02,
  kCorrectionRingsFlag = 0x04,
};

// The spinner for an offset distance (0 to 1000, step 0.1) starting at the
// value; cancel gives 0.0001.
void AskOffsetDistance(float& distance);

// The correction appended to the current layer; the caller settles the
// selection.
bool CorrectSelection(uint8_t flags, float distance);
// The correction at the current tool's radius (flag 1 asks first): it takes
// the selection's place in the current layer, and the selection is dropped,
// in one step an end at any instant finds before or after. False without a
// selection file or below 0.001, or when it could not be written whole
// (text 8 shown; the layer and the selection as they were).
bool ToolCorrectionCommand(uint8_t flags);
// The offset path appended to the current layer; the caller settles the
// selection.
bool OffsetPathSelection(float distance);
// The offset path at the current tool's radius (flag 1 asks first), in
// place of the selection as ToolCorrectionCommand puts its result.
bool OffsetPathCommand(uint8_t flags);
// The centre line stopped x short of the contour; true when the user keeps
// it.
bool CentreLinePath(float stopDistance);
// The loop-free outline of the selection's closed contours at the distance,
// outside or inside, with round or sharp corners: it takes the selection's
// place in the current layer (behind the source when that is kept), and the
// selection is dropped, in one step an end at any instant finds before or
// after. False with nothing done, or when it could not be written whole
// (text 8 shown; the layer and the selection as they were).
bool CorrectOutlineCommand(uint8_t outside, uint8_t roundCorners, uint8_t keepSource,
                           float distance);
// The same outline of the closed contours of a work file, as records; the
// selection and the layer are left alone. False with nothing to outline or
// the engine's error shown.
bool OutlineRecordsOf(const std::string& source, uint8_t outside, uint8_t roundCorners,
                      float distance, std::vector<TElementRec>& outline);
// Replaces the selection by the 3D centre line (depth = the distance ratio,
// stretched so that the deepest point has Z = 1), the selection given back
// to its layer first; the line is the caller's scratch.
void CentreLine3D(uint8_t side, float distance, float angleLimit);
// The command: the line, on side 1 at the distance asked, left selected as
// the user's (SelectCommandResult).
void CentreLine3DCommand(float angleLimit);

}  // namespace zarn
