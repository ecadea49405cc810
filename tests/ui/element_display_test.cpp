/*
 * Plays element files and single records through the display and checks the recorded drawing
 * calls, the pixels, the key queue and the pending error code. Records are drawn one by one with
 * LineToXY or, on the fast route, gathered into polylines, and many tests run over both routes.
 * Pen-up runs are drawn solid and then once more dotted in the background colour, which makes them
 * look dashed. Palette, view, run buffer and key queue are global, so SetUp resets them, and tests
 * that loop over cases reset what would carry over from one case to the next.
 */
#include "ui/element_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Calls = std::vector<TDrawCall>;

constexpr TBoxRec kBox100{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr uint8_t kPlain = 0x01;  // a flag that changes nothing but rules out the fast route
constexpr uint8_t kFast = 0x00;

TElementRec R(uint8_t op, float x, float y, float z = 0.0f) { return TElementRec{op, x, y, z}; }
// The RGB value goes into the bits of Z as an integer, red in the low byte; assigning it as a
// float would store other bits.
TElementRec ToolColour(int32_t rgb) {
  TElementRec r{151, 0.0f, 0.0f, 0.0f};
  SetElementRecRawZ(r, rgb);
  return r;
}

// The fixed user-interface colours 0 to 31 of the screen palette, so that
// pixels tell the colour numbers apart.
void SetFixedPalette() {
  static const TColourTriple kFixed[32] = {
      {3, 3, 3},       {3, 3, 171},    {3, 171, 3},     {3, 171, 171},  {203, 11, 11},
      {123, 3, 123},   {171, 87, 3},   {159, 159, 159}, {19, 19, 19},   {87, 87, 255},
      {87, 255, 87},   {87, 255, 255}, {255, 35, 35},   {255, 87, 255}, {255, 255, 87},
      {255, 255, 255}, {3, 3, 99},     {35, 3, 131},    {67, 3, 163},   {99, 3, 195},
      {3, 67, 99},     {35, 67, 131},  {67, 67, 163},   {99, 67, 195},  {3, 131, 99},
      {35, 131, 131},  {67, 131, 163}, {99, 131, 195},  {3, 195, 99},   {35, 195, 131},
      {67, 195, 163},  {99, 195, 195}};
  // Entries 0 to 31 are written below, so the palette must have at least 32 first.
  if (CurrentPalette().size() < 32) AllocatePalette(256);
  SetPaletteColours(kFixed, 0, 32);
}

std::string Bytes(const std::vector<TElementRec>& records) {
  std::string out(records.size() * kElementRecSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(&out[i * kElementRecSize]));
  return out;
}

class ElementDisplayTest : public zarn::testing::TempProgramFolder {
 protected:
  // The drawing area must be set before FitViewToBox, which fits the 100 mm box into it. Keys left
  // by an earlier test would be read by the escape test of a drawing, so the queue is emptied.
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    SetFixedPalette();
    LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    PixelMargin = 8;
    PixelAspect = 1.0f;
    ToolRadius = 0.0f;
    PointSymbolMode = 1;
    PenUpRun = 0;
    FastPathPixelLimit = 16000;
    PolylineRunLimit = 8000;
    WorkArea = kBox100;
    HighestLayer = 31;
    BackgroundColour = 261;
    ViewInterrupt = 1;
    DropRunBuffer();
    FitViewToBox(kBox100);
    SetColor(1);
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
    ClearKeyQueue();
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    ClearKeyQueue();
    ViewInterrupt = 0;
    CloseTextFile();
    TempProgramFolder::TearDown();
  }

  void WriteRecords(const std::string& name, const std::vector<TElementRec>& records) const {
    WriteFile(name, Bytes(records));
  }

  Calls Draw(const std::string& name, int16_t colour, uint8_t flags) {
    Calls calls;
    RecordDrawing(&calls);
    DrawElementFile(Path(name), kCopy, colour, flags);
    RecordDrawing(nullptr);
    return calls;
  }

  static platform::Point Pixel(float x, float y) {
    int16_t sx, sy;
    WorldToScreen(sx, sy, x, y);
    return {sx, sy};
  }
  // The framebuffer pixel at a world point, and the pixel of a colour number.
  static platform::Pixel At(float x, float y) {
    const platform::Point p = Pixel(x, y);
    return platform::Framebuffer().At(p.x, p.y) & platform::kPixelMask;
  }
  static platform::Pixel OfColour(int16_t colour) {
    return platform::RgbToPixel(CurrentCanvas().Resolve(ColourOfNumber(colour)));
  }

  static bool IsLine(const TDrawCall& c) {
    return c.op == "LineToXY" || c.op == "DrawPolyline" || c.op == "DrawLine";
  }
  // Gives the first call with this operation and exactly these arguments, or -1. Where two results
  // are compared for order, a -1 has to be ruled out first.
  static ptrdiff_t IndexOf(const Calls& calls, const std::string& op, std::vector<int32_t> args) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].op == op && calls[i].args == args) return ptrdiff_t(i);
    return -1;
  }
  // The dotted overlays of pen-up runs: polylines in the background colour
  // drawn right after the dotted user style was set.
  static std::vector<int32_t> DottedOverlayCounts(const Calls& calls) {
    std::vector<int32_t> counts;
    // Starts at 1 because the call before the polyline is looked at too; args[0] of a polyline is
    // its number of points.
    for (size_t i = 1; i < calls.size(); ++i)
      if (calls[i].op == "DrawPolyline" && calls[i].colour == BackgroundColour &&
          calls[i - 1].op == "SetLineStyle" &&
          calls[i - 1].args == std::vector<int32_t>{4, 0x3333, 1})
        counts.push_back(calls[i].args[0]);
    return counts;
  }
};

