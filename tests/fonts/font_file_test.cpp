// The stroke-font file: naming, loading (the empty font of a missing file,
// the glyph cache and its limit, the class table), widths, kerning, glyph
// records to element records and back, and the outline-import helpers.
#include "fonts/font_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/element_files.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Compact;
using testing::CompactArc;
using testing::FloatArc;
using testing::FloatRecord;
using testing::FontFixture;

// Writes two lower-case digits per byte, high half first, so a six-byte real becomes twelve
// characters and a failed comparison shows the bytes in file order.
std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}

class FontFileTest : public testing::TempProgramFolder {
 protected:
  // LoadFontFile returns at once for the font that is already current, so the current name has to
  // be cleared here. A name left by an earlier test would otherwise make the first load do
  // nothing.
  void SetUp() override {
    TempProgramFolder::SetUp();
    InitFontUnit();
    ResetCurrentFont();
  }
  void TearDown() override {
    FreeFontData();
    ResetCurrentFont();
    TempProgramFolder::TearDown();
  }

  // Decodes an element file that ReadGlyphToElementFile wrote into the program folder. Tests check
  // the size of the result before they index into it.
  std::vector<TElementRec> ReadElements(const std::string& name) {
    return testing::DecodeElementRecords(ReadFile(name));
  }
};

TEST(FontFormat, SixByteRealsEncodeAsTheOldFormat) {
  // Bytes worked out by hand: exponent + 129 in byte 0, the mantissa behind
  // the implied 1 in bytes 1-5, the sign in the top bit of byte 5.
  struct Case {
    double value;
    const char* bytes;
  } cases[] = {{180900000.0, "9c00000a852c"}, {1.0 / 180900000.0, "65022a10f03d"},
               {1.0, "810000000000"},         {-2.5, "8200000000a0"},
               {0.0, "000000000000"}};
  // Worked for -2.5 = -1.25 * 2^1: byte 0 is 1 + 129 = 130 = 0x82, the fraction 0.25 gives 0x20 in
  // byte 5, and the sign bit makes that 0xa0. Zero has no implied 1 and is six zero bytes.
  for (const Case& c : cases) {
    uint8_t b[6];
    EncodeReal48(c.value, b);
    EXPECT_EQ(Hex(b, 6), c.bytes) << c.value;
    // The tolerance is relative, because 40 significant bits leave an error of about 1e-12 of the
    // value. For 0.0 it shrinks to nothing, so zero must come back exactly.
    EXPECT_NEAR(DecodeReal48(b), c.value, std::fabs(c.value) * 1e-11) << c.value;
  }
}

TEST(FontFormat, FileNamesFollowTheNamingRule) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"", "G1500010.ZZE"},
      {"ABCDEFGHIJKLMNOP.XYZ", "ABCDEFGHIJKL.ZZE"},  // 16-character name part
      {"Roman", "Roman.ZZE"},
      {"SCRIPT.ZZE", "SCRIPT.ZZE"},
      {"a.b.ZZE", "a.ZZE"},                            // cut before the first dot
      {"C:\\FONTS\\DUPLEX.ZZE", "DUPLEX.ZZE"},
      // A folder is never taken over, with or without a dot in the name.
      {"../other/x", "x.ZZE"},
      {"sub/font", "font.ZZE"},
  };
  // The folder has to go before the cut at the first dot: "../other/x" cut first would leave no
  // name at all. The stem keeps at most 12 characters, which makes 16 with ".ZZE".
  for (const auto& c : cases) EXPECT_EQ(FontFileName(c.name), c.file) << c.name;
}

