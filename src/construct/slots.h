// Outlines described in dialogs rather than by clicking: straight and
// circular slots, rectangles with rounded, hollowed, chamfered or notched
// corners, rhombi and ellipses placed by a reference point of their box.
// Each dialog keeps its values in a settings section, builds the closed
// outline as element records, and the construction appends it to the
// current layer.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

struct TConstructionState;

#pragma pack(push, 1)
// Settings section 57: the slot dialogs.
struct TSlotSettingsRec {
  uint8_t ReferenceMode;  // circular slot: 1 the point is the centre, 2 on the centre line
  float X;
  float Y;
  float Length;  // straight: overall length; circular mode 2: chord length B
  float Width;
  float Angle;   // straight: rotation in degrees
  float Radius;  // circular: radius of the centre line
  uint8_t AngleMode;  // circular: 1 LW/UW, 2 LW/B, 3 AW/UW, 4 AW/EW
  float MiddleAngle;  // LW
  float Span;         // UW
  float StartAngle;   // AW
  float EndAngle;     // EW
};
static_assert(sizeof(TSlotSettingsRec) == 42);

// Settings section 59: the shaped rectangles.
struct TShapedRectSettingsRec {
  float Width;
  float Height;
  float Corner;       // corner size r (corner kinds)
  uint8_t Reference;  // 1..9: top left .. bottom right, row by row
  float X;
  float Y;
  float Angle;  // degrees
};
static_assert(sizeof(TShapedRectSettingsRec) == 25);
#pragma pack(pop)

// The same values in memory, aligned, as the dialogs edit them.
struct TSlotParams {
  uint8_t ReferenceMode = 1;
  float X = 0, Y = 0, Length = 0, Width = 0, Angle = 0, Radius = 0;
  uint8_t AngleMode = 1;
  float MiddleAngle = 0, Span = 0, StartAngle = 0, EndAngle = 0;
};
struct TShapeParams {
  float Width = 0, Height = 0, Corner = 0;
  uint8_t Reference = 5;
  float X = 0, Y = 0, Angle = 0;
};
TSlotParams ReadSlotParams();
void WriteSlotParams(const TSlotParams& p);
TShapeParams ReadShapeParams();
void WriteShapeParams(const TShapeParams& p);

constexpr uint16_t kSlotSection = 57;
constexpr uint16_t kShapedRectSection = 59;

// Texts.
constexpr uint16_t kTextValueRefused = 58;
constexpr uint16_t kTextSlotTooShort = 2720;
constexpr uint16_t kTextCornerTooLarge = 2751;

// --- Outline builders (records appended to out) ------------------------------------------

// The lower-left corner of a w x h box whose reference position (1..9)
// lies at (x, y).
void ReferenceBoxOrigin(uint8_t reference, float x, float y, float w, float h, float& x0,
                        float& y0);
// Kinds 1 rounded, 2 hollowed, 3 chamfered, 4 notched corners; rotated by
// the angle (degrees) about the reference point.
void CornerRectangleOutline(uint8_t kind, const TShapeParams& p,
                            std::vector<TElementRec>& out);
void RhombusOutline(const TShapeParams& p, std::vector<TElementRec>& out);
void EllipseInBoxOutline(const TShapeParams& p, std::vector<TElementRec>& out);

// The span UW and the middle direction LW (degrees) of a circular slot by
// its angle mode; mode 2 raises B to twice the width. False when the
// values give no slot (the chord too long for the radius, or a radius
// not above half the width).
bool CircularSlotAngles(TSlotParams& p, float& span, float& middle);
// The outline of a circular slot from its settings; false as above.
bool CircularSlotOutline(TSlotParams& p, std::vector<TElementRec>& out);
// The outline of a straight slot; false when the length is not above the width.
bool StraightSlotOutlineOf(const TSlotParams& p, std::vector<TElementRec>& out);

// --- Dialogs and commands --------------------------------------------------------------------

// Each gives the outline of an accepted dialog; false when cancelled.
bool StraightSlotDialog(std::vector<TElementRec>& records);
bool CircularSlotDialog(std::vector<TElementRec>& records);
bool SlotMenu(std::vector<TElementRec>& records);
// Kinds 1-4 the corner rectangles, 5 the rhombus, 6 the ellipse.
bool CornerRectangleDialog(uint8_t kind, std::vector<TElementRec>& records);
bool RhombusEllipseDialog(uint8_t kind, std::vector<TElementRec>& records);

void ConstructSlot(TConstructionState& s);                  // code 136
void ShapedRectangle(TConstructionState& s, uint8_t kind);  // polygon menu items 7-12

}  // namespace zarn
