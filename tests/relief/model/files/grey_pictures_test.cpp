/*
 * Checks the exchange of reliefs with grey pictures, TIFF and RAW, in both directions. Pictures
 * are built byte by byte or through libtiff, converted to a relief, and judged by the status, the
 * header and the cells behind its 128 bytes. Export is checked at fixed byte positions, then by
 * libtiff and by reading the picture back in. Bad pictures must leave an emptied target or none,
 * depending on the case. The last test puts a shell script in the place of the outside converter,
 * which has to be entered in the settings before it is used.
 */
#include "relief/model/files/grey_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "relief/model/relief_fixture.h"
#include "ui/picture_builders.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

std::vector<int16_t> CellsOf(const std::string& bytes) {
  // Integer division drops an odd last byte, and a file with no more than a header gives no cells.
  std::vector<int16_t> cells(bytes.size() > 128 ? (bytes.size() - 128) / 2 : 0);
  if (!cells.empty()) std::memcpy(cells.data(), bytes.data() + 128, cells.size() * 2);
  return cells;
}
// Low byte first, whatever the machine: 300 gives 0x2C, 0x01. The braces build a string of exactly
// two characters, so zero bytes are kept.
std::string U16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

using testing::MakeTiff;

// An 8-bit grey picture of 4 x 3 pixels at 200 dpi written through libtiff
// in the layout asked for.
enum class Layout { Plain, RowPerStrip, BigEndian, Tiled, Lzw };
void WriteGreyPicture(const std::string& path, Layout layout) {
  // In libtiff's mode string the second letter sets the byte order of the file: b is big-endian, l
  // little-endian.
  TIFF* t = TIFFOpen(path.c_str(), layout == Layout::BigEndian ? "wb" : "wl");
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_NE(t, nullptr);
  const uint32_t width = 4, length = 3;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, length);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_COMPRESSION, layout == Layout::Lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
  const uint8_t pixels[3][4] = {{0, 10, 20, 30}, {40, 50, 60, 70}, {80, 90, 100, 255}};
  if (layout == Layout::Tiled) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    // One tile of 16 x 16 = 256 bytes holds the whole picture in its upper left corner. Rows
    // therefore start 16 bytes apart although only 4 are used, and the rest stays zero padding.
    std::vector<uint8_t> tile(256, 0);
    for (uint32_t y = 0; y < length; ++y) std::memcpy(&tile[y * 16], pixels[y], width);
    TIFFWriteTile(t, tile.data(), 0, 0, 0, 0);
  } else {
    // One row per strip gives three strips, while the full length gives a single one.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, layout == Layout::RowPerStrip ? 1 : length);
    for (uint32_t y = 0; y < length; ++y)
      TIFFWriteScanline(t, const_cast<uint8_t*>(pixels[y]), y, 0);
  }
  // Closing writes the directory, so the picture can be read only from here on.
  TIFFClose(t);
}

class GreyPicturesTest : public testing::ReliefFixture {};