// --- The done criterion: pen-up run, colour record, layer switch ----------------------

TEST_F(ElementDisplayTest, PenUpRunIsDashedAndColourAndLayerRecordsSwitchTheColour) {
  // The run takes in (30, 30), (40, 30) and (40, 40), hence the single overlay of 3 points. The
  // move at Z 0 ends it, so the lines to (60, 50) and (60, 60) stay solid, the first in tool
  // colour 12 and the second in the colour of layer 5.
  WriteRecords("fixture.TMP", {
                                  R(11, 10, 10, 0),
                                  R(10, 20, 10),
                                  R(10, 20, 20),
                                  R(11, 30, 30, -1005),  // a lifted move opens a pen-up run
                                  R(10, 40, 30),
                                  R(10, 40, 40),
                                  R(11, 50, 50, 0),      // a move at Z 0 ends it
                                  ToolColour(0x0000FF),  // colour number 12
                                  R(10, 60, 50),
                                  R(128, 5, 0),  // layer 5
                                  R(10, 60, 60),
                              });
  for (uint8_t flags : {kPlain, kFast}) {
    SCOPED_TRACE(flags == kFast ? "fast route" : "plain route");
    FitViewToBox(kBox100);
    const Calls calls = Draw("fixture.TMP", 3, flags);

    // The run's three points go over the solid segments once more, dotted in
    // the background colour.
    EXPECT_EQ(DottedOverlayCounts(calls), std::vector<int32_t>{3});
    bool solid = false, white = false;
    // The pattern 0x3333 has two pixels on and two off. A step of 0.25 mm is about 1.27 pixels,
    // shorter than a dash or a gap, so the samples meet both.
    for (float x = 31.0f; x < 39.5f; x += 0.25f) {
      solid |= At(x, 30.0f) == OfColour(3);
      white |= At(x, 30.0f) == OfColour(BackgroundColour);
    }
    EXPECT_TRUE(solid && white) << "the pen-up run looks dashed";
    for (float y = 11.0f; y < 19.5f; y += 0.25f) EXPECT_EQ(At(20.0f, y), OfColour(3));

    // Then colour 12 from the tool record, then the colour of layer 5.
    const ptrdiff_t overlay = IndexOf(calls, "SetLineStyle", {4, 0x3333, 1});
    const ptrdiff_t tool = IndexOf(calls, "SetColor", {12});
    const ptrdiff_t layer = IndexOf(calls, "SetColor", {LayerColour(5)});
    ASSERT_GE(overlay, 0);
    EXPECT_LT(overlay, tool);
    EXPECT_LT(tool, layer);
    EXPECT_TRUE(std::any_of(calls.begin() + tool, calls.begin() + layer,
                            [](const TDrawCall& c) { return IsLine(c) && c.colour == 12; }));
    EXPECT_TRUE(std::any_of(calls.begin() + layer, calls.end(), [](const TDrawCall& c) {
      return IsLine(c) && c.colour == LayerColour(5);
    }));
    EXPECT_EQ(At(55.0f, 50.0f), OfColour(12));
    EXPECT_EQ(At(60.0f, 55.0f), OfColour(LayerColour(5)));
    EXPECT_EQ(PendingErrorCode, 0);
  }
  // A look at the picture when asked for.
  if (const char* out = std::getenv("ZARN_DISPLAY_SNAPSHOT"))
    platform::SaveSurfaceBmp(platform::Framebuffer(), out);
}

TEST_F(ElementDisplayTest, APenUpRunLongerThanTheRunLimitStaysDashedOnBothRoutes) {
  // With a limit of 3 the points group as 1-3, 3-5, 5-7 and 7-9. Without the shared ends the
  // segments between the groups would stay solid.
  PolylineRunLimit = 3;
  std::vector<TElementRec> records{R(11, 10, 30, -1005)};
  for (int i = 1; i <= 8; ++i) records.push_back(R(10, 10.0f + 10.0f * float(i), 30));
  WriteRecords("long.TMP", records);
  for (uint8_t flags : {kPlain, kFast}) {
    SCOPED_TRACE(flags == kFast ? "fast route" : "plain route");
    // Wipes the first route's picture, whose pixels would otherwise satisfy the checks for the
    // second.
    platform::Framebuffer().Fill(OfColour(BackgroundColour));
    FitViewToBox(kBox100);
    // Nine points in runs of three that share their ends.
    EXPECT_EQ(DottedOverlayCounts(Draw("long.TMP", 3, flags)),
              (std::vector<int32_t>{3, 3, 3, 3}));
    // The last segment, far beyond the limit, is dashed too.
    bool solid = false, white = false;
    for (float x = 81.0f; x < 89.5f; x += 0.25f) {
      solid |= At(x, 30.0f) == OfColour(3);
      white |= At(x, 30.0f) == OfColour(BackgroundColour);
    }
    EXPECT_TRUE(solid && white);
  }
}

