/*
 * Tests the tone curves that shape the palette's ramp, first as plain functions and then through
 * the two dialogs that choose and edit them. A curve is checked at three stages: a single value,
 * the 256-entry table, and the palette entries from 32 up to LastPaletteIndex. The dialog tests
 * queue mouse messages, run the modal menu to its end, and compare the redraws it asked for, the
 * stored settings and the palette it left. Palette and settings are global state, so both fixtures
 * set them anew before each test.
 */
#include "ui/tone_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <deque>
#include <filesystem>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/own_windows.h"
#include "support/paced_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The defaulted comparison lets whole ramps be compared as vectors with a single EXPECT_EQ.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

class ToneCurvesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    LastPaletteIndex = 245;
    BuildBasePalette();
  }

  static Rgb Entry(int i) {
    platform::PaletteEntry e;
    GetPaletteColours(i, 1, &e);
    return Rgb{e.red, e.green, e.blue};
  }
  // Reads the palette as it stands at the moment of the call. With LastPaletteIndex at 245 the
  // ramp has 214 entries; with an index below 32 the result is empty.
  static std::vector<Rgb> Ramp() {
    std::vector<Rgb> out;
    for (int a = 32; a <= LastPaletteIndex; ++a) out.push_back(Entry(a));
    return out;
  }
};

// The records go to the settings as raw bytes, so a shifted field would misread stored curves. The
// last check ties the whole set to the exact size of its section.
TEST(ToneCurveRecord, LayoutOfTheSettings) {
  EXPECT_EQ(offsetof(TToneCurveRec, Start), 12u);
  EXPECT_EQ(offsetof(TToneCurveRec, Master), 16u);
  EXPECT_EQ(offsetof(TToneCurveRec, Reserved), 20u);
  EXPECT_EQ(offsetof(TToneCurveRec, Invert), 24u);
  EXPECT_EQ(kSectionSizes[kToneCurveSection], sizeof(TToneCurveSet));
}

// At x 128, halfway, the expected value is start / 4 + control / 2 + 63.75: control 254 gives 127
// + 63.75 = 190.75. A negative start is not weighted like this but subtracted in full, so -50
// turns 127.25 into 77.25.
TEST(ToneCurveFunction, RunsFromTheStartValueTo255) {
  struct Case {
    float control, x, start, expected;
  };
  const Case cases[] = {
      {127, 0, 0, 0},         {127, 256, 0, 255},     {127, 128, 0, 127.25f},
      {0, 128, 0, 63.75f},    {254, 128, 0, 190.75f}, {127, 0, 50, 50},
      {127, 128, 50, 139.75f},  // 50 / 4 + 127.25
      {127, 0, -50, 0},         // lowered by 50 and clipped
      {127, 128, -50, 77.25f},  {254, 256, 127, 255},  // clipped at the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_FLOAT_EQ(ToneCurve(c.control, c.x, c.start), c.expected);
  }
  // A NaN fails every ordered comparison, so clipping with less-than and greater-than alone would
  // not catch it. The function has to return a plain 0 instead.
  EXPECT_EQ(ToneCurve(std::numeric_limits<float>::quiet_NaN(), 10, 0), 0.0f);
}

TEST_F(ToneCurvesTest, AllValuesZeroGiveTheSameRampOnEveryChannel) {
  TToneTable table;
  BuildToneTableOf(table, TToneCurveRec{});
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[size_t(i)].red, table[size_t(i)].green);
    EXPECT_EQ(table[size_t(i)].red, table[size_t(i)].blue);
    EXPECT_NEAR(table[size_t(i)].red, i, 3);  // close to a straight ramp
    // The table may repeat a value but must never step back, or a brighter input would come out
    // darker.
    if (i > 0) {
      EXPECT_GE(table[size_t(i)].red, table[size_t(i - 1)].red);
    }
  }
  ApplyToneCurve(0, TToneCurveRec{});
  for (const Rgb& e : Ramp()) {
    EXPECT_EQ(e.r, e.g);
    EXPECT_EQ(e.r, e.b);
  }
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(4), (Rgb{203, 11, 11}));  // the fixed entries stay
}

