/*
 * Checks the colour ramps of the screen palette and what is drawn or derived from them: the stored
 * palette code, the height and bitmap colour tables, the palette bar, the legend, the startup
 * gradient and the palette menu. The ramp lies in entries 32 to LastPaletteIndex; the entries
 * below it are fixed, and those above must stay as they were. Most tests set a ramp, then read
 * single entries or framebuffer pixels and compare them with values worked out by hand. The menu
 * tests feed scripted mouse messages and look at the code stored in the settings afterwards. Both
 * fixtures clear the settings block first, because the palette code, the colour scheme and the
 * tone curves are read from it.
 */
#include "ui/screen_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include <deque>
#include <filesystem>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/drawing_frame.h"
#include "ui/own_windows.h"
#include "support/paced_input.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"
#include "ui/status_line.h"
#include "ui/tone_curves.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::PaletteEntry;

struct Rgb {
  int r, g, b;
  // EXPECT_EQ needs this comparison, and the stream operator below lets a failure print the three
  // channels.
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// With LastPaletteIndex at 245 the ramp has 214 entries and 213 steps, the number behind most
// expected values. The settings and globals that the tests change are set again before each one.
class ScreenPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    LastPaletteIndex = 245;
    HeightBaseIndex = 42;
    PictureBrightness = 10;
    CommandBarLegendX = 0;
    CommandBarLegendShown = 0;
    ResetUiColours();
    // The whole palette, so that entries no routine may touch can carry a mark.
    AllocatePalette(256);
    // No expected colour in these tests is (1, 2, 3), so reading it back means that the entry was
    // not written.
    std::vector<TColourTriple> marks(256, TColourTriple{1, 2, 3});
    SetPaletteColours(marks.data(), 0, 256);
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    AllocatePalette(PaletteSize + 1);
  }

  static Rgb Entry(int i) {
    PaletteEntry e;
    GetPaletteColours(i, 1, &e);
    return Rgb{e.red, e.green, e.blue};
  }
  // The section is read, changed in one byte and written back whole, so that its other settings,
  // such as the palette code in bytes 50 and 51, are kept.
  static void StoreScheme(uint8_t value) {
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    display[52] = value;
    WriteSection(3, display, sizeof display);
  }
  // The framebuffer has red in bits 16 to 23 and blue in the lowest byte.
  static Rgb Pixel(int x, int y) {
    const uint32_t p = platform::Framebuffer().At(x, y);
    return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
  }
  static Rgb RgbOf(uint32_t colourRef) {
    return Rgb{int(colourRef & 0xFF), int((colourRef >> 8) & 0xFF), int((colourRef >> 16) & 0xFF)};
  }
};

TEST_F(ScreenPaletteTest, ResetBuildsFixedEntriesAndGreyRamp) {
  ResetPalette();
  EXPECT_EQ(Entry(0), (Rgb{3, 3, 3}));
  EXPECT_EQ(Entry(4), (Rgb{203, 11, 11}));
  EXPECT_EQ(Entry(12), (Rgb{255, 35, 35}));
  EXPECT_EQ(Entry(17), (Rgb{35, 3, 131}));
  EXPECT_EQ(Entry(31), (Rgb{99, 195, 195}));
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(245), (Rgb{255, 255, 255}));
  // 214 steps: entry 32 + 107 lies halfway, 255 * 107 / 213 = 128.1.
  EXPECT_EQ(Entry(139), (Rgb{128, 128, 128}));
  // Entries past the ramp are never set here.
  EXPECT_EQ(Entry(246), (Rgb{1, 2, 3}));
  EXPECT_EQ(Entry(255), (Rgb{1, 2, 3}));
}