TEST(FontFormat, PairSlotsAndClasses) {
  // The slot is an index into PairKerning, and -1 means that the pair has none. A caller must test
  // for -1 before indexing. Slot 2 for "AV" is used again in the kerning test below.
  EXPECT_EQ(KerningPairIndex('A', '\''), 0);
  EXPECT_EQ(KerningPairIndex('A', 'V'), 2);
  EXPECT_EQ(KerningPairIndex('A', 'y'), 7);
  EXPECT_EQ(KerningPairIndex('y', '.'), 90);
  EXPECT_EQ(KerningPairIndex('\'', 's'), 91);
  EXPECT_EQ(KerningPairIndex('A', 'x'), -1);
  EXPECT_EQ(KerningPairIndex('B', 'A'), -1);
  EXPECT_EQ(KerningPairIndex('A', 0), -1);
  // Classes count from 1, and 0 means "no class", as for "-". The classes 19 for "A" and 40 for
  // "V" give the table positions in the kerning test.
  EXPECT_EQ(KerningClassOf('!'), 1);
  EXPECT_EQ(KerningClassOf('0'), 5);
  EXPECT_EQ(KerningClassOf('A'), 19);
  EXPECT_EQ(KerningClassOf('V'), 40);
  EXPECT_EQ(KerningClassOf(0xE1), 77);
  EXPECT_EQ(KerningClassOf('-'), 0);
}

