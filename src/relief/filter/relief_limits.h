// Limits and borders of the current relief: the limits menu (a rectangular
// extract, a border around the relief, an upper or a lower height limit
// picked on the relief), the border routine the relief milling tools use
// around their reduced relief, the level viewer and the cut of the relief
// to picked contours. Every change of the current relief goes through
// RELAR0.BAK and comes back from it when it fails.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"

namespace zarn {

// Limit modes: bit 0 clear an upper, set a lower limit; bit 1 set through
// the backup RELAR0.BAK (the limits menu), clear through RELAR2.TMR with
// the cells at or below the low count marked empty (the extract dialog).
inline constexpr uint8_t kLowerLimitBit = 1;
inline constexpr uint8_t kThroughBackupBit = 2;

inline constexpr uint8_t kBorderCancelled = 3;
inline constexpr uint8_t kBorderAccepted = 8;

// Code 1762 of the relief module (0) and of the raster module (1: the
// border by the field dialog).
void ReliefLimitsMenu(uint8_t fieldDialog);

// The dragged rectangle as the current relief's cell range; ok false when
// the drag was cancelled.
void PickReliefRectangle(TReliefCellRange& cells, bool& ok);
void ExtractReliefPartCommand();

// Picks a cell of the current relief, asks for the level starting one count
// above it and cuts the relief there: mode bit 0 clear keeps the counts up
// to the level, set lifts the counts above it to start at 0 (bit 1 as
// above). True when a limit was applied; false when the pick or the level
// dialog was cancelled.
bool LimitCommand(uint8_t mode);
// The heights held to low..high counts (moved down by low) by the mode.
void CutReliefAtLevels(int32_t low, int32_t high, uint8_t mode);
// The level of a count for the dialogs: count x step, plus the Z offset
// while the Z-warning setting is on.
float ReliefCountLevel(const TReliefHeader& header, int32_t count);

// Code 1806: the relief's levels shown, nothing changed.
void ShowReliefLevels();

// Code 1786 and the field-dialog variant: a border of a width, repeating the
// edge ('J') or at a level ('N'), around the current relief. A width not
// above 0 changes nothing.
void AddBorderCommand();
void AddBorderCommandFields();
// The border window; exitCode 3 cancelled (also for a width not above 0),
// 8 accepted.
void BorderDialog(float& width, float& level, char& mode, uint8_t& exitCode, float lower,
                  float upper);
// Only while the pending error code is 0: the current relief moved to
// RELAR0.BAK and widened back into the current relief file; a failure (the
// pending error code or the relief state) brings RELAR0.BAK back.
void AddBorderToCurrentRelief(char mode, float level, float width);
// The source widened by Round(width / cell size) cells (at least 1) on every
// side into the target, the origin moved out by them: mode 'J' repeats the
// edge cells, any other mode fills the border at the level (mm; less the
// source's Z offset while the Z warning is on). Relief state 2 for a source
// without cells, 4 when it would be wider than 32768 columns.
void AddBorderToReliefFile(char mode, const std::string& sourceName,
                           const std::string& targetName, float level, float width);
// The Z offset in the header of the relief file (0 when it cannot be read).
float ZOffsetOfReliefFile(const std::string& name);

// Code 1768: the relief cut to picked contours of the intermediate file and
// offered for saving; the picked contours go back into it.
void ExtractByContoursCommand();

}  // namespace zarn
