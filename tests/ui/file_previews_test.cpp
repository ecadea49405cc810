/*
 * Draws small element, program and drawing files into a preview box and checks the outcome in two
 * ways. Recorded drawing calls show which lines, labels and colours were asked for, while the
 * framebuffer's pixels show whether anything was drawn and whether it stayed in the box. Recording
 * goes into a log owned by the test, so it is switched off before that log is read or goes away.
 * Damaged and missing files, the restoring of global view state and the key queue are covered as
 * well, and so is the scaling of element files.
 */
#include "ui/file_previews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "support/element_file_io.h"
#include "support/font_fixture.h"
#include "support/preview_box.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

// The file content is the memory of the records as it stands, so the layout of TElementRec must be
// that of the file: one op byte and three floats, 13 bytes without padding.
std::string Bytes(const std::vector<TElementRec>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()),
                     records.size() * sizeof(TElementRec));
}

// The same for the shorter records without Z, 9 bytes each.
std::string PointBytes(const std::vector<TProfilePointRec>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()),
                     records.size() * sizeof(TProfilePointRec));
}

// The drawing calls of one kind that a preview made.
std::vector<TDrawCall> Calls(const std::vector<TDrawCall>& log, const std::string& op) {
  std::vector<TDrawCall> out;
  // Keeps the order of the calls, so index 0 is the first call of that kind.
  std::copy_if(log.begin(), log.end(), std::back_inserter(out),
               [&](const TDrawCall& c) { return c.op == op; });
  return out;
}

// Adds nothing to the box fixture but a suite name, and serves as the base of DrawingPreviewTest.
class FilePreviewTest : public testing::PreviewBoxTest {};

TEST_F(FilePreviewTest, ElementPreviewDrawsItsSizeLabelAtTheTopRight) {
  // A 20 x 10 mm rectangle from (5, 5): no axis inside, the label on.
  WriteFile("a.lg1", Bytes({Move(5, 5), Draw(25, 5), Draw(25, 15), Draw(5, 15), Draw(5, 5)}));
  std::vector<TDrawCall> log;
  // The log must outlive the recording; passing nullptr ends it before the calls are examined.
  RecordDrawing(&log);
  DrawElementPreview(Path("a.lg1"), Box(), kTilePreviewFill, true);
  RecordDrawing(nullptr);
  const std::string label = PreviewSizeText(20, 10);
  EXPECT_EQ(label, "20mm x 10mm");
  const std::vector<TDrawCall> texts = Calls(log, "OutTextXY");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, label);
  EXPECT_EQ(texts[0].colour, kPreviewLabelColour);
  // The label is placed from the right edge at 8 pixels a character with 2 to spare. Its 11
  // characters take 88 pixels, so it starts at kW - 90, one row below the top.
  EXPECT_EQ(texts[0].args, (std::vector<int32_t>{kW - 8 * int32_t(label.size()) - 2, 1}));
  // The background, then the rectangle fitted to the width (scale 197 / 20).
  ASSERT_EQ(Calls(log, "DrawFilledRect").size(), 1u);
  EXPECT_EQ(Calls(log, "DrawFilledRect")[0].args, (std::vector<int32_t>{0, 0, kW, kH}));
  const std::vector<TDrawCall> lines = Calls(log, "LineToXY");
  // One line for each of the four draws; the opening move adds none.
  ASSERT_EQ(lines.size(), 4u);
  // The first draw runs 20 mm to the right, 20 x 9.85 = 197. Y grows upwards in the file but
  // downwards on the screen, so the lowest Y lies at kH.
  EXPECT_EQ(lines[0].args, (std::vector<int32_t>{197, kH}));
  EXPECT_EQ(lines[1].args, (std::vector<int32_t>{197, kH - 98}));  // round(10 x 9.85)
  EXPECT_EQ(lines[0].colour, kPreviewLineColour);
  // The origin lies outside the box: no axis.
  EXPECT_TRUE(Calls(log, "DrawLine").empty());
  EXPECT_EQ(OutsideBox(), 0);
  // Without the flag no label.
  log.clear();
  RecordDrawing(&log);
  DrawElementPreview(Path("a.lg1"), Box(), kDialogPreviewFill, false);
  RecordDrawing(nullptr);
  EXPECT_TRUE(Calls(log, "OutTextXY").empty());
}