TEST_F(FontFileTest, AMissingFontIsCreatedAsTheEmptyFontByteForByte) {
  // Cleared first, so that the check at the end of the test sees only an error raised by these two
  // loads.
  PendingErrorCode = 0;
  LoadFontFile("NEU");
  EXPECT_EQ(CurrentFontFile, +("NEU.ZZE"));
  const std::string bytes = ReadFile("NEU.ZZE");
  // The size adds up as 8 + 6 + 1 + 9 + 1631 zero bytes + 6. The strings carry a length byte in
  // front, hence 8 bytes for seven characters and 9 for eight.
  ASSERT_EQ(bytes.size(), 1661u);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(std::string(bytes, 0, 8), std::string("\x07Vor-nek"));
  EXPECT_EQ(Hex(b + 8, 6), "9c00000a852c");
  EXPECT_EQ(b[14], 1);
  EXPECT_EQ(std::string(bytes, 15, 9), std::string("\x08KeinName"));
  // These zeros cover the offsets as well. Equal offsets mean glyphs of length 0, which is why
  // CharDefined answers false below. ASSERT stops at the first wrong byte instead of listing up to
  // 1631 failures.
  for (size_t i = 24; i < 1655; ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
  EXPECT_EQ(Hex(b + 1655, 6), "65022a10f03d");
  // The empty font is current: nothing defined, no class kerning.
  ASSERT_TRUE(KerningClasses);
  EXPECT_EQ(KerningClasses->Present, 0);
  EXPECT_FALSE(CharDefined('A'));

  // A second load of the current font reads nothing, even a changed file.
  WriteFile("NEU.ZZE", "x");
  // "NEU" and "NEU.ZZE" lead to the same file name, so this counts as the current font. A real
  // load would refuse the one-byte file and leave CurrentFontFile empty.
  LoadFontFile("NEU.ZZE");
  EXPECT_EQ(CurrentFontFile, +("NEU.ZZE"));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(FontFileTest, AMissingFontWithALongNameIsNotCreated) {
  // Ten characters are still a valid stem for FontFileName, which keeps up to 12. Creating a
  // missing file is stricter than naming one, and the current font stays empty.
  LoadFontFile("ABCDEFGHIJ");
  EXPECT_EQ(CurrentFontFile, "");
  EXPECT_FALSE(Exists("ABCDEFGHIJ.ZZE"));
}

TEST_F(FontFileTest, AFileTooShortForAHeaderIsReportedAndLeftAlone) {
  testing::EnsureHeadlessWindow();
  // One byte less than the 1661 of the header, so this is the longest file that must still be
  // refused.
  WriteFile("KURZ.ZZE", std::string(1660, 'x'));
  const uint32_t boxes = testing::CountMessageBoxes([] { LoadFontFile("KURZ"); });
  EXPECT_EQ(boxes, 1u);
  // With no font current, the second load below is a real attempt and not the shortcut for a font
  // already loaded. Its silence therefore comes from the damage having been reported before.
  EXPECT_EQ(CurrentFontFile, "");
  EXPECT_EQ(ReadFile("KURZ.ZZE"), std::string(1660, 'x'));
  // Drawn line by line, the same damage is reported once.
  EXPECT_EQ(testing::CountMessageBoxes([] { LoadFontFile("KURZ"); }), 0u);
  EXPECT_NE(+(Log().find("KURZ.ZZE")), std::string::npos);
}

TEST_F(FontFileTest, GlyphDataUpToTheCacheLimitIsCachedAndLargerIsReadPerCharacter) {
  // "A" is 900 draw records: 4500 bytes, so that in the file a record is cut
  // by the end of the first 4096-byte block. "B" fills up to the size wanted.
  std::string a;
  // Each compact record takes 5 bytes, and 4096 = 819 * 5 + 1. Counted from the start of "A",
  // record 819 has one byte in the first block and four in the next.
  for (int i = 0; i < 900; ++i) a += Compact(10, int16_t(i), int16_t(-i));
  for (int32_t total : {65535, 65536}) {
    FontFixture font;
    font.glyphs['A'] = a;
    // The filler is code 12, which ends a glyph, so "B" only adds length: 65535 - 4500 = 61035
    // bytes in the first round and one more in the second.
    font.glyphs['B'] = std::string(size_t(total) - a.size(), char(12));
    const std::string name = "C" + std::to_string(total) + ".ZZE";
    font.Write(Path(name));
    LoadFontFile(name);
    // 65535 bytes are still cached and 65536 are not. The checks below are the same for both
    // sizes, so the cached and the uncached way of reading must deliver identical records.
    EXPECT_EQ(bool(GlyphCache), total == 65535) << total;
    ReadGlyphToElementFile("A.TMP", 'A');
    const std::vector<TElementRec> got = ReadElements("A.TMP");
    ASSERT_EQ(got.size(), 900u) << total;
    for (int i = 0; i < 900; ++i) {
      ASSERT_EQ(got[size_t(i)].Op, 10);
      ASSERT_FLOAT_EQ(+(got[size_t(i)].X), i / 100.0f) << total << " record " << i;
      ASSERT_FLOAT_EQ(+(got[size_t(i)].Y), -i / 100.0f) << total << " record " << i;
    }
  }
}

TEST_F(FontFileTest, GlyphRecordsBecomeElementRecordsByTheirCodes) {
  // Compact arcs hold their angles in hundredths of a degree, element records in radians: 9000
  // becomes 90 * kDeg.
  constexpr float kDeg = float(3.14159265358979323846 / 180.0);
  FontFixture font;
  // Compact coordinates are signed hundredths, and -32768 and 32767 are the ends of their range.
  // Float records carry their values unscaled. The records in front of code 12 make eight
  // elements, and the draw record after it must not appear.
  font.glyphs['G'] = Compact(11, 150, -200) + Compact(10, -32768, 32767) +
                     CompactArc(8, 150, 9000, 4500) +
                     // above 32767: the arc fields are unsigned
                     CompactArc(9, 40000, 36000, 18000) + FloatArc(2.5f, 0.5f, -1.25f) +
                     FloatRecord(127, 1.5f, 2.5f) + FloatRecord(119, 3.0f, 4.0f) +
                     Compact(128, 300, 0) +
                     // code 12 ends the glyph although bytes remain
                     std::string(1, char(12)) + Compact(10, 1, 1);
  font.Write(Path("FIX.ZZE"));
  LoadFontFile("FIX");
  ReadGlyphToElementFile("G.TMP", 'G');
  const std::vector<TElementRec> r = ReadElements("G.TMP");
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0].Op, 11);
  EXPECT_FLOAT_EQ(+(r[0].X), 1.5f);
  EXPECT_FLOAT_EQ(+(r[0].Y), -2.0f);
  EXPECT_FLOAT_EQ(+(r[1].X), -327.68f);
  EXPECT_FLOAT_EQ(+(r[1].Y), 327.67f);
  EXPECT_EQ(r[2].Op, 13);
  EXPECT_FLOAT_EQ(+(r[2].X), 1.5f);
  EXPECT_FLOAT_EQ(+(r[2].Y), 90 * kDeg);
  EXPECT_FLOAT_EQ(+(r[2].Z), 45 * kDeg);
  EXPECT_EQ(r[3].Op, 13);
  EXPECT_FLOAT_EQ(+(r[3].X), 400.0f);
  EXPECT_FLOAT_EQ(+(r[3].Y), 360 * kDeg);
  // Codes 8 and 9 both become op 13 and differ in the sign of Z: 4500 under code 8 gives +45
  // degrees, 18000 under code 9 gives -180.
  EXPECT_FLOAT_EQ(+(r[3].Z), -180 * kDeg);
  EXPECT_EQ(r[4].Op, 13);
  EXPECT_FLOAT_EQ(+(r[4].X), 2.5f);
  EXPECT_FLOAT_EQ(+(r[4].Z), -1.25f);
  EXPECT_EQ(r[5].Op, 10);
  EXPECT_FLOAT_EQ(+(r[5].Y), 2.5f);
  EXPECT_EQ(r[6].Op, 26);
  EXPECT_EQ(r[7].Op, 128);
  EXPECT_FLOAT_EQ(+(r[7].X), 3.0f);
  // Checked in both directions: arcs have a nonzero Z, other records exactly 0. Record 5 directly
  // follows an arc with Z = -1.25, so a Z carried over from the previous record would show here.
  for (const TElementRec& e : r) EXPECT_EQ(+(e.Z == 0.0f), e.Op != 13);
}

