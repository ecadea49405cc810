// The contour check commands: they prepare drawn contours for machining.
// The path check cleans, joins and tests the contours of the current layer
// (or of its sign texts), the join command chains loose pieces within a
// tolerance, and a small picture menu offers these checks together with the
// area report and the removal of the crossing marks. The work is done by
// the geometry and machining engines; here are the order of the steps,
// their arguments and the dialogs around them.
#pragma once

#include <cstdint>

namespace zarn {

// Command codes.
constexpr int16_t kCmdContourCheckMenu = 8801;
constexpr int16_t kCmdCheckPaths = 8803;
constexpr int16_t kCmdJoinContours = 8804;

// Settings section of the contour-crossing marks: a 16-bit count, then the
// marks.
constexpr int16_t kCrossingMarkSection = 37;
constexpr uint16_t kCrossingMarkSectionSize = 4002;

// The picture menu of the checks (command 8801).
void ContourCheckMenu();
// The path check (command 8803).
void CheckPaths();
// The join command (command 8804).
void JoinContours();

// The tolerance dialog of JoinContours over the float at byte 0 of settings
// section 0. False when cancelled; then neither the settings nor `tolerance`
// change.
bool AskChainTolerance(float& tolerance);
// The mode menu of CheckPaths: false when closed without a choice; reverse
// is set by the second item.
bool AskCheckPathsMode(bool& reverse);
// Zeroes the crossing marks (settings section 37) and redraws the drawing.
void ClearCrossingMarks();

}  // namespace zarn