TEST_F(FilePreviewTest, ElementPreviewRecordsAxesAndFlatFiles) {
  // Z -10000 on a draw is a move; op 14 draws in 13-byte files; the origin
  // lies inside, so both dotted axes are drawn.
  WriteFile("b.tmp", Bytes({Move(-10, -10), Draw(10, -10), Draw(10, 10, -10000),
                            TElementRec{14, -10, 10, 0}, TElementRec{99, 500, 500, 0}}));
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // Written as b.tmp and asked for as B.TMP: the file is found whatever its case.
  DrawElementPreview(Path("B.TMP"), Box(), kTilePreviewFill, false);
  RecordDrawing(nullptr);
  const std::vector<TDrawCall> axes = Calls(log, "DrawLine");
  // The figure spans -10 to 10 both ways, so the origin is inside. The vertical axis is drawn
  // first and the horizontal one second.
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[0].colour, kPreviewAxisColour);
  EXPECT_EQ(axes[0].args[0], axes[0].args[2]);  // vertical through X = 0
  EXPECT_EQ(axes[1].args[1], axes[1].args[3]);  // horizontal through Y = 0
  // The op 99 record appears in neither this count nor the next, so an unknown op is passed over.
  EXPECT_EQ(Calls(log, "LineToXY").size(), 2u);  // op 10 and op 14
  EXPECT_EQ(Calls(log, "MoveToXY").size(), 3u);  // the start of the pen, op 11, the Z mark

  // 9-byte records: op 14 is skipped there.
  WriteFile("c.z2r", PointBytes({{11, 0, 0}, {10, 4, 0}, {14, 4, 4}, {10, 0, 4}}));
  log.clear();
  RecordDrawing(&log);
  DrawElementPreview(Path("c.z2r"), Box(), kTilePreviewFill, false);
  RecordDrawing(nullptr);
  // Only the two op 10 records count. The op 14 between them would have drawn a line in a 13-byte
  // file.
  EXPECT_EQ(Calls(log, "LineToXY").size(), 2u);

  // No width (or no height): nothing at all, not even the background.
  WriteFile("flat.lg1", Bytes({Move(0, 0), Draw(0, 30)}));
  WriteFile("empty.lg1", "");
  // Two bytes, less than one whole record.
  WriteFile("odd.lg1", "\x0b\x01");
  // The previews above left their pixels behind, so the screen must be white before the count
  // means anything.
  ClearScreen();
  // The label flag is on, so this also shows that no size label appears for a file without an
  // area.
  for (const char* name : {"flat.lg1", "empty.lg1", "odd.lg1", "missing.lg1"})
    DrawElementPreview(Path(name), Box(), 0, true);
  EXPECT_EQ(NotWhite(), 0);
}

TEST_F(FilePreviewTest, SorPreviewDrawsTheProgramThroughItsOwnScratchFile) {
  // Stands for work already in the program's own scratch file. The preview converts the program
  // too, but into kSorPreviewFile, so these bytes must come through unchanged.
  WriteFile("VekAR2.TMP", "work data");
  WriteFile("p.sor", "PR MAIN\nM 0 0\nD 50 0\nD 50 20\nEND\n");
  DialogSorPreview(Path("p.sor"), Box());
  EXPECT_GT(NotWhite(), 150);
  EXPECT_EQ(OutsideBox(), 0);
  EXPECT_EQ(ReadFile("VekAR2.TMP"), "work data");
  // The converted program, for a look at what was drawn.
  EXPECT_EQ(testing::DecodeElementRecords(ReadFile(kSorPreviewFile)).size(), 3u);
  ClearScreen();
  DialogSorPreview(Path("missing.sor"), Box());
  // The length is given because the text starts with a null byte; without it the string would end
  // there and the file would be empty.
  WriteFile("bad.sor", std::string("\0\xff garbage\n", 11));
  DialogSorPreview(Path("bad.sor"), Box());
  EXPECT_EQ(NotWhite(), 0);
}

