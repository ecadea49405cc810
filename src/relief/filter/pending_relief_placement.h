// The relief size, placement and extract commands that the relief module
// reaches before their units arrive: each shows the "not available" note;
// and the least forms of the header and view routines that picture imports
// and other relief tools call.
// Delete this file when they are built.
#pragma once

#include <cstdint>

#include "relief/model/files/relief_header.h"

namespace zarn {

// Code 1709
void ReliefVolumeCommand();
// Code 1739
void ReliefPlacementMenu();
// Code 1740 (with 0)
void ReliefScaleMenu(uint8_t keepView);
// Code 1749
void ReliefZPositionMenu();
// Code 1767
void ExtractWithLimitsCommand();
// Code 1780
void ReliefDifferenceCommand();
// Code 1802
void RuledSurfaceMenu();
// Code 1813 (with 1)
void ScaleMirrorTiltMenu(uint8_t isNew);

// --- Relief headers and the view ----------------------------------------------------------

// Mode 'M': cell X = x / (columns - 1), cell Y = y / (rows - 1), step =
// z / (max - min), each only where its divisor is at least 1. Other modes
// leave the header alone.
void ScaleReliefHeader(char mode, float x, float y, float z);
// Step := height / (max - min) when max - min is 2 or more, else height.
void SetReliefHeightStep(float height);
// Mode 'M': the sizes of the current relief in mm (X, Y and Z, preset from
// its frame, 0.1 to 10000) in a plain field dialog, written into its header
// by ScaleReliefHeader unless cancelled; the view stays. Other modes, or no
// relief, do nothing.
void ScaleReliefCommand(char mode, uint8_t keepView);
// Copies the current relief to RELAR0.BAK, then writes the header over the
// current relief's (error text 8, nothing written, when the copy fails).
// Also called WriteCurrentReliefHeader.
void WriteReliefHeaderKeepingBackup(const TReliefHeader& header);
// The work area becomes the relief's frame and the view is fitted to it,
// redrawn for view type 7 when asked (also called FitViewToRelief).
void FitWorkAreaToRelief(bool redraw);
void RestoreReliefView();

// Kind 1: Z offset := -min x step (lowest cell at Z 0); kind 2: -max x
// step (highest cell at Z 0); written by WriteReliefHeaderKeepingBackup.
void SetReliefZOffset(uint8_t kind);

}  // namespace zarn
