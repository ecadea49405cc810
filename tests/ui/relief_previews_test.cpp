/*
 * Checks the small previews of relief, model and picture files by drawing them into a box on the
 * test screen and reading the pixels back. Helpers build the input files byte by byte, so a test
 * can also cut a file short or let its header claim more than follows. A test writes a file into
 * its program folder, draws the preview and then looks at single pixels, at the last row and
 * column drawn, and at whether anything fell outside the box. Some formats are converted through
 * intermediate files; for these the tests also check that such files are gone afterwards and that
 * the user's own work files keep their contents.
 */
#include "ui/relief_previews.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "relief/construct/toolpath_preview.h"
#include "relief/model/files/relief_header.h"
#include "support/preview_box.h"
#include "support/text_file.h"
#include "ui/file_previews.h"
#include "ui/file_selection.h"
#include "ui/picture_decoding.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The length is passed explicitly because the header contains zero bytes, at which a plain C
// string would end.
std::string HeaderBytes(const TReliefHeader& h) {
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// A 16-bit relief of the size; cell (r, c) = r + c, the lowest height 0.
std::string Relief16(uint16_t rows, uint16_t columns, int16_t empty = 0) {
  TReliefHeader h{};
  FillReliefHeader(h, rows, columns, 0, int16_t(rows + columns), 1, 1, 0.01f, 0, 0, 0, "t");
  std::string s = HeaderBytes(h);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Only column 0 receives the empty value, and the default of 0 leaves the relief without
      // holes.
      const int16_t v = c == 0 && empty != 0 ? empty : int16_t(r + c);
      s.append(reinterpret_cast<const char*>(&v), 2);
    }
  return s;
}

// The cell count is not compared with rows * columns, so a caller can build a file that holds far
// less than its header claims.
std::string ReliefFloat(uint16_t rows, uint16_t columns, float low, float high,
                        const std::vector<float>& cells) {
  TReliefHeader h{};
  h.Format = 10;
  h.Flag = 10;
  h.Rows = rows;
  h.Columns = columns;
  h.MinZ = low;
  h.MaxZ = high;
  std::string s = HeaderBytes(h);
  s.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 4);
  return s;
}

// PCX stores the last column and row instead of the size, so 16 pixels are written as 15. The data
// is appended as it comes: the caller has to run-length code it.
std::string Pcx(uint8_t bits, uint8_t planes, uint16_t width, uint16_t height,
                uint16_t bytesPerLine, const std::string& data) {
  std::string h(128, '\0');
  h[0] = 10;
  h[2] = 1;
  h[3] = char(bits);
  const uint16_t xmax = width - 1, ymax = height - 1;
  std::memcpy(&h[8], &xmax, 2);
  std::memcpy(&h[10], &ymax, 2);
  h[65] = char(planes);
  std::memcpy(&h[66], &bytesPerLine, 2);
  return h + data;
}

// Binary STL: 80 header bytes, the facet count, then 50 bytes a facet, made of a 12-byte normal,
// three corners of 12 bytes and a 2-byte attribute. The normals stay zero, so a reader gets the
// shape from the corners alone.
std::string BinaryStl(const std::vector<std::array<float, 9>>& facets) {
  std::string s(80, '\0');
  const uint32_t n = uint32_t(facets.size());
  s.append(reinterpret_cast<const char*>(&n), 4);
  for (const auto& f : facets) {
    s += std::string(12, '\0');
    s.append(reinterpret_cast<const char*>(f.data()), 36);
    s += std::string(2, '\0');
  }
  return s;
}

// Connects the facet hook for the length of each test and clears it again, so that it does not
// stay set for tests that follow.
class ReliefPreviewTest : public testing::PreviewBoxTest {
 protected:
  void SetUp() override {
    PreviewBoxTest::SetUp();
    FacetToReliefHook = FacetPreviewHook;
  }
  void TearDown() override {
    FacetToReliefHook = nullptr;
    PreviewBoxTest::TearDown();
  }
};

