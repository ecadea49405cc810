// The text-line file: a new sign's header, line offsets, the repairs of
// lines and header, a damaged line in the middle of the file, compaction,
// counting, extents, transformations and the rendering of a layer's texts.
#include "fonts/text_line_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_layout.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "signs/sign_render.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Compact;
using testing::DecodeElementRecords;
using testing::FontFixture;

// Copies the object representation byte for byte, zero bytes included, because the length is
// passed along. The test files built from it match the sign file only while the records have
// exactly its layout: 379 bytes of header, then 219 bytes for each line with its frame.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

class TextLineFileTest : public testing::TempProgramFolder {
 protected:
  // The order matters: the default settings must be written before Line() builds a line from
  // section 38, and the font file must exist before any text is measured or drawn. The global sign
  // state is set afresh here, so no test inherits layers or a header from the one before.
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    WriteDefaultSettings();
    WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 200.0f, 100.0f}};
    // Min holds the left and bottom margins and Max the right and top ones, so left is 5, bottom
    // 6, right 7 and top 8. Four different values make a swapped pair show up in the header.
    WorkMargins = TBoxRec{{0, 5.0f, 6.0f}, {0, 7.0f, 8.0f}};
    InitFontUnit();
    // "A" a 6-unit stroke from foot to top: one move and one draw.
    FontFixture font;
    // Widths and glyph coordinates are in hundredths: 600 is an advance of 6 units and 1000 a
    // height of 10. With one move and one draw, each "A" that is rendered adds exactly two element
    // records, which the record counts below build on.
    font.widths['A'] = 600;
    font.widths[' '] = 300;
    font.glyphs['A'] = Compact(11, 0, 0) + Compact(10, 600, 1000);
    font.Write(Path("G1500010.ZZE"));
    for (uint8_t& v : LayerVisible) v = 1;
    HighestLayer = 15;
    CurrentLayer = 0;
    SignHeader = DefaultSignHeader();
  }

  // A valid line with the section-38 defaults, its text and layer.
  static TTextLineRec Line(const std::string& text, int16_t layer, float y = 50) {
    // The record starts uninitialised, so DefaultTextLine has to come first; the setters and
    // assignments after it replace single fields only.
    TTextLineRec line;
    DefaultTextLine(line);
    SetTextLineText(line, text);
    SetTextLineFont(line, "G1500010.ZZE");
    line.Layer = layer;
    line.Y = y;
    return line;
  }

  // Writes the whole file: a default header with the line count, then each line followed by its
  // frame. The frames are all zero, so the extents expected below cannot come from stored frames.
  // Only the file changes; the SignHeader in memory keeps its old count until something loads it.
  void WriteSign(const std::vector<TTextLineRec>& lines) {
    TDrawingHeaderRec h = DefaultSignHeader();
    h.LineCount = int16_t(lines.size());
    std::string file = Bytes(&h, sizeof h);
    const TTextFrameRec frame{};
    for (const TTextLineRec& l : lines) file += Bytes(&l, sizeof l) + Bytes(&frame, sizeof frame);
    WriteFile(kTextLineFileName, file);
  }

  // Reads the header from disk and not from SignHeader, so a test sees what was really saved. The
  // size check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
  // value.
  TDrawingHeaderRec FileHeader() const {
    TDrawingHeaderRec h;
    const std::string b = ReadFile(kTextLineFileName);
    EXPECT_GE(b.size(), sizeof h);
    std::memcpy(&h, b.data(), sizeof h);
    return h;
  }

  TTextLineRec FileLine(int k) const {
    TTextLineRec l;
    const std::string b = ReadFile(kTextLineFileName);
    std::memcpy(&l, b.data() + 379 + 219 * (k - 1), sizeof l);
    return l;
  }

  size_t LayerRecords(int16_t layer) const {
    std::string name;
    LayerFileName(layer, name);
    return ReadFile(name).size() / kElementRecSize;
  }
};

