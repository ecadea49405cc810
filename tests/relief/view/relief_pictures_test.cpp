/*
 * Checks that relief files and screen areas are exported as correct PCX, BMP and JPEG files. Most
 * tests write a small relief through the fixture, run a menu command or a direct conversion, then
 * read the picture back and compare bytes at fixed offsets. The commands get their target name
 * from a file-selection hook that the fixture replaces, so no dialog is needed. Size assertions
 * come before the offset reads, because those reads index the string unchecked.
 */
#include "relief/view/relief_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "raster/drawing_bitmap.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Builds the string byte by byte, so zeros and values above 127 are kept, which a string literal
// would make awkward.
std::string Octets(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// Reads little-endian. The uint8_t casts stop a negative char from sign-extending into the higher
// bytes.
uint32_t U32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint32_t U16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}

class ReliefPicturesTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    ResetReliefFileRoutines();
    // Stands in for the file dialog: it records the request as "ext/kind/mode" and answers with
    // whatever the test put in chosen, which must therefore be set before the command runs.
    ReliefFileRoutines().SelectFileName = [this](const std::string&, const std::string& ext,
                                                 uint8_t kind, uint8_t mode, std::string& name) {
      asked.push_back(ext + "/" + std::to_string(kind) + "/" + std::to_string(mode));
      name = chosen;
    };
  }
  void TearDown() override {
    // The routine table is shared between tests, so the converter installed by the JPEG test must
    // not carry over; a stub that reports failure takes its place.
    ReliefPictureRoutines().BmpToJpeg = nullptr;
    ReliefPictureRoutines() = TReliefPictureRoutines{
        [](const std::string&, const std::string&, int16_t) { return false; }};
    ReliefFixture::TearDown();
  }
  std::string chosen;
  std::vector<std::string> asked;
};

TEST_F(ReliefPicturesTest, PcxOfATwoByTwoRelief) {
  TReliefHeader h = Header16(2, 2, 0, 200, 0.01f);
  h.CellX = h.CellY = 0.5f;
  WriteRelief("RELAR0.TMR", h, {{200, 200}, {0, 130}});
  chosen = Path("R.PCX");
  ReliefToPcxCommand();
  EXPECT_EQ(asked, (std::vector<std::string>{"/7/1"}));
  const std::string b = ReadFile("R.PCX");
  // 128 header bytes, 6 coded pixel bytes, 1 palette marker and 256 x 3 palette bytes make 903.
  ASSERT_EQ(b.size(), 903u);
  EXPECT_EQ(b.substr(0, 4), Octets({10, 5, 1, 8}));
  EXPECT_EQ(U16(b, 4), 1u);
  EXPECT_EQ(U16(b, 6), 1u);
  // Corners count from 1, and each row holds its two cells plus one trailing zero, hence 3 for a
  // relief two cells wide.
  EXPECT_EQ(U16(b, 8), 3u);   // Xmax
  EXPECT_EQ(U16(b, 10), 2u);  // Ymax
  EXPECT_EQ(U16(b, 12), 51u);  // Round(25.4 / 0.5)
  EXPECT_EQ(U16(b, 14), 51u);
  EXPECT_EQ(uint8_t(b[65]), 1);
  EXPECT_EQ(U16(b, 66), 3u);
  EXPECT_EQ(U16(b, 68), 2u);
  // 130 x 255 div 200 = 165 (0xA5), not rounded up.
  EXPECT_EQ(b.substr(128, 6), Octets({0xC2, 0xFF, 0x00, 0x00, 0xA5, 0x00}));
  EXPECT_EQ(uint8_t(b[134]), 12);
  for (int i : {0, 1, 128, 255})
    EXPECT_EQ(b.substr(135 + 3 * size_t(i), 3), Octets({i, i, i})) << i;
}