TEST_F(ReliefPreviewTest, ReliefsAreScaledDownButNeverUp) {
  WriteFile("r.zrl", Relief16(50, 100));
  // The file was written as r.zrl and is asked for as R.ZRL, so the preview has to come in spite
  // of the different case.
  DrawReliefPreview(Path("R.ZRL"), Box(200, 150));
  EXPECT_EQ(LastColumn(), 99);  // 100 cells at scale 1
  EXPECT_EQ(LastRow(), 49);
  ClearScreen();
  WriteFile("big.tmr", Relief16(300, 400));
  DrawReliefPreview(Path("big.tmr"), Box(200, 150));
  // 200 / 400 and 150 / 300 both give 0.5, so the picture fills the box exactly.
  EXPECT_EQ(LastColumn(), 199);  // scale 0.5
  EXPECT_EQ(LastRow(), 149);
  EXPECT_EQ(OutsideBox(), 0);
}

TEST_F(ReliefPreviewTest, ShortDamagedAndForeignReliefsAreSafe) {
  // 256 bytes or less: nothing. Other extensions: nothing.
  WriteFile("small.zrl", Relief16(8, 8));  // 128 + 128 bytes
  // With 128 + 200 = 328 bytes this file is long enough, so only its extension keeps it from being
  // drawn.
  WriteFile("r.xyz", Relief16(10, 10));
  DrawReliefPreview(Path("small.zrl"), Box());
  DrawReliefPreview(Path("r.xyz"), Box());
  EXPECT_EQ(NotWhite(), 0);
  // A header that claims far more than the file holds; inverted ranges.
  TReliefHeader h{};
  // The header claims over four billion cells while 1000 bytes, or 500 cells, follow, and its
  // lowest height is above its highest. What appears inside the box is left open; nothing may be
  // drawn outside it.
  FillReliefHeader(h, 65535, 65534, 100, -100, 1, 1, 1, 0, 0, 0, "x");
  WriteFile("liar.zrl", HeaderBytes(h) + std::string(1000, '\x7f'));
  DrawReliefPreview(Path("liar.zrl"), Box());
  EXPECT_EQ(OutsideBox(), 0);
  // Empty cells below the lowest height are background.
  ClearScreen();
  WriteFile("holes.zrl", Relief16(20, 20, kEmptyReliefCell));
  DrawReliefPreview(Path("holes.zrl"), Box());
  // Column 0 is empty in each row, while column 1 starts at height 1 and so must show.
  EXPECT_EQ(At(0, 5), kWhite);
  EXPECT_NE(At(1, 5), kWhite);

  // Float reliefs: a height above the range is background, not a wrapped grey.
  ClearScreen();
  WriteFile("f.zrs", ReliefFloat(4, 8, 0, 1, {0, 0.5f, 1, 50, 0, 0.5f, 1, 50, 0, 0.5f, 1, 50, 0,
                                              0.5f, 1, 50, 0, 0.5f, 1, 50, 0, 0.5f, 1, 50, 0,
                                              0.5f, 1, 50, 0, 0.5f, 1, 50}));
  PreviewFloatRelief(Path("f.zrs"), Box());
  // The picture starts one pixel inside the box: At(1, 1) is the first cell with height 0, and
  // At(4, 1) the fourth with height 50, far above the maximum of 1.
  EXPECT_EQ(At(1, 1), 0x00000000u);
  EXPECT_EQ(At(4, 1), kWhite);
  EXPECT_EQ(OutsideBox(), 0);
  // Two rows of 65535 cells are claimed, but only three cells are stored.
  WriteFile("wide.zrs", ReliefFloat(2, 65535, 0, 1, {1, 2, 3}));
  PreviewFloatRelief(Path("wide.zrs"), Box());
  EXPECT_EQ(OutsideBox(), 0);
}

