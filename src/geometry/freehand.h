// Freehand sketching: the mouse track, while a button is held, recorded as
// a contour into an element file, optionally drawn while it grows and
// smoothed by arc fitting afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// Flags of SketchFreehand.
constexpr uint8_t kSketchDraw = 1;     // draw the track while recording
constexpr uint8_t kSketchFitArcs = 2;  // fit arcs afterwards
// The least reach of the start point, in pixels.
constexpr float kSketchLeastReach = 8.0f;
// Text of the status line while waiting for the button.
constexpr uint16_t kTextSketchPrompt = 490;
// The file arcs are fitted into before it replaces the track.
inline constexpr const char* kSketchFitFile = "VekAR2.TMP";

// The colour the track is drawn in (the caller sets it, e.g. to the layer colour).
extern int16_t SketchColour;
// Snaps a point to the help lines; installed at start-up by the help-line
// unit (nothing is snapped while it is empty).
extern std::function<void(TProfilePointRec&)> HelpLineSnapHook;

// Records a freehand line into the file; closed tells whether the line was
// closed on its start.
void SketchFreehand(const std::string& fileName, uint8_t flags, bool& closed);

}  // namespace zarn