TEST_F(FontFileTest, UnreadableCoordinatesBecomeZeroAndAreCounted) {
  testing::EnsureHeadlessWindow();
  OpenTextFile();
  FontFixture font;
  // One coordinate is not a number and the other, 200000, is too large. Only the bad coordinate is
  // replaced: the Y of 3.0 beside the second one survives.
  font.glyphs['N'] = FloatRecord(126, std::nanf(""), 1.0f) + FloatRecord(127, 2e5f, 3.0f);
  font.Write(Path("NAN.ZZE"));
  LoadFontFile("NAN");
  // One box serves the whole glyph, and its text starts with the number of replaced coordinates,
  // here 2.
  EXPECT_EQ(testing::CountMessageBoxes([] { ReadGlyphToElementFile("N.TMP", 'N'); }), 1u);
  EXPECT_EQ(LastMessageBox().text.substr(0, 3), "2\r\n");
  const std::vector<TElementRec> r = ReadElements("N.TMP");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(+(r[0].X), 0.0f);
  EXPECT_EQ(+(r[1].X), 0.0f);
  EXPECT_EQ(+(r[1].Y), 3.0f);
  CloseTextFile();
}

TEST_F(FontFileTest, OffsetsOutOfOrderOrBeyondTheFileGiveEmptyGlyphs) {
  FontFixture font;
  font.glyphs['A'] = Compact(10, 1, 1);
  font.glyphs['B'] = Compact(10, 2, 2);
  std::string bytes = font.Bytes();
  TFontFileHeaderRec h;
  std::memcpy(&h, bytes.data(), sizeof h);
  // The glyphs are 5 bytes each, so "B" starts at 5 and would now end at 2, a negative length. "C"
  // runs from 2 to the raised end at 5010, far behind the last byte of the file.
  SetCharOffset(h, 'C', 2);                          // "B" ends before it starts
  SetCharOffset(h, 256, CharOffset(h, 256) + 5000);  // the data claims more than the file holds
  // Has to follow the raising of entry 256, since it copies that value. The codes from "D" on then
  // start and end at the same offset and stay empty.
  for (int c = 'D'; c < 256; ++c) SetCharOffset(h, c, CharOffset(h, 256));
  std::memcpy(bytes.data(), &h, sizeof h);
  std::ofstream(Path("BAD.ZZE"), std::ios::binary) << bytes;
  LoadFontFile("BAD");
  EXPECT_TRUE(CharDefined('A'));
  EXPECT_FALSE(CharDefined('B'));
  EXPECT_FALSE(CharDefined('C'));  // reaches past the data in the file
  ReadGlyphToElementFile("B.TMP", 'B');
  EXPECT_EQ(ReadFile("B.TMP").size(), 0u);
}