TEST_F(ReliefPreviewTest, ForeignReliefsAreGreyAndNamedInTheStatusLine) {
  // 5 rows of 12 cells, stored padded to 16; heights 0 and 100.
  std::string h(128, '\0');
  const uint16_t rows = 5, columns = 12;
  const int16_t low = 0, high = 100;
  // The fields lie at odd offsets, so they are copied bytewise instead of being written through a
  // uint16_t pointer.
  std::memcpy(&h[9], &rows, 2);
  std::memcpy(&h[11], &columns, 2);
  std::memcpy(&h[29], &low, 2);
  std::memcpy(&h[31], &high, 2);
  std::string body;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 16; ++c) {
      // The four padding cells hold 100 as well. If the padding were drawn, column 13 would come
      // out light grey and not white.
      const int16_t v = c < 6 ? low : high;
      body.append(reinterpret_cast<const char*>(&v), 2);
    }
  WriteFile("hill.rlf", h + body);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawRlfReliefPreview(Path("hill.rlf"), Box());
  RecordDrawing(nullptr);
  bool named = false;
  for (const TDrawCall& c : log) named = named || c.text == "LANG Relief hill";
  EXPECT_TRUE(named);
  // Inside the frame: (0 - 0) x 2.13 + 32 and (100 - 0) x 2.13 + 32, in grey.
  EXPECT_EQ(At(1, 1), 0x00202020u);
  EXPECT_EQ(At(12, 3), 0x00F5F5F5u);
  EXPECT_EQ(At(13, 1), kWhite);  // 12 columns only
  EXPECT_EQ(At(1, 6), kWhite);   // 5 rows only
  ClearScreen();
  // No hill.zrl exists, and short.rlf ends right after its header; neither may leave a pixel.
  DrawRlfReliefPreview(Path("hill.zrl"), Box());
  WriteFile("short.rlf", h);
  DrawRlfReliefPreview(Path("short.rlf"), Box());
  EXPECT_EQ(NotWhite(), 0);
}