TEST_F(ElementDisplayTest, TheColourBeginsWithTheCallersColourInCopyModeAndAHatchedBrush) {
  WriteRecords("a.TMP", {R(11, 10, 10), R(10, 20, 20)});
  const Calls calls = Draw("a.TMP", 9, kPlain);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "SetColor");
  EXPECT_EQ(calls[0].args, std::vector<int32_t>{9});
  EXPECT_EQ(IndexOf(calls, "SetFillStyle", {8, 9}), 2);
  EXPECT_EQ(calls.back().rop2, kCopy);
}

// --- Escape ---------------------------------------------------------------------------------

// Block 1: 5000 records around (10..20, 10); block 2 a line to (80, 80).
std::vector<TElementRec> TwoBlocks() {
  // The display reads 5000 records at a time. The first block is filled exactly, so the two
  // records after it are drawn just when reading goes on after the escape test between the blocks.
  std::vector<TElementRec> r{R(11, 10, 10)};
  while (r.size() < 5000) r.push_back(R(10, r.size() % 2 ? 20.0f : 10.0f, 10));
  r.push_back(R(11, 70, 70));
  r.push_back(R(10, 80, 80));
  return r;
}

TEST_F(ElementDisplayTest, EscapeAnsweredYesStopsAfterTheBlockWithPendingOne) {
  // Needed for the wording of the question, which is compared below.
  testing::OpenShippedTexts();
  WriteRecords("long.TMP", TwoBlocks());
  struct Case {
    uint8_t flags;
    uint8_t answer;
    int32_t pendingBefore;
    bool stops;
    int32_t pendingAfter;
  } cases[] = {
      {kPlain, 'J', 0, true, 1},
      {kPlain, 'N', 0, false, 0},
      {kFast, 'Y', 0, true, 1},
      {kFast, 'N', 0, false, 0},
      // An older code above 0 is kept.
      {kPlain, 'J', 5, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.answer)) + (c.flags == kFast ? " fast" : " plain"));
    FitViewToBox(kBox100);
    PendingErrorCode = c.pendingBefore;
    ClearKeyQueue();
    // Both keys wait in the queue before the drawing starts: the test after the first block takes
    // Escape (27) and the message box takes the answer. J and Y mean yes, N means no.
    PushKey(27);
    PushKey(c.answer);
    const uint32_t shown = LastMessageBox().shownCount;
    const Calls calls = Draw("long.TMP", 3, c.flags);
    EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
    EXPECT_EQ(LastMessageBox().caption, GetProductName());
    EXPECT_EQ(LastMessageBox().text, "Stop drawing?");
    EXPECT_EQ(PendingErrorCode, c.pendingAfter);
    EXPECT_EQ(KeyCount, 0);
    // The second block is drawn only when the drawing went on.
    const platform::Point end = Pixel(80, 80);
    // On the fast route the second block shows up as a polyline of 2 points; on the plain route it
    // ends in a line to (80, 80).
    const bool drewSecondBlock =
        c.flags == kFast ? std::any_of(calls.begin(), calls.end(),
                                       [](const TDrawCall& d) {
                                         return d.op == "DrawPolyline" && d.args[0] == 2;
                                       })
                         : IndexOf(calls, "LineToXY", {end.x, end.y}) >= 0;
    EXPECT_EQ(drewSecondBlock, !c.stops);
  }
}

// With ViewInterrupt at 0 the fast route does not read the queue, so Escape and J are both still
// there afterwards and no question is shown.
TEST_F(ElementDisplayTest, TheFastRouteTestsEscapeOnlyWhileTheViewInterruptIsOne) {
  WriteRecords("long.TMP", TwoBlocks());
  ViewInterrupt = 0;
  PushKey(27);
  PushKey('J');
  const uint32_t shown = LastMessageBox().shownCount;
  Draw("long.TMP", 3, kFast);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  EXPECT_EQ(KeyCount, 2);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ElementDisplayTest, EveryBlockIsFollowedByAnEscapeTestAndAFullLastBlockByAnEmptyRead) {
  // An ordinary key is taken and ignored; each test reads one key.
  for (size_t records : {4999u, 5000u}) {
    std::vector<TElementRec> r{R(11, 10, 10)};
    while (r.size() < records) r.push_back(R(10, 20, 20));
    WriteRecords("n.TMP", r);
    ClearKeyQueue();
    PushKey('a');
    PushKey('b');
    Draw("n.TMP", 3, kPlain);
    // 4999 records are one short block, so one test takes one key and one is left. 5000 fill the
    // block, the next read gives nothing but is followed by a test too, and both keys are gone.
    EXPECT_EQ(KeyCount, records == 5000 ? 0 : 1) << records;
  }
}