// A drawing file: header, text lines, layer data.
class DrawingPreviewTest : public FilePreviewTest {
 protected:
  // The font file goes into the temporary folder the base class sets up, so the base runs first.
  void SetUp() override {
    FilePreviewTest::SetUp();
    InitFontUnit();
    testing::FontFixture font;
    font.widths['I'] = 200;
    font.glyphs['I'] = testing::Compact(11, 100, 0) + testing::Compact(10, 100, 1000);
    font.Write(Path("FIX.ZZE"));
  }
  // The loaded font and the current font are global, so they are dropped before the next test
  // writes a font of the same name.
  void TearDown() override {
    FreeFontData();
    ResetCurrentFont();
    FilePreviewTest::TearDown();
  }
  static TTextLineRec Line(float height) {
    return testing::FixtureTextLine("FIX", "IIII", height);
  }
  // Work area 0..100 x 0..50; the layer data behind the text lines.
  static std::string Drawing(uint8_t version, const std::vector<TTextLineRec>& lines,
                             const std::vector<TElementRec>& layer, bool honestEnd = true) {
    TDrawingHeaderRec h = DefaultSignHeader();
    h.WorkArea.Min = {1, 0, 0};
    h.WorkArea.Max = {5, 100, 50};
    h.LineCount = static_cast<int16_t>(lines.size());
    h.FormatVersion = version;
    std::string text;
    for (const TTextLineRec& l : lines) text.append(reinterpret_cast<const char*>(&l), sizeof l);
    // Layer data starts behind the header and all text lines, which is also where the first offset
    // points.
    const int32_t start = int32_t(sizeof h + text.size());
    h.SectionOffsets[0] = start;
    // With honestEnd false the end equals the start: the header claims an empty layer section
    // although the records are still appended.
    h.SectionOffsets[1] = honestEnd ? start + int32_t(layer.size() * sizeof(TElementRec)) : start;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + text + Bytes(layer);
  }
};

TEST_F(DrawingPreviewTest, LayerDataAndTextLinesAreDrawnAndTheViewIsPutBack) {
  // The preview draws through the program's global view, so these values are noted first and
  // compared afterwards. A preview that left its own scale behind would distort the main drawing.
  const float left = ViewLeft, scale = ScaleX;
  const TScreenAreaRec area = DrawingArea();
  const int16_t lastColumn = ScreenLastColumn, band = TopBandHeight;
  const uint8_t frames = TextFrameDisplay;
  const int16_t arcs = ArcStepFactor;
  WriteFile("d.sld", Drawing(5, {Line(10)}, {Move(0, 40), Draw(100, 40)}));
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawDrawingPreview(Path("d.sld"), Box(), kTilePreviewFill, true);
  RecordDrawing(nullptr);
  // The text "IIII" in black and the layer's line across the width.
  int blackText = 0;
  for (const TDrawCall& c : Calls(log, "LineToXY"))
    if (c.colour == kPreviewLineColour) ++blackText;
  // Four strokes for the letters and one line from the layer make at least five. The layer's line
  // has the same colour and is counted along with the text.
  EXPECT_GE(blackText, 5);
  const std::vector<TDrawCall> texts = Calls(log, "OutTextXY");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "100mm x 50mm");
  EXPECT_EQ(OutsideBox(), 0);
  EXPECT_EQ(ViewLeft, left);
  EXPECT_EQ(ScaleX, scale);
  const int16_t right = DrawingArea().Right, rightBefore = area.Right;
  EXPECT_EQ(right, rightBefore);
  EXPECT_EQ(ScreenLastColumn, lastColumn);
  EXPECT_EQ(TopBandHeight, band);
  EXPECT_EQ(TextFrameDisplay, frames);
  EXPECT_EQ(ArcStepFactor, arcs);
}