TEST_F(GreyPicturesTest, GreyTiffPicturesBecomeReliefs) {
  // The sample string needs its explicit length, because its first byte is zero and a plain
  // literal would end there.
  WriteFile("g.tif", MakeTiff({{256, 3, 3}, {257, 3, 2}, {262, 3, 1}},
                          std::string("\x00\x10\x20\x30\x40\xff", 6), true));
  // 9 is none of the expected results, so a status of 0 shows that the call really set it.
  int16_t status = 9;
  TiffToRelief(Path("g.tif"), Path("g.tmr"), 0, status);
  EXPECT_EQ(status, 0);
  const TReliefHeader h = HeaderOf("g.tmr");
  EXPECT_NEAR(+h.CellX, 25.4f / 300.0f, 1e-6);
  EXPECT_FLOAT_EQ(+h.HeightStep, 0.01f);
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 255);
  EXPECT_EQ(CellsOf(ReadFile("g.tmr")), (std::vector<int16_t>{0, 16, 32, 48, 64, 255}));
  EXPECT_EQ(ReliefHeaderName(h), "g");

  // 16-bit samples, no resolution: 0.05 mm cells.
  WriteFile("w.tif", MakeTiff({{256, 3, 3}, {257, 3, 1}, {258, 3, 16}, {262, 3, 1}},
                          std::string("\xff\xff\x00\x00\x01\x80", 6)));
  TiffToRelief(Path("w.tif"), Path("w.tmr"), 1, status);
  // The samples are little-endian: 65535, 0 and 0x8001 = 32769. The expected cells are (sample -
  // 32768) / 2 cut toward zero: 16383, -16384 and 1 / 2 = 0.
  EXPECT_EQ(CellsOf(ReadFile("w.tmr")), (std::vector<int16_t>{16383, -16384, 0}));
  EXPECT_FLOAT_EQ(+HeaderOf("w.tmr").CellX, 0.05f);
  EXPECT_EQ(HeaderOf("w.tmr").MinHeight, -16384);
  EXPECT_EQ(HeaderOf("w.tmr").MaxHeight, 16383);

  // Compressed, coloured or marked pictures leave an empty target.
  for (const auto& [picture, expected] : std::vector<std::pair<std::string, int16_t>>{
           {MakeTiff({{256, 3, 2}, {257, 3, 1}, {259, 3, 5}}, "ab"), -2},
           {MakeTiff({{256, 3, 2}, {257, 3, 1}, {262, 3, 2}}, "abcdef"), -3},
           {MakeTiff({{253, 3, 4}, {256, 3, 2}, {257, 3, 1}}, "ab"), -3},
           {MakeTiff({{256, 4, 70000}, {257, 3, 1}}, "ab"), -2},
           // pixels missing at the end: the strip lies partly outside the file
           {MakeTiff({{256, 3, 4}, {257, 3, 2}, {262, 3, 1}}, "\x01\x02\x03"), -2}}) {
    WriteFile("x.tif", picture);
    // The old content tells an emptied target from one that was never touched.
    WriteFile("x.tmr", "old");
    TiffToRelief(Path("x.tif"), Path("x.tmr"), 0, status);
    EXPECT_EQ(status, expected);
    EXPECT_EQ(ReadFile("x.tmr"), "");
  }
  WriteFile("junk.tif", "II*\0\xff\xff\xff\x7f");
  TiffToRelief(Path("junk.tif"), Path("junk.tmr"), 0, status);
  EXPECT_FALSE(Exists("junk.tmr"));
}

TEST_F(GreyPicturesTest, PicturesOfAnyStripLayoutAndByteOrderReadAlike) {
  const std::vector<int16_t> expected = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 255};
  for (Layout layout : {Layout::Plain, Layout::RowPerStrip, Layout::BigEndian}) {
    WriteGreyPicture(Path("p.tif"), layout);
    int16_t status = 9;
    TiffToRelief(Path("p.tif"), Path("p.tmr"), 1, status);
    EXPECT_EQ(status, 0) << int(layout);
    EXPECT_EQ(CellsOf(ReadFile("p.tmr")), expected) << int(layout);
    const TReliefHeader h = HeaderOf("p.tmr");
    // 200 dpi makes a cell of 25.4 / 200 = 0.127 mm.
    EXPECT_FLOAT_EQ(+h.CellX, 0.127f);
    EXPECT_FLOAT_EQ(+h.CellY, 0.127f);
    EXPECT_FLOAT_EQ(+h.HeightStep, 0.01f);
    EXPECT_EQ(h.MinHeight, 0);
    EXPECT_EQ(h.MaxHeight, 255);
  }
  // Tiles and LZW are valid TIFF, but this reader takes neither: it reports -2 and leaves no
  // cells.
  for (Layout layout : {Layout::Tiled, Layout::Lzw}) {
    WriteGreyPicture(Path("q.tif"), layout);
    int16_t status = 9;
    TiffToRelief(Path("q.tif"), Path("q.tmr"), 1, status);
    EXPECT_EQ(status, -2) << int(layout);
    EXPECT_EQ(ReadFile("q.tmr"), "") << int(layout);
  }
}

// A 2 x 2, 8-bit picture with one row a strip: the directory entries are
// written as given, (tag, type, count, value bytes), the tail lies at 86
// (just behind a directory of six entries).
std::string TwoStripPicture(const std::array<uint32_t, 4>& offsets,
                            const std::array<uint32_t, 4>& counts, bool rowsPerStrip = true) {
  std::vector<std::array<uint32_t, 4>> entries = {
      {256, 3, 1, 2}, {257, 3, 1, 2}, {262, 3, 1, 1}, offsets, counts};
  if (rowsPerStrip) entries.insert(entries.begin() + 3, {278, 3, 1, 1});
  std::string dir = U16(uint32_t(entries.size()));
  for (const auto& e : entries) dir += U16(e[0]) + U16(e[1]) + U32(e[2]) + U32(e[3]);
  std::string bytes = "II" + U16(42) + U32(8) + dir + U32(0);
  // Eight bytes of file header, 2 for the entry count, 6 * 12 for the entries and 4 for the
  // closing zero make 86. With five entries the text ends at 74, and the padding keeps the tail at
  // the same place.
  bytes.resize(86, '\0');
  // byte counts (LONG x 2) at 86, the second row at 94, the first at 96
  return bytes + U32(2) + U32(2) + "\x03\x04" + "\x01\x02";
}

