// Circles and arcs: arcs through three points, tangent arcs, arcs through
// two points with a radius, semicircles, arcs from typed values and from
// the radius-height dialog, circles by centre and radius and through two
// points. The polyline form writes draw-to records; the object form writes
// one parametric record (op 13 with an op-0 end point, or op 20).
#pragma once

#include <cstdint>

#include "foundation/element_records.h"

namespace zarn {

struct TConstructionState;

constexpr uint8_t kPolylineForm = 1;
constexpr uint8_t kObjectForm = 0;

// Texts.
constexpr uint16_t kTextThirdPoint = 34;
constexpr uint16_t kTextRadiusPrompt = 35;
constexpr uint16_t kTextTangentArcPrompt = 32;
constexpr uint16_t kTextTangentArcRefused = 18;
constexpr uint16_t kTextArcTooHigh = 58;
constexpr uint16_t kTextRadiusExpected = 633;

void ArcThreePoints(TConstructionState& s, uint8_t form);     // codes 98, 219
void TangentArcCommand(TConstructionState& s, uint8_t form);  // codes 99, 220
void TwoPointArc(TConstructionState& s, uint8_t variant);     // code 134 items 1-4
void Semicircle(TConstructionState& s, int16_t degrees);      // code 134 items 5-8
void TypedArc(TConstructionState& s, uint8_t type, uint8_t form);  // 125-130, 221-226
void ArcByDialog(TConstructionState& s);                      // code 133 item 3
void CircleCentreRadius(TConstructionState& s, uint8_t form);  // codes 100, 227
void CircleTwoPoints(TConstructionState& s, uint8_t form);     // codes 101, 228
void ArcMenu(TConstructionState& s);                           // code 133
void TwoPointArcMenu(TConstructionState& s);                   // code 134

// Writes an accepted arc from LastPoint (erases the preview otherwise).
void CompleteArc(TConstructionState& s, uint8_t form, float sweep, float startAngle, float rx,
                 float ry);
// Writes an accepted full circle after its start point.
void CompleteCircle(TConstructionState& s, uint8_t form, float ry, float rx);
// The preview arc into the state's Preview from `start`: entry 0 the start
// point, then points about the centre start - (rx cos a, ry sin a).
void BuildArcPreview(TConstructionState& s, const TProfilePointRec& start, float sweep,
                     float startAngle, float rx, float ry, float stepRate);

// The sweep and start angle of an arc of radius r and height h from its
// chord start (type 3 of the typed arcs); false when |h| + bound >= r.
bool ArcFromRadiusHeight(float r, float h, float bound, float& startAngle, float& sweep);
// The tangent arc from L, tangent to P->L, through M.
void TangentArcGeometry(const TProfilePointRec& p, const TProfilePointRec& l,
                        const TProfilePointRec& m, float& radius, float& startAngle,
                        float& sweep);
// The arc from L to E of radius r, variants 1-4; tooShort when the chord
// is longer than the diameter.
void TwoPointArcGeometry(const TProfilePointRec& l, const TProfilePointRec& e, float r,
                         uint8_t variant, float& cx, float& cy, float& startAngle, float& sweep,
                         bool& tooShort);

// The radius-height dialog; true on OK (H negative when the arc bulges the other way).
bool ArcInputDialog(float& r, float& h, float& extra);

}  // namespace zarn
