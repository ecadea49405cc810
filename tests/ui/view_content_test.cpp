/*
 * Tests what is drawn for each view type: the layers, named files, the selection, the pictures
 * below the drawing, help lines, marks and path directions. Nearly all tests run a drawing
 * function while its calls are recorded, then look for calls with certain colours or coordinates
 * instead of comparing pixels. The choice of content depends on global state, namely the view
 * type, the screen options, the settings sections and the files in a temporary work folder. The
 * fixture therefore resets these first and fits the view to a box of 100 by 100 at the end.
 */
#include "ui/view_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "platform/canvas.h"
#include "raster/scan/scan_view.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/element_display.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Calls = std::vector<TDrawCall>;

constexpr TBoxRec kBox100{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};

// Leaves out z for flat records, so the test data reads as op, x, y.
TElementRec R(uint8_t op, float x, float y, float z = 0.0f) { return TElementRec{op, x, y, z}; }

std::string Bytes(const std::vector<TElementRec>& records) {
  std::string out(records.size() * kElementRecSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(&out[i * kElementRecSize]));
  return out;
}

// Writes bytes into a settings section, zeroing the rest of it.
void SetSection(int16_t section, std::vector<std::pair<size_t, uint8_t>> bytes) {
  // The whole section is written at its declared size, so values left by an earlier call are gone.
  // The offsets given must lie inside that size, as they are not checked.
  std::vector<uint8_t> image(kSectionSizes[size_t(section)], 0);
  for (const auto& [at, value] : bytes) image[at] = value;
  WriteSection(section, image.data(), uint16_t(image.size()));
}

class ViewContentTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    PixelMargin = 8;
    PixelAspect = 1.0f;
    ToolRadius = 0.0f;
    PointSymbolMode = 1;
    FastPathPixelLimit = 16000;
    PolylineRunLimit = 8000;
    WorkArea = kBox100;
    BackgroundColour = 261;
    HighestLayer = 4;
    CurrentLayer = 0;
    std::fill(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), 0);
    std::fill(std::begin(LayerVisible), std::end(LayerVisible), 1);
    ScreenOptions = 0;
    SelectionActive = 0;
    SelectionShown = 0;
    LastPaletteIndex = 245;
    ViewInterrupt = 1;
    ViewStored = 1;
    FreeUndoStores();
    for (int16_t s : {0, 1, 3, 7, 8, 37, 58}) SetSection(s, {});
    // Needs the drawing area, margin and aspect from above. The resulting scale is about 5 pixels
    // per unit, on which the arrow distances tested below depend.
    FitViewToBox(kBox100);
    ClearKeyQueue();
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    ClearKeyQueue();
    ViewInterrupt = 0;
    SelectionActive = 0;
    CloseTextFile();
    TempProgramFolder::TearDown();
  }

  // A layer file with one line and its record count.
  void MakeLayer(int16_t layer, float y) {
    std::string name;
    LayerFileName(layer, name);
    WriteFile(name.substr(WorkFolder.size()), Bytes({R(11, 10, y), R(10, 90, y)}));
    // The count has to go with the file, because a layer without a record count is treated as
    // empty and skipped.
    LayerRecordCounts[layer] = 2;
  }

  template <typename F>
  static Calls Record(F draw) {
    Calls calls;
    RecordDrawing(&calls);
    draw();
    // Recording stops before the local list is returned, so the drawing code keeps no pointer to
    // it.
    RecordDrawing(nullptr);
    return calls;
  }
  // The colours of the element files drawn, in order (each file begins with
  // its hatched brush in its colour).
  static std::vector<int32_t> FileColours(const Calls& calls) {
    // Only fill style 8 marks the start of a file; its second argument is the colour. The result
    // shows both which files were drawn and in what order.
    std::vector<int32_t> out;
    for (const TDrawCall& c : calls)
      if (c.op == "SetFillStyle" && c.args[0] == 8) out.push_back(c.args[1]);
    return out;
  }
  static size_t Count(const Calls& calls, const std::string& op) {
    return size_t(
        std::count_if(calls.begin(), calls.end(), [&](const TDrawCall& c) { return c.op == op; }));
  }
  static bool Has(const Calls& calls, const std::string& op, const std::vector<int32_t>& args) {
    // The arguments must match completely, both in number and in value.
    return std::any_of(calls.begin(), calls.end(),
                       [&](const TDrawCall& c) { return c.op == op && c.args == args; });
  }
  // Uses the view's own conversion, so expected pixels follow the fitted scale instead of being
  // written out by hand.
  static platform::Point Pixel(float x, float y) {
    int16_t sx, sy;
    WorldToScreen(sx, sy, x, y);
    return {sx, sy};
  }
};