TEST_F(TextLineFileTest, ANewSignHasTheDefaultHeaderAndAnExistingOneKeepsItsParameters) {
  NewSign();
  ASSERT_EQ(ReadFile(kTextLineFileName).size(), 379u);
  TDrawingHeaderRec h = FileHeader();
  // The unary plus makes a temporary copy of the value. The checks take their arguments by
  // reference, and a reference cannot be bound to a field of a packed record.
  EXPECT_EQ(+h.WorkArea.Max.X, 200.0f);
  EXPECT_EQ(+h.MarginLeft, 5.0f);
  EXPECT_EQ(+h.MarginTop, 8.0f);
  EXPECT_EQ(+h.MarginRight, 7.0f);
  EXPECT_EQ(+h.MarginBottom, 6.0f);
  EXPECT_EQ(h.MarginFlags, 7);
  EXPECT_EQ(+h.LineCount, 0);
  const float parameters[] = {150, 75, 50, 50, 150, 10, 1, 110, 150, 10};
  float stored[10];
  // The ten settings lie one after another as floats from byte 37 of the header. That offset is
  // not a multiple of four, so they are copied out instead of being read through a float pointer.
  std::memcpy(stored, reinterpret_cast<const uint8_t*>(&h) + 37, sizeof stored);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(stored[i], parameters[i]) << i;
  EXPECT_EQ(+h.RunningNumber, 1);
  EXPECT_EQ(+h.Reserved169, 3.0f);
  EXPECT_EQ(h.FormatVersion, 8);
  EXPECT_EQ(CurrentTextLineNumber, 1);
  EXPECT_TRUE(Exists("VekAR2.TMP"));

  // An existing sign: only the work area, the margins and the lines go.
  h.LargePercent = 120;
  h.RunningNumber = 17;
  // Notes are strings with their length in front: element 0 holds the length 1 and the text starts
  // at element 1.
  h.Notes[1][0] = 1;
  h.Notes[1][1] = 'N';
  std::vector<TTextLineRec> lines = {Line("A", 0), Line("A", 0)};
  WriteSign(lines);
  {
    std::string file = ReadFile(kTextLineFileName);
    // WriteSign put a default header into the file, so the changed one is laid over its first 379
    // bytes. Its count has to be set to 2 by hand, since it was read from a sign without lines.
    h.LineCount = 2;
    std::memcpy(file.data(), &h, sizeof h);
    WriteFile(kTextLineFileName, file);
  }
  WorkArea.Max.X = 300.0f;
  NewSign();
  // The two lines had made the file 379 + 2 * 219 = 817 bytes long; only the header is left.
  ASSERT_EQ(ReadFile(kTextLineFileName).size(), 379u);
  const TDrawingHeaderRec again = FileHeader();
  EXPECT_EQ(+again.LineCount, 0);
  EXPECT_EQ(+again.WorkArea.Max.X, 300.0f);
  EXPECT_EQ(+again.LargePercent, 120.0f);
  EXPECT_EQ(+again.RunningNumber, 17);
  EXPECT_EQ(again.Notes[1][1], 'N');
}

// A start that finishes a clearing a kill cut short clears the titles
// before it has read the header: the notes go, the text settings the file
// holds stay.
TEST_F(TextLineFileTest, ClearingTheTitlesKeepsTheSettingsTheFileHolds) {
  TDrawingHeaderRec h = DefaultSignHeader();
  h.LargePercent = 120;
  h.RunningNumber = 17;
  h.Notes[1][0] = 1;
  h.Notes[1][1] = 'N';
  WriteFile(kTextLineFileName, Bytes(&h, sizeof h));
  const TDrawingHeaderRec kept = SignHeader;
  // Zeroing the global header imitates a start that has not loaded it yet. If ClearSignTitles
  // wrote this memory out without reading the file first, the percentages and the running number
  // checked below would come back as 0.
  std::memset(&SignHeader, 0, sizeof SignHeader);
  ClearSignTitles();
  // The header as ClearSignTitles left it in memory is saved before the global is put back, so
  // that both it and the file can be checked.
  const TDrawingHeaderRec loaded = SignHeader;
  SignHeader = kept;
  const TDrawingHeaderRec cleared = FileHeader();
  EXPECT_EQ(+cleared.LargePercent, 120.0f);
  EXPECT_EQ(+cleared.SmallPercent, 75.0f);
  EXPECT_EQ(+cleared.RunningNumber, 17);
  EXPECT_EQ(cleared.Notes[1][0], 0);
  EXPECT_EQ(cleared.Notes[1][1], 0);
  EXPECT_EQ(+loaded.RunningNumber, 17);
}

