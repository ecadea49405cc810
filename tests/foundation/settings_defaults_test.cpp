/*
 * Checks the default settings, a single byte block made up of a header and numbered sections. The
 * tests write defaults into the global SettingsBlock, read sections back as byte vectors and
 * compare them with a stored fixture, with DefaultSectionImage or with single values at known
 * offsets. The background colour and the block are global state, so SetUp gives both a fixed
 * start. Where it matters that bytes were written or left alone, the memory is first filled with a
 * pattern that the defaults would not leave behind.
 */
#include "foundation/settings_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "support/temp_program_folder.h"
#include "ui/element_drawing.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

class SettingsDefaultsTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    // LayerColour depends on the background colour, and the tool table is compared with it, so the
    // scheme is fixed at 261 here and put back in TearDown. Clearing the block keeps the result of
    // an earlier test from passing as a default.
    savedBackground_ = BackgroundColour;
    BackgroundColour = 261;
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
  }
  void TearDown() override {
    BackgroundColour = savedBackground_;
    TempProgramFolder::TearDown();
  }

  // Returns a copy, which stays unchanged when the block is rewritten later. The number indexes
  // the size table unchecked, so it must be a valid section.
  static std::vector<uint8_t> Section(int16_t n) {
    std::vector<uint8_t> out(kSectionSizes[size_t(n)]);
    ReadSection(n, out.data(), uint16_t(out.size()));
    return out;
  }
  // The byte at `at` is the length and the characters follow it; the caller must pick an offset
  // where such a string lies wholly inside the vector.
  static std::string ShortStringAt(const std::vector<uint8_t>& bytes, size_t at) {
    return std::string(reinterpret_cast<const char*>(bytes.data()) + at + 1, bytes[at]);
  }
  static float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
    return LoadFloatLE(bytes.data() + at);
  }

  int16_t savedBackground_ = 0;
};