// --- Layers -------------------------------------------------------------------------------

TEST_F(ViewContentTest, VisibleLayersWithRecordsAreDrawnAndTheCurrentLayerLast) {
  for (int16_t layer : {0, 1, 2, 4}) MakeLayer(layer, 10.0f * (layer + 1));
  LayerVisible[2] = 0;  // hidden
  // Layer 3 holds no records.
  struct Case {
    int16_t current;
    std::vector<int32_t> order;
  } cases[] = {
      {1, {LayerColour(0), LayerColour(4), LayerColour(1)}},
      {4, {LayerColour(0), LayerColour(1), LayerColour(4)}},  // the highest layer as current
      {2, {LayerColour(0), LayerColour(1), LayerColour(4)}},  // a hidden current layer stays hidden
  };
  for (const Case& c : cases) {
    CurrentLayer = c.current;
    // A nonzero start value shows that the layer drawing clears the code itself.
    PendingErrorCode = 5;  // cleared by the layer drawing
    const Calls calls = Record([] { DrawAllLayers(0); });
    EXPECT_EQ(FileColours(calls), c.order) << c.current;
    EXPECT_EQ(PendingErrorCode, 0);
  }
}

TEST_F(ViewContentTest, EscapeDuringTheLayersStopsTheRemainingLayers) {
  zarn::testing::OpenShippedTexts();  // the question Escape asks
  for (int16_t layer : {0, 1, 2, 3}) MakeLayer(layer, 10.0f * (layer + 1));
  CurrentLayer = 2;
  // Both keys wait in the queue before drawing starts: the first interrupts it and the second
  // answers the question. The order would have been 0, 1, 3, 2, but only layer 0 gets drawn, and
  // error code 1 reports the break.
  PushKey(27);
  PushKey('J');
  const Calls calls = Record([] { DrawAllLayers(0); });
  EXPECT_EQ(FileColours(calls), std::vector<int32_t>{LayerColour(0)});
  EXPECT_EQ(PendingErrorCode, 1);
}

TEST_F(ViewContentTest, ToolpathLayersFollowTheOrderAndChoiceOfTheirSettings) {
  for (int16_t i : {1, 3}) {
    std::string name;
    ToolpathLayerFileName(i, name);
    WriteFile(name.substr(WorkFolder.size()), Bytes({R(11, 10, 10), R(10, 20, 20)}));
  }
  // Layers 1, 3 and 5 shown; 5 has no file, 0 has one but is not shown.
  std::string zero;
  ToolpathLayerFileName(0, zero);
  WriteFile(zero.substr(WorkFolder.size()), Bytes({R(11, 10, 10), R(10, 20, 20)}));
  for (uint8_t descending : {0, 1}) {
    // In section 7 byte 53 gives the direction and byte 54 + i says whether toolpath layer i is
    // shown. Layer 5 is chosen without a file, which must be passed over without an error.
    SetSection(7, {{53, descending}, {54 + 1, 1}, {54 + 3, 1}, {54 + 5, 1}});
    const Calls calls = Record([] { DrawToolpathLayers(); });
    const std::vector<int32_t> expected =
        descending ? std::vector<int32_t>{LayerColour(3), LayerColour(1)}
                   : std::vector<int32_t>{LayerColour(1), LayerColour(3)};
    EXPECT_EQ(FileColours(calls), expected);
    EXPECT_EQ(PendingErrorCode, 0);
    // Mode bit 0 of the layer drawing shows them instead of the drawing layers.
    MakeLayer(0, 50.0f);
    // Layer 0 now holds a line, yet its colour must not appear, because the toolpath layers
    // replace the drawing layers.
    EXPECT_EQ(FileColours(Record([] { DrawAllLayers(1); })), expected);
  }
}