TEST_F(TextLineFileTest, OffsetsPlaceLinesBehindTheHeaderAndClampBeyondTheLast) {
  // With two lines, number 3 is still accepted without a message, as the place for a line to be
  // appended. Number 10 is held to 3 and reported.
  SignHeader.LineCount = 2;
  const uint32_t before = LastMessageBox().shownCount;
  EXPECT_EQ(TextLineOffset(0), 0);
  EXPECT_EQ(TextLineOffset(1), 219);
  EXPECT_EQ(TextLineOffset(3), 3 * 219);
  EXPECT_EQ(LastMessageBox().shownCount, before);

  // The shipped texts have to be open here because the wording of the message is compared, not
  // just the number of boxes.
  testing::OpenShippedTexts();
  EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_EQ(TextLineOffset(10), 3 * 219); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Error: text line #10!");
  CloseTextFile();

  // The upper bound is the smaller of count + 1 and 4000: with 4000 lines, 5000 gives 4000 * 219 =
  // 876000 and not the place behind it. That offset also needs more than 16 bits.
  SignHeader.LineCount = 4000;
  EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_EQ(TextLineOffset(5000), 4000 * 219); }), 1u);
  EXPECT_EQ(TextLineOffset(4000), 4000 * 219);
}

TEST_F(TextLineFileTest, ALineBeyondTheCountIsTheDefaultLine) {
  WriteSign({Line("A", 1, 11), Line("A", 2, 22)});
  // The count that decides which lines exist is taken from SignHeader, which WriteSign does not
  // touch, so the header is loaded first.
  LoadSignHeader();
  TTextLineRec line;
  const uint32_t before = LastMessageBox().shownCount;
  LoadTextLine(2, line);
  EXPECT_EQ(+line.Y, 22.0f);
  EXPECT_EQ(TextLineText(line), "A");
  LoadTextLine(3, line);
  EXPECT_EQ(LastMessageBox().shownCount, before);
  EXPECT_EQ(TextLineText(line), "");
  EXPECT_EQ(+line.X, 100.0f);                     // the middle of the work area
  // The work area is 100 high and the top margin 8, which gives 92; less 10 the line stands at 82.
  EXPECT_EQ(+line.Y, 100.0f * (100 - 8) / 100 - 10);  // below the top margin
}

TEST_F(TextLineFileTest, RepairsSetEachBadFieldToItsDefault) {
  struct Case {
    const char* what;
    void (*damage)(TTextLineRec&);
    bool (*repaired)(const TTextLineRec&);
  } cases[] = {
      {"height", [](TTextLineRec& l) { l.Height = 0.004f; },
       [](const TTextLineRec& l) { return l.Height == 10.0f; }},
      {"alignment", [](TTextLineRec& l) { l.Alignment = 77; },
       [](const TTextLineRec& l) { return l.Alignment == 90; }},
      {"frame type", [](TTextLineRec& l) { l.FrameType = 'X'; },
       [](const TTextLineRec& l) { return l.FrameType == 'V'; }},
      {"radius", [](TTextLineRec& l) { l.ArcRadius = 0.5f; },
       [](const TTextLineRec& l) { return l.ArcRadius == 0.0f; }},
      {"not a number", [](TTextLineRec& l) { l.X = std::numeric_limits<float>::quiet_NaN(); },
       [](const TTextLineRec& l) { return l.X == 0.0f; }},
      {"layer", [](TTextLineRec& l) { l.Layer = 60; },
       [](const TTextLineRec& l) { return l.Layer == 0; }},
      {"text", [](TTextLineRec& l) { l.Text[0] = 120; },
       [](const TTextLineRec& l) { return l.Text[0] == 0; }},
  };
  // Each case first proves that the undamaged line needs no repair, so the 1 returned afterwards
  // can only come from the one damaged field. The repaired line must then also pass
  // TextLineInvalid, which keeps the two functions in agreement.
  for (const Case& c : cases) {
    TTextLineRec line = Line("A", 1);
    EXPECT_EQ(SanitizeTextLine(line), 0) << c.what;
    c.damage(line);
    EXPECT_EQ(SanitizeTextLine(line), 1) << c.what;
    EXPECT_TRUE(c.repaired(line)) << c.what;
    EXPECT_FALSE(TextLineInvalid(line)) << c.what;
  }
  TTextLineRec line = Line("A", 1);
  // Zero means straight text, and a radius of exactly 1 in either direction is still valid. Values
  // between, such as 0.5, are not.
  for (float r : {0.0f, 1.0f, -1.0f}) {
    line.ArcRadius = r;
    EXPECT_FALSE(TextLineInvalid(line)) << r;
  }
  line.ArcRadius = 0.5f;
  EXPECT_TRUE(TextLineInvalid(line));
}