// The default image is compared byte for byte with a fixture that was
// generated from the tables once and reviewed value by value against the
// written defaults. The only bytes that depend on where the program runs
// are the folder fields; they are checked here and blanked before the
// comparison (the fixture holds them as 0).
TEST_F(SettingsDefaultsTest, DefaultImageMatchesTheReviewedFixture) {
  LoadSettings();  // no ZARN.PAR: the image gets every default

  const std::string current = fs::current_path().string() + "/";
  struct FolderField {
    int16_t section;
    size_t at;
    std::string value;
  };
  const FolderField fields[] = {
      {9, 0, current},
      {10, 0, current},
      {11, 0, current},
      {12, 0, current},
      {13, 0, current},
      {20, 0, current},
      {26, 0, current},
      {73, 0, current + "ZSchild/"},
      {77, 0, current},
      {14, 304, ProgramFolder + "Default.TAP"},
      {14, 1584, WorkFolder},
      {14, 2110, WorkFolder},
      {21, 299, WorkFolder + "PROJECT/"},
      {75, 512, WorkFolder + "ZDental/KorvelNC.plt"},
  };
  // The folder fields are blanked in a copy, so the global block keeps its real values.
  TSettingsBlock image = SettingsBlock;
  for (const FolderField& f : fields) {
    SCOPED_TRACE("section " + std::to_string(f.section) + " byte " + std::to_string(f.at));
    uint8_t* field = image.bytes + GetSectionOffset(f.section) + f.at;
    // The length is stored in one byte, so a longer folder path could not be compared sensibly.
    // The check stops the test in that case.
    ASSERT_LE(f.value.size(), 255u);
    EXPECT_EQ(field[0], f.value.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field) + 1, field[0]), f.value);
    // The field takes 256 bytes in all, and whatever follows the text must be zero.
    for (size_t i = 1 + f.value.size(); i < 256; ++i) ASSERT_EQ(field[i], 0) << "at " << i;
    std::memset(field, 0, 256);
  }

  std::ifstream in(std::string(ZARN_FIXTURES) + "/settings_defaults.bin", std::ios::binary);
  const std::vector<uint8_t> fixture((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  // A fixture file that cannot be opened yields no bytes; stopping here keeps the loop below from
  // reading past the end of the vector.
  ASSERT_EQ(fixture.size(), size_t(kSettingsSize));
  // At most 20 differences are listed, so one shifted section does not flood the output.
  int reported = 0;
  for (int32_t i = 0; i < kSettingsSize && reported < 20; ++i) {
    if (image.bytes[i] == fixture[size_t(i)]) continue;
    // Finds the last section that starts at or before byte i, to report the difference relative to
    // that section. It stays -1 for a byte ahead of section 0.
    int16_t section = -1;
    while (section + 1 < kSettingsSectionCount && GetSectionOffset(int16_t(section + 1)) <= i)
      ++section;
    ADD_FAILURE() << "section " << section << " byte " << i - GetSectionOffset(section)
                  << ": " << int(image.bytes[i]) << ", fixture " << int(fixture[size_t(i)]);
    ++reported;
  }
}

TEST_F(SettingsDefaultsTest, EverySectionHasItsSizeAndEveryByteIsWritten) {
  for (int16_t n = 0; n < kSettingsSectionCount; ++n)
    EXPECT_EQ(DefaultSectionImage(n).size(), kSectionSizes[size_t(n)]) << "section " << n;
  // Numbers outside the table give an empty image.
  EXPECT_TRUE(DefaultSectionImage(-1).empty());
  EXPECT_TRUE(DefaultSectionImage(81).empty());

  // Over an image full of 0xAA, the defaults leave no section byte alone
  // and do not touch the header.
  std::memset(SettingsBlock.bytes, 0xAA, sizeof SettingsBlock.bytes);
  WriteDefaultSettings();
  for (int32_t i = 0; i < kSettingsHeaderSize; ++i) ASSERT_EQ(SettingsBlock.bytes[i], 0xAA);
  for (int16_t n = 0; n < kSettingsSectionCount; ++n)
    EXPECT_EQ(Section(n), DefaultSectionImage(n)) << "section " << n;
}

TEST_F(SettingsDefaultsTest, DialectNameTableHoldsPaddedNamesAndAnEmptyLastSlot) {
  WriteDefaultSettings();
  const std::vector<uint8_t> nc = Section(14);
  struct Slot {
    int dialect;
    std::string name;
  };
  // The split literals are needed: a hex escape takes in all hex digits that follow, so in "\x82"
  // "canum" the c would otherwise become part of the escape.
  const Slot slots[] = {
      {0, "DIN / ISO"},
      {2, "K\x99RNER"},
      {16, "M\x82" "canum\x82" "ric"},
      {20, "Eckelmann (RQ)"},
      {35, "Siemens 8M Unterprog."},
      {40, "R\x94" "ders RMS6 Gravur"},
      {85, "RQ HAAS"},
      {119, "FANUC ARIX"},
  };
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.dialect);
    // A slot is 22 bytes, one for the length and 21 for the name filled up with blanks. Dialect 2
    // therefore starts 44 bytes into the table, and its length byte is 21 although the name is
    // shorter.
    const size_t at = size_t(kDialectNameTableOffset + 22 * s.dialect);
    std::string padded = s.name;
    padded.resize(21, ' ');
    EXPECT_EQ(nc[at], 21);
    EXPECT_EQ(ShortStringAt(nc, at), padded);
  }
  for (int d = 0; d < kDialectCount; ++d)
    ASSERT_EQ(nc[size_t(kDialectNameTableOffset + 22 * d)], 21) << d;
  const size_t last = size_t(kDialectNameTableOffset + 22 * 120);
  for (size_t i = last; i < last + 22; ++i) EXPECT_EQ(nc[i], 0);

  // The parameter records of a few dialects with their own values.
  const auto param = [&](int d) {
    return std::vector<uint8_t>(nc.begin() + kDialectParamOffset + kDialectParamSize * d,
                                nc.begin() + kDialectParamOffset + kDialectParamSize * d + 5);
  };
  EXPECT_EQ(param(0), (std::vector<uint8_t>{3, 1, 2, 0, 1}));
  EXPECT_EQ(param(1), (std::vector<uint8_t>{1, 1, 2, 0, 1}));
  EXPECT_EQ(param(5), (std::vector<uint8_t>{2, 1, 2, 0, 1}));
  EXPECT_EQ(param(8), (std::vector<uint8_t>{3, 3, 2, 0, 1}));
  EXPECT_EQ(param(39), (std::vector<uint8_t>{1, 4, 3, 1, 1}));
  EXPECT_EQ(param(60), (std::vector<uint8_t>{3, 1, 4, 0, 1}));
  EXPECT_EQ(param(109), (std::vector<uint8_t>{1, 4, 3, 0, 1}));
  EXPECT_EQ(param(120), (std::vector<uint8_t>{3, 1, 2, 0, 1}));
}