// --- Drawing a view type ----------------------------------------------------------------------

TEST_F(ViewContentTest, BitSevenOfTheTypeLeavesTheWorkAreaUndrawn) {
  MakeLayer(0, 20.0f);
  for (uint8_t type : {uint8_t(0), uint8_t(0x80)}) {
    // A value used by neither case, so the check at the end proves that the call sets ViewType,
    // and does so without bit 7: 0x80 becomes 0.
    ViewType = 99;
    const Calls calls = Record([type] { DrawViewContent("", type, 0x80); });
    const bool framed = std::any_of(calls.begin(), calls.end(), [](const TDrawCall& c) {
      return c.op == "LineToXY" && c.colour == 4;  // the work-area outline
    });
    EXPECT_EQ(framed, type == 0);
    EXPECT_EQ(Count(calls, "DrawFilledRect") > 0, type == 0);
    EXPECT_EQ(FileColours(calls), std::vector<int32_t>{LayerColour(0)});
    EXPECT_EQ(ViewType, 0);
  }
}

TEST_F(ViewContentTest, TheStatusLineIsResetUnlessModeBitSevenIsSet) {
  for (uint8_t mode : {uint8_t(0), uint8_t(0x80)}) {
    const Calls calls = Record([mode] { DrawViewContent("", 6, mode); });
    const bool reset = std::any_of(calls.begin(), calls.end(), [](const TDrawCall& c) {
      // The reset shows up as a bar filled from x 0 and y 17, which must be absent when bit 7 of
      // the mode is set.
      return c.op == "FillBarRGB" && c.args[0] == 0 && c.args[1] == 17;
    });
    EXPECT_EQ(reset, mode == 0);
  }
}

TEST_F(ViewContentTest, NamedFilesAreDrawnInTheColourOfTheirViewType) {
  WriteFile("named.TMP", Bytes({R(11, 10, 10), R(10, 20, 20)}));
  // A current layer other than 0 separates its colour from a default. Of these types only 10 uses
  // the contrast colour.
  CurrentLayer = 3;
  const std::string name = Path("named.TMP");
  struct Case {
    uint8_t type;
    uint8_t mode;
    int32_t colour;
  } cases[] = {
      {1, 0x02, LayerColour(3)},  {11, 0x02, LayerColour(3)},      {20, 0x00, LayerColour(3)},
      {24, 0x02, LayerColour(3)}, {10, 0x02, GetContrastColour()}, {21, 0x00, LayerColour(3)},
  };
  for (const Case& c : cases) {
    // Bit 7 in the type keeps the work area out and bit 7 in the mode keeps the status line out,
    // so the named file is the only thing looked for.
    const Calls calls = Record([&] { DrawViewContent(name, c.type | 0x80, c.mode | 0x80); });
    ASSERT_EQ(FileColours(calls), std::vector<int32_t>{c.colour}) << int(c.type);
    EXPECT_EQ(ViewType, c.type);
  }
}

TEST_F(ViewContentTest, AnActiveSelectionIsDrawnOverEveryViewInColourTwelve) {
  WriteFile(kSelectionFileName, Bytes({R(11, 30, 30), R(10, 40, 40)}));
  SelectionActive = 1;
  // No layer has records here, so the selection is the only element file and its colour stands
  // alone in the list.
  const Calls calls = Record([] { DrawViewContent("", 0x80 | 2, 0x80); });
  EXPECT_EQ(FileColours(calls), std::vector<int32_t>{12});
  EXPECT_EQ(SelectionShown, 1);
}

