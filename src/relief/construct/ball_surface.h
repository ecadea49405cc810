// The ball surface ("BALLFL", module command 1811): an ellipsoidal cap of
// height h over closed contours, cut by the contours, its rim shaped by an
// edge profile within the profile's reach of the contours. A new object is
// fitted: the smallest ellipse with the proportions of the contours' box
// that holds every contour point is the cap's footprint.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

struct TVaultFit {
  float CentreX = 0, CentreY = 0;
  float Scale = 1;            // s
  float AxisX = 0, AxisY = 0;  // the footprint's semi-axes a and b
  float RadiusX = 0, RadiusY = 0;
  float Width = 0.2f;         // the default edge profile width w
};

// The fit of a cap of height h to the contours of the records.
TVaultFit FitVault(const std::vector<TElementRec>& records, float h);
// The default width for the smaller sphere radius.
float DefaultBallWidth(float minRadius);
// A new height keeping the footprint: the radii for height h.
void KeepFootprint(float oldHeight, float newHeight, float& radiusX, float& radiusY);

// The cap over the contours of VekAR1.TMP, merged by the mode (nothing
// when h, RX or RY is below 0.001).
void ComputeBallSurface(uint8_t kind, uint8_t reserved, uint8_t mode, uint8_t display,
                        float radiusY, float radiusX, float centreY, float centreX,
                        float lowerLimit, float width, float h);
// The footprint ellipse with the dashed cross through the centre, in XOR.
void DrawVaultOutline(float h, float radiusY, float radiusX, float centreY, float centreX);

void BallSurfaceCommand(uint8_t newObject);
void RecomputeBallSurface(int32_t n);

}  // namespace zarn