TEST_F(FontFileTest, WidthsAreHundredthsRoundedToEven) {
  FontFixture font;
  font.widths['A'] = 1234;
  font.widths[31] = 999;
  font.Write(Path("W.ZZE"));
  LoadFontFile("W");
  EXPECT_FLOAT_EQ(CharAdvance('A'), 12.34f);
  EXPECT_EQ(CharAdvance(31), 0.0f);  // below 32 whatever the table holds
  // 0.125 and 0.375 are exact in binary, so both are true ties. Rounding halves up would give 13
  // here, and cutting off would give 37 for "B"; only rounding to even yields 12 and 38.
  SetCharAdvance('A', 0.125f);       // 12.5 hundredths
  EXPECT_FLOAT_EQ(CharAdvance('A'), 0.12f);
  SetCharAdvance('B', 0.375f);  // 37.5 hundredths
  EXPECT_FLOAT_EQ(CharAdvance('B'), 0.38f);
  // The header on disk holds the new widths.
  const std::string bytes = ReadFile("W.ZZE");
  TFontFileHeaderRec h;
  std::memcpy(&h, bytes.data(), sizeof h);
  // No save call comes before this: SetCharAdvance itself writes the width through to the file.
  EXPECT_EQ(CharWidthStored(h, 'A'), 12);
  EXPECT_EQ(CharWidthStored(h, 'B'), 38);
}

TEST_F(FontFileTest, KerningComesFromPairsOrFromTheClassTable) {
  // 6400 bytes behind the glyph data are no class table.
  FontFixture font;
  // A table needs 6401 bytes, because positions run up to (80 - 1) * 80 + 80 = 6400 and byte 0 is
  // counted too. One byte less and the block is ignored as a whole.
  font.classTable = std::string(6400, '\x05');
  font.Write(Path("K1.ZZE"));
  LoadFontFile("K1");
  ASSERT_TRUE(KerningClasses);
  EXPECT_EQ(KerningClasses->Present, 0);
  // Values are clamped to -127..127 before they are stored in a signed byte, so 200 does not wrap
  // around to a negative distance. The lower limit is -127, not -128.
  SetPairKerning('A', 'V', 200);
  EXPECT_EQ(CurrentFontHeader.PairKerning[2], 127);
  EXPECT_EQ(GetKerning('A', 'V'), 127);
  SetPairKerning('A', 'V', -200);
  EXPECT_EQ(GetKerning('A', 'V'), -127);
  EXPECT_EQ(GetKerning('A', 'x'), 0);

  font.classTable = std::string(6401, '\0');
  // Row of the first character, column of the second: (19 - 1) * 80 + 40 = 1480 for "A" before
  // "V".
  font.classTable[(19 - 1) * 80 + 40] = char(-30);
  font.Write(Path("K2.ZZE"));
  LoadFontFile("K2");
  EXPECT_EQ(KerningClasses->Present, 1);
  EXPECT_EQ(GetKerning('A', 'V'), -30);
  EXPECT_EQ(GetKerning('A', '-'), 0);  // "-" has no class
  // The order of the pair matters: "V" before "A" is position (40 - 1) * 80 + 19 = 3139, and the
  // -30 of "AV" stays at 1480. With a class table present, SetKerning changes that table, clamped
  // as above.
  SetKerning('V', 'A', 300);
  EXPECT_EQ(KerningClasses->ClassTable[(40 - 1) * 80 + 19], 127);
  EXPECT_EQ(KerningTableIndex(true, '.', 'A'), -1);  // none after punctuation
  EXPECT_EQ(KerningTableIndex(true, 'A', 'V'), (19 - 1) * 80 + 40);
  EXPECT_EQ(KerningTableIndex(false, 'A', 'V'), 2);
  // Saved behind the glyph data and read back.
  SaveKerningClassTable();
  // The reload takes the table from the file, so the save has to come first for the 127 to return.
  ReloadCurrentFont();
  EXPECT_EQ(GetKerning('V', 'A'), 127);
}