// --- Names and files that draw nothing ---------------------------------------------------

TEST_F(ElementDisplayTest, AnEmptyNameOrTheWorkFolderAloneDrawsAndOpensNothing) {
  for (const std::string& name : {std::string(), WorkFolder}) {
    Calls calls;
    RecordDrawing(&calls);
    // Called without the helper Draw, which passes names through Path and so could not hand over
    // an empty one.
    DrawElementFile(name, kCopy, 3, 0);
    RecordDrawing(nullptr);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(PendingErrorCode, 0);
  }
}

TEST_F(ElementDisplayTest, AMissingFileIsReportedAndDrawsNothing) {
  const Calls calls = Draw("missing.TMP", 3, kPlain);
  EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), IsLine));
  EXPECT_EQ(PendingErrorCode, kErrReset);
  EXPECT_NE(Log().find("missing.TMP"), std::string::npos);
}

// --- Hostile files ----------------------------------------------------------------------------

TEST_F(ElementDisplayTest, DamagedFilesDrawWhatIsSoundAndNothingElse) {
  // Each file ends with the sentinel line (10, 10) - (90, 10), drawn in
  // colour 3 whatever came before it.
  const std::vector<TElementRec> sentinel{R(11, 10, 10), R(10, 90, 10)};
  // The sentinel opens with a move, so its line does not depend on where the bad records left the
  // pen. If they changed the colour for good or ended the drawing early, the pixel at (50, 10)
  // would not have colour 3.
  auto with = [&](std::vector<TElementRec> bad) {
    bad.insert(bad.end(), sentinel.begin(), sentinel.end());
    return Bytes(bad);
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated record tail", Bytes(sentinel) + std::string("\x0a\x01\x02\x03\x04\x05\x06", 7)},
      {"not a number", with({R(11, kNaN, 5), R(10, 5, kNaN), R(12, kNaN, kNaN), R(10, 30, 40)})},
      {"infinite", with({R(11, kInf, 5), R(10, -kInf, kInf), R(27, 5, -kInf)})},
      {"huge", with({R(11, 10, 20), R(10, 3e38f, 20), R(10, -3e38f, -3e38f), R(12, 1e30f, -1e30f),
                     R(10, 3e38f, 3e38f)})},
      {"unknown ops", with({R(0, 1, 2, 3), R(2, 50, 50), R(99, kNaN, 1), R(200, 1e30f, 0),
                            R(255, 0, 0), R(13, 5, 5), R(28, 5, 5, -1)})},
      {"bad layer records", with({R(128, kNaN, 0), R(128, 1e9f, 0), R(128, -5, 0), R(128, 51, 0)})},
      {"pen-up links", with({R(10, 20, 30, -10000.4f), R(10, kNaN, 5, -10001), R(10, 1, 1, kNaN)})},
  };
  for (const Case& c : cases) {
    // Flag 0x04 adds grey travel lines, so in that pass the colour also has to come back to 3
    // after them.
    for (uint8_t flags : {kPlain, kFast, uint8_t(0x04 | 0x10)}) {
      SCOPED_TRACE(std::string(c.what) + " flags " + std::to_string(flags));
      WriteFile("bad.TMP", c.bytes);
      FitViewToBox(kBox100);
      PendingErrorCode = 0;
      Draw("bad.TMP", 3, flags);
      EXPECT_EQ(PendingErrorCode, 0);
      EXPECT_EQ(At(50.0f, 10.0f), OfColour(3));
    }
  }
}

// 1e30 is far outside the range of a screen coordinate, and converting such a float to an integer
// is undefined in C++, so the line has to be cut before that. Two pixels inside the right edge
// must be coloured, two outside must not.
TEST_F(ElementDisplayTest, AHugeCoordinateDrawsToTheEdgeOfTheDrawingAreaOnly) {
  WriteRecords("far.TMP", {R(11, 10, 50), R(10, 1e30f, 50)});
  for (uint8_t flags : {kPlain, kFast}) {
    SCOPED_TRACE(int(flags));
    FitViewToBox(kBox100);
    Draw("far.TMP", 3, flags);
    const int32_t row = Pixel(10, 50).y;
    auto px = [row](int32_t x) {
      return platform::Framebuffer().At(x, row) & platform::kPixelMask;
    };
    EXPECT_EQ(px(ScreenRight - 2), OfColour(3));
    EXPECT_NE(px(ScreenRight + 2), OfColour(3));
  }
}

