// The new relief: an empty 16-bit relief laid over the work area (or over a
// rectangle the user types in) with a cell size and a height range from a
// dialog, and the layer switch of the relief module, which keeps the
// current layer, the relief drawing layer and its file one value.
//
// Cancel at any point leaves the pending error code at 1 and every file as
// it was; the relief module's recompute after the command then does not run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "relief/model/files/relief_header.h"
#include "ui/field_dialogs.h"

namespace zarn {

// Settings section 58: the last height range (float at byte 4) and the
// quick-dialog switch (byte 8).
inline constexpr int16_t kReliefViewSection = 58;
inline constexpr uint16_t kReliefViewSectionSize = 116;
inline constexpr size_t kLastRangeByte = 4;
inline constexpr size_t kQuickDialogByte = 8;

// The interactive steps, replaceable by tests: the field form and the fit
// question (answer 0 closed, 1 to 3 the buttons).
struct TNewReliefRoutines {
  std::function<void(const std::string& title, TFieldDescArray& fields, uint16_t count)> RunForm;
  std::function<int16_t(const std::string& title, const std::string& text)> AskFit;
  std::function<bool(int16_t& layer)> ChooseLayer;
};
TNewReliefRoutines& NewReliefRoutines();
void ResetNewReliefRoutines();

// The proposed cell size for the work area: each side's cell made to divide
// it, the larger of the two for both; kind 1 a quarter of that.
float ProposedCellSize(const TBoxRec& area, int16_t proposalKind);

// Command 1715.
void NewReliefCommand();
// Variant 0 plain, 1 with the layer field, 2 with the two count fields;
// proposal kind 0 by the work area, 1 a quarter of it, 2 the caller's cells.
void NewReliefDialog(float& range, uint8_t variant, uint8_t centred, float zValue,
                     int16_t proposalKind, float cellX, float cellY, int16_t& countA,
                     int16_t& countB);
// The same over `area` in place of the work area, which stays as it is
// until the new relief is made (an import's proposal: a close of the
// session on the form keeps the user's work area).
void NewReliefDialogOver(const TBoxRec& area, float& range, uint8_t variant, uint8_t centred,
                         float zValue, int16_t proposalKind, float cellX, float cellY,
                         int16_t& countA, int16_t& countB);
void NewReliefQuickDialog(float& range, uint8_t quarter, float zValue);
// For the importers: no dialog; layer, work area and view stay.
void NewReliefOverWorkArea(float zValue, float range, float cellX, float cellY);
// Writes the new current relief, then the relief object files go aside
// with the relief as it was, until the command ends (HoldObjectRastersAside);
// when it cannot be written, the old relief and its object files stay
// (FillNewRelief's error).
void MakeNewRelief(int32_t rows, int32_t columns, int32_t fill, int32_t max, float cellX,
                   float cellY, float step, float originX, float originY, float zOffset);
// Rewrites the current relief with the header and every cell the value,
// through a temporary file that replaces it only when written whole. The
// relief as it was becomes the command's one-step backup first
// (ReplaceCurrentRelief). Otherwise error text 8, pending error code
// 1, the relief as it was, false.
bool FillNewRelief(const TReliefHeader& header, int16_t value);
// Makes the layer current (nothing for the current one): the old layer's
// record count kept, section 3 byte 88, the drawing colour, the relief
// layer file and its outline switch; redraw 1 redraws the drawing.
void SetCurrentLayer(int16_t layer, uint8_t redraw);

}  // namespace zarn