// The relief outlines drawn in XOR colour 85 stand out from every grey of a
// relief (at least 80 of 255 in one channel), and drawing one a second time
// gives the screen back.
TEST_F(ScreenPaletteTest, XorOutlinesOfColour85ShowOverEveryGrey) {
  ResetPalette();
  platform::Surface& screen = platform::Framebuffer();
  // Column x + 10 gets grey x over eight rows, so a single line along row 13 crosses each of the
  // 256 greys once.
  for (int32_t x = 0; x < 256; ++x)
    for (int32_t y = 0; y < 8; ++y) screen.At(x + 10, y + 10) = uint32_t(x) * 0x010101u;
  const std::vector<platform::Pixel> before = screen.pixels;
  SetLineStyle(0, 0xFFFF, 1);
  SetColorMode(platform::kRop2XorPen, 85);
  DrawLine(10, 13, 266, 13);
  for (int32_t grey = 0; grey < 256; ++grey) {
    const uint32_t p = screen.At(grey + 10, 13);
    int most = 0;
    // The channel that changes most decides, since a change in one channel is enough for the line
    // to be seen.
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((p >> shift) & 0xFF) - grey));
    EXPECT_GE(most, 80) << "grey " << grey;
  }
  // A second XOR with the same colour cancels the first, so it has to come before the write mode
  // is reset. The whole screen is compared, which also catches pixels beside the line.
  DrawLine(10, 13, 266, 13);
  ResetWriteMode();
  EXPECT_TRUE(screen.pixels == before);
}

TEST_F(ScreenPaletteTest, EachCodeSetsItsRampAndKeepsTheFixedEntries) {
  struct Case {
    int16_t code;
    int entry;
    Rgb rgb;
  };
  // The reversed schemes reach past the end of the ramp: entry 32 takes entry 255 of the scheme,
  // although the screen ramp stops at 245. Entry 187 takes entry 100, and so scheme 5 repeats
  // there the colour listed for scheme 1.
  const Case cases[] = {
      {kPaletteGrey, 32, {0, 0, 0}},
      {999, 245, {255, 255, 255}},  // unknown codes show grey
      {kPaletteInvertedGrey, 32, {255, 255, 255}},
      {kPaletteInvertedGrey, 245, {0, 0, 0}},
      {kPaletteBrown, 32, {0, 0, 0}},
      {kPaletteBrown, 245, {170, 85, 0}},
      {kPaletteTinted, 32, {0, 0, 130}},
      {kPaletteTinted, 245, {255, 255, 255}},
      // Relief scheme 1: magenta (32, 0, 32) at the bottom, 6-bit values * 4 + 3.
      {kPaletteRelief1, 32, {131, 3, 131}},
      {kPaletteRelief1, 100, {255, 3, 111}},
      {kPaletteRelief1, 200, {255, 255, 35}},
      // Scheme 2 runs through blue and green.
      {kPaletteRelief2, 32, {3, 3, 131}},
      {kPaletteRelief2, 100, {3, 147, 111}},
      {kPaletteRelief2, 150, {91, 255, 3}},
      // Schemes 5 and 6 are 1 and 2 reversed: entry i takes entry 287 - i.
      {kPaletteRelief5, 32, {255, 255, 255}},
      {kPaletteRelief5, 187, {255, 3, 111}},
      {kPaletteRelief6, 137, {91, 255, 3}},
      {kPaletteRelief6, 245, {3, 3, 171}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SCOPED_TRACE(c.entry);
    BuildBasePalette();
    ApplyPaletteCode(c.code);
    EXPECT_EQ(Entry(c.entry), c.rgb);
    // Entries 4 and 246 lie on either side of the ramp, so a ramp that starts too early or runs
    // too far is noticed.
    EXPECT_EQ(Entry(4), (Rgb{203, 11, 11}));
    EXPECT_EQ(Entry(246), (Rgb{1, 2, 3}));
  }
}

TEST_F(ScreenPaletteTest, StoredCodeIsReadFromTheDisplaySettings) {
  BuildBasePalette();
  StorePaletteCode(kPaletteBrown);
  EXPECT_EQ(StoredPaletteCode(), kPaletteBrown);
  ApplyStoredPalette();
  EXPECT_EQ(Entry(245), (Rgb{170, 85, 0}));
  uint8_t display[122];
  ReadSection(3, display, sizeof display);
  // The code is stored with its low byte first. 1008 needs both bytes, 240 and 3, so a lost high
  // byte would show.
  EXPECT_EQ(display[50] | display[51] << 8, 1008);
}

TEST_F(ScreenPaletteTest, RampsDoNothingBelowEntry32) {
  // One below the first ramp entry, so the ramp is empty, while the fixed entries must still be
  // built.
  LastPaletteIndex = 31;
  BuildBasePalette();
  EXPECT_EQ(Entry(31), (Rgb{99, 195, 195}));
  for (int16_t code : std::initializer_list<int16_t>{kPaletteGrey, kPaletteInvertedGrey,
                                                     kPaletteBrown, kPaletteTinted,
                                                     kPaletteRelief1, kPaletteToneCurve0}) {
    ApplyPaletteCode(code);
  }
  ApplyPicturePalette();
  EXPECT_EQ(Entry(32), (Rgb{1, 2, 3}));
}

// First and last entry are the same here, so a position worked out as (i - 32) / (last - 32) would
// divide by zero; the expected result is the top colour.
TEST_F(ScreenPaletteTest, ARampOfOneEntryStandsAtItsTop) {
  LastPaletteIndex = 32;
  ApplyGreyPalette(1);
  EXPECT_EQ(Entry(32), (Rgb{255, 255, 255}));
  ApplyTintedPalette();
  EXPECT_EQ(Entry(32), (Rgb{255, 255, 255}));
  EXPECT_EQ(Entry(33), (Rgb{1, 2, 3}));
}

TEST_F(ScreenPaletteTest, PictureRampFollowsBrightness) {
  PictureBrightness = 10;
  ApplyPicturePalette();
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 0}));
  // At 10 the ramp is not stretched: 200 - 32 = 168.
  EXPECT_EQ(Entry(200), (Rgb{168, 168, 168}));
  // Half brightness: (a - 32) / 0.5 + 127.5, 127.5 rounding to even.
  PictureBrightness = 5;
  ApplyPicturePalette();
  EXPECT_EQ(Entry(32), (Rgb{128, 128, 128}));
  // (100 - 32) / 0.5 + 127.5 = 263.5, which is held at 255.
  EXPECT_EQ(Entry(100), (Rgb{255, 255, 255}));
  // Negative: the inverted picture, whatever the size.
  for (int16_t b : {-3, -10}) {
    PictureBrightness = b;
    ApplyPicturePalette();
    EXPECT_EQ(Entry(32), (Rgb{255, 255, 255}));
    // The inverted picture counts down from 255, and after 213 steps it is at 42, not at black.
    EXPECT_EQ(Entry(245), (Rgb{42, 42, 42}));
  }
  // Outside the range: no division by zero, no wrap-around.
  PictureBrightness = 0;
  ApplyPicturePalette();
  // The value fits a brightness of one tenth: 255 * 0.9 = 229.5, which rounds to the even 230.
  EXPECT_EQ(Entry(32), (Rgb{230, 230, 230}));
  PictureBrightness = 30;
  ApplyPicturePalette();
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 0}));
}