TEST_F(SettingsDefaultsTest, ToolTableFollowsTheLayerColours) {
  WriteDefaultSettings();
  const std::vector<uint8_t> tools = Section(15);
  for (int i = 0; i < 200; ++i) {
    // Section 15 holds 200 tool records of 140 bytes. Byte 0 must be 53, and the colour is a
    // 16-bit value with its low byte at 84.
    const uint8_t* t = tools.data() + 140 * i;
    ASSERT_EQ(t[0], 53) << i;
    ASSERT_EQ(t[84] | t[85] << 8, LayerColour(int16_t(i))) << i;
  }
  // Layer 0 is grey 8, 1 dark red 6, 11 colour 16; 27 and 50 repeat 0.
  EXPECT_EQ(tools[84], 8);
  EXPECT_EQ(tools[140 + 84], 6);
  EXPECT_EQ(tools[140 * 11 + 84], 16);
  EXPECT_EQ(tools[140 * 27 + 84], 8);
  EXPECT_EQ(tools[140 * 50 + 84], 8);

  // The defaults do not follow the scheme in use: on a black background
  // layer 0 shows light grey, but the stored tools 0, 27 and 50 stay grey 8.
  const int16_t savedBackground = BackgroundColour;
  BackgroundColour = 274;
  EXPECT_EQ(LayerColour(0), 7);
  WriteDefaultSection(15);
  const std::vector<uint8_t> black = Section(15);
  // Restored before the comparisons, as soon as the section has been read.
  BackgroundColour = savedBackground;
  EXPECT_EQ(black, tools);
  for (int i : {0, 27, 50}) EXPECT_EQ(black[size_t(140 * i + 84)], 8) << i;
}

TEST_F(SettingsDefaultsTest, OutsideProgramsAreNotPresetAndOutputGoesThroughTheExportMenu) {
  WriteDefaultSettings();
  const std::vector<uint8_t> nc = Section(14);
  // Section 14 has a run of 256-byte fields from byte 304 on: 304 + 256 = 560, then 816 and so on.
  // The one at 1584 is left out because it holds the work folder.
  for (size_t at : {560u, 816u, 1072u, 1328u, 1840u}) EXPECT_EQ(nc[at], 0) << at;
  EXPECT_EQ(Section(34)[0], 0);
  EXPECT_EQ(GetOutputTarget(), 1);
}

