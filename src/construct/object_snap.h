// The object-snap menu: while a point is pending, the middle button offers
// ways to find it from the drawing (end point, segment midpoint, object
// centre, intersections, perpendicular foot, nearest point, line through an
// object, extreme points, main directions, midpoint of two points). The
// point found replaces MouseWorld and is accepted (button state 2); a mode
// that finds nothing beeps and cancels (button state 4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The modes, numbered as the menu items.
enum ObjectSnapMode : uint8_t {
  kSnapNone = 1,
  kSnapEndPoint = 2,
  kSnapSegmentMiddle = 3,
  kSnapObjectCentre = 4,
  kSnapLineCrossing = 5,
  kSnapSegmentCrossing = 6,
  kSnapPerpendicular = 7,
  kSnapNearest = 8,
  kSnapLineThroughObject = 9,
  kSnapExtremePoint = 10,
  kSnapMainDirection = 11,
  kSnapMidpointOfTwo = 12,
};

constexpr int16_t kObjectSnapCommand = 8502;
constexpr uint16_t kTextObjectSnapTitle = 1383;
constexpr uint16_t kTextPickSegment = 39;
constexpr uint16_t kTextPickObject = 1168;
constexpr uint16_t kTextEndPoint = 1381;
constexpr uint16_t kTextAlign = 1382;
// Pixels within which an element point is taken.
constexpr float kEndPointReachPixels = 30.0f;

// The search file of a layer selector: -2 the selection, 0 to 50 that
// layer, anything else the current layer.
std::string ObjectSnapFile(int16_t layer);

// Runs the menu and the chosen mode; point is the pending point.
void ObjectSnapMenu(TProfilePointRec& point, std::string& typedText, int16_t layer);
// Runs one mode without the menu (the menu calls this with the item chosen).
void RunObjectSnapMode(uint8_t mode, const TProfilePointRec& pending, std::string& typedText,
                       int16_t layer);

// The crossing of the lines through two segments (mode 5) or of the
// segments themselves (mode 6); false when there is none.
bool SnapCrossing(uint8_t mode, const TElementRec (&a)[2], const TElementRec (&b)[2], float& x,
                  float& y);
// The foot of the perpendicular from P onto the line through the segment;
// false for a zero-length segment.
bool PerpendicularFoot(const TProfilePointRec& p, const TElementRec (&seg)[2], float& x, float& y);
// The point of the records (ops 10, 11, 12, and for 10 and 12 also the
// nearest point on the segment from the record before) nearest to P; false
// when none lies nearer than 10000.
bool NearestPointOnRecords(const std::vector<TElementRec>& records, const TProfilePointRec& p,
                           float& x, float& y);

}  // namespace zarn