TEST_F(ReliefPreviewTest, GreyTiffPicturesPreviewThroughAReliefOfTheirOwn) {
  // 20 x 20 pixels of 8 bits, uncompressed, grey; the pixels behind a
  // directory of five entries.
  auto u16 = [](uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  // The 8-byte file header, the entry count, five entries of 12 bytes and the link to a next
  // directory put the first pixel at byte 74.
  const uint32_t pixelsAt = 8 + 2 + 5 * 12 + 4;
  std::string tiff = "II" + u16(42) + u32(8) + u16(5);
  // Entries are little-endian, as "II" announces. The value of a 16-bit entry sits in the low half
  // of its 4-byte field, so writing u32 is right for both types; only the pixel offset uses type
  // 4, a 32-bit number.
  for (const auto& [tag, value] : std::vector<std::pair<uint32_t, uint32_t>>{
           {256, 20}, {257, 20}, {258, 8}, {262, 1}, {273, pixelsAt}})
    tiff += u16(tag) + u16(tag == 273 ? 4 : 3) + u32(1) + u32(value);
  tiff += u32(0);
  for (int i = 0; i < 400; ++i) tiff += char(i % 20 * 12);
  WriteFile("g.tif", tiff);
  DrawTiffPreview(Path("g.tif"), Box());
  // Inside the frame: rows and columns 1 to 20 (the brightest column may
  // show white).
  EXPECT_NE(At(1, 1), kWhite);
  EXPECT_NE(At(18, 20), kWhite);
  EXPECT_EQ(At(21, 5), kWhite);
  EXPECT_EQ(LastRow(), 20);
  EXPECT_EQ(OutsideBox(), 0);
  EXPECT_FALSE(Exists(kTiffPreviewFile));
  ClearScreen();
  // Byte 30 lies inside the second directory entry, which runs from 22 to 34, so neither the
  // directory nor the pixels are complete.
  WriteFile("bad.tif", tiff.substr(0, 30));
  DrawTiffPreview(Path("bad.tif"), Box());
  EXPECT_EQ(NotWhite(), 0);
}

TEST_F(ReliefPreviewTest, PackedReliefsPreviewThroughAFileOfTheirOwn) {
  // A file of the user under this name has to survive the unpacking, which is why its text is
  // compared at the end.
  WriteFile("RELAR1.BAK", "the user's backup");
  // 10 x 10 cells, each row a value and a difference run of 9 steps of 1.
  std::string packed = std::string("\x03\x0a\x00\x04\x0a\x00\x06\x14\x00\x3c", 10);
  for (int r = 0; r < 10; ++r) packed += std::string("\x00\x01\x00\x48", 4) + std::string(9, '\x01');
  WriteFile("p.zrp", packed);
  DrawReliefFilePreview(Path("p.zrp"), Box());
  // At scale 1 each cell is one pixel, so 10 x 10 cells colour exactly 100.
  EXPECT_EQ(CountWhere([](uint32_t p) { return p != kWhite; }), 100);
  EXPECT_EQ(ReadFile("RELAR1.BAK"), "the user's backup");
  EXPECT_FALSE(Exists(kPackedPreviewFile));
}

TEST_F(ReliefPreviewTest, TooLargeStlFilesShowTooBig) {
  testing::OpenShippedTexts();
  // Exactly 50,000,000 bytes (a sparse file): not converted.
  { std::ofstream(Path("big.stl")) << "solid"; }
  // The stream above is a temporary that closes at the end of its statement, so nothing is left to
  // be flushed when the file grows from 5 bytes to its full size.
  std::filesystem::resize_file(Path("big.stl"), 50'000'000);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawStlPreview(Path("big.stl"), Box(), kDialogPreviewFill, false);
  RecordDrawing(nullptr);
  bool tooBig = false;
  for (const TDrawCall& c : log)
    if (c.op == "OutTextXY" && c.text == "Too big") {
      tooBig = true;
      EXPECT_EQ(c.args, (std::vector<int32_t>{8, 1}));
      EXPECT_EQ(c.colour, kPreviewLabelColour);
    }
  EXPECT_TRUE(tooBig);
  EXPECT_FALSE(Exists(kStlFacetPreviewFile));
  CloseTextFile();
}

TEST_F(ReliefPreviewTest, StlModelsPreviewAsAReliefWithTheirSize) {
  // A pyramid 40 x 20 mm, 10 mm high.
  WriteFile("m.stl", BinaryStl({{0, 0, 0, 40, 0, 0, 20, 10, 10},
                                {40, 0, 0, 40, 20, 0, 20, 10, 10},
                                {40, 20, 0, 0, 20, 0, 20, 10, 10},
                                {0, 20, 0, 0, 0, 0, 20, 10, 10}}));
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // The tile is given in screen coordinates, the box's corner plus its size, so drawing must not
  // be offset by a smaller view port.
  SetFullViewPort();
  TButtonRec tile;
  tile.X1 = kX;
  tile.Y1 = kY;
  tile.X2 = kX + kW;
  tile.Y2 = kY + kH;
  FramedStlPreview(Path("m.stl"), tile);
  RecordDrawing(nullptr);
  EXPECT_GT(NotWhite(), 1000);
  EXPECT_EQ(OutsideBox(), 0);
  bool label = false;
  for (const TDrawCall& c : log)
    if (c.op == "OutTextArialSized" && c.text == PreviewSizeText(40, 20)) label = true;
  EXPECT_TRUE(label);
  // The model becomes facets first and a relief second; the files of both steps must be gone.
  EXPECT_FALSE(Exists(kStlFacetPreviewFile));
  EXPECT_FALSE(Exists(kStlReliefPreviewFile));
}

TEST_F(ReliefPreviewTest, PcxPicturesOfOnePlane) {
  // 16 x 2 pixels at 1 bit: the first byte of each row black and white
  // stripes (0xAA), the second all set (0xFF, coded as a run of one).
  WriteFile("bw.pcx", Pcx(1, 1, 16, 2, 2, std::string("\xaa\xc1\xff\xaa\xc1\xff", 6)));
  DrawPcxPreview(Path("bw.pcx"), Box());
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(1, 0), 0x00000000u);
  EXPECT_EQ(At(12, 0), kWhite);
  const int black = CountOf(0), white = CountWhere([](uint32_t p) { return p == kWhite; });
  EXPECT_EQ(black, 8);  // four black pixels on each of the two rows at scale 1
  EXPECT_GT(white, 0);
  // 8 bits run-length coded: a run of 0xC4 repeats 4 times.
  ClearScreen();
  WriteFile("g.pcx", Pcx(8, 1, 4, 3, 4, std::string("\xc4\x40\xc4\x40\xc4\x40", 6)));
  DrawPcxPreview(Path("g.pcx"), Box());
  // The file carries no palette, so the value 0x40 itself serves as the grey.
  EXPECT_EQ(At(3, 1), 0x00404040u);
  // Three planes, other depths, and damaged files draw nothing.
  ClearScreen();
  // The data is complete, 4 x 3 pixels in three planes being 36 bytes, so it is the plane count
  // that rules this file out.
  WriteFile("rgb.pcx", Pcx(8, 3, 4, 3, 4, std::string(36, '\x10')));
  WriteFile("two.pcx", Pcx(2, 1, 4, 3, 1, std::string(3, '\x10')));
  WriteFile("cut.pcx", std::string(60, '\x0a'));
  WriteFile("huge.pcx", Pcx(8, 1, 65535, 65535, 65535, std::string(5000, '\xff')));
  for (const char* name : {"rgb.pcx", "two.pcx", "cut.pcx", "missing.pcx"})
    DrawPcxPreview(Path(name), Box());
  EXPECT_EQ(NotWhite(), 0);
  // Drawn after the check for a blank box because this file may leave pixels in it; only the area
  // outside is tested.
  DrawPcxPreview(Path("huge.pcx"), Box());
  EXPECT_EQ(OutsideBox(), 0);
}