TEST_F(ToneCurvesTest, StartValueLiftsOrLowersEveryChannel) {
  TToneCurveRec lifted{};
  lifted.Start = 50;
  // Red gets its own control as well, which must not pull the first entry below the start value of
  // 50.
  lifted.Red = 60;
  TToneTable up;
  BuildToneTableOf(up, lifted);
  EXPECT_GE(up[0].red, 50);
  EXPECT_GE(up[0].green, 50);
  EXPECT_GE(up[0].blue, 50);
  TToneCurveRec lowered{};
  lowered.Start = -50;
  TToneTable down, plain;
  BuildToneTableOf(down, lowered);
  BuildToneTableOf(plain, TToneCurveRec{});
  EXPECT_EQ(down[0].green, 0);
  // Less-or-equal, because clipping can make both tables equal, as at the dark end where both may
  // be 0. The check at entry 128 then asks for a clear drop of more than 20.
  for (int i = 0; i < 256; ++i) EXPECT_LE(down[size_t(i)].blue, plain[size_t(i)].blue);
  EXPECT_LT(down[128].blue, plain[128].blue - 20);
}

TEST_F(ToneCurvesTest, ChannelControlsShapeTheirChannel) {
  TToneCurveRec warm{};
  warm.Red = 127;
  warm.Blue = -127;
  TToneTable table;
  // Green keeps the control value 0 and serves as the reference: at the middle of the table red
  // must lie above it and blue below it.
  BuildToneTableOf(table, warm);
  EXPECT_GT(table[128].red, table[128].green);
  EXPECT_LT(table[128].blue, table[128].green);
}

TEST_F(ToneCurvesTest, InvertReversesTheRampAndTwiceRestoresIt) {
  TToneCurveRec curve{};
  curve.Red = 90;
  curve.Master = -40;
  ApplyToneCurve(0, curve);
  const std::vector<Rgb> plain = Ramp();
  // The direction comes from the first argument; the record's own Invert is still 0 here.
  ApplyToneCurve(1, curve);
  const std::vector<Rgb> inverted = Ramp();
  EXPECT_EQ(inverted.front(), plain.back());
  EXPECT_EQ(inverted.back(), plain.front());
  // Toggling the lowest bit twice goes 0, 1, 0, so the last call draws the plain direction again.
  curve.Invert ^= 1;
  curve.Invert ^= 1;
  ApplyToneCurve(curve.Invert, curve);
  EXPECT_EQ(Ramp(), plain);
}

TEST_F(ToneCurvesTest, StoredCurvesAreAppliedByTheirPaletteCode) {
  TToneCurveSet curves{};
  curves[2].Green = 127;
  curves[2].Invert = 1;
  WriteToneCurves(curves);
  TToneCurveSet back{};
  ReadToneCurves(back);
  // Copies: the record is packed, its floats may sit off their alignment.
  const float green = back[2].Green;
  const int invert = back[2].Invert;
  EXPECT_EQ(green, 127.0f);
  EXPECT_EQ(invert, 1);

  ApplyToneCurve(1, curves[2]);
  const std::vector<Rgb> expected = Ramp();
  // The base palette is rebuilt before each way of applying the curve. Otherwise the ramp left by
  // the previous call would satisfy the comparison even if the next call did nothing.
  BuildBasePalette();
  ApplyPaletteCode(int16_t(kPaletteToneCurve0 + 2));
  EXPECT_EQ(Ramp(), expected);
  BuildBasePalette();
  ApplyStoredToneCurve(2);
  EXPECT_EQ(Ramp(), expected);

  BuildBasePalette();
  // The set holds curves 0 to 7. An index just outside either end must leave the base ramp alone,
  // which runs from black at entry 32 to white at entry 245.
  ApplyStoredToneCurve(8);
  ApplyStoredToneCurve(-1);
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(245), (Rgb{255, 255, 255}));
}