TEST_F(ScreenPaletteTest, ColourSchemeSetsTheBackgroundGlobals) {
  // Three different colours, so that BackgroundRGB tells which of the three slots a scheme has
  // used.
  UiColour[4] = 0x00112233;
  UiColour[13] = 0x00445566;
  UiColour[10] = 0x00778899;
  struct Case {
    uint8_t stored;
    int16_t background, rubber;
    uint8_t dotted;
    uint32_t rgb;
    uint8_t style;
  };
  const Case cases[] = {
      {0, 261, 261, 1, 0x00112233, 5}, {1, 261, 261, 0, 0x00112233, 5},
      {2, 261, 261, 1, 0x00112233, 5}, {3, 511, 511, 0, 0x00112233, 5},
      {4, 274, 261, 0, 0, 7},          {5, 261, 261, 0, 0x00445566, 5},
      {6, 261, 261, 1, 0x00445566, 5}, {7, 511, 511, 0, 0x00778899, 5},
      {0xFC, 274, 261, 0, 0, 7},  // only the low three bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.stored));
    // The scheme is read from the stored settings, so it has to be written before
    // ApplyColourScheme is called.
    StoreScheme(c.stored);
    ApplyColourScheme();
    EXPECT_EQ(BackgroundColour, c.background);
    EXPECT_EQ(RubberBandColour, c.rubber);
    EXPECT_EQ(ShowDottedGrid, c.dotted);
    EXPECT_EQ(BackgroundRGB, c.rgb);
    EXPECT_EQ(SchemePanelStyle, c.style);
  }
}

// The scale is the number of ramp steps divided by the height range. Equal or reversed heights
// count as a range of 1 and give 213; a range of 426 gives 213 / 426 = 0.5.
TEST_F(ScreenPaletteTest, PaletteScaleHasADivisorOfAtLeastOne) {
  EXPECT_FLOAT_EQ(PaletteScale(10, 10), 213.0f);
  EXPECT_FLOAT_EQ(PaletteScale(5, 10), 213.0f);
  EXPECT_FLOAT_EQ(PaletteScale(426, 0), 0.5f);
  LastPaletteIndex = 30;
  // Below entry 32 there is no ramp to measure, and the index itself is divided: 30 / 15 = 2.
  EXPECT_FLOAT_EQ(PaletteScale(15, 0), 2.0f);
}