TEST_F(ElementDisplayTest, GarbageDoesNotCrash) {
  // 12000 records and a torn tail of 5 bytes make two full blocks of 5000 and a short one. The
  // generator has a fixed seed, so a failing run can be repeated with the same bytes, and its
  // unsigned overflow wraps as the language defines.
  std::string bytes(13 * 12000 + 5, '\0');
  uint32_t seed = 12345;
  for (char& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = char(seed >> 16);
  }
  // Some ops the display acts on, with whatever coordinates the bytes hold.
  for (size_t i = 0; i + 13 <= bytes.size(); i += 13)
    bytes[i] = char(std::vector<uint8_t>{10, 11, 12, 27, 128, 151, 13, 28, 7}[(i / 13) % 9]);
  WriteFile("garbage.TMP", bytes);
  for (uint8_t flags : {kPlain, kFast, uint8_t(0x04 | 0x10)}) {
    FitViewToBox(kBox100);
    Draw("garbage.TMP", 3, flags);
    EXPECT_EQ(PendingErrorCode, 0);
  }
}

// --- Records that change the drawing ----------------------------------------------------------

TEST_F(ElementDisplayTest, LayerRecordsOutsideTheRangeAreSkippedAndHighOnesLowered) {
  // Numbers from 0 to 50 count, and those above HighestLayer are lowered to it: 4.4 gives layer 4,
  // while 45 and 50 give 10. 60 and -1 are skipped and leave colour 3, as does flag 0x40, which
  // ignores layer records.
  HighestLayer = 10;
  struct Case {
    float layer;
    int16_t colour;  // 0: unchanged
  } cases[] = {{60.0f, 0},
               {-1.0f, 0},
               {45.0f, LayerColour(10)},
               {4.4f, LayerColour(4)},
               {50.0f, LayerColour(10)}};
  for (const Case& c : cases) {
    for (uint8_t flags : {kPlain, kFast, uint8_t(0x40)}) {
      SCOPED_TRACE(std::to_string(c.layer) + " flags " + std::to_string(flags));
      WriteRecords("l.TMP", {R(11, 10, 10), R(128, c.layer, 0), R(10, 20, 20)});
      const Calls calls = Draw("l.TMP", 3, flags);
      const bool ignored = flags == 0x40 || c.colour == 0;
      const int16_t expected = ignored ? 3 : c.colour;
      for (const TDrawCall& d : calls)
        if (IsLine(d)) {
          EXPECT_EQ(d.colour, expected);
        }
      EXPECT_EQ(IndexOf(calls, "SetColor", {c.colour}) >= 0, !ignored);
    }
  }
}

// Flag 0x08 switches tool colours off. 72 is 0x48, which sets it together with the 0x40 that
// ignores layers, so green gives colour 10 just for the first two flag values.
TEST_F(ElementDisplayTest, ToolRecordsSetTheirColourUnlessIgnored) {
  WriteRecords("t.TMP", {R(11, 10, 10), ToolColour(0x00FF00), R(10, 20, 20)});
  for (uint8_t flags : {kPlain, kFast, uint8_t(0x08), uint8_t(72)}) {
    const Calls calls = Draw("t.TMP", 3, flags);
    const int16_t expected = (flags & 0x08) ? 3 : 10;
    for (const TDrawCall& d : calls)
      if (IsLine(d)) {
        EXPECT_EQ(d.colour, expected) << int(flags);
      }
  }
}

TEST_F(ElementDisplayTest, TravelMovesAreGreyLinesAfterTheFirstMove) {
  // A draw record with Z -10000 is a pen-up link, so flag 0x04 shows it in grey like a move.
  // LineToXY records the end point alone.
  WriteRecords("m.TMP",
               {R(11, 10, 10), R(10, 20, 10), R(11, 30, 30), R(10, 40, 30), R(10, 50, 30, -10000)});
  const Calls calls = Draw("m.TMP", 3, 0x04);
  std::vector<TDrawCall> grey;
  for (const TDrawCall& d : calls)
    if (IsLine(d) && d.colour == 7) grey.push_back(d);
  // The first move is not drawn; the second move and the pen-up link are.
  ASSERT_EQ(grey.size(), 2u);
  const platform::Point to30 = Pixel(30, 30), to50 = Pixel(50, 30);
  EXPECT_EQ(grey[0].args, (std::vector<int32_t>{to30.x, to30.y}));
  EXPECT_EQ(grey[1].args, (std::vector<int32_t>{to50.x, to50.y}));
  // The file's colour is set again after each.
  for (const TDrawCall& d : calls)
    if (IsLine(d) && d.colour != 7) {
      EXPECT_EQ(d.colour, 3);
    }
}