TEST_F(ToneCurvesTest, DamagedSettingsGiveAValidRamp) {
  // Four bytes of 0xFF form a float NaN, so each channel falls to 0 and the whole ramp turns black
  // rather than taking undefined values.
  std::vector<uint8_t> damaged(sizeof(TToneCurveSet), 0xFF);  // every float a NaN
  WriteSection(kToneCurveSection, damaged.data(), uint16_t(damaged.size()));
  TToneCurveSet curves;
  ApplyStoredToneCurve(0);
  for (const Rgb& e : Ramp()) EXPECT_EQ(e, (Rgb{0, 0, 0}));
  // A value of this size does not fit an int, so it has to be limited before any conversion to a
  // colour byte. The call is only required to run through; no colours are compared.
  const float huge = 1.0e30f;
  for (TToneCurveRec& c : curves) c = TToneCurveRec{huge, -huge, huge, huge, -huge};
  WriteToneCurves(curves);
  ApplyStoredToneCurve(1);
}

TEST_F(ToneCurvesTest, ShortRampsAreLeftAlone) {
  // Index 20 lies below 32, where the ramp starts, so there is nothing to write and the fixed
  // entry keeps its colour.
  LastPaletteIndex = 20;
  ApplyToneCurve(0, TToneCurveRec{});
  EXPECT_EQ(Entry(20), (Rgb{3, 67, 99}));
  LastPaletteIndex = 32;
  ApplyToneCurve(1, TToneCurveRec{});
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 0}));  // the one entry, reversed to the dark end
}

// --- The list window and the editor ------------------------------------------------------

using zarn::testing::Click;
using zarn::testing::RightClick;

// The list opens with the pointer at y 200: window (599, 136)-(799, 360),
// Cancel at x 771, OK at 747, both from y 140; row k from y 164 + 24 k with
// its preview (603 to 747), invert (747 to 771) and edit (771 to 795) buttons.
// The editor panel: window (568, 112)-(799, 384), Cancel at (773, 116), OK at
// (751, 116), the red spinner's plus at (767, 156)-(795, 180).
constexpr int kListOkX = 758, kListCancelX = 782, kListIconY = 151;
// Each x lies inside the column named in the layout above: 759 is the middle of 747 to 771, and
// 650 falls within the preview from 603 to 747.
constexpr int kInvertX = 759, kPreviewX = 650, kEditX = 783;
// Gives the vertical middle of a row, as rows are 24 pixels high: row 0 is hit at y 176 and row 2
// at y 224.
int RowY(int k) { return 164 + 24 * k + 12; }
constexpr int kPanelOkX = 762, kPanelCancelX = 784, kPanelIconY = 127;
constexpr int kRedPlusX = 780, kRedPlusY = 168;