TEST_F(ScreenPaletteTest, HeightTableStartsAtTheBaseAndSaturates) {
  // The table is indexed up to 65535, so it is put on the heap to keep it off the stack.
  auto table = std::make_unique<THeightColourTable>();
  BuildHeightColourTable(1426, 1000, *table);  // scale 0.5
  EXPECT_EQ((*table)[0], 42);
  // An index counts from the lowest height: 42 + 100 * 0.5 = 92.
  EXPECT_EQ((*table)[100], 92);
  EXPECT_EQ((*table)[425], 254);  // 254.5 rounds to even
  EXPECT_EQ((*table)[426], 255);
  EXPECT_EQ((*table)[65535], 255);
  BuildScaledHeightColourTable(1426, 1000, *table, 2.0f);
  // The factor multiplies the scale, here 0.5 * 2 = 1, so index 100 gives 142 and index 213 just
  // reaches 255.
  EXPECT_EQ((*table)[100], 142);
  EXPECT_EQ((*table)[213], 255);
  BuildScaledHeightColourTable(1426, 1000, *table, -1.0f);
  // 42 - 84 * 0.5 is exactly 0, the lower end of the table's values.
  EXPECT_EQ((*table)[84], 0);
  BuildScaledHeightColourTable(1426, 1000, *table, std::nanf(""));
  // With NaN as the factor the entry falls back to the base index 42.
  EXPECT_EQ((*table)[84], 42);
}

TEST_F(ScreenPaletteTest, GreyColourTable) {
  std::array<uint32_t, 256> table{};
  FillGreyColourTable(table);
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x010101u);
  EXPECT_EQ(table[255], 0xFFFFFFu);
}