TEST_F(FontFileTest, ReplacingAGlyphKeepsTheClassTableAndShiftsTheOffsetsBehind) {
  FontFixture font;
  font.glyphs['A'] = Compact(10, 1, 1);
  font.glyphs['B'] = Compact(11, 0, 0) + Compact(10, 5, 5);
  font.glyphs['C'] = Compact(10, 7, 7);
  font.classTable = std::string(6401, '\x03');
  font.Write(Path("R.ZZE"));
  LoadFontFile("R");
  // Copied out before the replacement, because ReplaceGlyph changes CurrentFontHeader in place.
  // Here "C" starts at 5 + 10 = 15 and the data ends at 20.
  const int32_t cBefore = CharOffset(CurrentFontHeader, 'C');
  const int32_t endBefore = GlyphDataEnd();

  {
    const TElementRec records[] = {{11, 0, 0, 0}, {10, 1, 0, 0}, {13, 1, 0, 2}, {128, 3, 4, 0},
                                   {1, 9, 9, 0}};
    // The stream is local to this block, so its records are flushed and the file is closed before
    // ReplaceGlyph reads it. The last record, op 1, has no glyph form and is left out, hence four
    // records on reading back.
    std::ofstream out(Path("NEW.TMP"), std::ios::binary);
    for (const TElementRec& r : records) {
      uint8_t b[13];
      EncodeElementRec(r, b);
      out.write(reinterpret_cast<const char*>(b), 13);
    }
  }
  ReplaceGlyph("NEW.TMP", 'B');
  // Two 9-byte points, a 13-byte arc and a 5-byte layer record replace 10 bytes.
  const int32_t delta = 9 + 9 + 13 + 5 - 10;
  EXPECT_EQ(CharOffset(CurrentFontHeader, 'C'), cBefore + delta);
  EXPECT_EQ(GlyphDataEnd(), endBefore + delta);
  // Codes without a glyph have to move along too. If "D" kept the old end of 20 while "C" moved to
  // 41, "C" would get a negative length.
  for (int c = 'D'; c <= 256; ++c) ASSERT_EQ(CharOffset(CurrentFontHeader, c), endBefore + delta);
  EXPECT_EQ(KerningClasses->Present, 1);
  EXPECT_EQ(KerningClasses->ClassTable[100], 3);
  const std::string bytes = ReadFile("R.ZZE");
  // Header, glyph data and class table with nothing between them: 1661 + 20 + 26 + 6401 = 8108
  // bytes.
  EXPECT_EQ(bytes.size(), size_t(1661 + endBefore + delta + 6401));
  EXPECT_FALSE(Exists("R.ZZE.$$$"));
  // "C" is still its own record, and "B" reads back as written.
  ReadGlyphToElementFile("C.TMP", 'C');
  ASSERT_EQ(ReadElements("C.TMP").size(), 1u);
  EXPECT_FLOAT_EQ(+(ReadElements("C.TMP")[0].X), 0.07f);
  ReadGlyphToElementFile("B.TMP", 'B');
  const std::vector<TElementRec> b = ReadElements("B.TMP");
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[2].Op, 13);
  EXPECT_EQ(+(b[2].Z), 2.0f);
  EXPECT_EQ(b[3].Op, 128);
  EXPECT_FLOAT_EQ(+(b[3].Y), 4.0f);
}

