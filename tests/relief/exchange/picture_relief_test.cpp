#include "relief/exchange/picture_relief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_placement.h"
#include "relief/filter/relief_scaling.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "ui/picture_builders.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::BmpSpec;
using testing::MakeBmp;
using testing::Put16;
using testing::Put32;

// An 8-bit BMP whose palette entry i is the grey i, so that grey value and
// palette index agree.
std::string GreyBmp8(int width, int height, const std::function<uint32_t(int, int)>& value) {
  BmpSpec layout;
  layout.width = width;
  layout.height = height;
  layout.bits = 8;
  for (uint32_t i = 0; i < 256; ++i) layout.palette.push_back(i << 16 | i << 8 | i);
  return MakeBmp(layout, value);
}

// A 128-byte PCX header.
std::string PcxHeader(uint8_t encoding, uint8_t bits, int xmax, int ymax, uint8_t planes,
                      int bytesPerLine, int dpi) {
  std::string s(128, '\0');
  s[0] = 10;
  s[2] = char(encoding);
  s[3] = char(bits);
  auto put = [&s](size_t at, int v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
  };
  put(8, xmax);
  put(10, ymax);
  put(12, dpi);
  put(14, dpi);
  s[65] = char(planes);
  put(66, bytesPerLine);
  return s;
}

class PictureReliefTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{8, "Error writing the file!"},
                                           {26, "Not an 8-bit picture!"},
                                           {28, "The file cannot be read!"},
                                           {29, "Abort?"},
                                           {58, testing::kInvalidDataWording},
                                           {697, "Relief"},
                                           {4019, "Picture refused"},
                                           {4105, "The relief is too large!"},
                                           {8949, "Relief size: at most 10000 mm a side!"}},
                                          8950));
    OpenTextFile();
    WriteDefaultSettings();
    ResetReliefFileRoutines();
    ReliefFileRoutines().SelectFileName = [this](const std::string&, const std::string&,
                                                 uint8_t kind, uint8_t, std::string& name) {
      kinds.push_back(kind);
      name = chosen;
    };
    ReliefFileRoutines().SetViewAndRedraw = [this](const std::string&, const TBoxRec& box,
                                                   uint8_t type) {
      redraws.push_back(type);
      shownBox = box;
    };
    ReliefFileRoutines().RedrawDrawing = [this](const std::string&, uint8_t type) {
      redraws.push_back(type);
    };
  }
  std::string Current() const { return CurrentReliefName(); }
  std::string chosen;
  std::vector<int> kinds;
  std::vector<int> redraws;
  TBoxRec shownBox{};
};

TEST_F(PictureReliefTest, GreyBmpBecomesTopRowFirstReliefWithFineValuesAndStep) {
  // 8-bit grey keeps 0..255 in fine mode: step 0.02. A 24-bit pixel gives
  // 11 b + 59 g + 30 r: (10, 20, 30) -> 2190, so the step is 0.0002.
  WriteFile("grey.bmp", GreyBmp8(2, 2, [](int x, int y) { return uint32_t(y == 0 ? (x ? 255 : 0) : (x ? 50 : 100)); }));
  PictureFileToRelief(Path("grey.bmp"), 0, Current());
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.Rows, 2);
  EXPECT_EQ(h.Columns, 2);
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 255);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.02f);
  EXPECT_FLOAT_EQ(h.CellX, 1000.0f / 2835.0f);
  EXPECT_FLOAT_EQ(h.CellY, 1000.0f / 2835.0f);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 2), (std::vector<std::vector<int16_t>>{{0, 255}, {100, 50}}));

  BmpSpec layout;
  layout.width = 1;
  layout.height = 1;
  layout.bits = 24;
  WriteFile("colour.bmp", MakeBmp(layout, [](int, int) { return 0x1E140Au; }));
  PictureFileToRelief(Path("colour.bmp"), 0, Current());
  h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.MaxHeight, 2190);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.0002f);
}

TEST_F(PictureReliefTest, GifLongerSideSpansOneHundredMillimetres) {
  WriteFile("wide.gif", testing::MakeGif(600, 400, {0x000000, 0xFFFFFF},
                                         [](int x, int) { return uint8_t(x & 1); }));
  PictureFileToRelief(Path("wide.gif"), 1, Current());
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.Rows, 400);
  EXPECT_EQ(h.Columns, 600);
  EXPECT_FLOAT_EQ(h.CellX, 100.0f / 599.0f);
  EXPECT_FLOAT_EQ(h.CellY, 100.0f / 599.0f);
  EXPECT_EQ(h.MaxHeight, 255);
}

// The pixels per metre of a built BMP (MakeBmp writes 2835).
std::string WithResolution(std::string bmp, uint32_t perMetre) {
  for (size_t at : {size_t(38), size_t(42)})
    for (size_t k = 0; k < 4; ++k) bmp[at + k] = char((perMetre >> (8 * k)) & 0xFF);
  return bmp;
}