TEST_F(ScreenPaletteTest, BitmapColourTableByStoredCode) {
  struct Case {
    int16_t code;
    int entry;
    Rgb rgb;
  };
  // In the file the grey, inverted, brown and tinted ramps spread over entries 0 to 255, so grey
  // entry 77 is 77. A relief scheme keeps its screen positions, with the fixed colours below entry
  // 32.
  const Case cases[] = {
      {kPaletteGrey, 77, {77, 77, 77}},
      {kPaletteInvertedGrey, 0, {255, 255, 255}},
      {kPaletteBrown, 255, {170, 85, 0}},
      {kPaletteTinted, 0, {0, 0, 130}},
      {kPaletteTinted, 255, {254, 254, 255}},
      {kPaletteRelief1, 32, {131, 3, 131}},
      {kPaletteRelief1, 255, {255, 255, 255}},
      {kPaletteRelief1, 4, {203, 11, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StorePaletteCode(c.code);
    // A BMP has 54 header bytes, then 256 colours of 4 bytes each. The 0xEE filling shows that the
    // fourth byte of a colour is really set to 0 and that byte 53 stays untouched.
    std::vector<uint8_t> header(54 + 1024, 0xEE);
    SetBitmapColourTable(header);
    const size_t at = 54 + size_t(c.entry) * 4;
    // Colours are stored blue first, so red is read from the third byte.
    EXPECT_EQ((Rgb{header[at + 2], header[at + 1], header[at]}), c.rgb);
    EXPECT_EQ(header[at + 3], 0);
    EXPECT_EQ(header[53], 0xEE);
  }
}

TEST_F(ScreenPaletteTest, BitmapColourTableOfAReliefSchemeAlsoSetsTheScreen) {
  BuildBasePalette();
  StorePaletteCode(kPaletteRelief2);
  std::vector<uint8_t> header(54 + 1024);
  SetBitmapColourTable(header);
  // Building the table for a file has a side effect here: the ramp on the screen changes as well.
  EXPECT_EQ(Entry(32), (Rgb{3, 3, 131}));
}

TEST_F(ScreenPaletteTest, BitmapColourTableOfAToneCurveIgnoresItsInversion) {
  TToneCurveSet curves{};
  curves[3].Invert = 1;
  // The curves go into the settings first, because the colour table gets only a code, the first
  // tone curve code plus the number of the curve.
  WriteToneCurves(curves);
  StorePaletteCode(int16_t(kPaletteToneCurve0 + 3));
  std::vector<uint8_t> header(54 + 1024);
  SetBitmapColourTable(header);
  TToneTable tones;
  BuildToneTableOf(tones, curves[3]);
  for (int i : {0, 100, 255}) {
    const size_t at = 54 + size_t(i) * 4;
    EXPECT_EQ(header[at + 2], tones[size_t(i)].red);
    EXPECT_EQ(header[at], tones[size_t(i)].blue);
  }
}

TEST_F(ScreenPaletteTest, BitmapColourTableNeverWritesPastTheHeader) {
  StorePaletteCode(kPaletteInvertedGrey);
  // The storage is ten bytes longer than the span passed in, so a write past the span lands in
  // bytes that can still be checked.
  std::vector<uint8_t> storage(70, 0xEE);
  SetBitmapColourTable(std::span<uint8_t>(storage.data(), 60));
  EXPECT_EQ(storage[54], 255);  // entry 0 fits
  // Entry 1 would need bytes 58 to 61, but the span ends at 60. It is left out whole instead of
  // being half written.
  EXPECT_EQ(storage[58], 0xEE);  // entry 1 does not
  // An empty span must be accepted as well.
  SetBitmapColourTable(std::span<uint8_t>());
}

TEST_F(ScreenPaletteTest, PaletteBarRunsFromTheLastEntryDownTo32) {
  ResetPalette();
  // The ground has a colour that is neither black nor grey, so that ticks and bar stand out from
  // it when pixels are compared.
  FillBarRGB(0, 0, 400, 300, platform::MakeRgb(200, 220, 240));
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawPaletteBar(100, 50, 100, 20);
  RecordDrawing(nullptr);
  EXPECT_EQ(Pixel(110, 50), (Rgb{255, 255, 255}));
  EXPECT_EQ(Pixel(110, 150), (Rgb{0, 0, 0}));
  // Row 90 is 60 rows above the lower end at 150. Entry 160 is 128 steps up the ramp, and 128 *
  // 255 / 213 = 153.2.
  EXPECT_EQ(Pixel(119, 90), (Rgb{153, 153, 153}));  // entry round(60 * 2.13) + 32 = 160
  // Ticks: q = 25, black, 4, 2, 3, 2 and 4 pixels long left of the bar.
  EXPECT_EQ(Pixel(96, 50), (Rgb{0, 0, 0}));
  // The pixel one further left must not be black, which fixes the length of the tick and not only
  // its place.
  EXPECT_NE(Pixel(95, 50), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(98, 74), (Rgb{0, 0, 0}));
  EXPECT_NE(Pixel(97, 74), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(97, 99), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(96, 149), (Rgb{0, 0, 0}));
  int labels = 0;
  for (const TDrawCall& c : log) {
    if (c.op != "OutTextArialSized") continue;
    ++labels;
    // The labels stand five pixels left of the bar, beyond the longest tick of four.
    EXPECT_EQ(c.args[0], 95);
    EXPECT_EQ(c.args[1], c.text == "0" ? 51 : 144);
    EXPECT_EQ(c.args[2], 4);
    EXPECT_EQ(c.args[3], 10);
  }
  EXPECT_EQ(labels, 2);
  EXPECT_EQ(CommandBarLegendShown, 1);
  // The labels are written with an alignment of their own, which must not remain set for later
  // text.
  EXPECT_EQ(CurrentCanvas().alignH, platform::AlignH::Left);
  EXPECT_EQ(CurrentCanvas().alignV, platform::AlignV::Top);
}

TEST_F(ScreenPaletteTest, PaletteBarNeedsARamp) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // One call has no ramp, the other no height. Both must return before they draw or mark the
  // legend as shown.
  LastPaletteIndex = 16;
  DrawPaletteBar(100, 50, 100, 20);
  LastPaletteIndex = 245;
  DrawPaletteBar(100, 50, 0, 20);
  RecordDrawing(nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(CommandBarLegendShown, 0);
}

TEST_F(ScreenPaletteTest, LegendStandsWhereTheCommandBarLeavesRoom) {
  ResetPalette();
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // CommandBarLegendX is still 0 from SetUp, which means that the bar has no room for a legend.
  DrawPaletteLegend();
  EXPECT_TRUE(log.empty());
  CommandBarLegendX = 300;
  StatusBarColour = platform::MakeRgb(40, 90, 160);
  DrawPaletteLegend();
  RecordDrawing(nullptr);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].op, "FillBarRGB");
  // The ground is painted first, from 10 pixels left of the legend position to 16 right of it, so
  // that nothing of an older legend shows beside the new one.
  EXPECT_EQ(log[0].args, (std::vector<int32_t>{290, 0, 316, 25, int32_t(StatusBarColour)}));
  EXPECT_EQ(Pixel(290, 14), (Rgb{40, 90, 160}));
  EXPECT_EQ(Pixel(305, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(Pixel(305, 25), (Rgb{0, 0, 0}));
  EXPECT_EQ(CommandBarLegendShown, 1);
}

TEST_F(ScreenPaletteTest, StartupGradientFallsFromWhiteToDarkBlue) {
  ResetPalette();
  FillStartupGradient(51, 0, 51, 622, ScreenLastRow);
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 130}));
  EXPECT_EQ(Pixel(300, 51), (Rgb{255, 255, 255}));
  // Row 598: 245 - round(547 / 599 * 213) = 50.
  const Rgb last = Pixel(300, 598);
  EXPECT_EQ(last, Entry(50));
  // Red rises from 0 at entry 32 to 255 at entry 245, so entry 50 has about 18 * 255 / 213 = 21.5.
  EXPECT_LT(last.r, 30);
}

