// The ball surface ("BALLFL", module command 1811): an ellipsoidal cap of
// height h over closed contours, cut by the contours, its rim shaped by an
// edge profile within the profile's reach of the contours. A new object is
// fitted: the smallest ellipse with the proportions of the contours' box
// that holds every contour point is the cap's footprint.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

// The radius spinner of the ball menu (no OK and Cancel, step 1, 0.01 to
// 10000): every change of its value calls outline (the XOR outline goes),
// stores the radius and calls outline again (it comes back). At the end the
// outline goes; Cancel keeps the value the spinner reports, a typed
// expression is evaluated and held to the range; the outline comes back.
void RunBallRadiusSpinner(const std::string& caption, float& radius,
                          const std::function<void()>& outline);

void BallSurfaceCommand(uint8_t newObject);
void RecomputeBallSurface(int32_t n);

}  // namespace zarn
