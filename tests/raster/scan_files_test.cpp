#include "raster/scan/scan_files.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/scan_fixture.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

void Put16(std::string& s, size_t at, int v, bool big = false) {
  s[at + (big ? 1 : 0)] = char(v & 0xFF);
  s[at + (big ? 0 : 1)] = char((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v, bool big = false) {
  for (int k = 0; k < 4; ++k) s[at + size_t(big ? 3 - k : k)] = char((v >> (8 * k)) & 0xFF);
}

// A TIFF with one directory of (tag, type, value) entries (count 1) and the
// data after it.
std::string Tiff(const std::vector<std::array<uint32_t, 3>>& tags, const std::string& data,
                 bool big = false) {
  const size_t dirAt = 8, dataAt = dirAt + 2 + tags.size() * 12 + 4;
  std::string s(dataAt, '\0');
  s[0] = s[1] = big ? 'M' : 'I';
  Put16(s, 2, 42, big);
  Put32(s, 4, uint32_t(dirAt), big);
  Put16(s, dirAt, int(tags.size()), big);
  for (size_t i = 0; i < tags.size(); ++i) {
    const size_t at = dirAt + 2 + i * 12;
    Put16(s, at, int(tags[i][0]), big);
    Put16(s, at + 2, int(tags[i][1]), big);
    Put32(s, at + 4, 1, big);
    const uint32_t value = tags[i][0] == 273 ? uint32_t(dataAt) : tags[i][2];
    if (tags[i][1] == 3) Put16(s, at + 8, int(value), big);
    else Put32(s, at + 8, value, big);
  }
  return s + data;
}

// A row of a fax picture as its runs, white first (a row that starts black
// starts with a white run of 0).
using Runs = std::vector<int32_t>;

// The row's bytes, a set bit for a black pixel, rowBytes wide.
std::string RowOfRuns(const Runs& runs, int32_t rowBytes) {
  std::string row(size_t(rowBytes), '\0');
  int32_t x = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i % 2 == 1)
      for (int32_t c = x; c < x + runs[i]; ++c) row[size_t(c / 8)] |= char(0x80 >> (c % 8));
    x += runs[i];
  }
  return row;
}

// The rows written by libtiff as a one-strip TIFF in one-dimensional fax
// coding, a set bit black (photometric 0).
void WriteFaxTiff(const std::string& path, int32_t width, const std::vector<Runs>& rows) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(rows.size()));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(rows.size()));
  const int32_t rowBytes = (width + 7) / 8;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string row = RowOfRuns(rows[r], rowBytes);
    ASSERT_EQ(TIFFWriteScanline(t, row.data(), uint32_t(r), 0), 1);
  }
  TIFFClose(t);
}

class ScanFilesTest : public testing::ScanFolder {
 protected:
  void SetUp() override {
    ScanFolder::SetUp();
    testing::EnsureHeadlessWindow();
  }
  int16_t ReadTiff(const std::string& bytes) {
    WriteFile("pic.tif", bytes);
    int16_t result = 99;
    ReadTiffScan(Path("pic.tif"), false, result);
    return result;
  }
};

TEST_F(ScanFilesTest, PcxOfOneRowHasTheFixedHeaderAndRunCodedInvertedBytes) {
  PutImage([] {
    TScanImage img;
    img.Resize(24, 1);
    img.Row(0)[0] = 0xFF;
    img.Row(0)[1] = 0xFF;
    return img;
  }());
  ASSERT_TRUE(WriteScanPcx(Path("out.pcx"), 24, 1));
  const std::string f = ReadFile("out.pcx");
  ASSERT_EQ(f.size(), 128u + 4u);
  std::string header(128, '\0');
  header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 1;
  header[4] = 1, header[6] = 1, header[8] = 24, header[10] = 1;
  for (int i = 19; i < 24; ++i) header[size_t(i)] = char(255);
  header[65] = 1, header[66] = 3;
  EXPECT_EQ(f.substr(0, 128), header);
  EXPECT_EQ(f.substr(128), Bytes({0xC2, 0x00, 0xC1, 0xFF}));
}

