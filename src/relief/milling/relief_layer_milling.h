// Roughing a reduced, tool-offset relief (RELAR1.TMR) in height layers: at
// every layer the relief is sliced into a 1-bit raster of its own (never
// the user's scan), thickened once, traced into contours and cleared by
// contour-parallel rings ('J'), parallel lines ('N') or only followed along
// its outline ('S'); the corners are rounded and the layer is appended to
// a path layer file, each contour sinking from the layer's top to its level
// along a ramp.
//
// The caller has reduced and offset the relief, opened the path file with
// its toolpath header and turned the relief's Z range into depths. Failures
// stay in the pending error code and are reported at the end; an Escape
// confirmed during a layer ends the loop there, while a layer whose slice
// is empty is merely skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

inline constexpr int32_t kMostMillingLayers = 1000;
// The ramp angle of the layer milling: f32 at byte 67 of settings section 0.
inline constexpr size_t kRampAngleByte = 67;

// One layer: the depth it starts from, the depth it is milled at and the
// depth its slice is taken at.
struct TMillingLayer {
  float Top = 0;
  float Level = 0;
  float Slice = 0;
};

// The layers of a depth box (Z1 of the first record, taken as 0 when above
// 0, and Z2 of the second) for a layer count (above 1000 taken as 1000)
// and an allowance: step (Z2 - Z1) / layers; layer i from Z1 + (i-1) step
// to Z1 + i step (at most Z2, which ends the list), sliced at the level
// plus the allowance, at most Z2. Empty when the step is not above 0.
std::vector<TMillingLayer> MillingLayers(const TElementRec (&box)[2], int32_t layers,
                                         float allowance);
// step / tan(ramp angle in degrees); 0 (a straight plunge) for an angle
// whose tangent is 0 or a length that is not finite.
float LayerRampLength(float step, float rampAngle);
// The status line of layer i: text 851 at width -15, " ", i, "/", the
// layer count, the level in 9 characters with 3 decimals and "mm".
std::string LayerStatusText(int32_t layer, int32_t layers, float level);

// The f32 at byte 67 of settings section 0.
float GetRampAngle();

// The layers appended to pathFile (mode 'J', 'N' or 'S'; withOutline adds
// the slice outlines to the lines of mode 'N'); spacing and angle (degrees)
// of the clearing; allowance added to every slice level; the box's X and Y
// are the relief's extent; header the reduced relief's (cell sizes);
// colour the pen the paths are drawn with while written.
void MillReliefInLayers(const std::string& pathFile, bool withOutline, char mode, float spacing,
                        float angle, float allowance, int32_t layers, const TElementRec (&box)[2],
                        const TReliefHeader& header, int16_t colour);

// Every op-10, 11 and 12 record of the element file clamped into the box
// (X1, Y1 of the first record, X2, Y2 of the second), in place, in blocks
// of 5000 records.
void ClampContoursToBox(const std::string& fileName, const TElementRec (&box)[2]);

}  // namespace zarn