TEST_F(SettingsDefaultsTest, WorkAreaValuesFollowTheDefaultBox) {
  // Values unlike the defaults are put in first, to show that writing the defaults also resets
  // these two globals and that the sections are not filled from the old box.
  WorkArea = TBoxRec{{1, -5.0f, -5.0f}, {5, 7.0f, 9.0f}};
  WorkMargins = TBoxRec{{3, 1.0f, 1.0f}, {0, 1.0f, 1.0f}};
  WriteDefaultSettings();
  EXPECT_EQ(int(WorkArea.Min.Op), 0);
  EXPECT_EQ(float(WorkArea.Min.X), 0.0f);
  EXPECT_EQ(float(WorkArea.Max.X), 100.0f);
  EXPECT_EQ(float(WorkArea.Max.Y), 100.0f);
  EXPECT_EQ(int(WorkMargins.Min.Op), 0);
  EXPECT_EQ(float(WorkMargins.Max.Y), 0.0f);

  const std::vector<uint8_t> hatch = Section(24);
  EXPECT_EQ(FloatAt(hatch, 0), 0.0f);    // left
  EXPECT_EQ(FloatAt(hatch, 4), 100.0f);  // right
  EXPECT_EQ(FloatAt(hatch, 8), 100.0f);  // top
  EXPECT_EQ(FloatAt(hatch, 12), 0.0f);   // bottom
  const std::vector<uint8_t> signs = Section(33);
  EXPECT_EQ(FloatAt(signs, 0), 25.0f);
  EXPECT_EQ(FloatAt(signs, 4), 20.0f);
  EXPECT_EQ(FloatAt(signs, 44), 0.0f);
  EXPECT_EQ(FloatAt(signs, 48), 100.0f);
  const std::vector<uint8_t> s5 = Section(5);
  EXPECT_EQ(FloatAt(s5, 36), 100.0f);  // the box's upper corner at 26 + 10
  // In single precision these two are 100 / 6 and 100 / 3.
  EXPECT_EQ(FloatAt(s5, 2695), 16.666666f);
  EXPECT_EQ(FloatAt(s5, 2703), 33.333332f);
}

TEST_F(SettingsDefaultsTest, SingleSectionInitialisersRewriteOnlyTheirSection) {
  WriteDefaultSettings();
  const TSettingsBlock defaults = SettingsBlock;
  struct Case {
    int16_t section;
    void (*init)();
  };
  for (const Case& c : {Case{22, InitMachineSection}, Case{38, InitFontSection},
                        Case{80, InitLayerMachiningSection}}) {
    SCOPED_TRACE(c.section);
    // The pattern covers the section before, the section itself and up to ten bytes of the one
    // after next, cut off at the end of the block. The bytes directly on either side of the
    // section then reveal a write that goes too far.
    const int32_t from = GetSectionOffset(int16_t(c.section - 1));
    const int32_t to = GetSectionOffset(int16_t(c.section + 1));
    std::memset(SettingsBlock.bytes + from, 0x55, size_t(std::min(to + 10, kSettingsSize) - from));
    c.init();
    const int32_t start = GetSectionOffset(c.section);
    const int32_t end = start + kSectionSizes[size_t(c.section)];
    EXPECT_EQ(std::memcmp(SettingsBlock.bytes + start, defaults.bytes + start, size_t(end - start)),
              0);
    EXPECT_EQ(SettingsBlock.bytes[start - 1], 0x55);
    // A section that ends the block has no following byte to check.
    if (end < kSettingsSize) {
      EXPECT_EQ(SettingsBlock.bytes[end], 0x55);
    }
    // Undoes the pattern, so the next case again starts from full defaults.
    SettingsBlock = defaults;
  }
}

TEST_F(SettingsDefaultsTest, FontRecordHoldsTheDefaultTextLine) {
  // The record is filled with 0xEE first, so the zeros expected at bytes 0 and 159 show that both
  // ends were written.
  std::vector<uint8_t> record(160, 0xEE);
  InitFontRecord(std::span<uint8_t, 160>(record.data(), 160));
  // Twelve characters after the length byte at 8 take the string up to byte 20, directly before
  // the letter at 21.
  EXPECT_EQ(ShortStringAt(record, 8), "G1500010.ZZE");
  EXPECT_EQ(record[21], 'K');
  EXPECT_EQ(FloatAt(record, 22), 10.0f);
  EXPECT_EQ(record[26], 'V');
  EXPECT_EQ(FloatAt(record, 39), 2.5f);
  EXPECT_EQ(record[43], 'Z');
  EXPECT_EQ(record[52], 'P');
  EXPECT_EQ(FloatAt(record, 53), 15.0f);
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(record[159], 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
