// The screen palette and the colour scheme of the drawing background.
//
// The main window draws with a 256-entry palette. Entries 0 to 31 are the
// fixed interface colours; entries 32 to LastPaletteIndex form a ramp through
// which relief heights and grey values of pictures are shown. This unit
// builds the fixed entries and the ramps (grey, inverted grey, blue-tinted,
// brown, four relief colour schemes, the tone curves, picture brightness),
// applies the colour scheme of the settings to the drawing-background
// globals, offers the palette menu, draws palette bars, and builds the tables
// that map heights to palette entries and the colour table of 8-bit bitmaps.
//
// The ramp in use is named by a palette code kept in the display settings
// (section 3, byte 50): 1001 to 1004 the relief schemes 1, 2, 5 and 6, 1007
// inverted grey, 1008 brown, 1009 blue-tinted, 1010 to 1017 the tone curves 0
// to 7, any other value grey.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace zarn {

// --- Globals ---------------------------------------------------------------------------

// Last entry of the ramp (entries 32 .. LastPaletteIndex); 245 after
// start-up. Every ramp routine does nothing while it is below 32.
extern uint16_t LastPaletteIndex;
// Palette entry of height step 0 in the height colour tables (42 after start-up).
extern uint8_t HeightBaseIndex;
// Colour number of the drawing background: the work area is filled with it,
// layer 0's colour and the contrast marks depend on it. 261 (white) until a
// colour scheme is applied.
extern int16_t BackgroundColour;
// XOR colour number of rubber-band rectangles.
extern int16_t RubberBandColour;
// Panel style of windows that follow the scheme (5, or 7 on the black scheme).
extern uint8_t SchemePanelStyle;
// ShowDottedGrid and BackgroundRGB, which the scheme sets too, belong to the
// drawing-area frame (drawing_frame.h); PictureBrightness to the settings.

// The command bar leaves this x free for the palette legend (0: no room);
// the legend sets CommandBarLegendShown, which the command bar reads.
extern int16_t CommandBarLegendX;
extern uint8_t CommandBarLegendShown;

// Palette codes.
enum PaletteCode : int16_t {
  kPaletteRelief1 = 1001,
  kPaletteRelief2 = 1002,
  kPaletteRelief5 = 1003,
  kPaletteRelief6 = 1004,
  kPaletteGrey = 1006,
  kPaletteInvertedGrey = 1007,
  kPaletteBrown = 1008,
  kPaletteTinted = 1009,
  kPaletteToneCurve0 = 1010,  // .. 1017 tone curve 7
};

// --- Palette ----------------------------------------------------------------------------

// BuildBasePalette, then ApplyColourScheme.
void ResetPalette();
// Entries 0 to 31 from the fixed table, 32 to LastPaletteIndex the grey ramp.
void BuildBasePalette();
// The drawing-background globals from the scheme in the display settings
// (low three bits of byte 52).
void ApplyColourScheme();
// The ramp of a palette code.
void ApplyPaletteCode(int16_t code);
// The palette code of the display settings (byte 50).
int16_t StoredPaletteCode();
void StorePaletteCode(int16_t code);
// ApplyPaletteCode with the stored code.
void ApplyStoredPalette();
// Grey ramp from black to white; mode 2 inverted.
void ApplyGreyPalette(int16_t mode);
// From black to brown (170, 85, 0).
void ApplyBrownPalette();
// From dark blue (0, 0, 130) to white.
void ApplyTintedPalette();
// Relief colour schemes 1, 2, 5 and 6: bit 0 set runs through magenta, red
// and yellow to white, clear through blue, green and yellow; bit 2 reverses.
void ApplyReliefScheme(int16_t variant);
// The ramp for pictures by PictureBrightness (negative: inverted).
void ApplyPicturePalette();

// The redraw callback that the palette choices call to show their effect:
// an empty file name and the caller's screen-mode byte. Empty: none.
using PaletteRedraw = std::function<void(const std::string& name, uint8_t mode)>;

// The palette choice menu at the pointer; a choice is stored in the display
// settings. Item 9 opens the tone-curve list, which gets `redraw`.
void PaletteMenu(const PaletteRedraw& redraw);

// The ramp as a bar of h + 1 lines, entry LastPaletteIndex at the top and 32
// at the bottom, with ticks and the labels "0" and "1" to its left.
void DrawPaletteBar(int16_t x, int16_t y, int16_t height, int16_t width);
// The bar in the place the command bar leaves free, on the status-bar colour.
void DrawPaletteLegend();
// Applies the blue-tinted ramp and fills the rectangle (x1, y1)-(x2, y2) with
// rows that fall from entry LastPaletteIndex at row y0 downwards.
void FillStartupGradient(int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// --- Tables -------------------------------------------------------------------------------

// Palette steps per height unit for heights from min to max.
float PaletteScale(float max, float min);

// Palette entry by 16-bit height step.
using THeightColourTable = std::array<uint8_t, 65536>;
void BuildHeightColourTable(float max, float min, THeightColourTable& table);
void BuildScaledHeightColourTable(float max, float min, THeightColourTable& table, float factor);

// 256 grey values 0x010101 * i.
void FillGreyColourTable(std::array<uint32_t, 256>& table);

// The colour table of an 8-bit bitmap for the stored palette code: 256
// entries of blue, green, red, 0 from byte 54 of the file image. Nothing is
// written beyond the end of `header`.
constexpr size_t kBitmapColourTableOffset = 54;
void SetBitmapColourTable(std::span<uint8_t> header);

}  // namespace zarn