TEST_F(DrawingPreviewTest, ASmallTextLineShowsItsFrameOnly) {
  // 100 mm on about 192 pixels: 2.5 mm is below 6 pixels.
  WriteFile("small.sld", Drawing(5, {Line(2.5f)}, {}));
  // At the same scale 10 mm comes to about 19 pixels, well above the limit, against 4.8 for the
  // small line.
  WriteFile("large.sld", Drawing(5, {Line(10)}, {}));
  auto draws = [&](const char* name) {
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    DrawDrawingPreview(Path(name), Box(), kTilePreviewFill, false);
    RecordDrawing(nullptr);
    int frame = 0, text = 0;
    for (const TDrawCall& c : log) {
      // Both kinds of line call are counted, then told apart by colour: 3 for the frame and
      // kPreviewLineColour for the letters.
      if (c.op != "LineToXY" && c.op != "DrawLine") continue;
      if (c.colour == 3) ++frame;
      if (c.colour == kPreviewLineColour) ++text;
    }
    return std::pair(frame, text);
  };
  const auto [smallFrame, smallText] = draws("small.sld");
  EXPECT_GT(smallFrame, 0);
  EXPECT_EQ(smallText, 0);
  const auto [largeFrame, largeText] = draws("large.sld");
  EXPECT_GT(largeFrame, 0);
  EXPECT_GT(largeText, 0);
  // A line whose font is missing is left out altogether.
  TTextLineRec other = Line(10);
  SetTextLineFont(other, "NOFONT");
  WriteFile("nofont.sld", Drawing(5, {other}, {}));
  const auto [noFrame, noText] = draws("nofont.sld");
  // Neither count can be negative, so a sum of zero means both are zero.
  EXPECT_EQ(noFrame + noText, 0);
  // Looking for a missing font must not create its file.
  EXPECT_FALSE(Exists("NOFONT.ZZE"));
}

TEST_F(DrawingPreviewTest, OldVersionsDrawTheLayerDataToTheEndOfTheFile) {
  // The second offset says "no data"; version 3 ignores it.
  const std::vector<TElementRec> layer = {Move(0, 10), Draw(100, 10), Draw(100, 40)};
  // The two files differ only in the version byte, so a different result can come from nothing
  // else.
  WriteFile("old.sld", Drawing(3, {}, layer, false));
  WriteFile("new.sld", Drawing(5, {}, layer, false));
  auto lines = [&](const char* name) {
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    DrawDrawingPreview(Path(name), Box(), kTilePreviewFill, false);
    RecordDrawing(nullptr);
    return Calls(log, "LineToXY").size();
  };
  // One line for each draw in the layer.
  EXPECT_EQ(lines("old.sld"), 2u);
  EXPECT_EQ(lines("new.sld"), 0u);
}

TEST_F(DrawingPreviewTest, DamagedDrawingsDrawNothingOrOnlyWhatIsThere) {
  std::string bad = Drawing(5, {Line(10)}, {Move(0, 0), Draw(100, 50)});
  WriteFile("short.sld", bad.substr(0, 378));
  // Text-line count far beyond the file, offsets pointing anywhere.
  TDrawingHeaderRec h{};
  // Starts from the good header, so the count and the offsets are the only wild values; the file
  // really holds one text line.
  std::memcpy(&h, bad.data(), sizeof h);
  h.LineCount = 30000;
  h.SectionOffsets[0] = -50;
  h.SectionOffsets[1] = 0x7fffffff;
  std::string wild(reinterpret_cast<const char*>(&h), sizeof h);
  wild += bad.substr(sizeof h);
  WriteFile("wild.sld", wild);
  // A work area that is not a number.
  h = TDrawingHeaderRec{};
  h.WorkArea.Max.X = std::numeric_limits<float>::quiet_NaN();
  h.LineCount = -4;
  WriteFile("nan.sld", std::string(reinterpret_cast<const char*>(&h), sizeof h) +
                           std::string(100, '\xff'));
  DrawDrawingPreview(Path("short.sld"), Box(), kTilePreviewFill, true);
  DrawDrawingPreview(Path("missing.sld"), Box(), kTilePreviewFill, true);
  // The first two files must leave the screen blank. The next two may draw something, so for them
  // only the box limits are checked.
  EXPECT_EQ(NotWhite(), 0);
  DrawDrawingPreview(Path("wild.sld"), Box(), kTilePreviewFill, true);
  DrawDrawingPreview(Path("nan.sld"), Box(), kTilePreviewFill, true);
  EXPECT_EQ(OutsideBox(), 0);
}