// For the op 10 plunge, settings 1 and 2 give the ring on either route, while 0 gives a dot on the
// fast route and nothing on the plain one. For the op 12 plunge the route does not matter: a dot
// with settings 0 and 1, the ring with 2.
TEST_F(ElementDisplayTest, PlungePointsGetTheirSymbolByRouteAndSetting) {
  // A move followed by a draw to the same point.
  WriteRecords("p.TMP", {R(11, 50, 50), R(10, 50, 50), R(11, 60, 60), R(12, 60, 60)});
  const platform::Point p = Pixel(50, 50), q = Pixel(60, 60);
  // The ring is recognised by its starting move 3 pixels left of the point, the dot by a
  // PutPixel32 on the point itself.
  const std::vector<int32_t> ring{p.x - 3, p.y}, dot{p.x, p.y};
  struct Case {
    uint8_t flags;
    uint8_t setting;
    bool ring2D, dot2D;  // marker 7 or the one-pixel marker 11 at the 2D plunge
    bool ring3D, dot3D;  // the same at the 3D plunge
  } cases[] = {
      {kPlain, 0, false, false, false, true}, {kPlain, 1, true, false, false, true},
      {kPlain, 2, true, false, true, false},  {kFast, 0, false, true, false, true},
      {kFast, 1, true, false, false, true},   {kFast, 2, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + "/" + std::to_string(c.setting));
    PointSymbolMode = c.setting;
    const Calls calls = Draw("p.TMP", 3, c.flags);
    EXPECT_EQ(IndexOf(calls, "MoveToXY", ring) >= 0, c.ring2D);
    auto pixelAt = [&](platform::Point at) {
      return std::any_of(calls.begin(), calls.end(), [&](const TDrawCall& d) {
        return d.op == "PutPixel32" && d.args[0] == at.x && d.args[1] == at.y;
      });
    };
    EXPECT_EQ(pixelAt(p), c.dot2D);
    EXPECT_EQ(IndexOf(calls, "MoveToXY", {q.x - 3, q.y}) >= 0, c.ring3D);
    EXPECT_EQ(pixelAt(q), c.dot3D);
  }
}

TEST_F(ElementDisplayTest, ClosingAContourOnTheFastRouteIsNoPlunge) {
  // The last record returns to the start of the contour, but the point before it is (20, 20). A
  // plunge needs the same point twice in a row, so no ring may appear at (10, 10).
  WriteRecords("c.TMP", {R(11, 10, 10), R(10, 20, 10), R(10, 20, 20), R(10, 10, 10)});
  const platform::Point p = Pixel(10, 10);
  const Calls calls = Draw("c.TMP", 3, kFast);
  EXPECT_LT(IndexOf(calls, "MoveToXY", {p.x - 3, p.y}), 0);
  EXPECT_EQ(At(15.0f, 10.0f), OfColour(3));
}

// The fast route holds points back, so a colour record must first draw what is held, (10, 10)-(30,
// 10), in colour 3. The next polyline starts again at (30, 10), or the line to (30, 30) would have
// no beginning.
TEST_F(ElementDisplayTest, AColourChangeOnTheFastRouteKeepsTheColourOfEarlierPoints) {
  WriteRecords("f.TMP", {R(11, 10, 10), R(10, 30, 10), R(128, 2, 0), R(10, 30, 30)});
  const Calls calls = Draw("f.TMP", 3, kFast);
  std::vector<TDrawCall> polylines;
  for (const TDrawCall& d : calls)
    if (d.op == "DrawPolyline") polylines.push_back(d);
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[0].colour, 3);
  EXPECT_EQ(polylines[0].args[0], 2);
  EXPECT_EQ(polylines[1].colour, LayerColour(2));
  EXPECT_EQ(polylines[1].args[0], 2);  // restarted at the last point
  EXPECT_EQ(At(20.0f, 10.0f), OfColour(3));
  EXPECT_EQ(At(30.0f, 20.0f), OfColour(LayerColour(2)));
}

// The limit is compared with the size of the work area in pixels: 100 mm are 507 pixels here, so
// 500 rules the fast route out and 512 lets it in. Of the flags, 0x08 and 0x40, which skip colour
// records, leave the route open; the other six bits close it.
TEST_F(ElementDisplayTest, TheFastRouteNeedsPlainFlagsAndAWorkAreaWithinTheLimit) {
  WriteRecords("r.TMP", {R(11, 10, 10), R(10, 20, 20)});
  struct Case {
    uint8_t flags;
    int32_t limit;
    bool fast;
  } cases[] = {{0x00, 16000, true},  {0x08, 16000, true},  {0x40, 16000, true},
               {72, 16000, true},    {0x01, 16000, false}, {0x02, 16000, false},
               {0x04, 16000, false}, {0x10, 16000, false}, {0x20, 16000, false},
               {0x80, 16000, false}, {0x00, 500, false},   {0x00, 512, true}};
  for (const Case& c : cases) {
    FastPathPixelLimit = c.limit;
    const Calls calls = Draw("r.TMP", 3, c.flags);
    const bool polyline = IndexOf(calls, "DrawPolyline", {2}) >= 0;
    EXPECT_EQ(polyline, c.fast) << int(c.flags) << " " << c.limit;
  }
}

// --- Record by record: the pen-up run ----------------------------------------------------------