TEST_F(ViewContentTest, PathDirectionsAreShownInDrawingViewsWhenAskedFor) {
  MakeLayer(0, 20.0f);
  for (uint8_t type : {uint8_t(2), uint8_t(1)}) {
    for (uint8_t option : {uint8_t(0), uint8_t(kShowPathDirections)}) {
      ScreenOptions = option;
      const Calls calls = Record([type] { DrawViewContent("", 0x80 | type, 0x80); });
      // The start of the layer's contour gets the node square in colour 2.
      const platform::Point p = Pixel(10, 20);
      const bool shown = std::any_of(calls.begin(), calls.end(), [&](const TDrawCall& c) {
        return c.op == "DrawRectOutline" && c.colour == 2 &&
               c.args == std::vector<int32_t>{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
      });
      // The option alone is not enough: type 1 shows no node square even with it, since only the
      // drawing view does.
      EXPECT_EQ(shown, type == 2 && option != 0) << int(type) << " " << int(option);
    }
  }
}

TEST_F(ViewContentTest, TheDefaultRedrawFollowsTheViewType) {
  WriteFile(kHelpLayerFileName, Bytes({R(11, 10, 10), R(10, 20, 20)}));
  WriteFile(kPreviewFileName, Bytes({R(11, 10, 10), R(10, 30, 30)}));
  MakeLayer(0, 20.0f);
  // The hook has to be installed already; calling an empty std::function would throw.
  EXPECT_TRUE(static_cast<bool>(RedrawHook));
  struct Case {
    uint8_t type;
    std::vector<int32_t> files;
    uint8_t after;
  } cases[] = {
      {6, {}, 6},
      {253, {}, 253},
      {254, {}, 254},
      {3, {GetContrastColour()}, 3},
      {11, {LayerColour(0)}, 11},  // the preview file in the current layer's colour
      {23, {LayerColour(0)}, 2},   // the drawing without its frame
      {0, {LayerColour(0)}, 0},
  };
  for (const Case& c : cases) {
    // Layer 0 holds a line throughout, so an empty list proves that the type draws no layers. Type
    // 23 draws the drawing once and then leaves ViewType at 2.
    ViewType = c.type;
    const Calls calls = Record([] { RedrawHook(); });
    EXPECT_EQ(FileColours(calls), c.files) << int(c.type);
    EXPECT_EQ(ViewType, c.after);
    if (c.type == 6 || c.type >= 253) {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST_F(ViewContentTest, SetAndRedrawKeepOrFallBackToTheWorkArea) {
  const TBoxRec box{{1, 20.0f, 20.0f}, {5, 40.0f, 60.0f}};
  ViewStored = 0;
  SetViewAndRedraw("", box, 0x80 | 6);
  EXPECT_EQ(ViewStored, 1);
  EXPECT_EQ(float(StoredView.Max.Y), 60.0f);
  RedrawDrawing("", 0x80 | 6);
  EXPECT_EQ(float(StoredView.Max.Y), 60.0f);  // the kept box again
  // A value of 2 does not count as a kept box, so the redraw falls back to the work area, stores
  // it and sets the flag back to 1. That gives a right edge of 200 instead of 40.
  ViewStored = 2;
  WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 200.0f, 150.0f}};
  RedrawDrawing("", 0x80 | 6);
  EXPECT_EQ(float(StoredView.Max.X), 200.0f);
  EXPECT_EQ(ViewStored, 1);
}

// --- Choosing the view type by content
// ------------------------------------------------------------

TEST_F(ViewContentTest, PicturesUnderTheDrawingChooseTheViewType) {
  // Each picture needs its option, a large enough file and enough palette colours. A relief of 128
  // bytes is refused and one of 129 accepted; for a scan the limit lies between 4 and 5. If
  // several qualify, relief goes before scan and scan before background. If none does, the type
  // only loses its upper bits: 0x3F becomes 0x1F.
  struct Case {
    const char* what;
    uint8_t options;
    size_t relief, scan, background;  // file sizes, 0 for none
    uint16_t paletteColours;
    uint8_t type;
    uint8_t cursorMode;
  } cases[] = {
      {"nothing shown", 0, 200, 200, 200, 245, 0x3F & 0x1F, 0},
      {"relief of 128 bytes", kShowReliefUnder, 128, 0, 0, 245, 0x3F & 0x1F, 0},
      {"relief", kShowReliefUnder, 129, 0, 0, 245, 5, 132},
      {"relief without palette", kShowReliefUnder, 129, 0, 0, 30, 0x3F & 0x1F, 0},
      {"scan of 4 bytes", kShowScan, 0, 4, 0, 245, 0x3F & 0x1F, 0},
      {"scan", kShowScan, 0, 5, 0, 245, 12, 132},
      {"background", kShowBackground, 0, 0, 129, 245, 14, 132},
      {"relief before scan", kShowReliefUnder | kShowScan, 129, 5, 0, 245, 5, 132},
      {"scan before background", kShowScan | kShowBackground, 0, 5, 129, 245, 12, 132},
      {"relief hidden", kShowScan | kShowBackground, 129, 0, 129, 245, 14, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files from the previous case would otherwise still be found and could win over the picture
    // under test.
    for (const char* f : {kReliefFileName, kScanFileName, kBackgroundFileName})
      std::remove(Path(f).c_str());
    if (c.relief) WriteFile(kReliefFileName, std::string(c.relief, '\0'));
    if (c.scan) WriteFile(kScanFileName, std::string(c.scan, '\0'));
    if (c.background) WriteFile(kBackgroundFileName, std::string(c.background, '\0'));
    ScreenOptions = c.options;
    LastPaletteIndex = c.paletteColours;
    // No case expects 77, so a result of 0 shows that the mode was set and not merely left alone.
    CursorModeForView = 77;
    uint8_t type = 0x3F;
    ChooseViewTypeByContent(type);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(CursorModeForView, c.cursorMode);
  }
}

TEST_F(ViewContentTest, TheNormalViewAppliesTheColourScheme) {
  // Byte 52 of section 3 picks the colour scheme, which is read again on each call: 4 gives
  // background 274 and 2 gives 261.
  SetSection(3, {{52, 4}});  // the black scheme
  uint8_t type = 2;
  ChooseViewTypeByContent(type);
  EXPECT_EQ(BackgroundColour, 274);
  SetSection(3, {{52, 2}});
  ChooseViewTypeByContent(type);
  EXPECT_EQ(BackgroundColour, 261);
}

TEST_F(ViewContentTest, RequestRedrawShowsTheWorkAreaWhenNoBoxIsKept) {
  MakeLayer(0, 20.0f);
  ViewStored = 0;
  // Wider than the fixture's work area, so a right edge of 300 can only come from the current
  // value.
  WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 300.0f, 100.0f}};
  const Calls calls = Record([] { RequestRedraw(2); });
  EXPECT_EQ(float(StoredView.Max.X), 300.0f);
  EXPECT_EQ(ViewStored, 1);
  EXPECT_EQ(ViewType, 2);
  EXPECT_EQ(FileColours(calls), std::vector<int32_t>{LayerColour(0)});
}

// --- Help lines and marks ----------------------------------------------------------------------

TEST_F(ViewContentTest, HelpLinesStopAtTheFirstPositionNotAboveMinus10000) {
  // Every position starts as the end mark, so the gap at Y[3] ends the list and the line at Y[4]
  // is never reached.
  THelpLinesRec lines;
  std::fill(std::begin(lines.X), std::end(lines.X), kNoHelpLine);
  std::fill(std::begin(lines.Y), std::end(lines.Y), kNoHelpLine);
  lines.Show = 1;
  lines.Y[0] = 20.0f;
  lines.Y[1] = 500.0f;  // outside the view: not drawn, but the list goes on
  lines.Y[2] = 40.0f;
  lines.Y[4] = 60.0f;  // behind the end mark
  Calls calls = Record([&] { DrawHelpLines(lines, platform::kRop2CopyPen); });
  std::vector<std::vector<int32_t>> drawn;
  for (const TDrawCall& c : calls)
    if (c.op == "DrawLine") drawn.push_back(c.args);
  const int32_t y20 = Pixel(0, 20).y, y40 = Pixel(0, 40).y;
  EXPECT_EQ(drawn, (std::vector<std::vector<int32_t>>{{ScreenLeft, y20, ScreenRight, y20},
                                                      {ScreenLeft, y40, ScreenRight, y40}}));
  for (const TDrawCall& c : calls)
    if (c.op == "DrawLine") {
      EXPECT_EQ(c.colour, 1);
    }
  EXPECT_TRUE(Has(calls, "SetLineStyle", {4, 0x3333, 1}));

  // X has a list of its own, which ends independently of Y. The value -20000 ends it too, so the
  // end is recognised by the limit and not by one exact number.
  lines.X[0] = 10.0f;
  lines.X[1] = -20000.0f;
  lines.X[2] = 50.0f;
  calls = Record([&] { DrawHelpLines(lines, platform::kRop2CopyPen); });
  const int32_t x10 = Pixel(10, 0).x;
  EXPECT_TRUE(Has(calls, "DrawLine", {x10, ScreenTop, x10, ScreenBottom}));
  EXPECT_FALSE(Has(calls, "DrawLine", {Pixel(50, 0).x, ScreenTop, Pixel(50, 0).x, ScreenBottom}));

  lines.Show = 0;
  EXPECT_TRUE(Record([&] { DrawHelpLines(lines, platform::kRop2CopyPen); }).empty());
}

TEST_F(ViewContentTest, HelpLinesFromTheSettings) {
  std::vector<std::pair<size_t, uint8_t>> bytes;
  const float x = 25.0f, end = kNoHelpLine;
  uint8_t b[4];
  std::memcpy(b, &x, 4);
  for (int i = 0; i < 4; ++i) bytes.push_back({size_t(i), b[i]});
  std::memcpy(b, &end, 4);
  for (int i = 0; i < 4; ++i) bytes.push_back({size_t(4 + i), b[i]});
  // The second list of positions starts at byte 220, and the show flag sits at byte 440. Without
  // an end mark the zeroed entries would count as lines at position 0, as 0 is above the limit.
  for (int i = 0; i < 4; ++i) bytes.push_back({size_t(220 + i), b[i]});
  bytes.push_back({440, 1});
  SetSection(1, bytes);
  const Calls calls = Record([] { DrawHelpLinesFromSettings(); });
  EXPECT_EQ(Count(calls, "DrawLine"), 1u);
}

TEST_F(ViewContentTest, CrossingMarksFollowTheirCount) {
  struct Case {
    int16_t count;
    size_t squares;
  } cases[] = {{0, 0}, {-3, 0}, {2, 4}, {30000, 1000}};
  // Each mark draws two squares, so 2 marks give 4. A negative count draws none, and 30000 is cut
  // to 500 marks, which gives 1000 squares. The count is stored low byte first.
  for (const Case& c : cases) {
    std::vector<std::pair<size_t, uint8_t>> bytes{{0, uint8_t(c.count)},
                                                  {1, uint8_t(uint16_t(c.count) >> 8)}};
    SetSection(37, bytes);  // every position (0, 0)
    const Calls calls = Record([] { DrawCrossingMarks(); });
    EXPECT_EQ(Count(calls, "DrawRectOutline"), c.squares) << c.count;
    for (const TDrawCall& d : calls)
      if (d.op == "DrawRectOutline") {
        EXPECT_EQ(d.colour, 13);
      }
  }
}

TEST_F(ViewContentTest, ArrowsAreMeasuredFromTheLastArrowPoint) {
  WriteFile("dir.TMP", Bytes({R(11, 10, 10), R(10, 30, 10), R(10, 30.5f, 10), R(10, 31.2f, 10),
                              R(10, 500, 10)}));
  // At about 5 pixels per unit, x 30.5 is too near the arrow at 30 and gets none. The distance
  // keeps running from 30, so 31.2 is 6 pixels away and gets one, although its direct neighbour is
  // nearer.
  const Calls calls = Record([&] { ShowPathDirections(Path("dir.TMP"), false); });
  auto arrowTo = [&](float x) {
    const platform::Point p = Pixel(x, 10);
    return Has(calls, "LineToXY", {p.x, p.y});
  };
  EXPECT_TRUE(arrowTo(30.0f));
  EXPECT_FALSE(arrowTo(30.5f));  // 2.5 pixels from the last arrow
  EXPECT_TRUE(arrowTo(31.2f));   // 6 pixels from it, 3.5 from the point before
  // The contour's start and end get their node marks; the end lies outside.
  const platform::Point start = Pixel(10, 10);
  EXPECT_TRUE(Has(calls, "DrawRectOutline", {start.x - 3, start.y - 3, start.x + 3, start.y + 3}));
  EXPECT_EQ(Count(calls, "DrawRectOutline"), 1u);

  // With the second argument true, small squares one pixel around the point take the place of the
  // arrows.
  const Calls marks = Record([&] { ShowPathDirections(Path("dir.TMP"), true); });
  const platform::Point p = Pixel(30, 10);
  EXPECT_TRUE(Has(marks, "DrawRectOutline", {p.x - 1, p.y - 1, p.x + 1, p.y + 1}));
  EXPECT_FALSE(Has(marks, "LineToXY", {p.x, p.y}));
}

TEST_F(ViewContentTest, PathDirectionsOfAMissingOrDamagedFileShowNothingAndReportNothing) {
  const Calls calls = Record([&] { ShowPathDirections(Path("none.TMP"), false); });
  EXPECT_EQ(Count(calls, "LineToXY") + Count(calls, "DrawRectOutline"), 0u);
  EXPECT_EQ(PendingErrorCode, 0);
  WriteFile("bad.TMP",
            Bytes({R(11, std::nanf(""), 1), R(10, 1e30f, 1e30f), R(10, 20, 20)}) + "xyz");
  // The file mixes a NaN, coordinates of 1e30 and three trailing bytes that form no whole record.
  // Drawing has to get through it without leaving an error code.
  ShowPathDirections(Path("bad.TMP"), false);
  EXPECT_EQ(PendingErrorCode, 0);
}

// --- Deleting the selection ---------------------------------------------------------------------

TEST_F(ViewContentTest, DeletingTheSelectionRedrawsSmallDrawingsAndErasesOnLargeOnes) {
  // The two totals lie on either side of the limit. Up to 20000 records the view is redrawn; from
  // 20001 on only the selection is painted over in the background colour.
  for (int32_t total : {20000, 20001}) {
    SCOPED_TRACE(total);
    FreeUndoStores();
    WriteFile(kSelectionFileName, Bytes({R(11, 30, 30), R(10, 40, 40)}));
    MakeLayer(0, 20.0f);
    // Layer 0 holds 2 records, so the sum is exactly the total. Hidden layers count towards it as
    // well.
    LayerRecordCounts[1] = total - 2;  // counted, but hidden
    LayerVisible[1] = 0;
    SelectionActive = 1;
    // Stays 99 when no redraw takes place, which tells the two ways apart.
    ViewType = 99;
    const Calls calls = Record([] { DeleteSelection(); });
    EXPECT_EQ(SelectionActive, 0);
    EXPECT_EQ(ReadFile(kSelectionFileName), "");
    ASSERT_EQ(UndoLevelsInUse(), 1);
    // The mark bit is masked out before comparing; what matters is that one undo level covers both
    // the current layer and the selection.
    EXPECT_EQ(UndoReadFlags(UndoLevels[0]) & ~kUndoSelectionMark,
              kUndoCurrentLayer | kUndoSelection);
    if (total < 20001) {
      EXPECT_EQ(ViewType, 2);  // redrawn
    } else {
      EXPECT_EQ(ViewType, 99);
      EXPECT_EQ(FileColours(calls), std::vector<int32_t>{BackgroundColour});
    }
  }
  // Without a selection nothing happens.
  FreeUndoStores();
  DeleteSelection();
  EXPECT_EQ(UndoLevelsInUse(), 0);
}

// --- Pictures under the drawing ------------------------------------------------------------------

TEST_F(ViewContentTest, ReliefViewsDrawTheReliefShadowBesideTheFrame) {
  // A relief of 3 x 3 cells of 10 mm from (10, 10).
  std::string header(128 + 18, '\0');
  // The header takes 128 bytes, followed by two bytes for each of the 3 x 3 cells, which makes the
  // 18 bytes added above. The numbers go in at fixed offsets: rows at 2, columns at 4, cell sizes
  // at 10 and 14, origin at 22 and 26.
  const uint16_t rows = 3, columns = 3;
  const float cell = 10.0f, origin = 10.0f;
  std::memcpy(&header[2], &rows, 2);
  std::memcpy(&header[4], &columns, 2);
  std::memcpy(&header[10], &cell, 4);
  std::memcpy(&header[14], &cell, 4);
  std::memcpy(&header[22], &origin, 4);
  std::memcpy(&header[26], &origin, 4);
  WriteFile(kReliefFileName, header);
  const Calls calls = Record([] { DrawViewContent("", 0x80 | 7, 0x80); });
  std::vector<TDrawCall> strips;
  for (const TDrawCall& c : calls)
    if (c.op == "FillBarRGB" && c.args[4] == 0x965050) strips.push_back(c);
  ASSERT_EQ(strips.size(), 2u);
  // Three values at a spacing of 10 span two steps, so the far corner is 10 + 2 * 10 = 30 and not
  // 40.
  const platform::Point lo = Pixel(10, 10), hi = Pixel(30, 30);
  // The first strip runs down the right side and the second along the bottom. Both start a few
  // pixels in from the corner, which gives the look of a shadow.
  EXPECT_EQ(strips[0].args,
            (std::vector<int32_t>{hi.x - 1, hi.y + 3, hi.x + 3, lo.y + 4, 0x965050}));
  EXPECT_EQ(strips[1].args, (std::vector<int32_t>{lo.x + 3, lo.y - 1, hi.x, lo.y + 4, 0x965050}));
  // A relief of a single row has no shadow.
  const uint16_t one = 1;
  std::memcpy(&header[2], &one, 2);
  WriteFile(kReliefFileName, header);
  const Calls none = Record([] { DrawViewContent("", 0x80 | 17, 0x80); });
  EXPECT_FALSE(std::any_of(none.begin(), none.end(), [](const TDrawCall& c) {
    return c.op == "FillBarRGB" && c.args[4] == 0x965050;
  }));
}

TEST_F(ViewContentTest, TheScanIsDrawnUnderTheDrawingAndItsGeometryLoaded) {
  // 16 x 8 pixels at 254 dpi (0.1 mm), every pixel set.
  SetSection(8, {{0, 16}, {4, 8}, {8, 254}, {12, 2}, {13, 3}});
  // A row of 16 one-bit pixels takes 2 bytes, so 8 rows make 16 bytes.
  WriteFile(kScanFileName, std::string(16, '\xff'));
  MakeLayer(0, 50.0f);
  const Calls calls = Record([] { DrawViewContent("", 0x80 | 12, 0x80); });
  // These globals are filled from section 8 during the drawing call, so a view of the scan needs
  // no separate loading step.
  EXPECT_EQ(ScanWidth, 16);
  EXPECT_EQ(ScanHeight, 8);
  EXPECT_EQ(ScanSmoothing, 2);
  EXPECT_EQ(ScanContourKind, 3);
  // The scan's rows go out as picture rows, then the drawing follows.
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                          [](const TDrawCall& c) { return c.op == "DrawGreyImage"; }));
  EXPECT_EQ(FileColours(calls), std::vector<int32_t>{LayerColour(0)});
  // A width of 0 means no scan: the file goes.
  SetSection(8, {});
  // Loading the geometry also removes the scan file when the settings give no width, so a leftover
  // picture cannot be shown without its size.
  LoadScanGeometry();
  EXPECT_FALSE(Exists(kScanFileName));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