// Runs the real list and editor on a headless screen with a manual clock. Each redraw the dialogs
// request is recorded as its mode and the ramp in force at that moment, so a test can follow the
// palette step by step.
class ToneCurveMenuTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    // The base fixture goes first because the text file is copied into ProgramFolder, and
    // OpenTextFile needs that copy in place.
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    PumpMessages();
    platform::SetClock(&clock_);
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
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    WheelDelta = 0;
    ClearKeyQueue();
    MouseX = 500;
    // The click positions above hold only for a list opened at this pointer height.
    MouseY = 200;
    curves_ = TToneCurveSet{};
    // The start curves differ on purpose: curve 0 is inverted and carries a mark in its reserved
    // bytes, so a test can see whether an edit clears both.
    curves_[0].Invert = 1;
    curves_[0].Reserved[2] = 9;
    curves_[1].Green = 50;
    curves_[2].Green = 60;
    curves_[2].Master = -30;
    WriteToneCurves(curves_);
    // A code that belongs to no tone curve, so a confirmed choice and a cancelled one leave
    // different stored codes.
    StorePaletteCode(kPaletteGrey);
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    CloseTextFile();
    platform::UseHeadlessBackend(800, 600);
    // The clock is a member of the fixture and would be gone after the test, so the platform must
    // not keep its address.
    platform::SetClock(nullptr);
    TempProgramFolder::TearDown();
  }

  // Runs the list with the clicks; the redraw records the ramp it is shown.
  bool RunList(std::deque<platform::Message> feed) {
    auto* input = zarn::testing::UsePanelFeed(
        std::move(feed), {{kPanelCancelX, kPanelIconY}, {-1, -1}});
    const bool confirmed = ToneCurveMenu(Recorder());
    // A rescue means the queued clicks did not close the dialogs by themselves, so the test fails
    // even if its results look right.
    EXPECT_EQ(input->rescues, 0);
    return confirmed;
  }
  PaletteRedraw Recorder() {
    // The lambda captures the fixture, so it may only be called while the test runs. It copies the
    // ramp at once, because the dialog changes the palette again with the next click.
    return [this](const std::string& name, uint8_t mode) {
      EXPECT_TRUE(name.empty());
      modes_.push_back(mode);
      ramps_.push_back(Ramp());
    };
  }
  static std::vector<Rgb> Ramp() {
    std::vector<Rgb> out;
    for (int a = 32; a <= LastPaletteIndex; ++a) {
      platform::PaletteEntry e;
      GetPaletteColours(a, 1, &e);
      out.push_back(Rgb{e.red, e.green, e.blue});
    }
    return out;
  }
  static std::vector<Rgb> RampOf(const TToneCurveRec& curve, uint8_t invert) {
    // This changes the real palette. A test that wants the ramp the menu left behind has to read
    // it before asking for an expected one.
    ApplyToneCurve(invert, curve);
    return Ramp();
  }
  static bool SameCurves(const TToneCurveSet& a, const TToneCurveSet& b) {
    // Compares bytes, so the reserved bytes count too and the packed floats are never bound to
    // references.
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
  }

  platform::ManualClock clock_;
  TToneCurveSet curves_;
  std::vector<uint8_t> modes_;
  std::vector<std::vector<Rgb>> ramps_;
};

TEST_F(ToneCurveMenuTest, InvertingTwiceRestoresTheCurve) {
  std::deque<platform::Message> feed;
  Click(feed, kInvertX, RowY(2));
  Click(feed, kInvertX, RowY(2));
  Click(feed, kListOkX, kListIconY);
  EXPECT_TRUE(RunList(std::move(feed)));
  ASSERT_EQ(ramps_.size(), 2u);
  EXPECT_EQ(ramps_[0], RampOf(curves_[2], 1));
  EXPECT_EQ(ramps_[1], RampOf(curves_[2], 0));
  EXPECT_EQ(modes_, (std::vector<uint8_t>{2, 2}));
  TToneCurveSet stored;
  ReadToneCurves(stored);
  EXPECT_TRUE(SameCurves(stored, curves_));
  // Confirming stores the code of the curve last worked on, here row 2, although its record ended
  // unchanged.
  EXPECT_EQ(StoredPaletteCode(), kPaletteToneCurve0 + 2);
  const std::vector<Rgb> shown = Ramp();
  EXPECT_EQ(shown, RampOf(curves_[2], 0));
}

TEST_F(ToneCurveMenuTest, ConfirmingAnInversionKeepsIt) {
  std::deque<platform::Message> feed;
  Click(feed, kInvertX, RowY(1));
  Click(feed, kListOkX, kListIconY);
  EXPECT_TRUE(RunList(std::move(feed)));
  TToneCurveSet stored;
  ReadToneCurves(stored);
  EXPECT_EQ(stored[1].Invert, 1);
  EXPECT_EQ(StoredPaletteCode(), kPaletteToneCurve0 + 1);
  EXPECT_EQ(Ramp(), RampOf(curves_[1], 1));
}