TEST_F(ReliefPicturesTest, PcxRowCoding) {
  // A run byte is 0xC0 plus a count of at most 63, so 100 sevens split into 63 (0xFF) and 37
  // (0xE5). A lone value of 192 or more would look like a run byte and needs the prefix 0xC1,
  // while 191 stands as it is.
  struct Case {
    std::vector<uint8_t> row;
    std::string coded;
  };
  const std::vector<Case> cases = {
      {std::vector<uint8_t>(100, 7), Octets({0xFF, 7, 0xE5, 7})},
      {std::vector<uint8_t>(70, 9), Octets({0xFF, 9, 0xC7, 9})},
      {{200}, Octets({0xC1, 200})},
      {{5, 191, 192}, Octets({5, 191, 0xC1, 192})},
      {{}, ""},
  };
  // Reused across the cases on purpose: the final empty row passes only if the encoder discards
  // the previous output.
  std::vector<uint8_t> coded;
  for (const Case& c : cases) {
    EncodePcxRow(c.row, coded);
    EXPECT_EQ(std::string(coded.begin(), coded.end()), c.coded) << c.row.size();
  }
}

TEST_F(ReliefPicturesTest, BmpRowsArePaddedAndBottomRowFirst) {
  TReliefHeader h = Header16(3, 5, 0, 100, 0.01f);
  h.CellX = h.CellY = 0.25f;
  WriteRelief("RELAR0.TMR", h,
              {{0, 100, 50, kEmptyReliefCell, 10}, {1, 2, 3, 4, 5}, {100, 100, 0, 0, 20}});
  chosen = Path("R.BMP");
  ReliefToBmpCommand();
  EXPECT_EQ(asked, (std::vector<std::string>{".BMP/0/1"}));
  const std::string b = ReadFile("R.BMP");
  // Five pixels pad to 8 bytes per row, so three rows take 24 bytes after the 1078 bytes of
  // headers and colour table.
  ASSERT_EQ(b.size(), 1102u);
  EXPECT_EQ(U32(b, 2), 1102u);
  EXPECT_EQ(U32(b, 18), 5u);
  EXPECT_EQ(U32(b, 22), 3u);
  EXPECT_EQ(U32(b, 34), 24u);
  // 1000 / 0.25 = 4000 pixels per metre.
  EXPECT_EQ(U32(b, 38), 4000u);
  EXPECT_EQ(U32(b, 42), 4000u);
  EXPECT_EQ(U32(b, 46), 256u);
  // The table is written at its place in the file, from offset 54, so the buffer must span all
  // 1078 bytes before the pixels.
  std::vector<uint8_t> head(1078, 0);
  SetBitmapColourTable(head);
  EXPECT_EQ(b.substr(54, 1024), std::string(head.begin() + 54, head.end()));
  // Bottom row first; 50 gives 127, an empty cell 0; three padding zeros.
  EXPECT_EQ(b.substr(1078), Octets({255, 255, 0, 0, 51, 0, 0, 0,  //
                                   2, 5, 7, 10, 12, 0, 0, 0,     //
                                   0, 255, 127, 0, 25, 0, 0, 0}));
  // A flat relief is grey 0 throughout.
  WriteRelief("flat.TMR", Header16(1, 2, 7, 7, 0.01f), {{7, 7}});
  // Minimum and maximum are both 7, so scaling by their difference would divide by zero. Two
  // pixels and two padding bytes make up the row.
  ASSERT_TRUE(ReliefToBmp(Path("flat.TMR"), Path("flat.BMP")));
  EXPECT_EQ(ReadFile("flat.BMP").substr(1078), Octets({0, 0, 0, 0}));
}

TEST_F(ReliefPicturesTest, JpegCommandLeavesOnlyTheJpeg) {
  WriteRelief("RELAR0.TMR", Header16(2, 3, 0, 10, 0.01f), {{0, 5, 10}, {10, 5, 0}});
  // The conversion goes through an intermediate BMP beside the target, which must be gone once the
  // JPEG exists.
  ReliefPictureRoutines().BmpToJpeg = ConvertBmpToJpeg;
  chosen = Path("out.JPG");
  ReliefToJpgCommand();
  EXPECT_EQ(asked, (std::vector<std::string>{".JPG/0/1"}));
  EXPECT_TRUE(Exists("out.JPG"));
  EXPECT_FALSE(Exists("out.BMP"));
  // 0xFF 0xD8 is the marker that starts every JPEG stream.
  EXPECT_EQ(ReadFile("out.JPG").substr(0, 2), Octets({0xFF, 0xD8}));
}