// A JFIF JPEG of one grey pixel row with its density fields set, in dots
// per inch unless another unit is given (0 aspect only, 2 dots per cm).
std::string JpegWithDensity(int x, int y, uint8_t unit = 1) {
  std::string jpeg = testing::MakeJpeg(4, 2, [](int, int) { return 0x808080u; });
  // SOI, APP0 marker and length, "JFIF\0", version, units at 13: X density at 14.
  jpeg[13] = char(unit);
  jpeg[14] = char(x >> 8);
  jpeg[15] = char(x & 0xFF);
  jpeg[16] = char(y >> 8);
  jpeg[17] = char(y & 0xFF);
  return jpeg;
}

TEST_F(PictureReliefTest, CellSizesByPictureKind) {
  // GIF: the longer side spans 100 mm between its outer pixel centres.
  WriteFile("a.gif", testing::MakeGif(300, 201, {0, 0xFFFFFF}, [](int, int) { return uint8_t(0); }));
  PictureFileToRelief(Path("a.gif"), 1, Current());
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.Rows, 201);
  EXPECT_EQ(h.Columns, 300);
  EXPECT_NEAR(h.CellX, 0.334448f, 1e-6);
  EXPECT_NEAR(h.CellY, 0.334448f, 1e-6);
  // A single pixel has no span: 100 mm, not a division by zero.
  WriteFile("one.gif", testing::MakeGif(1, 1, {0, 0xFFFFFF}, [](int, int) { return uint8_t(1); }));
  PictureFileToRelief(Path("one.gif"), 1, Current());
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").CellX, 100.0f);

  // BMP: 1000 / pixels per metre; 0 counts as 1 and the 1000 mm cells shrink
  // by ten while 400 of them pass 10000 mm.
  struct BmpCase {
    uint32_t perMetre;
    float cell;
  };
  for (const BmpCase c : {BmpCase{2000, 0.5f}, BmpCase{0, 10.0f}}) {
    WriteFile("r.bmp", WithResolution(GreyBmp8(400, 300, [](int, int) { return 9u; }), c.perMetre));
    PictureFileToRelief(Path("r.bmp"), 0, Current());
    h = HeaderOf("RELAR0.TMR");
    EXPECT_FLOAT_EQ(h.CellX, c.cell) << c.perMetre;
    EXPECT_FLOAT_EQ(h.CellY, c.cell) << c.perMetre;
  }

  // JPEG: both densities above 25.4, else 25.4 / 72 for both.
  struct JpegCase {
    int x, y;
    float cellX, cellY;
  };
  for (const JpegCase c : {JpegCase{600, 400, 0.0423333f, 0.0635f},
                           JpegCase{600, 20, 0.35277778f, 0.35277778f}}) {
    WriteFile("d.jpg", JpegWithDensity(c.x, c.y));
    PictureFileToRelief(Path("d.jpg"), 2, Current());
    h = HeaderOf("RELAR0.TMR");
    EXPECT_EQ(h.Columns, 4);
    EXPECT_NEAR(h.CellX, c.cellX, 1e-6) << c.x;
    EXPECT_NEAR(h.CellY, c.cellY, 1e-6) << c.y;
  }
}

TEST_F(PictureReliefTest, DamagedJpegSegmentsEndTheDensityScan) {
  // An APP1 segment of length 0 after the JFIF one: the scan stops there (it
  // would otherwise step back into the segment for ever) and the density
  // already read counts.
  std::string jpeg = JpegWithDensity(254, 254);
  const size_t app0End = 4 + ((uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]));
  jpeg.insert(app0End, std::string("\xFF\xE1\x00\x00", 4));
  WriteFile("z.jpg", jpeg);
  PictureFileToRelief(Path("z.jpg"), 2, Current());
  EXPECT_NEAR(HeaderOf("RELAR0.TMR").CellX, 0.1f, 1e-6);
}

TEST_F(PictureReliefTest, HeightStepFollowsTheHighestValue) {
  // A 24-bit white pixel is 25500 in fine mode: step 0.0002.
  BmpSpec layout;
  layout.width = 2;
  layout.height = 1;
  layout.bits = 24;
  WriteFile("white.bmp", MakeBmp(layout, [](int x, int) { return x ? 0xFFFFFFu : 0u; }));
  PictureFileToRelief(Path("white.bmp"), 0, Current());
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.MaxHeight, 25500);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.0002f);
}

TEST_F(PictureReliefTest, PcxDepthsAndRuns) {
  // 1 bit, 4 planes, 2 pixels: plane bytes C0, 80, C0, 80 (C0 coded as a run
  // of one): pixel 0 has every plane (15), pixel 1 planes 1 and 3 (1 + 4).
  WriteFile("planes.pcx", PcxHeader(1, 1, 1, 0, 4, 1, 254) + "\xC1\xC0\x80\xC1\xC0\x80");
  PcxToRelief(Path("planes.pcx"), Current());
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(RowsOf("RELAR0.TMR", 2), (std::vector<std::vector<int16_t>>{{15, 5}}));
  EXPECT_EQ(h.MaxHeight, 15);
  EXPECT_FLOAT_EQ(h.CellX, 0.1f);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.01f);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Tag + 1), h.Tag[0]), "planes");

  // 8 bits with encoding byte 0: 200 is a pixel, not a run.
  WriteFile("plain.pcx", PcxHeader(0, 8, 2, 0, 1, 3, 0) + "\xC8\x07\x09");
  PcxToRelief(Path("plain.pcx"), Current());
  h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3), (std::vector<std::vector<int16_t>>{{200, 7, 9}}));
  EXPECT_EQ(h.MaxHeight, 200);
  EXPECT_FLOAT_EQ(h.CellX, 1.0f);

  // A run whose value is missing: error text 28.
  WriteFile("short.pcx", PcxHeader(1, 8, 2, 0, 1, 3, 0) + "\xC5");
  const uint32_t boxes = testing::CountMessageBoxes([&] { PcxToRelief(Path("short.pcx"), Current()); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("cannot be read"), std::string::npos);
}