TEST_F(GreyPicturesTest, StripPlacesAreTakenFromTheDirectory) {
  // Offsets as two SHORTs inside the entry, byte counts as two LONGs behind
  // the directory, the strips stored last row first.
  const std::array<uint32_t, 4> offsets = {273, 3, 2, 96 | 94u << 16};
  // Two LONGs need eight bytes but an entry holds only four, so 86 is the place of the array. The
  // two SHORT offsets do fit, the first row's 96 in the low half and the second row's 94 in the
  // high half.
  const std::array<uint32_t, 4> counts = {279, 4, 2, 86};
  WriteFile("s.tif", TwoStripPicture(offsets, counts));
  int16_t status = 9;
  TiffToRelief(Path("s.tif"), Path("s.tmr"), 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CellsOf(ReadFile("s.tmr")), (std::vector<int16_t>{1, 2, 3, 4}));

  // Two cases aim at 32-bit overflow: 0xFFFFFFFC plus the eight bytes of the counts wraps round to
  // 4, and 0xFFFFFFFF entries of four bytes wrap to 0xFFFFFFFC. A range check done in 32 bits
  // could be fooled by such sums.
  for (const std::string& picture : {
           // one offset for two strips
           TwoStripPicture({273, 3, 1, 96}, counts),
           // no rows-per-strip: one strip, but two offsets
           TwoStripPicture(offsets, counts, false),
           // the byte counts lie beyond the end of the file, or at its very edge
           TwoStripPicture(offsets, {279, 4, 2, 1000}),
           TwoStripPicture(offsets, {279, 4, 2, 0xFFFFFFFC}),
           // an offset array far too long, or of a type that holds no offsets
           TwoStripPicture({273, 4, 0xFFFFFFFF, 86}, counts),
           TwoStripPicture({273, 5, 2, 86}, counts),
           // a strip that starts beyond the end of the file
           TwoStripPicture({273, 3, 2, 96 | 5000u << 16}, counts)}) {
    WriteFile("x.tif", picture);
    WriteFile("x.tmr", "old");
    TiffToRelief(Path("x.tif"), Path("x.tmr"), 1, status);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(ReadFile("x.tmr"), "");
  }
}

