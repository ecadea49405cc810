// The conversions of .LZ1 fonts and of engraving-machine .BIN fonts. Both
// kinds of file are built byte by byte in the tests; every expected value
// is worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "fonts/bin_font.h"
#include "fonts/font_file.h"
#include "fonts/lz1_font.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "support/font_editor_screen.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Bytes = std::vector<uint8_t>;

void PutInt32(Bytes& b, size_t at, int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, 0);
  StoreUInt32LE(b.data() + at, uint32_t(v));
}

class ForeignFontsTest : public testing::FontEditorScreen {
 protected:
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  TFontFileHeaderRec HeaderOf(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFileBytes(Path(name));
    TFontFileHeaderRec h{};
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
  }
  std::vector<TElementRec> Glyph(int code) {
    ReadGlyphToElementFile(Path("g.tmp"), code);
    return LoadRecordList(Path("g.tmp"));
  }
};

// --- .LZ1 ------------------------------------------------------------------------------------

// Directory entries (code, first record, count) and the pool.
Bytes Lz1File(const std::vector<TLz1Entry>& entries, const std::vector<TElementRec>& pool) {
  Bytes b;
  PutInt32(b, 0, int32_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 4 + 20 * i;
    b.resize(at + 20, 0);
    b[at] = uint8_t(entries[i].Code);
    b[at + 1] = uint8_t(entries[i].Code >> 8);
    PutInt32(b, at + 4, entries[i].First);
    PutInt32(b, at + 12, entries[i].Count);
  }
  for (const TElementRec& r : pool) {
    uint8_t rec[13];
    EncodeElementRec(r, rec);
    b.insert(b.end(), rec, rec + 13);
  }
  return b;
}

TEST_F(ForeignFontsTest, Lz1CharactersGetTheirRecordsAndTheWidthOfTheirRightmostPoint) {
  // 65: records 1 to 3 (the op-12 record is refused); 66: records 4 and 5,
  // so record 4 starts at byte 4 + 40 + 39.
  const Bytes file = Lz1File({{65, 1, 3}, {66, 4, 2}},
                             {{11, 0, 0, 0}, {10, 4.1234f, 5, 0}, {12, 9, 9, 0},
                              {11, 0.5f, 0, 0}, {10, 4.126f, 1, 0}});
  ASSERT_EQ(file[83], 11);
  Write("F.LZ1", file);
  CurveQuality = 4;
  FontEditState.FontPath = Path("F.LZ1");
  EXPECT_EQ(testing::CountMessageBoxes([] { ConvertLz1Font(FontEditState); }), 1u);
  EXPECT_EQ(LastMessageBox().text, GetText(58, -39));
  EXPECT_EQ(CurveQuality, 4);
  EXPECT_EQ(FontEditState.FontPath, "F.ZZE");
  EXPECT_EQ(FontEditState.FontState, 1);
  EXPECT_EQ(GetCurrentFontFile(), "F.ZZE");
  const TFontFileHeaderRec h = HeaderOf("F.ZZE");
  EXPECT_EQ(CharWidthStored(h, 65), 412);
  EXPECT_EQ(CharWidthStored(h, 66), 413);
  EXPECT_EQ(CharWidthStored(h, 32), 300);
  EXPECT_EQ(CharWidthStored(h, 67), 0);
  // Float glyph records: 9 bytes each, two per character.
  EXPECT_EQ(CharOffset(h, 66), 18);
  EXPECT_EQ(CharOffset(h, 67), 36);
  EXPECT_EQ(CharOffset(h, 256), 36);
  const std::vector<TElementRec> b = Glyph(66);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].Op, 11);
  EXPECT_FLOAT_EQ(b[0].X, 0.5f);
  EXPECT_FLOAT_EQ(b[1].X, 4.126f);
}

