// The shaded render: the current relief lit by a point light, optionally
// turned and tilted, smoothed first and reduced for speed, and its menu.
// While the menu is open the rendered picture stands in for the current
// relief (the relief waits in the render source RELAR02.BAK, never in the
// one-step backup), so every relief display and the
// picture exports see the picture; every way out of the menu puts the
// relief back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "relief/view/light_dialog.h"

namespace zarn {

// Settings section 5 fields of the render.
inline constexpr size_t kRenderTiltByte = 107;       // float, degrees
inline constexpr size_t kRenderTurnByte = 111;       // float, degrees
inline constexpr size_t kRenderResolutionByte = 117; // q: 1 normal, 2 full
inline constexpr size_t kRenderSmoothingByte = 118;  // 1 strong, 2 light, 3 none
inline constexpr size_t kRenderContrastByte = 119;   // 1..4: 0.5, 1, 2, 4
inline constexpr size_t kRenderChoiceByte = 120;

// 1 below 1500 rows and columns, 2 up to 2100, 3 up to 2800, else 4.
int32_t ReliefSizeClass(int32_t rows, int32_t columns);
// The reduction of a size class (1 for class 1).
float SizeClassFactor(int32_t sizeClass);
// The factor of a contrast choice (any other value 1).
float ContrastFactor(uint8_t choice);

// RELAR1.BAK, the reduced copy, and the render's scratch files.
std::string ReducedReliefName();

// Renders the render source (RenderSourceName) once into the current relief file; angles in radians;
// a view type below 0 means no zoom. Sets the pending error code on failure
// (the current relief file then stays as it was).
void RenderShadedRelief(uint8_t contrastChoice, uint8_t q, uint8_t smoothing, int16_t viewType,
                        const TLightRec& light, double turn, double tilt);

// Code 1781.
void RenderMenu();

// The current relief drawn as a rendered picture (the shaded view mode set
// for the drawing).
void DrawRenderedPreview();

}  // namespace zarn