// The bars of the eight ramps side by side: each is drawn whole and runs
// from one end of its ramp to the other; the grey ramp and its inverse are
// each other's mirror.
TEST_F(ScreenPaletteTest, EveryRampBarRunsFromEndToEnd) {
  ResetPalette();
  const Rgb backdrop{225, 225, 255};
  FillBarRGB(0, 0, 799, 599, platform::MakeRgb(225, 225, 255));
  const int16_t codes[] = {kPaletteGrey,    kPaletteInvertedGrey, kPaletteRelief1,
                           kPaletteRelief5, kPaletteRelief2,      kPaletteRelief6,
                           kPaletteTinted,  kPaletteBrown};
  int x = 60;
  for (int16_t code : codes) {
    ApplyPaletteCode(code);
    // The device resolves palette entries when drawing, so each bar is drawn
    // while its ramp is set.
    DrawPaletteBar(int16_t(x), 60, 240, 32);
    x += 80;
  }
  // Sums the differences of the three channels, so black and white are 765 apart.
  auto distance = [](Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  x = 60;
  for (int16_t code : codes) {
    const Rgb top = Pixel(x + 16, 61), bottom = Pixel(x + 16, 298);
    EXPECT_GT(distance(top, bottom), 250) << "ramp " << code;
    for (int y = 61; y <= 298; ++y)
      ASSERT_NE(Pixel(x + 16, y), backdrop) << "ramp " << code << " row " << y;
    x += 80;
  }
  // Columns 76 and 156 are the middles of the grey and the inverted bar. Row 61 is one row from
  // its end and row 298 two, and a row is about one grey level, so up to three levels in each
  // channel are allowed.
  EXPECT_LE(distance(Pixel(76, 61), Pixel(156, 298)), 9);
  EXPECT_LE(distance(Pixel(76, 298), Pixel(156, 61)), 9);
  EXPECT_GT(Pixel(76, 61).r, 240);
  EXPECT_LT(Pixel(76, 298).r, 20);
}

// --- The palette menu ----------------------------------------------------------------------

using zarn::testing::Click;
using zarn::testing::RightClick;

// The menu opens at the pointer (790, 232), 32 pixels higher, and is pushed
// left to end at x 798: its items end at x 793 and item i runs from
// y 228 + 21 (i - 1), below the title band.
constexpr int kItemX = 785;
// Items are 21 pixels high and 10 more reach the middle: item 1 is clicked at y 238, item 9 at
// 406.
int ItemY(int i) { return 228 + 21 * (i - 1) + 10; }

// Gives the menu what it needs to run without a user: the shipped texts in a temporary program
// folder, a fixed clock, and a pointer near the right edge. The stored code starts as grey, so a
// test can tell a kept code from a changed one.
class PaletteMenuTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    PumpMessages();
    platform::SetClock(&clock_);
    // The texts are opened from the program folder, so the copy has to be there before
    // OpenTextFile runs.
    std::filesystem::copy_file(std::filesystem::path(ZARN_SHIPPED) / kTextFileName,
                               std::filesystem::path(ProgramFolder) / kTextFileName,
                               std::filesystem::copy_options::overwrite_existing);
    OpenTextFile();
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    LastPaletteIndex = 245;
    BuildBasePalette();
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    HideCursor();
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 599});
    SidePanelX = 623;
    ViewType = 2;
    ViewInterrupt = 0;
    // Buttons and keys left from an earlier test would otherwise count as input to the menu.
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    ClearKeyQueue();
    MouseX = 790;
    MouseY = 232;
    CommandBarLegendX = 400;
    StorePaletteCode(kPaletteGrey);
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    // The text file lies in the temporary folder, so it is closed before the base class clears
    // that folder away.
    CloseTextFile();
    platform::UseHeadlessBackend(800, 600);
    platform::SetClock(nullptr);
    TempProgramFolder::TearDown();
  }
  // Runs the menu on scripted messages and returns once it has closed. The callback handed to
  // PaletteMenu only counts how often a redraw is asked for.
  void Run(std::deque<platform::Message> feed) {
    auto* input = zarn::testing::UsePanelFeed(std::move(feed), {{-1, -1}});
    PaletteMenu([this](const std::string&, uint8_t) { ++redraws_; });
    EXPECT_EQ(input->rescues, 0);
  }
  static Rgb Entry(int i) {
    platform::PaletteEntry e;
    GetPaletteColours(i, 1, &e);
    return Rgb{e.red, e.green, e.blue};
  }

  platform::ManualClock clock_;
  int redraws_ = 0;
};