TEST_F(PictureReliefTest, Bmp8ReadsPaletteIndicesTopRowFirstAndRefusesWidePictures) {
  WriteFile("idx.bmp", GreyBmp8(3, 2, [](int x, int y) { return uint32_t(10 * (x + 1) + 30 * y); }));
  Bmp8ToRelief(Path("idx.bmp"), Current());
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3), (std::vector<std::vector<int16_t>>{{10, 20, 30}, {40, 50, 60}}));
  EXPECT_EQ(h.MinHeight, 10);
  EXPECT_EQ(h.MaxHeight, 60);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.01f);

  const std::string before = ReadFile("RELAR0.TMR");
  WriteFile("wide.bmp", GreyBmp8(8192, 1, [](int, int) { return 1u; }));
  const uint32_t boxes = testing::CountMessageBoxes([&] { Bmp8ToRelief(Path("wide.bmp"), Current()); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("Not an 8-bit"), std::string::npos);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
}

TEST_F(PictureReliefTest, LoadingSpansHalfMillimetreThenAsksTheSize) {
  // Values 0..200 in a 201 x 2 picture: keepView 1 gives the step
  // 0.5 / 200 before the scale dialog, which Esc leaves without a change.
  WriteFile("ramp.bmp", GreyBmp8(201, 2, [](int x, int) { return uint32_t(x); }));
  chosen = Path("ramp.bmp");
  std::deque<platform::Message> keys = testing::KeyStrokeOf("Esc");
  testing::UseFieldFeed(keys);
  EXPECT_TRUE(PictureToReliefDialog(1));
  testing::SettleInput();
  EXPECT_EQ(kinds, (std::vector<int>{15}));
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_FLOAT_EQ(h.HeightStep, 0.0025f);
  EXPECT_FLOAT_EQ(h.CellX, 1000.0f / 2835.0f);
  // The work area becomes the relief's frame: 200 cells across.
  EXPECT_FLOAT_EQ(WorkArea.Max.X - WorkArea.Min.X, 200.0f * h.CellX);
  EXPECT_EQ(redraws.back(), 7);
  EXPECT_NE(ReadFolderSection(10).find(root_.filename().string()), std::string::npos);

  chosen.clear();
  EXPECT_FALSE(PictureToReliefDialog(1));
}

TEST_F(PictureReliefTest, FailedPicturesBringThePreviousReliefBack) {
  WritePlate("RELAR0.TMR");
  WriteFile("RELRO1.TMR", "object");
  const std::string plate = ReadFile("RELAR0.TMR");
  // A missing file: false before anything is deleted or restored.
  WriteFile("RELAR0.BAK", "an older command's backup");
  EXPECT_FALSE(LoadPictureAsRelief(Path("missing.bmp"), 1));
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  EXPECT_EQ(ReadFile("RELRO1.TMR"), "object");

  WriteFile("bad.bmp", "BM not a picture at all");
  EXPECT_FALSE(LoadPictureAsRelief(Path("bad.bmp"), 1));
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  // A PCX of four rows that holds one: the bad-data error, then the plate.
  WriteFile("cut.pcx", PcxHeader(0, 8, 2, 3, 1, 3, 0) + "\x01\x02\x03");
  bool loaded = true;
  EXPECT_EQ(testing::CountMessageBoxes([&] { loaded = LoadPictureAsRelief(Path("cut.pcx"), 1); }),
            1u);
  EXPECT_NE(LastMessageBox().text.find("cannot be read"), std::string::npos);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  // A JPEG cut short in its pixel data: its first rows already went into
  // the relief file, which is emptied again, the plate comes back and the
  // picture is said to be unreadable.
  const std::string jpeg = testing::MakeJpeg(
      64, 64, [](int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8; });
  WriteFile("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  EXPECT_EQ(testing::CountMessageBoxes([&] { loaded = LoadPictureAsRelief(Path("cut.jpg"), 1); }),
            1u);
  EXPECT_EQ(LastMessageBox().text, GetText(4019, -39));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
}

TEST_F(PictureReliefTest, PcxWidthsPlanesAndResolution) {
  // 4 bits, 5 pixels wide: 6 pixels decoded (3 bytes), 5 cells written.
  WriteFile("four.pcx", PcxHeader(1, 4, 4, 0, 1, 3, 127) + "\x12\x34\x5F");
  PcxToRelief(Path("four.pcx"), Current());
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.Columns, 5);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 5), (std::vector<std::vector<int16_t>>{{1, 2, 3, 4, 5}}));
  EXPECT_EQ(h.MaxHeight, 15);  // the sixth (decoded, not written) nibble counts
  EXPECT_FLOAT_EQ(h.CellX, 0.2f);
  // 1 bit, 2 planes: heights 0..3, max 3 whatever the pixels hold.
  WriteFile("two.pcx", PcxHeader(1, 1, 3, 0, 2, 1, 0) + "\xA0\x60");
  PcxToRelief(Path("two.pcx"), Current());
  h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(RowsOf("RELAR0.TMR", 4), (std::vector<std::vector<int16_t>>{{1, 2, 3, 0}}));
  EXPECT_EQ(h.MaxHeight, 3);
  EXPECT_FLOAT_EQ(h.CellX, 1.0f);
}