TEST_F(ToneCurveMenuTest, CancellingKeepsTheSettingsAndPutsThePaletteBack) {
  for (bool rightButton : {false, true}) {
    SCOPED_TRACE(rightButton);
    // Both passes share one fixture, so the ramps of the first must go before the second counts
    // its three: the inversion, the preview and the restored view.
    ramps_.clear();
    const std::vector<Rgb> before = Ramp();
    std::deque<platform::Message> feed;
    Click(feed, kInvertX, RowY(1));
    Click(feed, kPreviewX, RowY(1));
    if (rightButton) {
      RightClick(feed);
    } else {
      Click(feed, kListCancelX, kListIconY);
    }
    EXPECT_FALSE(RunList(std::move(feed)));
    // Read before anything else touches the palette: the ramp from before
    // the list, and the caller's view redrawn in it once more.
    EXPECT_EQ(Ramp(), before);
    ASSERT_EQ(ramps_.size(), 3u);
    EXPECT_EQ(ramps_[2], before);
    TToneCurveSet stored;
    ReadToneCurves(stored);
    EXPECT_TRUE(SameCurves(stored, curves_));
    EXPECT_EQ(StoredPaletteCode(), kPaletteGrey);
  }
}

TEST_F(ToneCurveMenuTest, EditingAndConfirmingClearsTheInversion) {
  std::deque<platform::Message> feed;
  Click(feed, kEditX, RowY(0));
  Click(feed, kRedPlusX, kRedPlusY);
  Click(feed, kPanelOkX, kPanelIconY);
  Click(feed, kListOkX, kListIconY);
  EXPECT_TRUE(RunList(std::move(feed)));
  TToneCurveSet stored;
  ReadToneCurves(stored);
  const float red = stored[0].Red;
  EXPECT_EQ(red, 1.0f);
  EXPECT_EQ(stored[0].Invert, 0);
  // The reserved byte was set to 9 in SetUp. Confirming the editor zeroes it together with the
  // inversion.
  EXPECT_EQ(stored[0].Reserved[2], 0);
  EXPECT_EQ(StoredPaletteCode(), kPaletteToneCurve0);
  // The editor showed the curve before and after the step, inverted as stored.
  ASSERT_GE(ramps_.size(), 2u);
  TToneCurveRec stepped = curves_[0];
  stepped.Red = 1;
  EXPECT_EQ(ramps_[0], RampOf(curves_[0], 1));
  EXPECT_EQ(ramps_[1], RampOf(stepped, 1));
}

TEST_F(ToneCurveMenuTest, CancelledEditorLeavesTheRecord) {
  TToneCurveRec curve = curves_[2];
  std::deque<platform::Message> feed;
  Click(feed, kRedPlusX, kRedPlusY);
  Click(feed, kRedPlusX, kRedPlusY + 48);  // the green spinner's plus
  Click(feed, kPanelCancelX, kPanelIconY);
  auto* input = zarn::testing::UsePanelFeed(std::move(feed), {{kPanelCancelX, kPanelIconY}});
  // Mode 7 is an arbitrary marker that must reach the redraw unchanged. Three redraws are
  // expected: one on opening and one for each spinner step, with none for Cancel.
  EXPECT_FALSE(EditToneCurve(curve, Recorder(), 7));
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(std::memcmp(&curve, &curves_[2], sizeof curve), 0);
  EXPECT_EQ(modes_, (std::vector<uint8_t>{7, 7, 7}));
  ASSERT_EQ(ramps_.size(), 3u);
  TToneCurveRec stepped = curves_[2];
  stepped.Red = 1;
  stepped.Green += 1;
  EXPECT_EQ(ramps_[2], RampOf(stepped, 0));
}

// Keeps a copy of the screen at the first poll of the input (the window has
// been drawn by then), then hands over its clicks.
class SnapshotFeed : public zarn::testing::PanelFeed {
 public:
  SnapshotFeed(std::deque<platform::Message> feed, std::vector<platform::Point> rescue,
               platform::Surface* shot)
      : PanelFeed(std::move(feed), std::move(rescue)), shot_(shot) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (shot_ != nullptr) {
      *shot_ = platform::Framebuffer();
      // Cleared after the first poll, so later polls cannot overwrite the picture and the caller's
      // surface is not touched again.
      shot_ = nullptr;
    }
    PanelFeed::Poll(queue, waiting);
  }

 private:
  // Not owned; the surface must live until the first poll has filled it.
  platform::Surface* shot_;
};