TEST_F(FilePreviewTest, FramedFormsDrawInsideTheBoxAndPutTheViewportBack) {
  WriteFile("a.lg1", Bytes({Move(0, 0), Draw(100, 0), Draw(100, 100)}));
  WriteFile("a.sor", "PR MAIN\nM 0 0\nD 100 0\nD 100 100\nEND\n");
  TDrawingHeaderRec h = DefaultSignHeader();
  h.WorkArea.Min = {1, 0, 0};
  h.WorkArea.Max = {5, 100, 100};
  h.LineCount = 0;
  h.FormatVersion = 5;
  const std::string layer = Bytes({Move(0, 0), Draw(100, 0), Draw(100, 100)});
  h.SectionOffsets[0] = int32_t(sizeof h);
  h.SectionOffsets[1] = int32_t(sizeof h + layer.size());
  WriteFile("a.sld", std::string(reinterpret_cast<const char*>(&h), sizeof h) + layer);
  using Framed = void (*)(const std::string&, const TButtonRec&);
  // The three framed previews share one signature, so the same checks run on each with the same
  // figure, a line along the bottom and one up the right side.
  for (const auto& [name, framed] : std::vector<std::pair<std::string, Framed>>{
           {"a.lg1", FramedElementPreview}, {"a.sor", FramedSorPreview},
           {"a.sld", FramedDrawingPreview}}) {
    // Each round needs a white screen and the full viewport, or pixels from the round before would
    // be counted.
    ClearScreen();
    SetFullViewPort();
    TButtonRec tile;
    tile.X1 = 300;
    tile.Y1 = 200;
    tile.X2 = 380;
    tile.Y2 = 280;
    framed(Path(name), tile);
    int inside = 0, outside = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        if ((platform::Framebuffer().At(x, y) & platform::kPixelMask) == kWhite) continue;
        (x > 300 && x < 380 && y > 200 && y < 280 ? inside : outside)++;
      }
    EXPECT_GT(inside, 100) << name;
    EXPECT_EQ(outside, 0) << name;
    // The full viewport is back: a pixel at (5, 5) lands at (5, 5).
    PutPixel32(5, 5, 0);
    EXPECT_EQ(platform::Framebuffer().At(5, 5) & platform::kPixelMask, 0u) << name;
  }
}

TEST_F(FilePreviewTest, KeysTypedDuringALongPreviewStayForTheDialog) {
  std::vector<TElementRec> many;
  // Even records move to the origin and odd ones draw away from it, 6000 lines in all, to keep the
  // preview busy for a while.
  for (int i = 0; i < 12000; ++i) many.push_back(i % 2 ? Draw(float(i % 100), 5) : Move(0, 0));
  WriteFile("many.lg1", Bytes(many));
  ClearKeyQueue();
  // Both keys are queued before drawing starts; 27 is Escape. They must still be there afterwards,
  // in the same order, for the dialog to handle.
  PushKey('x');
  PushKey(27);
  DrawElementPreview(Path("many.lg1"), Box(), kTilePreviewFill, false);
  ASSERT_EQ(KeyCount, 2);
  EXPECT_EQ(KeyQueue[0], 'x');
  EXPECT_EQ(KeyQueue[1], 27);
  ClearKeyQueue();
}

TEST_F(FilePreviewTest, ScaleElementFileMultipliesEveryCoordinate) {
  // The second record has op 150, which is not a pen move; its coordinates are scaled too, while
  // the op stays as it was.
  testing::PutRecords("s.lg1", {Move(1, 2, 3), TElementRec{150, 4, 5, 6}});
  ScaleElementFile("s.lg1", 2.5f);
  const auto out = testing::DecodeElementRecords(ReadFile("s.lg1"));
  ASSERT_EQ(out.size(), 2u);
  // The fields are copied first because EXPECT_EQ takes references, which should not be bound to
  // floats in a packed record. The products, such as 3 x 2.5 = 7.5, are exact in a float, so plain
  // equality works.
  const float x = out[0].X, z = out[0].Z, y = out[1].Y;
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(z, 7.5f);
  EXPECT_EQ(out[1].Op, 150);
  EXPECT_EQ(y, 12.5f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
