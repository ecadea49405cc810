// The UI colours 1 to 14: the RGB values (0x00BBGGRR, as the drawing device
// takes them) that frames, panels, buttons and menus are drawn from. The
// colour schemes set them; the toolkit only reads them.
#pragma once

#include <cstdint>

namespace zarn {

// Entry n is UI colour n (1..14); entry 0 is not used. Entry 5, the
// drawing background, only holds its start value: the live value is
// BackgroundRGB of the drawing-area frame, which the colour scheme sets.
extern uint32_t UiColour[15];

// The entries with a name of their own.
inline constexpr int kSurfaceColour = 1;      // window and button faces (fill number 260)
inline constexpr int kShadowColour = 2;       // dark edge of sunken and groove frames
inline constexpr int kLightColour = 3;        // light edge of sunken and groove frames
inline constexpr int kDrawingAreaColour = 4;  // fill of the drawing area
inline constexpr int kTopBarGapColour = 6;    // the gap in the top button bar
inline constexpr int kPanelUiColour = 8;      // the device's panel colour

inline uint32_t SurfaceColour() { return UiColour[kSurfaceColour]; }
inline uint32_t ShadowColour() { return UiColour[kShadowColour]; }
inline uint32_t LightColour() { return UiColour[kLightColour]; }

// Puts all fourteen back to their start-up values (those of scheme 1).
void ResetUiColours();

}  // namespace zarn