TEST_F(PictureReliefTest, DamagedAndTruecolourPcxHeadersAreRefusedAndTheReliefStays) {
  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  std::string xmaxBelowXmin = PcxHeader(1, 8, 2, 0, 1, 3, 0);
  xmaxBelowXmin[4] = 5;  // Xmin 5, Xmax 2
  std::string ymaxBelowYmin = PcxHeader(1, 8, 2, 0, 1, 3, 0);
  ymaxBelowYmin[6] = 1;
  const std::vector<std::string> damaged = {
      xmaxBelowXmin, ymaxBelowYmin,
      PcxHeader(1, 1, 7, 0, 1, 8192, 0),  // 8192 x 8 pixels pass the row buffer
      PcxHeader(1, 1, 7, 0, 5, 1, 0),     // 5 planes of 1 bit
      PcxHeader(1, 2, 7, 0, 1, 1, 0),     // 2 bits per pixel
      PcxHeader(1, 8, 2, 65535, 1, 3, 0),  // 65536 rows: more than a relief holds
      PcxHeader(1, 8, 2, 0, 3, 3, 0),      // truecolour: 8 bits in 3 planes
      PcxHeader(1, 8, 2, 0, 4, 3, 0),      // 8 bits in 4 planes
      PcxHeader(1, 4, 2, 0, 2, 2, 0),      // 4 bits in 2 planes
      std::string(100, '\x0A')};          // a header cut short
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteFile("bad.pcx", damaged[i] + std::string(64, '\x01'));
    const uint32_t boxes = testing::CountMessageBoxes([&] { PcxToRelief(Path("bad.pcx"), Current()); });
    EXPECT_EQ(boxes, 1u) << i;
    EXPECT_NE(LastMessageBox().text.find("cannot be read"), std::string::npos) << i;
    EXPECT_EQ(ReadFile("RELAR0.TMR"), plate) << i;
  }
  // A run longer than the row is cut at its end; the next row starts after it.
  WriteFile("run.pcx", PcxHeader(1, 8, 1, 1, 1, 2, 0) + "\xC5\x07\x01\x02");
  PcxToRelief(Path("run.pcx"), Current());
  EXPECT_EQ(RowsOf("RELAR0.TMR", 2), (std::vector<std::vector<int16_t>>{{7, 7}, {1, 2}}));
}

TEST_F(PictureReliefTest, Bmp8WidthLimitAndRowsBeyondTheFile) {
  WriteFile("w8191.bmp", GreyBmp8(8191, 1, [](int x, int) { return uint32_t(x & 0xFF); }));
  Bmp8ToRelief(Path("w8191.bmp"), Current());
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Columns, 8191);
  const std::string before = ReadFile("RELAR0.TMR");
  std::string cut = GreyBmp8(4, 3, [](int, int) { return 1u; });
  cut.resize(cut.size() - 4);  // the last row is missing
  std::string farOffset = GreyBmp8(4, 1, [](int, int) { return 1u; });
  farOffset[10] = char(0xFF);
  farOffset[11] = char(0xFF);
  farOffset[12] = char(0xFF);
  farOffset[13] = char(0x7F);
  for (const std::string& bmp : {GreyBmp8(9000, 1, [](int, int) { return 1u; }), cut, farOffset}) {
    WriteFile("bad.bmp", bmp);
    const uint32_t boxes = testing::CountMessageBoxes([&] { Bmp8ToRelief(Path("bad.bmp"), Current()); });
    EXPECT_EQ(boxes, 1u);
    EXPECT_NE(LastMessageBox().text.find("Not an 8-bit"), std::string::npos);
    EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  }
}

TEST_F(PictureReliefTest, HeaderRewritesScaleAndHeightStep) {
  WritePlate("RELAR0.TMR");  // 3 rows x 5 columns, counts -40 .. 300
  ScaleReliefHeader('M', 40.0f, 30.0f, 1.7f);
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_FLOAT_EQ(h.CellX, 10.0f);
  EXPECT_FLOAT_EQ(h.CellY, 15.0f);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.005f);

  struct Case {
    int16_t min, max;
    float step;
  };
  for (const Case c : {Case{0, 255, 0.5f / 255.0f}, Case{7, 8, 0.5f}}) {
    WriteRelief("RELAR0.TMR", Header16(1, 2, c.min, c.max, 1.0f), {{c.min, c.max}});
    SetReliefHeightStep(0.5f);
    EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").HeightStep, c.step) << c.min << ".." << c.max;
  }

  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  h = PlateHeader();
  h.OriginX = 3.0f;
  WriteReliefHeaderKeepingBackup(h);
  EXPECT_EQ(ReadFile("RELAR0.BAK"), plate);
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").OriginX, 3.0f);
  EXPECT_EQ(ReadFile("RELAR0.TMR").substr(128), plate.substr(128));
}