TEST_F(TextLineFileTest, RepairingTheFileMendsHeaderAndLinesInPlace) {
  TTextLineRec bad = Line("A", 1);
  bad.Height = 0.001f;
  bad.Alignment = 77;
  bad.FrameType = 'X';
  bad.ArcRadius = 0.5f;
  WriteSign({Line("A", 0), bad});
  std::string file = ReadFile(kTextLineFileName);
  TDrawingHeaderRec h = FileHeader();
  h.LargePercent = 0;
  std::memcpy(file.data(), &h, sizeof h);
  WriteFile(kTextLineFileName, file);

  int32_t count = 0;
  RepairSignFile(count);
  // Four bad fields in the second line and one in the header make 5.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(+FileHeader().LargePercent, 100.0f);
  const TTextLineRec mended = FileLine(2);
  EXPECT_EQ(+mended.Height, 10.0f);
  EXPECT_EQ(mended.Alignment, 90);
  EXPECT_EQ(mended.FrameType, 'V');
  EXPECT_EQ(+mended.ArcRadius, 0.0f);
  EXPECT_EQ(ReadFile(kTextLineFileName).size(), file.size());

  // The count still holds 5 from the first run, so 0 shows both that nothing was left to repair
  // and that the call sets the count instead of adding to it.
  RepairSignFile(count);
  EXPECT_EQ(count, 0);

  // A header with only the header count: just that is repaired.
  h = FileHeader();
  h.LargePercent = 0;
  h.LineCount = 0;
  WriteFile(kTextLineFileName, Bytes(&h, sizeof h));
  RepairSignFile(count);
  EXPECT_EQ(count, 1);
}

TEST_F(TextLineFileTest, ADamagedMiddleLineKeepsEveryLaterLine) {
  TTextLineRec tall = Line("A", 2, 40);
  tall.Height = 20000;  // repaired to 10
  TTextLineRec narrow = Line("A", 3, 30);
  narrow.WidthFactor = 0.005f;  // still unusable after the repair: skipped
  // The bad lines stand between good ones on layers of their own, so a line lost or shifted by the
  // repair shows up in the record count of its layer.
  WriteSign({Line("A", 1, 60), tall, narrow, Line("A", 4, 20)});
  const size_t size = ReadFile(kTextLineFileName).size();

  DrawSignTexts();
  EXPECT_EQ(+FileHeader().LineCount, 4);
  EXPECT_EQ(ReadFile(kTextLineFileName).size(), size);
  EXPECT_EQ(+FileLine(2).Height, 10.0f);
  EXPECT_EQ(TextLineText(FileLine(4)), "A");

  RebuildTextLayers(false);
  EXPECT_EQ(LayerRecords(1), 2u);
  EXPECT_EQ(LayerRecords(2), 2u);
  EXPECT_EQ(LayerRecords(3), 0u);
  EXPECT_EQ(LayerRecords(4), 2u);
  EXPECT_EQ(+FileHeader().LineCount, 4);

  // With reset the lines exist only as vectors afterwards.
  RebuildTextLayers(true);
  // The second rebuild appends to the layer file: 2 records from the first pass and 2 more make 4.
  // The text lines are then removed, leaving the header alone.
  EXPECT_EQ(LayerRecords(1), 4u);
  EXPECT_EQ(ReadFile(kTextLineFileName).size(), 379u);
}

