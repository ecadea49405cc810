// The position on a toolpath nearest to a picked point: the shown toolpath
// layers (or the selection) are gathered into "VekAR2.TMP", their points are
// lit, and the user picks a point; the nearest segment and the point on it
// are marked and the position is written into the status line.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// The scratch file the path records are gathered in.
inline constexpr const char* kPathPositionFileName = "VekAR2.TMP";

// Gathers the records of every shown toolpath layer (with selectionOnly, of
// the selection file) into "VekAR2.TMP", lighting each point inside the
// view in colour 12, then PositionReadout on it.
void ShowPathPosition(bool selectionOnly);
// Asks for a point (text 631) and shows the position on the file's nearest
// segment. Nothing when the file holds no records or the pick is cancelled.
void PositionReadout(const std::string& name);

// The point between A and B that divides the segment as the picked point's
// distances to A and B do, and its readout: "PosE: X=.. Y=.." when both
// records are op 10, else "Pos3D: X=.. Y=.. Z=..", 3 decimals compact.
void PathPositionBetween(const TElementRec& a, const TElementRec& b, float pickX, float pickY,
                         TElementRec& position, std::string& text);

}  // namespace zarn
