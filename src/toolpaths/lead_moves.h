// Lead moves: the tool enters (and leaves) a closed contour smoothly
// instead of plunging onto it. The user sets the kind in a picture menu and
// clicks contours of the current layer; each clicked contour is replaced by
// one that starts and ends at the clicked place and carries a tangential
// arc in (and out), or a ramp down along its end, straight or from the
// side. On a layer of toolpath blocks the contour is taken from its block
// and the block is rewritten, closed and its header patched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// The lead settings of settings section 0 (byte offsets in brackets).
struct TLeadSettings {
  float RampAngle = 30;    // [67] degrees from the horizontal, types 3 and 4
  float ArcAngle = 90;     // [71] degrees
  float RadiusFactor = 2;  // [75] lead radius = factor x tip radius
  float SideAngle = 1;     // [81] degrees, type 4
  uint16_t Type = 1;       // [134] 1..4
  uint16_t Side = 1;       // [136] 1 right, 2 left
};
TLeadSettings ReadLeadSettings();
void WriteLeadSettings(const TLeadSettings& s);

// Runs the menu; false when cancelled. OK writes the section-0 fields;
// leaving other than by cancel writes the end-stretch fields of section 35.
bool LeadMoveMenu(TLeadSettings& s);

// Command 853.
void LeadMovesCommand();

// The tool check of a lead type; false (with its warning) when unsuitable.
bool CheckLeadTool(const TToolRec& tool, uint16_t type);

// The picked contour: its records, the end index i of the clicked segment
// and the foot point F on it.
struct TLeadPick {
  std::vector<TElementRec> Contour;
  int32_t Index = 0;
  TElementRec Foot{kOpDraw, 0, 0, 0};
};

// The new contour of the lead types, in the order they are written, for the
// tool and settings: types 1 and 2 the lead-in arc, the contour from F back
// to F and (type 2) the lead-out arc; types 3 and 4 the ramp on the end of
// the contour and the contour. The end-stretch feed record and the feed
// restore record are part of it when the section-35 values ask for them.
std::vector<TElementRec> LeadContour(const TLeadPick& pick, const TLeadSettings& s,
                                     const TToolRec& tool);

// One arc of the lead: from the start angle point into F (into) or from F
// out, of the arc angle, around the centre C.
std::vector<TElementRec> LeadArc(const TElementRec& q, const TElementRec& f, const TElementRec& c,
                                 float arcAngleDegrees, bool into);

}  // namespace zarn