TEST_F(ReliefPreviewTest, PicturesArePreviewedInGrey) {
  TDecodedPicture picture;
  picture.Width = 4;
  picture.Height = 4;
  picture.Format = TPixelFormat::Bits8;
  picture.PaletteCount = 2;
  picture.Palette[1] = platform::PaletteEntry{255, 255, 255, 0};
  picture.Indices = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  const std::vector<uint8_t> bmp = EncodeBmp8(picture);
  WriteFile("p.bmp", std::string(bmp.begin(), bmp.end()));
  DrawPicturePreview(Path("p.bmp"), 0, Box());
  // Rows 1 to 3 are drawn (the counter starts at 1), left half black.
  EXPECT_EQ(CountOf(0), 6);
  EXPECT_EQ(At(0, 1), 0x00000000u);
  EXPECT_EQ(At(0, 0), kWhite);
  ClearScreen();
  // Both files begin with the right signature for their format, so decoding has to fail later than
  // at the first bytes.
  WriteFile("bad.bmp", "BM garbage");
  WriteFile("bad.jpg", std::string("\xff\xd8\xff", 3));
  DrawPicturePreview(Path("bad.bmp"), 0, Box());
  DrawPicturePreview(Path("bad.jpg"), 2, Box());
  EXPECT_EQ(NotWhite(), 0);
}

// Every preview of the dialog on good and on damaged files: none writes a
// work file, present or absent, and none draws outside its box.
TEST_F(ReliefPreviewTest, PreviewsLeaveTheWorkFilesAsTheyWere) {
  const std::map<std::string, std::string> work = {
      {"RELAR0.TMR", Relief16(20, 20)}, {"RELAR00.BAK", "older relief"},
      {"RELAR1.BAK", "relief backup"}, {"VekAR2.TMP", "facets"}, {"Scan0.TMP", "scan"}};
  WriteFile("good.stl", BinaryStl({{0, 0, 0, 10, 0, 0, 0, 10, 5}}));
  WriteFile("good.sor", "PR MAIN\nM 0 0\nD 10 10\nEND\n");
  WriteFile("good.zrl", Relief16(10, 10));
  WriteFile("good.pcx", Pcx(8, 1, 4, 2, 4, std::string(8, '\x40')));
  std::string junk;
  // 71 is odd, so the bytes run through all 256 values before they repeat, and they are the same
  // on each run.
  for (int i = 0; i < 3000; ++i) junk += char((i * 71 + 3) & 0xFF);
  const std::vector<std::string> exts = {".SLD", ".Z2R", ".PLI", ".ZRL", ".ZRP", ".ZRS",
                                         ".PRO", ".SOR", ".PCX", ".BMP", ".GIF", ".JPG",
                                         ".JPEG", ".STL", ".TIF", ".TIFF"};
  // Round 0 finds the work files in place and round 1 finds them removed, so both overwriting and
  // creating one would show.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [name, bytes] : work) {
      if (round == 0)
        WriteFile(name, bytes);
      else
        std::filesystem::remove(Path(name));
    }
    for (const std::string& ext : exts) {
      for (const std::string& content : {std::string(), std::string("x"), junk}) {
        WriteFile("f" + ext, content);
        ClearScreen();
        DrawFilePreview(Box(), Path("f" + ext));
        EXPECT_EQ(OutsideBox(), 0) << ext << " " << content.size();
      }
    }
    // Intact files follow the damaged ones because a preview that gives up early might never reach
    // the step that writes a file.
    for (const char* name : {"good.stl", "good.sor", "good.zrl", "good.pcx"})
      DrawFilePreview(Box(), Path(name));
    for (const auto& [name, bytes] : work) {
      if (round == 0)
        EXPECT_EQ(ReadFile(name), bytes) << name;
      else
        EXPECT_FALSE(Exists(name)) << name;
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