TEST_F(ForeignFontsTest, Lz1SplineOpsAreTranslatedAndDamagedEntriesRefused) {
  TLz1Directory dir;
  Write("S.LZ1", Lz1File({{67, 1, 3}, {68, 3, 5}, {67, 2, 1}},
                         {{15, 0, 0, 0}, {14, 1, 1, 0}, {15, 2, 0, 0}}));
  ASSERT_TRUE(ReadLz1Directory(Path("S.LZ1"), dir));
  // The first entry of 67 counts: handles become 17, the point 18.
  EXPECT_TRUE(ExtractLz1Character(Path("c.tmp"), 67, dir));
  const std::vector<TElementRec> got = LoadRecordList(Path("c.tmp"));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].Op, 17);
  EXPECT_EQ(got[1].Op, 18);
  EXPECT_EQ(got[2].Op, 17);
  // 68 reaches past the pool (records 3 to 7 of 3): nothing is read.
  EXPECT_FALSE(ExtractLz1Character(Path("c.tmp"), 68, dir));
  EXPECT_TRUE(LoadRecordList(Path("c.tmp")).empty());

  // Directories that announce more than 256 entries, or more than the file
  // holds, are refused before anything is written.
  Bytes many;
  PutInt32(many, 0, 257);
  many.resize(4 + 20 * 257, 0);
  Bytes short_;
  PutInt32(short_, 0, 3);
  for (const Bytes& bad : {many, short_, Bytes{1, 0}}) {
    Write("BAD.LZ1", bad);
    EXPECT_FALSE(ReadLz1Directory(Path("BAD.LZ1"), dir));
    FontEditState.FontPath = Path("BAD.LZ1");
    EXPECT_EQ(testing::CountMessageBoxes([] { ConvertLz1Font(FontEditState); }), 1u);
    EXPECT_FALSE(std::ifstream(Path("BAD.ZZE")).good());
  }
}

// --- .BIN ----------------------------------------------------------------------------------

// A .BIN file: the header block with the offsets of the given glyph programs.
Bytes BinFile(const std::vector<std::pair<int, Bytes>>& glyphs) {
  Bytes b(kBinHeaderSize, 0);
  Bytes data(1, 0);  // offset 0 means "no glyph"
  for (const auto& [code, program] : glyphs) {
    PutInt32(b, size_t(kBinOffsetTable + 4 * code), int32_t(data.size()));
    data.insert(data.end(), program.begin(), program.end());
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(BinOperands, PointAndArcNumbers) {
  struct Case {
    uint8_t b1, b2;
    int32_t units;
    float mm;
  } cases[] = {{0x20, 0x05, 4101, 6.8315f}, {0x41, 0x00, -128, -0.2132f},
               {0x60, 0x00, -4096, -6.8231f}, {0x80, 0x81, 1, 0.0017f}};
  for (const Case& c : cases) {
    EXPECT_EQ(BinPointUnits(c.b1, c.b2), c.units);
    EXPECT_NEAR(float(BinPointUnits(c.b1, c.b2)) * kBinPointUnit, c.mm, 1e-4);
  }
  EXPECT_EQ(BinArcNumber(0x41, 0x00, 0x02, true), -(16384 + 2));
  EXPECT_EQ(BinArcNumber(0x41, 0x00, 0x02, false), 65 * 16384 + 2);
}

TEST_F(ForeignFontsTest, BinGlyphsDecodeNormaliseAndKeepGoingAfterAnUnknownLetter) {
  // Code 65: move (2, 0), a stray "Q", draw (5, 3), the end at 9 units.
  const Bytes a = {'M', 0, 2, 0, 0, 'Q', 'D', 0, 5, 0, 3, 'E', 0, 9, 0, 0};
  const Bytes bin = BinFile({{65, a}, {34, a}, {32, {'E', 0, 40, 0, 0}}});
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  const TBinGlyphResult r = ReadBinGlyph(bin, Path("g.tmp"), 65);
  RecordDrawing(nullptr);
  EXPECT_FALSE(r.Damaged);
  EXPECT_NEAR(r.EndWidth, 9 * kBinPointUnit, 1e-7);
  bool shown = false;
  for (const TDrawCall& c : log)
    if (c.text.find(GetText(1234, -39) + "  \"Q\"") != std::string::npos) shown = true;
  EXPECT_TRUE(shown);
  std::vector<TElementRec> g = LoadRecordList(Path("g.tmp"));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].Op, 11);
  EXPECT_EQ(g[1].Op, 10);
  EXPECT_FLOAT_EQ(g[1].Y, 3 * kBinPointUnit);
  // The move and the draw span X 2 to 5: moved to 0, 3 units wide.
  EXPECT_NEAR(NormaliseBinGlyph(Path("g.tmp")), 3 * kBinPointUnit, 1e-7);
  g = LoadRecordList(Path("g.tmp"));
  EXPECT_NEAR(g[0].X, 0.0f, 1e-7);
  EXPECT_NEAR(g[1].X, 3 * kBinPointUnit, 1e-7);

  // Code 34 stays empty whatever the file holds.
  ReadBinGlyph(bin, Path("g.tmp"), 34);
  EXPECT_TRUE(LoadRecordList(Path("g.tmp")).empty());
}