TEST_F(TextLineFileTest, CompactingDropsEmptyLinesAndCountsFollowTheText) {
  WriteSign({Line("A", 2), Line("", 2), Line("A B", 2)});
  // The empty line on layer 2 is not counted, and -1 stands for all layers.
  EXPECT_EQ(CountTextLines(2), 2);
  EXPECT_EQ(CountTextLines(-1), 2);
  EXPECT_EQ(CountTextLines(3), 0);
  TSignTextCount table[kSignTextLayers];
  CountSignTexts(table);
  EXPECT_EQ(table[2].Lines, 2);
  EXPECT_EQ(table[2].Characters, 3);

  EXPECT_TRUE(CompactTextLines());
  EXPECT_EQ(+FileHeader().LineCount, 2);
  EXPECT_EQ(ReadFile(kTextLineFileName).size(), 379u + 2 * 219);
  EXPECT_EQ(TextLineText(FileLine(2)), "A B");
  EXPECT_FALSE(CompactTextLines());

  DeleteTextLinesOfLayer(2);
  EXPECT_EQ(ReadFile(kTextLineFileName).size(), 379u);

  int16_t layers[] = {1, 3, 3};
  // The result is the position counted from 1, so the match at index 1 gives 2. Only the first
  // match is overwritten with -1 and the second 3 stays; a layer that is not in the list gives -1.
  EXPECT_EQ(TakeLayerEntry(3, 3, layers), 2);
  EXPECT_EQ(layers[1], -1);
  EXPECT_EQ(layers[2], 3);
  EXPECT_EQ(TakeLayerEntry(5, 3, layers), -1);
}

TEST_F(TextLineFileTest, ExtentsCoverTheFramesAndFollowTransformations) {
  TTextLineRec left = Line("AA", 1, 50);
  left.X = 20;
  left.Alignment = 76;  // baseline, left
  TTextLineRec arc = Line("A", 2, 50);
  arc.X = 150;
  arc.ArcRadius = 30;
  WriteSign({left, arc});

  TBoxRec box;
  TextLinesExtents(1, box);
  EXPECT_NEAR(+box.Min.X, 20.0f, 1e-3);
  EXPECT_NEAR(+box.Min.Y, 50.0f, 1e-3);
  EXPECT_GT(+box.Max.X, 30.0f);
  // The line on the arc stands at X = 150 on layer 2, so a right edge below 120 shows that it was
  // left out.
  EXPECT_LT(+box.Max.X, 120.0f);
  EXPECT_NEAR(+box.Max.Y, 60.0f, 1e-3);

  TBoxRec all;
  TextLinesExtents(-1, all);
  EXPECT_EQ(+all.Min.X, +box.Min.X);
  EXPECT_GT(+all.Max.X, 140.0f);  // the line on the arc counts with its rendered outline
  EXPECT_GT(ReadFile("VekAR2.TMP").size(), 0u);

  // Mode 1 shifts by the first point: (20, 50) moves by (5, -10) to (25, 40).
  TransformTextLines(1, TFramePoint{5, -10}, TFramePoint{0, 0}, 1);
  TextLinesExtents(1, box);
  EXPECT_NEAR(+box.Min.X, 25.0f, 1e-3);
  EXPECT_NEAR(+box.Min.Y, 40.0f, 1e-3);
  // Mode 4 scales by the first point about the second. The corner (25, 40) is the fixed point and
  // stays, while the height doubles from 10 to 20 and puts the top at 40 + 20 = 60.
  TransformTextLines(1, TFramePoint{2, 2}, TFramePoint{25, 40}, 4);
  EXPECT_EQ(+FileLine(1).Height, 20.0f);
  TextLinesExtents(1, box);
  EXPECT_NEAR(+box.Min.X, 25.0f, 1e-3);
  EXPECT_NEAR(+box.Max.Y, 60.0f, 1e-3);
  EXPECT_EQ(+FileLine(2).X, 150.0f);  // other layers stay
}