TEST_F(GreyPicturesTest, OwnWriterLaysOutTheSamplesOfTheRange) {
  TReliefHeader h{};
  FillReliefHeader(h, 2, 3, -10, 30, 0.25f, 0.5f, 0.01f, 0, 0, 0, "t");
  WriteRelief("r.tmr", h, {{-10, 0, 10}, {20, 30, 30}});
  ReliefToTiff(Path("r.tmr"), Path("T.TIF"), 1);
  const std::string bytes = ReadFile("T.TIF");
  // The samples start at 138: 8 bytes of header, 2 + 9 * 12 + 4 of directory and 16 for the two
  // resolutions. Six samples of two bytes follow.
  ASSERT_EQ(bytes.size(), 138u + 12u);
  EXPECT_EQ(bytes.substr(0, 10), "II" + U16(42) + U32(8) + U16(9));
  // The sixth entry, the strip offset, points to the single strip at 138.
  EXPECT_EQ(bytes.substr(10 + 5 * 12, 12), U16(273) + U16(4) + U32(1) + U32(138));
  EXPECT_EQ(bytes.substr(118, 4), U32(0));
  // Each resolution is a fraction over 10000 in pixels per centimetre: 10 / 0.25 = 40 across and
  // 10 / 0.5 = 20 down.
  EXPECT_EQ(bytes.substr(122, 16), U32(400000) + U32(10000) + U32(200000) + U32(10000));
  std::string samples;
  // The range -10 to 30 is spread over 0 to 65535 and rounded. Height 0 gives 10 / 40 * 65535 =
  // 16383.75, so 16384, and height 20 gives 49151.25, so 49151.
  for (uint32_t s : {0u, 16384u, 32768u, 49151u, 65535u, 65535u}) samples += U16(s);
  EXPECT_EQ(bytes.substr(138), samples);

  // libtiff reads it as a 3 x 2, 16-bit, uncompressed picture at 40 x 20
  // pixels per centimetre.
  TIFF* t = TIFFOpen(Path("T.TIF").c_str(), "r");
  ASSERT_NE(t, nullptr);
  uint32_t width = 0, length = 0;
  uint16_t bits = 0, compression = 0, unit = 0;
  float resX = 0, resY = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &length);
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFGetField(t, TIFFTAG_XRESOLUTION, &resX);
  TIFFGetField(t, TIFFTAG_YRESOLUTION, &resY);
  TIFFClose(t);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(compression, COMPRESSION_NONE);
  EXPECT_EQ(unit, RESUNIT_CENTIMETER);
  EXPECT_EQ(resX, 40.0f);
  EXPECT_EQ(resY, 20.0f);

  // Back through the own reader.
  int16_t status = 9;
  TiffToRelief(Path("T.TIF"), Path("back.tmr"), 1, status);
  EXPECT_EQ(status, 0);
  // Heights come back on the reader's own scale, not as the original counts: 16384 becomes (16384
  // - 32768) / 2 = -8192, and 49151 becomes 16383 / 2 = 8191.
  EXPECT_EQ(CellsOf(ReadFile("back.tmr")),
            (std::vector<int16_t>{-16384, -8192, 0, 8191, 16383, 16383}));
  const TReliefHeader b = HeaderOf("back.tmr");
  EXPECT_FLOAT_EQ(+b.CellX, 0.25f);
  EXPECT_FLOAT_EQ(+b.CellY, 0.5f);
  EXPECT_FLOAT_EQ(+b.HeightStep, 0.0001f);

  // A flat relief exports every sample as 0.
  FillReliefHeader(h, 1, 2, 5, 5, 0.25f, 0.5f, 0.01f, 0, 0, 0, "f");
  // Minimum and maximum are both 5, so the range to divide by would be zero.
  WriteRelief("flat.tmr", h, {{5, 5}});
  ReliefToTiff(Path("flat.tmr"), Path("F.TIF"), 1);
  EXPECT_EQ(ReadFile("F.TIF").substr(138), U16(0) + U16(0));
  ReliefToRaw(Path("flat.tmr"), Path("F.RAW"));
  EXPECT_EQ(ReadFile("F.RAW").substr(32), U16(0) + U16(0));
}

std::string RawFile(int32_t columns, int32_t rows, int32_t bytes, double resX, double resY,
                    const std::string& samples) {
  // Four integers of 4 bytes and two doubles of 8 make the 32 bytes that the first field states.
  // The integers are written low byte first, the doubles as they lie in memory.
  std::string head = U32(32) + U32(uint32_t(columns)) + U32(uint32_t(rows)) + U32(uint32_t(bytes));
  head += std::string(reinterpret_cast<const char*>(&resX), 8);
  head += std::string(reinterpret_cast<const char*>(&resY), 8);
  return head + samples;
}