TEST_F(PictureReliefTest, MirrorInZKeepsTheUnmirroredReliefAsBackup) {
  WriteRelief("RELAR0.TMR", Header16(1, 3, 10, 40, 0.1f), {{10, 20, 40}});
  const std::string before = ReadFile("RELAR0.TMR");
  MirrorRelief(Current(), 3);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3), (std::vector<std::vector<int16_t>>{{40, 30, 10}}));
  EXPECT_EQ(ReadFile("RELAR0.BAK"), before);

  WriteRelief("other.TMR", Header16(1, 2, 0, 5, 0.1f), {{0, 5}});
  MirrorRelief(Path("other.TMR"), 3);
  EXPECT_EQ(RowsOf("other.TMR", 2), (std::vector<std::vector<int16_t>>{{5, 0}}));
  EXPECT_TRUE(Exists("other.BAK"));
}

TEST_F(PictureReliefTest, SmoothingMethodWorksFromTheBackup) {
  // One spike of 7188 (the 5 x 5 divisor x 1000) in a 6 x 5 relief: the
  // centre becomes 1000, its neighbours 0.7 x 1000; rows 0, 1, 4, 5 and the
  // first and last two columns stay.
  std::vector<std::vector<int16_t>> rows(6, std::vector<int16_t>(5, 0));
  rows[2][2] = 7188;
  WriteRelief("RELAR0.TMR", Header16(6, 5, 0, 7188, 0.001f), rows);
  const std::string before = ReadFile("RELAR0.TMR");
  ApplyReliefFilterMethod(5);
  const auto out = RowsOf("RELAR0.TMR", 5);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[2][2], 1000);
  EXPECT_EQ(out[3][2], 700);
  EXPECT_EQ(out[2][1], 0);  // column 1 is inside the copied border
  EXPECT_EQ(out[1], rows[1]);
  EXPECT_EQ(ReadFile("RELAR0.BAK"), before);
  EXPECT_EQ(redraws.back(), 7);

  // Kernel 7 on a flat relief keeps it flat.
  WriteRelief("flat.TMR", Header16(8, 7, 100, 100, 0.01f),
              std::vector<std::vector<int16_t>>(8, std::vector<int16_t>(7, 100)));
  SmoothReliefFile(Path("flat.TMR"), Path("flat2.TMR"), 7);
  EXPECT_EQ(ReadFile("flat2.TMR"), ReadFile("flat.TMR"));
}

// A JPEG of one grey row whose JFIF segment keeps the density x, y (dots
// per inch), with the segments given inserted after it.
std::string JpegWithSegmentsAfterJfif(int x, int y, const std::string& segments) {
  std::string jpeg = JpegWithDensity(x, y);
  const size_t app0End = 4 + ((uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]));
  jpeg.insert(app0End, segments);
  return jpeg;
}

// An APPn segment: marker, big-endian length (counting itself), data.
std::string AppSegment(uint8_t n, const std::string& data) {
  const size_t length = data.size() + 2;
  return std::string{char(0xFF), char(0xE0 + n), char(length >> 8), char(length & 0xFF)} + data;
}

TEST_F(PictureReliefTest, JpegDensityComesFromTheJfifSegmentOnly) {
  // An ICC profile's bytes 8-11 are "ILE\0" (18764, 17664), an Exif block's
  // "*\0\x08\0" (10752, 2048): neither is a density.
  const std::string icc = AppSegment(2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(40, 'p'));
  const std::string exif = AppSegment(1, std::string("Exif\0\0II*\0\x08\0\0\0", 14) + std::string(20, 'e'));
  std::string exifOnly = JpegWithDensity(300, 300);
  const size_t app0End = 4 + ((uint8_t(exifOnly[4]) << 8) | uint8_t(exifOnly[5]));
  exifOnly.replace(2, app0End - 2, exif);
  struct Case {
    const char* what;
    std::string jpeg;
    float cell;
  };
  const Case cases[] = {
      {"72 dpi JFIF, then ICC", JpegWithSegmentsAfterJfif(72, 72, icc), 25.4f / 72.0f},
      {"300 dpi JFIF, then Exif", JpegWithSegmentsAfterJfif(300, 300, exif), 25.4f / 300.0f},
      {"300 dpi JFIF, then Exif and ICC", JpegWithSegmentsAfterJfif(300, 300, exif + icc),
       25.4f / 300.0f},
      {"Exif without JFIF", exifOnly, 25.4f / 72.0f},
  };
  for (const Case& c : cases) {
    WriteFile("d.jpg", c.jpeg);
    PictureFileToRelief(Path("d.jpg"), 2, Current());
    const TReliefHeader h = HeaderOf("RELAR0.TMR");
    EXPECT_EQ(h.Columns, 4) << c.what;
    EXPECT_NEAR(h.CellX, c.cell, 1e-6) << c.what;
    EXPECT_NEAR(h.CellY, c.cell, 1e-6) << c.what;
  }
}