TEST_F(ScanFilesTest, PcxRunsAreAtMost63Bytes) {
  std::vector<uint8_t> white(70, 0xFF), out;
  EncodePcxRow(white.data(), 70, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), Bytes({0xFF, 0xFF, 0xC7, 0xFF}));
}

TEST_F(ScanFilesTest, PcxWrittenAndReadBackGivesTheSameRaster) {
  const std::vector<std::string> rows = {"........................", ".##.....########...####.",
                                         "#......#.#.#.#.#.......#", "........................",
                                         "########################"};
  PutScan(rows);
  const std::string before = ScanBytes();
  ASSERT_TRUE(WriteScanPcx(Path("round.pcx"), ScanWidth, ScanHeight));
  WriteFile("Scan0.TMP", "");
  int16_t result = 9;
  ReadPcxScan(Path("round.pcx"), false, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ScanWidth, 24);
  EXPECT_EQ(ScanHeight, 5);
  EXPECT_EQ(ScanBytes(), before);
}

TEST_F(ScanFilesTest, PcxOfWidthOneClearsFifteenPaddingBits) {
  std::string f(128, '\0');
  f[2] = 1, f[3] = 1, f[65] = 1, f[66] = 2;  // Xmin = Xmax = 0: one pixel; two bytes a line
  f += Bytes({0x00, 0x00, 0x7F, 0xFF});       // black pixel then junk; then a white row
  WriteFile("one.pcx", f);
  int16_t result = 9;
  ReadPcxScan(Path("one.pcx"), false, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ScanBytes(), Bytes({0x80, 0x00}));
}

TEST_F(ScanFilesTest, OneDimensionalFaxRowDecodesWhiteBlackWhite) {
  // white 4 (1011), black 8 (000101), white 4 (1011), padded: B1 6C.
  const std::string tiff = Tiff({{256, 3, 16}, {257, 3, 1}, {259, 3, 2}, {262, 3, 0}, {273, 4, 0}},
                                Bytes({0xB1, 0x6C}));
  EXPECT_EQ(ReadTiff(tiff), 0);
  EXPECT_EQ(ScanWidth, 16);
  EXPECT_EQ(ScanHeight, 2);  // the row and one white row after it
  EXPECT_EQ(ScanBytes(), Bytes({0x0F, 0xF0, 0x00, 0x00}));

  // libtiff codes the same row to the same two bytes, and its file reads
  // to the same pixels.
  WriteFaxTiff(Path("libtiff.tif"), 16, {{4, 8, 4}});
  TIFF* coded = TIFFOpen(Path("libtiff.tif").c_str(), "r");
  ASSERT_NE(coded, nullptr);
  uint8_t strip[8] = {};
  EXPECT_EQ(TIFFReadRawStrip(coded, 0, strip, sizeof strip), 2);
  TIFFClose(coded);
  EXPECT_EQ(strip[0], 0xB1);
  EXPECT_EQ(strip[1], 0x6C);
  int16_t result = 9;
  ReadTiffScan(Path("libtiff.tif"), false, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ScanBytes(), Bytes({0x0F, 0xF0, 0x00, 0x00}));

  // libtiff reads the same fixture to the same pixels (a set bit is black).
  TIFF* t = TIFFOpen(Path("pic.tif").c_str(), "r");
  ASSERT_NE(t, nullptr);
  uint8_t row[8] = {};
  ASSERT_EQ(TIFFReadScanline(t, row, 0, 0), 1);
  TIFFClose(t);
  EXPECT_EQ(row[0], 0x0F);
  EXPECT_EQ(row[1], 0xF0);
}