TEST_F(GreyPicturesTest, RawFilesReadAndWrite) {
  WriteFile("a.raw", RawFile(2, 2, 2, 254.0, 127.0, U16(65535) + U16(0) + U16(32769) + U16(1)));
  // 254 and 127 dots per inch give cells of 0.1 and 0.2 mm. Sample 1 shows the rounding toward
  // zero: -32767 / 2 = -16383.
  RawToRelief(Path("a.raw"), Path("a.tmr"), "A", false);
  EXPECT_EQ(CellsOf(ReadFile("a.tmr")), (std::vector<int16_t>{16383, -16384, 0, -16383}));
  const TReliefHeader h = HeaderOf("a.tmr");
  EXPECT_FLOAT_EQ(+h.CellX, 0.1f);
  EXPECT_FLOAT_EQ(+h.CellY, 0.2f);
  EXPECT_EQ(ReliefHeaderName(h), "A");
  // 8-bit samples; no X resolution takes the Y resolution when asked.
  WriteFile("b.raw", RawFile(2, 2, 1, 0.0, 254.0, "\x01\x02\x03\x04"));
  RawToRelief(Path("b.raw"), Path("b.tmr"), "B", true);
  EXPECT_EQ(CellsOf(ReadFile("b.tmr")), (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(+HeaderOf("b.tmr").CellX, 0.1f);
  EXPECT_FLOAT_EQ(+HeaderOf("b.tmr").HeightStep, 0.01f);
  // Too wide, too narrow or too short: nothing written.
  for (const std::string& raw : {RawFile(70000, 2, 1, 1, 1, "abcd"), RawFile(1, 5, 1, 1, 1, "abcde"),
                                 std::string("short")}) {
    WriteFile("c.raw", raw);
    RawToRelief(Path("c.raw"), Path("c.tmr"), "C", false);
    // The same target name serves each case, since none of them may create it.
    EXPECT_FALSE(Exists("c.tmr"));
  }
  // Export: the header and the samples of the range.
  TReliefHeader r{};
  FillReliefHeader(r, 1, 2, 0, 10, 0.1f, 0.2f, 0.01f, 0, 0, 0, "r");
  WriteRelief("r.tmr", r, {{0, 10}});
  ReliefToRaw(Path("r.tmr"), Path("R.RAW"));
  const std::string bytes = ReadFile("R.RAW");
  EXPECT_EQ(bytes.substr(0, 16), U32(32) + U32(2) + U32(1) + U32(2));
  double resX = 0, resY = 0;
  std::memcpy(&resX, bytes.data() + 16, 8);
  std::memcpy(&resY, bytes.data() + 24, 8);
  // The cell size is stored as a float, so the expected value starts from 0.1f widened to double;
  // 25.4 / 0.1 would differ by more than the comparison allows.
  EXPECT_DOUBLE_EQ(resX, 25.4 / double(0.1f));
  EXPECT_DOUBLE_EQ(resY, 25.4 / double(0.2f));
  EXPECT_EQ(bytes.substr(32), U16(0) + U16(65535));
}

TEST_F(GreyPicturesTest, TheOutsideConverterAnswersWithARawFile) {
  // A converter that notes its arguments and answers with a prepared RAW.
  // 16 x 16 samples 5, 6, 7, ...: more than the 256 bytes of an answer.
  std::string samples;
  // Values run from 5 to 204 and start again at i = 200, so they fit a byte. The last one is 5 +
  // 255 % 200 = 60.
  for (int i = 0; i < 256; ++i) samples += char(5 + i % 200);
  WriteFile("answer.bin", RawFile(16, 16, 1, 254.0, 254.0, samples));
  // The script strips the -i: from its first argument and swaps .TIF for .RAW, so the answer lies
  // beside the picture it was handed.
  WriteFile("convert.sh", "#!/bin/sh\necho \"$@\" > " + Path("args.txt") +
                              "\nf=${1#-i:}\ncp " + Path("answer.bin") + " \"${f%.TIF}.RAW\"\n");
  ::chmod(Path("convert.sh").c_str(), 0755);
  WriteFile("p.tif", MakeTiff({{256, 3, 2}, {257, 3, 1}}, "ab"));
  int16_t status = 9;
  // Without a converter, method 2 does nothing.
  TiffToRelief(Path("p.tif"), Path("t.tmr"), 2, status);
  EXPECT_FALSE(ImageConverterPresent());
  EXPECT_FALSE(Exists("t.tmr"));
  // The converter was just reported missing and must now be found, so the setting has to be looked
  // up again and not remembered.
  WriteFile("settings-store.txt", std::string(kImageConverterKey) + "=" + Path("convert.sh") + "\n");
  ASSERT_TRUE(ImageConverterPresent());
  TiffToRelief(Path("p.tif"), Path("t.tmr"), 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile("args.txt"), "-i:" + ConverterPictureName() + "\n");
  const std::vector<int16_t> cells = CellsOf(ReadFile("t.tmr"));
  ASSERT_EQ(cells.size(), 256u);
  EXPECT_EQ(std::vector<int16_t>(cells.begin(), cells.begin() + 3), (std::vector<int16_t>{5, 6, 7}));
  EXPECT_EQ(cells[255], 5 + 55);
  // The relief is named after the picture the caller gave, not after the temporary file handed to
  // the converter.
  EXPECT_EQ(ReliefHeaderName(HeaderOf("t.tmr")), "p");
  EXPECT_FALSE(Exists("LKorrTiff.TIF"));
  EXPECT_FALSE(Exists("LKorrTiff.RAW"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
