// The settings panel (command 1092): a tab panel with six pages for the
// display, the graphics options, layout and layers, contour correction, the
// sign's text parameters and the colour layout. Each page is a field dialog
// over a few settings sections; confirming a page writes the sections back
// and applies the values at once. Command 1094 opens the graphics options
// alone.
#pragma once

#include <cstdint>

namespace zarn {

// The layer count the layout page offers.
inline constexpr int16_t kMinLayerCount = 16;
inline constexpr int16_t kMaxLayerCount = 50;
// "A layer to be dropped holds data."
inline constexpr int16_t kTextLayerHoldsData = 626;

void CadParameterMenu();
// The pages; `changed` is set when the panel must count as changed.
void DisplaySettingsPage(bool& changed);
// Mode 0 alone, 128 inside the panel; true when the point-symbol choice
// changed.
bool GraphicsOptionsPage(uint8_t mode);
// True when the layout or the number of layers changed.
bool LayoutPage();
void TextParametersPage(bool& changed);
// True when a scheme was chosen (the panel has then been closed).
bool ColourLayoutPage();

// n layers (clamped to 16..50): more layers are created; fewer are refused
// when a layer to be dropped holds records, else their files are deleted.
bool SetLayerCount(int16_t n);

// The colour-layout tile under a point of the picture (4 columns of 137 and
// 3 rows of 111 pixels): 0-11, or -1 outside the tiles.
int ColourLayoutTile(int32_t x, int32_t y);

}  // namespace zarn