TEST_F(ScanFilesTest, FaxRowsCodedByLibtiffReadBackToTheirRuns) {
  struct Case {
    const char* name;
    int32_t width;
    std::vector<Runs> rows;
  };
  std::vector<Case> cases;
  // Blank rows of a standard fax line: make-up 1728, then white 0.
  cases.push_back({"blank", 1728, {{1728}, {1728}, {1728}}});
  // Every make-up length of either colour, alone and with the longest
  // terminating code behind it.
  Case boundaries{"boundaries", 5184, {}};
  for (int32_t m = 64; m <= 2560; m += 64) {
    boundaries.rows.push_back({m, m, 5184 - 2 * m});
    boundaries.rows.push_back({m + 63, m - 1, 5184 - 2 * m - 62});
  }
  cases.push_back(boundaries);
  // Long black runs: one extended make-up code, then several of them (a run
  // beyond 2560 repeats the 2560 code), and whole black rows.
  cases.push_back({"black",
                   6000,
                   {{0, 2112, 3888}, {10, 2560, 3430}, {1, 2561, 3438}, {0, 5120, 880},
                    {0, 6000}, {3000, 3000}, {6000}}});
  // Two rows, the first ending on a black make-up code and its black 0.
  cases.push_back({"two", 128, {{64, 64}, {1, 1, 126}}});
  for (const Case& c : cases) {
    WriteFaxTiff(Path("fax.tif"), c.width, c.rows);
    int16_t result = 9;
    ReadTiffScan(Path("fax.tif"), false, result);
    EXPECT_EQ(result, 0) << c.name;
    const int32_t rowBytes = (c.width + 7) / 8;
    std::string expected;
    for (const Runs& r : c.rows) expected += RowOfRuns(r, rowBytes);
    expected += std::string(size_t(rowBytes), '\0');  // the white row after the last
    EXPECT_EQ(ScanWidth, rowBytes * 8) << c.name;
    EXPECT_EQ(ScanHeight, int32_t(c.rows.size()) + 1) << c.name;
    EXPECT_TRUE(ScanBytes() == expected) << c.name;
  }
}

TEST_F(ScanFilesTest, StripEndingBeforeItsRowsIsPaddedWhiteWithAWarning) {
  // Four rows declared, data for one: fax (B1 6C), uncompressed and PackBits.
  const struct {
    const char* name;
    uint32_t compression;
    std::string data;
    int32_t rows;  // in the scan: the four, and the white row after a coded picture
  } cases[] = {{"fax.tif", 2, Bytes({0xB1, 0x6C}), 5},
               {"raw.tif", 1, Bytes({0x0F, 0xF0}), 4},
               {"packbits.tif", 32773, Bytes({0x01, 0x0F, 0xF0}), 5}};
  for (const auto& c : cases) {
    PutScan({"########........"});
    WriteFile(c.name,
              Tiff({{256, 3, 16}, {257, 3, 4}, {259, 3, c.compression}, {262, 3, 0}, {273, 4, 0}},
                   c.data));
    const uint32_t boxes = testing::CountMessageBoxes([&] { ImportScanPicture(Path(c.name)); });
    EXPECT_EQ(boxes, 1u) << c.name;
    EXPECT_EQ(LastMessageBox().text, GetText(5617, -39)) << c.name;
    EXPECT_EQ(ScanHeight, c.rows) << c.name;
    std::string expected = Bytes({0x0F, 0xF0}) + std::string(size_t(c.rows - 1) * 2, '\0');
    EXPECT_EQ(ScanBytes(), expected) << c.name;
  }
  // A row cut inside: its first byte stays, the rest is white.
  PutScan({"########........"});
  WriteFile("cut.tif", Tiff({{256, 3, 16}, {257, 3, 2}, {259, 3, 1}, {262, 3, 0}, {273, 4, 0}},
                            Bytes({0x0F, 0xF0, 0xAA})));
  EXPECT_EQ(testing::CountMessageBoxes([&] { ImportScanPicture(Path("cut.tif")); }), 1u);
  EXPECT_EQ(ScanBytes(), Bytes({0x0F, 0xF0, 0xAA, 0x00}));
}