TEST_F(PaletteMenuTest, AChosenRampIsShownStoredAndLegended) {
  struct Case {
    int item;
    int16_t code;
    int entry;
    Rgb rgb;
  };
  const Case cases[] = {
      {8, kPaletteBrown, 245, {170, 85, 0}},
      {3, kPaletteRelief1, 32, {131, 3, 131}},
      {2, kPaletteInvertedGrey, 32, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    MouseX = 790;  // the menu opens at the pointer
    MouseY = 232;
    std::deque<platform::Message> feed;
    Click(feed, kItemX, ItemY(c.item));
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    Run(std::move(feed));
    RecordDrawing(nullptr);
    EXPECT_EQ(StoredPaletteCode(), c.code);
    EXPECT_EQ(Entry(c.entry), c.rgb);
    bool legend = false;
    // The legend is recognised by its ground: with CommandBarLegendX at 400 it runs from 390 to
    // 416.
    for (const TDrawCall& call : log)
      if (call.op == "FillBarRGB" && call.args[0] == 390 && call.args[1] == 0 &&
          call.args[2] == 416 && call.args[3] == 25)
        legend = true;
    EXPECT_TRUE(legend);
  }
  // Counted over all three choices: a plain ramp changes the palette without asking for a redraw.
  EXPECT_EQ(redraws_, 0);
}

TEST_F(PaletteMenuTest, NoChoiceChangesNothing) {
  std::deque<platform::Message> feed;
  RightClick(feed);
  Run(std::move(feed));
  EXPECT_EQ(StoredPaletteCode(), kPaletteGrey);
  EXPECT_EQ(Entry(245), (Rgb{255, 255, 255}));
}

TEST_F(PaletteMenuTest, ItemNineStoresTheConfirmedToneCurve) {
  // The list opens around the click on item 9 (y 406): its window runs from
  // y 342, row 3 from 442, the OK icon at (747, 346).
  std::deque<platform::Message> feed;
  // The clicks are taken in order: the first opens the list, the second picks row 3 and the third
  // confirms. Row 3 becomes the code kPaletteToneCurve0 + 3.
  Click(feed, kItemX, ItemY(9));
  Click(feed, 650, 454);
  Click(feed, 758, 357);
  Run(std::move(feed));
  EXPECT_EQ(StoredPaletteCode(), kPaletteToneCurve0 + 3);
  EXPECT_EQ(redraws_, 1);
}

TEST_F(PaletteMenuTest, ItemNineCancelledKeepsTheCode) {
  std::deque<platform::Message> feed;
  Click(feed, kItemX, ItemY(9));
  Click(feed, 650, 454);
  // The same row is picked, but a right click takes the place of the OK icon. Picking a row alone
  // must therefore not store anything.
  RightClick(feed);
  Run(std::move(feed));
  EXPECT_EQ(StoredPaletteCode(), kPaletteGrey);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
