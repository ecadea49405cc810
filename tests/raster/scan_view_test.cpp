/*
 * Checks how a scan is measured, zoomed, windowed and stored. The scan lives in global state: its
 * width, height and resolution are plain variables, the pixels are in Scan0.TMP, and the fixture's
 * PutScan sets up both. From the resolution comes the pixel size in mm, from that the drawing
 * scale, and from scale and window the view edges. Expected values are thus built from
 * ScanPixelSize and compared exactly where the arithmetic allows.
 */
#include "raster/scan/scan_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/settings_file.h"
#include "support/headless_window.h"
#include "support/scan_fixture.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using ScanViewTest = testing::ScanFolder;

TEST_F(ScanViewTest, PixelSizeAndBoxAt600Dpi) {
  PutScan(std::vector<std::string>(400, std::string(800, '.')), 600);
  // 25.4 mm / 600 is 0.042333 mm, or 693.6 steps of 1/16384 mm, which rounds to 694; the box is
  // 800 and 400 such pixels.
  EXPECT_EQ(ScanPixelSize(), 0.0423583984375f);  // 694 / 16384
  TBoxRec box{};
  GetScanBox(box);
  const float x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;  // packed
  EXPECT_EQ(x1, 0.0f);
  EXPECT_EQ(y1, 0.0f);
  EXPECT_EQ(x2, 33.88671875f);
  EXPECT_EQ(y2, 16.943359375f);
}

TEST_F(ScanViewTest, ZoomFactorsOfWantedScales) {
  ScanDpi = 600;
  struct Case {
    float wanted;
    int32_t n;
    uint8_t reduce;
  };
  // Enlarging rounds down and passes over 7, so 7.2 gives 6. Reducing takes the whole part of 1 /
  // wanted plus one: 0.3 gives 3 + 1 = 4 and 0.25 gives 4 + 1 = 5, while 0.001 stops at 141.
  const Case cases[] = {{2.5f, 2, 0}, {6.6f, 6, 0}, {7.2f, 6, 0}, {12.0f, 8, 0}, {1.0f, 1, 0},
                        {0.3f, 4, 1}, {0.25f, 5, 1}, {0.001f, 141, 1}};
  for (const Case& c : cases) {
    SetScanZoom(c.wanted);
    EXPECT_EQ(ScanZoom, c.n) << c.wanted;
    EXPECT_EQ(ScanReduce, c.reduce) << c.wanted;
    const float pixel = ScanPixelSize();
    const float scale = c.reduce ? (1.0f / float(c.n)) / pixel : float(c.n) / pixel;
    EXPECT_EQ(ScaleX, scale) << c.wanted;
    EXPECT_EQ(ScaleY, scale) << c.wanted;
  }
}

TEST_F(ScanViewTest, PreviewFactorIsTheSmallestThatFits) {
  struct Case {
    int32_t rows, rowBytes, areaRows, areaBytes, n;
    uint8_t reduce;
  };
  // The worse of the two ratios decides, rounded up: 100 / 40 bytes = 2.5 gives 3, and 1001 / 500
  // rows gives 3. An exact 1000 / 500 stays 2.
  const Case cases[] = {{10, 100, 500, 40, 3, 1},
                        {1000, 10, 500, 40, 2, 1},
                        {1001, 10, 500, 40, 3, 1},
                        {500, 40, 500, 40, 1, 0}};
  for (const Case& c : cases) {
    int32_t n = 0;
    uint8_t reduce = 9;
    ChooseScanPreviewFactor(c.rows, c.rowBytes, c.areaRows, c.areaBytes, n, reduce);
    EXPECT_EQ(n, c.n) << c.rows << " x " << c.rowBytes;
    EXPECT_EQ(reduce, c.reduce) << c.rows << " x " << c.rowBytes;
  }
}

TEST_F(ScanViewTest, PresentNeedsFourBytesAndFiveByFive) {
  WriteFile("Scan0.TMP", std::string(4, '\0'));
  ScanWidth = 5;
  ScanHeight = 5;
  EXPECT_TRUE(ScanRasterPresent());
  ScanWidth = 4;
  ScanHeight = 100;
  EXPECT_FALSE(ScanRasterPresent());
  // The height is still 100, so the size passes and the three-byte file alone makes the answer
  // false.
  ScanWidth = 8;
  WriteFile("Scan0.TMP", std::string(3, '\0'));
  EXPECT_FALSE(ScanRasterPresent());
}

