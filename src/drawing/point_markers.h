// Numbered point markers for the relief editors: a cross with its number
// and height drawn over the screen without disturbing it (the screen under
// it is saved first and put back to erase it), the interactive re-placing
// of such a point, and two checks on the relief settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/element_records.h"

namespace zarn {

// Slots of the saved backgrounds: indexes 0 to 3 (a negative index means
// slot 0 for saving and restoring).
constexpr int16_t kMarkerSlotCount = 4;
// Relief settings: section 5 and its bytes used here.
constexpr int16_t kReliefSettingsSection = 5;
constexpr uint16_t kReliefSettingsSize = 2862;
constexpr size_t kReliefStepXAt = 17;      // f32
constexpr size_t kReliefStepYAt = 21;      // f32
constexpr size_t kReliefSilentCellAt = 2708;
constexpr size_t kReliefModeAt = 2723;

// The slot a marker of this index uses; -1 for an index above 3, which is
// refused (nothing is saved, drawn or restored for it).
int16_t MarkerSlotOf(int16_t index);
// The saved rectangle of a slot (X1 = -1 when nothing is saved; all -1 when
// the table does not exist or the index is refused).
struct TMarkerRect {
  int16_t X1 = -1, Y1 = -1, X2 = -1, Y2 = -1;
};
TMarkerRect MarkerSlotRect(int16_t index);

// Saves the screen under the marker in the index's slot and draws the cross
// in the colour; with index >= 0 also the number index + 1 and z (three
// decimals, or "?" in colour 14 for z <= -9999). A point outside the view
// is not drawn and empties its slot. False when the index was refused.
bool DrawPointMarker(const TProfilePointRec& point, int16_t colour, int16_t index, float z);
// Puts the saved screen of the slot back and releases it.
void RestoreMarkerBackground(int16_t index);
// Releases the slot table and every saved screen.
void FreePointMarkers();

// Lets the user move the point of the record: placed (left button, or the
// object-snap menu of the middle button with a snap layer code of -2 or
// more) gives op 10 with the new X and Y; anything else leaves the record.
// Z is only shown.
void EditPointXYZ(TElementRec& record, uint8_t index, int16_t snapLayer);

// Byte 2723 of settings section 5 equals the value.
bool ReliefSettingIs(uint8_t value);
// The current relief's cell sizes (X, Y), installed at start-up by the
// relief model; empty: no relief, nothing to check.
extern std::function<void(float& cellX, float& cellY)> CurrentReliefCellSizeHook;
// The two steps of the image (bytes 17 and 21) raised to the relief's cell
// sizes when either is smaller: silently when byte 2708 is set, else after a
// question. The whole image is then stored as section 5.
void CheckReliefCellSizes(std::array<uint8_t, kReliefSettingsSize>& settings);

}  // namespace zarn
