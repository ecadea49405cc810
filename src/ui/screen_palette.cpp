/*
 * Turns a palette code, a picture brightness or a height range into colour tables. The ramp
 * routines here fill a local buffer from entry 32 up and hand it to SetRamp, which leaves the
 * interface colours below 32 alone. LastPaletteIndex is the shared state that sizes ramps, bars
 * and height scales, so a new value shows on screen only once a ramp is applied again. The palette
 * code lives in the display settings: ApplyPaletteCode changes the screen, StorePaletteCode the
 * settings, and PaletteMenu does both. SetBitmapColourTable starts from the stored code, not from
 * what the screen shows.
 */
#include "ui/screen_palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"
#include "ui/status_line.h"
#include "ui/tone_curves.h"
#include "ui/ui_colours.h"

namespace zarn {

uint16_t LastPaletteIndex = 245;
uint8_t HeightBaseIndex = 42;
int16_t BackgroundColour = 261;
int16_t RubberBandColour = 261;
uint8_t SchemePanelStyle = 5;
int16_t CommandBarLegendX = 0;
uint8_t CommandBarLegendShown = 0;

namespace {

constexpr int16_t kDisplaySection = 3;
constexpr uint16_t kDisplaySize = 122;
constexpr size_t kPaletteCodeByte = 50;
constexpr size_t kSchemeByte = 52;
constexpr int kFirstRampEntry = 32;
constexpr int kEntryCount = 256;
// Colour numbers, not palette entries: being above 255 they cannot collide with the entries 0 to
// 255 that DrawPaletteBar passes to the same SetColor.
constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;
constexpr int16_t kConfiguredThird = 511;

// The fixed interface colours, entries 0 to 31 (6-bit values v stored as
// v * 4 + 3).
constexpr TColourTriple kFixedEntries[kFirstRampEntry] = {
    {3, 3, 3},       {3, 3, 171},     {3, 171, 3},     {3, 171, 171},  {203, 11, 11},
    {123, 3, 123},   {171, 87, 3},    {159, 159, 159}, {19, 19, 19},   {87, 87, 255},
    {87, 255, 87},   {87, 255, 255},  {255, 35, 35},   {255, 87, 255}, {255, 255, 87},
    {255, 255, 255}, {3, 3, 99},      {35, 3, 131},    {67, 3, 163},   {99, 3, 195},
    {3, 67, 99},     {35, 67, 131},   {67, 67, 163},   {99, 67, 195},  {3, 131, 99},
    {35, 131, 131},  {67, 131, 163},  {99, 131, 195},  {3, 195, 99},   {35, 195, 131},
    {67, 195, 163},  {99, 195, 195},
};

using TPaletteBuffer = std::array<TColourTriple, kEntryCount>;

// Rounds halves to even in the default rounding mode, so 127.5 gives 128 and 126.5 gives 126. The
// clamp lets a NaN through, and converting that to a byte is undefined, so callers must rule it
// out first.
uint8_t Round8(double v) { return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

// Widened to int so that differences such as Last() - 32 can go negative instead of wrapping.
int Last() { return LastPaletteIndex; }
// Below 32 the ramp has no entry at all, and the count computed in SetRamp would be zero or
// negative.
bool RampUsable() { return Last() >= kFirstRampEntry; }
// The ramp never reaches past the last palette entry.
int RampEnd() { return std::min(Last(), kEntryCount - 1); }

// (a - 32) / (L - 32); a ramp of one entry stands at its top.
double RampFraction(int a) {
  // The span uses Last(), not RampEnd(): with an index above 255 the visible ramp is cut off
  // before it reaches the full value. At index 245 the span is 213, so entry 138 stands at 106 /
  // 213, about 0.498.
  const int span = Last() - kFirstRampEntry;
  return span > 0 ? double(a - kFirstRampEntry) / span : 1.0;
}

// Entries 32 .. L of the buffer to the screen palette; the fixed ones stay.
void SetRamp(const TPaletteBuffer& buffer) {
  if (!RampUsable()) return;
  SetPaletteColours(buffer.data(), kFirstRampEntry, RampEnd() - kFirstRampEntry + 1);
}

// Mode 2 mirrors the source entry within the ramp: at index 245, entry 32 takes the value of 245
// (white) and entry 245 that of 32 (black). Every other mode gives the upright ramp.
void FillGreyRamp(TPaletteBuffer& buffer, int16_t mode) {
  for (int a = kFirstRampEntry; a <= RampEnd(); ++a) {
    const int source = mode == 2 ? Last() + kFirstRampEntry - a : a;
    const uint8_t v = Round8(255.0 * RampFraction(source));
    buffer[size_t(a)] = TColourTriple{v, v, v};
  }
}

// The relief scheme over entries 32 to 255, converted from 6-bit values.
void BuildReliefScheme(int16_t variant, TPaletteBuffer& out) {
  // Four bands hold 6-bit parts from 0 to 63; only the last, from entry 192, is the same for both
  // colour runs. The bands have fixed borders and are not stretched to LastPaletteIndex: at index
  // 245 the unreversed ramp stops at blue 53, which is (255, 255, 215) after conversion.
  TPaletteBuffer built{};
  const bool magenta = (variant & 1) != 0;
  for (int i = kFirstRampEntry; i < kEntryCount; ++i) {
    int r, g, b;
    if (i < 64) {
      r = magenta ? i : 0, g = 0, b = i;
    } else if (i < 128) {
      r = magenta ? 63 : 0, g = magenta ? 0 : i - 64, b = 127 - i;
    } else if (i < 192) {
      r = magenta ? 63 : i - 128, g = magenta ? i - 128 : 63, b = 0;
    } else {
      r = 63, g = 63, b = i - 192;
    }
    built[size_t(i)] = TColourTriple{uint8_t(r), uint8_t(g), uint8_t(b)};
  }
  const bool reversed = (variant & 4) != 0;
  for (int i = kFirstRampEntry; i < kEntryCount; ++i) {
    // 287 is 32 + 255, so the reversal swaps the two ends and stays inside the built entries. The
    // separate source array is needed because a reversal in place would read entries already
    // overwritten.
    const TColourTriple& v = built[size_t(reversed ? 287 - i : i)];
    // Spreads 0 to 63 over 3 to 255, the same conversion as in the fixed table: 0 becomes 3 and 63
    // becomes 255.
    out[size_t(i)] = TColourTriple{uint8_t(v.red * 4 + 3), uint8_t(v.green * 4 + 3),
                                   uint8_t(v.blue * 4 + 3)};
  }
}

// The codes are consecutive but the variants are not: 1003 means variant 5. The default stands for
// 1004, so callers must pass relief codes only.
int16_t VariantOfCode(int16_t code) {
  switch (code) {
    case kPaletteRelief1: return 1;
    case kPaletteRelief2: return 2;
    case kPaletteRelief5: return 5;
    default: return 6;
  }
}

void ReadDisplay(uint8_t (&display)[kDisplaySize]) {
  ReadSection(kDisplaySection, display, kDisplaySize);
}

}  // namespace

// --- Palette ----------------------------------------------------------------------------

void ResetPalette() {
  BuildBasePalette();
  ApplyColourScheme();
}

void BuildBasePalette() {
  TPaletteBuffer buffer{};
  std::copy(std::begin(kFixedEntries), std::end(kFixedEntries), buffer.begin());
  // A palette shorter than 32 entries gets just the fixed colours it has room for: with a last
  // index of 15, the 16 entries 0 to 15.
  const int fixedCount = std::min(Last() + 1, kFirstRampEntry);
  SetPaletteColours(buffer.data(), 0, fixedCount);
  if (!RampUsable()) return;
  FillGreyRamp(buffer, 1);
  SetRamp(buffer);
}

void ApplyColourScheme() {
  uint8_t display[kDisplaySize];
  ReadDisplay(display);
  // The mask keeps the index within the eight rows whatever the settings byte holds; 12, for
  // example, selects row 4.
  const int scheme = display[kSchemeByte] & 7;
  const uint32_t drawingArea = UiColour[kDrawingAreaColour];
  // Panel styles 6 and 20 are filled with UI colours 13 and 10.
  struct Row {
    int16_t background, rubberBand;
    uint8_t dottedGrid;
    uint32_t rgb;
    uint8_t panelStyle;
  };
  // Built on each call because some rows take their RGB value from UiColour, so a changed
  // interface colour takes effect the next time the scheme is applied.
  const Row rows[8] = {
      {kWhite, kWhite, 1, drawingArea, 5},
      {kWhite, kWhite, 0, drawingArea, 5},
      {kWhite, kWhite, 1, drawingArea, 5},
      {kConfiguredThird, kConfiguredThird, 0, drawingArea, 5},
      {kBlack, kWhite, 0, 0, 7},
      {kWhite, kWhite, 0, UiColour[13], 5},
      {kWhite, kWhite, 1, UiColour[13], 5},
      {kConfiguredThird, kConfiguredThird, 0, UiColour[10], 5},
  };
  const Row& row = rows[scheme];
  BackgroundColour = row.background;
  RubberBandColour = row.rubberBand;
  ShowDottedGrid = row.dottedGrid;
  BackgroundRGB = row.rgb;
  SchemePanelStyle = row.panelStyle;
}

// Changes the screen only and stores nothing. Codes that match no case and no tone curve, such as
// 0 or 1005, end at the upright grey ramp.
void ApplyPaletteCode(int16_t code) {
  switch (code) {
    case kPaletteRelief1:
    case kPaletteRelief2:
    case kPaletteRelief5:
    case kPaletteRelief6:
      ApplyReliefScheme(VariantOfCode(code));
      return;
    case kPaletteInvertedGrey:
      ApplyGreyPalette(2);
      return;
    case kPaletteBrown:
      ApplyBrownPalette();
      return;
    case kPaletteTinted:
      ApplyTintedPalette();
      return;
    default:
      break;
  }
  // The curve number is the distance from 1010, so code 1012 applies curve 2.
  if (code >= kPaletteToneCurve0 && code < kPaletteToneCurve0 + kToneCurveCount) {
    ApplyStoredToneCurve(int16_t(code - kPaletteToneCurve0));
    return;
  }
  ApplyGreyPalette(1);
}

int16_t StoredPaletteCode() {
  uint8_t display[kDisplaySize];
  ReadDisplay(display);
  // Low byte first: the bytes 239 and 3 give 3 * 256 + 239 = 1007, inverted grey.
  return int16_t(display[kPaletteCodeByte] | display[kPaletteCodeByte + 1] << 8);
}

void StorePaletteCode(int16_t code) {
  uint8_t display[kDisplaySize];
  // The section is written back as a whole, so it is read first; otherwise the scheme byte and the
  // other display settings would be lost.
  ReadDisplay(display);
  display[kPaletteCodeByte] = uint8_t(uint16_t(code) & 0xFF);
  display[kPaletteCodeByte + 1] = uint8_t(uint16_t(code) >> 8);
  WriteSection(kDisplaySection, display, kDisplaySize);
}

void ApplyStoredPalette() { ApplyPaletteCode(StoredPaletteCode()); }

void ApplyGreyPalette(int16_t mode) {
  if (!RampUsable()) return;
  TPaletteBuffer buffer{};
  FillGreyRamp(buffer, mode);
  SetRamp(buffer);
}

void ApplyBrownPalette() {
  if (!RampUsable()) return;
  TPaletteBuffer buffer{};
  for (int a = kFirstRampEntry; a <= RampEnd(); ++a) {
    const double t = RampFraction(a);
    buffer[size_t(a)] = TColourTriple{Round8(170.0 * t), Round8(85.0 * t), 0};
  }
  SetRamp(buffer);
}

void ApplyTintedPalette() {
  if (!RampUsable()) return;
  TPaletteBuffer buffer{};
  for (int a = kFirstRampEntry; a <= RampEnd(); ++a) {
    const double t = RampFraction(a);
    const uint8_t v = Round8(255.0 * t);
    // The blue part runs from 130 to 130 + 125 = 255, so the sum just fits a byte.
    buffer[size_t(a)] = TColourTriple{v, v, uint8_t(Round8(125.0 * t) + 130)};
  }
  SetRamp(buffer);
}

void ApplyReliefScheme(int16_t variant) {
  if (!RampUsable()) return;
  TPaletteBuffer buffer{};
  BuildReliefScheme(variant, buffer);
  SetRamp(buffer);
}

void ApplyPicturePalette() {
  if (!RampUsable()) return;
  TPaletteBuffer buffer{};
  // Brightness 0 is outside the range 1 to 10 and would divide by zero; it
  // counts as the darkest, 1.
  const int16_t brightness = PictureBrightness == 0 ? int16_t(1) : PictureBrightness;
  const double x = std::abs(double(brightness)) / 10.0;
  for (int a = kFirstRampEntry; a <= RampEnd(); ++a) {
    // One grey level per entry, not scaled to the ramp length. Brightness 10 gives x = 1 and v = a
    // - 32. Brightness 5 gives x = 0.5: v starts at 127.5, rises by 2 per entry and is held at 255
    // from entry 96 on. With a negative brightness its size does not matter; the ramp falls from
    // 255 at entry 32.
    const double v = brightness < 0 ? 255.0 - (a - kFirstRampEntry)
                                    : std::min(255.0, (a - kFirstRampEntry) / x + (1.0 - x) * 255.0);
    const uint8_t g = Round8(v);
    buffer[size_t(a)] = TColourTriple{g, g, g};
  }
  SetRamp(buffer);
}

// --- Palette menu -------------------------------------------------------------------------

void PaletteMenu(const PaletteRedraw& redraw) {
  struct Item {
    int16_t text;
    int16_t code;
  };
  // Item 9 opens the tone-curve list, which stores its own choice.
  const Item items[9] = {{767, kPaletteGrey},    {768, kPaletteInvertedGrey},
                         {769, kPaletteRelief1}, {770, kPaletteRelief5},
                         {771, kPaletteRelief2}, {772, kPaletteRelief6},
                         {2522, kPaletteTinted}, {2284, kPaletteBrown},
                         {3361, 0}};
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(1087, 10);
  menu.Picture = "ReliefFarben";
  menu.PictureWidth = 50;
  menu.PictureHeight = 40;
  TMenuInfoLines info{};
  for (int i = 0; i < 3; ++i) info[size_t(i)] = GetText(int16_t(2195 + i), 20);
  // The menu keeps a pointer to this local array, which therefore has to stay alive until RunMenu
  // has returned.
  menu.InfoLines = &info;
  for (int i = 0; i < 9; ++i) {
    // Menu items count from 1 and the table from 0, hence the shift here and the Selected - 1
    // below.
    menu.Items[size_t(i + 1)] = GetText(items[i].text, -int16_t(kMenuTextLength));
    menu.Icons[size_t(i + 1)] = "PaletteAusw";
  }
  RunMenu(menu);
  if (menu.Selected == 9) {
    ToneCurveMenu(redraw);
    return;
  }
  // Without a valid choice both the screen and the settings stay as they were.
  if (menu.Selected < 1 || menu.Selected > 8) return;
  const int16_t code = items[menu.Selected - 1].code;
  ApplyPaletteCode(code);
  DrawPaletteLegend();
  StorePaletteCode(code);
}

// --- Bars -------------------------------------------------------------------------------

void DrawPaletteBar(int16_t x, int16_t y, int16_t height, int16_t width) {
  if (Last() <= 16 || height <= 0) return;
  // The bar has height + 1 rows, so dividing by height lands exactly on both ends. With height 25
  // and index 245 the step is 8.52: row 0 shows entry 245, row 12 shows 111 + 32 = 143 and row 25
  // shows 32.
  const double s = double(Last() - kFirstRampEntry) / height;
  SetWriteMode(platform::kRop2CopyPen);
  for (int i = 0; i <= height; ++i) {
    const int entry = std::clamp(int(std::nearbyint((height - i) * s)) + kFirstRampEntry, 0,
                                 kEntryCount - 1);
    SetColor(int16_t(entry));
    DrawLine(x, y + i, x + width, y + i);
  }
  SetColor(kBlack);
  // Ticks stand at the quarters of the height + 1 rows, in whole rows: height 99 gives q = 25 and
  // ticks at rows 0, 24, 49, 74 and 99. The ends have the longest ticks, the middle a medium one.
  const int q = (height + 1) / 4;
  const struct {
    int row, length;
  } ticks[5] = {{y, 4}, {y + q - 1, 2}, {y + 2 * q - 1, 3}, {y + 3 * q - 1, 2}, {y + 4 * q - 1, 4}};
  for (const auto& tick : ticks) DrawLine(x - 1, tick.row, x - 1 - tick.length, tick.row);
  SetTextJustify(2, 2);
  OutTextArialSized(x - 5, y + 1, "0", 4, 10);
  OutTextArialSized(x - 5, y + height - 6, "1", 4, 10);
  SetTextJustify(0, 2);
  // Set by every bar that is drawn, not just by the legend; an early return leaves the flag
  // unchanged.
  CommandBarLegendShown = 1;
}

void DrawPaletteLegend() {
  const int16_t p = CommandBarLegendX;
  if (p <= 0 || Last() <= 16) return;
  // The background is filled before the bar is drawn, and starts 10 pixels further left because
  // the ticks reach to p - 5 and the labels stand beside them.
  FillBarRGB(p - 10, 0, p + 16, 25, StatusBarColour);
  DrawPaletteBar(p, 0, 25, 16);
}

// The ramp is changed on screen without storing its code. Rows are measured from y0, not y1, so a
// partial rectangle continues the same gradient. With index 245 and ScreenLastRow 639 the entry
// drops by one every three rows: 300 rows below y0 it is 245 - 100 = 145.
void FillStartupGradient(int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ApplyPaletteCode(kPaletteTinted);
  const double sh = ScreenLastRow > 0 ? double(ScreenLastRow) : 1.0;
  // With a last index below 32 the lower limit must drop too, since std::clamp is undefined when
  // its lower bound exceeds the upper one.
  const int lowest = std::min(kFirstRampEntry, Last());
  SetWriteMode(platform::kRop2CopyPen);
  for (int y = y1; y <= y2; ++y) {
    const int entry = Last() - int(std::nearbyint((y - y0) / sh * (Last() - kFirstRampEntry)));
    SetColor(int16_t(std::clamp(entry, lowest, std::min(Last(), kEntryCount - 1))));
    DrawLine(x1, y, x2, y);
  }
}

// --- Tables -------------------------------------------------------------------------------

float PaletteScale(float max, float min) {
  float d = max - min;
  // Written as a negated comparison so that a NaN range also becomes 1, along with empty, reversed
  // and very small ranges. This avoids a division by zero and caps the scale at 213 for index 245.
  if (!(d >= 1.0f)) d = 1.0f;
  return Last() > kFirstRampEntry ? float(Last() - kFirstRampEntry) / d : float(Last()) / d;
}

void BuildHeightColourTable(float max, float min, THeightColourTable& table) {
  BuildScaledHeightColourTable(max, min, table, 1.0f);
}

// The table is indexed by height step, and step 0 maps to HeightBaseIndex; min enters only through
// the range. For heights 0 to 100, factor 1, index 245 and base 42 the scale is 2.13: step 40
// gives 85.2 + 42, rounded to 127, and from step 100 on the entry stays at 255.
void BuildScaledHeightColourTable(float max, float min, THeightColourTable& table, float factor) {
  const double s = double(PaletteScale(max, min)) * double(factor);
  for (size_t i = 0; i < table.size(); ++i) {
    const double v = double(i) * s + HeightBaseIndex;
    // A factor that is not a number leaves the base entry.
    table[i] = std::isnan(v) ? HeightBaseIndex : Round8(v);
  }
}

void FillGreyColourTable(std::array<uint32_t, 256>& table) {
  // 65793 is 0x010101, which copies the byte into all three colour parts: 128 gives 0x808080.
  for (uint32_t i = 0; i < table.size(); ++i) table[i] = i * 65793u;
}

void SetBitmapColourTable(std::span<uint8_t> header) {
  const int16_t code = StoredPaletteCode();
  TPaletteBuffer table{};
  if (code >= kPaletteRelief1 && code <= kPaletteRelief6) {
    // This also loads the scheme into the screen palette; the other branches fill just the table.
    ApplyReliefScheme(VariantOfCode(code));
    // The entries below the ramp take the fixed interface colours.
    std::copy(std::begin(kFixedEntries), std::end(kFixedEntries), table.begin());
    BuildReliefScheme(VariantOfCode(code), table);
  } else if (code >= kPaletteToneCurve0 && code < kPaletteToneCurve0 + kToneCurveCount) {
    TToneCurveSet curves;
    ReadToneCurves(curves);
    TToneTable tones;
    BuildToneTableOf(tones, curves[size_t(code - kPaletteToneCurve0)]);
    for (int i = 0; i < kEntryCount; ++i) {
      const TToneTriple& t = tones[size_t(i)];
      table[size_t(i)] = TColourTriple{t.red, t.green, t.blue};
    }
  } else {
    // These tables run over all 256 entries from 0 instead of starting at 32, so they differ from
    // the screen ramps of the same codes.
    for (int i = 0; i < kEntryCount; ++i) {
      TColourTriple& e = table[size_t(i)];
      switch (code) {
        case kPaletteInvertedGrey:
          e = {uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i)};
          break;
        case kPaletteBrown:
          e = {Round8(2.0 * i / 3.0), Round8(i / 3.0), 0};
          break;
        case kPaletteTinted: {
          // Dividing by 256 leaves the last entry just short of white: 255 gives (254, 254, 255).
          const uint8_t v = Round8(255.0 * i / 256.0);
          e = {v, v, uint8_t(Round8(125.0 * i / 256.0) + 130)};
          break;
        }
        default:
          e = {uint8_t(i), uint8_t(i), uint8_t(i)};
          break;
      }
    }
  }
  for (int i = 0; i < kEntryCount; ++i) {
    const size_t at = kBitmapColourTableOffset + size_t(i) * 4;
    // An entry is written whole or not at all. The full table needs 54 + 1024 = 1078 bytes; a
    // header of 100 bytes receives the first 11 entries, as the twelfth would end at byte 102.
    if (at + 4 > header.size()) break;
    const TColourTriple& e = table[size_t(i)];
    header[at + 0] = e.blue;
    header[at + 1] = e.green;
    header[at + 2] = e.red;
    header[at + 3] = 0;
  }
}

}  // namespace zarn