TEST_F(TextLineFileTest, ZoomToExtentsIncludesTheTextLines) {
  TTextLineRec far = Line("AA", 2, 300);
  far.X = 400;
  WriteSign({Line("A", 1), far});
  const TBoxRec box = ExtentsBoxForType("", kViewDrawing);
  EXPECT_LE(+box.Min.X, 0.0f);  // the work area
  EXPECT_GT(+box.Max.X, 400.0f);
  // The far line has its baseline at 300 and is 10 high, so its top is at 310, well outside the
  // work area of 200 by 100.
  EXPECT_NEAR(+box.Max.Y, 310.0f, 1e-3);
}

TEST_F(TextLineFileTest, ALayerRendersItsContoursThenOnlyItsOwnTexts) {
  WriteSign({Line("A", 2), Line("AA", 3), Line("A", 2, 20)});
  std::string layer2;
  LayerFileName(2, layer2);
  // Without a contour file for the layer, every record in the output must come from its texts.
  std::remove(layer2.c_str());
  RenderSignToFile(Path("OUT2.TMP"), 2);
  auto r = DecodeElementRecords(ReadFile("OUT2.TMP"));
  ASSERT_EQ(r.size(), 4u);  // two lines of one stroke each
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_EQ(r[1].Op, kOpDraw);
  EXPECT_NEAR(r[3].Y, 30.0f, 1e-3);  // the second line's top
  EXPECT_EQ(TextLineText(CurrentTextLine), "A");

  RenderSignToFile(Path("OUT3.TMP"), 3);
  EXPECT_EQ(DecodeElementRecords(ReadFile("OUT3.TMP")).size(), 4u);

  // Contours first, then the texts.
  std::string layer3;
  LayerFileName(3, layer3);
  TElementRec move{kOpMove, 1, 1, 0}, draw{kOpDraw, 2, 2, -20000};
  std::string contour(2 * kElementRecSize, '\0');
  // The records are encoded one by one into the file format, since the struct in memory need not
  // have the same layout as a record of kElementRecSize bytes.
  EncodeElementRec(move, reinterpret_cast<uint8_t*>(contour.data()));
  EncodeElementRec(draw, reinterpret_cast<uint8_t*>(contour.data()) + kElementRecSize);
  // Keeps only the part behind the last slash. A name without a slash stays whole, because npos +
  // 1 is 0.
  WriteFile(layer3.substr(layer3.find_last_of('/') + 1), contour);
  RenderSignToFile(Path("OUT3.TMP"), 3);
  r = DecodeElementRecords(ReadFile("OUT3.TMP"));
  // Two contour records come first, then four for the two letters of "AA", so index 2 is the move
  // that starts the text.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[1].Op, kOpMove);  // the pen-up link became a move
  EXPECT_EQ(r[2].Op, kOpMove);

  RenderSignToFile(Path("OUT7.TMP"), 7);
  // A layer with neither contours nor texts still gets its output file. Existence is checked
  // separately, so that an empty file is not confused with none.
  EXPECT_TRUE(Exists("OUT7.TMP"));
  EXPECT_EQ(ReadFile("OUT7.TMP"), "");
}

TEST_F(TextLineFileTest, TheTextParametersGoToTheLog) {
  WriteSign({});
  LogTextParameters();
  const std::string log = Log();
  // The two groups are searched for separately, so the test does not fix what stands between them
  // in the log.
  EXPECT_NE(log.find("SPar Gr=150 Kl=75 Ho=50 Ti=50 Ve=150"), std::string::npos) << log;
  EXPECT_NE(log.find("SPar Ne=10 Sp=150 Sv=10 Wa=100 Nr=1"), std::string::npos) << log;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