TEST_F(PictureReliefTest, JfifDensityIsReadInItsUnit) {
  struct Case {
    const char* what;
    int x, y;
    uint8_t unit;
    float cellX, cellY;
  };
  const float none = 25.4f / 72.0f;
  const Case cases[] = {
      {"118 x 118 dots per cm", 118, 118, 2, 10.0f / 118.0f, 10.0f / 118.0f},
      {"200 x 50 dots per cm", 200, 50, 2, 0.05f, 0.2f},
      {"300 x 300 dots per inch", 300, 300, 1, 25.4f / 300.0f, 25.4f / 300.0f},
      {"aspect 300:300 only", 300, 300, 0, none, none},
      {"unit 3, no unit the format knows", 300, 300, 3, none, none},
      // 5 dots per cm are cells of 2 mm, as 12.7 dots per inch would be.
      {"5 x 5 dots per cm", 5, 5, 2, none, none},
  };
  for (const Case& c : cases) {
    WriteFile("d.jpg", JpegWithDensity(c.x, c.y, c.unit));
    PictureFileToRelief(Path("d.jpg"), 2, Current());
    const TReliefHeader h = HeaderOf("RELAR0.TMR");
    EXPECT_NEAR(h.CellX, c.cellX, 1e-6) << c.what;
    EXPECT_NEAR(h.CellY, c.cellY, 1e-6) << c.what;
  }
}

// Answers each message box as it is shown (the import's own rows take the
// keys waiting in the queue), and ends with Escape a dialog opened on a
// relief taken by mistake, so that a fault fails the test and does not hang it.
class AnswerBoxesEndDialogs : public testing::AnswerEachBox {
 public:
  AnswerBoxesEndDialogs() : AnswerEachBox('J') {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    const size_t before = queue.size();
    AnswerEachBox::Poll(queue, waiting);
    if (queue.size() != before || ++idle_ < 1000) return;
    idle_ = 0;
    for (const platform::Message& m : testing::KeyStrokeOf("Esc")) queue.push_back(m);
  }

 private:
  uint32_t idle_ = 0;
};

// The number of message boxes f shows, each answered at once.
template <typename F>
uint32_t BoxesShownBy(F f) {
  testing::UseInput(std::make_unique<AnswerBoxesEndDialogs>());
  ClearKeyQueue();
  const uint32_t before = LastMessageBox().shownCount;
  f();
  return LastMessageBox().shownCount - before;
}

TEST_F(PictureReliefTest, PicturesBeyondTheReliefLimitsAreRefusedBeforeWriting) {
  WritePlate("RELAR0.TMR");
  WriteFile("RELRO1.TMR", "object");
  const std::string plate = ReadFile("RELAR0.TMR");
  // A 1-bit row of 4097 bytes of 0 in runs of 63.
  std::string zeroRow;
  for (int left = 4097; left > 0; left -= 63) zeroRow += std::string{char(0xC0 | std::min(left, 63)), '\0'};
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      // 32769 columns, one row, all its data present.
      {"32769 x 1", "big.pcx", PcxHeader(1, 1, 32768, 0, 1, 4097, 0) + zeroRow},
      // 32768 x 16384 cells of 2 bytes are one byte beyond the raster limit.
      {"32768 x 16384", "big.pcx", PcxHeader(1, 1, 32767, 16383, 1, 4096, 0) + zeroRow + zeroRow},
      // An uncompressed 8-bit grey TIFF of 32769 x 2 pixels, all present.
      {"TIFF 32769 x 2", "big.tif",
       testing::MakeTiff({{256, 3, 32769}, {257, 3, 2}, {262, 3, 1}}, std::string(2 * 32769, '\x40'))},
      // An LZW TIFF of 40000 x 100 pixels: its size is known before its data.
      {"LZW TIFF 40000 x 100", "big.tif",
       testing::MakeTiff({{256, 3, 40000}, {257, 3, 100}, {259, 3, 5}, {262, 3, 1}},
                         std::string(400, '\x01'))},
  };
  for (const Case& c : cases) {
    WriteFile(c.name, c.bytes);
    bool loaded = true;
    const uint32_t boxes = BoxesShownBy([&] { loaded = LoadPictureAsRelief(Path(c.name), 1); });
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(boxes, 1u) << c.what;
    EXPECT_EQ(LastMessageBox().text, GetText(4105, -39)) << c.what;
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == plate) << c.what;
    EXPECT_EQ(ReadFile("RELRO1.TMR"), "object") << c.what;
    ReliefState = 0;
  }
  // The widest relief the model takes is read.
  WriteFile("wide.pcx", PcxHeader(1, 1, 32767, 0, 1, 4096, 0) + zeroRow);
  PcxToRelief(Path("wide.pcx"), Current());
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Columns, 32768);
  EXPECT_EQ(ReadFile("RELAR0.TMR").size(), 128u + 2 * 32768);
}