TEST_F(ElementDisplayTest, RecordByRecordRunsOpenFillFlushAndClose) {
  // Limit 4 keeps the counts short: the fifth point draws the run of 4 and leaves 1 in the buffer,
  // (60, 10) makes 2, and the pen-up link draws those and begins again with 1. (80, 20) makes 2
  // once more, which the op 27 move draws.
  PolylineRunLimit = 4;
  Calls calls;
  RecordDrawing(&calls);
  DrawElementRecord(R(11, 10, 10, 5));  // Z not below 0: no run
  EXPECT_FALSE(RunBufferOpen());
  EXPECT_EQ(PenUpRun, 0);
  DrawElementRecord(R(11, 10, 10, -1005));
  EXPECT_TRUE(RunBufferOpen());
  EXPECT_EQ(RunBufferCount(), 1);
  EXPECT_EQ(PenUpRun, 1);
  for (float x : {20.0f, 30.0f, 40.0f}) DrawElementRecord(R(10, x, 10));
  EXPECT_EQ(RunBufferCount(), 4);
  DrawElementRecord(R(10, 50, 10));  // the full run is drawn and a new one begins
  EXPECT_EQ(RunBufferCount(), 1);
  EXPECT_EQ(DottedOverlayCounts(calls), std::vector<int32_t>{4});
  DrawElementRecord(R(10, 60, 10));
  DrawElementRecord(R(10, 70, 20, -10000));  // a pen-up link restarts the run there
  EXPECT_EQ(RunBufferCount(), 1);
  EXPECT_EQ(DottedOverlayCounts(calls), (std::vector<int32_t>{4, 2}));
  DrawElementRecord(R(10, 80, 20));
  DrawElementRecord(R(27, 90, 90));  // a 3D move ends it, drawing it
  EXPECT_FALSE(RunBufferOpen());
  EXPECT_EQ(PenUpRun, 0);
  EXPECT_EQ(DottedOverlayCounts(calls), (std::vector<int32_t>{4, 2, 2}));
  RecordDrawing(nullptr);
}

TEST_F(ElementDisplayTest, FlushDrawsARunOfMoreThanOneRecordAndDropDrawsNothing) {
  // Two cases leave no overlay: a run of one record, which has no segment, and a run that was
  // dropped. Just the last run of three is drawn. DropRunBuffer discards the points but leaves
  // PenUpRun at 1, so that flag does not tell whether a buffer is open; RunBufferOpen does.
  Calls calls;
  RecordDrawing(&calls);
  DrawElementRecord(R(11, 10, 10, -1));
  FlushPolylineBuffer();  // one record: nothing to draw
  DrawElementRecord(R(11, 10, 10, -1));
  DrawElementRecord(R(10, 20, 10));
  DropRunBuffer();
  EXPECT_EQ(PenUpRun, 1);  // the flag keeps its value
  FlushPolylineBuffer();
  DrawElementRecord(R(11, 10, 10, -1));
  DrawElementRecord(R(10, 20, 10));
  DrawElementRecord(R(10, 20, 30));
  FlushPolylineBuffer();
  RecordDrawing(nullptr);
  EXPECT_EQ(DottedOverlayCounts(calls), std::vector<int32_t>{3});
  EXPECT_FALSE(RunBufferOpen());
}

