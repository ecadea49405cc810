// Tone curves: eight colour gradients the user keeps in the settings
// (section 74). Each turns the palette ramp (entries 32 to LastPaletteIndex)
// into a gradient shaped by five numbers: a control value per colour channel,
// a start value and a master control. The curves are listed in a window with
// a preview bar each, inverted with one click and edited in a spinner panel
// whose effect the caller's redraw shows at once.
#pragma once

#include <array>
#include <cstdint>

#include "ui/screen_palette.h"

namespace zarn {

#pragma pack(push, 1)
// One curve; every value runs from -127 to 127.
struct TToneCurveRec {
  float Red = 0;
  float Green = 0;
  float Blue = 0;
  float Start = 0;   // start value of every channel, used without offset
  float Master = 0;  // control value of the master curve
  uint8_t Reserved[4] = {0, 0, 0, 0};
  uint8_t Invert = 0;  // 1: applied to the ramp in reverse order
};
#pragma pack(pop)
static_assert(sizeof(TToneCurveRec) == 25);

constexpr int16_t kToneCurveSection = 74;
constexpr int kToneCurveCount = 8;
using TToneCurveSet = std::array<TToneCurveRec, kToneCurveCount>;
static_assert(sizeof(TToneCurveSet) == 200);

struct TToneTriple {
  uint8_t red = 0, green = 0, blue = 0;
};
using TToneTable = std::array<TToneTriple, 256>;

// The curve function: a quadratic Bezier from the start value c through the
// control value a to 255 over x = 0 .. 256, clamped to 0 .. 255.
float ToneCurve(float control, float x, float start);
// The tone table; red, green, blue and master are the record's values plus
// 127, start is the record's value.
void BuildToneTable(TToneTable& table, float red, float green, float blue, float start,
                    float master);
// The tone table of a record (its Invert flag is not looked at).
void BuildToneTableOf(TToneTable& table, const TToneCurveRec& curve);
// Palette entries 32 to LastPaletteIndex from the curve's tone table,
// reversed when invert is 1 (values.Invert is not looked at).
void ApplyToneCurve(uint8_t invert, const TToneCurveRec& values);

// The eight curves of the settings, and writing them back.
void ReadToneCurves(TToneCurveSet& curves);
void WriteToneCurves(const TToneCurveSet& curves);
// Applies stored curve n (0 to 7) with its Invert flag; nothing for other n.
void ApplyStoredToneCurve(int16_t n);

// The list window. When confirmed: the curves are written back, palette code
// 1010 + the chosen row is stored when a row was chosen, and the stored
// palette applied. Returns whether it was confirmed.
bool ToneCurveMenu(const PaletteRedraw& redraw);
// The spinner-panel editor of one curve; `mode` is handed to redraw. OK
// keeps the five values and clears Reserved and Invert; Cancel leaves the
// record as it was. Returns whether it was confirmed.
bool EditToneCurve(TToneCurveRec& curve, const PaletteRedraw& redraw, uint8_t mode);

}  // namespace zarn