TEST_F(ScanFilesTest, PackBitsSkipsMinus128AndBigEndianLongWidthReads) {
  // Rows of 2 bytes: [-128] [1: AA 55] | [-1: 0F repeated twice]; photometric 0.
  const std::string packed = Bytes({0x80, 0x01, 0xAA, 0x55, 0xFF, 0x0F});
  EXPECT_EQ(ReadTiff(Tiff({{256, 3, 16}, {257, 3, 2}, {259, 3, 32773}, {262, 3, 0}, {273, 4, 0}},
                          packed)),
            0);
  EXPECT_EQ(ScanHeight, 3);
  EXPECT_EQ(ScanBytes(), Bytes({0xAA, 0x55, 0x0F, 0x0F, 0x00, 0x00}));

  // Big-endian, width as a LONG, uncompressed, photometric 1 (bits inverted).
  EXPECT_EQ(ReadTiff(Tiff({{256, 4, 12}, {257, 3, 1}, {259, 3, 1}, {262, 3, 1}, {273, 4, 0}},
                          Bytes({0x0F, 0x00}), true)),
            0);
  EXPECT_EQ(ScanWidth, 16);
  EXPECT_EQ(ScanHeight, 1);
  EXPECT_EQ(ScanBytes(), Bytes({0xF0, 0xF0}));  // the four padding bits cleared
}

TEST_F(ScanFilesTest, EscapeAnsweredYesKeepsTheRowsReadSoFar) {
  // Four PackBits rows of 0xAA; Escape and yes arrive while the first is read.
  const std::string rows = Bytes({0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA});
  WriteFile("pic.tif",
            Tiff({{256, 3, 16}, {257, 3, 4}, {259, 3, 32773}, {262, 3, 0}, {273, 4, 0}}, rows));
  ClearKeyQueue();
  PushKey(27);
  PushKey('Y');
  int16_t result = 9;
  ReadTiffScan(Path("pic.tif"), false, result);
  ClearKeyQueue();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(ScanHeight, 1);  // no white row after an abort
  EXPECT_EQ(ScanBytes(), Bytes({0xAA, 0xAA}));
  EXPECT_FALSE(std::filesystem::exists(Path("Scan1.TMP")));
}

TEST_F(ScanFilesTest, BmpWithDarkPaletteEntryZeroIsInvertedAndReadBottomUp) {
  std::string f(62, '\0');
  f[0] = 'B', f[1] = 'M';
  Put32(f, 10, 62);
  Put32(f, 14, 40);
  Put32(f, 18, 8);
  Put32(f, 22, 2);
  Put16(f, 28, 1);
  // Palette: entry 0 black (0,0,0), entry 1 white.
  f[58] = char(255), f[59] = char(255), f[60] = char(255);
  f += Bytes({0x0F, 0, 0, 0, 0xF0, 0, 0, 0});  // bottom row first
  WriteFile("pic.bmp", f);
  int16_t result = 9;
  ReadBmpScan(Path("pic.bmp"), false, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ScanBytes(), Bytes({0x0F, 0xF0}));
}