TEST_F(ScanViewTest, SaveKeepsTheTracerSettingsAndLoadReadsTheGlobals) {
  static_assert(sizeof(TScanGeometryRec) == 31);
  // Saving must carry these tracer fields over from the stored record while the globals replace
  // the rest.
  TScanGeometryRec stored{};
  stored.ArcPass = 'J';
  stored.SmoothStrength = 77;
  stored.SmoothLimitLevel = 3;
  stored.CornerLevel = 9;
  stored.ReduceLevel = 2;
  WriteScanGeometryRec(stored);
  ScanWidth = 1024;
  ScanHeight = 700;
  ScanDpi = 300;
  ScanSmoothing = 2;
  ScanContourKind = 4;
  SaveScanGeometry();
  uint8_t raw[31];
  ReadSection(kScanGeometrySection, raw, sizeof raw);
  const uint8_t expected[31] = {0x00, 0x04, 0, 0, 0xBC, 0x02, 0, 0, 0x2C, 0x01, 0, 0, 2, 4,
                                'J',  77,   0, 0, 0,    3,    0, 0, 0,    9,    0, 0, 0, 2,
                                0,    0,    0};
  EXPECT_EQ(0, std::memcmp(raw, expected, sizeof raw));
  // Cleared so that the values read back must come from the settings.
  ScanWidth = ScanHeight = ScanDpi = 0;
  LoadScanGeometry();
  EXPECT_EQ(ScanWidth, 1024);
  EXPECT_EQ(ScanHeight, 700);
  EXPECT_EQ(ScanDpi, 300);
  EXPECT_EQ(ScanContourKind, 4);
}

TEST_F(ScanViewTest, WindowStartsOnAByteAndZoomingOutFromTheCornerStartsAtTheOrigin) {
  testing::EnsureHeadlessWindow();
  // Other tests share these screen edges, so they are put back at the end.
  const int16_t kept[4] = {ScreenLeft, ScreenTop, ScreenRight, ScreenBottom};
  ScreenLeft = 0, ScreenTop = 0, ScreenRight = 399, ScreenBottom = 299;
  PutScan(std::vector<std::string>(200, std::string(400, '.')), 254);  // 0.1 mm pixels
  const float pixel = ScanPixelSize();
  // Columns 10 to 110, rows from the bottom 20 to 120: 100 x 100 pixels into
  // 400 x 300 screen pixels gives a wanted scale of 3.
  TBoxRec box{};
  box.Min.X = 10 * pixel, box.Max.X = 110 * pixel;
  box.Min.Y = 20 * pixel, box.Max.Y = 120 * pixel;
  ShowScanWindow(box);
  EXPECT_EQ(ScanZoom, 3);
  EXPECT_EQ(ScanReduce, 0);
  EXPECT_EQ(ViewLeft, 8 * pixel);  // Round(10 / 8) = 1 byte
  EXPECT_EQ(ViewBottom, 20 * pixel);
  EXPECT_FLOAT_EQ(ViewRight, 8 * pixel + 399.0f / (3.0f / pixel));
  // The window at the corner, zoomed out: three times as large about its
  // centre, moved back to start at (0, 0).
  box.Min.X = 0, box.Max.X = 50 * pixel, box.Min.Y = 0, box.Max.Y = 50 * pixel;
  ShowScanWindow(box);
  // In height, 50 pixels about the centre 25 become -50 to 100, then 0 to 150.
  ZoomScanWindow(0);
  EXPECT_EQ(ViewLeft, 0.0f);
  EXPECT_EQ(ViewBottom, 0.0f);
  ScreenLeft = kept[0], ScreenTop = kept[1], ScreenRight = kept[2], ScreenBottom = kept[3];
}

TEST_F(ScanViewTest, ZeroWidthInTheSettingsRemovesTheScan) {
  WriteFile("Scan0.TMP", std::string(64, '\xFF'));
  ScanWidth = 0;
  ScanHeight = 8;
  SaveScanGeometry();
  LoadScanGeometry();
  EXPECT_FALSE(std::filesystem::exists(Path("Scan0.TMP")));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