// The dots are in the background colour, so on a line of that same colour they would change
// nothing and are skipped. The overlay needs a colour of its own, and the GetColor check makes
// sure that the caller's colour is current again afterwards.
TEST_F(ElementDisplayTest, TheOverlayIsLeftOutOnTheBackgroundColourAndOutsideRuns) {
  const TElementRec run[] = {R(11, 10, 10), R(10, 20, 10)};
  struct Case {
    uint8_t penUp;
    int16_t colour;
    bool drawn;
  } cases[] = {{1, 3, true}, {0, 3, false}, {1, 261, false}};
  for (const Case& c : cases) {
    PenUpRun = c.penUp;
    SetColor(c.colour);
    Calls calls;
    RecordDrawing(&calls);
    DrawPolylineBuffer(run, 2);
    RecordDrawing(nullptr);
    EXPECT_EQ(DottedOverlayCounts(calls).size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(GetColor(), c.colour);
  }
}

// The two records before the recording leave a run of two points open. DrawElementSimple has to
// discard it without drawing, unlike DrawElementRecord with its op 27 move, or a dotted overlay
// would be recorded.
TEST_F(ElementDisplayTest, SimpleRecordsDrawAndMoveAndDropTheRun) {
  DrawElementRecord(R(11, 10, 10, -1));
  DrawElementRecord(R(10, 20, 10));
  Calls calls;
  RecordDrawing(&calls);
  DrawElementSimple(R(11, 30, 30));
  EXPECT_FALSE(RunBufferOpen());
  DrawElementSimple(R(12, 40, 40));
  DrawElementSimple(R(128, 50, 50));
  RecordDrawing(nullptr);
  EXPECT_TRUE(DottedOverlayCounts(calls).empty());
  const platform::Point to = Pixel(40, 40);
  EXPECT_GE(IndexOf(calls, "LineToXY", {to.x, to.y}), 0);
}

// --- The frame file -------------------------------------------------------------------------

TEST_F(ElementDisplayTest, TheFrameFileIsDrawnDashedInTheCurrentColour) {
  {
    // Without a frame file the call must leave no trace, not even a colour change.
    Calls calls;
    RecordDrawing(&calls);
    DrawFrameFile();
    RecordDrawing(nullptr);
    EXPECT_TRUE(calls.empty());
  }
  // The moves have Z 0, which in an ordinary file opens no run; the frame file is dashed all the
  // same. Its two contours of three points, the second with an op 12 line in it, give the overlays
  // 3 and 3.
  WriteRecords(kFrameFileName, {R(11, 0, 0), R(10, 100, 0), R(10, 100, 100), R(11, 10, 10),
                                R(12, 20, 20), R(10, 30, 20)});
  SetColor(4);
  Calls calls;
  RecordDrawing(&calls);
  DrawFrameFile();
  RecordDrawing(nullptr);
  EXPECT_EQ(DottedOverlayCounts(calls), (std::vector<int32_t>{3, 3}));
  for (const TDrawCall& d : calls)
    if (d.op == "LineToXY") {
      EXPECT_EQ(d.colour, 4);
    }
  EXPECT_FALSE(RunBufferOpen());
}

// --- Colours --------------------------------------------------------------------------------

TEST_F(ElementDisplayTest, RgbValuesMapToTheStandardColours) {
  // The low byte is red, so 0x0000FF gives 12 and 0xFF0000 gives 9. A value that is no standard
  // colour, like 0x123456, gives 15, and so do values beyond 24 bits such as -1.
  const std::pair<int32_t, int16_t> table[] = {
      {0x000000, 0},  {0x800000, 1},  {0x008000, 2},  {0x808000, 3},  {0x000080, 6},
      {0x800080, 5},  {0xC0C0C0, 7},  {0x808080, 8},  {0xFF0000, 9},  {0x00FF00, 10},
      {0xFFFF00, 11}, {0x0000FF, 12}, {0xFF00FF, 13}, {0x00FFFF, 14}, {0x123456, 15},
      {-1, 15},       {0x1000000, 15}};
  for (const auto& [rgb, colour] : table) {
    EXPECT_EQ(RgbToColourNumber(rgb), colour) << std::hex << rgb;
    TElementRec tool{151, 0, 0, 0};
    SetElementRecRawZ(tool, rgb);
    EXPECT_EQ(ToolRecordColour(tool), colour);
    // ToolRecordColour looks at the op: with 150 the same bits give 0. Black gives 0 too, so the
    // result alone does not tell the two apart.
    tool.Op = 150;
    EXPECT_EQ(ToolRecordColour(tool), 0);
  }
}

TEST_F(ElementDisplayTest, TextOnLightLayerColoursIsBlack) {
  // The range runs past both ends of the layer numbers, so LayerColour and ContrastTextColour have
  // to take values such as -3 and 60 as well. 274 is the black text, 15 the white.
  for (int16_t layer = -3; layer <= 60; ++layer) {
    const int16_t c = LayerColour(layer);
    const bool light = c == 7 || c == 9 || c == 10 || c == 11 || c == 13 || c == 14;
    EXPECT_EQ(ContrastTextColour(layer), light ? 274 : 15) << layer;
  }
  BackgroundColour = 274;  // layer 0 becomes colour 7, a light one
  EXPECT_EQ(ContrastTextColour(0), 274);
}

// --- Curve records: op 13 arcs and op 20 ellipses --------------------------------------

TEST_F(ElementDisplayTest, ArcAndEllipseRecordsAreDrawnFromThePenOnBothRoutes) {
  // A half circle about (50, 50) from (60, 50) over the top, and a full
  // ellipse of radii 10 and 5 about (30, 20) from its start (40, 20).
  WriteRecords("c.TMP", {R(11, 60, 50), R(13, 10, 0, 3.14159265f), R(11, 40, 20), R(20, 10, 5, -1)});
  // The colour within a pixel of the world point (the curve is drawn as
  // short chords).
  auto near = [](float x, float y, platform::Pixel c) {
    const platform::Point p = Pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((platform::Framebuffer().At(p.x + dx, p.y + dy) & platform::kPixelMask) == c) return true;
    return false;
  };
  // The centres are not stored in the records but follow from the pen: with the pen at (60, 50)
  // and radius 10 the arc is centred on (50, 50), and its Z holds the sweep of pi.
  for (uint8_t flags : {kPlain, kFast}) {
    // Removes the first route's curves, which would otherwise satisfy the checks for the second.
    ClearDrawingArea();
    Draw("c.TMP", 3, flags);
    const platform::Pixel c = OfColour(3);
    for (int deg = 0; deg <= 180; deg += 10) {
      const double a = deg * 3.14159265358979 / 180;
      EXPECT_TRUE(near(float(50 + 10 * std::cos(a)), float(50 + 10 * std::sin(a)), c))
          << int(flags) << " at " << deg;
    }
    EXPECT_FALSE(near(50, 40, c)) << int(flags);  // the lower half is not drawn
    for (int deg = 0; deg < 360; deg += 30) {
      const double a = deg * 3.14159265358979 / 180;
      EXPECT_TRUE(near(float(30 + 10 * std::cos(a)), float(20 + 5 * std::sin(a)), c))
          << int(flags) << " ellipse at " << deg;
    }
    // The record's values are no point: nothing is drawn at (10, 0).
    EXPECT_FALSE(near(10, 0, c)) << int(flags);
  }
}


}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
