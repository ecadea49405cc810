// Edit commands that turn the selection into parallel contours: parallel
// lines accepted one by one, an offset reached in small steps, the
// tool-radius correction and the contour offset, a correction menu for
// closed contours, an offset menu for open ones, and the 3D centre-line
// menu. The geometry is done by the offset engine and the parallel
// contour; these commands supply the distances and options, take the undo
// snapshot and put the results into the current layer.
#pragma once

#include <cstdint>

namespace zarn {

// Settings section 32 as the correction and offset menus use it.
constexpr int16_t kOffsetMenuSection = 32;
constexpr uint16_t kOffsetMenuSectionSize = 71;
#pragma pack(push, 1)
struct TOffsetMenuRec {
  uint8_t Outside;      // 1 outside, 0 inside
  uint8_t RoundCorners; // 1 round, 0 sharp
  uint8_t KeepSource;   // 1 keep the source contours
};
#pragma pack(pop)
static_assert(sizeof(TOffsetMenuRec) == 3);
// Where the menus keep their options in the section (bytes no milling
// command reads): the distance (32-bit float) at byte 33, the three flags
// of the correction menu from byte 37, and the side of the offset menu
// (1 right, 0 left) at byte 29. Byte 40 beside the flags is the milling
// path type.
constexpr uint16_t kOffsetMenuDistanceByte = 33;
constexpr uint16_t kOffsetMenuFlagsByte = 37;
constexpr uint16_t kOffsetMenuRightByte = 29;

// The size of one step of OffsetInSteps.
constexpr float kOffsetStep = 0.01f;

void ParallelLines();              // code 70
// The proposals of ParallelLines at the distance: each accepted one goes
// to the current layer and is offset again; the selection goes back to the
// layer at the end.
void ParallelLinesAt(float distance);
void OffsetInSteps();              // code 704
// The offset of the selection reached in steps of 0.01 until their sum
// reaches the distance, appended to the current layer; the number of steps.
int OffsetSelectionInSteps(float distance);
void ToolCorrection(uint8_t mode); // codes 71 (mode 1), 72 (3), 73 (5)
void ContourOffsetCommand();       // code 74
void ToolCorrectionMenu();         // code 705
void OffsetSideMenu();             // code 711
// The run of OffsetSideMenu: the selection offset to the right (minus the
// distance) or left (plus), appended to the current layer in its colour.
void OffsetSelectionToSide(float distance, bool right, bool keepSource);
void Gradient3DMenu();             // code 707

}  // namespace zarn