TEST_F(ScanFilesTest, DamagedFilesAreRefusedAndLeaveTheScanAsItWas) {
  std::string pcx(128, '\0');
  pcx[2] = 1, pcx[3] = 1, pcx[65] = 1, pcx[8] = 15, pcx[10] = 3;  // bytes per line 0
  pcx += std::string(40, char(0xC1));
  // 65,535 rows of 8,192 bytes declared by a header and nothing else.
  std::string huge(128, '\0');
  huge[2] = 1, huge[3] = 1, huge[65] = 1;
  Put16(huge, 8, 65534);
  Put16(huge, 10, 65534);
  Put16(huge, 66, 8192);
  std::string bmp(70, '\0');
  bmp[0] = 'B', bmp[1] = 'M';
  Put32(bmp, 10, 5000);  // data past the end
  Put32(bmp, 14, 40);
  Put32(bmp, 18, 8);
  Put32(bmp, 22, 2);
  Put16(bmp, 28, 1);
  const std::string whole =
      Tiff({{256, 3, 16}, {257, 3, 1}, {259, 3, 1}, {262, 3, 0}, {273, 4, 0}}, Bytes({1, 2}));
  const std::string cut = whole.substr(0, 20);  // inside the directory
  const std::string group4 =
      Tiff({{256, 3, 16}, {257, 3, 1}, {259, 3, 4}, {262, 3, 0}, {273, 4, 0}}, Bytes({1, 2}));
  const std::string unknown =
      Tiff({{256, 3, 16}, {257, 3, 1}, {259, 3, 7}, {262, 3, 0}, {273, 4, 0}}, Bytes({1, 2}));
  const std::string noWidth = Tiff({{257, 3, 1}, {259, 3, 1}, {273, 4, 0}}, std::string(12, '\1'));
  // Fax rows whose codes match nothing: in the first row, and in the second
  // after a good first row (thirteen 0 bits are no white code).
  const std::string faxFirst =
      Tiff({{256, 3, 16}, {257, 3, 2}, {259, 3, 2}, {262, 3, 0}, {273, 4, 0}}, Bytes({0, 0, 0}));
  const std::string faxSecond = Tiff({{256, 3, 16}, {257, 3, 2}, {259, 3, 2}, {262, 3, 0}, {273, 4, 0}},
                                     Bytes({0xB1, 0x6C, 0, 0, 0}));
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"zero.pcx", pcx}, {"huge.pcx", huge},   {"offset.bmp", bmp},
                        {"cut.tif", cut},  {"g4.tif", group4},   {"lzw7.tif", unknown},
                        {"nowidth.tif", noWidth}, {"fax1.tif", faxFirst},
                        {"fax2.tif", faxSecond}};
  for (const Case& c : cases) {
    PutScan({"########........", "#..............#", "........########", "................",
             "#.#.#.#.#.#.#.#."});
    const std::string scanBefore = ScanBytes();
    uint8_t geometryBefore[31];
    ReadSection(kScanGeometrySection, geometryBefore, 31);
    WriteFile(c.name, c.bytes);
    PendingErrorCode = 0;
    const uint32_t boxes = testing::CountMessageBoxes([&] { ImportScanPicture(Path(c.name)); });
    EXPECT_EQ(boxes, 1u) << c.name;
    EXPECT_EQ(LastMessageBox().text, GetText(26, -39)) << c.name;
    EXPECT_EQ(ScanBytes(), scanBefore) << c.name;
    uint8_t geometryAfter[31];
    ReadSection(kScanGeometrySection, geometryAfter, 31);
    EXPECT_EQ(0, std::memcmp(geometryBefore, geometryAfter, 31)) << c.name;
    EXPECT_EQ(ScanWidth, 16) << c.name;
    EXPECT_EQ(ScanHeight, 5) << c.name;
  }
}

TEST_F(ScanFilesTest, PictureWiderThan65535PixelsIsRefusedBeforeAnythingIsWritten) {
  PutScan({"########", "........", "########", "........", "########"});
  const std::string before = ScanBytes();
  const std::string wide = Tiff({{256, 4, 70000}, {257, 3, 1}, {259, 3, 1}, {273, 4, 0}},
                                std::string(8750, '\0'));
  WriteFile("wide.tif", wide);
  testing::OpenShippedTexts();
  const uint32_t boxes = testing::CountMessageBoxes([&] { ImportScanPicture(Path("wide.tif")); });
  CloseTextFile();
  EXPECT_EQ(boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("\r\n>99999 pixels\r\n"), std::string::npos);
  EXPECT_EQ(ScanBytes(), before);
  EXPECT_EQ(ScanWidth, 8);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