// Pictures the relief cannot be made from are refused at the import, with
// the reason, and the relief and its objects stay byte for byte: a relief
// wider than the 10000 mm the module takes at the picture's cell size (a
// JPEG of 30000 pixels at 72 dpi is 10583 mm wide; a TIFF of 400 pixels at
// 1 dpi 10135 mm), grey TIFF samples the reader does not know (floats,
// 32-bit or signed integers) and TIFFs without a directory to read.
TEST_F(PictureReliefTest, PicturesTheModuleCannotTakeAreRefusedWithTheReason) {
  WritePlate("RELAR0.TMR");
  WriteFile("RELRO1.TMR", "object");
  const std::string plate = ReadFile("RELAR0.TMR");
  // A 400 x 1 TIFF at 1 pixel per inch: the rational 1/1 stands behind the pixels.
  const uint32_t pixelsAt = 8 + 2 + 12 * (6 + 2) + 4;
  std::string coarse = std::string(400, '\x20');
  Put32(coarse, 1);
  Put32(coarse, 1);
  // Two pixels of 4 bytes (float, 32-bit) or 2 bytes (16-bit).
  auto grey = [](uint32_t bits, uint32_t format) {
    return testing::MakeTiff({{256, 3, 2}, {257, 3, 1}, {258, 3, bits}, {262, 3, 1}, {339, 3, format}},
                             std::string(bits / 4, '\x40'));
  };
  std::string noDirectory = "II";
  Put16(noDirectory, 42);
  Put32(noDirectory, 0);
  noDirectory += std::string(8, '\0');
  std::string pastTheEnd = noDirectory;
  pastTheEnd[4] = char(0xF0);
  std::string countPastTheEnd = "II";
  Put16(countPastTheEnd, 42);
  Put32(countPastTheEnd, 8);
  Put16(countPastTheEnd, 100);
  countPastTheEnd += std::string(24, '\0');
  // A JPEG cut in its scan, and one whose frame says 0 rows.
  auto grey64 = [](int x, int y) { return uint32_t(x * 4 + y) & 0xFF; };
  const std::string jpeg = testing::MakeJpeg(64, 64, grey64, JCS_GRAYSCALE);
  std::string noRows = jpeg;
  const size_t frame = noRows.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  noRows[frame + 5] = noRows[frame + 6] = '\0';
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    int16_t text;
  };
  const Case cases[] = {
      {"JPEG 30000 pixels at 72 dpi", "wide.jpg",
       testing::MakeJpeg(30000, 2, [](int x, int) { return uint32_t(x % 256) * 0x010101u; }), 8949},
      // Wider than the screen's pictures may be, and than 10000 mm at 72 dpi.
      {"JPEG 40000 x 8 at 72 dpi", "long.jpg",
       testing::MakeJpeg(40000, 8, [](int x, int) { return uint32_t(x % 256); }, JCS_GRAYSCALE),
       8949},
      {"JPEG cut in its scan", "cut.jpg", jpeg.substr(0, jpeg.size() / 2), 4019},
      {"JPEG of 0 rows", "norows.jpg", noRows, 4019},
      {"JPEG file of 0 bytes", "empty.jpg", "", 4019},
      {"TIFF 400 pixels at 1 dpi", "coarse.tif",
       testing::MakeTiff({{256, 3, 400}, {257, 3, 1}, {262, 3, 1}, {282, 5, pixelsAt + 400},
                          {283, 5, pixelsAt + 400}, {296, 3, 2}},
                         coarse),
       8949},
      {"TIFF of 32-bit floats", "float.tif", grey(32, 3), 4019},
      {"TIFF of 32-bit integers", "int32.tif", grey(32, 1), 4019},
      {"TIFF of signed 16-bit integers", "signed.tif", grey(16, 2), 4019},
      {"TIFF of signed 8-bit integers", "signed8.tif", grey(8, 2), 4019},
      {"TIFF of 4-bit samples", "four.tif", grey(4, 1), 4019},
      // Grey with alpha: each pixel a grey and an alpha byte.
      {"TIFF of grey and alpha", "alpha.tif",
       testing::MakeTiff({{256, 3, 2}, {257, 3, 1}, {262, 3, 1}, {277, 3, 2}},
                         std::string("\x40\xff\x80\xff", 4)),
       4019},
      {"TIFF directory at 0", "zero.tif", noDirectory, 4019},
      {"TIFF directory past the end", "past.tif", pastTheEnd, 4019},
      {"TIFF entries past the end", "count.tif", countPastTheEnd, 4019},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.name, c.bytes);
    bool loaded = true;
    const uint32_t boxes = BoxesShownBy([&] { loaded = LoadPictureAsRelief(Path(c.name), 1); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, GetText(c.text, -39));
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == plate);
    EXPECT_EQ(ReadFile("RELRO1.TMR"), "object");
  }
  // Unsigned 16-bit samples, said so, are read.
  WriteFile("unsigned.tif", grey(16, 1));
  EXPECT_EQ(BoxesShownBy([&] { EXPECT_TRUE(PictureToRelief(Path("unsigned.tif"))); }), 0u);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Columns, 2);
}