TEST_F(ForeignFontsTest, DamagedBinGlyphsNeverReadOutsideTheirData) {
  struct Case {
    const char* what;
    Bytes program;
    size_t records;
  } cases[] = {
      {"no end within the program", {'M', 0, 1, 0, 1, 'D', 0, 2, 0, 2}, 2},
      {"a command cut by the end of the file", {'M', 0, 1, 0, 1, 'D', 0, 2}, 1},
      {"the end command cut", {'D', 0, 2, 0, 2, 'E', 0}, 1},
  };
  for (const Case& c : cases) {
    const TBinGlyphResult r = ReadBinGlyph(BinFile({{70, c.program}}), Path("g.tmp"), 70);
    EXPECT_TRUE(r.Damaged) << c.what;
    EXPECT_EQ(LoadRecordList(Path("g.tmp")).size(), c.records) << c.what;
  }
  // 4000 bytes of "N" and nothing after: no "E" within the limit.
  EXPECT_TRUE(ReadBinGlyph(BinFile({{70, Bytes(5000, 'N')}}), Path("g.tmp"), 70).Damaged);
  // An offset beyond the end of the file.
  Bytes bin = BinFile({});
  PutInt32(bin, kBinOffsetTable + 4 * 70, 100000);
  EXPECT_TRUE(ReadBinGlyph(bin, Path("g.tmp"), 70).Damaged);
}

TEST_F(ForeignFontsTest, BinModeOnePutsCodesZeroToThirtyOneOnThirtyTwoToSixtyThree) {
  const Bytes stroke = {'M', 0, 0, 0, 0, 'D', 0, 60, 0, 0, 'E', 0, 100, 0, 0};
  Write("M.BIN", BinFile({{0, {'E', 0, 90, 0, 0}}, {2, stroke}, {65, stroke}}));
  FontEditState.FontPath = Path("M.BIN");
  ConvertBinFont(1, FontEditState);
  EXPECT_EQ(FontEditState.FontPath, "M.ZZE");
  EXPECT_EQ(GetCurrentFontFile(), "M.ZZE");
  const TFontFileHeaderRec h = HeaderOf("M.ZZE");
  // The space takes the "E" value of code 0: 90 units = 0.1499 mm -> 15.
  EXPECT_EQ(CharWidthStored(h, 32), 15);
  // Code 2 lands on 34, which mode 1 does not skip: 60 units = 0.09995 -> 10.
  EXPECT_EQ(CharWidthStored(h, 34), 10);
  EXPECT_EQ(CharOffset(h, 35) - CharOffset(h, 34), 18);
  for (int c = 64; c <= 255; ++c) EXPECT_EQ(CharOffset(h, c + 1), CharOffset(h, c)) << c;

  // Mode 0: the five skipped codes stay empty with width 0.
  Write("Z.BIN", BinFile({{34, stroke}, {35, stroke}, {60, stroke}, {62, stroke}, {94, stroke},
                          {65, stroke}}));
  FontEditState.FontPath = Path("Z.BIN");
  ConvertBinFont(0, FontEditState);
  const TFontFileHeaderRec z = HeaderOf("Z.ZZE");
  for (int c : {34, 35, 60, 62, 94}) {
    EXPECT_EQ(CharOffset(z, c + 1), CharOffset(z, c)) << c;
    EXPECT_EQ(CharWidthStored(z, c), 0) << c;
  }
  EXPECT_EQ(CharWidthStored(z, 65), 10);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