struct Shade {
  int r, g, b;
  int Sum() const { return r + g + b; }
};
Shade ShadeAt(const platform::Surface& s, int x, int y) {
  const uint32_t p = s.At(x, y);
  // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0xE1E1FF gives 225, 225,
  // 255.
  return Shade{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// The list shows each of the eight curves as a ramp in its own tint (light
// to dark, the inverted one dark to light); the editor shows the edited
// curve's ramp beside its fields.
TEST_F(ToneCurveMenuTest, TheListAndTheEditorShowTheCurvesRamps) {
  LoadBitmapStore(ZARN_SHIPPED);
  platform::Framebuffer().Fill(platform::RgbToPixel(platform::MakeRgb(225, 225, 255)));
  for (TToneCurveRec& c : curves_) c = TToneCurveRec{};
  curves_[1].Red = 127;
  curves_[2].Blue = 127;
  curves_[2].Red = -60;
  curves_[3].Start = 60;
  curves_[4].Master = -90;
  curves_[5].Green = 100;
  curves_[5].Invert = 1;
  curves_[6].Start = -60;
  curves_[7].Red = 127;
  curves_[7].Green = 40;
  curves_[7].Blue = -127;
  WriteToneCurves(curves_);
  platform::Surface list;
  std::deque<platform::Message> none;
  RightClick(none);
  platform::UseBackend(std::make_unique<SnapshotFeed>(
      std::move(none), std::vector<platform::Point>{{-1, -1}}, &list));
  ToneCurveMenu(PaletteRedraw());
  ASSERT_EQ(list.width, 800);
  for (int i = 0; i < 8; ++i) {
    // The same row centres as RowY, sampled near both ends of the preview. The margin of 150 in
    // the channel sum rules out a nearly flat ramp.
    const int y = 176 + 24 * i;
    const Shade left = ShadeAt(list, 625, y), right = ShadeAt(list, 740, y);
    if (i == 5)
      EXPECT_LT(left.Sum() + 150, right.Sum()) << "curve " << i + 1 << " is inverted";
    else
      EXPECT_GT(left.Sum(), right.Sum() + 150) << "curve " << i + 1;
  }
  // The y values pick rows by 176 + 24 * i: 200 is row 1, 224 row 2, 296 row 5 and 344 row 7.
  EXPECT_GT(ShadeAt(list, 625, 200).r, ShadeAt(list, 625, 200).b + 20);  // red
  EXPECT_GT(ShadeAt(list, 625, 224).b, ShadeAt(list, 625, 224).r + 20);  // blue
  EXPECT_GT(ShadeAt(list, 690, 296).g, ShadeAt(list, 690, 296).r + 20);  // green
  EXPECT_GT(ShadeAt(list, 625, 344).r, ShadeAt(list, 625, 344).b + 20);  // warm

  platform::Surface editor;
  std::deque<platform::Message> cancel;
  Click(cancel, kPanelCancelX, kPanelIconY);
  platform::UseBackend(std::make_unique<SnapshotFeed>(
      std::move(cancel), std::vector<platform::Point>{{kPanelCancelX, kPanelIconY}}, &editor));
  TToneCurveRec curve = curves_[7];
  EditToneCurve(curve, PaletteRedraw(), 2);
  ASSERT_EQ(editor.width, 800);
  // The editor's ramp runs downwards, bright at the top, so the samples differ in y and not in x.
  const Shade top = ShadeAt(editor, 600, 150), bottom = ShadeAt(editor, 600, 370);
  EXPECT_GT(top.Sum(), bottom.Sum() + 300);
  EXPECT_GT(top.r, top.b + 20);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