// The relief import streams a JPEG's rows: a picture larger than the screen
// may hold whole (7100 x 7100 pixels, 50.41 million) is placed when its
// relief keeps within the relief's limits (100.8 MB of cells, 2504.6 mm a
// side at 72 dpi).
TEST_F(PictureReliefTest, AJpegLargerThanTheScreenTakesIsPlacedWithinTheReliefLimits) {
  constexpr int kSide = 7100;
  WriteFile("large.jpg", testing::MakeJpeg(kSide, kSide, [](int, int) { return 200u; },
                                           JCS_GRAYSCALE, 50));
  bool placed = false;
  EXPECT_EQ(testing::CountMessageBoxes([&] { placed = PictureToRelief(Path("large.jpg")); }), 0u)
      << LastMessageBox().text;
  EXPECT_TRUE(placed);
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.Rows, kSide);
  EXPECT_EQ(h.Columns, kSide);
  // Grey 200 in fine mode: 200 x 100 (11 + 59 + 30), so the step is 0.0002.
  EXPECT_EQ(h.MinHeight, 20000);
  EXPECT_EQ(h.MaxHeight, 20000);
  EXPECT_EQ(std::filesystem::file_size(Path("RELAR0.TMR")), 128u + 2u * kSide * kSide);
}

// One picture of every kind the import reads, 64 x 64 pixels of a ramp: its
// relief (128 + 8192 bytes) does not fit under a file size limit of 4096.
struct PictureFile {
  std::string name, bytes;
};
std::vector<PictureFile> PicturesOfEveryKind() {
  auto grey = [](int x, int y) { return uint32_t(x + y) * 0x010101u; };
  std::string pcxPixels;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pcxPixels += char(x + y);
  return {{"p.bmp", GreyBmp8(64, 64, [](int x, int y) { return uint32_t(x + y); })},
          {"p.gif", testing::MakeGif(64, 64, {0, 0xFFFFFF},
                                     [](int x, int y) { return uint8_t((x + y) & 1); })},
          {"p.jpg", testing::MakeJpeg(64, 64, grey)},
          {"p.pcx", PcxHeader(0, 8, 63, 63, 1, 64, 0) + pcxPixels}};
}

class PictureImportFailureTest : public PictureReliefTest {
 protected:
  // The user's relief, an older command's backup and a relief object.
  void WriteUsersFiles() {
    WritePlate("RELAR0.TMR");
    WriteFile("RELAR0.BAK", "an older command's backup");
    WriteFile("RELRO1.TMR", "object");
  }
  // Each file as it was, and nothing left beside the relief.
  void ExpectUsersFilesKept(const std::string& what) const {
    EXPECT_EQ(ReadFile("RELAR0.TMR"), plate_) << what;
    EXPECT_EQ(ReadFile("RELAR0.BAK"), "an older command's backup") << what;
    EXPECT_EQ(ReadFile("RELRO1.TMR"), "object") << what;
    EXPECT_EQ(testing::FilesBeginning(root_.string(), "RELAR0"),
              (std::vector<std::string>{"RELAR0.BAK", "RELAR0.TMR"}))
        << what;
  }
  void SetUp() override {
    PictureReliefTest::SetUp();
    WritePlate("plate.TMR");
    plate_ = ReadFile("plate.TMR");
  }
  std::string plate_;
};

TEST_F(PictureImportFailureTest, AWriteFailingPartWayKeepsTheReliefAndSaysSo) {
  std::vector<PictureFile> pictures = PicturesOfEveryKind();
  pictures.push_back({"p8.bmp", GreyBmp8(64, 64, [](int x, int) { return uint32_t(x); })});
  // The TIFF reader does not look for Escape: it stands here alone.
  pictures.push_back({"p.tif", testing::MakeTiff({{256, 3, 64}, {257, 3, 64}, {262, 3, 1}},
                                                 std::string(64 * 64, '\x20'))});
  for (const PictureFile& p : pictures) {
    WriteUsersFiles();
    WriteFile(p.name, p.bytes);
    bool loaded = false;
    uint32_t boxes = 0;
    {
      testing::FileSizeLimit disk(4096);
      boxes = BoxesShownBy([&] {
        // The raster module reads 8-bit BMPs directly.
        if (p.name == "p8.bmp")
          Bmp8ToRelief(Path(p.name), Current());
        else
          loaded = LoadPictureAsRelief(Path(p.name), 1);
      });
    }
    EXPECT_FALSE(loaded) << p.name;
    EXPECT_EQ(boxes, 1u) << p.name;
    EXPECT_NE(LastMessageBox().text.find("Error writing"), std::string::npos) << p.name;
    ExpectUsersFilesKept(p.name);
  }
}

TEST_F(PictureImportFailureTest, AnImportStoppedWithEscapeBringsNothingIn) {
  std::vector<PictureFile> pictures = PicturesOfEveryKind();
  pictures.push_back({"p8.bmp", GreyBmp8(64, 64, [](int x, int) { return uint32_t(x); })});
  for (const PictureFile& p : pictures) {
    WriteUsersFiles();
    WriteFile(p.name, p.bytes);
    // Escape waits before the first row; "yes" answers the question.
    testing::UseInput(std::make_unique<testing::ScriptedInput>(
        std::deque<platform::Message>{testing::CharKey('J')}));
    ClearKeyQueue();
    PushKey(27);
    bool loaded = false;
    if (p.name == "p8.bmp")
      Bmp8ToRelief(Path(p.name), Current());
    else
      loaded = LoadPictureAsRelief(Path(p.name), 1);
    EXPECT_EQ(KeyCount, 0) << p.name;
    EXPECT_NE(LastMessageBox().text.find("Abort?"), std::string::npos) << p.name;
    EXPECT_FALSE(loaded) << p.name;
    ExpectUsersFilesKept(p.name);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