TEST_F(ReliefPicturesTest, UnreadableReliefsWriteNoPicture) {
  WriteFile("old.BMP", "older picture");
  WriteFile("short.TMR", std::string(60, '\0'));
  EXPECT_FALSE(ReliefToBmp(Path("short.TMR"), Path("old.BMP")));
  EXPECT_FALSE(ReliefToPcx(Path("missing.TMR"), Path("old.BMP")));
  // Rows cut short: the older file stays.
  WriteRelief("cut.TMR", Header16(4, 3, 0, 10, 0.01f), {{1, 2, 3}});
  EXPECT_FALSE(ReliefToPcx(Path("cut.TMR"), Path("old.BMP")));
  // All three failed calls name this same target, so one comparison covers them all.
  EXPECT_EQ(ReadFile("old.BMP"), "older picture");
}

TEST_F(ReliefPicturesTest, ScreenAreaTakesThePaletteIndices) {
  // A palette of 256 distinct colours, put back afterwards.
  const std::vector<platform::PaletteEntry> saved = CurrentPalette();
  AllocatePalette(256);
  std::vector<TColourTriple> distinct(256);
  // Red, green and blue differ within an entry, so swapped channels show: entry 9 is set to red 9
  // and blue 4.
  for (int i = 0; i < 256; ++i) distinct[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  SetPaletteColours(distinct.data(), 0, 256);
  SetFillStyle(1, 4);
  DrawFilledRect(10, 20, 22, 21);
  SetFillStyle(1, 9);
  DrawFilledRect(10, 22, 22, 23);
  ASSERT_TRUE(ScreenAreaToBmp(Path("S.BMP"), 10, 20, 22, 23));
  const std::string b = ReadFile("S.BMP");
  // Both corners are included: 13 x 4 pixels, padded to 16 bytes per row, give 64 bytes after the
  // first 1078.
  ASSERT_EQ(b.size(), 1142u);
  EXPECT_EQ(U32(b, 18), 13u);
  EXPECT_EQ(U32(b, 22), 4u);
  EXPECT_EQ(U32(b, 38), 11811u);
  // Rows from the bottom (y 23) up; 13 pixels and 3 padding bytes each.
  for (int row = 0; row < 4; ++row) {
    const uint8_t want = row < 2 ? uint8_t(GetPixelIndex(10, 23)) : uint8_t(GetPixelIndex(10, 20));
    for (int x = 0; x < 13; ++x) EXPECT_EQ(uint8_t(b[1078 + 16 * row + x]), want) << row << x;
    EXPECT_EQ(b.substr(1078 + 16 * size_t(row) + 13, 3), std::string(3, '\0'));
  }
  // Pins the real indices, since the loop above only compares the file with what the screen
  // reports.
  EXPECT_EQ(GetPixelIndex(10, 23), 9);
  EXPECT_EQ(GetPixelIndex(10, 20), 4);
  std::vector<platform::PaletteEntry> palette(256);
  GetPaletteColours(0, 256, palette.data());
  // BMP colour entries take four bytes in the order blue, green, red, reserved, so red sits at
  // offset 2.
  EXPECT_EQ(uint8_t(b[54 + 4 * 9]), palette[9].blue);
  EXPECT_EQ(uint8_t(b[54 + 4 * 9 + 2]), palette[9].red);
  // The palette is brought back to its saved size before its colours are refilled; an empty one
  // has no colours to set.
  AllocatePalette(int32_t(saved.size()));
  std::vector<TColourTriple> back;
  for (const platform::PaletteEntry& e : saved) back.push_back({e.red, e.green, e.blue});
  if (!back.empty()) SetPaletteColours(back.data(), 0, int32_t(back.size()));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
