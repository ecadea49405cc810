// Machining cycles of drawing objects and the milling-property menu.
//
// Cut-outs, support points and "no attribute" are contour markers in the
// move-to Z of each contour; pockets and the drilling cycles are records of
// the machining-property store with the keywords BOHRUN (drill hole), SPIRBO
// (spiral drilling), SENKUN (countersink) and TASCHE (pocket). Radii are
// stored, the dialogs show diameters.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machining/property_store.h"

namespace zarn {

// The cycle of a contour for the machining side, from the move-to Z of the
// contour: kind -996 pocket (no values), -999 drill hole (radius), -998
// spiral drilling (radius, second value, variant 2 or 4), -997 countersink
// (first value, second value, half angle, radius). Kind 0 and all values 0
// for an untagged contour or a record without a cycle keyword.
void ReadCycleProperties(float z, int16_t& kind, double& first, double& second, double& third,
                         double& fourth);

// Texts of the cycle commands.
inline constexpr uint16_t kNoContourText = 1289;
inline constexpr uint16_t kNoPointObjectText = 1404;
inline constexpr uint16_t kCountersinkCorrectedText = 1558;

// The command (code 856): the picture menu of cut-out inside, outside,
// pocket, support point, the four drilling cycles, no attribute and the
// parameters, each item coloured by the selection's current state.
void MachiningPropertyMenu();
// The colour codes of the menu's ten items for the selection's shape flags,
// the object or marker found last and that object's record: 1 the item
// that matches the current state, 2 the others, 3 what the contours do not
// allow.
std::array<uint8_t, 10> MachiningMenuColours(uint8_t flags, int32_t n,
                                             const TPropertyBuffer& buffer);

// Drilling cycles of the selection: 1 drill hole, 2 spiral drilling
// variant 2, 3 countersink, 4 spiral drilling variant 4. The contours become
// centre points tagged with the cycle's record; the selection goes back to
// the current layer even when the dialog is cancelled.
void EditDrillProperties(uint8_t type);
// Every contour of the selection (closed contours only) becomes a pocket.
void SetPocketProperty();
// Turns every contour of the selection to one winding; reversed when a = b.
// False (the selection as it was) when the oriented copy is not whole.
[[nodiscard]] bool OrientCutOutContours(uint8_t a, uint8_t b);
// Rewrites an element file in place: each contour with at least one point
// becomes a move-to and one point at the centre of its extents (Z 0);
// records of other ops are dropped.
void ContoursToCentrePoints(const std::string& file);
// The object of the first single-point contour (a move-to directly followed
// by one point at exactly its X and Y, and nothing more) with a positive tag,
// 0 when none; true when the file holds more than one record.
bool FindPointObject(const std::string& file, int32_t& number);

// The values the drilling dialogs edit, as stored (radii, the half angle).
struct TDrillValues {
  float Radius = 0;
  float SpiralSecond = 0;
  float First = 0;       // countersink
  float Second = 0;      // countersink, stored halved
  float HalfAngle = 0;   // countersink
};
// The parameter dialogs; they show diameters and the full angle. exit 3
// when cancelled.
void DrillHoleDialog(TDrillValues& values, uint8_t& exit);
void SpiralDrillDialog(uint8_t variant, TDrillValues& values, uint8_t& exit);
void CountersinkDialog(TDrillValues& values, uint8_t& exit);
// The countersink's second value must exceed the hole radius: true when
// one of them had to be corrected.
bool CorrectCountersink(TDrillValues& values);

}  // namespace zarn