TEST_F(FontFileTest, WritingAGlyphCountsItsBytes) {
  {
    std::ofstream out(Path("IN.TMP"), std::ios::binary);
    for (int i = 0; i < 1000; ++i) {
      uint8_t b[13];
      // Even records are moves and odd ones draws, which become the float codes 126 and 127 of 9
      // bytes each. That is why the second code is expected at byte 9.
      EncodeElementRec(TElementRec{uint8_t(i % 2 ? 10 : 11), float(i), 0, 0}, b);
      out.write(reinterpret_cast<const char*>(b), 13);
    }
    uint8_t b[13];
    EncodeElementRec(TElementRec{128, 1, 1, 0}, b);  // dropped here
    out.write(reinterpret_cast<const char*>(b), 13);
  }
  TFileVar target;
  Assign(target, Path("OUT.BIN"));
  Rewrite(target, 1);
  // Starts at 3 to show that the function adds to the count and does not set it, so one counter
  // can run through several glyphs.
  int32_t count = 3;
  WriteGlyphFromElementFile("IN.TMP", target, 'A', count);
  Close(target);
  EXPECT_EQ(count, 3 + 9000);
  const std::string bytes = ReadFile("OUT.BIN");
  ASSERT_EQ(bytes.size(), 9000u);
  EXPECT_EQ(uint8_t(bytes[0]), 126);
  EXPECT_EQ(uint8_t(bytes[9]), 127);
}

TEST_F(FontFileTest, ANewFontNameAsksBeforeAnOldFileGoes) {
  testing::EnsureHeadlessWindow();
  EXPECT_EQ(NewFontFileName("/some/where/Brandnew Font.ttf"), "Brandnew Fon.ZZE");
  WriteFile("OLD.ZZE", "old");
  ClearKeyQueue();
  // The answer is queued before the call, because the question is asked inside it. "N" keeps the
  // old file and returns an empty name; "Y" deletes the file and returns its name.
  PushKey('N');
  EXPECT_EQ(NewFontFileName("OLD.PFB"), "");
  EXPECT_TRUE(Exists("OLD.ZZE"));
  EXPECT_EQ(LastMessageBox().text.substr(0, 9), "OLD.ZZE\r\n");
  PushKey('Y');
  EXPECT_EQ(NewFontFileName("OLD.PFB"), "OLD.ZZE");
  EXPECT_FALSE(Exists("OLD.ZZE"));
  ClearKeyQueue();
}

TEST(FontHelpers, TabFieldsAndFixedPoint) {
  // Fields count from 0 and end at a tab, so text behind the last tab is no field. A field that is
  // not wholly a number, such as "4x", reads as 0.
  EXPECT_EQ(TabField("a\tbb\tc", 1), "bb");
  EXPECT_EQ(TabField("a\tbb\tc", 2), "");  // no tab behind it
  EXPECT_EQ(TabField("a\tbb\tc", 0), "a");
  EXPECT_EQ(TabFieldInt("x\t42\t", 1), 42);
  EXPECT_EQ(TabFieldInt("x\t4x\t", 1), 0);
  TPointFx p{};
  // Value is rounded down and Fract counts 65536ths upwards from it: -1.25 = -2 + 0.75, and 0.75 *
  // 65536 = 49152. 40000 exceeds the 16-bit Value and is held at 32767 with no fraction.
  FloatsToPointFx(p, -1.25f, 40000.0f);
  EXPECT_EQ(+(p.X.Value), -2);
  EXPECT_EQ(+(p.X.Fract), 49152);
  EXPECT_EQ(+(p.Y.Value), 32767);
  EXPECT_EQ(+(p.Y.Fract), 0);
  float x = 0, y = 0;
  PointFxToFloats(p, x, y);
  EXPECT_FLOAT_EQ(x, -1.25f);
  EXPECT_FLOAT_EQ(y, 32767.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
